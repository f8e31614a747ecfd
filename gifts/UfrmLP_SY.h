#pragma once
#include "families/goodsdoc/GoodsDocForm.h"

// "礼品损益单": gains and losses of the central gift store found at a count; the gift stock moves when it is audited.
class TfrmLP_SY : public GoodsDocForm {
    Q_OBJECT
public:
    explicit TfrmLP_SY(QWidget* parent = nullptr);
};
