#pragma once
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <functional>

class QDateTimeEdit;

// The date box's typing rule apart from the box: a format's sections, and the keys of one entry
// read into them.
namespace ui::datetyping {

inline const QString kNoSuchDate = QStringLiteral("输入的日期不存在,请重新输入！");
inline const QString kNotWhole = QStringLiteral("输入的日期不完整,请重新输入！");
inline const QString kNotRead = QStringLiteral("输入的日期格式无法识别,请按年-月-日输入！");
inline const QDate kNoDate(1899, 12, 30);
inline const char* const kTypingName = "qrDateTyping";

// Keys of an entry besides digits and separators.
constexpr QChar kBack = u'\b';
constexpr QChar kDelete = u'\x7f';
constexpr QChar kClear = u'\x18';   // the selected section erased
constexpr QChar kTouch = u'\x01';   // the whole text erased

// The day the calendar of an empty box opens on.
std::function<QDate()>& todayFn();

inline bool isSeparator(QChar c) { return c == u'-' || c == u'/' || c == u'.' || c == u':' || c == u' '; }
inline bool isDateDigit(QChar c) { return c >= u'0' && c <= u'9'; }
inline bool isDateKind(QChar kind) { return kind == u'y' || kind == u'M' || kind == u'd'; }

// What a Chinese input mode types stands for what it looks like: full-width digits and signs,
// "。" a point, "、" a separator between the parts of a date.
QString folded(const QString& text);

// One number of a display format: its letter (y M d H m s) and how many digits it takes.
struct Section {
    QChar kind;
    int width;
};

// The sections of a format made of numbers and separators, and the literal text before each
// section and after the last. Empty for any other format (a month's name, AM/PM): Qt edits those.
bool sectionsOf(const QString& format, QList<Section>& sections, QStringList& literals);
// A section's digits for a value, as the format shows them.
QString sectionText(const Section& s, const QDateTime& t);
// A box that shows its lowest value as a blank text holds no date.
bool isBlank(const QDateTimeEdit* box);
// Where section i begins in the text, and the section a text position lies in.
int sectionStart(int i, const QList<Section>& sections, const QStringList& literals);
int sectionAt(int pos, const QList<Section>& sections, const QStringList& literals);

// The keys of one entry read from one section on: each section's digits and where the next one
// goes, as a clerk types into a date from left to right.
struct Entry {
    QList<Section> sections;
    QStringList literals;
    QStringList parts;          // each section's digits: typed, or the box's own
    QList<bool> typed;          // the section was typed or erased in
    int from = 0;               // the section the reading began in
    int at = 0;                 // the section being typed; past the last: every one is filled
    int offset = 0;             // where in that section's digits the next one goes
    int colonEnded = -1;        // the section a ':' ended
    bool fresh = true;          // the next digit starts the section anew
    bool justEnded = false;     // the section before ended by filling up: a separator is redundant
    bool blank = false;         // typed over nothing: untyped sections hold nothing
    bool touched = false;
    bool erased = false;        // Backspace or Delete inside: the digits are edits, not a whole date
    bool overflow = false;      // digits came after the last section
    bool wholeDay = false;      // a date typed whole without a time: the time is the box's own bound

    int count() const { return int(sections.size()); }
    bool complete() const { return at >= count(); }

    // One key: a digit, a separator, or kBack, kDelete, kClear, kTouch.
    void key(QChar c);
    bool endSection(bool filled);
    void digit(QChar c);
    void separator(QChar c);
    // Backspace (back) or Delete at the cursor, as in any text.
    void erase(bool back);

    bool allEmpty() const;
    bool anyTyped(bool dateParts) const;
    // Every part of the date typed, the year in full.
    bool wholeDate() const;
    // The cursor in the text that shows the entry, each part as wide as `widths` says.
    int cursor(const QList<int>& widths) const;
};

}
