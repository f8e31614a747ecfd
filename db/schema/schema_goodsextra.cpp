#include "db/schema/Schema.h"

namespace schema {
namespace {
// What the goods window hands out besides the goods: unit-group templates (one row per unit,
// the template's header repeated on each), the label templates of the hang tags and the last
// tag printed per goods item.
Part goodsExtraSchema()
{
    Part p;
    // Unit names are checked for duplicates by the window only: a save may rename one line to
    // the unit another line gives up in the same transaction.
    p.tables << Table{"BaseUnitMb",
                      "ord {ID}, Mbno {TEXT} NOT NULL, Mbname {TEXT} DEFAULT '', remark {TEXT} DEFAULT '', "
                      "status {TEXT} NOT NULL DEFAULT '0', unit {TEXT} NOT NULL, hsl {NUM} NOT NULL DEFAULT 1, "
                      "isBase {TEXT} NOT NULL DEFAULT '0'",
                      {"CREATE INDEX ix_baseunitmb_mbno ON BaseUnitMb(Mbno)"},
                      {}};
    p.tables << Table{"DP_Bq", "ord {ID}, Bq_name {TEXT} NOT NULL, Bq_wjmc {TEXT} NOT NULL", {}, {}};
    p.tables << Table{"DP_data_bak",
                      "matno {TEXT} NOT NULL PRIMARY KEY, matname {TEXT}, gg {TEXT}, Colorid {TEXT}, unit {TEXT}, "
                      "YY {TEXT}, season {TEXT}, Price {NUM} NOT NULL DEFAULT 0, num {NUM} NOT NULL DEFAULT 0",
                      {},
                      {}};
    return p;
}
}
QR_SCHEMA_PART(225, goodsExtraSchema);
}
