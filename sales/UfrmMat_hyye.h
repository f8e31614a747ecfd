#pragma once
#include "families/ledger/LedgerAnalysisForm.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
namespace query {
class CodesBox;
}

// 会员余额查询: per member what it paid in, consumed and still has, its set meal and how many
// deliveries the balance still covers.
class TfrmMat_hyye : public LedgerAnalysisForm {
    Q_OBJECT
public:
    explicit TfrmMat_hyye(QWidget* parent = nullptr);

    query::CodesBox* Edt_quyu;
    query::CodesBox* Edtzg_lb;
    QLineEdit* Edt_SetMealNo;
    QLineEdit* Edt_SetMealName;
    QLineEdit* Edt_psDate;
    QLineEdit* Edt_psDay;       // the day numbers of the weekdays shown, kept hidden
    QLineEdit* Edt_tel;
    QLineEdit* Edt_address;
    QComboBox* cbbStatic;
    QDateEdit* DTPorderdate;    // expiry date
    query::CodesBox* Edtmat_lb;
    QDateEdit* DTPorderDate2;   // history date

protected:
    void clearCriteria() override;
};
