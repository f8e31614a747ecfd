#pragma once
#include "families/stats/StatsForm.h"

// "Pos零售统计": the lines of audited retail bills summed by goods, with cost, profit and, on request, the stock.
class TfrmMat_xchuPosQ : public TStatForm {
    Q_OBJECT
public:
    explicit TfrmMat_xchuPosQ(QWidget* parent = nullptr);
};
