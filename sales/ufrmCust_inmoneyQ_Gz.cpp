/*
 * Runs the shared statistics window on receiptReport(true), the variant for on-account customers.
 */
#include "sales/ufrmCust_inmoneyQ_Gz.h"
#include "core/WindowRegistry.h"
#include "sales/SalesStats.h"

QR_REGISTER_WINDOW(TfrmCust_inmoneyQ_Gz, Mdi);

TfrmCust_inmoneyQ_Gz::TfrmCust_inmoneyQ_Gz(QWidget* parent) : TStatForm(sales::stats::receiptReport(true), parent) {}
