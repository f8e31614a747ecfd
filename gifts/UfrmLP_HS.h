#pragma once
#include "families/goodsdoc/GoodsDocForm.h"

// "礼品回收单": gifts taken back from one site into the central store; the gift stock moves when it is audited.
class TfrmLP_HS : public GoodsDocForm {
    Q_OBJECT
public:
    explicit TfrmLP_HS(QWidget* parent = nullptr);
};
