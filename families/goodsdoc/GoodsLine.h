#pragma once
#include "families/goodsdoc/DocType.h"
#include "families/goodsdoc/LineMath.h"
#include <optional>

// A line of a back-office goods document and its arithmetic, the same for every member: the
// quantity in base units is always quantity × rate, the discounted amount is the one rounded
// line amount unless an amount was typed, and a zero rate or discount never divides.
namespace goodsdoc {

struct GoodsLine {
    qint64 ord = 0;                 // 0 until saved
    QString matno, matname, gg, colorid;
    QString zunit;                  // base unit
    QString unit;                   // the unit the line counts in
    Fixed hsl;                      // base units in one unit
    Fixed price;                    // of one unit
    Fixed discount = Fixed(100);    // per cent, 100 = none
    Fixed num;
    std::optional<Fixed> typedAmount;   // 金额 as typed, kept as typed
    QString remark;
    Fixed cbprice;                  // cost of one base unit, where the line table keeps it
    Fixed jf;                       // a gift line: the points of one gift
    // Goods entered and no count typed, scanned or read back yet: a stocktake, where 0 is a
    // count, refuses such a line at its save rather than store a count nobody made.
    bool countAwaited = false;

    bool hasCode() const { return !matno.trimmed().isEmpty(); }
    bool hasGoods() const { return hasCode() && !matname.trimmed().isEmpty(); }
    Fixed hsnum() const { return baseQuantity(num, hsl); }
    Fixed zkMoney() const { return typedAmount ? typedAmount->rounded(2) : lineAmount(price, num, discount); }
    Fixed almoney() const { return zkMoney(); }
    Fixed points() const { return num * jf; }   // a gift line's points

    // Edits of the cells the amount follows: a typed amount gives way to the computed one.
    void setPrice(Fixed p) { price = p, typedAmount.reset(); }
    void setNum(Fixed n) { num = n, typedAmount.reset(); }
    // A count the clerk gave (typed, scanned, changed by F1).
    void countGiven(Fixed n) { setNum(n), countAwaited = false; }
    void setDiscount(Fixed d) { discount = d, typedAmount.reset(); }
};

// What the goods' base data and the stock give a line for its unit.
struct UnitPrice {
    QString unit;
    Fixed hsl;
    Fixed cgprice;                  // purchase price of the unit
    Fixed xsprice;                  // sale price of the unit
};

// part × 100 ÷ whole as a whole per cent; 100 when whole is 0.
Fixed wholePercent(Fixed part, Fixed whole);

// Sale-price pricing: 单价 the unit's sale price, 折扣% the ratio of cost to it — the stock's cost
// of one base unit × rate where the warehouse has a stock row, else the purchase price.
void priceAtSale(GoodsLine& l, const UnitPrice& u, const std::optional<Fixed>& stockPrice);

// Another unit for the line: the quantity in base units stays (a zero rate leaves the quantity
// as it was), then the line is priced for the unit.
void changeUnit(GoodsLine& l, const UnitPrice& u, const std::optional<Fixed>& stockPrice);

// A typed 金额: kept as typed; 单价 follows where quantity and discount allow (a 0 discount takes
// the header's discount first, 100 when it has none); with quantity 0 nothing changes.
void typeAmount(GoodsLine& l, Fixed amount, Fixed headerDiscount);

// 总折扣 for every line with a code.
void setAllDiscounts(QList<GoodsLine>& lines, Fixed discount);

// Sums over the lines with code and name: quantity, amount (stored amounts), and quantity ×
// unit price per line to the cent.
struct GoodsTotals {
    Fixed qty, amount, gross;
};
GoodsTotals totals(const QList<GoodsLine>& lines);
// Whether every line and the header's totals fit the columns that store them.
bool linesFitColumns(const QList<GoodsLine>& lines);

// The header values every goods document binds, whatever its kind: its number and day, its
// maker, remark and whole discount, the totals of its lines, and its production numbers where
// it keeps them.
template <class Doc>
db::Params goodsHeadParams(const Doc& d)
{
    const GoodsTotals s = totals(d.lines);
    db::Params p{{"lsh", d.lsh},
                 {"od", db::dateText(d.orderdate)},
                 {"man", d.man.trimmed()},
                 {"manna", d.manName.trimmed()},
                 {"rem", d.remarks.trimmed()},
                 {"hjsl", QVariant::fromValue(s.qty)},
                 {"hjje", QVariant::fromValue(s.amount)},
                 {"hjlsje", QVariant::fromValue(s.gross)},
                 {"zd", QVariant::fromValue(d.zdiscount)}};
    if constexpr (requires { d.sgh; d.hh; }) p.insert({{"sgh", d.sgh.trimmed()}, {"hh", d.hh.trimmed()}});
    return p;
}

// The first line that cannot be saved: code without name, without unit, or rate 0.
std::optional<Problem> checkLines(const QList<GoodsLine>& lines);

// The columns every goods document's line table shares, as a save writes them, and a line's
// bound values for them; a stored line read back.
QList<Column> goodsLineColumns();
db::Params goodsLineParams(const QString& lsh, const GoodsLine& l);
GoodsLine goodsLineOf(const QSqlRecord& r);

}
