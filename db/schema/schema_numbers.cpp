#include "db/schema/Schema.h"

namespace schema {
namespace {
// Counters of the numbering procedures: one row per key, locked while a number is drawn.
Part numbersSchema()
{
    Part p;
    p.tables << Table{"Sys_CodeNo",
                      "instr {TEXT} NOT NULL PRIMARY KEY, curday {TEXT} NOT NULL DEFAULT '', "
                      "curno {INT} NOT NULL DEFAULT 0",
                      {}, {}};
    p.tables << Table{"Sys_SerialNo",
                      "instr {TEXT} NOT NULL, shopid {TEXT} NOT NULL, curno {INT} NOT NULL DEFAULT 0, "
                      "PRIMARY KEY (instr, shopid)",
                      {}, {}};
    p.tables << Table{"Sys_KeyId",
                      "tablename {TEXT} NOT NULL, fieldname {TEXT} NOT NULL, keyid {INT} NOT NULL DEFAULT 0, "
                      "PRIMARY KEY (tablename, fieldname)",
                      {}, {}};
    return p;
}
}
QR_SCHEMA_PART(130, numbersSchema);
}
