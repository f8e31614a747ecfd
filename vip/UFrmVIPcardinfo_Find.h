#pragma once
#include "vip/UFrmVipzhika_Find.h"

class QCheckBox;

// The criteria of the member-data window: those of the card making, then the holder's name,
// mobile, birthday, contact data, stopped cards and whether a password is used.
class TFrmVIPcardinfo_Find : public TFrmVipzhika_Find {
    Q_OBJECT
public:
    explicit TFrmVIPcardinfo_Find(QWidget* parent = nullptr);

    QLineEdit* Edt_cdname = nullptr;
    QLineEdit* Edt_tel = nullptr;
    QDateEdit* DTP_birthday = nullptr;
    QLineEdit* Edt_qq = nullptr;
    QLineEdit* Edt_email = nullptr;
    QLineEdit* Edt_zjhao = nullptr;
    QLineEdit* Edt_tel2 = nullptr;
    QCheckBox* Chk_stop = nullptr;
    QComboBox* Cmb_pwd = nullptr;

public slots:
    void BitBtnQueryClick() override;
    void BitBtnClearClick() override;
};
