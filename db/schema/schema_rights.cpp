#include "db/schema/Schema.h"

namespace schema {
namespace {
Part rightsSchema()
{
    Part p;
    // Month-end carry-over headers: one per warehouse and closed period. The period lock reads
    // StoreNo and EndDate; the lines live in Mat_JZDT, joined on lsh.
    p.tables << Table{"Mat_jzmt",
                      "ord {ID}, lsh {TEXT} NOT NULL, StoreNo {TEXT} NOT NULL, BeginDate {DATE}, "
                      "EndDate {DATE} NOT NULL, YF {TEXT}, Man {TEXT}, Man_Na {TEXT}, "
                      "ManDate {DATETIME} DEFAULT {NOW}, HjSL {NUM} DEFAULT 0, HjJE {NUM} DEFAULT 0",
                      {"CREATE UNIQUE INDEX ux_mat_jzmt_lsh ON Mat_jzmt(lsh)",
                       "CREATE INDEX ix_mat_jzmt_store ON Mat_jzmt(StoreNo, EndDate)"},
                      {}};
    return p;
}
}
QR_SCHEMA_PART(120, rightsSchema);
}
