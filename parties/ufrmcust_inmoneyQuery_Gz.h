#pragma once
#include "families/lightdoc/LightQueryForm.h"

// "挂单客户收款单查询": on-account receipts by criteria, the fee lines of the one clicked, the
// receipt window at a double-clicked number.
class Tfrmcust_inmoneyQuery_Gz : public TLightQueryForm {
    Q_OBJECT
public:
    explicit Tfrmcust_inmoneyQuery_Gz(QWidget* parent = nullptr);
    static LightQueryDesc descriptor();
};
