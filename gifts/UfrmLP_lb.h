#pragma once
#include "families/tree/CategoryTreeForm.h"

// Gift categories (LP_lb): a flat list, every category on the first level, so the parent line
// stays hidden and a drag never finds a place to drop.
class TfrmLP_lb : public TCategoryTreeForm {
    Q_OBJECT
public:
    explicit TfrmLP_lb(QWidget* parent = nullptr);
    static cattree::TreeDesc descriptor();
    // The table, shared with the category chooser, the record window and the multi-chooser.
    static cattree::TreeTable table();
};
