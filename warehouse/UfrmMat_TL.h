#pragma once
#include "warehouse/StoreDocWindow.h"

// "商品退料单": a member of the goods-document window over the one-warehouse documents.
class TfrmMat_TL : public StoreDocWindow {
    Q_OBJECT
public:
    explicit TfrmMat_TL(QWidget* parent = nullptr);
};
