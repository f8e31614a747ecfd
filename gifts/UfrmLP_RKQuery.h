#pragma once
#include "families/query/QueryForm.h"

// "礼品入库查询": the 礼品入库 documents by criteria, the lines of the one clicked, the
// document window at a double-clicked number.
class TfrmLP_RKQuery : public TQueryForm {
    Q_OBJECT
public:
    explicit TfrmLP_RKQuery(QWidget* parent = nullptr);
};
