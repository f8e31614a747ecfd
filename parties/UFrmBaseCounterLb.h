#pragma once
#include "families/tree/CategoryTreeForm.h"

// Member types (basecounterlb), two levels; the parent field takes typed codes.
class TFrmBaseCounterLb : public TCategoryTreeForm {
    Q_OBJECT
public:
    explicit TFrmBaseCounterLb(QWidget* parent = nullptr);
    static cattree::TreeDesc descriptor();
    // The table, shared with the member-type choosers.
    static cattree::TreeTable table();
};
