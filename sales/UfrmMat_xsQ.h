#pragma once
#include "families/stats/StatsForm.h"

// "会员销售统计": sales notes, member returns, or sales less returns, with cost and margin for those who may see them.
class TfrmMat_XsQ : public TStatForm {
    Q_OBJECT
public:
    explicit TfrmMat_XsQ(QWidget* parent = nullptr);
};
