#pragma once
#include "families/stats/StatsForm.h"

// "商品调拨统计": the lines of audited transfers, listed or summed per goods item and route.
class TfrmMat_YkQ : public TStatForm {
    Q_OBJECT
public:
    explicit TfrmMat_YkQ(QWidget* parent = nullptr);
};
