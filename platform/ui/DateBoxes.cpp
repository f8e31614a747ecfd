#include "platform/ui/DateBoxes.h"
#include "platform/ui/Msg.h"
#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>

namespace ui {

namespace {

const QString kNoSuchDate = QStringLiteral("输入的日期不存在,请重新输入！");
constexpr const char* kKept = "qrKeptDate";

bool isSeparator(QChar c) { return c == u'-' || c == u'/' || c == u'.' || c == u':' || c == u' '; }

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

QString sectionText(QChar kind, const QDateTime& t)
{
    const QDate d = t.date();
    const QTime h = t.time();
    switch (kind.unicode()) {
    case u'y': return QString::number(d.year()).rightJustified(4, u'0');
    case u'M': return QString::number(d.month()).rightJustified(2, u'0');
    case u'd': return QString::number(d.day()).rightJustified(2, u'0');
    case u'H': return QString::number(h.hour()).rightJustified(2, u'0');
    case u'm': return QString::number(h.minute()).rightJustified(2, u'0');
    default: return QString::number(h.second()).rightJustified(2, u'0');
    }
}

// A box that shows its lowest value as a blank text holds no date.
bool isBlank(const QDateTimeEdit* box)
{
    return !box->specialValueText().isEmpty() && box->dateTime() == box->minimumDateTime();
}

// What the clerk is typing into one box.
struct Entry {
    QPointer<QDateTimeEdit> box;
    QList<Section> sections;
    QStringList literals;
    QStringList parts;          // each section's digits: typed, or the box's own
    int at = 0;                 // the section being typed; past the last: the date is complete
    bool fresh = true;          // the next digit starts the section anew
    bool justEnded = false;     // the section before ended by filling up: a separator is redundant
    bool blank = false;         // typed over nothing: untyped sections hold nothing
    bool touched = false;
    QDateTime before;           // the box's value when the typing began
    QString shown;              // the text and cursor last shown: moved since, the typing ends
    int cursor = 0;
};

class DateGuard : public QObject {
public:
    explicit DateGuard(QObject* parent) : QObject(parent) {}
    std::function<QDate()> today;

    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        switch (ev->type()) {
        case QEvent::Show:
            if (auto* cal = qobject_cast<QCalendarWidget*>(obj)) openOnToday(cal);
            return false;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // A click moves the cursor or opens the calendar: what was typed is taken first.
            if (m_entry.box && (obj == m_entry.box || obj->parent() == m_entry.box)) finish();
            return false;
        case QEvent::FocusIn:
            if (qobject_cast<QDateTimeEdit*>(obj)) obj->setProperty(kKept, static_cast<QDateTimeEdit*>(obj)->dateTime());
            return false;
        case QEvent::FocusOut:
            if (m_entry.box && obj == m_entry.box) finish();
            return false;
        case QEvent::KeyPress:
            if (auto* box = qobject_cast<QDateTimeEdit*>(obj)) return key(box, static_cast<QKeyEvent*>(ev));
            return false;
        default:
            return false;
        }
    }

private:
    void openOnToday(QCalendarWidget* cal)
    {
        QWidget* popup = cal->parentWidget();
        auto* box = popup ? qobject_cast<QDateTimeEdit*>(popup->parentWidget()) : nullptr;
        if (!box || !isBlank(box)) return;
        const QDate day = today ? today() : QDate::currentDate();
        if (day.isValid()) cal->setCurrentPage(day.year(), day.month());
    }

    bool key(QDateTimeEdit* box, QKeyEvent* k)
    {
        if (m_entry.box && m_entry.box != box) m_entry = {};
        if (m_entry.box && moved()) finish();
        if (box->isReadOnly() || !box->isEnabled()) return false;
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) return tab(box, k->key() == Qt::Key_Tab);
        const QString text = k->text();
        const bool plain = !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        const QChar c = text.size() == 1 && plain ? text.at(0) : QChar();
        const bool digit = c >= u'0' && c <= u'9';
        if (!digit && !isSeparator(c)) {
            if (!m_entry.box) return c.isPrint();   // a letter never reaches a date
            if (k->key() == Qt::Key_Backspace && m_entry.at < m_entry.sections.size()) {
                erase();
                return true;
            }
            if (c.isPrint()) return true;
            // Any other key (Enter, arrows, Delete) works on the date as typed; after a refusal
            // Enter does not move on.
            const bool taken = finish();
            return !taken && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter);
        }
        if (!m_entry.box && !begin(box)) return false;
        if (m_entry.at >= m_entry.sections.size()) return true;   // the date is complete
        if (digit) type(c);
        else separator();
        return true;
    }

    QLineEdit* lineOf(QDateTimeEdit* box) const { return box->findChild<QLineEdit*>(); }

    // Tab and Shift+Tab go from section to section, and out of the box past its last (first) one.
    bool tab(QDateTimeEdit* box, bool forward)
    {
        QList<Section> sections;
        QStringList literals;
        if (!sectionsOf(box->displayFormat(), sections, literals)) return !finish();
        const int n = int(sections.size());
        int current = 0;
        if (m_entry.box) {
            const Entry& e = m_entry;
            // A section that ended (filled up, or at a separator) already moved the entry on.
            current = forward && e.fresh && e.touched && e.at > 0 ? e.at - 1 : std::min(e.at, n - 1);
            if (!finish()) return true;
        } else {
            if (isBlank(box)) return leave(box, forward);
            current = sectionUnderCursor(box, sections, literals);
        }
        const int target = current + (forward ? 1 : -1);
        if (target < 0 || target >= n) {
            if (isBlank(box)) return leave(box, forward);
            selectSection(box, forward ? n - 1 : 0, sections, literals);
            // The box moves on from the section it believes current: make it the edge one.
            box->setCurrentSectionIndex(forward ? box->sectionCount() - 1 : 0);
            return false;
        }
        selectSection(box, target, sections, literals);
        return true;
    }

    // An empty box keeps Tab to itself; the focus moves on as from any other field. A grid's
    // editor leaves that to its view, which takes the key next.
    static bool leave(QDateTimeEdit* box, bool forward)
    {
        QWidget* parent = box->parentWidget();
        if (!parent || qobject_cast<QAbstractItemView*>(parent->parentWidget())) return false;
        struct Mover : QWidget {
            using QWidget::focusNextPrevChild;
        };
        (parent->*(&Mover::focusNextPrevChild))(forward);
        return true;
    }

    static int sectionStart(int i, const QList<Section>& sections, const QStringList& literals)
    {
        int at = 0;
        for (int j = 0; j < i; ++j) at += int(literals.at(j).size()) + sections.at(j).width;
        return at + int(literals.at(i).size());
    }

    static int sectionUnderCursor(QDateTimeEdit* box, const QList<Section>& sections, const QStringList& literals)
    {
        const QLineEdit* line = box->findChild<QLineEdit*>();
        const int pos = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
        for (int i = 0; i < sections.size(); ++i)
            if (pos <= sectionStart(i, sections, literals) + sections.at(i).width) return i;
        return int(sections.size()) - 1;
    }

    // Selects a section of a box that shows its value; the box follows the selection.
    void selectSection(QDateTimeEdit* box, int i, const QList<Section>& sections, const QStringList& literals)
    {
        if (isBlank(box)) return;
        lineOf(box)->setSelection(sectionStart(i, sections, literals), sections.at(i).width);
    }

    // The cursor or the text changed since the entry last showed them (a section selected, the
    // date set by the window).
    bool moved() const
    {
        const QLineEdit* line = lineOf(m_entry.box);
        return !line || line->text() != m_entry.shown || line->hasSelectedText() || line->cursorPosition() != m_entry.cursor;
    }

    bool begin(QDateTimeEdit* box)
    {
        Entry e;
        if (!sectionsOf(box->displayFormat(), e.sections, e.literals)) return false;
        QLineEdit* line = lineOf(box);
        if (!line) return false;
        e.box = box;
        e.before = box->dateTime();
        const bool whole = line->hasSelectedText() && line->selectedText().size() >= line->text().size();
        e.blank = isBlank(box) || whole;
        for (const Section& s : e.sections) e.parts << (e.blank ? QString() : sectionText(s.kind, e.before));
        if (!e.blank) e.at = sectionUnderCursor(box, e.sections, e.literals);
        m_entry = e;
        return true;
    }

    void type(QChar digit)
    {
        Entry& e = m_entry;
        QString& part = e.parts[e.at];
        if (e.fresh) part.clear();
        e.fresh = false;
        e.justEnded = false;
        e.touched = true;
        part += digit;
        const Section s = e.sections.at(e.at);
        // A first digit no second one could follow (month 2, hour 3) ends its section at once.
        const int first = part.at(0).digitValue();
        const bool cannotGrow = part.size() == 1
            && ((s.kind == u'M' && first > 1) || (s.kind == u'd' && first > 3) || (s.kind == u'H' && first > 2)
                || ((s.kind == u'm' || s.kind == u's') && first > 5));
        if (part.size() >= s.width || cannotGrow) {
            endSection(true);
            return;
        }
        show();
    }

    void separator()
    {
        Entry& e = m_entry;
        if (!e.fresh) endSection(false);
        else if (e.justEnded) e.justEnded = false;
        else if (!e.blank) endSection(false);   // typed over nothing yet: on to the next section
    }

    void erase()
    {
        Entry& e = m_entry;
        if (e.parts.at(e.at).isEmpty() || e.fresh) {
            if (e.at == 0) return;
            --e.at;
        }
        e.parts[e.at].chop(1);
        e.fresh = false;
        e.justEnded = false;
        show();
    }

    // The value the entry names; invalid when a date part is missing or the date does not exist.
    QDateTime value() const
    {
        const Entry& e = m_entry;
        // Sections not typed keep what the box holds now (the window may have set a time).
        const QDateTime now = isBlank(e.box) ? e.before : e.box->dateTime();
        int y = now.date().year(), mo = now.date().month(), d = now.date().day();
        int h = now.time().hour(), mi = now.time().minute(), s = now.time().second();
        bool dateMissing = false;
        if (isBlank(e.box)) h = mi = s = 0;
        for (int i = 0; i < e.sections.size(); ++i) {
            const QChar kind = e.sections.at(i).kind;
            const QString part = e.parts.at(i);
            if (part.isEmpty()) {
                if (QStringLiteral("yMd").contains(kind)) dateMissing = true;
                continue;
            }
            const int n = part.toInt();
            switch (kind.unicode()) {
            case u'y': y = e.sections.at(i).width == 2 ? 2000 + n : n; break;
            case u'M': mo = n; break;
            case u'd': d = n; break;
            case u'H': h = n; break;
            case u'm': mi = n; break;
            default: s = n;
            }
        }
        const QDate date(y, mo, d);
        const QTime time(h, mi, s);
        if (dateMissing || !date.isValid() || !time.isValid()) return {};
        const QDateTime t(date, time);
        // The lowest value of a box that shows it blank stands for no date.
        const QDateTime low = e.box->minimumDateTime();
        if (t < low || (t == low && !e.box->specialValueText().isEmpty()) || t > e.box->maximumDateTime()) return {};
        return t;
    }

    bool datePartsTyped() const
    {
        for (int i = 0; i < m_entry.sections.size(); ++i)
            if (QStringLiteral("yMd").contains(m_entry.sections.at(i).kind) && m_entry.parts.at(i).isEmpty()) return false;
        return true;
    }

    void endSection(bool filled)
    {
        Entry& e = m_entry;
        if (e.parts.at(e.at).isEmpty() && e.blank) return;
        ++e.at;
        e.fresh = true;
        e.justEnded = filled;
        if (e.touched && datePartsTyped()) {
            const QDateTime t = value();
            if (!t.isValid()) {
                refuse();
                return;
            }
            setValue(t);
        }
        show();
    }

    // Takes what was typed; false when it names no date (the clerk was told).
    bool finish()
    {
        if (!m_entry.box) return true;
        if (!m_entry.touched || m_entry.at >= m_entry.sections.size()) {
            QDateTimeEdit* box = m_entry.box;
            m_entry = {};
            restoreText(box);
            return true;
        }
        const QDateTime t = value();
        if (!t.isValid()) {
            refuse();
            return false;
        }
        QDateTimeEdit* box = m_entry.box;
        const Entry e = m_entry;
        setValue(t);
        m_entry = {};
        restoreText(box);
        // Up and Down step the section the clerk was typing in.
        if (box->hasFocus()) selectSection(box, std::min(e.at, int(e.sections.size()) - 1), e.sections, e.literals);
        return true;
    }

    // Back to what the box held when the clerk came into it.
    void refuse()
    {
        QDateTimeEdit* box = m_entry.box;
        const QVariant kept = box->property(kKept);
        const QDateTime before = kept.isValid() ? kept.toDateTime() : m_entry.before;
        m_entry = {};
        box->setDateTime(before);
        restoreText(box);
        ui::message(kNoSuchDate, QStringLiteral("提示框"), ui::Icon::Warning);
    }

    void setValue(const QDateTime& t)
    {
        QDateTimeEdit* box = m_entry.box;
        // A date box keeps its own time of day.
        if (box->displayedSections() & QDateTimeEdit::TimeSections_Mask) box->setDateTime(t);
        else box->setDate(t.date());
    }

    // Shows what is being typed: every section, or for a date typed over nothing those so far.
    void show()
    {
        const Entry& e = m_entry;
        if (!e.box) return;
        QString text;
        int cursor = 0;
        for (int i = 0; i < e.sections.size(); ++i) {
            if (e.blank && i > e.at) break;
            text += e.literals.at(i) + e.parts.at(i);
            if (i == e.at) cursor = int(text.size());
        }
        if (!e.blank || e.at >= e.sections.size()) text += e.literals.last();
        if (e.at >= e.sections.size()) cursor = int(text.size());
        QLineEdit* line = lineOf(e.box);
        const QSignalBlocker quiet(line);
        line->setText(text);
        line->setCursorPosition(cursor);
        // The box's validator may have padded what was set.
        m_entry.shown = line->text();
        m_entry.cursor = line->cursorPosition();
    }

    void restoreText(QDateTimeEdit* box)
    {
        if (!box) return;
        QLineEdit* line = lineOf(box);
        if (!line) return;
        const QString shown = isBlank(box) ? box->specialValueText() : box->dateTime().toString(box->displayFormat());
        if (line->text() == shown) return;
        const QSignalBlocker quiet(line);
        line->setText(shown);
        line->setCursorPosition(int(shown.size()));
    }

    Entry m_entry;
};

QPointer<DateGuard> g_guard;

}

void guardDateBoxes(std::function<QDate()> today)
{
    if (!QCoreApplication::instance()) return;
    if (!g_guard) {
        g_guard = new DateGuard(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(g_guard);
    }
    if (today) g_guard->today = std::move(today);
}

}
