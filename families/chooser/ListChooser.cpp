#include "families/chooser/ListChooser.h"
#include "platform/ui/Msg.h"
#include "platform/ui/ResultGrid.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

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
    connect(m_grid, &ResultGrid::rowDoubleClicked, this, [this](int) { confirm(); });
    for (QLineEdit* e : m_filterEdits)
        connect(e, &QLineEdit::textChanged, this, [this] {
            if (m_shown) filterChanged();
        });
}

QVariant TListChooser::value(const QString& field) const { return m_grid->value(field); }

void TListChooser::runList(const db::Stmt& s)
{
    if (s.sql.isEmpty()) m_grid->clearRows();
    else m_grid->load(s.sql, s.params);
    if (m_grid->rowCount() > 0) m_grid->setCurrentRow(0);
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
            confirm();
            return true;
        }
    }
    return TChooserDialog::eventFilter(o, e);
}
