/*
 * Runs the shared statistics window on receiptReport(false), the report for ordinary customers.
 */
#include "sales/ufrmCust_inmoneyQ.h"
#include "core/WindowRegistry.h"
#include "sales/SalesStats.h"

QR_REGISTER_WINDOW(TfrmCust_inmoneyQ, Mdi);

TfrmCust_inmoneyQ::TfrmCust_inmoneyQ(QWidget* parent) : TStatForm(sales::stats::receiptReport(false), parent) {}
