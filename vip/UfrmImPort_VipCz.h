#pragma once
#include "vip/CardImportDialog.h"

// "Excel导入-批量会员充值": card numbers with an amount, a gift amount and a remark; the check
// shows each card's member, balance, points and site.
class TfrmImPort_VipCz : public CardImportDialog {
    Q_OBJECT
public:
    explicit TfrmImPort_VipCz(QWidget* parent = nullptr);
    // The recharge window's "Excel导入": the day and pay-method checks, the dialog, then the
    // recharges of the importable rows in one transaction with the outcome told. Returns the
    // number of cards recharged.
    static int RechargeBatch(QWidget* parent);
};
