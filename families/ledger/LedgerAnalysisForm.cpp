/*
 * Shows one balance row per key of a ledger and opens the movements behind a row on a double
 * click. A search rebuilds the ledger, period and condition from the boxes, runs the summary and
 * lays its rows out by the grid's field names. Ledger, period and result rows are kept, so the
 * drill-down reads what the shown list was made from, even if the boxes have changed since.
 */
#include "families/ledger/LedgerAnalysisForm.h"
#include "families/ledger/LedgerDetailForm.h"
#include "platform/ui/Msg.h"
#include "platform/ui/ResultGrid.h"
#include <QBoxLayout>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>

namespace ledger {
RedRow redBelow(const QString& field, Fixed limit)
{
    return [field, limit](const ResultGrid& g, int row) { return Fixed::fromVariant(g.value(row, field)) < limit; };
}
}

namespace {
// Analyses check no rights: whoever may open one may export it.
QueryDesc analysisQuery(QueryDesc q)
{
    q.exportNeedsPrintRight = false;
    return q;
}
}

// The base is built before the members, so desc.query is copied out before desc is moved into
// m_analysis.
LedgerAnalysisForm::LedgerAnalysisForm(LedgerAnalysisDesc desc, QWidget* parent)
    : TQueryForm(analysisQuery(desc.query), parent), m_analysis(std::move(desc))
{
    if (!m_analysis.status.isEmpty())
        if (auto* l = qobject_cast<QBoxLayout*>(layout())) {
            auto* status = new QLabel(m_analysis.status, this);
            status->setObjectName("StatusBar1");
            l->addWidget(status);
        }
    connect(grid(), &ResultGrid::rowDoubleClicked, this, &LedgerAnalysisForm::DBGridEh2DblClick);
    if (m_analysis.red)
        grid()->setRowForeground([red = m_analysis.red](const ResultGrid& g, int row) {
            return red(g, row) ? QColor(Qt::red) : QColor();
        });
}

void LedgerAnalysisForm::fill()
{
    m_ledger = m_analysis.ledger(*this);
    // An empty box name or a box that is not found gives an invalid date, which leaves that end of
    // the period open.
    auto day = [this](const QString& name) {
        const auto* b = name.isEmpty() ? nullptr : box<QDateEdit>(name);
        return b ? dateOf(b) : QDate();
    };
    m_period = {day(m_analysis.fromBox), day(m_analysis.toBox)};
    m_showParty = m_analysis.detailShowsParty && m_analysis.detailShowsParty(*this);
    const SqlFragment where = m_analysis.condition ? m_analysis.condition(*this) : SqlFragment();
    m_rows = ledger::summary(m_ledger, m_period, false, true, [&](const ledger::Source&) { return where; });
    // Rows are dropped before the grid is filled, so that m_rows and the grid's source rows keep
    // the same indexes; the double click depends on that.
    if (m_analysis.keep) m_rows.removeIf([this](const ledger::SummaryRow& r) { return !m_analysis.keep(*this, r); });
    ResultGrid* g = grid();
    QList<QVariantList> values;
    for (const ledger::SummaryRow& r : m_rows) {
        QVariantList v;
        // The first match wins: fixed fields, then attributes, then the descriptor's own value,
        // then the ledger's figures. An own value that is invalid lets the figure of that name
        // through.
        for (int c = 0; c < g->columnCount(); ++c) {
            const QString f = g->column(c).field;
            const int attr = int(m_analysis.attributeFields.indexOf(f));
            if (f == "cust_no") v << r.key;
            else if (f == "cust_name") v << r.name;
            else if (attr >= 0) v << r.attributes.value(attr);
            else if (f == "qmM") v << QVariant::fromValue(r.opening);
            else if (f == "alM") v << QVariant::fromValue(r.closing());
            else if (QVariant own = m_analysis.value ? m_analysis.value(r, f) : QVariant(); own.isValid()) v << own;
            else {
                // Figure names match in any letter case; a field that nothing supplies stays an
                // empty cell.
                QVariant x;
                for (auto it = r.figures.begin(); it != r.figures.end(); ++it)
                    if (it.key().compare(f, Qt::CaseInsensitive) == 0) x = QVariant::fromValue(it.value());
                v << x;
            }
        }
        values << v;
    }
    g->setRows(values);
}

void LedgerAnalysisForm::DBGridEh2DblClick(int row)
{
    // The row as the grid shows it, whatever sort the clerk chose.
    const int at = grid()->sourceRow(row);
    if (at < 0 || at >= m_rows.size() || m_analysis.detailClass.isEmpty()) return;
    const QString key = m_rows.at(at).key;
    const QString party = key + " " + m_rows.at(at).name;
    // COALESCE turns a NULL key into the empty text that the summary reports for it, so such a row
    // finds its movements too.
    const QString n = SqlFragment::unique("la_key");
    // The party's rows alone: the other criteria do not narrow the detail.
    const SqlFragment one("COALESCE(" + m_ledger.key + ", '') = :" + n, {{n, key}});
    try {
        // The movements are read before the window is asked for, so a failing query ends in the
        // message without opening one.
        const QList<ledger::DetailRow> rows =
            ledger::detail(m_ledger, m_period, {}, true, [&](const ledger::Source&) { return one; });
        if (!LedgerDetailForm::showFor(m_analysis.detailClass, this, m_detail)) return;
        // Set before loading, because the detail's fill takes its columns, visibility included,
        // from the descriptor this call changes.
        m_detail->setFieldVisible("countername", m_showParty);
        m_detail->LoadLedgerDetail(rows, party);
    } catch (const std::exception& e) {
        ui::error(QString::fromStdString(e.what()), QStringLiteral("提示框"));
    }
}
