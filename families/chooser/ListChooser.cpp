#include "families/chooser/ListChooser.h"
#include "platform/ui/Msg.h"
#include "platform/ui/ResultGrid.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

TChooserDialog::TChooserDialog(ListChooserDesc desc, QWidget* parent) : QDialog(parent), m_desc(std::move(desc))
{
    setWindowTitle(m_desc.caption);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    Edit1->hide();
    m_layout = new QVBoxLayout(this);
    m_filters = new QGridLayout;
    m_layout->addLayout(m_filters);
    for (const ChooserFilter& f : m_desc.filters) {
        auto* e = new QLineEdit(this);
        e->setObjectName(f.objectName);
        addFilterField(f.label, e);
        m_filterEdits << e;
    }
    m_body = new QHBoxLayout;
    m_layout->addLayout(m_body, 1);

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    m_ok = new QPushButton(m_desc.okText, this);
    m_ok->setObjectName(m_desc.okName);
    m_ok->setAutoDefault(false);
    m_cancel = new QPushButton(m_desc.cancelText, this);
    m_cancel->setObjectName(m_desc.cancelName);
    m_cancel->setAutoDefault(false);
    row->addWidget(m_ok);
    row->addWidget(m_cancel);
    m_layout->addLayout(row);
    connect(m_ok, &QPushButton::clicked, this, [this] { confirm(); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(m_desc.size);
}

QLineEdit* TChooserDialog::filter(const QString& objectName) const
{
    for (QLineEdit* e : m_filterEdits)
        if (e->objectName() == objectName) return e;
    return nullptr;
}

void TChooserDialog::addFilterField(const QString& label, QWidget* field)
{
    auto* l = new QLabel(label, this);
    l->setBuddy(field);
    m_filters->addWidget(l, 0, m_filterColumn, Qt::AlignRight);
    m_filters->addWidget(field, 0, m_filterColumn + 1);
    m_filterColumn += 2;
    if (m_ok) beforeButtons(field);
}

void TChooserDialog::beforeButtons(QWidget* w)
{
    setTabOrder(w, m_ok);
    setTabOrder(m_ok, m_cancel);
}

TListChooser::TListChooser(ListChooserDesc desc, QWidget* parent) : TChooserDialog(std::move(desc), parent)
{
    m_grid = new ResultGrid(this);
    m_grid->setObjectName(m_desc.gridName);
    if (!m_desc.columns.isEmpty()) m_grid->setColumns(m_desc.columns);
    m_grid->installEventFilter(this);
    m_body->addWidget(m_grid, 1);
    // The list comes first when the tab key goes round.
    setTabOrder(Edit1, m_grid);
    connect(m_grid, &ResultGrid::rowDoubleClicked, this, [this](int) { listDoubleClicked(); });
    for (QLineEdit* e : m_filterEdits)
        connect(e, &QLineEdit::textChanged, this, [this] {
            if (m_shown) filterChanged();
        });
    if (!m_desc.typeAheadFilter.isEmpty()) m_grid->setAttribute(Qt::WA_InputMethodEnabled);
    if (m_desc.pageSize > 0) {
        connect(m_grid->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
            if (v == m_grid->verticalScrollBar()->maximum()) fetchMore();
        });
        connect(m_grid, &ResultGrid::currentRowChanged, this, [this](int row) {
            if (row >= 0 && row == m_grid->rowCount() - 1) fetchMore();
        });
    }
}

QVariant TListChooser::value(const QString& field) const { return m_grid->value(field); }

db::Stmt TListChooser::firstStatement() const
{
    if (m_desc.startsEmpty
        && std::all_of(m_filterEdits.cbegin(), m_filterEdits.cend(), [](const QLineEdit* e) { return e->text().trimmed().isEmpty(); }))
        return {};
    return listStatement();
}

namespace {
// One page of a statement that ends in its ORDER BY.
db::Stmt page(db::Stmt s, int offset, int size)
{
    s.sql += " limit :lc_page_rows offset :lc_page_from";
    s.params.insert("lc_page_rows", size);
    s.params.insert("lc_page_from", offset);
    return s;
}
}

void TListChooser::runList(const db::Stmt& s)
{
    m_morePages = false;
    m_paged = {};
    if (s.sql.isEmpty()) {
        m_grid->clearRows();
    } else if (m_desc.pageSize > 0) {
        const db::Stmt first = page(s, 0, m_desc.pageSize);
        m_grid->load(first.sql, first.params);
        m_paged = s;
        m_morePages = m_grid->rowCount() == m_desc.pageSize;
        // "记录数" counts every match, not the pages read so far.
        if (m_morePages)
            m_grid->setRecordCount(db::scalar("select count(*) from (" + s.sql + ") lc_all", s.params).toInt());
    } else {
        m_grid->load(s.sql, s.params);
    }
    if (m_grid->rowCount() > 0) m_grid->setCurrentRow(0);
    listChanged();
}

void TListChooser::fetchMore()
{
    if (!m_morePages) return;
    m_morePages = false;    // also keeps the signals of the load from asking again
    const int had = m_grid->rowCount();
    const db::Stmt next = page(m_paged, had, m_desc.pageSize);
    try {
        m_grid->loadMore(next.sql, next.params);
    } catch (const std::exception& e) {
        ui::error(QString::fromUtf8(e.what()));
        return;
    }
    m_morePages = m_grid->rowCount() - had == m_desc.pageSize;
    listChanged();
}

void TListChooser::refilter() { runSafely(listStatement()); }

void TListChooser::runSafely(const db::Stmt& s)
{
    // A broken statement shows the database's text; the list stays as it was.
    try {
        runList(s);
    } catch (const std::exception& e) {
        ui::error(QString::fromUtf8(e.what()));
    }
}

void TListChooser::showEvent(QShowEvent* e)
{
    TChooserDialog::showEvent(e);
    if (m_shown) return;
    m_shown = true;
    runSafely(firstStatement());
    m_grid->setFocus();
}

void TListChooser::confirm()
{
    if (m_grid->rowCount() > 0 && m_grid->currentRow() >= 0) Edit1->setText(db::text(value(resultField())));
    Picked = 1;
    accept();
}

bool TListChooser::eventFilter(QObject* o, QEvent* e)
{
    if (o == m_grid && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            listEnter();
            return true;
        }
        if (typeAhead(k)) return true;
    }
    if (o == m_grid && e->type() == QEvent::InputMethod && !m_desc.typeAheadFilter.isEmpty()) {
        // Text of an input method (Chinese) goes where typed keys go.
        const QString typed = static_cast<QInputMethodEvent*>(e)->commitString();
        if (QLineEdit* target = filter(m_desc.typeAheadFilter); target && !typed.isEmpty())
            target->setText(target->text() + typed);
        return true;
    }
    return TChooserDialog::eventFilter(o, e);
}

bool TListChooser::typeAhead(QKeyEvent* k)
{
    QLineEdit* target = m_desc.typeAheadFilter.isEmpty() ? nullptr : filter(m_desc.typeAheadFilter);
    if (!target || (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) return false;
    if (k->key() == Qt::Key_Backspace) {
        target->setText(target->text().chopped(std::min<qsizetype>(1, target->text().size())));
        return true;
    }
    const QString typed = k->text();
    if (typed.isEmpty() || !std::all_of(typed.cbegin(), typed.cend(), [](QChar c) { return c.isPrint(); }))
        return false;
    target->setText(target->text() + typed);
    return true;
}
