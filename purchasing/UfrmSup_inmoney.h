#pragma once
#include "families/lightdoc/LightDocForm.h"

// "供应商付款单": a light document over its family.
class TfrmSup_inmoney : public LightDocForm {
    Q_OBJECT
public:
    explicit TfrmSup_inmoney(QWidget* parent = nullptr);
};
