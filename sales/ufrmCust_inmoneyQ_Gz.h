#pragma once
#include "families/stats/StatsForm.h"

// "挂单客户收款统计": the same over the on-account ledger.
class TfrmCust_inmoneyQ_Gz : public TStatForm {
    Q_OBJECT
public:
    explicit TfrmCust_inmoneyQ_Gz(QWidget* parent = nullptr);
};
