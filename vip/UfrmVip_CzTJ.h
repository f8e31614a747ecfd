#pragma once
#include "families/query/QueryForm.h"
#include "vip/RechargeStats.h"

class QCheckBox;

// "VIP充值统计": the recharges one by one, or summed per card and pay method.
class TfrmVip_CzTJ : public TQueryForm {
    Q_OBJECT
public:
    explicit TfrmVip_CzTJ(QWidget* parent = nullptr);
    static QueryDesc descriptor();

    vip::rechargestats::Criteria criteria() const;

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
    db::Stmt statement() const override;
    void clearCriteria() override;
    bool eventFilter(QObject* o, QEvent* e) override;
};
