#include "platform/db/Db.h"
#include "platform/db/DbDetail.h"
#include <QSqlField>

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

// A numeric field's value as the engine gave it: PostgreSQL hands its decimal text over. One of
// more places (a quotient) goes on as the double the driver would have made of it, where that
// reads as the same figure.
QVariant figureOf(const QVariant& v)
{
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
    o.m_own.reset();
    return *this;
}

bool Rows::isFigure(int i) const
{
    if (!m_fields) m_fields = m_q->record();
    return i >= 0 && i < m_fields->count() && m_fields->field(i).metaType().id() == QMetaType::Double;
}

QVariant Rows::value(int i) const
{
    QVariant v = m_q->value(i);
    if (v.typeId() != QMetaType::QString || !isFigure(i)) return v;
    return figureOf(v);
}

QVariant Rows::value(const QString& name) const
{
    if (!m_fields) m_fields = m_q->record();
    const int i = m_fields->indexOf(name);
    return i < 0 ? m_q->value(name) : value(i);
}

QSqlRecord Rows::record() const
{
    QSqlRecord r = m_q->record();
    for (int i = 0; i < r.count(); ++i) {
        const QVariant v = r.value(i);
        if (v.typeId() == QMetaType::QString && r.field(i).metaType().id() == QMetaType::Double) r.setValue(i, figureOf(v));
    }
    return r;
}

}
