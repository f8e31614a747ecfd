/*
 * Opens the shared receivables analysis on the OnAccount book instead of Customers.
 */
#include "sales/UfrmCust_SKtj_Gz.h"
#include "core/WindowRegistry.h"

QR_REGISTER_WINDOW(TfrmCust_SKtj_Gz, Mdi);

TfrmCust_SKtj_Gz::TfrmCust_SKtj_Gz(QWidget* parent) : ReceivablesForm(sales::receivables::Book::OnAccount, parent) {}
