#pragma once
#include "families/lightdoc/LightDocForm.h"

// "会员暂停申请": a light document over its family.
class TfrmBaseCounter_psDateSq : public LightDocForm {
    Q_OBJECT
public:
    explicit TfrmBaseCounter_psDateSq(QWidget* parent = nullptr);
};
