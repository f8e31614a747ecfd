#pragma once
#include "families/stats/StatsForm.h"

// "VIP消费分析": what card holders bought per card and day, or per card category and day.
class TFrmVIP_xsFx : public TStatForm {
    Q_OBJECT
public:
    explicit TFrmVIP_xsFx(QWidget* parent = nullptr);

protected:
    void fill() override;
};
