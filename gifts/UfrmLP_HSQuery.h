#pragma once
#include "families/query/QueryForm.h"

// "礼品回收查询": the 礼品回收 documents by criteria, the lines of the one clicked, the
// document window at a double-clicked number.
class TfrmLP_HSQuery : public TQueryForm {
    Q_OBJECT
public:
    explicit TfrmLP_HSQuery(QWidget* parent = nullptr);
};
