#pragma once
#include "families/ledger/LedgerDetailForm.h"

// 会员卡余额-单据明细: the recharges and card payments of one card with its running balance.
class TfrmVip_HistoryBalanceMx : public LedgerDetailForm {
    Q_OBJECT
public:
    explicit TfrmVip_HistoryBalanceMx(QWidget* parent = nullptr);
};
