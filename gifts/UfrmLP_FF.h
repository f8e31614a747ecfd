#pragma once
#include "families/goodsdoc/GoodsDocForm.h"

// "礼品发放单": gifts handed out of the central store to one site; the gift stock moves when it is audited.
class TfrmLP_FF : public GoodsDocForm {
    Q_OBJECT
public:
    explicit TfrmLP_FF(QWidget* parent = nullptr);
};
