#pragma once
#include "families/query/QueryForm.h"

// "商品退货单查询": purchase returns by criteria, the lines of the one clicked, the return at a
// double-clicked number.
class TfrmMat_THQuery : public TQueryForm {
    Q_OBJECT
public:
    explicit TfrmMat_THQuery(QWidget* parent = nullptr);
    static QueryDesc descriptor();
};
