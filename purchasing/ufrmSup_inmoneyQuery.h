#pragma once
#include "families/lightdoc/LightQueryForm.h"

// "供应商付款单查询": supplier payment vouchers by criteria, the fee lines of the one clicked,
// the voucher window at a double-clicked number.
class TfrmSup_inmoneyQuery : public TLightQueryForm {
    Q_OBJECT
public:
    explicit TfrmSup_inmoneyQuery(QWidget* parent = nullptr);
    static LightQueryDesc descriptor();
};
