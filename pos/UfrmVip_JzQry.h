#pragma once
#include "pos/PosBillQueryForm.h"

// Pos收银查询: the checkout bills of the cash desk with their payment split and lines.
class TfrmVip_JzQry : public PosBillQueryForm {
    Q_OBJECT
public:
    explicit TfrmVip_JzQry(QWidget* parent = nullptr);
};
