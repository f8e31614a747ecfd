#pragma once
#include "families/ledger/LedgerDetailForm.h"

// 挂单客户应收款分析-单据明细: the ledger rows of one customer with the running balance.
class TfrmCust_SKtjmx_Gz : public LedgerDetailForm {
    Q_OBJECT
public:
    explicit TfrmCust_SKtjmx_Gz(QWidget* parent = nullptr);
};
