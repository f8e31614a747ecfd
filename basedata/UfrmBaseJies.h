#pragma once
#include "families/codetable/CodeTableForm.h"

// Settlement methods with the bank account they pay into.
class TfrmBaseJies : public TCodeTableForm {
    Q_OBJECT
public:
    explicit TfrmBaseJies(QWidget* parent = nullptr);
    static codetable::CodeTableDesc descriptor();
};
