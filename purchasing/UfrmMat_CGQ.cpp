/*
 * Registers an Mdi window that runs the statistics frame on the purchase order report.
 */
#include "purchasing/UfrmMat_CGQ.h"
#include "core/WindowRegistry.h"
#include "purchasing/PurchaseStats.h"

QR_REGISTER_WINDOW(TfrmMat_CGQ, Mdi);

TfrmMat_CGQ::TfrmMat_CGQ(QWidget* parent) : TStatForm(purchasing::stats::orderReport(), parent) {}
