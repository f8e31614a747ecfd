#pragma once
#include "pos/PosBillQueryForm.h"

// Pos零售查询: the retail bills of the cash desk with their payment split and lines.
class TfrmMat_xchuPosQry : public PosBillQueryForm {
    Q_OBJECT
public:
    explicit TfrmMat_xchuPosQry(QWidget* parent = nullptr);
};
