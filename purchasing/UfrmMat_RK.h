#pragma once
#include "purchasing/PurchaseDocForm.h"

// "商品入库单": a member of the goods-document window over the purchasing documents.
class TfrmMat_RK : public PurchaseDocForm {
    Q_OBJECT
public:
    explicit TfrmMat_RK(QWidget* parent = nullptr);
    static goodsdoc::GoodsDocDesc descriptor();
};
