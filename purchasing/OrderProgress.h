#pragma once
#include "families/query/QueryForm.h"

// Purchase order progress: per audited order and goods item the ordered quantity, what audited
// receipts made against the order brought in, and what is still open, all in base units.
namespace purchasing::progress {

// The rows for the orders and lines that meet where (order header b, order line a); openOnly
// keeps the rows with something still to receive.
db::Stmt statement(const SqlFragment& where, bool openOnly);
// An order line's goods category (basemats c) is the code given.
SqlFragment categoryIs(const QString& code);
QString categoryName(const QString& code);

QueryDesc descriptor();

}
