#include "pos/PosDialog.h"
#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TPosDialog::TPosDialog(const QString& objectName, const QString& caption, QWidget* parent) : QDialog(parent)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    setModal(true);
}

void TPosDialog::bindKey(int key, QAbstractButton* button) { m_keys.insert(key, button); }

void TPosDialog::bindEnter(QLineEdit* edit, QAbstractButton* button) { m_enter.insert(edit, button); }

QLineEdit* TPosDialog::addEdit(QGridLayout* grid, int row, int col, const QString& label, const char* objectName,
                               bool readOnly, QLabel** labelOut)
{
    auto* l = new QLabel(label, this);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(objectName));
    e->setReadOnly(readOnly);
    l->setBuddy(e);
    grid->addWidget(l, row, 2 * col);
    grid->addWidget(e, row, 2 * col + 1);
    if (labelOut) *labelOut = l;
    return e;
}

QPushButton* TPosDialog::addButton(const char* objectName, const QString& text)
{
    auto* b = new QPushButton(text, this);
    b->setObjectName(QString::fromLatin1(objectName));
    // Enter belongs to the edits; no button is pressed by it behind their back.
    b->setAutoDefault(false);
    b->setDefault(false);
    m_buttons << b;
    return b;
}

void TPosDialog::finishButtons(QLayout* content)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* b : m_buttons) row->addWidget(b);
    auto* v = new QVBoxLayout(this);
    v->addLayout(content);
    v->addSpacing(8);
    v->addLayout(row);
}

void TPosDialog::previewChildren()
{
    installEventFilter(this);
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

void TPosDialog::showEvent(QShowEvent* e)
{
    previewChildren();
    QDialog::showEvent(e);
}

bool TPosDialog::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        QAbstractButton* b = nullptr;
        if (enter && k->modifiers() == Qt::NoModifier) b = m_enter.value(o);
        if (!b && (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) b = m_keys.value(k->key());
        if (b && b->isVisible() && b->isEnabled()) {
            b->setFocus();
            b->click();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void TPosDialog::reject()
{
    Picked = false;
    QDialog::reject();
}
