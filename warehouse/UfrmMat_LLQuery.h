#pragma once
#include "families/query/QueryForm.h"

// "商品领料单查询": requisitions by criteria, the lines of the one clicked,
// the requisition window at a double-clicked number.
class TfrmMat_LLQuery : public TQueryForm {
    Q_OBJECT
public:
    explicit TfrmMat_LLQuery(QWidget* parent = nullptr);
    static QueryDesc descriptor();
};
