#pragma once
#include "families/lightdoc/LightDocForm.h"

// "客户收款单": a light document over its family.
class TfrmCust_inmoney : public LightDocForm {
    Q_OBJECT
public:
    explicit TfrmCust_inmoney(QWidget* parent = nullptr);
};
