#include "db/schema/Schema.h"
#include "db/schema/MenuTable.h"

namespace schema {
namespace {

// The fifteen button rights of a granted menu entry, in the order the rights text reads them.
const QStringList& rightColumns()
{
    static const QStringList c = {"AddNo",   "UpdateNO", "DelNO",   "CheckNO",  "NoCheckNo",
                                  "PrintNo", "GaiDanNo", "ReadNO",  "AQueryNo", "ADeptNo",
                                  "TallyNo", "APriceNo", "GaiDelNo", "GaicheckNo", "GaiUncheckNo"};
    return c;
}

Part menuSchema()
{
    Part p;
    QList<db::Stmt> seed;
    for (const menu::ModuleRow& r : menu::moduleRows()) {
        seed << db::Stmt{"insert into Modules(SN,Frm_Name,ParentID,syscode,Sort,flag,Frm_ID,Power_ID) "
                         "values(:sn,:name,:parent,'1',:sort,'1',:frm,:power)",
                         {{"sn", r.sn},
                          {"name", r.name},
                          {"parent", r.parentId},
                          {"sort", r.sort},
                          {"frm", r.frmId},
                          {"power", r.powerId}}};
    }
    p.tables << Table{"Modules",
                      "SN {TEXT} NOT NULL PRIMARY KEY, Frm_Name {TEXT}, ParentID {TEXT} NOT NULL DEFAULT '0', "
                      "syscode {TEXT} NOT NULL DEFAULT '1', Sort {INT} NOT NULL DEFAULT 0, "
                      "flag {TEXT} NOT NULL DEFAULT '1', Frm_ID {TEXT}, Power_ID {TEXT}",
                      {"CREATE INDEX ix_modules_parent ON Modules(ParentID, Sort)"},
                      seed};

    QString rights;
    for (const QString& c : rightColumns()) rights += ", " + c + " {TEXT} NOT NULL DEFAULT '0'";
    // flag defaults to '1': the rights save marks the rows it is replacing with '0'.
    p.tables << Table{"Operator",
                      "ord {ID}, syscode {TEXT} NOT NULL DEFAULT '1', Emp_Code {TEXT} NOT NULL, SN {TEXT} NOT NULL, "
                      "Dept_No {TEXT}" + rights + ", flag {TEXT} NOT NULL DEFAULT '1'",
                      {"CREATE INDEX ix_operator_emp ON Operator(Emp_Code, SN)"},
                      {}};
    p.tables << Table{"Oper_lshDT",
                      "syscode {TEXT} NOT NULL DEFAULT '1', Emp_Code {TEXT} NOT NULL, Days {INT}, "
                      "flag {TEXT} NOT NULL DEFAULT '0'",
                      {"CREATE INDEX ix_oper_lshdt_emp ON Oper_lshDT(Emp_Code)"},
                      {}};
    p.tables << Table{"Oper_Brand",
                      "syscode {TEXT} NOT NULL DEFAULT '1', Emp_Code {TEXT} NOT NULL, Brand {TEXT}, "
                      "mark {TEXT} NOT NULL DEFAULT '0', flag {TEXT} NOT NULL DEFAULT '0'",
                      {"CREATE INDEX ix_oper_brand_emp ON Oper_Brand(Emp_Code)"},
                      {}};
    p.tables << Table{"Oper_Counter",
                      "syscode {TEXT} NOT NULL DEFAULT '1', Emp_Code {TEXT} NOT NULL, CounterNO {TEXT}, "
                      "mark {TEXT} NOT NULL DEFAULT '0', flag {TEXT} NOT NULL DEFAULT '0'",
                      {"CREATE INDEX ix_oper_counter_emp ON Oper_Counter(Emp_Code, CounterNO)"},
                      {}};
    p.tables << Table{"Oper_matlb",
                      "syscode {TEXT} NOT NULL DEFAULT '1', Emp_Code {TEXT} NOT NULL, LbNO {TEXT}, "
                      "mark {TEXT} NOT NULL DEFAULT '0', flag {TEXT} NOT NULL DEFAULT '0'",
                      {"CREATE INDEX ix_oper_matlb_emp ON Oper_matlb(Emp_Code, LbNO)"},
                      {}};
    p.tables << Table{"Oper_Fhlx",
                      "syscode {TEXT} NOT NULL DEFAULT '1', Emp_Code {TEXT} NOT NULL, Fhlx {TEXT}, "
                      "flag {TEXT} NOT NULL DEFAULT '0'",
                      {"CREATE INDEX ix_oper_fhlx_emp ON Oper_Fhlx(Emp_Code)"},
                      {}};

    p.views << View{"v_Modules",
                    "select SN as sn, Frm_Name, ParentID as Parentid, Sort as sort, syscode, flag, Frm_ID, Power_ID "
                    "from Modules"};
    // One row per operator and rights key, for a window known only by its key: the rights of
    // the key's own entries (those that open the window of that name), or of every entry that
    // carries it when it has none. Where several count, a right holds only when each grants
    // it, so that a right given for one entry (a query's) never grants it to another (its
    // document's). A window opened from an entry reads that entry's row of Operator.
    QString mins;
    for (const QString& c : rightColumns()) mins += ", min(o." + c + ") as " + c;
    p.views << View{"v_Operator",
                    "select o.Emp_Code, m.Power_ID as Frm_ID, o.syscode" + mins +
                        " from Operator o join Modules m on m.SN = o.SN "
                        "where coalesce(m.Power_ID, '') <> '' "
                        "and (lower(m.Frm_ID) = lower('T' || m.Power_ID) or not exists (select 1 from Modules h "
                        "where lower(h.Power_ID) = lower(m.Power_ID) and lower(h.Frm_ID) = lower('T' || h.Power_ID))) "
                        "group by o.Emp_Code, m.Power_ID, o.syscode"};
    return p;
}

}
QR_SCHEMA_PART(110, menuSchema);
}
