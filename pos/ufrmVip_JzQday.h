#pragma once
#include "families/stats/StatsForm.h"

// "日销售排名表": the takings of both cash desks per day, or per day and site; a title click ranks them.
class TfrmVip_JzQday : public TStatForm {
    Q_OBJECT
public:
    explicit TfrmVip_JzQday(QWidget* parent = nullptr);
};
