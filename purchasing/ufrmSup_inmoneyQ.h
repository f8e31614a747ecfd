#pragma once
#include "families/stats/StatsForm.h"

// "供应商付款统计": the audited rows of the supplier ledger per supplier, per date, listed or in total.
class TfrmSup_inmoneyQ : public TStatForm {
    Q_OBJECT
public:
    explicit TfrmSup_inmoneyQ(QWidget* parent = nullptr);
};
