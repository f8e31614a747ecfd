/*
 * Sets the shared sale query window up for delivery notes.
 */
#include "sales/UfrmMat_XchuQuery.h"
#include "core/WindowRegistry.h"

QR_REGISTER_WINDOW(TfrmMat_XchuQuery, Mdi);

TfrmMat_XchuQuery::TfrmMat_XchuQuery(QWidget* parent) : SaleQueryForm(sales::SaleKind::DeliveryNote, parent) {}
