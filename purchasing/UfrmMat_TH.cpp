/*
 * Binds the shared purchasing document window to Kind::Return; constructor and descriptor() must
 * name the same kind.
 */
#include "purchasing/UfrmMat_TH.h"
#include "core/WindowRegistry.h"
#include "purchasing/PurchaseForm.h"

TfrmMat_TH::TfrmMat_TH(QWidget* parent) : PurchaseDocForm(purchasing::Kind::Return, parent) {}

goodsdoc::GoodsDocDesc TfrmMat_TH::descriptor() { return purchasing::descriptorOf(purchasing::Kind::Return); }

QR_REGISTER_WINDOW(TfrmMat_TH, Mdi);
