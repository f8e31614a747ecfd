#pragma once
#include "families/ledger/LedgerAnalysisForm.h"

class QCheckBox;

// 会员卡余额: per card the stored value before the period, its recharges, gifts and card
// payments, and the balance at its end, computed from the documents.
class TfrmVip_HistoryBalance : public LedgerAnalysisForm {
    Q_OBJECT
public:
    explicit TfrmVip_HistoryBalance(QWidget* parent = nullptr);
    QCheckBox* ckb_zero;        // 显示 不全为0
    void LookUpCard();          // Enter in the card number

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
};
