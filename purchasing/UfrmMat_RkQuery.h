#pragma once
#include "families/query/QueryForm.h"

// "采购入库单查询": goods receipts by criteria, the lines of the one clicked, the receipt at a
// double-clicked number.
class TfrmMat_RkQuery : public TQueryForm {
    Q_OBJECT
public:
    explicit TfrmMat_RkQuery(QWidget* parent = nullptr);
    static QueryDesc descriptor();
};
