/*
 * Builds a query window from a Report and runs its searches. The constructor makes a radio button
 * per kind and a check box per option; state() reads them, with the criteria, into a State, from
 * which both statement functions set the visible columns and get their SQL. m_kinds and m_options
 * run parallel to the lists in m_report, so an index in one is valid in the other. A search notes
 * its kind in m_searchingKind, and fill() makes it the kind of the shown rows.
 */
#include "families/stats/StatsForm.h"
#include "core/WindowRegistry.h"
#include "platform/ui/GridKeys.h"
#include "platform/ui/Msg.h"
#include "platform/ui/ResultGrid.h"
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

// Static, because it runs for the base class before m_report exists.
QueryDesc TStatForm::queryDesc(const stats::Report& r)
{
    QList<GridColumn> grid;
    for (const stats::Column& c : stats::columnsFor(r)) grid << c.grid;
    return {.caption = r.caption,
            .objectName = r.objectName,
            .columns = grid,
            .exportTextColumns = r.exportTextColumns,
            .criteriaWidth = 300,
            .criteria = r.criteria,
            // Statistics check no rights: whoever may open one may export what it shows.
            .exportNeedsPrintRight = false,
            .auxiliaryPage = r.auxiliaryPage};
}

// The order matters: the base reads report before it is moved from, and m_columns is computed from
// m_report, which is declared ahead of it.
TStatForm::TStatForm(stats::Report report, QWidget* parent)
    : TQueryForm(queryDesc(report), parent), m_report(std::move(report)), m_columns(stats::columnsFor(m_report))
{
    if (!m_report.kinds.isEmpty()) {
        auto* group = new QGroupBox(m_report.kindsCaption);
        group->setObjectName("GroupBoxKind");
        auto* l = new QHBoxLayout(group);
        for (const stats::Choice& k : m_report.kinds) {
            auto* b = new QRadioButton(k.caption);
            b->setObjectName(k.box);
            l->addWidget(b);
            m_kinds << b;
        }
        l->addStretch();
        // Buttons of one parent exclude each other, so from here on one kind is checked.
        m_kinds.first()->setChecked(true);
        addCriterion(QString(), group);
    }
    if (!m_report.options.isEmpty()) {
        auto* group = new QGroupBox(m_report.optionsCaption);
        group->setObjectName("GroupBoxOptions");
        auto* l = new QVBoxLayout(group);
        for (const stats::Option& o : m_report.options) {
            auto* b = new QCheckBox(o.caption);
            b->setObjectName(o.box);
            b->setChecked(o.initial);
            b->installEventFilter(this);
            l->addWidget(b);
            m_options << b;
            // clicked, not toggled: setChecked in OptionClicked does not emit it, so the rule
            // never calls itself.
            connect(b, &QCheckBox::clicked, this, [this, b] { OptionClicked(b); });
        }
        addCriterion(QString(), group);
        // Boxes checked by code emitted no click, so the rule is applied by hand. Of several
        // initial exclusive boxes the first one stays.
        for (QCheckBox* b : m_options)
            if (b->isChecked()) OptionClicked(b);
    }
    if (m_report.columnDialog) {
        QToolButton* save = addCriteriaButton(QStringLiteral("保存"), "Sbtn_Save", 1);
        connect(save, &QToolButton::clicked, this, &TStatForm::Sbtn_SaveClick);
    }
    if (m_report.exportMenu) {
        auto* exportButton = findChild<QToolButton*>("BtnExport");
        auto* menu = new QMenu(exportButton);
        N1 = menu->addAction(QStringLiteral("主表导出"));
        N1->setObjectName("N1");
        exportButton->setMenu(menu);
        exportButton->setPopupMode(QToolButton::MenuButtonPopup);
        connect(N1, &QAction::triggered, this, &TQueryForm::BtnExportClick);
    }
    // Added to the window's own layout, under what the base put there; a layout of another type
    // gets no status line.
    if (!m_report.status.isEmpty())
        if (auto* l = qobject_cast<QBoxLayout*>(layout())) {
            auto* status = new QLabel(m_report.status, this);
            status->setObjectName("StatusBar1");
            l->addWidget(status);
        }
    connect(grid(), &ResultGrid::rowDoubleClicked, this, &TStatForm::RowDblClick);
    // Before the first search the grid shows the columns of the start options.
    applyColumns(state());
}

QCheckBox* TStatForm::option(const QString& box) const
{
    for (QCheckBox* b : m_options)
        if (b->objectName() == box) return b;
    return nullptr;
}

QRadioButton* TStatForm::kind(const QString& box) const
{
    for (QRadioButton* b : m_kinds)
        if (b->objectName() == box) return b;
    return nullptr;
}

stats::State TStatForm::state() const
{
    stats::State s;
    for (int i = 0; i < m_kinds.size(); ++i)
        if (m_kinds[i]->isChecked()) s.kind = i;
    // Found before the main loop, since an overriding box may stand after the detail box it
    // switches off.
    bool over = false;
    for (int i = 0; i < m_options.size(); ++i)
        over = over || (m_report.options[i].overDetail && m_options[i]->isChecked() && m_options[i]->isEnabled());
    for (int i = 0; i < m_options.size(); ++i) {
        // A disabled box keeps its mark and has no effect, nor has the detail box beside one
        // that wins over it.
        if (!m_options[i]->isChecked() || !m_options[i]->isEnabled()) continue;
        if (m_report.options[i].detail && over) continue;
        s.on.insert(m_report.options[i].box);
        if (m_report.options[i].detail) s.detail = true;
    }
    s.criteria = criteriaWhere();
    // The plain values go along too, for reports that turn a choice into a condition themselves.
    for (const query::Criterion& c : m_report.criteria) s.values.insert(c.box, valueOf(c));
    return s;
}

// Exclusive options: a ticked box clears the rest, and unticking leaves none on. Otherwise only
// the detail box has an effect: while ticked it disables the boxes that do not override it, and
// their marks stay for when it is unticked.
void TStatForm::OptionClicked(QCheckBox* box)
{
    const int i = m_options.indexOf(box);
    if (i < 0) return;
    if (m_report.exclusive) {
        if (box->isChecked())
            for (QCheckBox* other : m_options)
                if (other != box) other->setChecked(false);
        return;
    }
    if (!m_report.options[i].detail) return;
    for (int j = 0; j < m_options.size(); ++j)
        if (m_options[j] != box && !m_report.options[j].overDetail) m_options[j]->setEnabled(!box->isChecked());
}

void TStatForm::applyColumns(const stats::State& s) const
{
    ResultGrid* g = grid();
    for (const stats::Column& c : m_columns) {
        // A column the grid does not have gives a negative index and is passed over.
        const int at = g->columnOf(c.grid.field);
        if (at >= 0) g->setColumnVisible(at, stats::shown(m_report, c, s));
    }
}

db::HeldStmt TStatForm::heldStatement() const
{
    const stats::State s = state();
    m_searchingKind = s.kind;
    applyColumns(s);
    return stats::search(m_report, s);
}

db::Stmt TStatForm::statement() const
{
    const stats::State s = state();
    m_searchingKind = s.kind;
    applyColumns(s);
    return stats::statement(m_report, s);
}

void TStatForm::fill()
{
    TQueryForm::fill();
    // After the base has filled the grid: if that throws, the old rows keep the kind they were
    // searched with.
    m_searchedKind = m_searchingKind;
}

void TStatForm::clearCriteria()
{
    TQueryForm::clearCriteria();
    for (int i = 0; i < m_options.size(); ++i) {
        // 1 ticks the box, 0 unticks it, and a negative value leaves it as it is.
        const int to = m_report.options[i].cleared;
        if (to >= 0) m_options[i]->setChecked(to == 1);
        // All are enabled first; the loop below disables again what a still ticked detail box
        // rules out.
        m_options[i]->setEnabled(true);
    }
    for (QCheckBox* b : m_options)
        if (b->isChecked()) OptionClicked(b);
}

void TStatForm::RowDblClick(int row)
{
    QString cls = m_report.documentClass;
    if (!m_kinds.isEmpty()) cls = m_report.kinds.value(m_searchedKind).documentClass;
    if (cls.isEmpty() || !queried() || row < 0 || row >= grid()->rowCount()) return;
    const int at = grid()->columnOf("lsh");
    // A summary row stands for many documents; a hidden number column therefore opens nothing.
    if (at < 0 || !grid()->isColumnVisible(at)) return;
    const QString lsh = db::text(grid()->value(row, "lsh")).trimmed();
    if (!lsh.isEmpty()) core::openAtNumber(cls, lsh);
}

void TStatForm::Sbtn_SaveClick() { ui::GridColumnFilter(grid()); }

bool TStatForm::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress && qobject_cast<QCheckBox*>(o) && m_options.contains(static_cast<QCheckBox*>(o))) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter on an option box starts the search, as the key would do nothing in a check
            // box.
            BtnQueryClick();
            return true;
        }
    }
    return TQueryForm::eventFilter(o, e);
}
