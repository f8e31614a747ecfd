#pragma once
#include "platform/db/Fixed.h"
#include "platform/ui/GridColumn.h"
#include "platform/ui/GridKeys.h"
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

// The lines a LineGrid shows. The grid reads and writes its lines only through a source, by line
// and declared column; a window that holds its lines as typed values hands them to the grid as
// TypedLines, so that what a cell shows is always computed from the line and what the user types
// goes into the line through the column's own rule.
namespace ui {

// What became of text typed or set into a cell.
struct Taken {
    bool changed = false;           // the line took it
    QString refusal;                // why it was refused (the line unchanged); empty otherwise
};

class LineSource {
public:
    virtual ~LineSource() = default;
    virtual int count() const = 0;
    virtual void insert(int at, int n) = 0;           // n empty lines before line at
    virtual void remove(int at, int n) = 0;
    virtual QString text(int line, int column) const = 0;
    virtual Taken take(int line, int column, const QString& text) = 0;
    // The value of a numeric cell (0 for an empty one); what footers, sums and exports use.
    virtual Fixed number(int line, int column) const = 0;
    virtual QVariant key(int line) const = 0;         // a saved line's key; null for a new one
    virtual void setKey(int line, const QVariant& key) = 0;
    virtual bool isEmpty(int line) const = 0;
};

// The message of a number that cannot be taken.
inline QString notANumber(const QString& text) { return "\"" + text + "\" 不是有效的数字,请重新输入！"; }
// The message of a number written right that is larger than its column keeps, quoting it as
// typed.
inline QString tooLarge(const QString& text) { return "\"" + text + "\" 数值超出范围,请重新输入！"; }
// The same for a typed figure too large for the column that keeps it (or for the line's or
// header's columns it would leave), zeros before it aside.
QString tooLargeForColumn(const QString& typed);
// Text that is a number, only with more whole places than a figure column keeps.
bool beyondColumnPlaces(const QString& text);

// A number written right but beyond what a figure column keeps is too large; anything else that
// cannot be read is no number.
// plain: the text as read (full width folded, separators as the shop writes them); shown: as
// typed, the words quote it.
inline QString tooLargeOrNoNumber(const QString& plain, const QString& shown)
{
    return beyondColumnPlaces(plain) ? tooLarge(shown) : notANumber(shown);
}

// Typed text as a number: trimmed, empty is 0; nullopt for text that is no number or is too large.
inline std::optional<Fixed> typedNumber(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return Fixed();
    bool ok = false;
    const Fixed f = Fixed::fromString(t, &ok);
    return ok ? std::optional<Fixed>(f) : std::nullopt;
}

// A column's take of a number: typed text through set; text that is no number is refused, the
// line unchanged.
template <class Line>
std::function<QString(Line&, const QString&)> takeNumber(std::function<void(Line&, Fixed)> set)
{
    return [set = std::move(set)](Line& l, const QString& t) {
        const auto v = typedNumber(t);
        if (!v) return beyondColumnPlaces(t) ? tooLargeForColumn(t) : notANumber(t.trimmed());
        set(l, *v);
        return QString();
    };
}

// One column of typed lines: how the grid shows it (field, caption, kind, width ...), the text a
// line shows in it, and how edited text goes into the line.
template <class Line>
struct LineColumn {
    GridColumn grid;
    std::function<QString(const Line&)> show;
    // Takes edited text into the line: empty when taken, else the refusal, the line unchanged.
    // A column without it is read-only.
    std::function<QString(Line&, const QString&)> take;
    // Numeric columns: the value the text shows.
    std::function<Fixed(const Line&)> number;
};

// A text member, taken trimmed.
template <class Line>
LineColumn<Line> textColumn(GridColumn grid, QString Line::*member)
{
    LineColumn<Line> c{.grid = grid, .show = [member](const Line& l) { return l.*member; }};
    if (!grid.readOnly)
        c.take = [member](Line& l, const QString& t) {
            l.*member = t.trimmed();
            return QString();
        };
    return c;
}

// A number member shown through format; typed text that is no number is refused.
template <class Line>
LineColumn<Line> numberColumn(GridColumn grid, Fixed Line::*member, std::function<QString(Fixed)> format)
{
    LineColumn<Line> c{.grid = grid,
                       .show = [member, format](const Line& l) { return format(l.*member); },
                       .number = [member](const Line& l) { return l.*member; }};
    if (!grid.readOnly) c.take = takeNumber<Line>([member](Line& l, Fixed v) { l.*member = v; });
    return c;
}

// Lines of type Line held by the window (a document's own list) and shown by a grid through
// columns. The window changes the list as it likes and then tells the grid (LineGrid::linesChanged).
template <class Line>
class TypedLines : public LineSource {
public:
    using Columns = QList<LineColumn<Line>>;
    // key reads and writes a saved line's key; empty: lines have none.
    struct Keys {
        std::function<QVariant(const Line&)> get;
        std::function<void(Line&, const QVariant&)> set;
    };

    TypedLines(QList<Line>* lines, Columns columns, Keys keys = {})
        : m_lines(lines), m_columns(std::move(columns)), m_keys(std::move(keys))
    {
    }

    QList<GridColumn> gridColumns() const
    {
        QList<GridColumn> out;
        for (const auto& c : m_columns) {
            GridColumn g = c.grid;
            g.readOnly = g.readOnly || !c.take;
            out << g;
        }
        return out;
    }
    const Columns& columns() const { return m_columns; }
    // While locked, typed text is neither taken nor refused (a browsed or audited document).
    void setLocked(std::function<bool()> locked) { m_locked = std::move(locked); }

    int count() const override { return int(m_lines->size()); }
    void insert(int at, int n) override
    {
        for (int i = 0; i < n; ++i) m_lines->insert(at, Line{});
    }
    void remove(int at, int n) override { m_lines->remove(at, n); }
    QString text(int line, int column) const override
    {
        const auto& c = m_columns.at(column);
        return c.show ? c.show(m_lines->at(line)) : QString();
    }
    Taken take(int line, int column, const QString& text) override
    {
        const auto& c = m_columns.at(column);
        if (!c.take || (m_locked && m_locked())) return {};
        const QString why = c.take((*m_lines)[line], text);
        return {.changed = why.isEmpty(), .refusal = why};
    }
    Fixed number(int line, int column) const override
    {
        const auto& c = m_columns.at(column);
        return c.number ? c.number(m_lines->at(line)) : Fixed();
    }
    QVariant key(int line) const override { return m_keys.get ? m_keys.get(m_lines->at(line)) : QVariant(); }
    void setKey(int line, const QVariant& key) override
    {
        if (m_keys.set) m_keys.set((*m_lines)[line], key);
    }
    bool isEmpty(int line) const override
    {
        for (int c = 0; c < m_columns.size(); ++c)
            if (!text(line, c).trimmed().isEmpty()) return false;
        return true;
    }

private:
    QList<Line>* m_lines;
    Columns m_columns;
    Keys m_keys;
    std::function<bool()> m_locked;
};

}
