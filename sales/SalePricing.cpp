/*
 * Prices goods lines for a member from the goods, unit, sales and stock tables. priceLine finds
 * the goods in the operator's categories, settles the unit, lets priceFor set quantity, price and
 * discount, and sets the cost last. changeSaleUnit joins the same path at priceFor, and
 * repriceForMember sends coded lines back through priceLine. levelPrice and memberPrice take what
 * they need as arguments and do not query. Nothing is kept between calls: warehouse, member, level
 * and switches arrive in the SaleContext.
 */
#include "sales/SalePricing.h"
#include "core/powerCK.h"
#include <QSqlRecord>

namespace sales {

namespace {

bool sameText(const QString& a, const QString& b) { return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0; }

// Reads the columns by name, so it serves both a bare kUnitColumns row and the wider row of
// goodsOf. A price added here must be added to kUnitColumns too.
UnitPrices unitOf(const QSqlRecord& r)
{
    auto f = [&](const char* c) { return Fixed::fromVariant(r.value(c)); };
    return UnitPrices{.unit = db::text(r.value("unit")), .hsl = f("hsl"), .cgprice = f("cgprice"),
                      .xsprice = f("xsprice"), .pfprice = f("pfprice"), .pfprice2 = f("pfprice2"),
                      .pfprice3 = f("pfprice3")};
}

// The columns carry the alias c, which each query using them must give to baseMats_Unit.
const QString kUnitColumns = QStringLiteral("c.unit, c.hsl, c.cgprice, c.xsprice, c.pfprice, c.pfprice2, c.pfprice3");

// The goods with their base-unit row, in the operator's categories and, stockedOnly, stocked in
// the warehouse.
std::optional<QSqlRecord> goodsOf(const QString& code, const SaleContext& c)
{
    const SqlFragment scope = GetDataPower("matlb", "a.xiaolb");
    // The map starts from the scope's own parameters, because its condition goes into the same
    // statement and its placeholders must be bound with it.
    db::Params p = scope.params;
    p.insert("code", code);
    QString sql = "SELECT a.MatName, a.gg, " + kUnitColumns
        + " FROM baseMats a JOIN baseMats_Unit c ON c.matno = a.matno WHERE a.Matno = :code AND c.mark = '0'"
        + scope.andClause();
    if (c.stockedOnly) {
        // An exists test and not a join, as the goods can have several stock rows in one
        // warehouse. The row alone counts; its quantity is not looked at.
        sql += " AND EXISTS (SELECT 1 FROM mat_kc e WHERE e.matno = a.matno AND e.storeno = :store)";
        p.insert("store", c.storeNo.trimmed());
    }
    const QList<QSqlRecord> rows = db::records(sql + " LIMIT 1", p);
    if (rows.isEmpty()) return std::nullopt;
    return rows.first();
}

std::optional<UnitPrices> unitPrices(const QString& matno, const QString& unit)
{
    const QList<QSqlRecord> rows = db::records("SELECT " + kUnitColumns
                                                   + " FROM baseMats_Unit c WHERE c.matno = :m AND c.unit = :u "
                                                     "AND c.flag = '0' LIMIT 1",
                                               {{"m", matno.trimmed()}, {"u", unit.trimmed()}});
    if (rows.isEmpty()) return std::nullopt;
    return unitOf(rows.first());
}

// The unit a sale takes first: the marked sale unit, then another unit than the base, then the
// first entered.
std::optional<UnitPrices> preferredUnit(const QString& matno)
{
    // The base unit is the row with mark '0', so the descending mark puts the other units before
    // it, and ord decides between equals.
    const QList<QSqlRecord> rows = db::records("SELECT " + kUnitColumns
                                                   + " FROM baseMats_Unit c WHERE c.matno = :m AND c.flag = '0' "
                                                     "ORDER BY c.isxs DESC, c.mark DESC, c.ord LIMIT 1",
                                               {{"m", matno.trimmed()}});
    if (rows.isEmpty()) return std::nullopt;
    return unitOf(rows.first());
}

// The member's latest audited purchase of the goods in the unit, by sale date and then entry,
// whatever kind of bill it stands on.
std::optional<EarlierSale> earlierSale(const QString& custNo, const QString& matno, const QString& unit)
{
    if (custNo.trimmed().isEmpty()) return std::nullopt;
    // The unit has to match because the price is per that unit; a purchase in another unit is not
    // converted but passed over.
    const QList<QSqlRecord> rows = db::records(
        "SELECT a.price, a.discount FROM mat_xchudt a JOIN mat_xchumt b ON b.lsh = a.lsh "
        "WHERE b.flag = '1' AND a.unit = :u AND a.matno = :m AND b.custno = :c "
        "ORDER BY b.orderdate DESC, a.ord DESC LIMIT 1",
        {{"u", unit.trimmed()}, {"m", matno.trimmed()}, {"c", custNo.trimmed()}});
    if (rows.isEmpty()) return std::nullopt;
    return EarlierSale{.price = Fixed::fromVariant(rows.first().value(0)),
                       .discount = Fixed::fromVariant(rows.first().value(1))};
}

// The cost of one base unit in the warehouse's latest stock row.
std::optional<Fixed> stockCost(const QString& matno, const QString& storeNo)
{
    const QList<QSqlRecord> rows =
        db::records("SELECT price FROM mat_kc WHERE matno = :m AND storeno = :s ORDER BY ord DESC LIMIT 1",
                    {{"m", matno.trimmed()}, {"s", storeNo.trimmed()}});
    if (rows.isEmpty()) return std::nullopt;
    return Fixed::fromVariant(rows.first().value(0));
}

// Prices the line for its unit u; the quantity in base units stays when the unit changes.
void priceFor(GoodsLine& l, const UnitPrices& u, const SaleContext& c)
{
    // The quantity is converted first, while the line still holds its old unit and factor: 24 base
    // units become 2 in a unit of 12. A line without a unit has nothing to convert and keeps its
    // number, and a zero factor must not divide.
    if (!sameText(l.unit, u.unit) && !l.unit.trimmed().isEmpty() && !u.hsl.isZero()) l.setNum(l.hsnum() / u.hsl);
    l.unit = u.unit;
    l.hsl = u.hsl;
    // The earlier sale is looked up by l.matno, so the caller must have set the goods code on the
    // line before.
    const MemberPrice p = memberPrice(c.level, u, earlierSale(c.custNo, l.matno, u.unit), c.xsDiscount);
    l.setPrice(p.price);
    l.setDiscount(p.discount);
}

} // namespace

Fixed levelPrice(const QString& level, const UnitPrices& u)
{
    const QString l = level.trimmed().toUpper();
    if (l == QLatin1String("A")) return u.pfprice;
    if (l == QLatin1String("B")) return u.pfprice2;
    if (l == QLatin1String("C")) return u.pfprice3;
    // Zero doubles as "no wholesale price": memberPrice passes over a value that is not above it.
    return {};
}

MemberPrice memberPrice(const QString& level, const UnitPrices& u, const std::optional<EarlierSale>& earlier,
                        bool xsDiscount)
{
    const Fixed wholesale = levelPrice(level, u);
    MemberPrice r{.price = u.xsprice};
    if (!xsDiscount) {
        if (wholesale > Fixed()) r.price = wholesale;
        // The earlier sale wins even when it is dearer than the wholesale price. With sale price
        // 100 and wholesale 80, an earlier 90 at 100 per cent gives 90, and at 50 per cent gives
        // 45.
        if (earlier) r.price = earlier->price * earlier->discount / Fixed(100);
        return r;
    }
    if (!u.xsprice.isZero() && wholesale > Fixed()) r.discount = goodsdoc::wholePercent(wholesale, u.xsprice);
    // The earlier discount is already a per cent, so no factor of 100 is needed: 90 at 50 per cent
    // against a sale price of 100 gives 90 × 50 ÷ 100 = 45. Without a sale price there is nothing
    // to divide by, and the discount stays 100.
    if (earlier)
        r.discount = u.xsprice.isZero() ? Fixed(100) : (earlier->price * earlier->discount / u.xsprice).rounded(0);
    return r;
}

std::optional<MemberInfo> memberInfo(const QString& custNo)
{
    if (custNo.trimmed().isEmpty()) return std::nullopt;
    const QList<QSqlRecord> rows =
        db::records("SELECT CounterName, Remark, D_level FROM BaseCounter WHERE Stype = '4' AND CounterNo = :c",
                    {{"c", custNo.trimmed()}});
    if (rows.isEmpty()) return std::nullopt;
    return MemberInfo{.name = db::text(rows.first().value(0)), .remark = db::text(rows.first().value(1)),
                      .level = db::text(rows.first().value(2))};
}

std::optional<GoodsLine> priceLine(const GoodsLine& line, const QString& code, const SaleContext& c)
{
    const QString matno = code.trimmed();
    const auto g = goodsOf(matno, c);
    if (!g) return std::nullopt;
    const UnitPrices base = unitOf(*g);
    GoodsLine l = line;
    // The old unit belongs to the old goods. Clearing it lets the new goods choose their own, and
    // makes priceFor leave the entered number as it is instead of converting it.
    if (!sameText(l.matno, matno)) l.unit.clear();
    l.matno = matno;
    l.matname = db::text(g->value("MatName"));
    l.gg = db::text(g->value("gg"));
    l.colorid.clear();
    l.zunit = base.unit;
    std::optional<UnitPrices> u;
    // u stays empty when the switch is off, or when the line's unit is not in use for the goods;
    // the base unit read with the goods then steps in.
    if (c.useCgUnit) u = l.unit.trimmed().isEmpty() ? preferredUnit(matno) : unitPrices(matno, l.unit);
    priceFor(l, u ? *u : base, c);
    // Both sources give the cost of one base unit, so it does not depend on the unit chosen above.
    // The base unit's cgprice counts only where the warehouse has no stock row.
    const std::optional<Fixed> cost = stockCost(matno, c.storeNo);
    l.cbprice = cost ? *cost : base.cgprice;
    return l;
}

bool changeSaleUnit(GoodsLine& line, const QString& unit, const SaleContext& c)
{
    // The unit is looked up before the line is touched, so a refused unit leaves it as it was. The
    // cost needs no new look, being per base unit.
    const auto u = unitPrices(line.matno, unit);
    if (!u) return false;
    priceFor(line, *u, c);
    return true;
}

void repriceForMember(QList<GoodsLine>& lines, const SaleContext& c)
{
    if (c.level.trimmed().isEmpty()) return;
    for (GoodsLine& l : lines) {
        if (!l.hasCode()) continue;
        // A line whose goods priceLine does not find, for instance outside the operator's
        // categories, keeps its old prices and stays in the list.
        if (auto priced = priceLine(l, l.matno, c)) l = *priced;
    }
}

QStringList saleUnits(const QString& matno)
{
    QStringList out;
    // The ascending mark brings the base unit to the front, the reverse of the order in
    // preferredUnit.
    for (const QSqlRecord& r : db::records("SELECT unit FROM basemats_Unit WHERE flag = '0' AND matno = :m "
                                           "ORDER BY mark, ord",
                                           {{"m", matno.trimmed()}}))
        out << db::text(r.value(0));
    return out;
}

}
