#pragma once
#include "warehouse/StoreDocWindow.h"

// "商品损益单": a member of the goods-document window over the one-warehouse documents.
class TfrmMat_SY : public StoreDocWindow {
    Q_OBJECT
public:
    explicit TfrmMat_SY(QWidget* parent = nullptr);
};
