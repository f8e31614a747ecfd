#pragma once
#include "sales/ReceivablesForm.h"

// 挂单客户应收款分析: the same over the on-account customers' ledger.
class TfrmCust_SKtj_Gz : public ReceivablesForm {
    Q_OBJECT
public:
    explicit TfrmCust_SKtj_Gz(QWidget* parent = nullptr);
};
