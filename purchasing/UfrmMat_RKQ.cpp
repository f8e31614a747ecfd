/*
 * Registers an Mdi window that runs the statistics frame on the goods receipt report.
 */
#include "purchasing/UfrmMat_RKQ.h"
#include "core/WindowRegistry.h"
#include "purchasing/PurchaseStats.h"

QR_REGISTER_WINDOW(TfrmMat_RKQ, Mdi);

TfrmMat_RKQ::TfrmMat_RKQ(QWidget* parent) : TStatForm(purchasing::stats::receiptReport(), parent) {}
