#pragma once
#include "families/lightdoc/LightDocForm.h"

// "存款单": a light document over its family.
class TfrmBaseCounter_zzd : public LightDocForm {
    Q_OBJECT
public:
    explicit TfrmBaseCounter_zzd(QWidget* parent = nullptr);
};
