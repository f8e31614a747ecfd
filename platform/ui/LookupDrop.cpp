/*
 * Attaches a drop-down action and a popup tree to a line edit, with an event filter on both
 * widgets driving them. The rows set by the caller are turned into tree items at each opening, so
 * a row's position in the popup is its index in m_rows. A click or Enter hands that index to
 * take(), which closes the popup, fills the edit and emits the code. Each change of focus,
 * editability or popup visibility leads back to showButton().
 */
#include "platform/ui/LookupDrop.h"
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>
#include <QTreeWidget>

namespace ui {

LookupDrop::LookupDrop(QLineEdit* edit, const QStringList& titles) : QObject(edit), m_edit(edit), m_titles(titles)
{
    // of() finds the drop by this name among the edit's direct children.
    setObjectName(QStringLiteral("LookupDrop"));
    m_button = edit->addAction(edit->style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    m_button->setToolTip(QStringLiteral("下拉选择"));
    connect(m_button, &QAction::triggered, this, &LookupDrop::open);
    edit->installEventFilter(this);
    showButton();
}

LookupDrop* LookupDrop::of(QLineEdit* edit)
{
    return edit ? edit->findChild<LookupDrop*>(QStringLiteral("LookupDrop"), Qt::FindDirectChildrenOnly) : nullptr;
}

void LookupDrop::setRows(const QList<QStringList>& rows) { m_rows = rows; }

bool LookupDrop::isOpen() const { return m_list && m_list->isVisible(); }

void LookupDrop::open()
{
    if (m_edit->isReadOnly() || !m_edit->isEnabled() || isOpen()) return;
    if (!m_list) {
        // Built at the first opening and reused; the edit owns it, although the popup flag makes
        // it a window of its own.
        m_list = new QTreeWidget(m_edit);
        m_list->setWindowFlags(Qt::Popup);
        m_list->setObjectName(m_edit->objectName() + QStringLiteral("List"));
        m_list->setRootIsDecorated(false);
        m_list->setUniformRowHeights(true);
        m_list->setAllColumnsShowFocus(true);
        m_list->setSelectionMode(QAbstractItemView::SingleSelection);
        m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_list->setHeaderLabels(m_titles);
        m_list->header()->setSectionsMovable(false);
        m_list->installEventFilter(this);
        connect(m_list, &QTreeWidget::itemClicked, this,
                [this](QTreeWidgetItem* item) { take(m_list->indexOfTopLevelItem(item)); });
    }
    m_list->clear();
    const QString current = m_edit->text().trimmed();
    QTreeWidgetItem* at = nullptr;
    for (const QStringList& r : m_rows) {
        // An empty row gets an item too, or the indexes after it would no longer match m_rows.
        auto* item = new QTreeWidgetItem(m_list, r);
        if (!at && !r.isEmpty() && r.first().trimmed() == current) at = item;
    }
    // Text that matches no code starts at the first row; with no rows there is no current item.
    if (!at) at = m_list->topLevelItem(0);
    if (at) m_list->setCurrentItem(at);
    for (int c = 0; c < m_titles.size(); ++c) m_list->resizeColumnToContents(c);
    // 5 rows show 5, 30 rows show 12 and scroll, and none still leaves the height of one, taken
    // from the edit.
    const int shown = qBound(1, int(m_rows.size()), 12);
    const int rowHeight = m_list->sizeHintForRow(0) > 0 ? m_list->sizeHintForRow(0) : m_edit->height();
    const int width = qMax(m_edit->width(), 240);
    m_list->resize(width, m_list->header()->sizeHint().height() + rowHeight * shown + 2 * m_list->frameWidth() + 2);
    QPoint below = m_edit->mapToGlobal(QPoint(0, m_edit->height()));
    if (const QScreen* s = m_edit->screen()) {
        const QRect area = s->availableGeometry();
        // No room below puts the list above the edit: with the edit's top at 1000, its height 24,
        // a list of 250 and a screen bottom of 1079, 1274 is too low, so y becomes 750.
        if (below.y() + m_list->height() > area.bottom()) below.setY(m_edit->mapToGlobal(QPoint()).y() - m_list->height());
        // The inner qMax keeps the upper bound from falling below the left edge when the list is
        // wider than the screen.
        below.setX(qBound(area.left(), below.x(), qMax(area.left(), area.right() - width)));
    }
    m_list->move(below);
    m_list->show();
    m_list->setFocus(Qt::PopupFocusReason);
    showButton();
}

void LookupDrop::close()
{
    if (m_list) m_list->hide();
    showButton();
}

void LookupDrop::take(int row)
{
    // Closed and focused first, so that receivers of picked() find the popup gone; a row of -1
    // ends there with the text unchanged.
    close();
    m_edit->setFocus(Qt::PopupFocusReason);
    if (row < 0 || row >= m_rows.size() || m_rows[row].isEmpty()) return;
    const QString code = m_rows[row].first().trimmed();
    m_edit->setText(code);
    emit picked(code);
}

void LookupDrop::showButton()
{
    // isOpen() counts because the open popup takes the focus from the edit.
    m_button->setVisible(!m_edit->isReadOnly() && m_edit->isEnabled() && (m_edit->hasFocus() || isOpen()));
}

bool LookupDrop::eventFilter(QObject* o, QEvent* e)
{
    if (o == m_edit) {
        switch (e->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::ReadOnlyChange:
        case QEvent::EnabledChange:
            showButton();
            break;
        case QEvent::KeyPress: {
            const auto* k = static_cast<QKeyEvent*>(e);
            const bool alt = k->modifiers() == Qt::AltModifier, none = k->modifiers() == Qt::NoModifier;
            // F4 counts only without modifiers, which leaves Alt+F4 to the window.
            if (((k->key() == Qt::Key_Down && (alt || none)) || (k->key() == Qt::Key_F4 && none)) && !m_edit->isReadOnly()) {
                open();
                return true;
            }
            break;
        }
        default:
            break;
        }
        return false;
    }
    if (o == m_list && e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(e);
        switch (k->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            take(m_list->currentItem() ? m_list->indexOfTopLevelItem(m_list->currentItem()) : -1);
            return true;
        case Qt::Key_Escape:
        case Qt::Key_F4:
            close();
            m_edit->setFocus(Qt::PopupFocusReason);
            return true;
        default:
            break;
        }
    }
    // A popup dismissed by a click outside does not pass through close().
    if (o == m_list && e->type() == QEvent::Hide) showButton();
    return false;
}

}
