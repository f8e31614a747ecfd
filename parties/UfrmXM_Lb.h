#pragma once
#include "families/tree/CategoryTreeForm.h"

// Service-item categories (XM_Lb): a flat list, every category on the first level, so the
// parent line stays hidden and a drag never finds a place to drop.
class TfrmXM_Lb : public TCategoryTreeForm {
    Q_OBJECT
public:
    explicit TfrmXM_Lb(QWidget* parent = nullptr);
    static cattree::TreeDesc descriptor();
    // The table, shared with the category choosers and the item window.
    static cattree::TreeTable table();
};
