#pragma once
#include "families/codetable/CodeTableForm.h"

// Fee items; its list allows selecting several rows.
class TfrmBaseFy : public TCodeTableForm {
    Q_OBJECT
public:
    explicit TfrmBaseFy(QWidget* parent = nullptr);
    static codetable::CodeTableDesc descriptor();
};
