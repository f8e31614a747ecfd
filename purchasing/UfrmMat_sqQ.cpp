#include "purchasing/UfrmMat_sqQ.h"
#include "core/WindowRegistry.h"
#include "purchasing/PurchaseStats.h"

QR_REGISTER_WINDOW(TfrmMat_sqQ, Mdi);

TfrmMat_sqQ::TfrmMat_sqQ(QWidget* parent) : TStatForm(purchasing::stats::requestReport(), parent) {}
