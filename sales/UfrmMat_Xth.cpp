/*
 * Sets the shared sale document window up for member returns.
 */
#include "sales/UfrmMat_Xth.h"
#include "core/WindowRegistry.h"

TfrmMat_Xth::TfrmMat_Xth(QWidget* parent) : SaleDocForm(sales::SaleKind::MemberReturn, parent) {}

QR_REGISTER_WINDOW(TfrmMat_Xth, Mdi);
