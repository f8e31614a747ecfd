#include "vip/UfrmVip_SKtjmx.h"
#include "core/WindowRegistry.h"
#include "vip/CardLedgers.h"

QR_REGISTER_WINDOW(TfrmVip_SKtjmx, Mdi);

TfrmVip_SKtjmx::TfrmVip_SKtjmx(QWidget* parent) : LedgerDetailForm(vip::cardledgers::incomeDetail(), parent) {}
