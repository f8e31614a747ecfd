/*
 * Builds one schema part as data: each table is a name, a column list with type marks in braces,
 * and its index statements. The function runs no SQL; it fills a Part and returns it, and the
 * macro at the end names the function with the number 200. Links between the tables are plain code
 * columns without a foreign key, so a code with no matching row is accepted.
 */
#include "db/schema/Schema.h"

namespace schema {
namespace {
// The small code tables of the goods and store data, the warehouses, and the two item and
// production-number tables that are filled from outside the program.
Part basedataSchema()
{
    Part p;
    p.tables << Table{"baseRemark", "CodeNo {TEXT} NOT NULL PRIMARY KEY, CodeName {TEXT}", {}, {}};
    // A row inserted without ParentId gets '', but an explicit NULL is still accepted.
    p.tables << Table{"basestoreLb",
                      "Lb {TEXT} NOT NULL PRIMARY KEY, Lbname {TEXT}, Remark {TEXT}, ParentId {TEXT} DEFAULT ''",
                      {}, {}};
    p.tables << Table{"BaseSupplierLevel",
                      "lev {TEXT} NOT NULL PRIMARY KEY, levName {TEXT}, Remark {TEXT}, Parentid {TEXT} DEFAULT ''",
                      {}, {}};
    p.tables << Table{"basefy", "ord {ID}, FyNo {TEXT} NOT NULL UNIQUE, FyName {TEXT}, Parentid {TEXT} DEFAULT ''",
                      {}, {}};
    p.tables << Table{"baseJies",
                      "CodeNo {TEXT} NOT NULL PRIMARY KEY, CodeName {TEXT}, Bank {TEXT}, BankCard {TEXT}, Remark {TEXT}, "
                      "IsCash {TEXT} NOT NULL DEFAULT '0'",
                      {}, {}};
    p.tables << Table{"baseCounterLevel",
                      "lev {TEXT} NOT NULL PRIMARY KEY, levName {TEXT}, Remark {TEXT}, Parentid {TEXT} DEFAULT ''",
                      {}, {}};
    // The parametrised code tables share one column layout.
    const QString param = "ord {ID}, codeno {TEXT} NOT NULL UNIQUE, codename {TEXT}, remark {TEXT}, "
                          "status {TEXT} NOT NULL DEFAULT '0', parentid {TEXT} DEFAULT ''";
    // Two units cannot share a name, not even an empty one, though several NULL names can stand;
    // the next two tables take the same columns without this rule.
    p.tables << Table{"BaseUnit", param, {"CREATE UNIQUE INDEX ux_baseunit_name ON BaseUnit(codename)"}, {}};
    p.tables << Table{"BasePayMent", param, {}, {}};
    p.tables << Table{"BaseDelivery", param, {}, {}};
    // Left out of an insert, cldate becomes '' but crdate stays NULL, so a test for an unset date
    // differs between them.
    p.tables << Table{"basestore",
                      "StoreNo {TEXT} NOT NULL PRIMARY KEY, StoreName {TEXT}, Address {TEXT}, Manager {TEXT}, "
                      "Lb {TEXT}, cldate {TEXT} DEFAULT '', static {TEXT} NOT NULL DEFAULT '0', "
                      "flag {TEXT} NOT NULL DEFAULT '1', crdate {TEXT}, Remark {TEXT}",
                      {"CREATE INDEX ix_basestore_lb ON basestore(Lb)"}, {}};
    // The group index is not unique: several rows may carry one group_id.
    p.tables << Table{"basesizes", "ord {ID}, group_id {TEXT} NOT NULL, static {TEXT} NOT NULL DEFAULT '0'",
                      {"CREATE INDEX ix_basesizes_group ON basesizes(group_id)"}, {}};
    p.tables << Table{"basesghmt",
                      "sgh {TEXT} NOT NULL PRIMARY KEY, hh {TEXT}, orderdate {DATETIME}, hjsl {NUM}, "
                      "flag {TEXT} NOT NULL DEFAULT '0'",
                      {"CREATE INDEX ix_basesghmt_date ON basesghmt(orderdate)"}, {}};
    return p;
}
}
QR_SCHEMA_PART(200, basedataSchema);
}
