#pragma once
#include "families/tree/CategoryTreeForm.h"

// Goods categories (baseMats_lb), three levels.
class TfrmBaseMats_lb : public TCategoryTreeForm {
    Q_OBJECT
public:
    explicit TfrmBaseMats_lb(QWidget* parent = nullptr);
    static cattree::TreeDesc descriptor();
};

// Supplier categories (baseSupplierLb), three levels.
class TfrmBaseSupplierLb : public TCategoryTreeForm {
    Q_OBJECT
public:
    explicit TfrmBaseSupplierLb(QWidget* parent = nullptr);
    static cattree::TreeDesc descriptor();
};
