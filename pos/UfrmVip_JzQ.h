#pragma once
#include "families/stats/StatsForm.h"

// "Pos销售统计": the lines of audited checkout bills summed by service item.
class TfrmVip_JzQ : public TStatForm {
    Q_OBJECT
public:
    explicit TfrmVip_JzQ(QWidget* parent = nullptr);
};
