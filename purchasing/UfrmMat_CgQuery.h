#pragma once
#include "families/query/QueryForm.h"

// "采购订单查询": purchase orders by criteria, the lines of the one clicked, the order at a
// double-clicked number.
class TfrmMat_CgQuery : public TQueryForm {
    Q_OBJECT
public:
    explicit TfrmMat_CgQuery(QWidget* parent = nullptr);
    static QueryDesc descriptor();
};
