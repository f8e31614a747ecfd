#pragma once
#include "families/goodsdoc/GoodsLine.h"
#include <QList>
#include <QString>
#include <optional>

// How a line of a sales delivery note or a member return is priced for its member: the unit's
// sale price, the wholesale price of the member's level (A, B, C), and over both the net price of
// the member's latest audited purchase of the goods in that unit. The chain runs when a code or
// a unit is committed or the member changes, never while a cell is being typed.
namespace sales {

using goodsdoc::GoodsLine;

// The prices of one goods unit.
struct UnitPrices {
    QString unit;
    Fixed hsl = Fixed(1);
    Fixed cgprice;
    Fixed xsprice;                  // sale price
    Fixed pfprice, pfprice2, pfprice3;   // wholesale prices of the levels A, B, C
};

// A line of an earlier audited sale to the member: its price and discount per cent.
struct EarlierSale {
    Fixed price;
    Fixed discount;
};

struct MemberPrice {
    Fixed price;
    Fixed discount = Fixed(100);
};

// The wholesale price the member's level selects (letter case and blanks aside): pfprice for
// A, pfprice2 for B, pfprice3 for C; 0 for any other level or none.
Fixed levelPrice(const QString& level, const UnitPrices& u);

// The chain for one unit. With discounts hidden (xsDiscount off) the price carries everything
// and the discount is 100: the level's wholesale price when above 0, else the sale price, and an
// earlier sale's net price (price × discount ÷ 100) over both. With discounts shown the price
// stays the sale price and the level or the earlier sale become a whole per cent of it.
MemberPrice memberPrice(const QString& level, const UnitPrices& u, const std::optional<EarlierSale>& earlier,
                        bool xsDiscount);

// What pricing a line needs besides its code: the document's warehouse and member, the
// member's level, the switches of the shop, and whether the goods must be stocked in the
// warehouse (the member return takes back only goods its warehouse keeps).
struct SaleContext {
    QString storeNo;
    QString custNo;
    QString level;
    bool xsDiscount = false;
    bool useCgUnit = false;
    bool stockedOnly = false;
};

// The member's name, remark and level: what the header takes when a member code is entered;
// nullopt when no member (stype 4) has the code.
struct MemberInfo {
    QString name, remark, level;
};
std::optional<MemberInfo> memberInfo(const QString& custNo);

// The goods of an entered code priced for the member; nullopt when the goods are not found in
// the operator's categories (or, stockedOnly, not stocked in the warehouse). The line keeps its
// ord, quantity and remark; with useCgUnit its unit, when it has one, else the goods' preferred
// sale unit, the quantity in base units kept; without, the base unit.
std::optional<GoodsLine> priceLine(const GoodsLine& line, const QString& code, const SaleContext& c);
// The line in another of its goods' units: the quantity in base units stays, the line is priced
// for the unit. False when the goods have no such unit in use.
bool changeSaleUnit(GoodsLine& line, const QString& unit, const SaleContext& c);
// A new member: every line with a code priced again, only when the member has a level.
void repriceForMember(QList<GoodsLine>& lines, const SaleContext& c);

// The units in use of the goods, the base unit first.
QStringList saleUnits(const QString& matno);

}
