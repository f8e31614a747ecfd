#pragma once
#include "families/tree/CategoryTreeForm.h"

// Areas (basequyu), three levels.
class TfrmArea : public TCategoryTreeForm {
    Q_OBJECT
public:
    explicit TfrmArea(QWidget* parent = nullptr);
    static cattree::TreeDesc descriptor();
};

// Member types (basecounterlb), two levels; the parent field takes typed codes.
class TFrmBaseCounterLb : public TCategoryTreeForm {
    Q_OBJECT
public:
    explicit TFrmBaseCounterLb(QWidget* parent = nullptr);
    static cattree::TreeDesc descriptor();
};
