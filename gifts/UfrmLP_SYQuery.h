#pragma once
#include "families/query/QueryForm.h"

// "礼品损益查询": the 礼品损益 documents by criteria, the lines of the one clicked, the
// document window at a double-clicked number.
class TfrmLP_SYQuery : public TQueryForm {
    Q_OBJECT
public:
    explicit TfrmLP_SYQuery(QWidget* parent = nullptr);
};
