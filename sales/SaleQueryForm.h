#pragma once
#include "families/query/QueryForm.h"
#include "sales/SaleDocument.h"

class QCheckBox;

// The query window the delivery notes and the member returns share: the document query with
// "已记账" and "未记账" beside "已审" and "未审" ("未记账" ticked at the start).
class SaleQueryForm : public TQueryForm {
    Q_OBJECT
public:
    SaleQueryForm(sales::SaleKind kind, QWidget* parent = nullptr);

    QCheckBox *ckb3, *ckb4;

protected:
    db::Stmt statement() const override;
    void clearCriteria() override;

private:
    sales::SaleKind m_kind;
};
