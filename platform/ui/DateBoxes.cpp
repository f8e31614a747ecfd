#include "platform/ui/DateBoxes.h"
#include "platform/ui/ReadOnlyBox.h"
#include "platform/ui/EventOrder.h"
#include "platform/ui/Msg.h"
#include "platform/ui/DateEntry.h"
#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QWheelEvent>

namespace ui {

using namespace datetyping;

// The typing of one box; a child of the box, made by it. An entry is the keys typed since the
// clerk began typing at a place; it ends with Enter, Tab, another key, a click anywhere, the
// focus leaving or a paste. The keys are read as one value after each of them, and the box shows
// and holds that value; where they name none yet, the box shows them and holds what it held
// before. When the entry ends, the value is taken or refused aloud with the box put back.
class DateTyping : public QObject {
public:
    DateTyping(QDateTimeEdit* box, QLineEdit* line) : QObject(box), m_box(box), m_line(line)
    {
        setObjectName(kTypingName);
        m_line->installEventFilter(this);
        // Text dropped into a date is pasted, as Ctrl+V pastes it.
        m_line->setAcceptDrops(true);
    }

    void watchCalendar()
    {
        if (m_box->calendarPopup() && m_box->calendarWidget()) {
            m_calendar = m_box->calendarWidget();
            m_calendar->installEventFilter(this);
        }
    }

    void setUpperBound() { m_dayBound = QTime(23, 59); }
    // The typing sets the box itself: what it sets carries its own time of day.
    bool setting() const { return m_setting; }

    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        if (obj == m_line) {
            if (ev->type() == QEvent::MouseButtonPress || ev->type() == QEvent::MouseButtonDblClick) {
                // The middle button pastes the mouse selection through the rule, at its release.
                if (static_cast<QMouseEvent*>(ev)->button() == Qt::MiddleButton) return true;
                // A click moves the cursor: what was typed is taken first.
                finish();
            } else if (ev->type() == QEvent::MouseButtonRelease) {
                if (static_cast<QMouseEvent*>(ev)->button() != Qt::MiddleButton) return false;
                if (pastesByMouse(ev)) paste(QGuiApplication::clipboard()->text(QClipboard::Selection));
                return true;
            } else if (dropsText(ev)) {
                auto* d = static_cast<QDropEvent*>(ev);
                d->setDropAction(Qt::CopyAction);
                d->accept();
                if (ev->type() == QEvent::Drop) paste(d->mimeData()->text());
                return true;
            } else if (ev->type() == QEvent::InputMethod) {
                const QString commit = static_cast<QInputMethodEvent*>(ev)->commitString();
                text(commit, commit.size() > 1);
                return true;
            }
            return false;
        }
        if (obj == m_calendar) {
            if (ev->type() == QEvent::Show) openOnToday(static_cast<QCalendarWidget*>(obj));
            return false;
        }
        // A click elsewhere, on a tool button that takes no focus too, ends the entry first; a
        // refused one is all the click does.
        if (m_active && ev->type() == QEvent::MouseButtonPress && obj->isWidgetType()) {
            auto* w = static_cast<QWidget*>(obj);
            if (w != m_box && !m_box->isAncestorOf(w)) return !finish();
        }
        return false;
    }

    void focusIn()
    {
        m_spill = false;
        m_kept = m_box->dateTime();
        m_visitTyped.clear();
    }

    bool keyPress(QKeyEvent* k);
    bool refuseTyped()
    {
        if (!m_active) return false;
        refuse(kNoSuchDate);
        return true;
    }
    void text(const QString& s, bool aloud);
    void paste(const QString& clip);
    bool finish();
    void contextMenu(QContextMenuEvent* e);

private:
    struct Start {
        QDateTime before;       // the box's value when the entry began
        bool blank = false;     // typed over nothing (an empty box, or its whole text selected)
        int section = 0;        // where the cursor stood
        int offset = 0;
    };

    void openOnToday(QCalendarWidget* cal)
    {
        if (!isBlank(m_box)) return;
        const QDate day = todayFn() ? todayFn()() : QDate::currentDate();
        if (!day.isValid()) return;
        // Quietly: a day selected here is not yet the box's date; Enter or a click takes it.
        const QSignalBlocker quiet(cal);
        cal->setSelectedDate(day);
        cal->setCurrentPage(day.year(), day.month());
    }

    bool begin(bool wholeText = false)
    {
        QList<Section> sections;
        QStringList literals;
        if (!sectionsOf(m_box->displayFormat(), sections, literals)) return false;
        Start s;
        s.before = m_box->dateTime();
        s.blank = wholeText || isBlank(m_box)
            || (m_line->hasSelectedText() && m_line->selectedText().size() >= m_line->text().size());
        if (!s.blank) {
            const int pos = m_line->hasSelectedText() ? m_line->selectionStart() : m_line->cursorPosition();
            s.section = sectionAt(pos, sections, literals);
            s.offset = std::clamp(pos - sectionStart(s.section, sections, literals), 0, sections.at(s.section).width);
        }
        m_start = s;
        m_lastSet = s.before;
        m_keys.clear();
        m_done = false;
        m_active = true;
        filterEvents(EventPlace::Dates, this);
        return true;
    }

    void end()
    {
        m_active = false;
        m_keys.clear();
        stopFiltering(this);
    }

    // The keys read from section `from` on, over the box as it was when the entry began.
    Entry replay(int from) const
    {
        Entry e;
        sectionsOf(m_box->displayFormat(), e.sections, e.literals);
        e.blank = m_start.blank;
        for (const Section& s : e.sections) {
            e.parts << (e.blank ? QString() : sectionText(s, m_start.before));
            e.typed << false;
        }
        if (!e.blank) {
            e.from = e.at = from;
            e.offset = from == m_start.section ? m_start.offset : 0;
        }
        for (QChar c : m_keys) e.key(c);
        return e;
    }

    int sectionOf(QChar kind) const
    {
        QList<Section> sections;
        QStringList literals;
        sectionsOf(m_box->displayFormat(), sections, literals);
        for (int i = 0; i < sections.size(); ++i)
            if (sections.at(i).kind == kind) return i;
        return -1;
    }

    // What the keys typed so far name. Read from where the cursor stood, unless they say more:
    // a time with a colon is the time wherever it was typed; a whole date is that date; digits
    // past the last section are read back into the sections before the cursor's, ending full in
    // it (1120 at the day: November 20).
    Entry reading() const
    {
        Entry left = replay(m_start.section);
        if (left.erased || m_start.blank) return marked(left);
        const int hour = sectionOf(u'H');
        if (hour >= 0 && m_keys.contains(u':')) {
            QList<int> order{hour};
            for (int k = 0; k < hour; ++k) order << k;
            for (int k : order) {
                const Entry r = replay(k);
                if (!r.overflow && r.colonEnded == hour) return marked(r);
            }
        }
        if (m_start.section > 0) {
            const Entry whole = replay(0);
            if (whole.wholeDate() && !whole.overflow) return marked(whole);
            if (left.overflow)
                for (int k = m_start.section - 1; k >= 0; --k) {
                    const Entry r = replay(k);
                    bool all = !r.overflow && r.at > m_start.section;
                    for (int i = k; all && i <= m_start.section; ++i) all = r.typed.at(i);
                    if (all) return r;
                }
        }
        return marked(left);
    }

    // A date typed whole without a time covers the day as the empty box's does.
    static Entry marked(Entry e)
    {
        e.wholeDay = e.from == 0 && !e.erased && e.wholeDate() && !e.anyTyped(false);
        return e;
    }

    // The value the entry names, or the message that refuses it.
    QDateTime value(const Entry& e, QString& refusal) const
    {
        const QDateTime was = m_start.before;
        int v[6] = {was.date().year(), was.date().month(), was.date().day(), was.time().hour(), was.time().minute(),
                    was.time().second()};
        if (e.blank || e.wholeDay) {
            v[3] = m_dayBound.hour();
            v[4] = m_dayBound.minute();
            v[5] = 0;
        }
        const QString kinds = QStringLiteral("yMdHms");
        bool missing = false;
        bool impossible = false;
        bool dayTyped = m_visitTyped.contains(u'd');
        for (int i = 0; i < e.count(); ++i) {
            const Section& s = e.sections.at(i);
            const QString& part = e.parts.at(i);
            if (!e.typed.at(i)) {
                if (e.blank && isDateKind(s.kind)) missing = true;
                continue;
            }
            if (isDateKind(s.kind) && (part.isEmpty() || (s.kind == u'y' && part.size() < s.width))) missing = true;
            int n = part.toInt();
            // A month 13 typed is no date, whatever is still missing.
            if (!part.isEmpty()
                && ((s.kind == u'M' && (n < 1 || n > 12)) || (s.kind == u'd' && (n < 1 || n > 31))
                    || (s.kind == u'H' && n > 23) || ((s.kind == u'm' || s.kind == u's') && n > 59)))
                impossible = true;
            if (s.kind == u'y' && s.width == 2) n += 2000;
            if (s.kind == u'd') dayTyped = true;
            v[kinds.indexOf(s.kind)] = n;
        }
        if (impossible || missing) {
            refusal = impossible ? kNoSuchDate : kNotWhole;
            return {};
        }
        // A day not typed follows the month typed: the 31st of a shorter month is its last day.
        if (!QDate::isValid(v[0], v[1], v[2]) && !dayTyped && v[1] >= 1 && v[1] <= 12 && v[0] > 0)
            v[2] = QDate(v[0], v[1], 1).daysInMonth();
        const QDate date(v[0], v[1], v[2]);
        const QTime time(v[3], v[4], v[5]);
        const QDateTime t(date, time);
        const QDateTime low = m_box->minimumDateTime();
        if (!date.isValid() || !time.isValid() || t < low || (t == low && !m_box->specialValueText().isEmpty())
            || t > m_box->maximumDateTime()) {
            refusal = kNoSuchDate;
            return {};
        }
        return t;
    }

    // What the entry names: nothing typed, the box as it was; everything erased in a box that
    // may be empty, no date; else the value typed.
    QDateTime named(const Entry& e, QString& refusal) const
    {
        // Digits past the last part that no reading takes are not dropped: no date has them.
        if (e.overflow) {
            refusal = kNoSuchDate;
            return {};
        }
        if (!e.touched) return m_start.before;
        if (e.allEmpty() && !m_box->specialValueText().isEmpty()) return m_box->minimumDateTime();
        return value(e, refusal);
    }

    // A date box keeps its own time of day.
    void set(const QDateTime& t)
    {
        if (t == m_box->dateTime()) return;
        const QScopedValueRollback own(m_setting, true);
        if (m_box->displayedSections() & QDateTimeEdit::TimeSections_Mask) m_box->setDateTime(t);
        else m_box->setDate(t.date());
    }

    void remember(const Entry& e)
    {
        for (int i = 0; i < e.count(); ++i)
            if (e.typed.at(i)) m_visitTyped += e.sections.at(i).kind;
    }

    // After a key: the box shows and holds what the keys name, or shows the keys and holds what
    // it held before. A date typed from its first section to its last is checked at once.
    void present()
    {
        const Entry e = reading();
        QString refusal;
        const QDateTime t = named(e, refusal);
        if (e.complete() && e.from == 0 && !e.erased) {
            if (!refusal.isEmpty()) {
                refuse(refusal);
                return;
            }
            remember(e);
            m_done = true;
        }
        // The window may move on when the date changes.
        set(refusal.isEmpty() ? t : m_start.before);
        m_lastSet = m_box->dateTime();
        if (!m_active) return;
        if (refusal.isEmpty()) showValue(e);
        else showKeys(e);
    }

    void showValue(const Entry& e)
    {
        QList<int> widths;
        for (const Section& s : e.sections) widths << s.width;
        const QString shown = shownText();
        show(shown, e.complete() || isBlank(m_box) ? int(shown.size()) : e.cursor(widths));
    }

    // The keys as typed: every section, or for a date typed over nothing those so far.
    void showKeys(const Entry& e)
    {
        QString text;
        QList<int> widths;
        for (int i = 0; i < e.count(); ++i) {
            widths << int(e.parts.at(i).size());
            if (e.blank && i > e.at) continue;
            text += e.literals.at(i) + e.parts.at(i);
        }
        if (!e.blank || e.complete()) text += e.literals.last();
        show(text, e.blank && e.fresh ? int(text.size()) : std::min(e.cursor(widths), int(text.size())));
    }

    void show(const QString& text, int cursor)
    {
        const QSignalBlocker quiet(m_line);
        m_line->setText(text);
        m_line->setCursorPosition(cursor);
        // The box's validator may have padded what was set.
        m_shown = m_line->text();
        m_cursor = m_line->cursorPosition();
    }

    QString shownText() const
    {
        return isBlank(m_box) ? m_box->specialValueText() : m_box->dateTime().toString(m_box->displayFormat());
    }

    void restoreText()
    {
        const QString shown = shownText();
        if (m_line->text() == shown) return;
        const QSignalBlocker quiet(m_line);
        m_line->setText(shown);
        m_line->setCursorPosition(int(shown.size()));
    }

    // Back to what the box held when the clerk came into it.
    void refuse(const QString& message)
    {
        const QDateTime back = m_kept.isValid() ? m_kept : m_start.before;
        end();
        m_visitTyped.clear();
        {
            const QScopedValueRollback own(m_setting, true);
            m_box->setDateTime(back);
        }
        restoreText();
        // What the clerk types next replaces the whole date.
        if (m_box->hasFocus()) m_line->selectAll();
        ui::message(message, QStringLiteral("提示框"), ui::Icon::Warning);
    }

    // The cursor or the text changed since the typing last showed them (a section selected, the
    // date set by the window): the typing ended there.
    bool moved() const
    {
        return m_line->text() != m_shown || m_line->hasSelectedText() || m_line->cursorPosition() != m_cursor;
    }

    void selectSection(int i)
    {
        QList<Section> sections;
        QStringList literals;
        if (isBlank(m_box) || !sectionsOf(m_box->displayFormat(), sections, literals)) return;
        i = std::clamp(i, 0, int(sections.size()) - 1);
        m_line->setSelection(sectionStart(i, sections, literals), sections.at(i).width);
    }

    void add(QChar c)
    {
        if (m_spill && (isDateDigit(c) || isSeparator(c))) return;
        if (!m_active && !begin()) return;
        // A date typed whole is checked: a digit more makes it no date (a scan, a slip), said
        // aloud; an erased one is edited.
        if (m_done && isDateDigit(c)) {
            refuse(kNoSuchDate);
            // The rest of the run (a scan's digits) goes with the refused entry: said once.
            m_spill = true;
            return;
        }
        if (m_done && isSeparator(c)) return;
        m_done = false;
        m_keys += c;
        present();
    }

    bool tab(bool forward);
    bool leave(bool forward);

    QDateTimeEdit* m_box;
    QLineEdit* m_line;
    QPointer<QCalendarWidget> m_calendar;
    bool m_active = false;
    bool m_done = false;
    bool m_setting = false;
    bool m_spill = false;       // digits after a refused whole date are the same run
    Start m_start;
    QString m_keys;
    QTime m_dayBound{0, 0};     // the time of a day typed without one
    QDateTime m_lastSet;        // what the entry last made the box hold
    QDateTime m_kept;           // the box's value when the clerk came into it
    QString m_visitTyped;       // the kinds of section typed since then
    QString m_shown;
    int m_cursor = 0;
};

bool DateTyping::keyPress(QKeyEvent* k)
{
    const int key = k->key();
    // Shift (for ':'), Control and the like alone are no typing and end none: the key they go
    // with (Ctrl+V) ends the entry, and is taken with it when the entry is refused.
    if (key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta
        || key == Qt::Key_AltGr || key == Qt::Key_CapsLock)
        return true;
    const QString key1 = folded(k->text());
    if (key1.size() != 1 || !(isDateDigit(key1.at(0)) || isSeparator(key1.at(0)))) m_spill = false;
    // A refused entry takes the key with it.
    if (m_active && moved() && !finish()) return true;
    if (m_box->isReadOnly() || !m_box->isEnabled()) return false;
    if (k->matches(QKeySequence::Paste)) {
        paste(QGuiApplication::clipboard()->text());
        return true;
    }
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) return tab(key == Qt::Key_Tab);
    const bool plain = !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (plain && !k->text().isEmpty() && k->text().at(0).isPrint()) {
        text(k->text(), false);
        return true;
    }
    const bool erasing = key == Qt::Key_Backspace || key == Qt::Key_Delete || k->matches(QKeySequence::Cut);
    if (erasing) {
        if (k->matches(QKeySequence::Cut) && m_line->hasSelectedText())
            QGuiApplication::clipboard()->setText(m_line->selectedText());
        if (isBlank(m_box) && !m_active) return true;
        const bool selected = m_line->hasSelectedText();
        const bool whole = selected && m_line->selectedText().size() >= m_line->text().size();
        if (!m_active && !begin()) return true;
        add(whole ? kTouch : selected ? kClear : key == Qt::Key_Backspace ? kBack : kDelete);
        return true;
    }
    // A letter never reaches a date (with Alt neither); Ctrl+A and Ctrl+C go to the box.
    if (!k->text().isEmpty() && k->text().at(0).isPrint() && !(k->modifiers() & Qt::ControlModifier)) return true;
    // The other editing keys of a text would change the date unseen.
    for (QKeySequence::StandardKey s : {QKeySequence::Undo, QKeySequence::Redo, QKeySequence::DeleteEndOfLine,
                                        QKeySequence::DeleteStartOfWord, QKeySequence::DeleteEndOfWord,
                                        QKeySequence::DeleteCompleteLine})
        if (k->matches(s)) return true;
    // Any other key (Enter, arrows, Home) works on the date as typed; after a refusal Enter
    // does not move on.
    const bool taken = finish();
    return !taken && (key == Qt::Key_Return || key == Qt::Key_Enter);
}

// Typed or committed by an input method, read as a Chinese input mode means it. A Latin letter
// or the quote never reaches a date, as in every box; any other sign would close the digits up
// into another date, so the entry is refused aloud.
void DateTyping::text(const QString& s, bool aloud)
{
    if (m_box->isReadOnly() || !m_box->isEnabled()) return;
    for (QChar c : folded(s)) {
        if (isDateDigit(c) || isSeparator(c)) {
            add(c);
        } else if (!aloud && ((c.isLetter() && c.unicode() < 0x80) || c == u'\'')) {
            continue;
        } else if (c.isPrint()) {
            if (!m_active) begin();
            refuse(kNotRead);
            return;
        }
    }
}

// A pasted text is typed over the whole date; what is not a date is refused.
void DateTyping::paste(const QString& clip)
{
    if (m_box->isReadOnly() || !m_box->isEnabled()) return;
    const QString text = folded(clip).trimmed();
    if (text.isEmpty()) return;
    if (m_active && !finish()) return;
    if (!begin(true)) return;
    for (QChar c : text) {
        if (!isDateDigit(c) && !isSeparator(c)) {
            refuse(kNotRead);
            return;
        }
        m_keys += c;
    }
    if (replay(0).overflow) {
        refuse(kNotRead);
        return;
    }
    present();
    if (finish()) restoreText();
}

// Takes what was typed; false when it names no date (the clerk was told).
bool DateTyping::finish()
{
    if (!m_active) return true;
    const Entry e = reading();
    const bool done = m_done;
    end();
    // The window set the box meanwhile (emptied it, proposed a date): that stands.
    if (!done && m_box->dateTime() != m_lastSet) {
        restoreText();
        return true;
    }
    QString refusal;
    const QDateTime t = done ? m_box->dateTime() : named(e, refusal);
    if (!refusal.isEmpty()) {
        refuse(refusal);
        return false;
    }
    remember(e);
    set(t);
    restoreText();
    // Up and Down step the section the clerk was typing in.
    if (!done && e.touched && m_box->hasFocus() && !isBlank(m_box)) selectSection(std::min(e.at, e.count() - 1));
    return true;
}

// Tab and Shift+Tab go from section to section, and out of the box past its last (first) one.
bool DateTyping::tab(bool forward)
{
    QList<Section> sections;
    QStringList literals;
    if (!sectionsOf(m_box->displayFormat(), sections, literals)) return !finish();
    const int n = int(sections.size());
    int current = 0;
    if (m_active) {
        const Entry e = reading();
        // A section that ended (filled up, or at a separator) already moved the entry on.
        current = forward && e.fresh && e.touched && e.at > 0 ? e.at - 1 : std::min(e.at, n - 1);
        if (!finish()) return true;
    } else {
        if (isBlank(m_box)) return leave(forward);
        const int pos = m_line->hasSelectedText() ? m_line->selectionStart() : m_line->cursorPosition();
        current = sectionAt(pos, sections, literals);
    }
    const int target = current + (forward ? 1 : -1);
    if (target < 0 || target >= n) {
        if (isBlank(m_box)) return leave(forward);
        selectSection(forward ? n - 1 : 0);
        // The box moves on from the section it believes current: make it the edge one.
        m_box->setCurrentSectionIndex(forward ? m_box->sectionCount() - 1 : 0);
        return false;
    }
    selectSection(target);
    return true;
}

// An empty box keeps Tab to itself; the focus moves on as from any other field. A grid's
// editor leaves that to its view, which takes the key next.
bool DateTyping::leave(bool forward)
{
    QWidget* parent = m_box->parentWidget();
    if (!parent || qobject_cast<QAbstractItemView*>(parent->parentWidget())) return false;
    struct Mover : QWidget {
        using QWidget::focusNextPrevChild;
    };
    (parent->*(&Mover::focusNextPrevChild))(forward);
    return true;
}

// The box's own menu: copy, paste through the rule, select all; nothing that edits the text
// past the rule.
void DateTyping::contextMenu(QContextMenuEvent* e)
{
    finish();
    QMenu menu;
    QAction* copy = menu.addAction(QStringLiteral("复制(&C)"), m_line, &QLineEdit::copy);
    copy->setObjectName(QStringLiteral("edit-copy"));
    copy->setEnabled(m_line->hasSelectedText());
    QAction* paste = menu.addAction(QStringLiteral("粘贴(&P)"), this, [this] { this->paste(QGuiApplication::clipboard()->text()); });
    paste->setObjectName(QStringLiteral("edit-paste"));
    paste->setEnabled(!m_box->isReadOnly() && m_box->isEnabled()
                      && !QGuiApplication::clipboard()->text().trimmed().isEmpty());
    menu.addSeparator();
    QAction* all = menu.addAction(QStringLiteral("全选(&A)"), m_line, &QLineEdit::selectAll);
    all->setObjectName(QStringLiteral("select-all"));
    menu.exec(e->globalPos());
}

// ---- the box ----

template <class Base>
TypedDateBox<Base>::TypedDateBox(QWidget* parent) : Base(parent), m_typing(new DateTyping(this, this->lineEdit()))
{
    this->setCalendarPopup(true);
    m_typing->watchCalendar();
    // The wheel over a form scrolls it: a box is changed only by a clerk who is in it.
    this->setFocusPolicy(Qt::StrongFocus);
}

template <class Base>
TypedDateBox<Base>::~TypedDateBox() = default;

template <class Base>
bool TypedDateBox<Base>::takeTyped()
{
    return m_typing->finish();
}

namespace {
// A key that is not typing into the box: the window's keys (F2, Ctrl+S, Alt+letters) end the
// entry before they act.
bool windowKey(const QKeyEvent* k)
{
    const int key = k->key();
    if (key == Qt::Key_Control || key == Qt::Key_Shift || key == Qt::Key_Alt || key == Qt::Key_Meta
        || key == Qt::Key_AltGr)
        return false;
    const auto mods = k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (mods) {
        for (QKeySequence::StandardKey s : {QKeySequence::Paste, QKeySequence::Copy, QKeySequence::Cut,
                                            QKeySequence::SelectAll, QKeySequence::Undo})
            if (k->matches(s)) return false;
        return true;
    }
    return key >= Qt::Key_F1 && key <= Qt::Key_F35;
}
}

template <class Base>
bool TypedDateBox<Base>::event(QEvent* e)
{
    // What an input method commits reaches the rule, whatever the spin box would do with it.
    if (e->type() == QEvent::InputMethod) {
        inputMethodEvent(static_cast<QInputMethodEvent*>(e));
        return true;
    }
    if (e->type() == QEvent::KeyPress) {
        // Tab reaches the box's focus chain before its key handler: the rule sees it first.
        auto* k = static_cast<QKeyEvent*>(e);
        if ((k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) && m_typing->keyPress(k)) {
            k->accept();
            return true;
        }
    } else if (e->type() == QEvent::ShortcutOverride && windowKey(static_cast<QKeyEvent*>(e))) {
        // Refused, the key does nothing more.
        if (!m_typing->finish()) {
            e->accept();
            return true;
        }
    }
    return Base::event(e);
}

template <class Base>
void TypedDateBox<Base>::keyPressEvent(QKeyEvent* e)
{
    // Tab was seen by the rule in event().
    if (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) {
        Base::keyPressEvent(e);
        return;
    }
    if (m_typing->keyPress(e)) {
        e->accept();
        return;
    }
    // What the rule leaves to the box moves the cursor, steps the date or opens the calendar.
    Base::keyPressEvent(e);
}

template <class Base>
void TypedDateBox<Base>::focusInEvent(QFocusEvent* e)
{
    m_typing->focusIn();
    Base::focusInEvent(e);
}

template <class Base>
void TypedDateBox<Base>::focusOutEvent(QFocusEvent* e)
{
    m_typing->finish();
    Base::focusOutEvent(e);
}

template <class Base>
void TypedDateBox<Base>::mousePressEvent(QMouseEvent* e)
{
    // The calendar button: what was typed is taken first.
    m_typing->finish();
    Base::mousePressEvent(e);
}

template <class Base>
void TypedDateBox<Base>::wheelEvent(QWheelEvent* e)
{
    if (!this->hasFocus() || !m_typing->finish()) {
        e->ignore();
        return;
    }
    Base::wheelEvent(e);
}

template <class Base>
void TypedDateBox<Base>::inputMethodEvent(QInputMethodEvent* e)
{
    m_typing->text(e->commitString(), e->commitString().size() > 1);
    e->accept();
}

template <class Base>
void TypedDateBox<Base>::contextMenuEvent(QContextMenuEvent* e)
{
    m_typing->contextMenu(e);
}

template class TypedDateBox<QDateEdit>;
template class TypedDateBox<QDateTimeEdit>;

namespace {
void allowBlank(QDateTimeEdit* d)
{
    d->setMinimumDateTime(QDateTime(kNoDate, QTime(0, 0)));
    d->setSpecialValueText(QStringLiteral(" "));
    d->setDateTime(d->minimumDateTime());
}

DateTyping* typingOf(const QDateTimeEdit* box)
{
    return box ? static_cast<DateTyping*>(box->findChild<QObject*>(kTypingName, Qt::FindDirectChildrenOnly)) : nullptr;
}
}

DateBox::DateBox(QWidget* parent, Blank blank) : TypedDateBox<QDateEdit>(parent)
{
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    if (blank == Blank::Allowed) allowBlank(this);
}

MinuteBox::MinuteBox(QWidget* parent, Blank blank, bool upperBound) : TypedDateBox<QDateTimeEdit>(parent)
{
    setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
    if (blank == Blank::Allowed) allowBlank(this);
    if (!upperBound) return;
    DateTyping* typing = typingOf(this);
    typing->setUpperBound();
    // Only the step from empty to a day: a time set afterwards, 00:00 included, stays. What the
    // typing names or puts back is left as it is: a refused entry restores a 00:00 bound too.
    auto wasEmpty = std::make_shared<bool>(blank == Blank::Allowed);
    connect(this, &QDateTimeEdit::dateTimeChanged, this, [this, wasEmpty, typing](const QDateTime& t) {
        const bool empty = t == minimumDateTime();
        const bool fromEmpty = *wasEmpty;
        *wasEmpty = empty;
        if (fromEmpty && !empty && t.time() == QTime(0, 0) && !typing->setting()) setTime(QTime(23, 59));
    });
}

void setDateBoxToday(std::function<QDate()> today) { todayFn() = std::move(today); }

bool takeTypedDate(QDateTimeEdit* box)
{
    DateTyping* typing = typingOf(box);
    return !typing || typing->finish();
}

bool refuseTypedDate(QDateTimeEdit* box)
{
    DateTyping* typing = typingOf(box);
    return typing && typing->refuseTyped();
}

bool isDateBox(const QDateTimeEdit* box) { return typingOf(box) != nullptr; }

QDate dateOf(const QDateTimeEdit* box)
{
    return box->dateTime() == box->minimumDateTime() ? QDate() : box->date();
}

void clearDate(QDateTimeEdit* box) { box->setDateTime(box->minimumDateTime()); }

}
