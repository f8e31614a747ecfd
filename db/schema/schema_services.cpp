#include "db/schema/Schema.h"

namespace schema {
namespace {

// Service items and their categories, and the on-account customers, who live apart from the
// other parties in a table of the same columns.
Part servicesSchema()
{
    Part p;
    // A first-level category holds '' as its parent: the trees list the children of a code.
    p.tables << Table{"XM_Lb", "Lb {TEXT} NOT NULL PRIMARY KEY, Lbname {TEXT}, Remark {TEXT}, ParentID {TEXT} DEFAULT ''",
                      {"CREATE INDEX ix_xm_lb_parent ON XM_Lb(ParentID)"},
                      {}};
    // synum is the quantity used; the choosers offer TFnum - synum.
    p.tables << Table{"xm_info",
                      "ord {ID}, xm_no {TEXT} NOT NULL, xm_name {TEXT}, lb {TEXT}, dj {NUM} DEFAULT 0, "
                      "JF {NUM} DEFAULT 0, TFnum {NUM} DEFAULT 0, synum {NUM} DEFAULT 0, gg {TEXT}, unit {TEXT}, "
                      "Remark {TEXT}, Static {TEXT} NOT NULL DEFAULT '0', flag {TEXT} NOT NULL DEFAULT '0'",
                      {"CREATE UNIQUE INDEX ux_xm_info_no ON xm_info(xm_no)", "CREATE INDEX ix_xm_info_lb ON xm_info(lb)"},
                      {}};

    p.tables << Table{"baseCounter_gz", "ord {ID}, " + partyColumns(true),
                      {"CREATE UNIQUE INDEX ux_basecounter_gz_no ON baseCounter_gz(CounterNo)",
                       "CREATE INDEX ix_basecounter_gz_quyu ON baseCounter_gz(Quyu)"},
                      {}};
    p.tables << Table{"baseCounter_GzLog",
                      "ord {ID}, " + partyColumns(false)
                          + ", Emp_code {TEXT}, Emp_name {TEXT}, Oper {TEXT}, Formname {TEXT}, dt {DATETIME} DEFAULT {NOW}",
                      {"CREATE INDEX ix_basecounter_gzlog_no ON baseCounter_GzLog(CounterNo)"},
                      {}};
    p.views << View{"v_baseCounter_gz",
                    "SELECT a.*, CASE WHEN a.Static = '1' THEN '√' ELSE '' END AS Static_na FROM baseCounter_gz a"};
    return p;
}

}
QR_SCHEMA_PART(240, servicesSchema);
}
