#pragma once
#include "families/ledger/LedgerAnalysisForm.h"

// 供应商应付款分析: per supplier what was owed before the period, its movements and what is owed at its end.
class TfrmSup_SKtj : public LedgerAnalysisForm {
    Q_OBJECT
public:
    explicit TfrmSup_SKtj(QWidget* parent = nullptr);
};
