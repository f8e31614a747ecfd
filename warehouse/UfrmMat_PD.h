#pragma once
#include "warehouse/StoreDocWindow.h"

// "商品盘点单": a member of the goods-document window over the one-warehouse documents.
class TfrmMat_PD : public StoreDocWindow {
    Q_OBJECT
public:
    explicit TfrmMat_PD(QWidget* parent = nullptr);
};
