#pragma once
#include "sales/SaleDocForm.h"

// The member return ("客户退货单"): goods a member brings back into a warehouse that keeps them,
// at the prices he bought them at; 记账 books the audited return into the receivables as a
// negative row.
class TfrmMat_Xth : public SaleDocForm {
    Q_OBJECT
public:
    explicit TfrmMat_Xth(QWidget* parent = nullptr);
};
