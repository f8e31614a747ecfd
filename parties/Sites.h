#pragma once
#include "platform/db/Db.h"
#include "platform/db/Fixed.h"
#include "core/SqlFragment.h"
#include "families/record/PartyRecord.h"
#include <QList>
#include <QString>

// The service items a site offers (basecounter_xm): the price fields every save of the site
// puts right, and the day's list of the sites with the daily-items mark.
namespace sites {

// An item's discount percentage and the price charged. Without special price the item sells
// at its price (100%); with one it keeps the special price, and the percentage is that price
// over the item's price to one decimal (0 for an item priced 0).
struct ItemPrice {
    Fixed zk, dj;
};
ItemPrice itemPrice(bool special, Fixed price, Fixed specialPrice);

// What a save of the site writes to its items: every item's zk and dj as above, an empty price
// or order as 0, and an item row without an item code gone.
QList<db::Stmt> itemPriceStatements(const QString& site);

// A service item of the catalogue (xm_info) as a site takes it; an empty code when none has it.
struct CatalogueItem {
    QString code, name, gg, unit;
    Fixed price;    // the standard amount
};
CatalogueItem catalogueItem(const QString& code);

// What stops a save of the site's items: a line without a catalogue item, or a price or order
// that is no number the program can hold or below zero; empty when none.
QString checkItemLines(const QList<partyrecord::Line>& lines);

// One line of the daily-items grid.
struct DayLine {
    QString xmNo;
    bool special = false;   // 特价
    QString dj;             // 折扣金额, the special price; read only when special
    QString sort;           // 排序
    QString remark;
};

// The day's list of a site: the items offered, in the order sort, xm_no, ord.
QList<QSqlRecord> dayItems(const QString& site);
// An item of the site by its code (xm_Name, gg, unit, dj as the site's price, sort); empty when
// the site has no such item.
QSqlRecord siteItem(const QString& site, const QString& xmNo);
// For the item chooser (alias b): the site's items not yet on its day's list, as stored.
SqlFragment notOnDayList(const QString& site);

// The text of a remark code (baseremark); empty when the code names none.
QString remarkText(const QString& code);

// The grid's arithmetic, to the cent: the amount of a percentage of the price, and the
// percentage of an amount (0 for a price of 0).
Fixed amountOfRate(Fixed price, Fixed rate);
Fixed rateOfAmount(Fixed price, Fixed amount);

// What stops a save of the day's list: a special price or order that is no number the program
// can hold, or a price below zero (whoever types it); empty when none.
QString checkDayLines(const QList<DayLine>& lines);
// A save of the day's list: every item of the site off the list at its price, then the lines
// with a code on it, each with its special price (to the cent), order and remark.
QList<db::Stmt> saveDayStatements(const QString& site, const QList<DayLine>& lines);
// A delete: one operation-log row and the list emptied; the site and its items stay.
QList<db::Stmt> clearDayStatements(const QString& site, const QString& caption);

}
