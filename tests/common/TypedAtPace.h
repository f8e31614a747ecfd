#pragma once
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

// Keys typed at a person's (or a scanner's) pace with the real message boxes up: the keys after
// the first go wherever the keyboard is at their moment, a box that came up meanwhile included;
// then, once the clerk has had time to read, what the box on top shows.
namespace qrtest {

struct Seen {
    bool up = false;   // a message box was on the screen when read
    QString text;      // its words
    QString named;     // the keys it names as not taken
};

// One key: a character (its text) or a key without one (Qt::Key_Return, Qt::Key_F5).
struct PacedKey {
    int key = 0;
    QString text;
    PacedKey(QChar c) : key(0), text(c) {}
    PacedKey(Qt::Key k) : key(k) {}
};

inline QList<PacedKey> pacedKeys(const QString& chars)
{
    QList<PacedKey> keys;
    for (QChar c : chars) keys << (c == u'\r' ? PacedKey(Qt::Key_Return) : PacedKey(c));
    return keys;
}

// The words of a box that names the keys after the first of chars as not taken.
inline QString namedAfter(const QString& chars)
{
    QStringList names;
    for (QChar c : chars.mid(1)) names << (c == u'\r' ? QStringLiteral("回车") : "\"" + QString(c) + "\"");
    return "随后键入的 " + names.join(u' ') + " 未被接受，请看清提示后再按键。";
}

// The widget a key pressed now reaches: the focus of the box on top, else the program's focus.
inline QWidget* keyboardNow(QWidget* fallback)
{
    if (QWidget* modal = QApplication::activeModalWidget())
        if (!fallback || modal != fallback->window()) return modal->focusWidget() ? modal->focusWidget() : modal;
    QWidget* f = QApplication::focusWidget();
    return f ? f : fallback;
}

inline void pressNow(QWidget* fallback, const PacedKey& k)
{
    QWidget* w = keyboardNow(fallback);
    if (k.key) QTest::keyClick(w, Qt::Key(k.key));
    else QTest::keyClick(w, k.text.at(0).toLatin1());
}

// keys typed gapMs apart, the first into `first`; readMs after the first, the box on top is read
// and closed by its escape button (a question's No, a refusal's OK).
inline Seen typeAtPace(QWidget* first, const QList<PacedKey>& keys, int gapMs, int readMs = 900)
{
    Seen seen;
    bool read = false;
    QWidget* window = first->window();
    for (int i = 1; i < keys.size(); ++i) {
        const PacedKey k = keys.at(i);
        QTimer::singleShot(i * gapMs, window, [window, k] { pressNow(window, k); });
    }
    QTimer::singleShot(readMs, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            seen.up = true;
            seen.text = box->text();
            seen.named = box->informativeText();
            if (QAbstractButton* b = box->escapeButton()) b->click();
            else box->reject();
        }
        read = true;
    });
    // The clerk types into the window in front.
    window->activateWindow();
    QApplication::setActiveWindow(window);
    first->setFocus();
    pressNow(first, keys.first());
    if (!QTest::qWaitFor([&] { return read; }, 5000)) qWarning("the keys typed at pace were never read");
    // A box brought up by a key the reading closed.
    QTest::qWait(50);
    return seen;
}

}
