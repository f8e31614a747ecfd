#pragma once
#include <QApplication>
#include <QClipboard>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QTest>

// A date box driven as a clerk drives it: a click at a place in its text, keys as a keyboard
// sends them, a paste.
namespace qrtest {

// Clicks into the box at character `at` of its text, or right of the text (-1), as before
// typing over a part of it. True when the cursor stands there.
inline bool clickIntoDate(QDateTimeEdit* box, int at = -1)
{
    auto* line = box->findChild<QLineEdit*>();
    const QString text = line->text();
    const int x = at < 0 ? line->fontMetrics().horizontalAdvance(text) + 8
                         : line->fontMetrics().horizontalAdvance(text.left(at)) + 2;
    QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(x, line->height() / 2));
    return line->cursorPosition() == (at < 0 ? text.size() : at);
}

// Types one character into the focused widget: ':' after the Shift press that makes it, "\t"
// as Tab, "\n" as Enter, "\b" as Backspace, "\x7f" as Delete.
inline void typeDateChar(QChar c)
{
    QWidget* w = QApplication::focusWidget();
    if (c == u':') {
        QTest::keyPress(w, Qt::Key_Shift);
        QTest::keyClick(w, Qt::Key_Colon, Qt::ShiftModifier);
        QTest::keyRelease(w, Qt::Key_Shift, Qt::ShiftModifier);
    } else if (c == u'\t') {
        QTest::keyClick(w, Qt::Key_Tab);
    } else if (c == u'\n') {
        QTest::keyClick(w, Qt::Key_Return);
    } else if (c == u'\b') {
        QTest::keyClick(w, Qt::Key_Backspace);
    } else if (c == QChar(0x7f)) {
        QTest::keyClick(w, Qt::Key_Delete);
    } else {
        QTest::keyClick(w, c.toLatin1());
    }
}

inline void typeIntoDate(const QString& keys)
{
    for (const QChar c : keys) typeDateChar(c);
}

// Puts the text on the clipboard and pastes it into the focused widget with Ctrl+V.
inline void pasteIntoDate(const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
}

}
