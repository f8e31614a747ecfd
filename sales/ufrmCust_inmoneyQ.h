#pragma once
#include "families/stats/StatsForm.h"

// "客户收款统计": the audited rows of the customer ledger per customer, per date, listed or in total.
class TfrmCust_inmoneyQ : public TStatForm {
    Q_OBJECT
public:
    explicit TfrmCust_inmoneyQ(QWidget* parent = nullptr);
};
