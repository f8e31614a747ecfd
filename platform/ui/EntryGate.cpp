#include "platform/ui/EntryGate.h"
#include "platform/ui/EventOrder.h"
#include "platform/db/Fixed.h"
#include "platform/db/NumberText.h"
#include "platform/ui/DateBoxes.h"
#include "platform/ui/GridKeys.h"
#include "platform/ui/KeptKey.h"
#include "platform/ui/LineGrid.h"
#include "platform/ui/ScanRule.h"
#include "platform/ui/TypedLines.h"
#include "platform/ui/TypedText.h"
#include <QAbstractItemView>
#include <algorithm>
#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QTimer>
#include <QWindow>
#include <utility>

namespace ui {

NumberReading readNumber(const QString& typed, const NumberRule& rule)
{
    const QString shown = typed.trimmed();
    if (shown.isEmpty()) return {};
    const QString folded = foldWidth(shown);
    if (rule.noMinus && folded.contains(u'-')) return {{}, QStringLiteral("不能输入负数！")};
    bool ok = false;
    const QString t = numtext::plain(folded, &ok);
    static const QRegularExpression form(QStringLiteral("^-?(\\d+\\.?\\d*|\\.\\d+)$"));
    if (!ok || !form.match(t).hasMatch()) return {{}, notANumber(shown)};
    const int point = int(t.indexOf(u'.'));
    const int wholeDigits = int((point < 0 ? t.size() : point) - (t.startsWith(u'-') ? 1 : 0));
    const Fixed v = Fixed::fromString(t, &ok);
    // Beyond its column by its figure, or only by the zeros written before it.
    if (!ok || wholeDigits > NumberWholeDigits) return {{}, tooLargeOrNoNumber(t, shown)};
    // Judged on the digits typed: a fraction past the places a figure keeps would round away.
    const bool fraction = point >= 0 && std::any_of(t.begin() + point + 1, t.end(), [](QChar c) { return c != u'0'; });
    if (rule.whole && fraction)
        return {{}, rule.saysWhole ? QStringLiteral("只能输入整数！") : notANumber(shown)};
    if (!rule.whole && point >= 0 && t.size() - point - 1 > rule.places) return {{}, notANumber(shown)};
    if (rule.percent && (v < Fixed(0) || v > Fixed(100))) return {{}, QStringLiteral("折扣必须是0到100之间的数！")};
    return {t, {}};
}

NumberReading readNumber(const QString& typed, int places, bool whole, bool noMinus)
{
    return readNumber(typed, NumberRule{.places = places, .whole = whole, .noMinus = noMinus});
}

namespace {

using EndEntry = std::function<bool()>;

QHash<const QLineEdit*, EndEntry>& gatedBoxes()
{
    static QHash<const QLineEdit*, EndEntry> boxes;
    return boxes;
}

// A window's own rules of what its boxes may hold, judged after the number, and the widgets a
// click on which drops what the rule guards (a cancel button).
struct WindowRule {
    EndEntry rule;
    QList<QPointer<QWidget>> droppedBy;
};
QHash<const QLineEdit*, WindowRule>& windowRules()
{
    static QHash<const QLineEdit*, WindowRule> rules;
    return rules;
}

// The widget a click that ends an entry lands on, while it is judged.
QPointer<QWidget>& clickTarget()
{
    static QPointer<QWidget> target;
    return target;
}

// The judgement of a box under the gate (empty for another widget), as a copy: the message it
// may show runs an event loop in which boxes come and go.
EndEntry gated(const QLineEdit* box)
{
    EndEntry end = box ? gatedBoxes().value(box) : EndEntry();
    if (!end) return end;
    const WindowRule own = windowRules().value(box);
    if (!own.rule) return end;
    return [end, own] {
        if (!end()) return false;
        const QWidget* target = clickTarget();
        for (const QPointer<QWidget>& w : own.droppedBy)
            if (target && w && (target == w || w->isAncestorOf(target))) return true;
        return own.rule();
    };
}

bool controlChar(QChar c) { return c.unicode() < 32 || c.unicode() == 127; }

// Keys that edit the text in the box and so do not end an entry.
bool editingKey(const QKeyEvent* ke)
{
    const auto mods = ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    switch (ke->key()) {
    case Qt::Key_Shift: case Qt::Key_Control: case Qt::Key_Alt: case Qt::Key_Meta: case Qt::Key_AltGr:
    case Qt::Key_Backspace: case Qt::Key_Delete: case Qt::Key_Home: case Qt::Key_End: case Qt::Key_Left:
    case Qt::Key_Right: case Qt::Key_Insert: case Qt::Key_Escape:
        return !(mods & Qt::AltModifier);
    default: break;
    }
    if (mods == Qt::ControlModifier)
        return QList<int>{Qt::Key_A, Qt::Key_C, Qt::Key_X, Qt::Key_V, Qt::Key_Z, Qt::Key_Y}.contains(ke->key());
    return mods == Qt::NoModifier && !ke->text().isEmpty() && !controlChar(ke->text().at(0));
}

// A function key or a Control or Alt combination: a command of the window.
bool commandKey(const QKeyEvent* ke)
{
    return (ke->key() >= Qt::Key_F1 && ke->key() <= Qt::Key_F35) || (ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

// Where an entry ends, seen before the box, its window or its grid sees it: a key that is no
// editing key (Enter, Tab, an arrow up or down, a desk key, a window's shortcut), a click
// anywhere but in the box, the focus leaving it. A refused entry keeps the key or the click from
// going on: the clerk stays in the box.
class EntryEnds : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        switch (ev->type()) {
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress: {
            auto* ke = static_cast<QKeyEvent*>(ev);
            // The press of a key whose entry was refused goes nowhere, wherever the refusal left
            // the focus (a cell's editor closes and the grid has it).
            if (m_kept.eats(ev)) return true;
            // A window's command is seen first at the window: a scan it ends is refused there,
            // before the scan rule's own refusal moves the focus and lets the key reach the window.
            const bool atWindow = obj->isWindowType();
            auto* edit = qobject_cast<QLineEdit*>(atWindow ? static_cast<QWindow*>(obj)->focusObject() : obj);
            const EndEntry box = gated(edit);
            if (!box || editingKey(ke)) return false;
            const bool scanRefused = ev->type() == QEvent::ShortcutOverride && commandKey(ke) && refuseIfScan(edit);
            if (!scanRefused && (atWindow || judged(edit, box))) return false;
            if (ev->type() == QEvent::ShortcutOverride) m_kept.keep(ke);
            return true;
        }
        case QEvent::MouseButtonPress: case QEvent::MouseButtonDblClick: {
            // Seen first at the window, before the click moves the focus.
            auto* target = qobject_cast<QWidget*>(obj);
            if (obj->isWindowType())
                target = QApplication::widgetAt(static_cast<QMouseEvent*>(ev)->globalPosition().toPoint());
            else if (QPointer<QLineEdit> back = std::exchange(m_refocus, nullptr)) {
                // A click delivered straight to a widget moved the focus first, and the box
                // refused as it lost it: the clerk stays in the box and the click goes nowhere.
                back->setFocus(Qt::OtherFocusReason);
                back->selectAll();
                m_eatRelease = true;
                return true;
            }
            // A click kept from going on keeps its release too: a view would take a release over
            // the item it last saw pressed for a click.
            m_eatRelease = !clickEnds(target);
            return m_eatRelease;
        }
        case QEvent::MouseButtonRelease:
            return std::exchange(m_eatRelease, false);
        case QEvent::FocusOut: {
            const auto reason = static_cast<QFocusEvent*>(ev)->reason();
            if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) {
                // The focus goes to the cell's menu or another window and comes back: the entry
                // goes on, so the view must not commit and close the cell's editor meanwhile.
                auto* edit = qobject_cast<QLineEdit*>(obj);
                return gated(edit) && inCell(edit);
            }
            // A box going with its window (hidden, closed) is not judged: nothing is taken from it.
            auto* edit = qobject_cast<QLineEdit*>(obj);
            const QScopedValueRollback on(clickTarget(), reason == Qt::MouseFocusReason
                                                             ? QPointer<QWidget>(QApplication::focusWidget())
                                                             : QPointer<QWidget>());
            if (const EndEntry box = gated(edit); box && edit->isVisible() && !box()
                && reason == Qt::MouseFocusReason)
                m_refocus = edit;
            return false;
        }
        default: return false;
        }
    }

private:
    static bool inCell(const QLineEdit* edit)
    {
        const QWidget* viewport = edit->parentWidget();
        const auto* view = viewport ? qobject_cast<const QAbstractItemView*>(viewport->parentWidget()) : nullptr;
        return view && view->viewport() == viewport;
    }

    // True when the click may go on: it lands in the box, or its entry is taken. The box is the
    // one the click's window holds the focus in, whether that window is active or not (a save
    // clicked while another window has the keyboard).
    static bool clickEnds(QWidget* target)
    {
        if (!target) return true;
        QPointer<QLineEdit> focus = qobject_cast<QLineEdit*>(openEntryIn(target->window()));
        const EndEntry box = gated(focus);
        if (!box || target == focus || focus->isAncestorOf(target)) return true;
        if (target->window()->windowType() == Qt::Popup) return true;
        const QScopedValueRollback on(clickTarget(), QPointer<QWidget>(target));
        if (judged(focus, box)) return true;
        // The click moved the focus of a window that is not active without a word: the clerk
        // stays in the box.
        if (focus && focus->isVisible() && target->window()->focusWidget() != focus) focus->setFocus(Qt::OtherFocusReason);
        return false;
    }

    // A scan is said as a scan, whatever else the number reading would refuse it as: the rule
    // says it as the key or the click reaches the box (a cell's editor closed uncommitted). Where
    // the rule has nothing to say of it, the box's own judgement does.
    static bool judged(QLineEdit* edit, const EndEntry& box)
    {
        if (refusesScans(edit) && looksLikeScan(edit->text()) && scanStands(edit)) return true;
        return box();
    }

    KeptKey m_kept{this};   // a key whose press goes nowhere after its shortcut was refused
    QPointer<QLineEdit> m_refocus;
    bool m_eatRelease = false;   // the release of a press the gate kept from going on
};

void watchEntryEnds()
{
    static QPointer<EntryEnds> watch;
    if (watch || !qApp) return;
    watch = new EntryEnds(qApp);
    // Before a window's own key filter (a desk's keys): it must not act on a key whose entry the
    // gate refuses.
    filterEvents(EventPlace::EntryEnds, watch);
}

} // namespace

namespace {

// The box the clerk last edited, in whatever window.
QPointer<QLineEdit>& lastEdited()
{
    static QPointer<QLineEdit> box;
    return box;
}

} // namespace

QWidget* openEntryIn(QWidget* w)
{
    if (!w) return nullptr;
    QWidget* win = w->window();
    QWidget* f = win->focusWidget();
    // A click in a window that is not active moves its focus without any focus change being
    // seen, so nothing ended the entry of the box last edited there: it is still the open one.
    if (QLineEdit* e = lastEdited(); e && e != f && !win->isActiveWindow() && e->window() == win && e->isVisible())
        f = e;
    return f && (f == w || w->isAncestorOf(f)) ? f : nullptr;
}

namespace {

struct Follower {
    QPointer<QObject> context;
    std::function<void()> taken;
};

QHash<const QLineEdit*, QList<Follower>>& followers()
{
    static QHash<const QLineEdit*, QList<Follower>> all;
    return all;
}

} // namespace

void onEntryTaken(QLineEdit* box, QObject* context, std::function<void()> taken)
{
    if (!box) return;
    if (!followers().contains(box))
        QObject::connect(box, &QObject::destroyed, qApp, [box] { followers().remove(box); });
    followers()[box].append({context, std::move(taken)});
}

namespace detail {

void entryTaken(QLineEdit* box)
{
    // A copy: what runs may open and close windows.
    const QList<Follower> list = followers().value(box);
    for (const Follower& f : list)
        if (f.context) f.taken();
}

void gate(QLineEdit* box, std::function<bool()> endEntry)
{
    if (!gatedBoxes().contains(box)) QObject::connect(box, &QLineEdit::textEdited, box, [box] { lastEdited() = box; });
    gatedBoxes().insert(box, std::move(endEntry));
    watchEntryEnds();
}

void ungate(QLineEdit* box) { gatedBoxes().remove(box); }

} // namespace detail

void judgeAlso(QLineEdit* box, std::function<bool()> rule, const QList<QWidget*>& droppedBy)
{
    if (!box) return;
    if (!windowRules().contains(box))
        QObject::connect(box, &QObject::destroyed, qApp, [box] { windowRules().remove(box); });
    WindowRule own{.rule = std::move(rule)};
    for (QWidget* w : droppedBy) own.droppedBy << w;
    windowRules().insert(box, own);
}

bool endEntry(QLineEdit* box)
{
    const EndEntry end = gated(box);
    return !end || end();
}

bool endOpenEntry(QWidget* w)
{
    QWidget* f = openEntryIn(w);
    if (!f) return true;
    // A cell's editor: its grid commits it, judged as at Enter.
    for (QWidget* p = f->parentWidget(); p && p != w->window(); p = p->parentWidget())
        if (auto* grid = qobject_cast<LineGrid*>(p)) return grid->viewport()->isAncestorOf(f) ? grid->commitOpenEditor() : true;
    if (auto* date = qobject_cast<QDateTimeEdit*>(f)) return takeTypedDate(date);
    return endEntry(qobject_cast<QLineEdit*>(f));
}

} // namespace ui
