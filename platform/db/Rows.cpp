#include "platform/db/Db.h"
#include <QSqlField>
#include <QSqlResult>
#include <libpq-fe.h>
#include <optional>

namespace db {

namespace {

int significantDigits(Fixed f)
{
    uint64_t a = f.raw() < 0 ? 0 - uint64_t(f.raw()) : uint64_t(f.raw());
    for (int places = 0; places < 4 && a != 0 && a % 10 == 0; ++places) a /= 10;
    int digits = 1;
    while (a >= 10) { a /= 10; ++digits; }
    return digits;
}

bool plainDecimal(const QString& t)
{
    int i = t.startsWith(u'-') ? 1 : 0;
    bool digit = false, dot = false;
    for (; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c == u'.' && !dot) dot = true;
        else if (c >= u'0' && c <= u'9') digit = true;
        else return false;
    }
    return digit;
}

// A figure's text without the zeros its column's scale adds ("12.3500" is 12.35).
QString withoutTrailingZeros(QString t)
{
    if (!t.contains(u'.')) return t;
    while (t.endsWith(u'0')) t.chop(1);
    if (t.endsWith(u'.')) t.chop(1);
    return t;
}

// A figure handed on as a double when that double reads back as it: through Fixed, and, for
// one of four places, as its own text (up to fifteen digits). Its text otherwise.
QVariant handedOn(Fixed f, double d, bool ownText, const QString& text)
{
    if (Fixed::fromDouble(d) == f && (!ownText || significantDigits(f) <= 15)) return d;
    return withoutTrailingZeros(text);
}

// The common figure read in one pass, as the slower reading below would hand it on: at most ten
// whole digits and four places (zeros after them aside). The double nearest to it reads back as
// it through Fixed (within a millionth at that size), so that double goes on. Nothing otherwise.
std::optional<double> plainFigure(const QString& t)
{
    static constexpr double kTens[] = {1, 10, 100, 1000, 10000};
    const QChar* p = t.constData();
    const QChar* const end = p + t.size();
    const auto digit = [](QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; };
    const bool negative = p < end && *p == u'-';
    if (negative) ++p;
    int64_t m = 0;
    int whole = 0;
    for (; p < end && digit(*p); ++p) {
        if (++whole > 10) return std::nullopt;
        m = m * 10 + (p->unicode() - u'0');
    }
    int places = 0;
    if (p < end) {
        if (*p != u'.') return std::nullopt;
        ++p;
        const QChar* last = end;
        while (last > p && *(last - 1) == u'0') --last;
        if (last - p > 4) return std::nullopt;
        for (const QChar* q = p; q < end; ++q)
            if (!digit(*q)) return std::nullopt;
        if (whole == 0 && end == p) return std::nullopt;
        for (; p < last; ++p, ++places) m = m * 10 + (p->unicode() - u'0');
    } else if (whole == 0) {
        return std::nullopt;
    }
    const double d = double(m) / kTens[places];
    return negative ? -d : d;
}

// A numeric field's value as the engine gave it: PostgreSQL hands its decimal text over. One of
// more places (a quotient) goes on as the double the driver would have made of it, where that
// reads as the same figure.
QVariant figureOf(const QVariant& v)
{
    if (v.typeId() == QMetaType::QString)
        if (const std::optional<double> d = plainFigure(*static_cast<const QString*>(v.constData()))) return *d;
    const QString t = v.toString();
    if (!plainDecimal(t)) return v;
    try {
        const qsizetype dot = t.indexOf(u'.');
        const bool fourPlaces = dot < 0 || withoutTrailingZeros(t).size() - dot <= 5;
        return handedOn(Fixed::fromVariant(v), t.toDouble(), fourPlaces, t);
    } catch (const FixedOverflow&) {
        // Beyond the fixed-point type (a sum of sums): a reader that takes it as a figure refuses.
        return withoutTrailingZeros(t);
    }
}

// The statement's fields as the driver describes them. The query's own record() also converts
// every value of the row it stands on (a date through the local zone) to hand it along.
QSqlRecord fieldsOf(const QSqlQuery& q)
{
    struct Described : QSqlResult {
        using QSqlResult::record;
    };
    QSqlRecord (QSqlResult::*const fields)() const = &Described::record;
    return q.result() ? (q.result()->*fields)() : q.record();
}

}

QVariant figureValue(Fixed f) { return handedOn(f, nearestDouble(f), true, f.toString(4)); }

Rows::Rows(QSqlQuery&& q) : m_own(std::move(q)), m_q(&*m_own) {}

Rows::Rows(QSqlQuery& kept) : m_q(&kept) {}

Rows::Rows(Rows&& o) noexcept { *this = std::move(o); }

Rows& Rows::operator=(Rows&& o) noexcept
{
    if (this == &o) return *this;
    const bool owned = o.m_own.has_value();
    m_own = std::move(o.m_own);
    m_q = owned ? &*m_own : o.m_q;
    m_fields = std::move(o.m_fields);
    m_figures = std::move(o.m_figures);
    o.m_own.reset();
    return *this;
}

namespace {
// Which columns of a PostgreSQL result hold figures, from its description (the types the driver
// reads as doubles: numeric, real, double precision); nullopt on another engine. Asked of every
// result a desk reads, where the driver's record would make all its fields anew.
std::optional<std::vector<bool>> pgFigures(const QSqlQuery& q)
{
    const QSqlResult* r = q.result();
    if (!r) return std::nullopt;
    const QVariant h = r->handle();
    if (!h.isValid() || (qstrcmp(h.typeName(), "PGresult*") != 0 && qstrcmp(h.typeName(), "pg_result*") != 0))
        return std::nullopt;
    const PGresult* res = *static_cast<PGresult* const*>(h.constData());
    if (!res) return std::nullopt;
    std::vector<bool> figures(size_t(std::max(0, PQnfields(res))));
    for (size_t f = 0; f < figures.size(); ++f) {
        constexpr Oid numeric = 1700, real = 700, doublePrecision = 701;
        const Oid type = PQftype(res, int(f));
        figures[f] = type == numeric || type == real || type == doublePrecision;
    }
    return figures;
}
}

bool Rows::isFigure(int i) const
{
    // Asked for every text a row holds: the columns' types taken once.
    if (m_figures.empty()) {
        if (std::optional<std::vector<bool>> pg = pgFigures(*m_q)) {
            m_figures = std::move(*pg);
        } else {
            if (!m_fields) m_fields = fieldsOf(*m_q);
            m_figures.assign(size_t(m_fields->count()), false);
            for (int f = 0; f < m_fields->count(); ++f)
                m_figures[size_t(f)] = m_fields->field(f).metaType().id() == QMetaType::Double;
        }
    }
    return i >= 0 && size_t(i) < m_figures.size() && m_figures[size_t(i)];
}

QVariant Rows::value(int i) const
{
    QVariant v = m_q->value(i);
    if (v.typeId() != QMetaType::QString || !isFigure(i)) return v;
    return figureOf(v);
}

QVariant Rows::value(const QString& name) const
{
    if (!m_fields) m_fields = fieldsOf(*m_q);
    const int i = m_fields->indexOf(name);
    return i < 0 ? m_q->value(name) : value(i);
}

QSqlRecord Rows::record() const
{
    if (!m_q->isValid()) return m_q->record();
    // The fields as read once, their values this row's: the driver builds every field anew from
    // the result's description at each call, which costs more than the values of a wide row.
    if (!m_fields) m_fields = fieldsOf(*m_q);
    QSqlRecord r = *m_fields;
    for (int i = 0; i < r.count(); ++i) r.setValue(i, value(i));
    return r;
}

}
