#pragma once
#include "families/ledger/LedgerAnalysisForm.h"
#include "sales/ReceivablesAnalysis.h"

class QCheckBox;
class QLineEdit;
namespace query {
class CodesBox;
}

// The receivables analysis window of either ledger: the customer with its settlement customer,
// the dates, area and party type, and the roll-up of members (the customer ledger only).
class ReceivablesForm : public LedgerAnalysisForm {
    Q_OBJECT
public:
    ReceivablesForm(sales::receivables::Book book, QWidget* parent = nullptr);

    QLineEdit* EdtCust_FkNo;
    query::CodesBox* Edt_quyu;
    query::CodesBox* Edtzg_lb;
    QCheckBox* ckb_Fk;

protected:
    void clearCriteria() override;

private:
    sales::receivables::Book m_book;
};
