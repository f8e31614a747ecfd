#pragma once
#include "families/query/QueryForm.h"
#include "vip/CardQuery.h"

class QComboBox;

// "VIP会员查询": cards of every kind and status but only made, with holder data, points,
// balance and validity.
class TfrmVip_CardQ : public TQueryForm {
    Q_OBJECT
public:
    explicit TfrmVip_CardQ(QWidget* parent = nullptr);
    static QueryDesc descriptor();

    vip::cardquery::Criteria criteria() const;

    QDateEdit *DTP_begin, *DTP_end;             // birth days
    QLineEdit *Edtcard_id, *Edtcd_name, *EdtTel;
    QLineEdit *Edt_lb, *Edt_lbna;
    QLineEdit *Edtemail, *EdtAddress;
    QLineEdit *EdtDiscount1, *EdtDiscount2;
    QLineEdit *EdtDept_no, *EdtDept_name;
    QComboBox *cmbb_stype, *cmbb_static;
    QDateEdit *DTP_enddt1, *DTP_enddt2;         // page 辅助条件

protected:
    db::Stmt statement() const override;
    void clearCriteria() override;
};
