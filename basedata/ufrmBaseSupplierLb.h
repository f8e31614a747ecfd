#pragma once
#include "families/tree/CategoryTreeForm.h"

// Supplier categories (baseSupplierLb), three levels.
class TfrmBaseSupplierLb : public TCategoryTreeForm {
    Q_OBJECT
public:
    explicit TfrmBaseSupplierLb(QWidget* parent = nullptr);
    static cattree::TreeDesc descriptor();
    // The table, shared with the supplier-category chooser.
    static cattree::TreeTable table();
};
