#pragma once
#include "families/stats/StatsForm.h"

// "礼品赠送统计": the gifts given for points, line by line or summed per gift.
class TfrmLp_XSTJ : public TStatForm {
    Q_OBJECT
public:
    explicit TfrmLp_XSTJ(QWidget* parent = nullptr);

protected:
    void clearCriteria() override;

private:
    void keepTypesEnabled();
};
