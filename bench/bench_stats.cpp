// Every statistics window's search with its start criteria over many audited lines: 查询 in
// the window (its statement run and shown in the result grid with its footer) against the bare
// rows a careful hand asks for the same report, written here (kBare): one grouping of the
// audited lines or headers, joined to the names shown, ordered as the window orders, prepared
// once, run with the engine's default settings and every row read. Beside them, the window's own
// statement read without the grid: what the window adds over the bare rows is its statement's
// design (its settings, on SQLite its lines pre-grouped in memory) and the grid. Before any
// timing each member's bare rows are held against what its window shows (numbers to four
// places): a difference stops the bench. The three runs alternate in every repetition.
//
// The lines are spread over ten days, five warehouses, suppliers and sites and 200 goods items,
// ten lines to a document; a tenth more lines are held (not audited) and must not count. On the
// engine the tests use (SQLite; PostgreSQL when QR_TEST_PG names a server).
//
//   bench_stats [--lines=N] [--reps=N] [--only=CLASS] [--print] [--digest] [--keep=FILE] [--reuse=DB]
//
// --keep leaves the seeded shop behind: on SQLite a copy in FILE, on PostgreSQL the database
// itself (its name is printed). --reuse=DB times a shop kept so instead of seeding one (the
// file on SQLite, the database's name on PostgreSQL; --lines must match the seeded one).
// --print shows each member's statement as the window runs it and the bare one; --digest each
// window's rows as a digest, to compare what a change to a statement shows.
#include "bench/BareSql.h"
#include "bench/GoodsData.h"
#include "bench/Timing.h"
#include "core/Session.h"
#include "core/WindowRegistry.h"
#include "families/stats/StatsForm.h"
#include "families/stats/StatsReport.h"
#include "platform/db/Fixed.h"
#include "platform/ui/ResultGrid.h"
#include "tests/common/TestHarness.h"
#include "tests/common/WindowDriver.h"
#include <QApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cstring>
#include <memory>

namespace {

int g_lines = 1000000;
int g_reps = 5;
QString g_keep;      // a copy of the seeded SQLite database; on PostgreSQL: keep the database
QString g_reuse;     // a kept shop to time instead of seeding one
QString g_only;      // one member alone, by its class
bool g_print = false;   // each member's statements and their values
bool g_digest = false;  // each window's rows as a digest

QString numbers(int count)
{
    return "with recursive n(i) as (select 1 union all select i + 1 from n where i < " + QString::number(count) + ") ";
}

QString day(int k) { return QStringLiteral("2026-03-%1").arg(k + 1, 2, 10, QChar('0')); }

// `lines` lines of one document kind, ten to a document, in ten daily chunks; a tenth more held.
void documents(const QString& head, const QString& lineTable, const QString& prefix, const QString& headCols,
               const QString& headValues, const QString& lineCols = {}, const QString& lineValues = {})
{
    for (int k = 0; k <= 10; ++k) {
        const bool held = k == 10;
        const int lines = g_lines / 10, heads = lines / 10;
        const QString pre = "'" + prefix + QString::number(k) + "_'";
        db::execute(numbers(heads) + "insert into " + head
                    + "(lsh, orderdate, storeno, storename, flag, checkdate, man, checkman" + headCols + ") select "
                    + pre + " || i, '" + day(k % 10) + "', 'S' || (i % 5), '仓库' || (i % 5), '" + (held ? "0" : "1")
                    + "', '" + day(k % 10) + " 12:00:00', 'Admin', 'Admin'" + headValues + " from n");
        db::execute(numbers(lines) + "insert into " + lineTable
                    + "(lsh, Matno, Matname, zUnit, Unit, hsl, price, discount, num, hsnum, zkMoney, almoney" + lineCols
                    + ") select " + pre + " || ((i - 1) / 10 + 1), 'G' || (1000001 + i % 200), '商品' || (i % 200), "
                      "'个', '个', 1, 9.99, 100, 1 + (i % 7) * 0.5, 1 + (i % 7) * 0.5, 0, "
                      "round((1 + (i % 7) * 0.5) * 9.99, 2)" + lineValues + " from n");
    }
}

void ledger(const QString& table, const QString& party)
{
    for (int k = 0; k <= 10; ++k)
        db::execute(numbers(g_lines / 10) + "insert into " + table + "(lsh, " + party
                    + ", orderdate, salemoney, inmoney, yhmoney, fymoney, flag, mark, stype) select 'L" + QString::number(k)
                    + "_' || i, '" + (party == "sup_no" ? "P" : "M") + "' || (i % 5), '" + day(k % 10)
                    + "', case when i % 3 = 0 then 0 else 44.96 end, case when i % 3 = 0 then 20.01 else 0 end, 0, 0, '"
                    + (k == 10 ? "0" : "1") + "', case when i % 3 = 0 then '0' else '1' end, '0' from n");
}

// Recharges are far fewer than goods lines: a tenth of `lines`, of 1000 cards over ten days, in
// two pay methods. The recharge statistics list every one of them by default.
void recharges()
{
    for (int k = 0; k < 10; ++k)
        db::execute(numbers(g_lines / 100) + "insert into Vip_Cz(lsh, Card_id, cd_no, OperCounterno, OperCountername, "
                    "OperTime, Pay_no, Pay_na, Add_je, ZSje, man, man_na, mandate) select 'CZ" + QString::number(k)
                    + "_' || i, 'V' || (i % 1000), 'H' || (i % 1000), 'C' || (i % 5), '场地C' || (i % 5), '" + day(k)
                    + "', case when i % 2 = 0 then '01' else '02' end, case when i % 2 = 0 then '现金' else '银行卡' end, "
                      "9.99 * (1 + i % 7), case when i % 3 = 0 then 0.01 else 0 end, 'Admin', '系统管理员', '" + day(k)
                    + " 10:00:00' from n");
}

void seed()
{
    bench::generateGoods(200);
    // Each statement commits by itself: one transaction over millions of lines outlasts the wait
    // for its COMMIT.
    for (int i = 0; i < 5; ++i) {
        const QString n = QString::number(i);
        db::execute("insert into basestore(storeno, storename) values(:c, :n)", {{"c", "S" + n}, {"n", "仓库" + n}});
        db::execute("insert into baseSupplier(SupplierNo, SupplierName) values(:c, :n)", {{"c", "P" + n}, {"n", "供应" + n}});
        for (const auto& [code, stype] : {std::pair{"C", "1"}, std::pair{"M", "4"}})
            db::execute("insert into BaseCounter(CounterNo, CounterName, Stype) values(:c, :n, :s)",
                        {{"c", code + n}, {"n", QStringLiteral("场地") + code + n}, {"s", stype}});
        db::execute("insert into baseCounter_gz(CounterNo, CounterName, Stype) values(:c, :n, '5')",
                    {{"c", "M" + n}, {"n", QStringLiteral("挂单") + n}});
    }
    for (int i = 0; i < 20; ++i)
        db::execute("insert into xm_info(xm_no, xm_name, dj) values(:c, :n, 30)",
                    {{"c", "X" + QString::number(i)}, {"n", QStringLiteral("项目") + QString::number(i)}});
    const QString supplier = ", sup_no, sup_name", supplierValues = ", 'P' || (i % 5), '供应' || (i % 5)";
    documents("Mat_CGmt", "Mat_CGdt", "CG", supplier, supplierValues);
    documents("Mat_RKmt", "Mat_RKdt", "RK", supplier, supplierValues);
    documents("Mat_PDmt", "Mat_PDdt", "PD", supplier, supplierValues);
    documents("Mat_Sqmt", "Mat_Sqdt", "SQ", ", Dept_no, Dept_name, sqno, sqname",
              ", 'D' || (i % 5), '部门' || (i % 5), 'E' || (i % 5), '员工' || (i % 5)");
    documents("Mat_LLmt", "Mat_LLdt", "LL", ", Dept_no, Dept_name, LLno, LLname",
              ", 'D' || (i % 5), '部门' || (i % 5), 'E' || (i % 5), '员工' || (i % 5)");
    documents("Mat_YKmt", "Mat_YKdt", "YK", ", storeRno, storeRname", ", 'S' || ((i + 1) % 5), '仓库' || ((i + 1) % 5)");
    documents("mat_xchumt", "mat_xchudt", "XS", ", custno, custname, mark", ", 'M' || (i % 5), '场地M' || (i % 5), '0'",
              ", cbprice", ", 4.3333");
    documents("mat_xchumt", "mat_xchudt", "XR", ", custno, custname, mark, totalM, paidM",
              ", 'C' || (i % 5), '场地C' || (i % 5), '3', 99.9, 99.9", ", cbprice", ", 4.3333");
    for (int k = 0; k <= 10; ++k) {
        const QString pre = "'JZ" + QString::number(k) + "_'";
        db::execute(numbers(g_lines / 100) + "insert into vip_jzmt(lsh, orderdate, checkdate, counterno, flag, totalM, paidM) "
                    "select " + pre + " || i, '" + day(k % 10) + "', '" + day(k % 10) + " 15:00:00', 'C' || (i % 5), '"
                    + (k == 10 ? "0" : "1") + "', 299.7, 299.7 from n");
        db::execute(numbers(g_lines / 10) + "insert into vip_jzdt(lsh, XM_no, num, dj, alMoney) select " + pre
                    + " || ((i - 1) / 10 + 1), 'X' || (i % 20), 1, 29.97, 29.97 from n");
    }
    ledger("sup_imoney", "sup_no");
    ledger("cust_imoney", "cust_no");
    ledger("cust_imoney_Gz", "cust_no");
    recharges();
    // One table at a time: all at once outlasts the statement time limit on a busy server.
    if (!qrtest::onPostgres()) db::execute("ANALYZE");
    else
        for (const char* table : {"Mat_CGmt", "Mat_CGdt", "Mat_RKmt", "Mat_RKdt", "Mat_PDmt", "Mat_PDdt", "Mat_Sqmt",
                                  "Mat_Sqdt", "Mat_LLmt", "Mat_LLdt", "Mat_YKmt", "Mat_YKdt", "mat_xchumt", "mat_xchudt",
                                  "vip_jzmt", "vip_jzdt", "sup_imoney", "cust_imoney", "cust_imoney_Gz", "BaseMats",
                                  "basemats_unit", "basestore", "baseSupplier", "BaseCounter", "baseCounter_gz",
                                  "xm_info", "Vip_Cardinfo", "Vip_Cz"})
            db::execute(QStringLiteral("ANALYZE ") + table);
}

// Each member's rows written by hand: the lines or headers it sums, audited only, joined to the
// names it shows, grouped on what it shows and ordered as it orders. The window's start criteria
// hold no value, so nothing else filters. One text serves both engines, its code and name
// columns marked (hand()): on PostgreSQL they are caseless text (citext), which the server groups
// and sorts several times slower than plain text, so a hand groups and orders there on their
// case-folded text and shows one spelling of each group.
struct BareGrouping {
    const char* cls;
    const char* sql;
};

const BareGrouping kBare[] = {
    {"TfrmMat_CGQ",
     "select {col:a.Sup_No}, {col:a.Sup_Name}, {col:b.MatNo}, {col:b.MatName}, {col:b.gg}, {col:b.ColorID}, b.hsl, "
     "{col:b.Unit}, {col:b.ZUnit}, sum(b.num) as num, sum(b.zkMoney) as zkMoney, sum(b.alMoney) as alMoney "
     "from Mat_CGmt a join Mat_CGdt b on b.lsh = a.lsh where a.flag = '1' group by {key:a.Sup_No}, {key:a.Sup_Name}, "
     "{key:b.MatNo}, {key:b.MatName}, {key:b.gg}, {key:b.ColorID}, b.hsl, {key:b.Unit}, {key:b.ZUnit} "
     "order by {key:a.Sup_Name}, {key:b.MatNo}"},
    {"TfrmMat_RTSQ",
     "select {col:a.StoreNo}, {col:a.StoreName}, {col:b.MatNo}, {col:b.MatName}, {col:b.gg}, {col:b.ColorID}, b.hsl, "
     "{col:b.Unit}, {col:b.ZUnit}, b.price, b.discount, sum(b.num) as num, sum(b.hsnum) as hsnum, "
     "sum(b.zkMoney) as zkMoney, sum(b.alMoney) as alMoney from Mat_RKmt a join Mat_RKdt b on b.lsh = a.lsh "
     "where a.flag = '1' group by {key:a.StoreNo}, {key:a.StoreName}, {key:b.MatNo}, {key:b.MatName}, {key:b.gg}, "
     "{key:b.ColorID}, b.hsl, {key:b.Unit}, {key:b.ZUnit}, b.price, b.discount order by {key:a.StoreNo}, {key:b.MatNo}"},
    {"TfrmMat_RKQ",
     "select {col:a.StoreNo}, {col:a.StoreName}, {col:a.Sup_No}, {col:a.Sup_Name}, {col:b.MatNo}, {col:b.MatName}, "
     "{col:b.gg}, {col:b.ColorID}, b.hsl, {col:b.Unit}, {col:b.ZUnit}, b.price, b.discount, sum(b.num) as num, "
     "sum(b.hsnum) as hsnum, sum(b.zkMoney) as zkMoney, sum(b.alMoney) as alMoney "
     "from Mat_RKmt a join Mat_RKdt b on b.lsh = a.lsh where a.flag = '1' group by {key:a.StoreNo}, {key:a.StoreName}, "
     "{key:a.Sup_No}, {key:a.Sup_Name}, {key:b.MatNo}, {key:b.MatName}, {key:b.gg}, {key:b.ColorID}, b.hsl, "
     "{key:b.Unit}, {key:b.ZUnit}, b.price, b.discount order by {key:a.Sup_Name}, {key:b.MatNo}"},
    {"TfrmMat_sqQ",
     "select {col:b.MatNo}, {col:b.MatName}, {col:a.Dept_Name}, {col:b.gg}, {col:b.ColorID}, {col:b.Unit}, {col:a.sgh}, "
     "{col:a.hh}, {col:a.SqName}, sum(b.num) as num from Mat_Sqmt a join Mat_Sqdt b on b.lsh = a.lsh where a.flag = '1' "
     "group by {key:b.MatNo}, {key:b.MatName}, {key:a.Dept_Name}, {key:b.gg}, {key:b.ColorID}, {key:b.Unit}, "
     "{key:a.sgh}, {key:a.hh}, {key:a.SqName} order by {key:b.MatNo}"},
    {"TfrmSup_inmoneyQ",
     "select {col:a.sup_no}, {val:n.SupplierName} as sup_name, case {val:a.stype} when '0' then '付款' when '1' then '预付款' "
     "when '2' then '订金' else '' end as stype, case {val:a.mark} when '0' then '付款单' when '1' then '物料入库单' "
     "when '2' then '物料退货单' when '21' then '生产入库单' else '' end as mark, "
     "sum(a.inmoney) as inmoney, sum(a.fymoney) as fymoney, sum(a.yhmoney) as yhmoney, sum(a.salemoney) as salemoney, "
     "sum(a.salemoney + a.fymoney - a.inmoney - a.yhmoney) as almoney from sup_imoney a join BaseSupplier n "
     "on n.SupplierNo = a.sup_no where a.flag = '1' group by {key:a.sup_no}, {key:n.SupplierName}, {key:a.stype}, "
     "{key:a.mark} order by {key:a.sup_no}, {key:a.stype}, {key:a.mark}"},
    {"TfrmMat_PDQ",
     "select {col:a.StoreNo}, {col:a.StoreName}, {col:b.MatNo}, {col:b.MatName}, {col:b.gg}, {col:b.ColorID}, "
     "{col:b.ZUnit}, {col:b.Unit}, b.hsl, b.price, b.discount, sum(b.num) as num, sum(b.hsnum) as hsnum, "
     "sum(b.zkMoney) as zkMoney, sum(b.alMoney) as alMoney from Mat_PDmt a join Mat_PDdt b on b.lsh = a.lsh "
     "where a.flag = '1' group by {key:a.StoreNo}, {key:a.StoreName}, {key:b.MatNo}, {key:b.MatName}, {key:b.gg}, "
     "{key:b.ColorID}, {key:b.ZUnit}, {key:b.Unit}, b.hsl, b.price, b.discount order by {key:a.StoreNo}, {key:b.MatNo}"},
    {"TfrmMat_TLQ",
     "select a.orderdate, {col:a.StoreName}, {col:a.Dept_Name}, {col:a.LLName}, {col:b.MatNo}, {col:b.MatName}, "
     "{col:b.gg}, {col:b.ColorID}, {col:b.ZUnit}, {col:b.Unit}, b.hsl, b.price, b.discount, sum(b.num) as num, "
     "sum(b.hsnum) as hsnum, sum(b.zkMoney) as zkMoney, sum(b.alMoney) as alMoney "
     "from Mat_LLmt a join Mat_LLdt b on b.lsh = a.lsh where a.flag = '1' group by a.orderdate, {key:a.StoreName}, "
     "{key:a.Dept_Name}, {key:a.LLName}, {key:b.MatNo}, {key:b.MatName}, {key:b.gg}, {key:b.ColorID}, {key:b.ZUnit}, "
     "{key:b.Unit}, b.hsl, b.price, b.discount order by a.orderdate, {key:a.StoreName}, {key:a.Dept_Name}, "
     "{key:a.LLName}, {key:b.MatNo}"},
    {"TfrmMat_YkQ",
     "select {col:a.StoreRName}, {col:a.StoreName}, {col:b.Matno}, {col:b.MatName}, {col:b.gg}, {col:b.ColorID}, "
     "{col:b.Unit}, {col:b.ZUnit}, b.hsl, b.price, b.discount, sum(b.num) as num, sum(b.hsnum) as hsnum, "
     "sum(b.zkMoney) as zkMoney, sum(b.alMoney) as alMoney from Mat_YKmt a join Mat_YKdt b on b.lsh = a.lsh "
     "where a.flag = '1' group by {key:a.StoreRName}, {key:a.StoreName}, {key:b.Matno}, {key:b.MatName}, {key:b.gg}, "
     "{key:b.ColorID}, {key:b.Unit}, {key:b.ZUnit}, b.hsl, b.price, b.discount "
     "order by {key:a.StoreRName}, {key:a.StoreName}, {key:b.Matno}, {key:b.ColorID}"},
    {"TfrmCust_inmoneyQ",
     "select {col:a.cust_no}, {val:n.countername} as Cust_name, case {val:a.stype} when '0' then '付款' "
     "when '1' then '预付款' when '2' then '订金' else '' end as stype, case {val:a.mark} when '0' then '付款单' "
     "when '1' then '销售出库单' when '2' then '客户退货单' else '' end as mark, "
     "sum(a.inmoney) as inmoney, sum(a.fymoney) as fymoney, sum(a.yhmoney) as yhmoney, sum(a.salemoney) as salemoney, "
     "sum(a.salemoney + a.fymoney - a.inmoney - a.yhmoney) as almoney from cust_imoney a join BaseCounter n "
     "on n.counterno = a.cust_no where a.flag = '1' group by {key:a.cust_no}, {key:n.countername}, {key:a.stype}, "
     "{key:a.mark} order by {key:a.cust_no}, {key:a.stype}, {key:a.mark}"},
    {"TfrmCust_inmoneyQ_Gz",
     "select {col:a.cust_no}, {val:n.countername} as Cust_name, case {val:a.stype} when '0' then '付款' "
     "when '1' then '预付款' when '2' then '订金' else '' end as stype, case {val:a.mark} when '0' then '付款单' "
     "when '1' then 'Pos收银挂单' else '' end as mark, "
     "sum(a.inmoney) as inmoney, sum(a.fymoney) as fymoney, sum(a.yhmoney) as yhmoney, sum(a.salemoney) as salemoney, "
     "sum(a.salemoney + a.fymoney - a.inmoney - a.yhmoney) as almoney from cust_imoney_Gz a join baseCounter_gz n "
     "on n.counterno = a.cust_no where a.flag = '1' group by {key:a.cust_no}, {key:n.countername}, {key:a.stype}, "
     "{key:a.mark} order by {key:a.cust_no}, {key:a.stype}, {key:a.mark}"},
    {"TfrmMat_XsQ",
     "select a.orderdate, {col:a.StoreName}, {col:a.custname}, {col:b.MatNo}, {col:b.MatName}, {col:b.gg}, "
     "{col:b.ColorID}, {col:b.ZUnit}, {col:b.Unit}, b.hsl, b.price, b.discount, sum(b.num) as num, "
     "sum(b.hsnum) as hsnum, sum(b.zkMoney) as zkMoney, sum(b.alMoney) as alMoney, "
     "sum(coalesce(b.cbmoney, coalesce(b.cbprice, b.price) * b.hsnum)) as cbMoney, "
     "sum(b.alMoney - coalesce(b.cbmoney, coalesce(b.cbprice, b.price) * b.hsnum)) as value "
     "from mat_xchumt a join mat_xchudt b on b.lsh = a.lsh where a.flag = '1' and a.mark = '0' "
     "group by a.orderdate, {key:a.StoreName}, {key:a.custname}, {key:b.MatNo}, {key:b.MatName}, {key:b.gg}, "
     "{key:b.ColorID}, {key:b.ZUnit}, {key:b.Unit}, b.hsl, b.price, b.discount "
     "order by a.orderdate, {key:a.StoreName}, {key:a.custname}, {key:b.MatNo}"},
    // The lines of goods still on file, by day, site and card.
    {"TfrmMat_xchuPosQ",
     "select b.orderdate, {col:c.counterno}, {col:c.countername}, {col:d.Card_id}, {col:d.cd_name}, {col:d.tel}, "
     "{col:a.matno}, {col:a.matname}, {col:a.gg}, {col:a.zunit}, {col:a.unit}, a.hsl, sum(a.num) as num, "
     "sum(a.hsnum) as hsnum, sum(a.zkMoney) as zkMoney, sum(a.alMoney) as alMoney, "
     "sum(coalesce(a.cbmoney, coalesce(a.cbprice, case when a.hsl = 0 then 0 else a.price / a.hsl end) * a.hsnum)) "
     "as cbMoney, sum(a.alMoney - coalesce(a.cbmoney, coalesce(a.cbprice, case when a.hsl = 0 then 0 "
     "else a.price / a.hsl end) * a.hsnum)) as value from mat_xchumt b join mat_xchudt a on a.lsh = b.lsh "
     "join BaseCounter c on c.counterno = b.custno join BaseMats e on e.matno = a.matno "
     "left join Vip_Cardinfo d on d.card_id = b.Card_id where b.flag = '1' and b.mark = '3' "
     "group by b.orderdate, {key:c.counterno}, {key:c.countername}, {key:d.Card_id}, {key:d.cd_name}, {key:d.tel}, "
     "{key:a.matno}, {key:a.matname}, {key:a.gg}, {key:a.zunit}, {key:a.unit}, a.hsl "
     "order by b.orderdate, {key:c.counterno}, {key:d.Card_id}, {key:a.matno}"},
    {"TfrmVip_JzQ",
     "select b.orderdate, {col:c.counterno}, {col:c.countername}, {col:d.Card_id}, {col:d.cd_name}, {col:d.tel}, "
     "{col:e.xm_no}, {col:e.xm_name}, {col:e.gg}, {col:e.unit}, e.dj, sum(a.num) as num, sum(a.alMoney) as alMoney "
     "from vip_jzmt b join vip_jzdt a on a.lsh = b.lsh join BaseCounter c on c.counterno = b.counterno "
     "join xm_info e on e.xm_no = a.xm_no left join Vip_Cardinfo d on d.card_id = b.Card_id where b.flag = '1' "
     "group by b.orderdate, {key:c.counterno}, {key:c.countername}, {key:d.Card_id}, {key:d.cd_name}, {key:d.tel}, "
     "{key:e.xm_no}, {key:e.xm_name}, {key:e.gg}, {key:e.unit}, e.dj "
     "order by b.orderdate, {key:c.counterno}, {key:d.Card_id}, {key:e.xm_no}"},
    // The bills of both desks, a site's on file, by day.
    {"TfrmVip_JzQday",
     "select h.orderdate, sum(h.RenCi) as RenCi, sum(h.totalM) as totalM, sum(h.paidM) as PaidM, sum(h.hyCardM) as HyCardM, "
     "sum(h.wyCardM) as WyCardM, sum(h.CardM) as CardM, sum(h.DiYongM) as DiYongM, sum(h.MolingM) as MolingM, "
     "sum(h.jffhje) as JfFhJe, sum(h.gzM) as gzM, sum(coalesce(h.totalM, 0) - coalesce(h.MolingM, 0)) as shishou "
     "from (select a.orderdate, a.RenCi, a.totalM, a.paidM, a.hyCardM, a.wyCardM, a.CardM, a.DiYongM, a.MolingM, "
     "a.jffhje, a.gzM from vip_jzmt a join BaseCounter c on c.counterno = a.counterno where a.flag = '1' "
     "union all select a.orderdate, a.RenCi, a.totalM, a.paidM, a.hyCardM, a.wyCardM, a.CardM, a.DiYongM, a.MolingM, "
     "a.jffhje, a.gzM from mat_xchumt a join BaseCounter c on c.counterno = a.custno where a.flag = '1' "
     "and a.mark = '3') h group by h.orderdate order by h.orderdate"},
    {"TfrmVip_CzTJ",
     "select card_id, OperCounterno, OperCountername, OperTime, Pay_na, Add_je, ZSje, man_na, mandate from Vip_Cz "
     "order by OperTime, ord"},
};

// A member's bare text for the engine: {key:x} is the text column x as a grouping or ordering key,
// {col:x} is it shown under its own name, {val:x} its shown value in an expression. On SQLite,
// whose NOCASE columns group without regard to case already, each is x itself; on PostgreSQL the
// key is x's case-folded text and what is shown the smallest spelling of the group.
QString hand(const char* sql)
{
    static const QRegularExpression marked(QStringLiteral("\\{(key|col|val):([A-Za-z_][A-Za-z0-9_]*)\\.([A-Za-z_][A-Za-z0-9_]*)\\}"));
    const bool pg = qrtest::onPostgres();
    QString out = QString::fromUtf8(sql);
    for (QRegularExpressionMatch m = marked.match(out); m.hasMatch(); m = marked.match(out, m.capturedStart())) {
        const QString use = m.captured(1), column = m.captured(2) + "." + m.captured(3);
        const QString text = "CAST(" + column + " AS text)";
        const QString to = !pg           ? column
                           : use == "key" ? "lower(" + text + ")"
                           : use == "val" ? "min(" + text + ")"
                                          : "min(" + text + ") AS " + m.captured(3);
        out.replace(m.capturedStart(), m.capturedLength(), to);
    }
    return out;
}

// A value as the digests write it: numbers to four places.
QByteArray cell(const QVariant& v)
{
    bool number = false;
    v.toString().toDouble(&number);
    return (number ? Fixed::fromVariant(v).toString(4) : db::text(v)).toUtf8() + '|';
}

// The rows the window shows, its shown columns in their order.
QString gridDigest(const ResultGrid* g)
{
    QCryptographicHash h(QCryptographicHash::Md5);
    for (int r = 0; r < g->rowCount(); ++r)
        for (int c = 0; c < g->columnCount(); ++c)
            if (g->isColumnVisible(c)) h.addData(cell(g->valueAt(r, c)));
    return QString::number(g->rowCount()) + " rows " + QString::fromLatin1(h.result().toHex());
}

// The bare rows with the window's shown columns taken by name: a column the window shows and the
// hand does not give fails at once.
QString bareDigest(QSqlQuery& q, const ResultGrid* g, const QString& cls)
{
    QList<int> at;
    for (int c = 0; c < g->columnCount(); ++c)
        if (g->isColumnVisible(c)) {
            at << q.record().indexOf(g->column(c).field);
            if (at.last() < 0) qFatal("%s: the bare rows lack %s", qPrintable(cls), qPrintable(g->column(c).field));
        }
    QCryptographicHash h(QCryptographicHash::Md5);
    int rows = 0;
    while (q.next()) {
        for (int i : at) h.addData(cell(q.value(i)));
        ++rows;
    }
    q.finish();
    return QString::number(rows) + " rows " + QString::fromLatin1(h.result().toHex());
}

struct Member {
    QString cls, name;
    std::unique_ptr<TStatForm> window;
};

// Every row read and kept, as the grid keeps them.
int readBare(bench::BareSql& bare, const std::string& cls)
{
    QSqlQuery& q = bare.exec(cls, {});
    const int rows = bench::readPositional(q);
    q.finish();
    return rows;
}

// The engine's settings a hand would give a large grouping, written here: a bigger sort memory and
// parallel workers on PostgreSQL; sorting on helper threads through temporary files on SQLite.
// On for the tuned bare run, then back to the defaults.
void handTuned(bool on)
{
    if (qrtest::onPostgres()) {
        db::execute(on ? "SET work_mem = '64MB'" : "RESET work_mem");
        db::execute(on ? "SET max_parallel_workers_per_gather = 4" : "RESET max_parallel_workers_per_gather");
    } else {
        db::execute(on ? "PRAGMA temp_store = FILE" : "PRAGMA temp_store = DEFAULT");
        db::execute(on ? "PRAGMA threads = 4" : "PRAGMA threads = 0");
    }
}

// The window's own statement as it runs it (its settings, on SQLite its pre-grouping), read as
// the grid reads it, without the grid.
int readProgram(const TStatForm* w)
{
    const db::HeldStmt h = stats::search(w->report(), w->state());
    db::Rows q = db::exec(h.stmt.sql, h.stmt.params);
    return bench::readPositional(q);
}

}

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--lines=", 8) == 0) g_lines = std::max(1000, std::atoi(argv[i] + 8));
        else if (std::strncmp(argv[i], "--reps=", 7) == 0) g_reps = std::max(1, std::atoi(argv[i] + 7));
        else if (std::strncmp(argv[i], "--keep=", 7) == 0) g_keep = QString::fromLocal8Bit(argv[i] + 7);
        else if (std::strncmp(argv[i], "--reuse=", 8) == 0) g_reuse = QString::fromLocal8Bit(argv[i] + 8);
        else if (std::strncmp(argv[i], "--only=", 7) == 0) g_only = QString::fromLocal8Bit(argv[i] + 7);
        else if (std::strcmp(argv[i], "--print") == 0) g_print = true;
        else if (std::strcmp(argv[i], "--digest") == 0) g_digest = true;
        else qFatal("unknown option %s", argv[i]);
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    qrtest::freshDatabaseAsAdmin();
    qrtest::ScriptedAnswerer answers;
    if (!g_reuse.isEmpty()) {
        // The session stays Admin's; only the connection moves to the kept shop.
        bench::openKeptShop(g_reuse);
    } else {
        QElapsedTimer fill;
        fill.start();
        seed();
        qInfo("%s: %d audited lines per member written in %.1f s", qrtest::onPostgres() ? "PostgreSQL" : "SQLite",
              g_lines, double(fill.elapsed()) / 1000.0);
    }
    if (!g_keep.isEmpty() && g_reuse.isEmpty()) {
        if (qrtest::onPostgres()) qInfo("kept: %s", qPrintable(db::text(db::scalar("select current_database()"))));
        else db::execute("VACUUM INTO :f", {{"f", g_keep}});
    }

    // Each member's window searched once, then its bare rows prepared once and held against what
    // the window shows: a hand that gives other rows stops the bench.
    auto bare = std::make_unique<bench::BareSql>();
    std::vector<Member> members;
    for (const BareGrouping& b : kBare) {
        if (!g_only.isEmpty() && g_only != QLatin1String(b.cls)) continue;
        auto* w = qobject_cast<TStatForm*>(core::createWindow(b.cls));
        if (!w) qFatal("%s is not a statistics window", b.cls);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        members.push_back({b.cls, QString::fromLatin1(b.cls) + " " + w->windowTitle(), std::unique_ptr<TStatForm>(w)});
        bare->prepare(b.cls, hand(b.sql));
        if (g_print) {
            const db::HeldStmt h = stats::search(w->report(), w->state());
            std::printf("%s\n  window: %s\n  bare:   %s\n", qPrintable(members.back().name), qPrintable(h.stmt.sql),
                        qPrintable(hand(b.sql)));
            for (auto it = h.stmt.params.cbegin(); it != h.stmt.params.cend(); ++it)
                std::printf("  :%s = %s\n", qPrintable(it.key()), qPrintable(it.value().toString()));
        }
        w->BtnQueryClick();
        const QString shown = gridDigest(w->grid());
        const QString hand = bareDigest(bare->exec(b.cls, {}), w->grid(), b.cls);
        if (w->grid()->rowCount() == 0) qFatal("%s: no rows", b.cls);
        if (shown != hand) qFatal("%s: the window shows %s, the bare rows are %s", b.cls, qPrintable(shown), qPrintable(hand));
        if (g_digest) std::printf("%s %s\n", b.cls, qPrintable(shown));
    }

    // The three runs side by side in each repetition, so that all see the machine alike.
    const auto load = [] {
        QFile f("/proc/loadavg");
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(' ', 0, 2) : QString();
    };
    std::printf("%s, %d lines a member, %d repetitions, load %s; medians:\n", qrtest::onPostgres() ? "PostgreSQL" : "SQLite",
                g_lines, g_reps, qPrintable(load()));
    for (const Member& m : members) {
        std::vector<double> window, program, hand, tuned;
        int rows = 0;
        for (int r = 0; r < g_reps; ++r) {
            hand.push_back(bench::timed([&] { rows = readBare(*bare, m.cls.toStdString()); }));
            window.push_back(bench::timed([&] { m.window->BtnQueryClick(); }));
            handTuned(true);
            tuned.push_back(bench::timed([&] { readBare(*bare, m.cls.toStdString()); }));
            handTuned(false);
            program.push_back(bench::timed([&] { readProgram(m.window.get()); }));
        }
        const double w = bench::median(window), p = bench::median(program), h = bench::median(hand),
                     t = bench::median(tuned);
        std::printf("%-40s window %9.1f ms, bare %9.1f ms, ratio %5.2f; bare tuned %9.1f ms, ratio %5.2f; "
                    "its statement %9.1f ms (%5.2f x bare), %d rows\n",
                    qPrintable(m.name), w * 1e3, h * 1e3, h > 0 ? w / h : 0.0, t * 1e3, t > 0 ? w / t : 0.0, p * 1e3,
                    h > 0 ? p / h : 0.0, rows);
    }
    std::printf("load at the end %s\n", qPrintable(load()));
    members.clear();
    bare.reset();   // its statements go before the connection does
    if (!answers.shown.isEmpty()) qWarning("message shown: %s", qPrintable(answers.lastText()));
    // A fresh, empty database in its place: the server does not keep the millions of rows.
    if (!g_reuse.isEmpty()) qrtest::dropFreshDatabase();   // the empty one the session started on
    else if (qrtest::onPostgres() && g_keep.isEmpty()) qrtest::freshDatabase();
    return 0;
}
