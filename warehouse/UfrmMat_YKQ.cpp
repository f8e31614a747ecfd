/*
 * Registers the transfer statistics window, whose content comes from transferReport().
 */
#include "warehouse/UfrmMat_YKQ.h"
#include "core/WindowRegistry.h"
#include "warehouse/WarehouseStats.h"

QR_REGISTER_WINDOW(TfrmMat_YkQ, Mdi);

TfrmMat_YkQ::TfrmMat_YkQ(QWidget* parent) : TStatForm(warehouse::stats::transferReport(), parent) {}
