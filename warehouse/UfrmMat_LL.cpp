/*
 * Opens the shared store-document window as a requisition, adding no behaviour.
 */
#include "warehouse/UfrmMat_LL.h"
#include "core/WindowRegistry.h"

TfrmMat_LL::TfrmMat_LL(QWidget* parent) : StoreDocWindow(warehouse::StoreDocKind::Requisition, parent) {}

QR_REGISTER_WINDOW(TfrmMat_LL, Mdi);
