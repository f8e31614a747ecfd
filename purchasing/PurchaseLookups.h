#pragma once
#include "purchasing/PurchaseDoc.h"
#include "core/SqlFragment.h"

// What the purchasing documents read besides their own rows: the supplier with its discount,
// the warehouse, the requester and his department, the goods of a typed code priced for the
// document, the supplier's price history, and an audited purchase order taken into a receipt.
namespace purchasing {

// A supplier by code: its name (empty when there is none) and its discount as 总折扣 in per
// cent, to two places (nothing when the supplier has no discount).
struct Supplier {
    QString name;
    std::optional<Fixed> discount;
};
Supplier supplier(const QString& supNo);
QString storeName(const QString& storeno);
// The only active supplier or warehouse, empty when there are none or several.
QString soleActiveSupplier();
QString soleActiveStore();

// A new document of the kind as " 增加 " starts it: made by the operator today (the server's
// date); requests and orders are due seven days later; a receipt or return proposes the only
// active supplier (with its name and discount) and the only active warehouse.
PurchaseDoc newDoc(Kind k);

// An active employee as requester: his name and department code (both empty when none).
struct Requester {
    QString name, deptNo;
};
Requester requester(const QString& empCode);
QString deptName(const QString& deptNo);

// The price of the latest audited receipt line of the goods in the unit from the supplier
// (latest document date, then latest line); nothing when there is none.
std::optional<Fixed> lastPrice(const QString& matno, const QString& unit, const QString& supNo);

// What a typed goods code needs of its document.
struct LineEntry {
    Kind kind = Kind::Receipt;
    QString supNo;                          // receipt, return: the price history's supplier
    QString storeno;                        // return: only goods the warehouse stocks
    bool useCgUnit = false;                 // purchase units shown
    bool cgDiscount = false;                // discounts shown
    std::optional<Fixed> headerDiscount;    // 总折扣 as entered; nothing when empty
    QString unit;                           // request, order: a unit typed before the code
};

// The goods of a typed code as a new line of the document: in the operator's categories (and
// for a return stocked in its warehouse), nothing otherwise. Receipt and return: the purchase
// unit (the base unit unless purchase units are shown), its purchase price or the supplier's last
// price; request and order: the base unit, no price. The discount is the header's 总折扣 (100
// when empty) where the document takes it.
std::optional<GoodsLine> purchaseLine(const QString& code, const LineEntry& e);

// The first line (row from 0) whose goods cannot stand on the document as the save finds them,
// whatever road they came by (typed, chosen, pasted), and why; nothing when every line can. The
// goods must exist and lie in the operator's categories (a receipt's goods that its purchase
// order holds pass all the same), and a return's must have a stock row in its warehouse. A few
// look-ups for all the lines, however many there are.
struct LineRefusal {
    int row = 0;
    QString why;
};
std::optional<LineRefusal> firstRefusedLine(Kind k, const PurchaseDoc& d);

// Receipt and return: the line in another unit of its goods, the quantity in base units kept,
// priced for the unit; false when the goods have no such unit in use.
bool changePurchaseUnit(GoodsLine& l, const QString& unit, const QString& supNo);

// The purchase orders a receipt can be taken against, on Mat_CGmt as alias a: audited, with at
// least one open line (an order without lines is never offered).
SqlFragment openOrderCondition();

// An audited purchase order as a receipt takes it: number, remark, supplier, warehouse and
// 总折扣 of the order, and its open lines (flag not '2') as new lines with the ordered units,
// prices, discounts, quantities and amounts. Nothing when the order is not (or no longer)
// audited. Nothing limits a receipt to what is still open on the order.
struct OrderTaken {
    QString yslsh, remarks;
    QString supNo, supName, storeno, storename;
    Fixed zdiscount;
    QList<GoodsLine> lines;
};
std::optional<OrderTaken> loadOrderLines(const QString& orderLsh);
// Fills a receipt from the order; false, the receipt unchanged, when the order cannot be taken.
bool takeOrder(PurchaseDoc& receipt, const QString& orderLsh);

}
