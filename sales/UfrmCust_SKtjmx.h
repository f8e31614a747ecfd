#pragma once
#include "families/ledger/LedgerDetailForm.h"

// 客户应收款分析-单据明细: the ledger rows of one customer with the running balance.
class TfrmCust_SKtjmx : public LedgerDetailForm {
    Q_OBJECT
public:
    explicit TfrmCust_SKtjmx(QWidget* parent = nullptr);
};
