#pragma once
#include "families/tree/CategoryTreeForm.h"

// Areas (basequyu), three levels.
class TfrmArea : public TCategoryTreeForm {
    Q_OBJECT
public:
    explicit TfrmArea(QWidget* parent = nullptr);
    static cattree::TreeDesc descriptor();
    // The table, shared with the area choosers.
    static cattree::TreeTable table();
};
