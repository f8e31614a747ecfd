/*
 * Sets the shared sale query window up for member returns.
 */
#include "sales/UfrmMat_XthQuery.h"
#include "core/WindowRegistry.h"

QR_REGISTER_WINDOW(TfrmMat_XthQuery, Mdi);

TfrmMat_XthQuery::TfrmMat_XthQuery(QWidget* parent) : SaleQueryForm(sales::SaleKind::MemberReturn, parent) {}
