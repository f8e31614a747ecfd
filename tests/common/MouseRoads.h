#pragma once
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>

// The mouse's roads into a box, as a clerk takes them: the middle button pasting the text selected
// elsewhere, and text dragged in from another program and dropped.
namespace qrtest {

// Whether the platform keeps a selection for the middle button (an X server does; the offscreen
// platform does not).
inline bool hasSelection() { return QGuiApplication::clipboard()->supportsSelection(); }

// text selected elsewhere, then the middle button clicked on w at `at`.
inline void middlePaste(QWidget* w, const QString& text, QPoint at)
{
    QGuiApplication::clipboard()->setText(text, QClipboard::Selection);
    QTest::mouseClick(w, Qt::MiddleButton, {}, at);
}

// Where the cursor of a one-line box is drawn: the mouse pointed there leaves it where it is.
inline QPoint atCursor(const QLineEdit* box) { return box->inputMethodQuery(Qt::ImCursorRectangle).toRect().center(); }

// The middle button at the cursor of a one-line box.
inline void middlePaste(QLineEdit* box, const QString& text) { middlePaste(box, text, atCursor(box)); }

// text dragged over w from another program and dropped at `at` (as the window system delivers a
// drag to a widget that takes drops: entering, moving, dropping; no drop when the enter was not
// taken). The action the drop
// was taken with, IgnoreAction when it was not.
inline Qt::DropAction dropText(QWidget* w, const QString& text, QPoint at)
{
    // The window system gives a drag to the nearest widget under it that takes drops.
    while (w && !w->acceptDrops()) {
        at = w->mapToParent(at);
        w = w->isWindow() ? nullptr : w->parentWidget();
    }
    if (!w) return Qt::IgnoreAction;
    QMimeData data;
    data.setText(text);
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &enter);
    if (!enter.isAccepted()) return Qt::IgnoreAction;
    QDragMoveEvent move(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
    if (!move.isAccepted()) return Qt::IgnoreAction;
    QDropEvent drop(QPointF(at), offered, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &drop);
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

inline Qt::DropAction dropText(QLineEdit* box, const QString& text)
{
    return dropText(box, text, atCursor(box));
}

}
