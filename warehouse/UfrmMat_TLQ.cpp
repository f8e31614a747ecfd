/*
 * Registers the requisition and return statistics window, built from requisitionReport().
 */
#include "warehouse/UfrmMat_TLQ.h"
#include "core/WindowRegistry.h"
#include "warehouse/WarehouseStats.h"

QR_REGISTER_WINDOW(TfrmMat_TLQ, Mdi);

TfrmMat_TLQ::TfrmMat_TLQ(QWidget* parent) : TStatForm(warehouse::stats::requisitionReport(), parent) {}
