#pragma once
#include "families/stats/StatsForm.h"

// "商品盘点统计": the lines of audited stocktakes, listed or summed per goods item.
class TfrmMat_PDQ : public TStatForm {
    Q_OBJECT
public:
    explicit TfrmMat_PDQ(QWidget* parent = nullptr);
};
