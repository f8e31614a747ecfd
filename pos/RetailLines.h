#pragma once
#include "pos/RetailBill.h"
#include <QList>
#include <QString>
#include <optional>

// What the retail desk does to the lines of its bill as the cashier types into them: every rule
// works on the typed line; the grid only shows what comes out.
namespace pos {

// A quantity, price or discount typed on a line: the amount follows from them again.
void setQuantity(BillLine& line, Fixed num);
void setPrice(BillLine& line, Fixed price);
void setDiscount(BillLine& line, Fixed discount);
// An amount typed on a line is kept to the cent; the price follows from it where a quantity
// and a discount leave one.
void setAmount(BillLine& line, Fixed amount);

// With SdfsFlag "0" a bill holds each goods once: the other line (not skip) of the same goods
// code, whatever its unit; -1 when there is none or goods may repeat.
int sameGoodsLine(const QList<BillLine>& lines, const QString& matno, int skip, const QString& sdfsFlag);

// The goods of a base-unit row on a line, priced in the base unit. A line that held no goods
// takes the whole sale's discount; cost, when the warehouse has the goods, is its stock cost.
void takeGoods(BillLine& line, const BillLine& baseUnit, Fixed wholeDiscount, std::optional<Fixed> cost);
// A code that names no goods: the goods' texts and cost go; with all, its unit and price too.
void clearGoods(BillLine& line, bool all);

// Removes a line; a saved one leaves its key for the next save.
void removeLine(Bill& bill, int index);

}
