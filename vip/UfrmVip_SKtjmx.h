#pragma once
#include "families/ledger/LedgerDetailForm.h"

// 会员卡收入平衡-单据明细: the card money documents of one site with the running balance.
class TfrmVip_SKtjmx : public LedgerDetailForm {
    Q_OBJECT
public:
    explicit TfrmVip_SKtjmx(QWidget* parent = nullptr);
};
