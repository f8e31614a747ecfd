#include "db/schema/Schema.h"

namespace schema {
namespace {

// A header and line table of a personnel transaction: filled by other programs, read here.
void transaction(Part& p, const QString& head, const QString& headColumns, const QString& lines,
                 const QString& lineColumns)
{
    p.tables << Table{head,
                      "ord {ID}, lsh {TEXT} NOT NULL, flag {TEXT} NOT NULL DEFAULT '0', man {TEXT}, man_na {TEXT}, "
                      "mandate {DATETIME} DEFAULT {NOW}"
                          + (headColumns.isEmpty() ? QString() : ", " + headColumns),
                      {"CREATE UNIQUE INDEX ux_" + head.toLower() + "_lsh ON " + head + "(lsh)"},
                      {}};
    p.tables << Table{lines,
                      "ord {ID}, lsh {TEXT} NOT NULL, emp_code {TEXT} NOT NULL"
                          + (lineColumns.isEmpty() ? QString() : ", " + lineColumns),
                      {"CREATE INDEX ix_" + lines.toLower() + "_emp ON " + lines + "(emp_code)",
                       "CREATE INDEX ix_" + lines.toLower() + "_lsh ON " + lines + "(lsh)"},
                      {}};
}

// The HR code lists, the four record lists of an employee, the photos, the departures and the
// personnel transactions.
Part hrSchema()
{
    Part p;
    // Six lists told apart by flag ("3" holds the sexes of v_sex); mark is always "0".
    QList<db::Stmt> sexes;
    for (const auto& [code, name] : {std::pair{"1", "男"}, std::pair{"2", "女"}})
        sexes << db::Stmt{"insert into basecode(code,codename,remark,mark,flag) values(:c,:n,'','0','3')",
                          {{"c", QString::fromUtf8(code)}, {"n", QString::fromUtf8(name)}}};
    p.tables << Table{"basecode",
                      "ord {ID}, code {TEXT} NOT NULL, codename {TEXT} NOT NULL, remark {TEXT}, "
                      "mark {TEXT} NOT NULL DEFAULT '0', flag {TEXT} NOT NULL, num {TEXT}, state {TEXT}, jj {TEXT}",
                      {"CREATE UNIQUE INDEX ux_basecode_code ON basecode(flag, mark, code)"},
                      sexes};
    for (const auto& [view, flag] : {std::pair{"v_zc", "0"}, std::pair{"v_zw", "1"}, std::pair{"v_xueli", "2"},
                                     std::pair{"v_sex", "3"}, std::pair{"v_zf", "4"}, std::pair{"v_zt", "5"},
                                     std::pair{"v_zj", "6"}})
        p.views << View{view, QStringLiteral("select code, codename from basecode where mark = '0' and flag = '%1'")
                                  .arg(QString::fromLatin1(flag))};

    p.tables << Table{"baseEmployee_edu", "ord {ID}, code {TEXT} NOT NULL, byschool {TEXT}, bykx {TEXT}, bydate {TEXT}",
                      {"CREATE INDEX ix_baseemployee_edu_code ON baseEmployee_edu(code)"}, {}};
    p.tables << Table{"baseEmployee_work",
                      "ord {ID}, code {TEXT} NOT NULL, workname {TEXT}, drwork {TEXT}, zw {TEXT}, num {TEXT}, "
                      "lzdate {TEXT}, lzy {TEXT}",
                      {"CREATE INDEX ix_baseemployee_work_code ON baseEmployee_work(code)"}, {}};
    p.tables << Table{"baseEmployee_Home",
                      "ord {ID}, code {TEXT} NOT NULL, qxname {TEXT}, ch {TEXT}, birthday {TEXT}, address {TEXT}, "
                      "tel {TEXT}",
                      {"CREATE INDEX ix_baseemployee_home_code ON baseEmployee_Home(code)"}, {}};
    p.tables << Table{"baseEmployee_zj",
                      "ord {ID}, code {TEXT} NOT NULL, zj {TEXT}, zjname {TEXT}, Edate {DATE}, remark {TEXT}",
                      {"CREATE INDEX ix_baseemployee_zj_code ON baseEmployee_zj(code)",
                       "CREATE INDEX ix_baseemployee_zj_zj ON baseEmployee_zj(zj)"},
                      {}};
    // The photos live in the database, so that every desk shows the same picture without a
    // picture service; an employee names its photo in BaseEmployee.photo.
    p.tables << Table{"BaseEmployee_photo", "photo {TEXT} NOT NULL PRIMARY KEY, pic {BLOB}, dt {DATETIME} DEFAULT {NOW}",
                      {}, {}};
    p.tables << Table{"baseEmployee_lz",
                      "ord {ID}, emp_code {TEXT} NOT NULL, rzdate {DATE}, orderdate {DATE}, ht {TEXT}, htbdate {DATE}, "
                      "htedate {DATE}, dept_name {TEXT}, zw_na {TEXT}, zc_na {TEXT}, man {TEXT}, man_na {TEXT}, "
                      "mandate {DATETIME} DEFAULT {NOW}, yj {NUM}, remark {TEXT}",
                      {"CREATE INDEX ix_baseemployee_lz_emp ON baseEmployee_lz(emp_code)"}, {}};

    transaction(p, "EmpTrainMt", "orderdate {DATE}, btime {TEXT}, trainman_na {TEXT}, traindoc {TEXT}, address {TEXT}",
                "EmpTraindt", "remark {TEXT}");
    transaction(p, "ViolateMt", "mark {TEXT} NOT NULL DEFAULT '0', tflag {TEXT} NOT NULL DEFAULT '0'", "Violatedt",
                "orderdate {DATE}, violation {TEXT}, almoney {NUM}, remark {TEXT}");
    transaction(p, "goods_lqmt", "orderdate {DATE}", "goods_lqdt",
                "stypeno {TEXT}, gg {TEXT}, unit {TEXT}, price {NUM}, num {NUM}, almoney {NUM}, remark {TEXT}");
    transaction(p, "AdjustWageMt", "", "AdjustWagedt",
                "orderdate {DATE}, zwna {TEXT}, wage {NUM}, adj_basewage {NUM}, adj_jbf {NUM}, adj_zw {NUM}, "
                "adj_gw {NUM}, adj_item1 {NUM}, adj_item2 {NUM}, almoney {NUM}, adjustwage {TEXT}, remark {TEXT}");
    transaction(p, "RemoveMt", "orderdate {DATE}", "Removedt",
                "dept_name {TEXT}, zwna {TEXT}, address {TEXT}, newDeptname {TEXT}, Newzwna {TEXT}, "
                "newaddress {TEXT}, remove {TEXT}, remark {TEXT}");
    transaction(p, "tryClockmt", "", "tryClockdt",
                "orderdate {DATE}, address {TEXT}, item {TEXT}, item_name {TEXT}, clock_gh {TEXT}, clock_code {TEXT}, "
                "clock_name {TEXT}, clock_deptname {TEXT}, clock_zwna {TEXT}, tryClock {TEXT}, remark {TEXT}");
    transaction(p, "LzHtMt", "orderdate {DATE}", "LzHtdt",
                "ht {TEXT}, htnum {INT}, htbdate {DATE}, htedate {DATE}, alMOney {NUM}, remark {TEXT}");
    transaction(p, "ReturnYjMt", "", "ReturnYjdt",
                "orderdate {DATE}, ys {NUM}, mjk {NUM}, mj {NUM}, hs {NUM}, alMOney {NUM}, remark {TEXT}");
    return p;
}
}
QR_SCHEMA_PART(141, hrSchema);
}
