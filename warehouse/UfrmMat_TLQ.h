#pragma once
#include "families/stats/StatsForm.h"

// "商品领、退料统计": requisitions, material returns, or requisitions less returns.
class TfrmMat_TLQ : public TStatForm {
    Q_OBJECT
public:
    explicit TfrmMat_TLQ(QWidget* parent = nullptr);
};
