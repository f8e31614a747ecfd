#pragma once
#include "families/ledger/LedgerAnalysisForm.h"

class QLineEdit;
namespace query {
class CodesBox;
}

// 客户余额查询: the customer ledger's balance per settlement customer, the members settling
// through one counted in its row.
class TfrmMat_hyye_Fk : public LedgerAnalysisForm {
    Q_OBJECT
public:
    explicit TfrmMat_hyye_Fk(QWidget* parent = nullptr);

    QLineEdit* EdtCust_FkNo;    // the settlement customer of the code typed, kept hidden
    query::CodesBox* Edt_quyu;
    query::CodesBox* Edtzg_lb;
    QLineEdit* Edt_tel;
    QLineEdit* Edt_address;

protected:
    void clearCriteria() override;
};
