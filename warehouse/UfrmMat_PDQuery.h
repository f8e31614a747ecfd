#pragma once
#include "families/query/QueryForm.h"

// "商品盘点单查询": stocktakes by criteria, the lines of the one clicked,
// the stocktake window at a double-clicked number.
class TfrmMat_PDQuery : public TQueryForm {
    Q_OBJECT
public:
    explicit TfrmMat_PDQuery(QWidget* parent = nullptr);
    static QueryDesc descriptor();
};
