#pragma once
#include "families/lightdoc/LightQueryForm.h"

// "客户收款单查询": customer receipts by criteria, the fee lines of the one clicked, the receipt
// window at a double-clicked number.
class Tfrmcust_inmoneyQuery : public TLightQueryForm {
    Q_OBJECT
public:
    explicit Tfrmcust_inmoneyQuery(QWidget* parent = nullptr);
    static LightQueryDesc descriptor();
};
