#pragma once
#include "families/query/QueryForm.h"
#include "pos/PosBillQuery.h"

class QCheckBox;
class QDateTimeEdit;
class QLineEdit;
namespace query {
class CodesBox;
}

// The bill query of either cash desk: the bills over the lines of the clicked one, criteria of
// state, audit time to the minute, people, site (or the operator's sites and areas), card and
// the goods or items on the lines.
class PosBillQueryForm : public TQueryForm {
    Q_OBJECT
public:
    PosBillQueryForm(pos::billquery::Desk desk, QWidget* parent = nullptr);

    QDateTimeEdit* DTPorderdate;    // audit time from, to the minute
    QDateTimeEdit* DTPorderDate2;
    query::CodesBox* Edt_quyu;
    query::CodesBox* Edtmat_lb;
    QLineEdit* Edt_GG;
    QLineEdit* Edt_Unit;
    QCheckBox* ckb_orderdate;
    QCheckBox* ckb_counterno;
    QCheckBox* ckb_cardid;
    QCheckBox* ckb_Mx;

    pos::billquery::Criteria criteria() const;
    void ckb_MxClick();

protected:
    db::Stmt statement() const override;
    void fill() override;
    db::Stmt linesStatement(const QString& lsh) const override;
    void clearCriteria() override;

private:
    pos::billquery::Desk m_desk;
};
