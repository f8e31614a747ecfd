#include "gifts/UfrmLp_RkTJ.h"
#include "core/WindowRegistry.h"
#include "gifts/GiftStats.h"

QR_REGISTER_WINDOW(TfrmLp_RkTJ, Mdi);

TfrmLp_RkTJ::TfrmLp_RkTJ(QWidget* parent) : TStatForm(gifts::stats::movementReport(false), parent) {}
