#pragma once
#include "sales/SaleDocForm.h"

// "销售出库单": goods out of a warehouse to a member at his price level; 记账 books the audited
// note into the receivables.
class TfrmMat_Xchu : public SaleDocForm {
    Q_OBJECT
public:
    explicit TfrmMat_Xchu(QWidget* parent = nullptr);
};
