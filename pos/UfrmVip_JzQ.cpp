#include "pos/UfrmVip_JzQ.h"
#include "core/WindowRegistry.h"
#include "pos/PosStats.h"

QR_REGISTER_WINDOW(TfrmVip_JzQ, Mdi);

TfrmVip_JzQ::TfrmVip_JzQ(QWidget* parent) : TStatForm(pos::stats::checkoutReport(), parent) {}
