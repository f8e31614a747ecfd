#include "warehouse/UfrmMat_PD.h"
#include "core/WindowRegistry.h"

TfrmMat_PD::TfrmMat_PD(QWidget* parent) : StoreDocWindow(warehouse::StoreDocKind::Stocktake, parent) {}

QR_REGISTER_WINDOW(TfrmMat_PD, Mdi);
