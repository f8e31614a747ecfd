#pragma once
#include "families/stats/StatsForm.h"

// "会员消费明细表": every recharge and audited card payment with the card's value after it.
class TfrmVip_CzXsTj : public TStatForm {
    Q_OBJECT
public:
    explicit TfrmVip_CzXsTj(QWidget* parent = nullptr);

protected:
    void fill() override;
};
