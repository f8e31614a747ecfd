#pragma once
#include "families/query/QueryForm.h"

// "商品退料单查询": material returns by criteria, the lines of the one
// clicked, the return window at a double-clicked number.
class TfrmMat_TLQuery : public TQueryForm {
    Q_OBJECT
public:
    explicit TfrmMat_TLQuery(QWidget* parent = nullptr);
    static QueryDesc descriptor();
};
