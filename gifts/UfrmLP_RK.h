#pragma once
#include "families/goodsdoc/GoodsDocForm.h"

// "礼品入库单": gifts received into the central gift store; the gift stock moves when it is audited.
class TfrmLP_RK : public GoodsDocForm {
    Q_OBJECT
public:
    explicit TfrmLP_RK(QWidget* parent = nullptr);
};
