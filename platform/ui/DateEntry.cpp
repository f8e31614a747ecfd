/*
 * Cuts a numeric date format into sections and reads keys into them one at a time. sectionsOf
 * builds the sections and the literals around them, which the position helpers and Entry index
 * side by side. Entry::key hands each key to digit, separator or erase, which share one cursor
 * (at, offset) and the flags fresh and justEnded. An Entry needs one element in parts and typed
 * per section before its first key.
 */
#include "platform/ui/DateEntry.h"
#include "platform/ui/TypedText.h"
#include <QDateTimeEdit>

namespace ui::datetyping {

std::function<QDate()>& todayFn()
{
    static std::function<QDate()> f;
    return f;
}

QString folded(const QString& text)
{
    QString t = foldWidth(text);
    t.replace(QChar(0x3001), u'-');
    return t;
}

// literals stays one longer than sections: "yyyy-MM-dd" gives widths 4, 2, 2 and the literals "",
// "-", "-", "".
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
        // AM/PM letters are refused below, so an 'h' can only be a 24-hour hour.
        const QChar kind = c == u'h' ? u'H' : c;
        const bool number = (kind == u'y' && (n == 2 || n == 4))
            || (QStringLiteral("MdHms").contains(kind) && n <= 2);
        if (!number) return false;
        sections << Section{kind, kind == u'y' ? n : 2};
        literals << QString();
    }
    return !sections.isEmpty();
}

namespace {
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

}

QString sectionText(const Section& s, const QDateTime& t)
{
    const int v = sectionValue(s.kind, t);
    return QString::number(s.kind == u'y' && s.width == 2 ? v % 100 : v).rightJustified(s.width, u'0');
}

bool isBlank(const QDateTimeEdit* box)
{
    // Without a special text the lowest value is shown as a real date, so both tests are needed.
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
    // The position just behind a section still belongs to it: in "yyyy-MM-dd" 4 is the year, 5 the
    // month.
    for (int i = 0; i < sections.size(); ++i)
        if (pos <= sectionStart(i, sections, literals) + sections.at(i).width) return i;
    return int(sections.size()) - 1;
}

bool Entry::endSection(bool filled)
{
    // A section with no digits cannot be skipped in a blank entry, as no value of the box stands
    // behind it.
    if (parts.at(at).isEmpty() && blank) return false;
    ++at;
    offset = 0;
    fresh = true;
    justEnded = filled;
    return true;
}

void Entry::digit(QChar c)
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
    // "2026126" fills the year at its fourth digit and the month at "12"; the 6 ends the day
    // alone, and the entry is complete.
    if (part.size() >= s.width || cannotGrow) endSection(true);
}

void Entry::separator(QChar c)
{
    if (complete()) return;
    bool ended = false;
    if (!fresh) {
        // After "2026" the first "-" only clears justEnded and stays at the month; a second one
        // would skip the month.
        ended = endSection(false);
    } else if (justEnded) {
        justEnded = false;   // the section before ended by filling up: the separator closes it
        ended = true;
    } else if (!blank) {
        endSection(false);   // typed over nothing yet: on to the next section
    }
    // A section skipped untyped does not count as ended by the colon.
    if (ended && c == u':') colonEnded = at - 1;
}

void Entry::erase(bool back)
{
    touched = true;
    erased = true;
    justEnded = false;
    if (complete()) {
        if (!back) return;
        at = count() - 1;
        offset = int(parts.at(at).size());
    }
    fresh = false;
    // Both directions cross the literal between sections. Backspace right after "2026" filled up
    // stands at month offset 0, so it steps back to the year and leaves "202"; with fresh now
    // false, the next digit goes in behind the 2.
    if (back) {
        if (offset <= 0) {
            if (at == 0) return;
            --at;
            offset = int(parts.at(at).size());
        }
        if (offset <= 0) return;
        parts[at].remove(--offset, 1);
    } else {
        if (offset >= parts.at(at).size()) {
            if (at + 1 >= count()) return;
            ++at;
            offset = 0;
        }
        parts[at].remove(offset, 1);
    }
    typed[at] = true;
}

void Entry::key(QChar c)
{
    if (isDateDigit(c)) {
        digit(c);
    } else if (c == kBack || c == kDelete) {
        erase(c == kBack);
    } else if (c == kClear) {
        touched = erased = true;
        parts[at].clear();
        typed[at] = true;
        offset = 0;
        fresh = false;
    } else if (c == kTouch) {
        touched = erased = true;
    } else {
        separator(c);
    }
}

bool Entry::allEmpty() const
{
    for (const QString& p : parts)
        if (!p.isEmpty()) return false;
    return true;
}

bool Entry::anyTyped(bool dateParts) const
{
    for (int i = 0; i < count(); ++i)
        if (typed.at(i) && isDateKind(sections.at(i).kind) == dateParts) return true;
    return false;
}

// A one-digit month or day is enough, but "26" for a four-digit year is not. A format without date
// sections passes.
bool Entry::wholeDate() const
{
    for (int i = 0; i < count(); ++i) {
        const Section& s = sections.at(i);
        if (!isDateKind(s.kind)) continue;
        if (!typed.at(i) || parts.at(i).isEmpty()) return false;
        if (s.kind == u'y' && parts.at(i).size() < s.width) return false;
    }
    return true;
}

int Entry::cursor(const QList<int>& widths) const
{
    int pos = 0;
    for (int i = 0; i < count(); ++i) {
        pos += int(literals.at(i).size());
        // A section not yet typed in has the cursor at its end. With widths 4, 2, 2 and one month
        // digit typed, the result is 4 + 1 + 1 = 6.
        if (i == at) return pos + (fresh ? widths.at(i) : std::min(offset, widths.at(i)));
        pos += widths.at(i);
    }
    return pos + int(literals.last().size());
}

}
