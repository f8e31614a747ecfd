/*
 * Binds the shared purchasing document window to Kind::Receipt; constructor and descriptor() must
 * name the same kind.
 */
#include "purchasing/UfrmMat_RK.h"
#include "core/WindowRegistry.h"
#include "purchasing/PurchaseForm.h"

TfrmMat_RK::TfrmMat_RK(QWidget* parent) : PurchaseDocForm(purchasing::Kind::Receipt, parent) {}

goodsdoc::GoodsDocDesc TfrmMat_RK::descriptor() { return purchasing::descriptorOf(purchasing::Kind::Receipt); }

QR_REGISTER_WINDOW(TfrmMat_RK, Mdi);
