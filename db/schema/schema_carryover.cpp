#include "db/schema/Schema.h"

namespace schema {
namespace {
// The closing stock a month-end carry-over stored, one line per goods item of its Mat_jzmt row
// (joined on lsh): the opening of every later stock report.
Part carryOverSchema()
{
    Part p;
    p.tables << Table{"Mat_JZDT",
                      "ord {ID}, lsh {TEXT} NOT NULL, MatNo {TEXT} NOT NULL, num {NUM} NOT NULL DEFAULT 0, "
                      // price: the stock row's cost price when the month was carried over, for a row
                      // that holds nothing and no later document moves.
                      "almoney {NUM} NOT NULL DEFAULT 0, price {NUM}",
                      // One line per goods item, as the carry-over groups them; a plain index keeps the
                      // writing of a large warehouse's lines quick.
                      {"CREATE INDEX ix_mat_jzdt_lsh ON Mat_JZDT(lsh)"},
                      {}};
    return p;
}
}
QR_SCHEMA_PART(121, carryOverSchema);
}
