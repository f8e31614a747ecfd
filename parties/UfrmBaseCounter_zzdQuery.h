#pragma once
#include "families/lightdoc/LightQueryForm.h"

// "转账单查询": deposit slips by criteria, the slip window at a double-clicked number. Without a
// site only the sites of the operator's scope.
class TfrmBaseCounter_zzdQuery : public TLightQueryForm {
    Q_OBJECT
public:
    explicit TfrmBaseCounter_zzdQuery(QWidget* parent = nullptr);
    static LightQueryDesc descriptor();
};
