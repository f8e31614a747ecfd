#pragma once
#include "families/stats/StatsForm.h"

// "VIP积分统计": the VIP cards with their holder data and points, earned, spent and current.
class TfrmVip_JFTJ : public TStatForm {
    Q_OBJECT
public:
    explicit TfrmVip_JFTJ(QWidget* parent = nullptr);
};
