#pragma once
#include "purchasing/PurchaseDocForm.h"

// "商品退货单": a member of the goods-document window over the purchasing documents.
class TfrmMat_TH : public PurchaseDocForm {
    Q_OBJECT
public:
    explicit TfrmMat_TH(QWidget* parent = nullptr);
    static goodsdoc::GoodsDocDesc descriptor();
};
