#include "platform/db/Fixed.h"
#include "platform/db/FixedText.h"
#include "platform/db/Db.h"
#include "platform/db/Session.h"
#include "platform/db/NumberText.h"
#include <QRegularExpression>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace {
int64_t pow10(int n) { int64_t p = 1; while (n-- > 0) p *= 10; return p; }

// a / b rounded half away from zero; |a| and |b| stay below 2^126 here, so nothing wraps.
__int128 divRound(__int128 a, __int128 b)
{
    bool neg = (a < 0) != (b < 0);
    if (a < 0) a = -a;
    if (b < 0) b = -b;
    __int128 q = a / b;
    if (2 * (a % b) >= b) ++q;
    return neg ? -q : q;
}

int64_t narrowed(__int128 v)
{
    if (v > INT64_MAX || v < INT64_MIN) throw FixedOverflow();
    return int64_t(v);
}
}

void Fixed::overflow() { throw FixedOverflow(); }

double nearestDouble(Fixed f)
{
    // Below 2^53 both operands are exact and the division rounds once; above, the decimal text
    // is read, rounded once (60000000000100 is kept as it is, not as …099.9922).
    constexpr int64_t exact = int64_t(1) << 53;
    if (f.raw() > -exact && f.raw() < exact) return double(f.raw()) / Fixed::Scale;
    const QByteArray text = f.toString(4).toLatin1();
    double d = 0;
    std::from_chars(text.constData(), text.constData() + text.size(), d);
    return d;
}

bool Fixed::storable() const
{
    if (!fitsColumn()) return false;
    // SQLite keeps a REAL: what it gives back is the double nearest the figure. PostgreSQL keeps
    // it exactly, but both engines keep one limit, so a figure one takes the other takes too.
    if (!db::opened()) return true;
    // Fifteen significant digits always come back from the nearest double (every figure bound
    // passes here, so the text round trip is kept for the larger ones).
    constexpr int64_t fifteenDigits = 1000000000000000LL;
    if (m_raw > -fifteenDigits && m_raw < fifteenDigits) return true;
    return fromDouble(nearestDouble(*this)) == *this;
}

Fixed Fixed::fromDouble(double d)
{
    // Nothing the type cannot hold is read as 0: a sum beyond it (or no number at all) refuses.
    if (!std::isfinite(d) || std::fabs(d) >= 1e15) overflow();
    // The double nearest a figure of four places (what a stored figure reads as) is that figure:
    // below 10^11 the text would give it back too.
    if (std::fabs(d) < 1e11) {
        const int64_t raw = std::llround(d * Scale);
        if (double(raw) / Scale == d) return fromRaw(raw);
    }
    // Through the six-place decimal text (five places kept, the fifth rounded half away from
    // zero), so that 0.1 + 0.2 style noise never shifts a place. The text is made on the stack:
    // the amounts of every row read pass here.
    char buf[64];
    const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, std::fabs(d), std::chars_format::fixed, 6);
    const char* dot = r.ec == std::errc() ? std::find(buf, r.ptr, '.') : nullptr;
    if (!dot || dot == r.ptr || r.ptr - dot != 7) overflow();
    int64_t whole = 0;
    for (const char* p = buf; p < dot; ++p) whole = whole * 10 + (*p - '0');
    int64_t five = 0;
    for (const char* p = dot + 1; p < dot + 6; ++p) five = five * 10 + (*p - '0');
    const int64_t v = narrowed(__int128(whole) * Scale + (five + 5) / 10);
    return fromRaw(d < 0 ? -v : v);
}

Fixed Fixed::fromString(const QString& text, bool* ok)
{
    bool read = false;
    const QString s = numtext::plain(text, &read);
    if (!read) {
        if (ok) *ok = false;
        return Fixed();
    }
    return fromPlainText(s, ok);
}

Fixed Fixed::fromDatabaseText(const QString& text)
{
    // PostgreSQL hands a numeric over as its decimal text: read exactly, a figure of more whole
    // places than a column keeps included; only one the type cannot hold refuses.
    static const QRegularExpression plainDecimal(QStringLiteral("^\\s*[+-]?\\d+(\\.\\d*)?\\s*$"));
    if (plainDecimal.match(text).hasMatch()) return fromPlainText(text.trimmed(), nullptr, true);
    return fromString(text);
}

Fixed Fixed::fromGroupedText(const QString& text, bool* ok) { return fromString(text, ok); }

Fixed Fixed::fromPlainText(const QString& text, bool* ok, bool wide)
{
    QString s = text;
    bool neg = false;
    if (s.startsWith('-')) { neg = true; s.remove(0, 1); }
    else if (s.startsWith('+')) s.remove(0, 1);
    int dot = s.indexOf('.');
    QString ip = dot < 0 ? s : s.left(dot);
    QString fp = dot < 0 ? QString() : s.mid(dot + 1);
    auto allDigits = [](const QString& t) {
        for (QChar c : t) if (!c.isDigit() || c.unicode() > '9') return false;
        return true;
    };
    if ((ip.isEmpty() && fp.isEmpty()) || !allDigits(ip) || !allDigits(fp)) {
        // Scientific notation and the like: let the double parser try, within the range.
        bool dok = false;
        const double d = s.toDouble(&dok);
        dok = dok && std::isfinite(d) && std::fabs(d) < 1e14;
        if (ok) *ok = dok;
        return dok ? fromString(QString::number(d, 'f', 6)) : Fixed();
    }
    while (ip.size() > 1 && ip.startsWith('0')) ip.remove(0, 1);
    // Fourteen whole places are what four decimals leave in 64 bits: more is no number here.
    // A database value is read as it is, whatever its places, or refused.
    if (wide && ip.size() > 15) overflow();
    if (!wide && ip.size() > 14) {
        if (ok) *ok = false;
        return Fixed();
    }
    __int128 v = 0;
    for (QChar c : ip) v = v * 10 + (c.unicode() - '0');
    int64_t frac = 0;
    int places = 0;
    for (QChar c : fp) {
        if (places == 5) break;
        frac = frac * 10 + (c.unicode() - '0');
        ++places;
    }
    while (places < 5) { frac *= 10; ++places; }
    // frac has five places: round the fifth half away from zero
    int64_t four = (frac + 5) / 10;
    v = v * Scale + four;
    if (ok) *ok = true;
    return fromRaw(narrowed(neg ? -v : v));
}

Fixed Fixed::fromVariant(const QVariant& v)
{
    if (!v.isValid() || v.isNull()) return Fixed();
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return fromDouble(v.toDouble());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return fromRaw(narrowed(__int128(v.toLongLong()) * Scale));
    default:
        if (v.canConvert<Fixed>() && v.typeId() == qMetaTypeId<Fixed>()) return v.value<Fixed>();
        return fromDatabaseText(v.toString());
    }
}

QVariant Fixed::toVariant() const { return db::bindFixed(*this); }

Fixed Fixed::rounded(int decimals) const
{
    if (decimals >= 4) return *this;
    if (decimals < 0) decimals = 0;
    int64_t unit = pow10(4 - decimals);
    return fromRaw(narrowed(divRound(m_raw, unit) * unit));
}

Fixed Fixed::truncated(int decimals) const
{
    if (decimals >= 4) return *this;
    if (decimals < 0) decimals = 0;
    int64_t unit = pow10(4 - decimals);
    return fromRaw(m_raw / unit * unit);
}

QString Fixed::toString(int decimals) const
{
    QString out;
    appendFixed(out, *this, decimals);
    return out;
}

QString Fixed::format(const QString& fmtIn) const
{
    QString fmt = fmtIn.trimmed();
    bool thousands = fmt.contains(',');
    int dot = fmt.indexOf('.');
    QString decPart = dot < 0 ? QString() : fmt.mid(dot + 1);
    int required = 0, optional = 0;
    for (QChar c : decPart) {
        if (c == '0') ++required;
        else if (c == '#') ++optional;
    }
    int places = qMin(4, required + optional);
    QString s = toString(places);
    bool neg = s.startsWith('-');
    if (neg) s.remove(0, 1);
    int sdot = s.indexOf('.');
    QString ip = sdot < 0 ? s : s.left(sdot);
    QString fp = sdot < 0 ? QString() : s.mid(sdot + 1);
    while (fp.size() > required && fp.endsWith('0')) fp.chop(1);
    // An amount below one keeps its leading zero whatever the format: ".00" and "#.##" show 0.5
    // as "0.50" and "0.5", as the shop's own formats do.
    if (thousands && ip.size() > 3) {
        for (int i = ip.size() - 3; i > 0; i -= 3) ip.insert(i, ',');
    }
    QString out = fp.isEmpty() ? ip : ip + '.' + fp;
    bool allZero = rounded(places).isZero();
    return neg && !allZero ? '-' + out : out;
}

Fixed Fixed::operator*(Fixed o) const
{
    return fromRaw(narrowed(divRound(__int128(m_raw) * o.m_raw, Scale)));
}

Fixed Fixed::operator/(Fixed o) const
{
    if (o.m_raw == 0) throw std::domain_error("division by zero");
    return fromRaw(narrowed(divRound(__int128(m_raw) * Scale, o.m_raw)));
}
