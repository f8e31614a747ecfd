#pragma once
#include "families/tree/CategoryTreeForm.h"

// Goods categories (baseMats_lb), three levels.
class TfrmBaseMats_lb : public TCategoryTreeForm {
    Q_OBJECT
public:
    explicit TfrmBaseMats_lb(QWidget* parent = nullptr);
    static cattree::TreeDesc descriptor();
    // The table, shared with the goods-category choosers.
    static cattree::TreeTable table();
};
