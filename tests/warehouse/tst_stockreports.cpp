#include "StockFixture.h"
#include "db/procedures/Stock.h"
#include "warehouse/StockPreview.h"
#include "warehouse/StockReports.h"
#include "warehouse/StoreDoc.h"
#include "warehouse/Transfer.h"
#include <QSqlRecord>
#include <QThread>
#include <atomic>

// The stock reports over one month of every kind of document: what each report counts (its
// opening, how sales are valued, which marks), the carry-over chain and its lock, the reversal
// that puts everything back, and carry-overs racing audits on PostgreSQL.
namespace {

using namespace stockfx;
using warehouse::StockCriteria;

void seedMonth()
{
    seed();
    february();
}

// A number as a person writes it: 12.5, not 12.5000.
QString plain(const Fixed& f)
{
    QString t = f.toString();
    if (t.contains('.')) {
        while (t.endsWith('0')) t.chop(1);
        if (t.endsWith('.')) t.chop(1);
    }
    return t;
}

// Rows of a statement by a key field, each "field=value" for the fields asked, numbers to 4 places.
QMap<QString, QStringList> rowsBy(const db::Stmt& s, const QString& key, const QStringList& fields)
{
    QMap<QString, QStringList> out;
    for (const QSqlRecord& r : db::records(s.sql, s.params)) {
        QStringList cells;
        for (const QString& f : fields) {
            const QVariant v = r.value(f);
            bool isNum = false;
            v.toString().toDouble(&isNum);
            cells << (isNum ? plain(Fixed::fromVariant(v)) : db::text(v));
        }
        out[db::text(r.value(key))] = cells;
    }
    return out;
}

const QStringList kPairs{"num_l", "money_l", "num_r", "money_r", "num_c", "money_c",
                         "num_t", "money_t", "num_s", "money_s", "num"};

QStringList carriedLines(const QString& lsh)
{
    return qrtest::rowsText("select MatNo, num, almoney from Mat_JZDT where lsh = '" + lsh + "' order by MatNo");
}

QStringList carryOverTables()
{
    return qrtest::rowsText("select lsh, StoreNo, BeginDate, EndDate, HjSL, HjJE from Mat_jzmt order by lsh")
        + qrtest::rowsText("select lsh, MatNo, num, almoney from Mat_JZDT order by lsh, MatNo");
}

const warehouse::Operator kWho{.code = "Admin", .name = "仓管员"};

// Rows of warehouse, goods code and figures to the cent: the codes stay as written ("03", not
// the number rowsText makes of it).
QStringList stockRows(const QString& sql)
{
    QStringList out;
    for (const QSqlRecord& r : db::records(sql)) {
        QStringList cells{db::text(r.value(0)), db::text(r.value(1))};
        for (int i = 2; i < r.count(); ++i) cells << Fixed::fromVariant(r.value(i)).toString(2);
        out << cells.join('|');
    }
    return out;
}

} // namespace

class TestStockReports : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        const QString why = qrtest::freshDatabaseWith(seedMonth);
        QVERIFY2(why.isEmpty(), qPrintable(why));
    }

    // Opening + in − out + returned + profit and loss = closing, each pair as the status bar
    // groups the kinds; sales, retail bills and member returns at cost; the unaudited sale, the
    // stocktake and the March receipt count for nothing; G2 at 0 is still listed.
    void monthReportColumns()
    {
        const auto rows = rowsBy(warehouse::monthReportStatement({.store = "01", .from = QDate(2026, 2, 1),
                                                                  .to = QDate(2026, 2, 28)}),
                                 "MatNo", kPairs + QStringList{"money", "StoreName"});
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.value("G1"), (QStringList{"10", "25", "5", "12.5", "6.5", "16.25", "2", "5", "0.5", "1.25",
                                                "11", "27.5", "总仓"}));
        QCOMPARE(rows.value("G2"), (QStringList{"4", "8", "0", "0", "3", "6", "0", "0", "-1", "-2", "0", "0", "总仓"}));
        QCOMPARE(rows.value("G3"), (QStringList{"0", "0", "1.5", "10.5", "0", "0", "0", "0", "0", "0", "1.5", "10.5",
                                                "总仓"}));
    }

    // The opening is the latest carry-over before the start even when days lie between: those
    // days count nowhere. A transfer is in with a minus sign where it leaves and plus where it
    // arrives; without a warehouse every warehouse's movements, no opening.
    void monthReportOpeningAndWarehouses()
    {
        auto g1 = [](const StockCriteria& c) {
            return rowsBy(warehouse::monthReportStatement(c), "MatNo", {"num_l", "num_r", "num_c", "num_t", "num_s", "num"})
                .value("G1");
        };
        QCOMPARE(g1({.store = "01", .from = QDate(2026, 2, 10), .to = QDate(2026, 2, 28)}),
                 (QStringList{"10", "0", "1.5", "1", "0.5", "10"}));
        QCOMPARE(g1({.store = "02", .from = QDate(2026, 2, 1), .to = QDate(2026, 2, 28)}),
                 (QStringList{"20", "-1", "0", "0", "0", "19"}));
        const auto all = db::records(warehouse::monthReportStatement({.from = QDate(2026, 2, 1), .to = QDate(2026, 2, 28)}).sql,
                                     warehouse::monthReportStatement({.from = QDate(2026, 2, 1), .to = QDate(2026, 2, 28)}).params);
        QStringList g1Rows;
        for (const QSqlRecord& r : all)
            if (db::text(r.value("MatNo")) == "G1")
                g1Rows << db::text(r.value("StoreName")) + ":" + plain(Fixed::fromVariant(r.value("num_l"))) + "/"
                        + plain(Fixed::fromVariant(r.value("num")));
        g1Rows.sort();
        QCOMPARE(g1Rows, (QStringList{"分仓:0/-1", "总仓:0/1"}));
        // A goods filter on category and specification prefix.
        const auto b = rowsBy(warehouse::monthReportStatement({.store = "01", .from = QDate(2026, 2, 1),
                                                               .to = QDate(2026, 2, 28),
                                                               .goods = warehouse::goodsFilter("", "A", "33")}),
                              "MatNo", {"num"});
        QCOMPARE(b.keys(), QStringList{"G2"});
    }

    // A code written in another letter case on some lines is the same goods item, and two
    // carry-overs of the warehouse ending on one day both open it: one row in the monthly
    // report and in history, and one carried line under one spelling of the code.
    void codesInAnyCaseAreOneItem()
    {
        carriedOver("J3", "01", QDate(2026, 1, 1), QDate(2026, 1, 31), {{"g1", "1", "2.5"}});
        doc(Doc::Receipt, "RK3", QDate(2026, 2, 16), "01", {{"g1", "2", "5"}});
        const auto month = rowsBy(warehouse::monthReportStatement({.store = "01", .from = QDate(2026, 2, 1),
                                                                   .to = QDate(2026, 2, 28)}),
                                  "MatNo", kPairs + QStringList{"money"});
        QCOMPARE(month.size(), 3);
        QCOMPARE(month.value("G1"), (QStringList{"11", "27.5", "7", "17.5", "6.5", "16.25", "2", "5", "0.5", "1.25",
                                                 "14", "35"}));
        const auto history = rowsBy(warehouse::historyStatement({.store = "01", .to = QDate(2026, 2, 28)}), "Matno",
                                    {"num", "almoney"});
        QCOMPARE(history.size(), 3);
        QCOMPARE(history.value("G1"), (QStringList{"14", "35"}));
        const warehouse::StockAction a = warehouse::carryOver("01", "总仓", QDate(2026, 2, 1), QDate(2026, 2, 28), kWho);
        QVERIFY2(a.done, qPrintable(a.message));
        QCOMPARE(carriedLines(a.lsh), (QStringList{"G1|14.00|35.00", "G2|0.00|0.00", "G3|1.50|10.50"}));
    }

    // Each carried line takes its stock row's price as the carry-over writes it, whatever the
    // letter case of either code; a line without a stock row has none, and one that March's
    // receipt moved the price it had at the month's end. 01's stock rows: g1 at 2.49 (its
    // carried 27.50 / 11 is 2.50), G2 emptied at 1.99; G3 has none.
    void carriedLinesTakeTheStockRowsPrice()
    {
        db::execute("insert into mat_kc(storeno, matno, num, price, alMoney) values('01','g1',11,2.49,27.5),"
                    "('01','G2',0,1.99,0),('02','G1',20,9.99,199.8)");
        const warehouse::StockAction a = warehouse::carryOver("01", "总仓", QDate(2026, 2, 1), QDate(2026, 2, 28), kWho);
        QVERIFY2(a.done, qPrintable(a.message));
        QCOMPARE(qrtest::rowsText("select MatNo, num, almoney, coalesce(" + db::dialect::castText("price")
                                  + ", 'none') from Mat_JZDT where lsh = '" + a.lsh + "' order by MatNo"),
                 (QStringList{"G1|11.00|27.50|2.50", "G2|0.00|0.00|1.99", "G3|1.50|10.50|none"}));
    }

    // The warehouse and the document numbers match in any letter case: the carry-over of A1
    // opens from a1's January and counts a receipt whose lines carry its number in lower case.
    void carryOverMatchesWarehouseAndNumbersInAnyCase()
    {
        db::execute("insert into basestore(StoreNo, StoreName) values('A1', '甲仓')");
        carriedOver("J7", "a1", QDate(2026, 1, 1), QDate(2026, 1, 31), {{"G1", "10", "25"}});
        doc(Doc::Receipt, "RK7", QDate(2026, 2, 3), "A1", {{"G1", "1.5", "3.33"}});
        db::execute("update Mat_RKdt set lsh = 'rk7' where lsh = 'RK7'");
        doc(Doc::Requisition, "LL7", QDate(2026, 2, 4), "a1", {{"G1", "1", "2.22"}});
        const auto a = warehouse::carryOver("A1", "甲仓", QDate(2026, 2, 1), QDate(2026, 2, 28), kWho);
        QVERIFY2(a.done, qPrintable(a.message));
        QCOMPARE(carriedLines(a.lsh), QStringList{"G1|10.50|26.11"});
        QCOMPARE(qrtest::rowsText("select HjSL, HjJE from Mat_jzmt where lsh = '" + a.lsh + "'"),
                 QStringList{"10.50|26.11"});
        const auto again = warehouse::carryOver("a1", "甲仓", QDate(2026, 2, 1), QDate(2026, 2, 28), kWho);
        QVERIFY(!again.done);
        QCOMPARE(again.message, QStringLiteral("该时间段存在已结转，请先反结转！ "));
    }

    // The period proposed when the start date is left: the day after the latest carry-over to a
    // month after its end (January 31 gives February 29 in a leap year), or the end of a
    // carry-over that begins that day; 2000-01-01 to today without one.
    void proposedPeriods()
    {
        db::execute("delete from Mat_JZDT");
        db::execute("delete from Mat_jzmt");
        carriedOver("K1", "01", QDate(2012, 1, 1), QDate(2012, 1, 31), {});
        warehouse::Period p = warehouse::proposedPeriod("01", QDate(2012, 5, 1));
        QCOMPARE(p.from, QDate(2012, 2, 1));
        QCOMPARE(p.to, QDate(2012, 2, 29));
        carriedOver("K2", "01", QDate(2012, 2, 1), QDate(2012, 2, 20), {});
        p = warehouse::proposedPeriod("01", QDate(2012, 2, 10));
        QCOMPARE(p.to, QDate(2012, 2, 20));
        p = warehouse::proposedPeriod("02", QDate(2012, 5, 1));
        QCOMPARE(p.from, QDate(2000, 1, 1));
        QCOMPARE(p.to, db::serverNow().date());
    }

    // 结转 stores the monthly report's closing of every goods item, zeros included, and locks the
    // month: a requisition of the warehouse dated in it is refused, of another warehouse not.
    // 反结转 puts the tables back exactly as they were and the audit goes through again.
    void carryOverLocksTheMonthAndReversalRestores()
    {
        doc(Doc::Requisition, "LL9", QDate(2026, 2, 20), "01", {{"G1", "1", "2.5"}}, "0");
        doc(Doc::Requisition, "LL8", QDate(2026, 2, 20), "02", {{"G1", "1", "2.5"}}, "0");
        db::execute("insert into mat_kc(storeno, matno, num, price, alMoney) values('01','G1',11,2.5,27.5),"
                    "('02','G1',19,2.5,47.5)");
        const QStringList before = carryOverTables();
        const warehouse::StockAction a = warehouse::carryOver("01", "总仓", QDate(2026, 2, 1), QDate(2026, 2, 28), kWho);
        QVERIFY2(a.done, qPrintable(a.message));
        QCOMPARE(a.message, QStringLiteral("结转成功！ "));
        QCOMPARE(carriedLines(a.lsh), (QStringList{"G1|11.00|27.50", "G2|0.00|0.00", "G3|1.50|10.50"}));
        QCOMPARE(qrtest::rowsText("select StoreName, BeginDate, EndDate, HjSL, HjJE, Man from Mat_jzmt a join basestore b on b.StoreNo = a.StoreNo where lsh = '" + a.lsh + "'"),
                 QStringList{"总仓|2026-02-01|2026-02-28|12.50|38.00|Admin"});
        QVERIFY(a.lsh.startsWith("JZ"));

        const goodsdoc::Result locked = warehouse::auditStoreDoc(warehouse::StoreDocKind::Requisition, "LL9");
        QVERIFY(!locked.ok());
        QCOMPARE(locked.message, QStringLiteral("该时间段仓库已经结转,需反结转！"));
        QVERIFY(warehouse::auditStoreDoc(warehouse::StoreDocKind::Requisition, "LL8").ok());

        const auto period = warehouse::latestCarryOver("01");
        QVERIFY(period);
        const warehouse::StockAction r = warehouse::reverseCarryOver("01", *period);
        QVERIFY2(r.done, qPrintable(r.message));
        QCOMPARE(r.message, QStringLiteral("反审成功！ "));
        QCOMPARE(carryOverTables(), before);
        QVERIFY(warehouse::auditStoreDoc(warehouse::StoreDocKind::Requisition, "LL9").ok());
    }

    // Refusals change nothing: missing dates or warehouse, an end before the start, a period
    // that overlaps a carry-over of the warehouse (another warehouse's does not matter).
    void carryOverRefusals_data()
    {
        QTest::addColumn<QString>("store");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("message");
        QTest::newRow("no start") << "01" << "总仓" << QDate() << QDate(2026, 2, 28) << "  请输入日期！ ";
        QTest::newRow("no end") << "01" << "总仓" << QDate(2026, 2, 1) << QDate() << "  请输入日期！ ";
        QTest::newRow("no warehouse") << "09" << "" << QDate(2026, 2, 1) << QDate(2026, 2, 28) << "  请输入仓库！ ";
        QTest::newRow("end before start") << "01" << "总仓" << QDate(2026, 2, 28) << QDate(2026, 2, 1)
                                          << "时间不对,结束时间要大于等于开始时间";
        QTest::newRow("overlaps") << "01" << "总仓" << QDate(2026, 1, 31) << QDate(2026, 2, 28)
                                  << "该时间段存在已结转，请先反结转！ ";
    }
    void carryOverRefusals()
    {
        QFETCH(QString, store);
        QFETCH(QString, name);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, message);
        const QStringList before = carryOverTables();
        const warehouse::StockAction a = warehouse::carryOver(store, name, from, to, kWho);
        QVERIFY(!a.done);
        QCOMPARE(a.message, message);
        QCOMPARE(carryOverTables(), before);
    }

    // The chain: February then March, each from the previous closing; a start not adjacent to
    // the previous end still counts the days between, under the chosen begin date. A warehouse
    // with nothing carried over and nothing moved gets no row, and is told it went well.
    void carryOverChain()
    {
        const auto feb = warehouse::carryOver("01", "总仓", QDate(2026, 2, 1), QDate(2026, 2, 28), kWho);
        const auto mar = warehouse::carryOver("01", "总仓", QDate(2026, 3, 1), QDate(2026, 3, 31), kWho);
        QVERIFY(feb.done && mar.done);
        QCOMPARE(carriedLines(mar.lsh), (QStringList{"G1|111.00|277.50", "G2|0.00|0.00", "G3|1.50|10.50"}));

        const auto skip = warehouse::carryOver("02", "分仓", QDate(2026, 3, 1), QDate(2026, 3, 31), kWho);
        QVERIFY(skip.done);
        QCOMPARE(carriedLines(skip.lsh), QStringList{"G1|19.00|47.50"});
        QCOMPARE(qrtest::rowsText("select BeginDate from Mat_jzmt where lsh = '" + skip.lsh + "'"), QStringList{"2026-03-01"});

        db::execute("insert into basestore(StoreNo, StoreName) values('03','三仓')");
        const QStringList before = carryOverTables();
        const auto empty = warehouse::carryOver("03", "三仓", QDate(2026, 2, 1), QDate(2026, 2, 28), kWho);
        QVERIFY(empty.done);
        QCOMPARE(empty.message, QStringLiteral("结转成功！ "));
        QCOMPARE(carryOverTables(), before);
    }

    // The reversal takes the latest period of the chosen warehouse and removes it for every
    // warehouse carried over for exactly that period; repeated, it steps back one period at a
    // time, then says there is nothing left.
    void reversalStepsBack()
    {
        QVERIFY(warehouse::carryOver("01", "总仓", QDate(2026, 2, 1), QDate(2026, 2, 28), kWho).done);
        QVERIFY(warehouse::carryOver("02", "分仓", QDate(2026, 2, 1), QDate(2026, 2, 28), kWho).done);
        auto reverse = [](const QString& store) {
            const auto p = warehouse::latestCarryOver(store);
            return warehouse::reverseCarryOver(store, p.value_or(warehouse::Period{})).message;
        };
        QCOMPARE(reverse("02"), QStringLiteral("反审成功！ "));
        QCOMPARE(qrtest::rowsText("select lsh from Mat_jzmt order by lsh"), (QStringList{"J1", "J2"}));
        QCOMPARE(warehouse::latestCarryOver("01")->to, QDate(2026, 1, 31));
        QCOMPARE(reverse("01"), QStringLiteral("反审成功！ "));
        QCOMPARE(db::scalar("select count(*) from Mat_JZDT").toInt(), 0);
        QCOMPARE(reverse("01"), QStringLiteral("  无结转日期,无需反结转！ "));
        QCOMPARE(warehouse::reverseCarryOver("", {}).message, QStringLiteral("  请输入代码！ "));
    }

    // The analysis opens with the stock at the start date (the carry-over and the days after
    // it) and so ends where the monthly report ends; its groupings sum per category and per
    // year and season.
    void analysis()
    {
        const QStringList f{"num_l", "money_l", "num_r", "num_c", "num_t", "num_s", "num", "almoney"};
        auto byStore = rowsBy(warehouse::analysisStatement({.store = "01", .from = QDate(2026, 2, 10),
                                                            .to = QDate(2026, 2, 28)},
                                                           warehouse::AnalysisGrouping::Store),
                              "MatNo", f);
        QCOMPARE(byStore.value("G1"), (QStringList{"11", "27.5", "0", "1.5", "1", "0.5", "11", "27.5"}));
        QCOMPARE(byStore.value("G2"), (QStringList{"4", "8", "0", "3", "0", "-1", "0", "0"}));

        auto byCategory = rowsBy(warehouse::analysisStatement({.store = "01", .from = QDate(2026, 2, 1),
                                                               .to = QDate(2026, 2, 28)},
                                                              warehouse::AnalysisGrouping::Category),
                                 "MatName", {"StoreName", "MatNo", "num"});
        QCOMPARE(byCategory.value("可乐"), (QStringList{"A", "饮料", "11"}));
        QCOMPARE(byCategory.value("毛巾"), (QStringList{"B", "日用", "1.5"}));
        auto byYear = rowsBy(warehouse::analysisStatement({.from = QDate(2026, 2, 1), .to = QDate(2026, 2, 28)},
                                                          warehouse::AnalysisGrouping::Year),
                             "MatName", {"StoreName", "MatNo", "num_l", "num"});
        // Without a warehouse: the carry-over of January 31 opens only because more warehouses
        // share it than the stock table holds (none here).
        QCOMPARE(byYear.value("可乐"), (QStringList{"2025", "冬", "30", "30"}));
        QCOMPARE(byYear.value("毛巾"), (QStringList{"2026", "春", "0", "1.5"}));
        db::execute("insert into mat_kc(storeno, matno, num) values('01','G1',0),('02','G1',0)");
        byYear = rowsBy(warehouse::analysisStatement({.from = QDate(2026, 2, 1), .to = QDate(2026, 2, 28)},
                                                     warehouse::AnalysisGrouping::Year),
                        "MatName", {"num_l", "num"});
        QCOMPARE(byYear.value("可乐"), (QStringList{"0", "0"}));
    }

    // Historical stock at the end of a day, with the bottom figures of the period: opening
    // before the start, in, out shown positive (a member return lessens it), profit and loss.
    void historyAndItsTotals()
    {
        const StockCriteria c{.store = "01", .from = QDate(2026, 2, 10), .to = QDate(2026, 2, 28)};
        const auto rows = rowsBy(warehouse::historyStatement(c), "Matno", {"num", "almoney", "unit"});
        QCOMPARE(rows.value("G1"), (QStringList{"11", "27.5", "个"}));
        QCOMPARE(rows.value("G2"), (QStringList{"0", "0", "个"}));
        QCOMPARE(rows.value("G3"), (QStringList{"1.5", "10.5", "条"}));
        const warehouse::HistoryTotals t = warehouse::historyTotals(c);
        QVERIFY(t.opening);
        QCOMPARE(t.opening->num, Fixed::fromString("16.5"));
        QVERIFY(!t.in);
        QCOMPARE(t.out->num, Fixed::fromString("3.5"));
        QCOMPARE(t.out->money, Fixed::fromString("7.25"));
        QCOMPARE(t.profitLoss->num, Fixed::fromString("-0.5"));

        // Without a start the warehouse's latest carry-over opens, whatever its end; one that
        // ends after the chosen day shows its own closing.
        QCOMPARE(rowsBy(warehouse::historyStatement({.store = "01", .to = QDate(2026, 2, 9)}), "Matno", {"num"}).value("G1"),
                 QStringList{"11"});
        carriedOver("J3", "01", QDate(2026, 2, 1), QDate(2026, 2, 28), {{"G1", "7", "17.5"}});
        QCOMPARE(rowsBy(warehouse::historyStatement({.store = "01", .to = QDate(2026, 2, 9)}), "Matno", {"num"}).value("G1"),
                 QStringList{"7"});
        QVERIFY(!warehouse::historyTotals({.store = "01", .to = QDate(2026, 2, 9)}).opening);
    }

    // The detail: one opening line dated the day before the start (carry-over and the days
    // after it), then a line per document with its type, sales at their sale amounts; the
    // lines add up to the stock at the end date.
    void historyDetail()
    {
        const db::Stmt s = warehouse::historyDetailStatement(
            {.store = "01", .from = QDate(2026, 2, 6), .to = QDate(2026, 2, 28), .goods = warehouse::goodsFilter("G1", "", "")});
        QStringList lines;
        Fixed total;
        for (const QSqlRecord& r : db::records(s.sql, s.params)) {
            lines << db::text(r.value("orderdate")) + " " + db::text(r.value("stype")) + " " + db::text(r.value("lsh")) + " "
                    + plain(Fixed::fromVariant(r.value("num"))) + " " + plain(Fixed::fromVariant(r.value("almoney")));
            total += Fixed::fromVariant(r.value("num"));
        }
        QCOMPARE(lines, (QStringList{"2026-02-05 期初数据  12 30", "2026-02-06 调拨(进) YK2 3 7.5",
                                     "2026-02-07 领料 LL1 -3 -7.5", "2026-02-08 退料 TL1 1 2.5",
                                     "2026-02-09 出库 XS1 -2 -19.98", "2026-02-10 pos零售 XS2 -1.5 -14.99",
                                     "2026-02-11 退库 XT1 1 9.99", "2026-02-12 损益 SY1 0.5 1.25"}));
        QCOMPARE(total, Fixed(11));
        QCOMPARE(warehouse::documentClassOfType("调拨(出)"), QStringLiteral("TfrmMat_YK"));
        QCOMPARE(warehouse::documentClassOfType("pos零售"), QString());
        QCOMPARE(warehouse::documentClassOfType("期初数据"), QString());
    }

    // Costs that do not divide (4.995 and 3.33 a piece) through every kind that moves at cost:
    // each movement is posted in cents, so every report adds up on its own screen and ends at
    // what mat_kc holds. A transfer counts at what its audit moved (G2's line is priced at sale,
    // 32.97, its audit moved 33.30), a negative line too; the preview shows what the audit will
    // leave. Warehouses 03 and 04, in March 2027.
    void reportsFootToTheCent()
    {
        db::execute("insert into basestore(StoreNo, StoreName) values('03','东仓'),('04','西仓')");
        const QDate day(2027, 3, 1);
        struct Posting {
            Doc kind;
            QString lsh;
            int day;
            QString store;
            QList<Line> lines;
            QString storeR = {};
        };
        const QList<Posting> postings{
            {Doc::Receipt, "RK9", 1, "03", {{"G1", "10", "49.95"}, {"G2", "10", "33.3"}}},
            {Doc::SalesNote, "XS9", 2, "03", {{"G1", "3", "29.97", "4.995", "9.99"}}},
            {Doc::Transfer, "YK9", 3, "03", {{"G1", "2", "9.99"}, {"G2", "10", "32.97"}}, "04"},
            {Doc::Transfer, "YK8", 4, "03", {{"G2", "-1", "-3.3"}}, "04"},   // 04 gives one back
            {Doc::Requisition, "LL9", 5, "03", {{"G1", "1", "5"}}},
            {Doc::ProfitLoss, "SY9", 6, "04", {{"G2", "-1", "-3.33"}}},
            {Doc::MemberReturn, "XT9", 7, "03", {{"G1", "1", "9.99", "4.995", "9.99"}}},
        };
        for (const Posting& p : postings) {
            doc(p.kind, p.lsh, day.addDays(p.day - 1), p.store, p.lines, "0", p.storeR);
            int r = 0;
            switch (p.kind) {
            case Doc::Transfer: r = proc::p_matYK_updatekc(p.lsh, p.store, p.storeR, -1); break;
            case Doc::SalesNote: r = proc::p_matXS_update(p.lsh, p.store, "Mat_Xchudt", -1); break;
            case Doc::MemberReturn: r = proc::p_matXS_update(p.lsh, p.store, "Mat_Xthdt", "1"); break;
            case Doc::Requisition: r = proc::p_matKC_update(p.lsh, p.store, "Mat_LLdt", -1); break;
            default: r = proc::p_matKC_update(p.lsh, p.store, lineTable(p.kind), "1"); break;
            }
            QCOMPARE(r, 1);
            db::execute("update " + headTable(p.kind) + " set flag = '1' where lsh = :l", {{"l", p.lsh}});
        }
        // What the stock holds, in cents: 03 G1 5 / 24.96 and G2 1 / 3.33, 04 G1 2 / 9.99 and G2 8 / 26.64.
        const QStringList held{"03|G1|5|24.96", "03|G2|1|3.33", "04|G1|2|9.99", "04|G2|8|26.64"};
        QStringList stock;
        for (const QSqlRecord& r : db::records("select storeno, matno, num, alMoney from mat_kc where storeno in ('03','04') "
                                               "order by storeno, matno")) {
            const Fixed a = Fixed::fromVariant(r.value(3));
            QCOMPARE(a, a.rounded(2));
            stock << db::text(r.value(0)) + "|" + db::text(r.value(1)) + "|" + plain(Fixed::fromVariant(r.value(2))) + "|"
                    + plain(a);
        }
        QCOMPARE(stock, held);

        const QDate end(2027, 3, 31);
        QStringList month, history;
        Fixed historyMoney;
        for (const QString store : {"03", "04"}) {
            const StockCriteria c{.store = store, .from = day, .to = end};
            const db::HeldStmt m = warehouse::monthReport(c);
            for (const QSqlRecord& r : db::records(m.stmt.sql, m.stmt.params)) {
                auto f = [&](const char* n) { return Fixed::fromVariant(r.value(n)); };
                // The columns foot: opening + in − out + returned + profit and loss = closing.
                QCOMPARE(f("money_l") + f("money_r") - f("money_c") + f("money_t") + f("money_s"), f("money"));
                month << store + "|" + db::text(r.value("MatNo")) + "|" + plain(f("num")) + "|" + plain(f("money"));
            }
            const db::HeldStmt h = warehouse::history(c);
            Fixed storeMoney;
            for (const QSqlRecord& r : db::records(h.stmt.sql, h.stmt.params)) {
                history << store + "|" + db::text(r.value("Matno")) + "|" + plain(Fixed::fromVariant(r.value("num"))) + "|"
                        + plain(Fixed::fromVariant(r.value("almoney")));
                storeMoney += Fixed::fromVariant(r.value("almoney"));
            }
            // The history's bottom figures add up to its rows.
            const warehouse::HistoryTotals t = warehouse::historyTotals(c);
            const auto money = [](const std::optional<warehouse::Figure>& f) { return f ? f->money : Fixed(); };
            QCOMPARE(money(t.opening) + money(t.in) - money(t.out) + money(t.profitLoss), storeMoney);
            historyMoney += storeMoney;
        }
        QCOMPARE(month, held);
        QCOMPARE(history, held);
        QCOMPARE(historyMoney, Fixed::fromString("64.92"));
        // 03's in: received 83.25, transferred out 43.29 and 3.33 back; out 14.99 + 5.00, returned 4.99.
        const auto g1 = rowsBy(warehouse::monthReportStatement({.store = "03", .from = day, .to = end}), "MatNo", kPairs);
        QCOMPARE(g1.value("G1"), (QStringList{"0", "0", "8", "39.96", "4", "19.99", "1", "4.99", "0", "0", "5"}));

        // The detail lists each transfer at what it moved.
        const db::Stmt d = warehouse::historyDetailStatement({.store = "04", .to = end, .goods = warehouse::goodsFilter("G2", "", "")});
        QCOMPARE(qrtest::rowsText("select stype, lsh, num, almoney from (" + d.sql + ") x order by lsh", d.params),
                 (QStringList{"损益|SY9|-1.00|-3.33", "调拨(进)|YK8|-1.00|-3.33", "调拨(进)|YK9|10.00|33.30"}));

        // The carry-over stores what the stock holds.
        for (const QString store : {"03", "04"})
            QVERIFY(warehouse::carryOver(store, "x", day, end, kWho).done);
        QCOMPARE(stockRows("select b.StoreNo, a.MatNo, a.num, a.almoney from Mat_JZDT a join Mat_jzmt b on a.lsh = b.lsh "
                           "where b.StoreNo in ('03','04') order by b.StoreNo, a.MatNo"),
                 (QStringList{"03|G1|5.00|24.96", "03|G2|1.00|3.33", "04|G1|2.00|9.99", "04|G2|8.00|26.64"}));
    }

    // The stock preview of a transfer shows what its audit will move (the giving warehouse's
    // cost, to the cent), before the un-audit what the audit recorded: its after-columns are what
    // mat_kc then holds, on both sides and for a negative line.
    void transferPreviewShowsWhatTheAuditMoves()
    {
        db::execute("insert into mat_kc(storeno, matno, num, price, alMoney) values"
                    "('01','G1',7,4.9943,34.96),('02','G1',1,3.33,3.33),('01','G2',3,3.3333,10)");
        doc(Doc::Transfer, "YK7", QDate(2026, 3, 3), "01", {{"G1", "3", "29.97"}, {"G2", "-1", "-9.99"}}, "0", "02");
        db::execute("insert into mat_kc(storeno, matno, num, price, alMoney) values('02','G2',2,2.5,5)");
        const auto after = [](const QString& store, int sign) {
            const db::Stmt s = warehouse::stockpreview::statement(
                {.lineTable = "Mat_YKdt", .headTable = "Mat_YKmt", .lsh = "YK7", .storeNo = store, .storeName = "x", .sign = sign});
            return qrtest::rowsText("select matno, c_alMoney, num, alMoney from (" + s.sql + ") x order by matno", s.params);
        };
        const auto held = [] {
            return stockRows("select storeno, matno, num, alMoney from mat_kc where matno in ('G1','G2') "
                             "order by storeno, matno");
        };
        // G1: 3 × 4.9943 = 14.98 leaves 01; G2: 02 gives 1 at 2.50.
        QCOMPARE(after("01", -1), (QStringList{"G1|14.98|4.00|19.98", "G2|-2.50|4.00|12.50"}));
        QCOMPARE(after("02", 1), (QStringList{"G1|14.98|4.00|18.31", "G2|-2.50|1.00|2.50"}));
        QCOMPARE(proc::p_matYK_updatekc("YK7", "01", "02", -1), 1);
        db::execute("update Mat_YKmt set flag = '1' where lsh = 'YK7'");
        QCOMPARE(held(), (QStringList{"01|G1|4.00|19.98", "01|G2|4.00|12.50", "02|G1|4.00|18.31", "02|G2|1.00|2.50"}));
        // Before the un-audit: back what was recorded, whatever the costs are now.
        db::execute("update mat_kc set price = 9, alMoney = 36 where storeno = '02' and matno = 'G1'");
        QCOMPARE(after("02", -1), (QStringList{"G1|14.98|1.00|21.02", "G2|-2.50|2.00|5.00"}));
        QCOMPARE(after("01", 1), (QStringList{"G1|14.98|7.00|34.96", "G2|-2.50|3.00|10.00"}));
    }

    // Desks audit and un-audit transfers out of 01 dated in February while another runs the
    // carry-over of 01: whichever comes first, the stored closing equals what the documents
    // audited now give up to the end date, and no audit of that month went through after it.
    void carryOverRacesAudits()
    {
        if (!qrtest::onPostgres()) QSKIP("several desks at once: PostgreSQL");
        db::execute("insert into mat_kc(storeno, matno, num, price, alMoney) values('01','G1',500,2.5,1250)");
        db::execute("update Mat_jzdt set num = 500, almoney = 1250 where lsh = 'J1' and MatNo = 'G1'");
        for (int i = 0; i < 40; ++i)
            doc(Doc::Transfer, QStringLiteral("YR%1").arg(i, 2, 10, QChar('0')), QDate(2026, 2, 20), "01",
                {{"G1", "1", "2.5"}}, "0", "02");
        std::atomic<int> afterwards{0};
        std::atomic<bool> closed{false};
        const int failed = qrtest::runDesks(4, [&](int desk, QSqlDatabase& c) {
            if (desk == 0) {
                QThread::msleep(30);
                const auto a = warehouse::carryOver(c, "01", "总仓", QDate(2026, 2, 1), QDate(2026, 2, 28), kWho);
                if (!a.done) qWarning("%s", qPrintable(a.message));
                closed = a.done;
                return;
            }
            for (int i = desk - 1; i < 40; i += 3) {
                const QString lsh = QStringLiteral("YR%1").arg(i, 2, 10, QChar('0'));
                const bool wasClosed = closed;
                const goodsdoc::Result r =
                    warehouse::auditTransfer(c, lsh, goodsdoc::Auditor{.code = "Admin", .name = "仓管员", .at = QDateTime::currentDateTime()});
                if (r.ok() && wasClosed) ++afterwards;
            }
        });
        QCOMPARE(failed, 0);
        QVERIFY(closed);
        QCOMPARE(afterwards.load(), 0);
        const QString lsh = db::text(db::scalar("select lsh from Mat_jzmt where StoreNo = '01' and BeginDate = '2026-02-01'"));
        const auto now = rowsBy(warehouse::monthReportStatement({.store = "01", .from = QDate(2026, 2, 1),
                                                                 .to = QDate(2026, 2, 28)}),
                                "MatNo", {"num", "money"});
        QCOMPARE(carriedLines(lsh).value(0), "G1|" + QString::number(now.value("G1").value(0).toDouble(), 'f', 2) + "|"
                                                 + QString::number(now.value("G1").value(1).toDouble(), 'f', 2));
    }

    // Four desks carry over the same warehouse and month at once: one does, the others are told
    // the period is closed, and one carry-over with its lines is there.
    void oneOfConcurrentCarryOversWins()
    {
        if (!qrtest::onPostgres()) QSKIP("several desks at once: PostgreSQL");
        std::atomic<int> done{0}, closed{0};
        const int failed = qrtest::runDesks(4, [&](int, QSqlDatabase& c) {
            const auto a = warehouse::carryOver(c, "01", "总仓", QDate(2026, 2, 1), QDate(2026, 2, 28), kWho);
            if (a.done) ++done;
            else if (a.message == QStringLiteral("该时间段存在已结转，请先反结转！ ")) ++closed;
        });
        QCOMPARE(failed, 0);
        QCOMPARE(done.load(), 1);
        QCOMPARE(closed.load(), 3);
        QCOMPARE(db::scalar("select count(*) from Mat_jzmt where StoreNo = '01' and BeginDate = '2026-02-01'").toInt(), 1);
        QCOMPARE(db::scalar("select count(*) from Mat_JZDT a join Mat_jzmt b on a.lsh = b.lsh "
                            "where b.BeginDate = '2026-02-01'").toInt(),
                 3);
    }
};

QR_TEST_MAIN(TestStockReports)
#include "tst_stockreports.moc"
