#pragma once
#include "families/stats/StatsForm.h"

// "采购申请统计": the lines of audited purchase requests, listed or summed per goods item and department.
class TfrmMat_sqQ : public TStatForm {
    Q_OBJECT
public:
    explicit TfrmMat_sqQ(QWidget* parent = nullptr);
};
