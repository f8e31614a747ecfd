#include "platform/ui/ReadOnlyBox.h"
#include "platform/ui/EventOrder.h"
#include "platform/ui/Msg.h"
#include "platform/ui/Later.h"
#include <QClipboard>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

namespace ui {

namespace {

// A colour the box was given by its window before the rule dressed it, put back when it takes
// keys again.
constexpr const char* kOwnBase = "qrOwnBase";

// The box that o is, as the clerk sees it: a one-line box on its own (the edit inside a date or
// number box is its box's, a cell's editor its grid's), a date or number box, a text box.
QWidget* boxOf(QObject* o)
{
    if (auto* e = qobject_cast<QLineEdit*>(o)) {
        const QWidget* p = e->parentWidget();
        if (qobject_cast<const QAbstractSpinBox*>(p) || qobject_cast<const QComboBox*>(p)) return nullptr;
        if (p && qobject_cast<const QAbstractItemView*>(p->parentWidget())) return nullptr;
        return e;
    }
    if (auto* s = qobject_cast<QAbstractSpinBox*>(o)) return s;
    if (auto* t = qobject_cast<QPlainTextEdit*>(o)) return t;
    if (auto* t = qobject_cast<QTextEdit*>(o)) return t;
    return nullptr;
}

bool isReadOnly(const QWidget* box)
{
    if (auto* e = qobject_cast<const QLineEdit*>(box)) return e->isReadOnly();
    if (auto* s = qobject_cast<const QAbstractSpinBox*>(box)) return s->isReadOnly();
    if (auto* t = qobject_cast<const QPlainTextEdit*>(box)) return t->isReadOnly();
    if (auto* t = qobject_cast<const QTextEdit*>(box)) return t->isReadOnly();
    return false;
}

// The program's window colour, whatever the panel behind the box is painted.
QColor readOnlyBase(const QWidget* box) { return QApplication::palette(box).color(QPalette::Window); }

void showState(QWidget* box)
{
    QPalette p = box->palette();
    const QColor now = p.color(QPalette::Base);
    const QColor taking = QApplication::palette(box).color(QPalette::Base);
    const QColor none = readOnlyBase(box);
    if (isReadOnly(box)) {
        if (now == none) return;
        box->setProperty(kOwnBase, now != taking ? QVariant(now) : QVariant());
        p.setColor(QPalette::Base, none);
    } else {
        // A colour the rule did not give stays.
        if (now != none) return;
        const QVariant own = box->property(kOwnBase);
        p.setColor(QPalette::Base, own.isValid() ? own.value<QColor>() : taking);
    }
    box->setPalette(p);
}

// Keys that would change the text of a box that took keys: a character, an erase, a paste or cut.
bool changesText(const QKeyEvent* k)
{
    if (k->matches(QKeySequence::Paste) || k->matches(QKeySequence::Cut)) return true;
    if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    if (k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Delete) return true;
    const QString t = k->text();
    return !t.isEmpty() && t.at(0).unicode() >= 32 && t.at(0).unicode() != 127;
}

constexpr const char* kWords = "qrReadOnlyWords";

// The words a box was given by its window, kept beside it.
class Words : public QObject {
public:
    Words(QWidget* box, std::function<QString()> why, std::function<bool()> mayEmpty)
        : QObject(box), why(std::move(why)), mayEmpty(std::move(mayEmpty))
    {
        setObjectName(kWords);
    }
    std::function<QString()> why;
    std::function<bool()> mayEmpty;   // empty: Backspace is refused as any other key
    bool scans = false;               // a scanner types here: a refused scan is refused whole
};

Words* wordsOf(const QWidget* box)
{
    return dynamic_cast<Words*>(box->findChild<QObject*>(kWords, Qt::FindDirectChildrenOnly));
}

// Says the box's words.
void say(QWidget* box);

// False when the box was emptied instead (a box its chooser fills).
bool refuse(QWidget* box, const QKeyEvent* k)
{
    const Words* w = wordsOf(box);
    auto* line = qobject_cast<QLineEdit*>(box);
    if (line && w && w->mayEmpty && k->key() == Qt::Key_Backspace && !(k->modifiers() & ~Qt::KeypadModifier)
        && w->mayEmpty()) {
        line->clear();
        return false;
    }
    say(box);
    return true;
}

// A scan refused at a box a scanner types into is refused whole: the characters that follow the
// refusal there at a scanner's pace, its Enter last, are the same scan and are taken without
// another word. A key after a pause, a click or Enter starts anew; any other box says each key.
class RefusedScan {
public:
    bool follows(QObject* o, const QKeyEvent* k)
    {
        const QWidget* box = boxOf(o);
        if (!m_box || m_box.data() != box || !m_since.isValid() || m_since.elapsed() > kGapMs || !isReadOnly(box)) return false;
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if (!enter && (k->text().isEmpty() || !k->text().at(0).isPrint())) return false;
        if (enter) end();
        else m_since.restart();
        return true;
    }
    void begin(QWidget* box)
    {
        const Words* w = wordsOf(box);
        if (!w || !w->scans) return end();
        m_box = box;
        m_since.restart();
    }
    void end() { m_box = nullptr; }

private:
    static constexpr qint64 kGapMs = 250;   // a scanner's keys come far closer; a person's rarely
    QPointer<QWidget> m_box;
    QElapsedTimer m_since;
};

RefusedScan& refusedScan()
{
    static RefusedScan s;
    return s;
}

QWidget* refusing(QObject* o)
{
    QWidget* box = boxOf(o);
    return box && isReadOnly(box) && box->isEnabled() ? box : nullptr;
}

// What the rule does with e at o; true when it took e.
bool rule(QObject* o, QEvent* e);

// Sees every box of the program change its read-only state, and every key that reaches a box
// taking none.
class Watch : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* o, QEvent* e) override { return rule(o, e); }
};

void give(QLineEdit* box, std::function<QString()> why, std::function<bool()> mayEmpty, bool scans = false)
{
    if (!box) return;
    watchReadOnlyBoxes();
    delete wordsOf(box);
    (new Words(box, std::move(why), std::move(mayEmpty)))->scans = scans;
    showState(box);
}

} // namespace

void watchReadOnlyBoxes()
{
    static QPointer<Watch> watch;
    if (watch || !qApp) return;
    watch = new Watch(qApp);
    filterEvents(EventPlace::Boxes, watch);
}

namespace {

// The box a click, a middle button or a drag lands on as the clerk sees it: the edit of a date
// or number box is its box's, the page of a text box its box's.
QWidget* boxAt(QObject* o)
{
    auto* w = qobject_cast<QWidget*>(o);
    QWidget* p = w ? w->parentWidget() : nullptr;
    if (qobject_cast<QLineEdit*>(o) && qobject_cast<QAbstractSpinBox*>(p)) return p;
    if (p && (qobject_cast<QPlainTextEdit*>(p) || qobject_cast<QTextEdit*>(p))
        && static_cast<QAbstractScrollArea*>(p)->viewport() == w)
        return p;
    return boxOf(o);
}

QWidget* refusingAt(QObject* o)
{
    QWidget* box = boxAt(o);
    return box && isReadOnly(box) && box->isEnabled() ? box : nullptr;
}

void say(QWidget* box)
{
    const Words* w = wordsOf(box);
    QString why = w && w->why ? w->why() : QString();
    if (why.isEmpty()) why = noKeysHere();
    ui::message(why, QStringLiteral("提示"), ui::Icon::Warning);
}

bool rule(QObject* o, QEvent* e)
{
    switch (e->type()) {
    case QEvent::ReadOnlyChange:
        if (QWidget* box = boxOf(o)) showState(box);
        return false;
    case QEvent::MouseButtonPress:
        refusedScan().end();
        return false;
    case QEvent::MouseButtonRelease: {
        // The mouse's paste is a paste: refused as Ctrl+V is.
        QWidget* box = pastesByMouse(e) ? refusingAt(o) : nullptr;
        if (!box) return false;
        say(box);
        return true;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
        QWidget* box = dropsText(e) ? refusingAt(o) : nullptr;
        return box && refuseDrop(e, box, [box] { say(box); });
    }
    case QEvent::ShortcutOverride: {
        // A paste or cut is the box's key, refused there, not a command of its window.
        auto* k = static_cast<QKeyEvent*>(e);
        if (!refusing(o) || !(k->matches(QKeySequence::Paste) || k->matches(QKeySequence::Cut))) return false;
        k->accept();
        return true;
    }
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(e);
        if (refusedScan().follows(o, k)) return true;
        QWidget* box = refusing(o);
        if (!box || !changesText(k)) return false;
        // The pause is counted from the word's end: the time it was read is no gap of the scan.
        if (refuse(box, k)) refusedScan().begin(box);
        return true;
    }
    default: return false;
    }
}

} // namespace

bool pastesByMouse(const QEvent* e)
{
    return e->type() == QEvent::MouseButtonRelease && static_cast<const QMouseEvent*>(e)->button() == Qt::MiddleButton
        && QGuiApplication::clipboard()->supportsSelection();
}

bool refuseDrop(QEvent* e, QObject* context, std::function<void()> say)
{
    auto* d = static_cast<QDropEvent*>(e);
    if (e->type() != QEvent::Drop) {
        d->setDropAction(Qt::CopyAction);
        d->accept();
        return true;
    }
    d->setDropAction(Qt::IgnoreAction);
    d->ignore();
    ui::later(context, std::move(say));
    return true;
}

bool dropsText(const QEvent* e)
{
    const auto t = e->type();
    if (t != QEvent::DragEnter && t != QEvent::DragMove && t != QEvent::Drop) return false;
    const QMimeData* m = static_cast<const QDropEvent*>(e)->mimeData();
    return m && m->hasText();
}

QString noKeysHere() { return QStringLiteral("此栏不能输入！"); }

void readOnlyBox(QLineEdit* box, std::function<QString()> why) { give(box, std::move(why), {}); }

void scanBox(QLineEdit* box, std::function<QString()> why) { give(box, std::move(why), {}, true); }

void neverTypedBox(QLineEdit* box, const QString& why)
{
    if (!box) return;
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::ClickFocus);
    readOnlyBox(box, [why] { return why; });
}

void chosenOnlyBox(QLineEdit* box, std::function<QString()> why, std::function<bool()> mayEmpty)
{
    if (!box) return;
    box->setReadOnly(true);
    give(box, std::move(why), mayEmpty ? std::move(mayEmpty) : [] { return true; });
}

bool looksReadOnly(const QWidget* box)
{
    return box && box->palette().color(QPalette::Base) == readOnlyBase(box);
}

}
