#pragma once
#include "families/ledger/LedgerAnalysisForm.h"

// 会员卡收入平衡: per site the card money before the period, its recharges, card payments and
// transfers, and the balance at its end.
class TfrmVip_SKtj : public LedgerAnalysisForm {
    Q_OBJECT
public:
    explicit TfrmVip_SKtj(QWidget* parent = nullptr);
};
