#pragma once
#include "families/codetable/CodeTableForm.h"

// Supplier levels; opened from the supplier window.
class TfrmBaseSupplierLevel : public TCodeTableForm {
    Q_OBJECT
public:
    explicit TfrmBaseSupplierLevel(QWidget* parent = nullptr);
    static codetable::CodeTableDesc descriptor();
};
