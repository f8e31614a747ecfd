#pragma once
#include "pos/CheckoutBill.h"
#include <QList>
#include <QString>
#include <array>
#include <optional>

// Putting a checkout bill together: the site and its item tiles, adding an item from a tile and
// the whole-bill discount ("打折"). Plain functions; the window shows what they return.
namespace pos::checkout {

// An item tile of a site (basecounter_xm).
struct Tile {
    QString xmNo, xmName, gg, unit;
    Fixed dj;                       // the site's price
    bool special = false;           // istj 1: special price, never discounted
};

// The three tile pages "首页", "中间页", "尾页".
struct TilePages {
    std::array<QList<Tile>, 3> pages;
    // Pages in use: 1 (no tabs shown), 2 or 3.
    int pageCount() const;
    // The first tile with that code, searched page by page; nullptr when none.
    const Tile* find(const QString& xmNo) const;
};

// Page limits from the settings A2 and A3; a value that is not a whole number gives 30 and 60.
struct PageLimits {
    int first = 30;
    int second = 60;
};
PageLimits pageLimits(const QString& a2, const QString& a3);

// The n-th tile (from 1) goes to the last page when n is above the second limit, to the middle
// page when above the first, else to the first page.
TilePages splitTiles(const QList<Tile>& tiles, const PageLimits& limits);

// The site's name when it is a site (stype 1, 2 or 3) within the operator's site scope, else empty.
QString siteName(const QString& counterNo);
// The tiles a site offers, by sort and code: all its items when the site's mark is 0, otherwise
// only the items whose flag is 1.
QList<Tile> siteTiles(const QString& counterNo);

// The sites of the operator in oper_counter by code, none for "admin".
QStringList operatorSites(const QString& empCode);
// The first of them, empty for "admin" or an operator without one.
QString operatorSite(const QString& empCode);

// The percentage of the "折扣%：" field: 100 when empty; none when the text is no number or one
// outside 0-100 (never a free line, never a raised price).
std::optional<Fixed> discountPercent(const QString& field);

// A tile's price on the bill: discounted to the cent while "打折" is ticked, unless the item has
// a special price.
Fixed tilePrice(const Tile& tile, bool discountOn, Fixed percent);

// The line with that item code (without regard to case), -1 when the bill has none.
int findLine(const QList<Line>& lines, const QString& xmNo);

// Adds the tile as a new line of quantity 1 (the window asks first when findLine finds the item
// and then raises that line's quantity by one instead). An empty last line is reused. Returns
// the index of the line.
int addTile(QList<Line>& lines, const Tile& tile, bool discountOn, Fixed percent);

// Re-prices every line from its tile ("打折" ticked: the discounted price, else the tile price);
// special-price lines and lines whose item is not among the tiles keep their price. Quantities
// stay; amounts follow from price and quantity.
void applyTotalDiscount(QList<Line>& lines, const TilePages& tiles, bool discountOn, Fixed percent);

// Removing a line: the only line is emptied, any other is taken off; a saved line's ord goes to
// bill.removedOrds so that the next save deletes it.
void removeLine(Bill& bill, int row);

}
