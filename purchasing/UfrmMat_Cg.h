#pragma once
#include "purchasing/PurchaseDocForm.h"

// "采购订单": a member of the goods-document window over the purchasing documents.
class TfrmMat_Cg : public PurchaseDocForm {
    Q_OBJECT
public:
    explicit TfrmMat_Cg(QWidget* parent = nullptr);
    static goodsdoc::GoodsDocDesc descriptor();
};
