#pragma once
#include "families/query/QueryForm.h"

// "商品损益单查询": profit-and-loss documents by criteria, the lines of the
// one clicked, the document window at a double-clicked number.
class TfrmMat_SYQuery : public TQueryForm {
    Q_OBJECT
public:
    explicit TfrmMat_SYQuery(QWidget* parent = nullptr);
    static QueryDesc descriptor();
};
