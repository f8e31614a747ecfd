/*
 * Prices the lines of a goods document, adds them up, checks them for saving and carries them to
 * and from the database. Unit and discount changes go through the line's setters, which drop a
 * typed amount; typeAmount writes the fields directly so that the typed amount survives. totals
 * and linesFitColumns share one adding helper, so the sums that are checked are the sums that get
 * bound.
 */
#include "families/goodsdoc/GoodsLine.h"
#include <QSqlRecord>

namespace goodsdoc {

// Multiplies before it divides, then rounds to a whole per cent: 8 of 12 is 800 ÷ 12 = 66.67, so
// 67.
Fixed wholePercent(Fixed part, Fixed whole)
{
    if (whole.isZero()) return Fixed(100);
    return (part * Fixed(100) / whole).rounded(0);
}

void priceAtSale(GoodsLine& l, const UnitPrice& u, const std::optional<Fixed>& stockPrice)
{
    l.unit = u.unit;
    l.hsl = u.hsl;
    l.setPrice(u.xsprice);
    // The stock price is for one base unit, so it is scaled by the rate first: cost 2, rate 12 and
    // sale price 30 give 24 of 30, a discount of 80.
    l.setDiscount(wholePercent(stockPrice ? *stockPrice * u.hsl : u.cgprice, u.xsprice));
}

void changeUnit(GoodsLine& l, const UnitPrice& u, const std::optional<Fixed>& stockPrice)
{
    // Must be read before priceAtSale replaces the rate. Two of a unit of 12 are 24 base units,
    // which become 4 of a unit of 6.
    const Fixed base = l.hsnum();
    if (!u.hsl.isZero()) l.setNum(base / u.hsl);
    priceAtSale(l, u, stockPrice);
}

void typeAmount(GoodsLine& l, Fixed amount, Fixed headerDiscount)
{
    if (l.num.isZero()) return;
    if (l.discount.isZero()) l.discount = headerDiscount.isZero() ? Fixed(100) : headerDiscount;
    l.typedAmount = amount;
    // Set directly, because setPrice would clear the amount just stored. An amount of 100 for 3 at
    // discount 50 gives 66.6667; a price beyond the column leaves the old one standing.
    if (const auto p = priceForAmount(amount, l.num, l.discount)) l.price = *p;
}

void setAllDiscounts(QList<GoodsLine>& lines, Fixed discount)
{
    for (GoodsLine& l : lines)
        if (l.hasCode()) l.setDiscount(discount.rounded(0));
}

namespace {
// The amount takes a typed figure where there is one, while gross is always worked out from the
// price at 100 per cent. lineAmount throws on overflow, which lineBeyondColumns catches but totals
// passes on.
void addGoodsLine(GoodsTotals& t, const GoodsLine& l)
{
    t.qty += l.num;
    t.amount += l.almoney();
    t.gross += lineAmount(l.price, l.num, Fixed(100));
}
}

GoodsTotals totals(const QList<GoodsLine>& lines)
{
    GoodsTotals t;
    for (const GoodsLine& l : lines)
        if (l.hasGoods()) addGoodsLine(t, l);
    return t;
}

bool linesFitColumns(const QList<GoodsLine>& lines)
{
    return lineBeyondColumns<GoodsLine, GoodsTotals>(
               lines, [](const GoodsLine& l) { return l.hasGoods(); },
               [](const GoodsLine& l) { return lineFitsColumns(l.price, l.num, l.discount, l.hsl, l.typedAmount); },
               addGoodsLine, [](const GoodsTotals& t) { return totalsFitColumns({t.qty, t.amount, t.gross}); })
           < 0;
}

std::optional<Problem> checkLines(const QList<GoodsLine>& lines)
{
    for (int i = 0; i < lines.size(); ++i) {
        const GoodsLine& l = lines[i];
        if (!l.hasCode()) continue;
        const QString n = QString::number(i + 1);
        if (l.matname.trimmed().isEmpty())
            return Problem{.message = "第" + n + "行与品名为空,不能保存!", .field = "Matno", .row = i};
        if (l.unit.trimmed().isEmpty())
            return Problem{.message = "第" + n + "行与单位为空,不能保存!", .field = "Unit", .row = i};
        if (l.hsl.isZero())
            return Problem{.message = "第" + n + "行与换算率不能为0或空,不能保存!", .field = "hsl", .row = i};
    }
    return std::nullopt;
}

QList<Column> goodsLineColumns()
{
    // The second name of each pair is the key goodsLineParams binds, so the two lists must change
    // together.
    return columns({{"Matno", "matno"}, {"Matname", "matname"}, {"GG", "gg"}, {"Colorid", "color"},
                    {"zUnit", "zunit"}, {"Unit", "unit"}, {"hsl", "hsl"}, {"price", "price"},
                    {"discount", "disc"}, {"num", "num"}, {"hsnum", "hsnum"}, {"zkMoney", "zk"},
                    {"almoney", "almoney"}, {"remark", "remark"}})
        + QList<Column>{{.name = "flag", .sql = "'0'", .insertOnly = true}};
}

db::Params goodsLineParams(const QString& lsh, const GoodsLine& l)
{
    // Literal keys: a document of many lines would otherwise make each name's text once a line.
    auto fx = [](Fixed f) { return QVariant::fromValue(f); };
    return {{QStringLiteral("lsh"), lsh},
            {QStringLiteral("matno"), l.matno.trimmed()},
            {QStringLiteral("matname"), l.matname.trimmed()},
            {QStringLiteral("gg"), l.gg.trimmed()},
            {QStringLiteral("color"), l.colorid.trimmed()},
            {QStringLiteral("zunit"), l.zunit.trimmed()},
            {QStringLiteral("unit"), l.unit.trimmed()},
            {QStringLiteral("hsl"), fx(l.hsl)},
            {QStringLiteral("price"), fx(l.price)},
            {QStringLiteral("disc"), fx(l.discount)},
            {QStringLiteral("num"), fx(l.num)},
            {QStringLiteral("hsnum"), fx(l.hsnum())},
            {QStringLiteral("zk"), fx(l.zkMoney())},
            {QStringLiteral("almoney"), fx(l.almoney())},
            {QStringLiteral("remark"), l.remark.trimmed()}};
}

GoodsLine goodsLineOf(const QSqlRecord& r)
{
    auto t = [&](const char* c) { return db::text(r.value(c)); };
    auto f = [&](const char* c) { return Fixed::fromVariant(r.value(c)); };
    GoodsLine l{.ord = r.value("ord").toLongLong(), .matno = t("Matno"), .matname = t("Matname"), .gg = t("GG"),
                .colorid = t("Colorid"), .zunit = t("zUnit"), .unit = t("Unit"), .hsl = f("hsl"),
                .price = f("price"), .discount = f("discount"), .num = f("num"), .remark = t("remark")};
    // A stored amount that the price does not give back was typed.
    const Fixed stored = f("almoney");
    // No typed amount is set yet, so almoney() is the computed one. Price 33.3333 × 300 gives
    // 9999.99; a stored 10000 differs and is kept as typed.
    if (stored != l.almoney()) l.typedAmount = stored;
    return l;
}

}
