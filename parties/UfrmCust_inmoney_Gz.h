#pragma once
#include "families/lightdoc/LightDocForm.h"

// "挂单客户收款单": a light document over its family.
class TfrmCust_inmoney_Gz : public LightDocForm {
    Q_OBJECT
public:
    explicit TfrmCust_inmoney_Gz(QWidget* parent = nullptr);
};
