#pragma once
#include "core/DocServices.h"
#include "platform/db/Db.h"
#include "platform/db/Fixed.h"

// The stock preview of one document against one warehouse: per goods item of its lines (summed
// by code, name, specification, colour and base unit) the warehouse's stock, the document's
// base quantity and amount, and the stock after adding sign times them. Goods without a stock
// row in the warehouse count with stock 0.
namespace warehouse::stockpreview {

// Columns storeno, storename, matno, matname, gg, colorid, unit, c_num, c_alMoney, kc_num,
// kc_alMoney, num, alMoney by matno. The tables must be a pair of core::documentTables()
// (std::invalid_argument otherwise); every value is bound.
db::Stmt statement(const core::KcCheckRequest& r);

// "库存加操作" for sign 1, "库存减操作" for any other: the upper title of the result columns.
QString operationTitle(int sign);

// A result row drawn white on red: stock below zero or an amount below -0.01.
bool belowZero(Fixed num, Fixed alMoney);

}
