/*
 * Registers an Mdi window that runs the statistics frame on the report from rtsReport().
 */
#include "purchasing/UfrmMat_RTSQ.h"
#include "core/WindowRegistry.h"
#include "purchasing/PurchaseStats.h"

QR_REGISTER_WINDOW(TfrmMat_RTSQ, Mdi);

TfrmMat_RTSQ::TfrmMat_RTSQ(QWidget* parent) : TStatForm(purchasing::stats::rtsReport(), parent) {}
