#pragma once
#include "warehouse/StoreDocWindow.h"

// "商品领料单": a member of the goods-document window over the one-warehouse documents.
class TfrmMat_LL : public StoreDocWindow {
    Q_OBJECT
public:
    explicit TfrmMat_LL(QWidget* parent = nullptr);
};
