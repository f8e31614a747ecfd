#pragma once
#include "families/query/QueryForm.h"
#include "parties/CustomerLog.h"

class QComboBox;
namespace query {
class CodesBox;
}

// "会员维护日志": the change log of the parties, by operator, change date, expiry, party, area,
// type, set meal, delivery days, phone, address and the stopped flag.
class TfrmBaseCustomerLog : public TQueryForm {
    Q_OBJECT
public:
    explicit TfrmBaseCustomerLog(QWidget* parent = nullptr);
    static QueryDesc descriptor();

    customerlog::Criteria criteria() const;

    QDateEdit* DTPorderdate;
    QLineEdit *EdtCust_no, *Edtcust_name;
    query::CodesBox* Edtzg_lb;
    query::CodesBox* Edt_quyu;
    QLineEdit *Edt_SetMealNo, *Edt_SetMealName;
    QLineEdit *Edt_psDate, *Edt_psDay;
    QLineEdit* Edt_tel;
    QLineEdit* Edt_address;
    QComboBox* cbbStatic;
    QDateEdit *DTPmandate, *DTPmandate2;
    QLineEdit *Edt_man, *Edt_manName;

protected:
    db::Stmt statement() const override;
    void clearCriteria() override;
};
