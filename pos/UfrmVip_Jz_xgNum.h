#pragma once
#include "pos/PosDialog.h"

class QLineEdit;
class QPushButton;

// "修改数量": the quantity of one line. The caller fills the six edits from the line; after
// showing, when Picked, Edt_Num holds a number with at most two decimals.
class TfrmVip_Jz_xgNum : public TPosDialog {
    Q_OBJECT
public:
    explicit TfrmVip_Jz_xgNum(QWidget* parent = nullptr);

    QLineEdit* Edt_matno = nullptr;
    QLineEdit* Edt_Matname = nullptr;
    QLineEdit* Edt_zunit = nullptr;             // base unit
    QLineEdit* Edt_unit = nullptr;              // the line's unit
    QLineEdit* Edt_price = nullptr;
    QLineEdit* Edt_Num = nullptr;
    QPushButton* BBtn_OK = nullptr;
    QPushButton* BBtn_Cancle = nullptr;

    void BBtn_OKClick();

protected:
    void showEvent(QShowEvent* e) override;
};
