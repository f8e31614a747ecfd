#include "families/ledger/LedgerDetailForm.h"
#include "platform/db/Db.h"
#include "platform/ui/ResultGrid.h"
#include <QToolButton>

namespace {

QueryDesc queryOf(const LedgerDetailDesc& d)
{
    return {.caption = d.caption, .objectName = d.objectName, .columns = d.columns, .criteriaWidth = 0};
}

}

LedgerDetailForm::LedgerDetailForm(LedgerDetailDesc desc, QWidget* parent)
    : TQueryForm(queryOf(desc), parent), m_detail(std::move(desc))
{
    // No criteria: the list comes from the window that was drilled down from.
    Panel1->hide();
    if (auto* cond = findChild<QToolButton*>("BtnCond")) cond->hide();
    connect(grid(), &ResultGrid::rowDoubleClicked, this, &LedgerDetailForm::rowDoubleClicked);
}

void LedgerDetailForm::fill()
{
    QList<GridColumn> cols = m_detail.columns;
    const Fixed last = m_rows.isEmpty() ? Fixed() : m_rows.last().balance;
    for (GridColumn& c : cols) {
        if (c.field.compare(m_detail.countField, Qt::CaseInsensitive) == 0) {
            c.footer = GridColumn::FixedText;
            c.footerText = QString::number(m_rows.size());
        }
        if (c.field.compare(m_detail.balanceField, Qt::CaseInsensitive) == 0) {
            c.footer = GridColumn::FixedText;
            c.footerText = last.format("0.##");
        }
    }
    grid()->setColumns(cols);
    QList<QVariantList> values;
    for (const ledger::DetailRow& r : m_rows) {
        QVariantList v;
        for (const GridColumn& c : cols) {
            const QString f = c.field.toLower();
            if (f == "orderdate") v << db::dateText(r.day);
            else if (f == "lb") v << r.kind;
            else if (f == "lsh") v << r.number;
            else if (f == "remarks") v << r.remarks;
            else if (f == "man_na") v << r.maker;
            else if (f == m_detail.balanceField.toLower()) v << QVariant::fromValue(r.balance);
            else {
                QVariant x;
                for (auto it = r.figures.begin(); it != r.figures.end(); ++it)
                    // A zero figure shows empty.
                    if (it.key().compare(c.field, Qt::CaseInsensitive) == 0 && !it.value().isZero())
                        x = QVariant::fromValue(it.value());
                v << x;
            }
        }
        values << v;
    }
    grid()->setRows(values);
}

void LedgerDetailForm::LoadLedgerDetail(const QList<ledger::DetailRow>& rows)
{
    m_rows = rows;
    BtnQueryClick();
}

void LedgerDetailForm::rowDoubleClicked(int row)
{
    if (row < 0 || row >= m_rows.size() || !m_detail.open) return;
    m_detail.open(m_rows.at(row), this);
}
