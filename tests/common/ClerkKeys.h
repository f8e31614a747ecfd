#pragma once
#include "platform/db/Fixed.h"
#include "platform/ui/GridKeys.h"
#include <QLineEdit>
#include <QRegularExpression>
#include <QStringList>
#include <QValidator>
#include <algorithm>
#include <optional>

// What a clerk's keys make of a box, worked out by the walks from the keys alone with their own
// table of what a box does to a key: never read back from the box, never through the program's
// own readers. After every key the box must show what the keys made (one of the outcomes the
// table allows, where it allows more than one); what the clerk meant is read from the keys' text.
namespace clerk {

// The characters a Chinese input mode types, as the clerk means them.
inline QString fold(const QString& text)
{
    QString out;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0xFF01 && u <= 0xFF5E) out += QChar(char16_t(u - 0xFEE0));
        else if (u == 0x3000) out += u' ';
        else if (u == 0x3002 || u == 0xFF61) out += u'.';
        else if (u == 0x2212) out += u'-';
        else out += c;
    }
    return out;
}

inline bool digit(QChar c) { return c >= u'0' && c <= u'9'; }
inline bool letter(QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// What the walk knows of a box: the kind its shared filter was given (a number with so many
// places, a code, free text) and the length the box takes; nothing else of the program's.
struct Box {
    // NoKeys: a box that takes no keys (read-only, and looking so): what is typed leaves its text
    // as it was; Backspace may empty a box a chooser fills.
    enum Class { Number, Code, Text, Plain, NoKeys } cls = Plain;
    int places = 4;
    bool placesKnown = true;   // a number of the open kind drops digits past five places, or none
    bool whole = false;
    bool wholeAtEnd = false;   // a whole-number cell takes a fraction in; the entry's end refuses it
    bool noMinus = false;
    bool percent = false;
    int maxLength = 32767;
    bool ownRules = false;     // a validator or mask of the box's own: any key may be refused
};

inline Box boxOf(const QLineEdit* e)
{
    Box b;
    b.maxLength = e->maxLength();
    b.ownRules = e->validator() || !e->inputMask().isEmpty();
    const int kind = ui::keyFilterKind(e);
    const int base = kind >= 20 ? kind - 20 : kind;
    if (base >= 2 && base <= 7) {
        b.cls = Box::Number;
        b.whole = base == 2;
        b.wholeAtEnd = kind == 22;
        b.places = base == 2 ? 0 : base == 7 ? 5 : base - 2;
        b.placesKnown = base != 7;
        b.noMinus = ui::keyFilterRefusesMinus(e);
        b.percent = e->property("qrPercent").toBool();
    } else if (base == 0) {
        b.cls = Box::Code;
    } else if (base == 1) {
        b.cls = Box::Text;
    }
    return b;
}

// What a text means as a figure, read the clerk's way: both keyboards' digits, a point or "。",
// a minus before it; commas before groups of three digits as thousands, a lone comma before one,
// two or four and more digits as the point. Unsure: a comma the walk will not guess at.
struct Reading {
    enum What { Empty, Figure, NoFigure, Unsure } what = Empty;
    Fixed value;
    int wholeDigits = 0;   // without the zeros before them
    int places = 0;        // as written, zeros at the end counted
    bool minus = false;
    bool fraction = false; // a digit other than 0 after the point, however far
};

inline Reading read(const QString& text)
{
    Reading r;
    QString t = fold(text).trimmed();
    if (t.isEmpty()) return r;
    r.what = Reading::NoFigure;
    if (t.startsWith(u'-')) {
        r.minus = true;
        t.remove(0, 1);
    }
    static const QRegularExpression form(QStringLiteral("^([0-9,]*)(\\.([0-9]*))?$"));
    const auto m = form.match(t);
    if (!m.hasMatch()) return r;
    QString whole = m.captured(1), fraction = m.captured(3);
    const bool point = m.capturedLength(2) > 0;
    if (whole.contains(u',')) {
        static const QRegularExpression grouped(QStringLiteral("^[1-9][0-9]{0,2}(,[0-9]{3})+$"));
        static const QRegularExpression decimal(QStringLiteral("^[0-9]+,([0-9]{1,2})$"));
        if (grouped.match(whole).hasMatch()) {
            whole.remove(u',');
        } else if (!point && decimal.match(whole).hasMatch()) {
            fraction = whole.section(u',', 1);
            whole = whole.section(u',', 0, 0);
        } else {
            r.what = Reading::Unsure;
            return r;
        }
    }
    if (whole.isEmpty() && fraction.isEmpty()) return r;
    QString significant = whole;
    while (significant.startsWith(u'0')) significant.remove(0, 1);
    r.wholeDigits = int(significant.size());
    r.places = int(fraction.size());
    r.what = Reading::Figure;
    QString f = fraction;
    while (f.endsWith(u'0')) f.chop(1);
    r.fraction = !f.isEmpty();
    // Within what the walk's figure type holds: beyond it only the verdict matters.
    if (r.wholeDigits <= 14) {
        if (f.size() <= 4) r.value = Fixed::fromString((r.minus ? "-" : "") + (whole.isEmpty() ? QStringLiteral("0") : whole)
                                                     + (f.isEmpty() ? QString() : "." + f));
    }
    return r;
}

// Whether a number box must take the text where the entry ends, must refuse it aloud, or may do
// either (a comma the walk does not guess at, trailing zeros past the places of the open kind).
enum class Verdict { Take, Refuse, Either };

inline Verdict verdict(const Reading& r, const Box& b)
{
    switch (r.what) {
    case Reading::Empty: return Verdict::Take;
    case Reading::NoFigure: return Verdict::Refuse;
    case Reading::Unsure: return Verdict::Either;
    case Reading::Figure: break;
    }
    if (r.wholeDigits > 14) return Verdict::Refuse;
    // A minus the walk knows the box refuses; elsewhere a cell's own column may refuse it too.
    if (r.minus && !r.value.isZero()) {
        if (b.noMinus) return Verdict::Refuse;
        if (verdict(Reading{r.what, Fixed() - r.value, r.wholeDigits, r.places, false, r.fraction}, b) == Verdict::Refuse) return Verdict::Refuse;
        return Verdict::Either;
    }
    if (r.minus && b.noMinus) return Verdict::Refuse;
    if (b.whole && r.fraction) return Verdict::Refuse;
    // A count beyond what a whole-number box counts in is the box's to judge.
    if (b.whole && r.wholeDigits > 9) return Verdict::Either;
    if (!b.whole && r.places > b.places) return b.placesKnown ? Verdict::Refuse : Verdict::Either;
    if (!b.whole && r.places > 4) return Verdict::Either;
    if (b.percent && (r.minus || r.value > Fixed(100))) return Verdict::Refuse;
    return Verdict::Take;
}

// Eight digits or more in a row with nothing but a sign before them, or eight or more after a
// point: a barcode, never a figure of a shop.
inline bool scanShaped(const QString& text)
{
    static const QRegularExpression shape(QStringLiteral("^[-+]?([0-9]{8,}|[0-9]*\\.[0-9]{8,})$"));
    return shape.match(fold(text).trimmed()).hasMatch();
}

// The text the keys made in one box: from what the box held as the entry began, each key
// applied by the table; where the table allows more than one outcome, each is kept until the box
// shows which.
class Keys {
public:
    explicit Keys(const QLineEdit* box, bool takesNoKeys = false) : m_box(boxOf(box))
    {
        if (takesNoKeys) m_box.cls = Box::NoKeys;
        State s{box->text(), box->cursorPosition(), 0, 0};
        if (box->hasSelectedText()) {
            s.selStart = box->selectionStart();
            s.selLength = int(box->selectedText().size());
        }
        m_states << s;
    }

    // A box opened on a key over what it shows, all of it selected (a grid cell's editor opened
    // by the first key typed at the cell): the keys start from that text, that key first.
    Keys(const QLineEdit* box, const QString& opened) : m_box(boxOf(box))
    {
        m_states << State{opened, int(opened.size()), 0, int(opened.size())};
    }

    const Box& box() const { return m_box; }
    // What the keys made (the first outcome still open).
    QString text() const { return m_states.first().text; }
    // A digit was dropped (past the places): the box's scan rule counts it as typed.
    bool droppedDigit() const { return m_states.first().droppedDigit; }

    // A character typed.
    void type(QChar raw)
    {
        QList<State> next;
        for (const State& s : std::as_const(m_states)) {
            const QChar key = m_box.cls == Box::Plain ? raw : fold(QString(raw)).at(0);
            QList<std::optional<QChar>> outs;   // nullopt: the key is dropped
            switch (m_box.cls) {
            case Box::Number:
                // Spaces around the text shift the places the box counts: either.
                if (letter(key) || key == u'\'') outs << std::nullopt;
                else if (!digit(key)) outs << std::optional(key);
                else if (s.text != s.text.trimmed() || (!m_box.placesKnown && pastPlaces(s, m_box.places)))
                    outs << std::optional(key) << std::nullopt;
                else if (pastPlaces(s, m_box.places)) outs << std::nullopt;
                else outs << std::optional(key);
                break;
            case Box::Code:
                if (digit(key)) outs << std::optional(key);
                else if (letter(key)) outs << std::optional(key) << std::optional(key.toUpper()) << std::nullopt;
                else outs << std::optional(key) << std::nullopt;
                break;
            case Box::Text:
                if (digit(key)) outs << std::optional(key);
                else if (letter(key)) outs << std::optional(key.toUpper());
                else outs << std::optional(key) << std::nullopt;
                break;
            case Box::Plain: outs << std::optional(key); break;
            case Box::NoKeys: outs << std::nullopt; break;
            }
            if (m_box.ownRules) outs << std::nullopt;
            for (const auto& o : outs) {
                State n = s;
                if (o && n.text.size() - n.selLength < m_box.maxLength) n.insert(*o);
                else if (digit(key)) n.droppedDigit = true;
                next << n;
            }
        }
        keep(next);
    }
    void type(const QString& text)
    {
        for (QChar c : text) type(c);
    }

    void backspace()
    {
        // A box that takes no keys may empty itself at Backspace, or keep what it holds.
        if (m_box.cls == Box::NoKeys) {
            State emptied = m_states.first();
            emptied.text.clear();
            emptied.cursor = emptied.selLength = emptied.selStart = 0;
            m_states = {m_states.first(), emptied};
            return;
        }
        for (State& s : m_states) {
            if (s.selLength) s.cut();
            else if (s.cursor > 0) {
                s.text.remove(s.cursor - 1, 1);
                --s.cursor;
            }
        }
    }
    void del()
    {
        if (m_box.cls == Box::NoKeys) return;
        for (State& s : m_states) {
            if (s.selLength) s.cut();
            else if (s.cursor < s.text.size()) s.text.remove(s.cursor, 1);
        }
    }
    void home() { moveTo(0); }
    void end() { moveTo(-1); }
    void selectAll()
    {
        if (m_box.cls == Box::NoKeys) return;
        for (State& s : m_states) {
            s.selStart = 0;
            s.selLength = int(s.text.size());
            s.cursor = s.selLength;
        }
    }
    // A click: the cursor goes where the box's layout puts it (a place, not a key); the text stays.
    void clicked() { m_sync = true; }
    // The mouse's paste or a drop pointed at the cursor: the selection goes, the cursor stays, and
    // what arrives is a paste there.
    void pointed()
    {
        for (State& s : m_states) s.selStart = s.selLength = 0;
    }

    // A paste of clip: refused (said aloud), the box is back to what it held; taken, it shows what
    // the clip made of the text, a number written plainly. Empty when the box did as the table says.
    QString pasted(const QString& clip, bool refused, const QLineEdit* after)
    {
        const State s = m_states.first();
        const bool plain = m_box.cls == Box::Plain;
        const QString t = plain ? clip : fold(clip).trimmed();
        State n = s;
        // Nothing left to paste leaves the box, its selection too, as it was.
        if (!t.isEmpty()) n.insert(t);
        if (m_box.cls == Box::Number) {
            // A percentage's range, a minus and a whole cell's fraction are judged where the entry ends, not at the paste.
            Box range = m_box;
            range.percent = false;
            range.noMinus = false;
            if (range.wholeAtEnd) {
                range.whole = false;
                range.places = 4;
                range.placesKnown = false;
            }
            Verdict v = verdict(read(n.text), range);
            // A box that takes no minus may refuse one at the paste already, "-0" too.
            if (m_box.noMinus && t.contains(u'-') && v == Verdict::Take) v = Verdict::Either;
            if (refused) return v == Verdict::Take && !t.isEmpty() && n.text.size() <= m_box.maxLength
                                 ? "a paste of \"" + clip + "\" making \"" + n.text + "\" refused"
                                 : QString();
            const Reading got = read(after->text()), want = read(n.text);
            if (v == Verdict::Refuse || got.what != Reading::Figure
                || (want.what == Reading::Figure && got.value != want.value))
                return "a paste of \"" + clip + "\" making \"" + n.text + "\", the box shows \"" + after->text() + "\"";
            m_states = {State{after->text(), after->cursorPosition(), 0, 0, s.droppedDigit}};
            return {};
        }
        bool plainKeys = !t.isEmpty();
        // Digits go into any code; letters into free text (a code may take none).
        for (QChar c : t) plainKeys = plainKeys && (digit(c) || (letter(c) && m_box.cls != Box::Code));
        if (refused) return plainKeys && n.text.size() <= m_box.maxLength && !m_box.ownRules
                                ? "a paste of \"" + clip + "\" refused"
                                : QString();
        const bool same = plain ? after->text() == n.text.left(m_box.maxLength)
                                                  : after->text().compare(n.text, Qt::CaseInsensitive) == 0;
        if (!same) return "a paste of \"" + clip + "\" making \"" + n.text + "\", the box shows \"" + after->text() + "\"";
        m_states = {State{after->text(), after->cursorPosition(), 0, 0, s.droppedDigit}};
        return {};
    }

    // Empty when the box shows what the keys made (one of the outcomes the table allows); else
    // the fault. The cursor and selection follow the box's (a click's place is its layout's).
    QString check(const QLineEdit* box)
    {
        QList<State> agree;
        for (const State& s : std::as_const(m_states))
            if (s.text == box->text()) agree << s;
        if (agree.isEmpty()) {
            QStringList made;
            for (const State& s : std::as_const(m_states)) made << "\"" + s.text + "\"";
            return "the keys made " + made.join(" or ") + ", the box shows \"" + box->text() + "\"";
        }
        m_states = {agree.first()};
        State& s = m_states.first();
        if (m_sync || s.cursor != box->cursorPosition() || s.selLength != int(box->selectedText().size())) {
            s.cursor = box->cursorPosition();
            s.selStart = box->hasSelectedText() ? box->selectionStart() : 0;
            s.selLength = int(box->selectedText().size());
            m_sync = false;
        }
        return {};
    }

private:
    struct State {
        QString text;
        int cursor = 0, selStart = 0, selLength = 0;
        bool droppedDigit = false;
        void cut()
        {
            text.remove(selStart, selLength);
            cursor = selStart;
            selLength = 0;
        }
        void insert(const QString& t)
        {
            if (selLength) cut();
            text.insert(cursor, t);
            cursor += int(t.size());
        }
    };

    // The digits after the point fill the places: a digit typed after the point is dropped.
    bool pastPlaces(const State& s, int places) const
    {
        if (m_box.whole || s.text.contains(u',')) return false;
        const int point = int(s.text.indexOf(u'.'));
        const int at = s.selLength ? s.selStart : s.cursor;
        if (point < 0 || at <= point) return false;
        return int(s.text.size()) - s.selLength - (point + 1) >= places;
    }

    void moveTo(int at)
    {
        for (State& s : m_states) {
            s.cursor = at < 0 ? int(s.text.size()) : at;
            s.selLength = 0;
            s.selStart = 0;
        }
    }

    void keep(const QList<State>& states)
    {
        m_states.clear();
        for (const State& s : states)
            if (std::none_of(m_states.begin(), m_states.end(), [&](const State& o) { return o.text == s.text; })) m_states << s;
    }

    Box m_box;
    QList<State> m_states;
    bool m_sync = false;
};

} // namespace clerk
