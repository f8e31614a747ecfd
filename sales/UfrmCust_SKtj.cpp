/*
 * Opens the receivables analysis on the Customers book; ReceivablesForm does the work.
 */
#include "sales/UfrmCust_SKtj.h"
#include "core/WindowRegistry.h"

QR_REGISTER_WINDOW(TfrmCust_SKtj, Mdi);

TfrmCust_SKtj::TfrmCust_SKtj(QWidget* parent) : ReceivablesForm(sales::receivables::Book::Customers, parent) {}
