#include "platform/ui/ScanRule.h"
#include "platform/ui/EventOrder.h"
#include "platform/ui/Later.h"
#include "platform/ui/DateBoxes.h"
#include "platform/ui/GridKeys.h"
#include "platform/ui/KeptKey.h"
#include "platform/ui/KeyBursts.h"
#include "platform/ui/LineGrid.h"
#include "platform/ui/Msg.h"
#include "platform/ui/TypedText.h"
#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QApplication>
#include <QDateTimeEdit>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QTimer>
#include <memory>

namespace ui {

namespace {

constexpr const char* kGuarded = "qrRefusesScan";
constexpr const char* kSerial = "qrHoldsSerial";
constexpr const char* kBefore = "qrScanBefore";     // the box's value when this entry began
constexpr const char* kTyped = "qrScanTyped";       // the clerk changed the text in this entry
constexpr const char* kHeld = "qrScanHeld";         // the text as this entry began
constexpr const char* kView = "qrScanView";         // the text as typed, digits the box dropped kept:
                                                    // "2.5" and a scan is a scan, not 2.56
constexpr const char* kRunBefore = "qrBurstBefore"; // the box's text before a run of fast keys
constexpr const char* kRunHeld = "qrBurstHeld";     // what a refused burst puts back: the number
                                                    // gate may take the burst before it is seen
constexpr int kShortestBarcode = 8;
constexpr int kWholePlaces = 14;                    // what numeric(18,4) keeps

bool isBarcodeBox(const QObject* box)
{
    return box && box->objectName() == QLatin1String("EdtBarcode");
}

// The barcode field of the window the box is in: the nearest one up the box's parents, not
// beyond its window or its document's sub-window (another document's field is not this one's).
QLineEdit* barcodeField(QWidget* box)
{
    for (QWidget* w = box->parentWidget(); w; w = w->parentWidget()) {
        if (auto* field = w->findChild<QLineEdit*>(QStringLiteral("EdtBarcode")))
            return field->isVisible() && field->isEnabled() && !field->isReadOnly() ? field : nullptr;
        if (w->isWindow() || w->inherits("QMdiSubWindow")) break;
    }
    return nullptr;
}

// The view whose in-place editor the box is; nullptr for a box of its own.
QAbstractItemView* viewOf(QLineEdit* box)
{
    QWidget* viewport = box->parentWidget();
    auto* view = viewport ? qobject_cast<QAbstractItemView*>(viewport->parentWidget()) : nullptr;
    return view && view->viewport() == viewport ? view : nullptr;
}

bool isEnding(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab || key == Qt::Key_Backtab; }

// Keys that end an entry by leaving it for a command of the window: function keys and Ctrl/Alt
// combinations other than those that edit the text.
bool isCommand(const QKeyEvent* k)
{
    if (k->key() >= Qt::Key_F1 && k->key() <= Qt::Key_F35) return true;
    if (!(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) return false;
    static const QList<int> editing{Qt::Key_A, Qt::Key_C, Qt::Key_V, Qt::Key_X, Qt::Key_Z, Qt::Key_Y, Qt::Key_Insert,
                                    Qt::Key_Left, Qt::Key_Right, Qt::Key_Home, Qt::Key_End, Qt::Key_Backspace,
                                    Qt::Key_Delete, Qt::Key_Control, Qt::Key_Alt, Qt::Key_Shift};
    return !editing.contains(k->key());
}

QString printable(const QKeyEvent* k)
{
    if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return {};
    const QString t = k->text();
    return t.size() == 1 && t.at(0).unicode() >= 32 && t.at(0).unicode() != 127 ? t : QString();
}

void beginEntry(QLineEdit* box)
{
    box->setProperty(kBefore, box->text());
    box->setProperty(kHeld, box->text());
    box->setProperty(kTyped, false);
    box->setProperty(kView, QVariant());
}

// The clerk changed the box's text in this entry (typed, erased, pasted).
bool underWay(const QLineEdit* box)
{
    return box->property(kTyped).toBool() || (box->isModified() && box->text() != box->property(kHeld).toString());
}

// Why the entry cannot stand: empty when it can.
QString verdict(const QLineEdit* box)
{
    // Modified in an earlier entry and not typed into since: nothing of this entry to judge.
    if (box->isReadOnly() || !underWay(box)) return {};
    const QVariant view = box->property(kView);
    const QString typed = foldWidth(view.isValid() ? view.toString() : box->text()).trimmed();
    return looksLikeScan(typed) ? scanRefusal(box, typed) : QString();
}

class ScanGuard : public QObject {
public:
    using QObject::QObject;

    void setClock(KeyClock clock)
    {
        if (!clock) {
            auto timer = std::make_shared<QElapsedTimer>();
            timer->start();
            clock = [timer] { return timer->elapsed(); };
        }
        m_bursts = std::make_unique<KeyBursts>(std::move(clock));
    }
    void stopBursts() { m_bursts.reset(); }

    // Refused aloud: the box's value back (a grid editor closed without committing), the keys
    // (and the burst, when there was one) in the barcode field. later: the words wait until the
    // focus change under way is over.
    void refuse(QLineEdit* box, const QString& why, const QString& burst = {}, bool later = false)
    {
        const QScopedValueRollback busy(m_busy, true);
        QPointer<QLineEdit> barcode = barcodeField(box);
        if (QAbstractItemView* view = viewOf(box)) {
            if (QAbstractItemDelegate* d = view->itemDelegateForIndex(view->currentIndex()))
                emit d->closeEditor(box, QAbstractItemDelegate::RevertModelCache);
        } else {
            box->setText(box->property(kBefore).toString());
            box->selectAll();
        }
        beginEntry(box);
        if (barcode && !burst.isEmpty()) {
            barcode->setText(burst);
            barcode->selectAll();
        }
        auto say = [why, barcode] {
            if (barcode) barcode->setFocus();
            ui::message(why, QStringLiteral("提示框"), ui::Icon::Warning);
            if (barcode) barcode->setFocus();
        };
        if (later) ui::later(this, say);
        else say();
    }

    bool refuseNow(QLineEdit* box)
    {
        // Asked again while a refusal is being said (the focus moving under its message).
        if (m_busy) return false;
        settlePending();
        const QString why = verdict(box);
        if (why.isEmpty()) return false;
        refuse(box, why);
        return true;
    }

    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (m_busy) return false;
        // The press of a key whose shortcut pass ended a refused scan goes nowhere, wherever the
        // refusal left the focus.
        if (m_kept.eats(e)) return true;
        switch (e->type()) {
        case QEvent::KeyPress: return keyPress(o, static_cast<QKeyEvent*>(e));
        case QEvent::KeyRelease:
            settlePending();
            return false;
        case QEvent::ShortcutOverride: return shortcutOverride(o, static_cast<QKeyEvent*>(e));
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (m_eatPress) {
                m_eatPress = false;
                m_eatRelease = true;
                return true;
            }
            // A new click: nothing of an earlier one is kept back (its release may never come,
            // dropped while the refusal's message box was open).
            m_eatRelease = false;
            return mousePress(o, static_cast<QMouseEvent*>(e));
        case QEvent::MouseButtonRelease:
            if (!m_eatRelease) return false;
            m_eatRelease = false;
            return true;
        case QEvent::FocusIn: {
            auto* box = qobject_cast<QLineEdit*>(o);
            if (!box || !(refusesScans(box) || m_bursts)) return false;
            // The focus back from the box's menu or from another window: the entry goes on.
            const Qt::FocusReason r = static_cast<QFocusEvent*>(e)->reason();
            const bool back = r == Qt::ActiveWindowFocusReason || r == Qt::PopupFocusReason || r == Qt::MenuBarFocusReason;
            if (refusesScans(box) && !(back && underWay(box))) beginEntry(box);
            return false;
        }
        case QEvent::FocusOut: return focusOut(o, static_cast<QFocusEvent*>(e));
        default: return false;
        }
    }

private:
    bool keyPress(QObject* o, QKeyEvent* k)
    {
        settlePending();
        if (auto* date = qobject_cast<QDateTimeEdit*>(o); date && m_bursts && isDateBox(date)) return dateKey(date, k);
        auto* box = qobject_cast<QLineEdit*>(o);
        if (!box) return false;
        const QString typed = printable(k);
        if (refusesScans(box) && !box->isModified() && !box->property(kTyped).toBool())
            box->setProperty(kBefore, box->text());
        if (m_bursts && !k->isAutoRepeat()) {
            if (!typed.isEmpty()) {
                if (m_bursts->typed(box, typed.at(0))) {
                    box->setProperty(kRunBefore, box->text());
                    box->setProperty(kRunHeld, box->property(kBefore));
                }
            } else if (isEnding(k->key())) {
                const QString burst = m_bursts->ended(box);
                if (!burst.isEmpty() && scanned(box, burst, k)) return true;
            } else if (k->key() != Qt::Key_Shift) {
                m_bursts->other();
            }
        }
        if (isEnding(k->key()) && !box->isReadOnly() && barcodeCell(box)) return true;
        if (!refusesScans(box) || box->isReadOnly()) return false;
        m_lastTyped = box;
        const bool grid = viewOf(box) != nullptr;
        const int key = k->key();
        // A window's key that reached the box without its shortcut pass (another window had
        // the keyboard's focus) ends the entry as well.
        if (isCommand(k) || isEnding(key) || (grid && (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown))) {
            const QString why = verdict(box);
            if (why.isEmpty()) {
                if (key == Qt::Key_Return || key == Qt::Key_Enter) beginEntry(box);   // confirmed as it stands
                return false;
            }
            refuse(box, why);
            return true;
        }
        if (typed.isEmpty()) {
            if (key == Qt::Key_Backspace || key == Qt::Key_Delete || k->matches(QKeySequence::Paste)
                || k->matches(QKeySequence::Cut))
                box->setProperty(kTyped, true);
            return false;
        }
        box->setProperty(kTyped, true);
        // Whether the box kept the key is seen once it has had it (at its release).
        m_pending = {box, box->text(), box->cursorPosition(), box->hasSelectedText(), foldWidth(typed)};
        return false;
    }

    // A digit the box did not keep (beyond its places or its length), or a sign or point it
    // refused, still counts as typed: "2.5" and a scan is no figure in any box.
    void settlePending()
    {
        if (!m_pending.box) return;
        QLineEdit* box = m_pending.box;
        const Pending p = m_pending;
        m_pending = {};
        // Only a place beyond the box's or a digit beyond its length: other keys the filter
        // refuses, it refuses aloud itself.
        const QVariant v = box->property(kView);
        if (p.selected) return;
        if (box->text() != p.before) {
            // Kept: the text as typed follows it.
            if (v.isValid() && p.at == p.before.size()) box->setProperty(kView, v.toString() + p.digit);
            return;
        }
        const QChar c = p.digit.at(0);
        const int point = int(p.before.indexOf(u'.'));
        const bool full = p.before.size() >= box->maxLength();
        const bool sign = c == u'.' || c == u'-' || c == u',';
        if (!(sign || (c.isDigit() && ((point >= 0 && p.at > point) || full)))) return;
        QString view = v.isValid() ? v.toString() : p.before;
        view.insert(std::min<int>(p.at + int(view.size() - p.before.size()), int(view.size())), p.digit);
        box->setProperty(kView, view);
    }

    // A scanner's burst into a date box is no date, eight digits though it may have: refused
    // aloud where it ends, the box as it was, the scan in the barcode field where there is one.
    bool dateKey(QDateTimeEdit* date, QKeyEvent* k)
    {
        if (k->isAutoRepeat()) return false;
        const QString typed = printable(k);
        if (!typed.isEmpty()) {
            m_bursts->typed(date, typed.at(0));
            return false;
        }
        if (!isEnding(k->key())) {
            if (k->key() != Qt::Key_Shift) m_bursts->other();
            return false;
        }
        const QString burst = m_bursts->ended(date).trimmed();
        if (burst.isEmpty() || date->isReadOnly()) return false;
        const QScopedValueRollback busy(m_busy, true);
        QPointer<QLineEdit> barcode = barcodeField(date);
        if (barcode) {
            barcode->setText(burst);
            barcode->selectAll();
        }
        // Said already when the digits ran past the date.
        refuseTypedDate(date);
        if (barcode) barcode->setFocus();
        return true;
    }

    // A burst ended by key in box: true when dealt with here.
    bool scanned(QLineEdit* box, const QString& burst, QKeyEvent* k)
    {
        if (isBarcodeBox(box)) {
            if (k->key() != Qt::Key_Tab && k->key() != Qt::Key_Backtab) return false;
            // A scanner that ends with Tab: the scan is looked up as Enter would.
            sendEnter(box);
            return true;
        }
        if (box->isReadOnly()) return false;
        if (refusesScans(box)) {
            box->setProperty(kBefore, box->property(kRunHeld));
            refuse(box, scanRefusal(box, burst.trimmed()), burst.trimmed());
            return true;
        }
        // Free text on a window that scans into its barcode field: the scan is scanned there.
        const int kind = keyFilterKind(box);
        QWidget* holder = box->parentWidget();
        const bool part = holder && (holder->inherits("QAbstractSpinBox") || holder->inherits("QComboBox"));
        const bool freeText = !part && (kind == -1 || kind == 1 || kind == 21 || kind == 29);
        if (!freeText || !barcodeField(box)) return false;
        toBarcode(box, burst.trimmed(), box->property(kRunBefore).toString());
        return true;
    }

    // The scan goes to the window's barcode field and is looked up there; the box or cell keeps
    // what it held.
    void toBarcode(QLineEdit* box, const QString& scan, const QString& before)
    {
        QPointer<QLineEdit> barcode = barcodeField(box);
        if (!barcode) return;
        {
            const QScopedValueRollback busy(m_busy, true);
            if (QAbstractItemView* view = viewOf(box)) {
                if (QAbstractItemDelegate* d = view->itemDelegateForIndex(view->currentIndex()))
                    emit d->closeEditor(box, QAbstractItemDelegate::RevertModelCache);
            } else {
                box->setText(before);
            }
            barcode->setFocus();
            barcode->setText(scan);
        }
        if (barcode) sendEnter(barcode);
    }

    // A barcode typed in a cell that hands barcodes to the barcode field (scanIntoBarcode).
    bool barcodeCell(QLineEdit* box)
    {
        auto* grid = qobject_cast<LineGrid*>(viewOf(box));
        if (!grid || !m_cells.contains(grid)) return false;
        const Cells& c = m_cells[grid];
        const QString t = foldWidth(box->text()).trimmed();
        static const QRegularExpression digits(QStringLiteral("^\\d{8,}$"));
        if (grid->currentField() != c.field || !digits.match(t).hasMatch() || !c.isBarcode(t)) return false;
        toBarcode(box, t, {});
        return true;
    }

public:
    struct Cells {
        QString field;
        std::function<bool(const QString&)> isBarcode;
    };
    void addCells(LineGrid* grid, Cells cells)
    {
        if (!m_cells.contains(grid)) connect(grid, &QObject::destroyed, this, [this, grid] { m_cells.remove(grid); });
        m_cells.insert(grid, std::move(cells));
    }

private:

    void sendEnter(QLineEdit* box)
    {
        const QScopedValueRollback busy(m_busy, true);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QCoreApplication::sendEvent(box, &press);
        if (box) QCoreApplication::sendEvent(box, &release);
    }

    // A window's key (F2, Ctrl+P, a desk key) while a scan stands in the box: refused before the
    // window's shortcut runs, and the key goes no further.
    bool shortcutOverride(QObject* o, QKeyEvent* k)
    {
        settlePending();
        auto* box = qobject_cast<QLineEdit*>(o);
        if (!box || !refusesScans(box) || !isCommand(k)) return false;
        const QString why = verdict(box);
        if (why.isEmpty()) return false;
        refuse(box, why);
        m_kept.keep(k);
        return true;
    }

    // A click elsewhere (a tool button, another box, another cell) while a scan stands in the
    // focused box: refused, and the click does nothing.
    bool mousePress(QObject* o, const QMouseEvent* e)
    {
        settlePending();
        // Seen first at the window, before the window gives the press to a widget: a press kept
        // from a widget that had it would leave the window's mouse with that widget, and the
        // next click, wherever it lands, would go there (its release being dropped while the
        // refusal's message box is open).
        auto* target = qobject_cast<QWidget*>(o);
        if (o->isWindowType()) target = QApplication::widgetAt(e->globalPosition().toPoint());
        if (!target) return false;
        // The box the click's window holds the focus in, active or not; else the box last typed
        // into: the click may have moved that focus already (to the box clicked; in a window
        // that is not active, with no focus change seen).
        auto* box = qobject_cast<QLineEdit*>(target->window()->focusWidget());
        if (!box || !refusesScans(box) || box == target || box->isAncestorOf(target)) box = m_lastTyped;
        if (!box || !refusesScans(box) || !box->isVisible() || target == box || box->isAncestorOf(target)
            || target->window() != box->window())
            return false;
        const QString why = verdict(box);
        if (why.isEmpty()) return false;
        refuse(box, why);
        m_eatRelease = true;
        QTimer::singleShot(0, this, [this] { m_eatRelease = false; });
        return true;
    }

    bool focusOut(QObject* o, QFocusEvent* f)
    {
        settlePending();
        auto* box = qobject_cast<QLineEdit*>(o);
        if (!box || !refusesScans(box) || !box->isVisible()) return false;
        const Qt::FocusReason r = f->reason();
        if (r == Qt::ActiveWindowFocusReason || r == Qt::PopupFocusReason || r == Qt::MenuBarFocusReason) return false;
        const QString why = verdict(box);
        if (why.isEmpty()) return false;
        // The click that took the focus away does nothing either.
        if (r == Qt::MouseFocusReason) {
            m_eatPress = true;
            QTimer::singleShot(0, this, [this] { m_eatPress = false; });
        }
        refuse(box, why, {}, true);
        return false;
    }

    QHash<const QObject*, Cells> m_cells;
    QPointer<QLineEdit> m_lastTyped;
    struct Pending {
        QPointer<QLineEdit> box;
        QString before;
        int at = 0;
        bool selected = false;
        QString digit;
    } m_pending;
    std::unique_ptr<KeyBursts> m_bursts;
    bool m_busy = false;
    bool m_eatPress = false;
    bool m_eatRelease = false;
    KeptKey m_kept{this};
};

ScanGuard* guard()
{
    static QPointer<ScanGuard> g;
    if (!g && qApp) {
        g = new ScanGuard(qApp);
        // Before a window's own filter: it must not act on a scan before the rule.
        filterEvents(EventPlace::Scans, g);
    }
    return g;
}

} // namespace

bool looksLikeScan(const QString& text)
{
    QString t = foldWidth(text).trimmed();
    if (t.startsWith(u'-') || t.startsWith(u'+')) t.remove(0, 1);
    static const QRegularExpression shape(QStringLiteral("^(\\d*)(\\.(\\d*))?$"));
    const auto m = shape.match(t);
    if (!m.hasMatch()) return false;
    // Beyond fourteen whole places a number box refuses the text as no number itself, unless
    // leading zeros would bring it within them.
    const QString whole = m.captured(1);
    if (m.capturedLength(2) == 0)
        return whole.size() >= kShortestBarcode && (whole.size() <= kWholePlaces || whole.startsWith(u'0'));
    return m.capturedLength(3) >= kShortestBarcode;
}

QString scanRefusal(const QString& text, bool barcode, bool hint)
{
    const QString t = text.trimmed();
    QString why = "\"" + t + "\" 不是有效的数字：像是扫描的条形码";
    if (barcode) why += "，请在条形码栏扫描";
    if (hint && !t.contains(u'.')) why += "；真有这么大的数，请带小数点输入（如 " + t + ".0）";
    return why + "！";
}

QString scanRefusal(const QString& text) { return scanRefusal(text, true, true); }

QString scanRefusal(const QLineEdit* box, const QString& text)
{
    const QString t = text.trimmed();
    auto* edit = const_cast<QLineEdit*>(box);
    const QString pointed = t + ".0";
    const bool hint = edit && pointed.size() <= box->maxLength() && boxTakes(box, pointed);
    return scanRefusal(t, edit && barcodeField(edit), hint);
}

void refuseScans(QLineEdit* box)
{
    if (!box || !guard()) return;
    box->setProperty(kGuarded, true);
}

void holdsSerial(QLineEdit* box)
{
    if (box) box->setProperty(kSerial, true);
}

bool refusesScans(const QLineEdit* box)
{
    return box && box->property(kGuarded).toBool() && !box->property(kSerial).toBool();
}

bool refuseIfScan(QLineEdit* box)
{
    return box && refusesScans(box) && guard() && guard()->refuseNow(box);
}

bool scanStands(const QLineEdit* box)
{
    return box && refusesScans(box) && !verdict(box).isEmpty();
}

void scanEntryTaken(QLineEdit* box, const QString& typed)
{
    if (box && refusesScans(box)) box->setProperty(kView, typed);
}

void scanEntryHeld(QLineEdit* box)
{
    if (box && refusesScans(box)) beginEntry(box);
}

void scanIntoBarcode(LineGrid* grid, const QString& field, std::function<bool(const QString&)> isBarcode)
{
    if (grid && guard()) guard()->addCells(grid, {field, std::move(isBarcode)});
}

void watchScanBursts(KeyClock clock)
{
    if (!guard()) return;
    guard()->setClock(std::move(clock));
}

void stopWatchingScanBursts()
{
    if (guard()) guard()->stopBursts();
}

} // namespace ui
