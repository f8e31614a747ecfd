#pragma once
#include "families/stats/StatsForm.h"

// "礼品入库统计": the lines or totals per gift of the audited gift-in, return and profit-and-loss documents.
class TfrmLp_RkTJ : public TStatForm {
    Q_OBJECT
public:
    explicit TfrmLp_RkTJ(QWidget* parent = nullptr);
};
