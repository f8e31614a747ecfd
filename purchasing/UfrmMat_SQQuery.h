#pragma once
#include "families/query/QueryForm.h"

// "采购申请单查询": purchase requests by criteria, the lines of the one clicked, the request at a
// double-clicked number.
class TfrmMat_SQQuery : public TQueryForm {
    Q_OBJECT
public:
    explicit TfrmMat_SQQuery(QWidget* parent = nullptr);
    static QueryDesc descriptor();
};
