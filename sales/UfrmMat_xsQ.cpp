/*
 * Runs the shared statistics window on the report from memberSalesReport().
 */
#include "sales/UfrmMat_xsQ.h"
#include "core/WindowRegistry.h"
#include "sales/SalesStats.h"

QR_REGISTER_WINDOW(TfrmMat_XsQ, Mdi);

TfrmMat_XsQ::TfrmMat_XsQ(QWidget* parent) : TStatForm(sales::stats::memberSalesReport(), parent) {}
