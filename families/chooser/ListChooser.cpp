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

TChooserDialog::TChooserDialog(const QString& caption, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(caption);
    m_layout = new QVBoxLayout(this);
    m_filters = new QGridLayout;
    m_layout->addLayout(m_filters);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    Edit1->hide();
}

QLineEdit* TChooserDialog::addFilter(int row, int col, const QString& label, const QString& objectName)
{
    auto* e = new QLineEdit(this);
    e->setObjectName(objectName);
    auto* l = new QLabel(label, this);
    l->setBuddy(e);
    m_filters->addWidget(l, row, col * 2, Qt::AlignRight);
    m_filters->addWidget(e, row, col * 2 + 1);
    return e;
}

void TChooserDialog::addButtons(const QString& okName, const QString& okText, const QString& cancelName,
                                const QString& cancelText)
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* ok = new QPushButton(okText, this);
    ok->setObjectName(okName);
    ok->setAutoDefault(false);
    auto* cancel = new QPushButton(cancelText, this);
    cancel->setObjectName(cancelName);
    cancel->setAutoDefault(false);
    row->addWidget(ok);
    row->addWidget(cancel);
    m_layout->addLayout(row);
    connect(ok, &QPushButton::clicked, this, [this] { confirm(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

TListChooser::TListChooser(const QString& caption, const QString& gridName, QWidget* parent)
    : TChooserDialog(caption, parent)
{
    m_grid = new ResultGrid(this);
    m_grid->setObjectName(gridName);
    m_grid->installEventFilter(this);
    connect(m_grid, &ResultGrid::rowDoubleClicked, this, [this](int) { confirm(); });
    resize(520, 420);
}

QVariant TListChooser::value(const QString& field) const { return m_grid->value(field); }

QString TListChooser::contains(const QLineEdit* filter) { return "%" + filter->text().trimmed() + "%"; }

void TListChooser::watch(QLineEdit* filter)
{
    connect(filter, &QLineEdit::textChanged, this, [this] {
        if (m_shown) refilter();
    });
}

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
