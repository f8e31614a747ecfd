#include "vip/UfrmVip_JFTJ.h"
#include "core/WindowRegistry.h"
#include "vip/CardStats.h"

QR_REGISTER_WINDOW(TfrmVip_JFTJ, Mdi);

TfrmVip_JFTJ::TfrmVip_JFTJ(QWidget* parent) : TStatForm(vip::cardstats::pointsReport(), parent) {}
