#pragma once
#include "families/stats/StatsForm.h"

class QCheckBox;
class QDateEdit;
class QLineEdit;

// "VIP充值统计": the recharges one by one, or summed per card and pay method. Enter in the card
// number shows the card's member, whose cards then all count.
class TfrmVip_CzTJ : public TStatForm {
    Q_OBJECT
public:
    explicit TfrmVip_CzTJ(QWidget* parent = nullptr);

    QLineEdit *Edt_counterno, *Edt_countername;     // the card's site
    QDateEdit *DTPBegin, *DTPEnd;
    QLineEdit* Edt_kh;
    QLineEdit *Edt_cdname, *Edt_cdno;               // the member of the card looked up
    QLineEdit *Edt_lb, *Edt_lbna;
    QLineEdit *Edt_payno, *Edt_payna;
    QCheckBox* CheckBox1;                           // 明细显示

public slots:
    void LookUpMember();        // Enter in the card number

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void showMember(const QString& no, const QString& name);
};
