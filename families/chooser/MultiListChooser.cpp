#include "families/chooser/MultiListChooser.h"
#include "platform/ui/LineGrid.h"
#include "platform/ui/Msg.h"
#include "platform/ui/ResultGrid.h"
#include <QHBoxLayout>
#include <QKeyEvent>

TMultiListChooser::TMultiListChooser(ListChooserDesc desc, QWidget* parent) : TCategoryListChooser(std::move(desc), parent)
{
    StringGrid2 = new LineGrid(this);
    StringGrid2->setObjectName(m_desc.pickGridName);
    QList<GridColumn> cols = m_desc.pickColumns;
    for (GridColumn& c : cols) c.readOnly = true;
    StringGrid2->setColumns(cols);
    StringGrid2->setAutoNewLine(false);
    StringGrid2->clearLines();
    StringGrid2->installEventFilter(this);
    connect(StringGrid2, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) { removePick(i.row()); });
    m_body->addWidget(StringGrid2, 2);
    beforeButtons(StringGrid2);
}

bool TMultiListChooser::isPicked(const QString& key) const
{
    for (int i = 0; i < StringGrid2->lineCount(); ++i)
        if (StringGrid2->text(i, m_desc.pickKey).compare(key, Qt::CaseInsensitive) == 0) return true;
    return false;
}

bool TMultiListChooser::addCurrent(bool quiet)
{
    if (m_grid->rowCount() == 0 || m_grid->currentRow() < 0) return false;
    const QString key = db::text(value(m_desc.pickKey));
    if (key.isEmpty()) return false;
    if (isPicked(key)) {
        if (!quiet) ui::message(m_desc.alreadyPicked, QStringLiteral("提示信息"), ui::Icon::Info);
        return false;
    }
    int line = StringGrid2->lineCount() - 1;
    if (!StringGrid2->text(line, m_desc.pickKey).isEmpty()) StringGrid2->setLineCount(++line + 1);
    for (const GridColumn& c : m_desc.pickColumns) {
        const QVariant v = value(c.field);
        StringGrid2->setText(line, c.field, c.numeric() && !v.isNull() ? c.display(v) : db::text(v));
    }
    return true;
}

void TMultiListChooser::removePick(int line)
{
    if (line >= 0 && line < StringGrid2->lineCount()) StringGrid2->deleteLines(line, 1);
}

QList<QMap<QString, QString>> TMultiListChooser::picks() const
{
    QList<QMap<QString, QString>> out;
    for (int i = 0; i < StringGrid2->lineCount(); ++i) {
        if (StringGrid2->text(i, m_desc.pickKey).isEmpty()) continue;
        QMap<QString, QString> row;
        for (const GridColumn& c : m_desc.pickColumns) row.insert(c.field, StringGrid2->text(i, c.field));
        out << row;
    }
    return out;
}

void TMultiListChooser::listEnter()
{
    if (m_grid->rowCount() == 0 || m_grid->currentRow() < 0 || db::text(value(m_desc.pickKey)).isEmpty()) {
        reject();
        return;
    }
    addCurrent(true);
    confirm();
}

void TMultiListChooser::confirm()
{
    Picked = 1;
    accept();
}

bool TMultiListChooser::eventFilter(QObject* o, QEvent* e)
{
    // The pick list is read-only: no new, inserted or deleted lines from the keyboard.
    if (o == StringGrid2 && e->type() == QEvent::KeyPress && !(static_cast<QKeyEvent*>(e)->modifiers() & Qt::AltModifier)) {
        switch (static_cast<QKeyEvent*>(e)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Insert:
        case Qt::Key_Delete: return true;
        default: break;
        }
    }
    return TCategoryListChooser::eventFilter(o, e);
}
