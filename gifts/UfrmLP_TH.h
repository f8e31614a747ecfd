#pragma once
#include "families/goodsdoc/GoodsDocForm.h"

// "礼品退货单": gifts returned out of the central gift store; the gift stock moves when it is audited.
class TfrmLP_TH : public GoodsDocForm {
    Q_OBJECT
public:
    explicit TfrmLP_TH(QWidget* parent = nullptr);
};
