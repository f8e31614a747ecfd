#pragma once
#include "purchasing/PurchaseDocForm.h"

// "采购申请单": a member of the goods-document window over the purchasing documents.
class TfrmMat_SQ : public PurchaseDocForm {
    Q_OBJECT
public:
    explicit TfrmMat_SQ(QWidget* parent = nullptr);
    static goodsdoc::GoodsDocDesc descriptor();
};
