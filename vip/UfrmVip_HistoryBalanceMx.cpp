#include "vip/UfrmVip_HistoryBalanceMx.h"
#include "core/WindowRegistry.h"
#include "vip/CardLedgers.h"

QR_REGISTER_WINDOW(TfrmVip_HistoryBalanceMx, Mdi);

TfrmVip_HistoryBalanceMx::TfrmVip_HistoryBalanceMx(QWidget* parent)
    : LedgerDetailForm(vip::cardledgers::balanceDetail(), parent)
{
}
