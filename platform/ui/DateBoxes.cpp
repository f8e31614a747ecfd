#include "platform/ui/DateBoxes.h"
#include "platform/ui/Msg.h"
#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QSignalBlocker>
#include <optional>

namespace ui {

// The typing rule's parts, named so that the box's typing object may hold them.
namespace datetyping {

const QString kNoSuchDate = QStringLiteral("输入的日期不存在,请重新输入！");
const QString kNotWhole = QStringLiteral("输入的日期不完整,请重新输入！");
const QDate kNoDate(1899, 12, 30);
const char* const kTypingName = "qrDateTyping";

std::function<QDate()>& todayFn()
{
    static std::function<QDate()> f;
    return f;
}

bool isSeparator(QChar c) { return c == u'-' || c == u'/' || c == u'.' || c == u':' || c == u' '; }
bool isDateDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool isDateKind(QChar kind) { return kind == u'y' || kind == u'M' || kind == u'd'; }

// One number of a display format: its letter (y M d H m s) and how many digits it takes.
struct Section {
    QChar kind;
    int width;
};

// The sections of a format made of numbers and separators, and the literal text before each
// section and after the last. Empty for any other format (a month's name, AM/PM): Qt edits those.
bool sectionsOf(const QString& format, QList<Section>& sections, QStringList& literals)
{
    sections.clear();
    literals = {QString()};
    for (int i = 0; i < format.size();) {
        const QChar c = format.at(i);
        if (!c.isLetter()) {
            if (c == u'\'') return false;
            literals.last() += c;
            ++i;
            continue;
        }
        int n = 1;
        while (i + n < format.size() && format.at(i + n) == c) ++n;
        i += n;
        const QChar kind = c == u'h' ? u'H' : c;
        const bool number = (kind == u'y' && (n == 2 || n == 4))
            || (QStringLiteral("MdHms").contains(kind) && n <= 2);
        if (!number) return false;
        sections << Section{kind, kind == u'y' ? n : 2};
        literals << QString();
    }
    return !sections.isEmpty();
}

int sectionValue(QChar kind, const QDateTime& t)
{
    switch (kind.unicode()) {
    case u'y': return t.date().year();
    case u'M': return t.date().month();
    case u'd': return t.date().day();
    case u'H': return t.time().hour();
    case u'm': return t.time().minute();
    default: return t.time().second();
    }
}

QString sectionText(const Section& s, const QDateTime& t)
{
    const int v = sectionValue(s.kind, t);
    return QString::number(s.kind == u'y' && s.width == 2 ? v % 100 : v).rightJustified(s.width, u'0');
}

// A box that shows its lowest value as a blank text holds no date.
bool isBlank(const QDateTimeEdit* box)
{
    return !box->specialValueText().isEmpty() && box->dateTime() == box->minimumDateTime();
}

int sectionStart(int i, const QList<Section>& sections, const QStringList& literals)
{
    int at = 0;
    for (int j = 0; j < i; ++j) at += int(literals.at(j).size()) + sections.at(j).width;
    return at + int(literals.at(i).size());
}

int sectionAt(int pos, const QList<Section>& sections, const QStringList& literals)
{
    for (int i = 0; i < sections.size(); ++i)
        if (pos <= sectionStart(i, sections, literals) + sections.at(i).width) return i;
    return int(sections.size()) - 1;
}

// What the clerk is typing into the box: each section's digits and where the next one goes.
struct Entry {
    QList<Section> sections;
    QStringList literals;
    QStringList parts;          // each section's digits: typed, or the box's own
    QList<bool> typed;          // the section was typed or erased in
    int start = 0;              // the section the typing began in
    int at = 0;                 // the section being typed; past the last: every one is filled
    int offset = 0;             // where in that section's digits the next one goes
    bool fresh = true;          // the next digit starts the section anew
    bool justEnded = false;     // the section before ended by filling up: a separator is redundant
    bool blank = false;         // typed over nothing: untyped sections hold nothing
    bool touched = false;
    bool erased = false;        // Backspace or Delete inside: the digits are edits, not a whole date
    bool overflow = false;      // digits came after the last section
    bool done = false;          // checked and taken: further digits are ignored
    QString raw;                // the digits and separators as typed
    QDateTime before;           // the box's value when the typing began

    int count() const { return int(sections.size()); }
    bool complete() const { return at >= count(); }

    void endSection(bool filled)
    {
        if (parts.at(at).isEmpty() && blank) return;
        ++at;
        offset = 0;
        fresh = true;
        justEnded = filled;
    }

    void digit(QChar c)
    {
        if (complete()) {
            overflow = true;
            return;
        }
        QString& part = parts[at];
        if (fresh) {
            part.clear();
            offset = 0;
        }
        fresh = false;
        justEnded = false;
        touched = true;
        typed[at] = true;
        part.insert(std::clamp(offset, 0, int(part.size())), c);
        ++offset;
        const Section s = sections.at(at);
        // A first digit no second one could follow (month 2, hour 3) ends its section at once.
        const int first = part.at(0).digitValue();
        const bool cannotGrow = part.size() == 1
            && ((s.kind == u'M' && first > 1) || (s.kind == u'd' && first > 3) || (s.kind == u'H' && first > 2)
                || ((s.kind == u'm' || s.kind == u's') && first > 5));
        if (part.size() >= s.width || cannotGrow) endSection(true);
    }

    void separator()
    {
        if (complete()) return;
        if (!fresh) endSection(false);
        else if (justEnded) justEnded = false;
        else if (!blank) endSection(false);   // typed over nothing yet: on to the next section
    }

    void type(QChar c)
    {
        raw += c;
        if (isDateDigit(c)) digit(c);
        else separator();
    }

    // Backspace (back) or Delete at the cursor, as in any text.
    void erase(bool back)
    {
        done = false;
        touched = true;
        erased = true;
        justEnded = false;
        if (complete()) {
            if (!back) return;
            at = count() - 1;
            offset = int(parts.at(at).size());
        }
        if (back) {
            if (offset <= 0) {
                if (at == 0) return;
                --at;
                offset = int(parts.at(at).size());
            }
            fresh = false;
            if (offset <= 0) return;
            parts[at].remove(--offset, 1);
        } else {
            fresh = false;
            if (offset >= parts.at(at).size()) {
                if (at + 1 >= count()) return;
                ++at;
                offset = 0;
            }
            parts[at].remove(offset, 1);
        }
        typed[at] = true;
    }

    void clearSection()
    {
        touched = true;
        erased = true;
        parts[at].clear();
        typed[at] = true;
        offset = 0;
        fresh = false;
    }

    bool allEmpty() const
    {
        for (const QString& p : parts)
            if (!p.isEmpty()) return false;
        return true;
    }

    // Every part of the date typed, the year in full.
    bool wholeDate() const
    {
        for (int i = 0; i < count(); ++i) {
            const Section& s = sections.at(i);
            if (!isDateKind(s.kind)) continue;
            if (!typed.at(i) || parts.at(i).isEmpty()) return false;
            if (s.kind == u'y' && parts.at(i).size() < s.width) return false;
        }
        return true;
    }
};

}

using namespace datetyping;

// The typing of one box; a child of the box, made by it.
class DateTyping : public QObject {
public:
    DateTyping(QDateTimeEdit* box, QLineEdit* line) : QObject(box), m_box(box), m_line(line)
    {
        setObjectName(kTypingName);
        m_line->installEventFilter(this);
        // Text is never dropped into a date: it is pasted or typed.
        m_line->setAcceptDrops(false);
    }

    void watchCalendar()
    {
        if (m_box->calendarPopup() && m_box->calendarWidget()) m_box->calendarWidget()->installEventFilter(this);
    }

    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        if (obj == m_line) {
            if (ev->type() == QEvent::MouseButtonPress || ev->type() == QEvent::MouseButtonDblClick) {
                // The middle button would paste the mouse selection past the rule.
                if (static_cast<QMouseEvent*>(ev)->button() == Qt::MiddleButton) return true;
                // A click moves the cursor: what was typed is taken first.
                finish();
            } else if (ev->type() == QEvent::MouseButtonRelease) {
                return static_cast<QMouseEvent*>(ev)->button() == Qt::MiddleButton;
            }
            return false;
        }
        if (ev->type() == QEvent::Show) openOnToday(static_cast<QCalendarWidget*>(obj));
        return false;
    }

    void focusIn()
    {
        m_kept = m_box->dateTime();
        m_visitTyped.clear();
    }

    bool keyPress(QKeyEvent* k);
    void text(const QString& s);
    void paste();
    bool finish();
    void contextMenu(QContextMenuEvent* e);

private:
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
        Entry e;
        if (!sectionsOf(m_box->displayFormat(), e.sections, e.literals)) return false;
        e.before = m_box->dateTime();
        const bool whole = wholeText
            || (m_line->hasSelectedText() && m_line->selectedText().size() >= m_line->text().size());
        e.blank = isBlank(m_box) || whole;
        for (const Section& s : e.sections) {
            e.parts << (e.blank ? QString() : sectionText(s, e.before));
            e.typed << false;
        }
        if (!e.blank) {
            const int pos = m_line->hasSelectedText() ? m_line->selectionStart() : m_line->cursorPosition();
            e.at = e.start = sectionAt(pos, e.sections, e.literals);
            e.offset = std::clamp(pos - sectionStart(e.at, e.sections, e.literals), 0, e.sections.at(e.at).width);
        }
        m_entry = e;
        m_active = true;
        return true;
    }

    // The typing read from the first section on: a whole date typed after a click in the day.
    bool wholeApplies() const { return m_entry.start > 0 && !m_entry.erased && !m_entry.blank; }
    Entry wholeReading() const
    {
        Entry w = m_entry;
        w.start = w.at = w.offset = 0;
        w.fresh = true;
        w.justEnded = w.overflow = w.touched = false;
        w.raw.clear();
        for (int i = 0; i < w.count(); ++i) {
            w.parts[i] = sectionText(w.sections.at(i), w.before);
            w.typed[i] = false;
        }
        for (QChar c : m_entry.raw) w.type(c);
        return w;
    }
    // When the typing ends: a whole date typed anywhere is that date.
    void settle()
    {
        if (!wholeApplies()) return;
        const Entry w = wholeReading();
        if (w.wholeDate() && !w.overflow) m_entry = w;
    }

    void typed(QChar c)
    {
        if (m_entry.done) return;
        const int section = m_entry.at;
        m_entry.type(c);
        // A section ended: what is typed so far is the box's date while the clerk goes on (a
        // click on 保存 takes it), quietly; it is checked when the typing ends.
        if (m_entry.at != section && !m_entry.overflow) {
            QString refusal;
            const QDateTime t = value(m_entry, refusal);
            if (refusal.isEmpty() && t != m_box->dateTime()) take(t);
            if (!m_active) return;
        }
        if (wholeApplies()) {
            const Entry w = wholeReading();
            if (w.complete()) {
                m_entry = w;
                checkNow();
                return;
            }
            if (m_entry.overflow) {
                show(w);
                return;
            }
        } else if (m_entry.complete() && (m_entry.start == 0 || m_entry.blank)) {
            checkNow();
            return;
        }
        show(m_entry);
    }

    // Every section typed: the date is checked now, and later digits are ignored.
    void checkNow()
    {
        QString refusal;
        const QDateTime t = value(m_entry, refusal);
        if (!refusal.isEmpty()) {
            refuse(refusal);
            return;
        }
        take(t);
        // The window may have moved on when the date changed.
        if (!m_active) return;
        m_entry.done = true;
        show(m_entry);
    }

    // The value the entry names, or the message that refuses it.
    QDateTime value(const Entry& e, QString& refusal) const
    {
        // Sections not typed keep what the box holds now (the window may have set a time).
        const bool wasBlank = isBlank(m_box);
        const QDateTime now = wasBlank ? e.before : m_box->dateTime();
        int v[6] = {now.date().year(), now.date().month(), now.date().day(), 0, 0, 0};
        if (!wasBlank) {
            v[3] = now.time().hour();
            v[4] = now.time().minute();
            v[5] = now.time().second();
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

    void take(const QDateTime& t)
    {
        for (int i = 0; i < m_entry.count(); ++i)
            if (m_entry.typed.at(i)) m_visitTyped += m_entry.sections.at(i).kind;
        // A date box keeps its own time of day.
        if (m_box->displayedSections() & QDateTimeEdit::TimeSections_Mask) m_box->setDateTime(t);
        else m_box->setDate(t.date());
    }

    // Back to what the box held when the clerk came into it.
    void refuse(const QString& message)
    {
        m_active = false;
        m_entry = {};
        m_visitTyped.clear();
        m_box->setDateTime(m_kept.isValid() ? m_kept : m_box->dateTime());
        restoreText();
        ui::message(message, QStringLiteral("提示框"), ui::Icon::Warning);
    }

    // Shows what is being typed: every section, or for a date typed over nothing those so far.
    void show(const Entry& e)
    {
        if (e.sections.isEmpty()) return;
        QString text;
        int cursor = 0;
        for (int i = 0; i < e.count(); ++i) {
            if (e.blank && i > e.at) break;
            text += e.literals.at(i) + e.parts.at(i);
            if (i == e.at) cursor = int(text.size()) - int(e.parts.at(i).size()) + (e.fresh ? int(e.parts.at(i).size()) : e.offset);
        }
        if (!e.blank || e.complete()) text += e.literals.last();
        if (e.complete()) cursor = int(text.size());
        if (e.blank && e.fresh && !e.complete()) cursor = int(text.size());
        const QSignalBlocker quiet(m_line);
        m_line->setText(text);
        m_line->setCursorPosition(cursor);
        // The box's validator may have padded what was set.
        m_shown = m_line->text();
        m_cursor = m_line->cursorPosition();
    }

    void restoreText()
    {
        const QString shown = isBlank(m_box) ? m_box->specialValueText() : m_box->dateTime().toString(m_box->displayFormat());
        if (m_line->text() == shown) return;
        const QSignalBlocker quiet(m_line);
        m_line->setText(shown);
        m_line->setCursorPosition(int(shown.size()));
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

    bool tab(bool forward);
    bool leave(bool forward);

    QDateTimeEdit* m_box;
    QLineEdit* m_line;
    Entry m_entry;
    bool m_active = false;
    QDateTime m_kept;           // the box's value when the clerk came into it
    QString m_visitTyped;       // the kinds of section typed since then
    QString m_shown;
    int m_cursor = 0;
};

bool DateTyping::keyPress(QKeyEvent* k)
{
    if (m_active && moved()) finish();
    const int key = k->key();
    // Shift (for ':'), Control and the like alone are no typing and end none.
    if (key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta
        || key == Qt::Key_AltGr || key == Qt::Key_CapsLock)
        return true;
    if (m_box->isReadOnly() || !m_box->isEnabled()) return false;
    if (k->matches(QKeySequence::Paste)) {
        paste();
        return true;
    }
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) return tab(key == Qt::Key_Tab);
    const bool plain = !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    const QString t = k->text();
    const QChar c = t.size() == 1 && plain ? t.at(0) : QChar();
    if (isDateDigit(c) || isSeparator(c)) {
        text(c);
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
        if (whole) m_entry.touched = true;
        else if (selected) m_entry.clearSection();
        else m_entry.erase(key == Qt::Key_Backspace);
        show(m_entry);
        return true;
    }
    // A letter never reaches a date (with Alt neither); Ctrl+A and Ctrl+C go to the box.
    if (!t.isEmpty() && t.at(0).isPrint() && !(k->modifiers() & Qt::ControlModifier)) return true;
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

void DateTyping::text(const QString& s)
{
    if (m_box->isReadOnly() || !m_box->isEnabled()) return;
    for (QChar c : s) {
        if (!isDateDigit(c) && !isSeparator(c)) continue;
        if (!m_active && !begin()) return;
        typed(c);
    }
}

// A pasted text is typed over the whole date; what is not a date is refused.
void DateTyping::paste()
{
    if (m_box->isReadOnly() || !m_box->isEnabled()) return;
    const QString text = QGuiApplication::clipboard()->text().trimmed();
    if (text.isEmpty()) return;
    if (m_active && !finish()) return;
    if (!begin(true)) return;
    for (QChar c : text) {
        if ((!isDateDigit(c) && !isSeparator(c)) || (isDateDigit(c) && m_entry.complete())) {
            refuse(kNoSuchDate);
            return;
        }
        m_entry.type(c);
    }
    if (m_entry.complete()) {
        checkNow();
        finish();
    } else if (finish()) {
        restoreText();
    }
}

// Takes what was typed; false when it names no date (the clerk was told).
bool DateTyping::finish()
{
    if (!m_active) return true;
    settle();
    const Entry e = m_entry;
    if (!e.touched || e.done) {
        m_active = false;
        m_entry = {};
        restoreText();
        return true;
    }
    if (e.allEmpty() && !m_box->specialValueText().isEmpty()) {
        // Everything erased in a box that may be empty: it is.
        m_active = false;
        m_entry = {};
        m_box->setDateTime(m_box->minimumDateTime());
        restoreText();
        return true;
    }
    QString refusal;
    const QDateTime t = value(e, refusal);
    if (!refusal.isEmpty()) {
        refuse(refusal);
        return false;
    }
    take(t);
    m_active = false;
    m_entry = {};
    restoreText();
    // Up and Down step the section the clerk was typing in.
    if (m_box->hasFocus()) selectSection(std::min(e.at, e.count() - 1));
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
        settle();
        const Entry& e = m_entry;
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
    QAction* paste = menu.addAction(QStringLiteral("粘贴(&P)"), this, [this] { this->paste(); });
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
}

template <class Base>
TypedDateBox<Base>::~TypedDateBox() = default;

template <class Base>
bool TypedDateBox<Base>::takeTyped()
{
    return m_typing->finish();
}

template <class Base>
bool TypedDateBox<Base>::event(QEvent* e)
{
    // Tab reaches the box's focus chain before its key handler: the rule sees it first.
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if ((k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) && m_typing->keyPress(k)) {
            k->accept();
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
void TypedDateBox<Base>::inputMethodEvent(QInputMethodEvent* e)
{
    m_typing->text(e->commitString());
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
    // Only the step from empty to a day: a time set afterwards, 00:00 included, stays.
    auto wasEmpty = std::make_shared<bool>(blank == Blank::Allowed);
    connect(this, &QDateTimeEdit::dateTimeChanged, this, [this, wasEmpty](const QDateTime& t) {
        const bool empty = t == minimumDateTime();
        const bool fromEmpty = *wasEmpty;
        *wasEmpty = empty;
        if (fromEmpty && !empty && t.time() == QTime(0, 0)) setTime(QTime(23, 59));
    });
}

void setDateBoxToday(std::function<QDate()> today) { todayFn() = std::move(today); }

namespace {
DateTyping* typingOf(const QDateTimeEdit* box)
{
    return box ? static_cast<DateTyping*>(box->findChild<QObject*>(kTypingName, Qt::FindDirectChildrenOnly)) : nullptr;
}
}

bool takeTypedDate(QDateTimeEdit* box)
{
    DateTyping* typing = typingOf(box);
    return !typing || typing->finish();
}

bool isDateBox(const QDateTimeEdit* box) { return typingOf(box) != nullptr; }

QDate dateOf(const QDateTimeEdit* box)
{
    return box->dateTime() == box->minimumDateTime() ? QDate() : box->date();
}

void clearDate(QDateTimeEdit* box) { box->setDateTime(box->minimumDateTime()); }

}
