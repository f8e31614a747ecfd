#include "db/schema/Schema.h"

namespace schema {
namespace {
Part setMealSchema()
{
    Part p;
    // One row per goods line; the template's header is repeated on every row. Amounts are kept
    // to the cent, rates, prices and quantities to four places.
    p.tables << Table{"BaseSetMealMb",
                      "ord {ID}, flag {TEXT} NOT NULL DEFAULT '0', mbno {TEXT} NOT NULL, mbname {TEXT} DEFAULT '', "
                      "mbremark {TEXT} DEFAULT '', mbstatus {TEXT} NOT NULL DEFAULT '0', matno {TEXT} NOT NULL, "
                      "matname {TEXT} DEFAULT '', gg {TEXT} DEFAULT '', colorid {TEXT} DEFAULT '', zunit {TEXT} DEFAULT '', "
                      "unit {TEXT} DEFAULT '', hsl {NUM} NOT NULL DEFAULT 1, price {NUM} NOT NULL DEFAULT 0, "
                      "discount {NUM} NOT NULL DEFAULT 100, num {NUM} NOT NULL DEFAULT 0, hsnum {NUM} NOT NULL DEFAULT 0, "
                      "zkmoney {NUM} NOT NULL DEFAULT 0, almoney {NUM} NOT NULL DEFAULT 0, cbprice {NUM} NOT NULL DEFAULT 0, "
                      "remark {TEXT} DEFAULT ''",
                      {"CREATE INDEX ix_basesetmealmb_mbno ON BaseSetMealMb(mbno)"},
                      {}};
    return p;
}
}
QR_SCHEMA_PART(226, setMealSchema);
}
