#pragma once
#include <QString>
#include <QVariant>
#include <cstdint>
#include <compare>
#include <stdexcept>

// A result that 64 bits of ten-thousandths cannot hold exactly: refused, never wrapped.
class FixedOverflow : public std::overflow_error {
public:
    FixedOverflow() : std::overflow_error("figure beyond what the fixed-point type holds") {}
};

// Money, prices and quantities: a 64-bit integer of ten-thousandths, so that totals,
// discounts, change and card balances add up exactly.
class Fixed {
public:
    static constexpr int64_t Scale = 10000;
    static constexpr int64_t ColumnLimit = 100000000000000LL * Scale;
    constexpr Fixed() = default;
    constexpr Fixed(int units) : m_raw(int64_t(units) * Scale) {}
    static constexpr Fixed fromRaw(int64_t raw) { Fixed f; f.m_raw = raw; return f; }
    // A database double, to four places; throws FixedOverflow for one the type cannot hold
    // (nothing is read as 0 without a word).
    static Fixed fromDouble(double d);
    // Exact for decimal text a person typed; false in *ok for anything that is not a number.
    // A single comma is the decimal point ("12,50" is 12.5); more commas, or a comma beside a
    // point, make the text no number.
    static Fixed fromString(const QString& s, bool* ok = nullptr);
    // Text from a file or a report, where commas group the thousands ("1,234.50").
    static Fixed fromGroupedText(const QString& s, bool* ok = nullptr);
    // A database value (double, integer, decimal text, NULL as zero), exact; throws
    // FixedOverflow for one the type cannot hold. Text that is no number is 0.
    static Fixed fromVariant(const QVariant& v);

    constexpr int64_t raw() const { return m_raw; }
    double toDouble() const { return double(m_raw) / Scale; }
    // The bound value for SQL.
    QVariant toVariant() const;

    // Half away from zero, the one rounding of the system.
    Fixed rounded(int decimals) const;
    Fixed truncated(int decimals) const;
    // Plain text with exactly `decimals` places after rounding ("12.30").
    QString toString(int decimals = 4) const;
    // Display formats of the system: "0", "0.#", "0.####", ".00", "#,0.##".
    QString format(const QString& fmt) const;

    bool isZero() const { return m_raw == 0; }
    // What an amount, price or quantity column (numeric(18,4)) keeps: fourteen whole places.
    bool fitsColumn() const { return m_raw > -ColumnLimit && m_raw < ColumnLimit; }
    // fitsColumn, and the open database gives it back as it was: SQLite keeps a REAL, which
    // holds fewer than sixteen digits (a fourteen-digit price with four places is not kept).
    // Every figure bound is checked so (db::checkFigure).
    bool storable() const;
    bool isNegative() const { return m_raw < 0; }
    Fixed abs() const { return m_raw < 0 ? -*this : *this; }

    // Every operation gives the exact result (the product and quotient rounded to four places)
    // or throws FixedOverflow.
    Fixed operator-() const
    {
        if (m_raw == INT64_MIN) overflow();
        return fromRaw(-m_raw);
    }
    Fixed operator+(Fixed o) const
    {
        int64_t r;
        if (__builtin_add_overflow(m_raw, o.m_raw, &r)) overflow();
        return fromRaw(r);
    }
    Fixed operator-(Fixed o) const
    {
        int64_t r;
        if (__builtin_sub_overflow(m_raw, o.m_raw, &r)) overflow();
        return fromRaw(r);
    }
    Fixed operator*(Fixed o) const;   // rounded to four places
    Fixed operator/(Fixed o) const;   // rounded to four places; throws std::domain_error on zero
    Fixed& operator+=(Fixed o) { return *this = *this + o; }
    Fixed& operator-=(Fixed o) { return *this = *this - o; }
    auto operator<=>(const Fixed&) const = default;

private:
    [[noreturn]] static void overflow();
    // wide: a database value, read whatever its whole places, or refused (FixedOverflow).
    static Fixed fromPlainText(const QString& s, bool* ok, bool wide = false);
    static Fixed fromDatabaseText(const QString& s);
    int64_t m_raw = 0;
};

Q_DECLARE_METATYPE(Fixed)

// The double nearest the figure, rounded once: what SQLite's REAL keeps of it, and what the
// engines' drivers read back. (Fixed::toDouble rounds twice above 2^53 ten-thousandths.)
double nearestDouble(Fixed f);
