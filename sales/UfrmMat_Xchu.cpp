/*
 * Sets the shared sale document window up for delivery notes.
 */
#include "sales/UfrmMat_Xchu.h"
#include "core/WindowRegistry.h"

TfrmMat_Xchu::TfrmMat_Xchu(QWidget* parent) : SaleDocForm(sales::SaleKind::DeliveryNote, parent) {}

QR_REGISTER_WINDOW(TfrmMat_Xchu, Mdi);
