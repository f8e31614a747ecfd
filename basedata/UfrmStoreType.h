#pragma once
#include "families/codetable/CodeTableForm.h"

// Warehouse types; opened from the warehouse window.
class TfrmStoreType : public TCodeTableForm {
    Q_OBJECT
public:
    explicit TfrmStoreType(QWidget* parent = nullptr);
    static codetable::CodeTableDesc descriptor();
};
