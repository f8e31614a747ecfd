/*
 * Builds the description of the department and personnel tables as SQL text in a Part and hands it
 * to QR_SCHEMA_PART under 140. Dept_no links an employee to a department by value alone, with no
 * foreign key.
 */
#include "db/schema/Schema.h"

namespace schema {
namespace {
// The personnel file and the department tree. Departments nest at most three levels; a
// top-level department has the empty parent.
Part staffSchema()
{
    Part p;
    // The table itself does not check the nesting depth or that a parent exists, so code that
    // writes departments must. The '' default applies only when Parentid is left out; an explicit
    // NULL would not match a search for ''.
    p.tables << Table{"baseDept",
                      "Dept_no {TEXT} NOT NULL PRIMARY KEY, Dept_Name {TEXT} NOT NULL, Allname {TEXT}, "
                      "Manager {TEXT}, TEL {TEXT}, ADDRESS {TEXT}, Remark {TEXT}, Parentid {TEXT} DEFAULT '', "
                      "Dept_Level {TEXT}",
                      {"CREATE INDEX ix_basedept_parent ON baseDept(Parentid)"},
                      {}};
    // Emp_code identifies a person and is unique, while gh may be empty or repeated.
    p.tables << Table{"BaseEmployee",
                      "ord {ID}, gh {TEXT}, Emp_code {TEXT} NOT NULL, Emp_name {TEXT}, Cardid {TEXT}, sex {TEXT}, "
                      "Dept_no {TEXT}, zc {TEXT}, zw {TEXT}, rzDate {DATE}, zf {TEXT}, htnum {INT}, ht {TEXT}, "
                      "htbdate {DATE}, htedate {DATE}, zt {TEXT}, bankhao {TEXT}, xueli {TEXT}, birthday {DATE}, "
                      "tel {TEXT}, mandate {DATETIME} DEFAULT {NOW}, remark {TEXT}, minzu {TEXT}, height {TEXT}, "
                      "weight {TEXT}, tjr {TEXT}, qq {TEXT}, address {TEXT}, htel {TEXT}, haddress {TEXT}, "
                      "lljj {TEXT}, photo {TEXT}, static {TEXT} NOT NULL DEFAULT '0', man {TEXT}, man_na {TEXT}",
                      {"CREATE UNIQUE INDEX ux_baseemployee_code ON BaseEmployee(Emp_code)",
                       "CREATE INDEX ix_baseemployee_dept ON BaseEmployee(Dept_no)",
                       "CREATE INDEX ix_baseemployee_gh ON BaseEmployee(gh)"},
                      {}};
    return p;
}
}
QR_SCHEMA_PART(140, staffSchema);
}
