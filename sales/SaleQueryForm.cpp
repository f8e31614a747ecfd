/*
 * Adds the two tally boxes to the shared document query window and feeds them into its statement;
 * the base form supplies the other criteria, and the descriptor for the SaleKind shapes the rest.
 */
#include "sales/SaleQueryForm.h"
#include "sales/SaleQueries.h"
#include <QCheckBox>
#include <QHBoxLayout>

SaleQueryForm::SaleQueryForm(sales::SaleKind kind, QWidget* parent)
    : TQueryForm(sales::saleQueryDescriptor(kind), parent), m_kind(kind)
{
    ckb3 = new QCheckBox(QStringLiteral("已记账"));
    ckb3->setObjectName("ckb3");
    ckb4 = new QCheckBox(QStringLiteral("未记账"));
    ckb4->setObjectName("ckb4");
    ckb4->setChecked(true);
    // In the group "状态", after "未审".
    auto* row = qobject_cast<QHBoxLayout*>(box<QCheckBox>("ckb2")->parentWidget()->layout());
    // The row begins with "已审" and "未审", so 2 is the place after them, and 3 the place after the
    // box just inserted.
    row->insertWidget(2, ckb3);
    row->insertWidget(3, ckb4);
}

db::Stmt SaleQueryForm::statement() const
{
    const sales::StateBoxes b{.audited = box<QCheckBox>("ckb1")->isChecked(), .held = box<QCheckBox>("ckb2")->isChecked(),
                              .tallied = ckb3->isChecked(), .untallied = ckb4->isChecked()};
    return sales::saleQueryStatement(m_kind, criteriaWhere() && sales::tallyCondition(b));
}

void SaleQueryForm::clearCriteria()
{
    // Clearing unticks both tally boxes, which means no limit; the "未记账" ticked at the start does
    // not come back.
    TQueryForm::clearCriteria();
    ckb3->setChecked(false);
    ckb4->setChecked(false);
}
