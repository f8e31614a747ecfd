/*
 * Binds the shared purchasing document window to Kind::Order; constructor and descriptor() must
 * name the same kind.
 */
#include "purchasing/UfrmMat_Cg.h"
#include "core/WindowRegistry.h"
#include "purchasing/PurchaseForm.h"

TfrmMat_Cg::TfrmMat_Cg(QWidget* parent) : PurchaseDocForm(purchasing::Kind::Order, parent) {}

goodsdoc::GoodsDocDesc TfrmMat_Cg::descriptor() { return purchasing::descriptorOf(purchasing::Kind::Order); }

QR_REGISTER_WINDOW(TfrmMat_Cg, Mdi);
