/*
 * Binds the shared one-warehouse document window to the MaterialReturn kind.
 */
#include "warehouse/UfrmMat_TL.h"
#include "core/WindowRegistry.h"

TfrmMat_TL::TfrmMat_TL(QWidget* parent) : StoreDocWindow(warehouse::StoreDocKind::MaterialReturn, parent) {}

QR_REGISTER_WINDOW(TfrmMat_TL, Mdi);
