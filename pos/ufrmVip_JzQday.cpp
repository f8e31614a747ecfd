#include "pos/ufrmVip_JzQday.h"
#include "core/WindowRegistry.h"
#include "pos/PosStats.h"

QR_REGISTER_WINDOW(TfrmVip_JzQday, Mdi);

TfrmVip_JzQday::TfrmVip_JzQday(QWidget* parent) : TStatForm(pos::stats::rankingReport(), parent) {}
