/*
 * Registers the stocktake statistics window, whose content comes entirely from stocktakeReport().
 */
#include "warehouse/UfrmMat_PDQ.h"
#include "core/WindowRegistry.h"
#include "warehouse/WarehouseStats.h"

QR_REGISTER_WINDOW(TfrmMat_PDQ, Mdi);

TfrmMat_PDQ::TfrmMat_PDQ(QWidget* parent) : TStatForm(warehouse::stats::stocktakeReport(), parent) {}
