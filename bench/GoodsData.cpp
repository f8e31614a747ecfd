/*
 * Fills the open database with benchmark goods and sales, mostly by INSERT ... SELECT over a
 * recursive counter, so the engine computes the rows itself. Values are constants or formulas of
 * the counter i, so runs of the same size write the same data and the C++ code and barcode helpers
 * can work out a key without a query. The sales lines name goods by number, so generateGoods has
 * to run before generateSalesHistory.
 */
#include "bench/GoodsData.h"
#include "platform/db/Db.h"
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <vector>

namespace bench {

namespace {
// Numbers 1..n as the column i of a common table expression, on both engines.
QString numbers(const QString& name, int n)
{
    // The first row comes before the limit is tested, so an n of 0 or less still yields the row 1.
    // The text a caller appends must select from the same name.
    return "with recursive " + name + "(i) as (select 1 union all select i + 1 from " + name + " where i < "
           + QString::number(n) + ") ";
}
}

QString goodsCode(int i) { return "G" + QString::number(1000000 + i); }
// Must agree with the barcode formulas in generateGoods. Base units take even numbers and boxes
// the odd one after, so none collide: item 1 has 6910000000002 and 6910000000003.
QString baseBarcode(int i) { return "69" + QString::number(10000000000LL + 2LL * i); }
QString boxBarcode(int i) { return "69" + QString::number(10000000000LL + 2LL * i + 1); }

void openKeptShop(const QString& name)
{
    // Only the database name changes; the other settings stay as the session had them.
    db::ConnSettings kept = db::settings();
    kept.database = name;
    db::close();
    QString err;
    if (!db::open(kept, &err)) qFatal("cannot open %s: %s", qPrintable(name), qPrintable(err));
    qInfo("%s: reusing %s", db::engine() == db::Engine::PostgreSQL ? "PostgreSQL" : "SQLite", qPrintable(name));
}

void generateGoods(int goods)
{
    db::Transaction t;
    // Level 1: L1..L10, level 2: L1_1..L10_10, level 3: L1_1_1..L10_10_10.
    db::execute(numbers("n", 10) + "insert into baseMats_lb(CodeNo, CodeName, ParentID) "
                "select 'L' || i, '大类' || i, '' from n");
    db::execute(numbers("n", 100) + "insert into baseMats_lb(CodeNo, CodeName, ParentID) "
                "select 'L' || ((i - 1) / 10 + 1) || '_' || ((i - 1) % 10 + 1), '中类' || i, 'L' || ((i - 1) / 10 + 1) from n");
    // Integer division splits i - 1 into its digits: i = 345 gives 3, 4, 4 and so L4_5_5 under
    // L4_5.
    db::execute(numbers("n", 1000) + "insert into baseMats_lb(CodeNo, CodeName, ParentID) "
                "select 'L' || ((i - 1) / 100 + 1) || '_' || ((i - 1) / 10 % 10 + 1) || '_' || ((i - 1) % 10 + 1), "
                "'小类' || i, 'L' || ((i - 1) / 100 + 1) || '_' || ((i - 1) / 10 % 10 + 1) from n");
    // Item 1234 goes to L3_4_5; the pattern repeats every 1000 items, which spreads them evenly
    // over the leaves.
    const QString leaf = "'L' || (i % 1000 / 100 + 1) || '_' || (i % 100 / 10 + 1) || '_' || (i % 10 + 1)";
    db::execute(numbers("n", goods)
                + "insert into BaseMats(Matno, Matname, xiaolb, gg, unit, cbprice, price, Status, man, man_na) "
                  "select 'G' || (1000000 + i), '商品' || i || '号', " + leaf + ", '', '个', (i % 97) * 1.5, "
                  "(i % 89) * 2.5, case when i % 50 = 0 then '1' else '0' end, 'Admin', '系统管理员' from n");
    db::execute(numbers("n", goods)
                + "insert into BaseMats_Unit(matno, unit, hsl, barcode, cgprice, xsprice, iscg, isxs, flag, mark) "
                  "select 'G' || (1000000 + i), '个', 1, '69' || (10000000000 + 2 * i), (i % 97) * 1.5, "
                  "(i % 89) * 2.5, '1', '1', '0', '0' from n");
    // Box prices are 12 times the base unit's 1.5 and 2.5 steps. Mark '1' keeps this row out of
    // reads that ask for the base unit by mark = '0'.
    db::execute(numbers("n", goods)
                + "insert into BaseMats_Unit(matno, unit, hsl, barcode, cgprice, xsprice, iscg, isxs, flag, mark) "
                  "select 'G' || (1000000 + i), '箱', 12, '69' || (10000000000 + 2 * i + 1), (i % 97) * 18, "
                  "(i % 89) * 30, '0', '0', '0', '1' from n");
    // Quantities cycle through 0 to 39, so item 80 (i = 40) has a stock row holding zero.
    db::execute(numbers("n", goods / 2)
                + "insert into mat_kc(storeno, matno, num, price, alMoney) "
                  "select '01', 'G' || (1000000 + 2 * i), i % 40, 1.5, (i % 40) * 1.5 from n");
    t.commit();
    // The planner's figures, as a database in use has them.
    db::execute("ANALYZE");
}

void generateSalesHistory(int bills, int lines)
{
    db::Transaction t;
    db::execute(numbers("n", bills)
                + "insert into mat_xchumt(lsh, orderdate, storeno, storename, custno, custname, hjsl, hjje, "
                  "man, man_na, mandate, checkman, checkman_na, checkdate, flag, tflag, mark) "
                  "select 'XS251201' || (10000 + i), '2025-12-01', '01', '总仓', 'S01', '一店', 1, 2.5, "
                  "'Admin', '系统管理员', '2025-12-01', 'Admin', '系统管理员', '2025-12-01', '1', '1', '3' from n");
    // With 3 lines a bill, i = 4 falls to bill 10002, matching the header numbers above. The items
    // are even numbers from 2 to 1000, so the shop needs at least 1000 goods for each line to name
    // an existing one.
    db::execute(numbers("n", bills * lines)
                + "insert into mat_xchudt(lsh, Matno, Matname, zUnit, Unit, hsl, price, discount, num, hsnum, "
                  "zkMoney, almoney, cbprice, flag) "
                  "select 'XS251201' || (10000 + (i - 1) / " + QString::number(lines) + " + 1), "
                  "'G' || (1000000 + 2 * ((i * 7) % 500 + 1)), '商品', '个', '个', 1, 2.5, 100, 1, 1, 2.5, 2.5, "
                  "1.5, '0' from n");
    t.commit();
    db::execute("ANALYZE");
}

void generateBigCategory(int goods)
{
    db::Transaction t;
    db::execute("insert into baseMats_lb(CodeNo, CodeName, ParentID) values('BIG', '大类别', '')");
    db::execute(numbers("n", goods)
                + "insert into BaseMats(Matno, Matname, xiaolb, gg, unit, cbprice, price, Status, man, man_na) "
                  "select 'B' || (1000000 + i), '大类商品' || i, 'BIG', '', '个', 1, 2, '0', 'Admin', '系统管理员' from n");
    // These items get a base unit but no box, and an empty barcode.
    db::execute(numbers("n", goods)
                + "insert into BaseMats_Unit(matno, unit, hsl, barcode, cgprice, xsprice, iscg, isxs, flag, mark) "
                  "select 'B' || (1000000 + i), '个', 1, '', 1, 2, '1', '1', '0', '0' from n");
    t.commit();
}

}

namespace bench {

int readAsDriverGives(const db::Stmt& s)
{
    QSqlQuery q(db::connection());
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    if (!q.prepare(s.sql)) qFatal("%s", qPrintable(q.lastError().text()));
    // The parameter keys carry no colon, so it is added here to match the named placeholders.
    for (auto it = s.params.cbegin(); it != s.params.cend(); ++it) q.bindValue(':' + it.key(), it.value());
    if (!q.exec()) qFatal("%s", qPrintable(q.lastError().text()));
    return readPositional(q);
}

}
