#pragma once
#include "sales/SaleQueryForm.h"

// "客户退货单查询" (the word for members first): member returns by criteria and tally state,
// the lines of the one clicked, its window at a double-clicked number.
class TfrmMat_XthQuery : public SaleQueryForm {
    Q_OBJECT
public:
    explicit TfrmMat_XthQuery(QWidget* parent = nullptr);
};
