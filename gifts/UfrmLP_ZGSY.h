#pragma once
#include "families/goodsdoc/GoodsDocForm.h"

// "门店礼品损益单": gains and losses of the gifts one site holds; the gift stock moves when it is audited.
class TfrmLP_ZGSY : public GoodsDocForm {
    Q_OBJECT
public:
    explicit TfrmLP_ZGSY(QWidget* parent = nullptr);
};
