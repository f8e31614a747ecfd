#pragma once
#include "core/SqlFragment.h"
#include "platform/db/Fixed.h"
#include "pos/RetailBill.h"
#include "pos/Settlement.h"
#include <QString>
#include <QStringList>
#include <optional>

// The look-ups of the retail desk while a bill is entered: the site and its warehouse, goods by
// barcode or by a part of the code or name, a goods item's base-unit row and stock, remarks, the
// held bills and a saved bill. Every look-up of one scan reads by index; nothing here reads a
// whole table except the fallback search of a text that is no barcode.
namespace pos::entry {

// ---- site and warehouse ----

// The sites the operator may sell at, by code: every site for "Admin", else his own sites.
QStringList operatorSites(const QString& empCode);

struct Site {
    QString name;
    QString storeNo;                // qd_no, the site's warehouse
};
// An active site (stype 1, 2 or 3, flag '0') within the operator's site scope.
std::optional<Site> site(const QString& counterNo);
QString storeName(const QString& storeNo);
// The active warehouses, by code.
QStringList activeStores();

// ---- goods ----

struct BarcodeHit {
    enum Kind { None, One, Several } kind = None;
    QString matno, unit;            // with One
};
// A barcode of any unit; else goods whose code or name holds the text (One gives the base unit).
BarcodeHit findByBarcode(const QString& text);
// The goods and unit of a unit's barcode, the whole text only.
std::optional<BarcodeHit> unitBarcode(const QString& text);
// The same at the till: a barcode found comes back in one round trip with the goods' base-unit
// row (within the goods scope) and its stock in the warehouse, and the look-ups of that goods
// item that the scan runs next (baseUnitLine, stock) take them from there instead of the
// database. A statement kept prepared.
BarcodeHit findByBarcode(const QString& text, const QString& storeNo, const SqlFragment& goodsScope);

// The base-unit row of a goods item within the goods scope: a line priced in the base unit.
std::optional<BillLine> baseUnitLine(const QString& matno, const SqlFragment& goodsScope);

// Whether a goods item of this code exists at all.
bool goodsExist(const QString& matno);

// Why the operator cannot sell the goods of this code: outside his goods categories, without a
// base unit, or no goods at all. Empty when he can.
QString whyNotForSale(const QString& matno, const SqlFragment& goodsScope);

// The goods item's stock row in a warehouse: quantity in base units and cost per base unit.
struct Stock {
    Fixed num;
    Fixed price;
};
std::optional<Stock> stock(const QString& matno, const QString& storeNo);

// The text of a remark code; nullopt when there is none.
std::optional<QString> remarkName(const QString& code);

// ---- member card ----

// The card as the settlement reads it again by its number (any status): category, discount,
// password switch, balance, points and the points ratios. Texts as the desk holds them.
std::optional<pos::settle::Card> settlementCard(const QString& cardId);

// ---- bills ----

// The held (unaudited) retail bills of a site, newest number first; of the operator's site
// scope when the site is empty.
QStringList heldBills(const QString& counterNo);

// A saved retail bill as the window shows it.
struct LoadedBill {
    Bill bill;
    bool audited = false;
    QString checkMan, checkManName;
    QString checkDate;              // "yyyy-MM-dd hh:mm", empty when none
    int printCount = 0;
    QString manDate;                // "yyyy-MM-dd", empty when none
};
std::optional<LoadedBill> loadBill(const QString& lsh);

// The audited flag of a bill; nullopt when the bill does not exist.
std::optional<QString> billFlag(const QString& lsh);

}
