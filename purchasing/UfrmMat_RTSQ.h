#pragma once
#include "families/stats/StatsForm.h"

// "商品入退损统计": receipts, returns, profit and loss, or receipts less returns.
class TfrmMat_RTSQ : public TStatForm {
    Q_OBJECT
public:
    explicit TfrmMat_RTSQ(QWidget* parent = nullptr);
};
