#pragma once
#include "families/query/QueryForm.h"

// "礼品退货查询": the 礼品退货 documents by criteria, the lines of the one clicked, the
// document window at a double-clicked number.
class TfrmLP_THQuery : public TQueryForm {
    Q_OBJECT
public:
    explicit TfrmLP_THQuery(QWidget* parent = nullptr);
};
