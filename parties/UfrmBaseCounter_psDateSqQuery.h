#pragma once
#include "families/lightdoc/LightQueryForm.h"

// "会员暂停申请查询": pause requests by criteria, the request window at a double-clicked number.
class TfrmBaseCounter_psDateSqQuery : public TLightQueryForm {
    Q_OBJECT
public:
    explicit TfrmBaseCounter_psDateSqQuery(QWidget* parent = nullptr);
    static LightQueryDesc descriptor();
};
