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
                      "almoney {NUM} NOT NULL DEFAULT 0",
                      {"CREATE UNIQUE INDEX ux_mat_jzdt_lsh_matno ON Mat_JZDT(lsh, MatNo)"},
                      {}};
    return p;
}
}
QR_SCHEMA_PART(121, carryOverSchema);
}
