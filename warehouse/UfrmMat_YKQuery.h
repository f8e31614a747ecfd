#pragma once
#include "families/query/QueryForm.h"

// "商品调拨查询": transfers by criteria, the lines of the one clicked, the transfer window at a
// double-clicked number.
class TfrmMat_YKQuery : public TQueryForm {
    Q_OBJECT
public:
    explicit TfrmMat_YKQuery(QWidget* parent = nullptr);
    static QueryDesc descriptor();
};
