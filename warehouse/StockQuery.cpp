/*
 * Composes the statement that lists stock rows with goods data and unit columns, and turns base
 * quantities into texts that mix a goods item's units. The statement is left for the caller to
 * run, whereas category names and units are read from the database on the spot.
 * fullUnitQuantities() gathers the units of all codes in batches before it hands each quantity to
 * spelled(), so a long list costs a few queries rather than one per row.
 */
#include "warehouse/StockQuery.h"
#include "core/powerCK.h"
#include <QSqlRecord>
#include <algorithm>

namespace warehouse {

QString goodsCategoryName(const QString& code)
{
    if (code.trimmed().isEmpty()) return {};
    return db::text(db::scalar("select codename from baseMats_lb where codeno = :c", {{"c", code.trimmed()}}));
}


db::Stmt stockQueryStatement(const StockQueryCriteria& c)
{
    // A copy, so the barcode condition and its bound value join the caller's filter without
    // changing the criteria. The caller's own parameters must not use the name sq_barcode.
    SqlFragment where = c.where;
    // A test with exists, not a join, keeps one row per stock row. It matches any unit, so the
    // barcode column shown may differ from the one searched.
    if (!c.barcode.trimmed().isEmpty())
        where &= SqlFragment("exists (select 1 from basemats_unit x where x.matno = b.matno and x.barcode = :sq_barcode)",
                             {{"sq_barcode", c.barcode.trimmed()}});
    // The base unit's row, or the purchase unit's where it is to be shown; a goods item without
    // a purchase unit repeats its base unit at rate 1.
    const QString unit = c.purchaseUnits ? QStringLiteral("u.mark = '1' and u.iscg = '1'") : QStringLiteral("u.mark = '0'");
    // Quantity is divided and price multiplied by the same rate, so their product stays: 24 at 2
    // with rate 12 becomes 2 at 24.
    const QString cg = c.purchaseUnits ? QStringLiteral("coalesce(u.unit, b.unit) as cgUnit, coalesce(u.hsl, 1) as hsl, "
                                                        "a.num / coalesce(u.hsl, 1) as cgnum, a.price * coalesce(u.hsl, 1) as cgPrice")
                                       : QStringLiteral("b.unit as cgUnit, 1 as hsl, a.num as cgnum, a.price as cgPrice");
    // The unit condition stands inside the joined select; in the outer where it would drop goods
    // that have no such unit row.
    return {.sql = "select a.storeno, s.storename, a.matno as MatNo, b.matname as MatName, b.gg as GG, b.Colorid as ColorID, "
                   "b.unit as Unit, a.num, a.price as Price, a.alMoney, " + cg + ", u.barcode, c.codeno as Lb, "
                   "c.codeName as LbName, b.price as xsprice, b.cbprice, b.pfprice, b.pfprice2, b.pfprice3 "
                   "from mat_kc a join basemats b on b.matno = a.matno join basemats_lb c on c.codeno = b.xiaolb "
                   "join basestore s on s.storeno = a.storeno left join (select * from basemats_unit u where " + unit
                + ") u on u.matno = a.matno" + (where.isEmpty() ? QString() : " where " + where.sql)
                + " order by a.matno, a.storeno",
            .params = where.params};
}

namespace {
struct UnitRate {
    QString unit;
    Fixed hsl;
};

// Takes whole counts from the largest unit down and leaves the rest to the base unit: 27 with
// rates 12 and 1 gives 2 of the first and 3 of the base. The sign is set aside and put once in
// front.
QString spelled(QList<UnitRate> units, Fixed qty)
{
    std::sort(units.begin(), units.end(), [](const UnitRate& a, const UnitRate& b) { return a.hsl > b.hsl; });
    const bool negative = qty.isNegative();
    Fixed left = negative ? -qty : qty;
    QString out;
    QString base;
    for (const UnitRate& u : units) {
        // Must come before the skip below, which passes over the base unit too. That skip also
        // keeps a zero rate away from the division.
        if (u.hsl == Fixed(1) && base.isEmpty()) base = u.unit;
        if (u.hsl <= Fixed(1)) continue;
        Fixed n = (left / u.hsl).truncated(0);
        // For example 29999 / 30000 rounds to 1.0000, but one whole unit would exceed what is
        // left, so the count drops to 0.
        if (n * u.hsl > left) n -= Fixed(1);   // the quotient was rounded up to four places
        if (n <= Fixed()) continue;
        out += n.toString(0) + u.unit;
        left -= n * u.hsl;
    }
    // An exact multiple ends without a base part, while a zero quantity still prints "0" and the
    // base unit.
    if (!left.isZero() || out.isEmpty()) out += left.format("0.####") + base;
    return negative ? "-" + out : out;
}
}

QHash<QString, QString> fullUnitQuantities(const QList<QPair<QString, Fixed>>& quantities)
{
    QHash<QString, QList<UnitRate>> units;
    QStringList codes;
    for (const auto& q : quantities) codes << q.first.trimmed();
    codes.removeDuplicates();
    // Each batch binds at most 200 codes and starts again at :u0 with fresh marks and parameters;
    // 450 codes take three queries, an empty list none.
    for (qsizetype from = 0; from < codes.size(); from += 200) {
        QStringList marks;
        db::Params p;
        for (qsizetype i = from; i < std::min(codes.size(), from + 200); ++i) {
            marks << ":u" + QString::number(i - from);
            p.insert("u" + QString::number(i - from), codes[i]);
        }
        for (const QSqlRecord& r : db::records("select matno, unit, hsl from basemats_unit where flag = '0' and matno in ("
                                                   + marks.join(", ") + ")",
                                               p))
            units[db::text(r.value(0)).toLower()] << UnitRate{.unit = db::text(r.value(1)), .hsl = Fixed::fromVariant(r.value(2))};
    }
    QHash<QString, QString> out;
    // Units are looked up by the trimmed, lower-cased code, but the key keeps the code as given,
    // so callers must build it with toString(4) and without trimming.
    for (const auto& q : quantities)
        out.insert(q.first + "|" + q.second.toString(4), spelled(units.value(q.first.trimmed().toLower()), q.second));
    return out;
}

bool maySeeStockPrices(const QString& empCode)
{
    // Admin passes before any rights lookup. Case and outer blanks are ignored here, whereas
    // CheckPower gets the code unchanged.
    return empCode.trimmed().compare(QLatin1String("Admin"), Qt::CaseInsensitive) == 0
        || CheckPower(empCode, "frmMat_kcQ", QStringLiteral("APriceNo"));
}

}
