#pragma once
#include "families/codetable/CodeTableForm.h"

// Member levels. "A", "B" and "C" stand for the three wholesale prices and are never deleted.
class TfrmBaseCounterLevel : public TCodeTableForm {
    Q_OBJECT
public:
    explicit TfrmBaseCounterLevel(QWidget* parent = nullptr);
    static codetable::CodeTableDesc descriptor();
};
