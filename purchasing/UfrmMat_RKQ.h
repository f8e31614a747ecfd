#pragma once
#include "families/stats/StatsForm.h"

// "商品采购入库统计": the lines of audited goods receipts, listed or summed per warehouse and goods item.
class TfrmMat_RKQ : public TStatForm {
    Q_OBJECT
public:
    explicit TfrmMat_RKQ(QWidget* parent = nullptr);
};
