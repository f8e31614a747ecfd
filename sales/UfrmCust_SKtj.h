#pragma once
#include "sales/ReceivablesForm.h"

// 客户应收款分析: per customer the balance before the period, its movements and the balance at its end.
class TfrmCust_SKtj : public ReceivablesForm {
    Q_OBJECT
public:
    explicit TfrmCust_SKtj(QWidget* parent = nullptr);
};
