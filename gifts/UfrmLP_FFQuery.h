#pragma once
#include "families/query/QueryForm.h"

// "礼品发放查询": the 礼品发放 documents by criteria, the lines of the one clicked, the
// document window at a double-clicked number.
class TfrmLP_FFQuery : public TQueryForm {
    Q_OBJECT
public:
    explicit TfrmLP_FFQuery(QWidget* parent = nullptr);
};
