#pragma once
#include "families/stats/StatsForm.h"

// "礼品发放统计": the lines or totals per gift of the audited distribution, recovery and site profit-and-loss documents.
class TfrmLp_FFTJ : public TStatForm {
    Q_OBJECT
public:
    explicit TfrmLp_FFTJ(QWidget* parent = nullptr);
};
