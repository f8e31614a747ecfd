#pragma once
#include "families/ledger/LedgerDetailForm.h"

// 供应商应付款分析-单据明细: the ledger rows of one supplier with the running balance.
class TfrmSup_SKtjmx : public LedgerDetailForm {
    Q_OBJECT
public:
    explicit TfrmSup_SKtjmx(QWidget* parent = nullptr);
};
