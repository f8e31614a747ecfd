#pragma once
#include "sales/SaleQueryForm.h"

// "销售出库单查询": delivery notes by criteria and tally state, the lines of the one clicked,
// its window at a double-clicked number.
class TfrmMat_XchuQuery : public SaleQueryForm {
    Q_OBJECT
public:
    explicit TfrmMat_XchuQuery(QWidget* parent = nullptr);
};
