/*
 * Binds the shared purchasing document window to Kind::Request; constructor and descriptor() must
 * name the same kind.
 */
#include "purchasing/UfrmMat_SQ.h"
#include "core/WindowRegistry.h"
#include "purchasing/PurchaseForm.h"

TfrmMat_SQ::TfrmMat_SQ(QWidget* parent) : PurchaseDocForm(purchasing::Kind::Request, parent) {}

goodsdoc::GoodsDocDesc TfrmMat_SQ::descriptor() { return purchasing::descriptorOf(purchasing::Kind::Request); }

QR_REGISTER_WINDOW(TfrmMat_SQ, Mdi);
