#pragma once
#include "families/stats/StatsForm.h"

// "商品采购订单统计": the lines of audited purchase orders, listed or summed per goods item.
class TfrmMat_CGQ : public TStatForm {
    Q_OBJECT
public:
    explicit TfrmMat_CGQ(QWidget* parent = nullptr);
};
