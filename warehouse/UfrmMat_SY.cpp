/*
 * Binds the shared one-warehouse document window to the ProfitLoss kind.
 */
#include "warehouse/UfrmMat_SY.h"
#include "core/WindowRegistry.h"

TfrmMat_SY::TfrmMat_SY(QWidget* parent) : StoreDocWindow(warehouse::StoreDocKind::ProfitLoss, parent) {}

QR_REGISTER_WINDOW(TfrmMat_SY, Mdi);
