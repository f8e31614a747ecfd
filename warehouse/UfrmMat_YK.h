#pragma once
#include "families/goodsdoc/GoodsDocForm.h"

// "商品调拨单": goods leave the out warehouse and enter the in warehouse when the transfer is
// audited. A member of the goods-document family: its two warehouses (which must differ), the
// stock strip of both, F5 / F3 previews of each, sale-price pricing from the out warehouse.
class TfrmMat_YK : public GoodsDocForm {
    Q_OBJECT
public:
    explicit TfrmMat_YK(QWidget* parent = nullptr);
    static goodsdoc::GoodsDocDesc descriptor();
};
