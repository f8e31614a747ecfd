/*
 * Describes the tables for employees, coded settings and an operation log, and the settings' first
 * rows. Nothing is run here: shellSchema only fills a Part with SQL text, which QR_SCHEMA_PART
 * receives under the number 100.
 */
#include "db/schema/Schema.h"

namespace schema {
namespace {
Part shellSchema()
{
    Part p;
    p.tables << Table{"dict_employee",
                      "Emp_Code {TEXT} NOT NULL PRIMARY KEY, Emp_Name {TEXT}, Dept_No {TEXT}, Emp_Pwd {TEXT}, "
                      "RoleCode {TEXT}, static {TEXT} NOT NULL DEFAULT '0', counterno {TEXT}",
                      {}, {}};
    // The inserts name their columns and supply each code once, since a repeated code breaks the
    // primary key. At the start sdfs and mxlrfs hold '1', tmfs and slkz '0'.
    p.tables << Table{"Base_sdset",
                      "code {TEXT} NOT NULL PRIMARY KEY, istrue {TEXT} NOT NULL DEFAULT '0', name {TEXT}",
                      {},
                      {{"insert into Base_sdset(code,istrue,name) values('sdfs','1','单据汇总明细')", {}},
                       {"insert into Base_sdset(code,istrue,name) values('tmfs','0','条码方式')", {}},
                       {"insert into Base_sdset(code,istrue,name) values('mxlrfs','1','明细录入方式')", {}},
                       {"insert into Base_sdset(code,istrue,name) values('slkz','0','数量控制')", {}}}};
    p.tables << Table{"T_Operlog",
                      "ord {ID}, Emp_code {TEXT}, Emp_name {TEXT}, Oper {TEXT}, Formname {TEXT}, "
                      "dt {DATETIME} DEFAULT {NOW}, lsh {TEXT}, man {TEXT}, man_na {TEXT}, mandt {DATETIME}, "
                      "orderdate {DATETIME}, dbuser {TEXT}",
                      {"CREATE INDEX ix_operlog_dt ON T_Operlog(dt)"},
                      {}};
    return p;
}
}
QR_SCHEMA_PART(100, shellSchema);
}
