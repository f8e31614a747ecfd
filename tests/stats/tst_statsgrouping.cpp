#include "StatsTestKit.h"
#include "../common/Shop.h"
#include "../common/TestHarness.h"
#include "../common/WindowDriver.h"
#include "families/stats/StatsReport.h"
#include "platform/db/Fixed.h"
#include "pos/PosStats.h"
#include <QLineEdit>

// What the statistics group by when some group columns follow from a unique code: the groups are
// formed on the code's row key, and they must stay the ones the full list of columns gives.
namespace {

// Two sites, two cards and two items, each pair under one name.
void seedNames()
{
    qrtest::Shop()
        .site({.code = "S1", .name = QStringLiteral("一店")})
        .site({.code = "S2", .name = QStringLiteral("一店")})
        .card({.cardId = "V1", .cdNo = "101", .cdName = QStringLiteral("张三"), .tel = QStringLiteral("138")})
        .card({.cardId = "V2", .cdNo = "102", .cdName = QStringLiteral("张三"), .tel = QStringLiteral("138")});
    for (const char* item : {"X1", "X2"})
        db::execute("insert into xm_info(xm_no, xm_name, dj) values(:c, :n, 9.99)", {{"c", item}, {"n", QStringLiteral("洗车")}});
}

void bill(const QString& lsh, const QString& site, const QString& card, const QString& item, const QString& num,
          const QString& amount, const QString& flag = "1")
{
    db::execute("insert into vip_jzmt(lsh, orderdate, checkdate, counterno, Card_id, flag) "
                "values(:l, '2026-03-01', '2026-03-01 15:00:00', :s, :c, :f)",
                {{"l", lsh}, {"s", site}, {"c", card}, {"f", flag}});
    db::execute("insert into vip_jzdt(lsh, XM_no, num, dj, alMoney) values(:l, :x, :n, 9.99, :a)",
                {{"l", lsh}, {"x", item}, {"n", num}, {"a", amount}});
}

// A retail bill of one day with its lines ("matno name num amount"), cost 3.3333 a piece.
void retailBill(const QString& lsh, const QString& day, const QString& site, const QString& card,
                const QStringList& lines, const QString& flag = "1", const QString& mark = "3")
{
    db::execute("insert into mat_xchumt(lsh, orderdate, checkdate, custno, Card_id, flag, mark) "
                "values(:l, :d, :t, :s, :c, :f, :m)",
                {{"l", lsh}, {"d", day}, {"t", day + " 12:00:00"}, {"s", site}, {"c", card}, {"f", flag}, {"m", mark}});
    for (const QString& line : lines) {
        const QStringList v = line.split(' ');
        db::execute("insert into mat_xchudt(lsh, Matno, Matname, zUnit, Unit, hsl, price, num, hsnum, almoney, cbprice) "
                    "values(:l, :m, :n, :u, :u, 1, 9.99, :q, :q, :a, 3.3333)",
                    {{"l", lsh}, {"m", v[0]}, {"n", v[1]}, {"u", QStringLiteral("瓶")}, {"q", v[2]}, {"a", v[3]}});
    }
}

// Retail lines whose codes differ in letter case from their goods, site and card, beside lines
// that must not count: goods, a site that do not exist, a held bill and a sales note.
void seedRetail()
{
    db::execute("update BaseCounter set CounterName = :n where CounterNo = 'S2'", {{"n", QStringLiteral("二店")}});
    qrtest::Shop()
        .goods({.matno = "G1", .name = QStringLiteral("可乐"), .unit = QStringLiteral("瓶")})
        .goods({.matno = "G2", .name = QStringLiteral("雪碧"), .unit = QStringLiteral("瓶")});
    const QString d1 = "2026-03-01", d2 = "2026-03-02";
    retailBill("R1", d1, "S1", "V1", {QStringLiteral("G1 可乐 1.5 14.99"), QStringLiteral("g1 可乐 1 9.99")});
    retailBill("R2", d1, "s1", "v1", {QStringLiteral("G1 可乐 1 9.99")});
    retailBill("R3", d1, "S2", "V1", {QStringLiteral("G1 可乐 1 9.99")});
    retailBill("R4", d1, "S1", "", {QStringLiteral("G1 可乐 1 9.99")});
    retailBill("R5", d1, "S1", "V9", {QStringLiteral("G1 可乐 2 19.98")});
    retailBill("R6", d2, "S1", "V2", {QStringLiteral("G2 雪碧 1 9.99"), QStringLiteral("G9 无 5 49.95")});
    retailBill("R7", d1, "S9", "V1", {QStringLiteral("G1 可乐 3 29.97")});
    retailBill("R8", d1, "S1", "V1", {QStringLiteral("G1 可乐 7 69.93")}, "0");
    retailBill("R9", d1, "S1", "V1", {QStringLiteral("G1 可乐 4 39.96")}, "1", "0");
}

} // namespace

class TestStatsGrouping : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qrtest::freshDatabaseAsAdmin();
        seedNames();
    }

    // SQLite's statistics settings last as long as the search, and a search inside an open
    // transaction (where they cannot change) leaves the transaction usable.
    void settingsComeBack()
    {
        if (qrtest::onPostgres()) QSKIP("SQLite's connection settings");
        const auto setting = [](const char* name) { return db::scalar(QStringLiteral("PRAGMA ") + name).toInt(); };
        const int store = setting("temp_store"), threads = setting("threads");
        {
            const stats::Tuned tuned;
            QCOMPARE(setting("temp_store"), 1);
            QVERIFY(setting("threads") >= 1);
        }
        QCOMPARE(setting("temp_store"), store);
        QCOMPARE(setting("threads"), threads);
        db::Transaction t;
        {
            const stats::Tuned tuned;
            QCOMPARE(setting("temp_store"), store);
        }
        db::execute("update BaseCounter set CounterName = :n where CounterNo = 'S1'", {{"n", QStringLiteral("二店")}});
        t.commit();
        QCOMPARE(db::text(db::scalar("select CounterName from BaseCounter where CounterNo = 'S1'")), QStringLiteral("二店"));
    }

    // A name follows its code only while the code is grouped too; the code is grouped by its row.
    void followsOnlyWithItsKey_data()
    {
        QTest::addColumn<QString>("groupBy");
        QTest::addColumn<int>("rows");
        QTest::newRow("code and name") << "c.CounterNo, c.CounterName" << 2;
        QTest::newRow("name alone") << "c.CounterName" << 1;
    }
    void followsOnlyWithItsKey()
    {
        QFETCH(QString, groupBy);
        QFETCH(int, rows);
        stats::Statement st;
        st.parts << stats::Part{.select = groupBy + ", count(*) as n", .from = "BaseCounter c"};
        st.groupBy = groupBy;
        st.follows.insert("c.CounterName", "c.CounterNo");
        st.primaryKeys.insert("c.CounterNo", "c.ord");
        const db::Stmt s = st.sql();
        db::Rows q = db::exec(s.sql, s.params);
        int seen = 0, counted = 0;
        while (q.next()) {
            ++seen;
            counted += q.value("n").toInt();
            QCOMPARE(q.value("CounterName").toString(), QStringLiteral("一店"));
        }
        QCOMPARE(seen, rows);
        QCOMPARE(counted, 2);
    }

    // The checkout statistics by day, site, member and item: one name on two codes stays two
    // rows, one card's bills of a day are one row (codes in other letter case too), bills without
    // a known card share one, items and sites that do not exist do not count; a condition on the
    // item keeps its rows.
    void checkoutKeepsCodesApart_data()
    {
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QStringList>("rows");
        const QStringList x1{QStringLiteral("S1/V1/X1/一店/张三/洗车 3.50 34.97"), QStringLiteral("S2/V1/X1/一店/张三/洗车 1.00 9.99"),
                             QStringLiteral("S1/V2/X1/一店/张三/洗车 1.00 9.99"), QStringLiteral("S1//X1/一店//洗车 2.00 19.98")};
        QTest::newRow("all") << QString() << x1 + QStringList{QStringLiteral("S1/V1/X2/一店/张三/洗车 1.00 9.99")};
        QTest::newRow("an item") << "e.xm_no = 'x1'" << x1;
    }
    void checkoutKeepsCodesApart()
    {
        QFETCH(QString, condition);
        QFETCH(QStringList, rows);
        bill("B1", "S1", "V1", "X1", "1.5", "14.99");
        bill("B2", "S1", "V1", "X1", "1", "9.99");
        bill("B3", "S2", "V1", "X1", "1", "9.99");
        bill("B4", "S1", "V2", "X1", "1", "9.99");
        bill("B5", "S1", "V1", "X2", "1", "9.99");
        bill("B6", "S1", "", "X1", "1", "9.99");
        bill("B7", "S1", "V9", "X1", "1", "9.99");
        bill("B8", "S1", "V1", "X1", "7", "69.93", "0");   // held: not counted
        bill("B9", "s1", "v1", "x1", "1", "9.99");
        bill("B10", "S1", "V1", "X9", "1", "9.99");
        bill("B11", "S9", "V1", "X1", "1", "9.99");

        const stats::Report r = pos::stats::checkoutReport();
        stats::State state;
        for (const stats::Option& o : r.options)
            if (o.initial) state.on << o.box;
        state.criteria = SqlFragment(condition);
        const db::Stmt s = stats::statement(r, state);
        db::Rows q = db::exec(s.sql, s.params);
        QStringList got;
        while (q.next()) {
            got << QStringList{q.value("counterno").toString(), q.value("Card_id").toString(),
                               q.value("xm_No").toString(), q.value("countername").toString(),
                               q.value("cd_name").toString(), q.value("xm_name").toString()}
                           .join('/')
                    + " " + Fixed::fromVariant(q.value("num")).toString(2) + " "
                    + Fixed::fromVariant(q.value("alMoney")).toString(2);
        }
        got.sort();
        rows.sort();
        QCOMPARE(got, rows);
    }

    // The retail statistics as a person asks for them: codes that differ only in letter case are
    // one goods item, site and card; lines of goods or sites that do not exist, held bills and
    // sales notes do not count; a card that does not exist is no card. The rows come by day,
    // site, card and goods (no card last on PostgreSQL, first on SQLite), with a condition on
    // the site, the card or the goods as on the bill alone.
    void retailSummary_data()
    {
        QTest::addColumn<QStringList>("off");      // grouping boxes unticked
        QTest::addColumn<QString>("box");          // a criterion box typed into
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("rows");     // day/site/card/goods num amount cost profit
        const QString first = QStringLiteral("2026-03-01/一店/V1/G1/可乐 3.50 34.97 11.67 23.30"),
                      noCard = QStringLiteral("2026-03-01/一店//G1/可乐 3.00 29.97 10.00 19.97"),
                      second = QStringLiteral("2026-03-01/二店/V1/G1/可乐 1.00 9.99 3.33 6.66"),
                      nextDay = QStringLiteral("2026-03-02/一店/V2/G2/雪碧 1.00 9.99 3.33 6.66");
        const QStringList all = qrtest::onPostgres() ? QStringList{first, noCard, second, nextDay}
                                                     : QStringList{noCard, first, second, nextDay};
        QTest::newRow("day, site and card") << QStringList{} << QString() << QString() << all;
        QTest::newRow("goods alone") << QStringList{"ckb_rq", "ckb_cd", "ckb_hy"} << QString() << QString()
                                     << QStringList{QStringLiteral("///G1/可乐 7.50 74.93 25.00 49.93"),
                                                    QStringLiteral("///G2/雪碧 1.00 9.99 3.33 6.66")};
        QTest::newRow("site alone") << QStringList{"ckb_rq", "ckb_hy"} << QString() << QString()
                                    << QStringList{QStringLiteral("/一店//G1/可乐 6.50 64.94 21.67 43.27"),
                                                   QStringLiteral("/一店//G2/雪碧 1.00 9.99 3.33 6.66"),
                                                   QStringLiteral("/二店//G1/可乐 1.00 9.99 3.33 6.66")};
        QTest::newRow("a site") << QStringList{} << "Edt_custno" << "s2" << QStringList{second};
        QTest::newRow("a card") << QStringList{"ckb_rq"} << "Edt_cardid" << "v1"
                                << QStringList{QStringLiteral("/一店/V1/G1/可乐 3.50 34.97 11.67 23.30"),
                                               QStringLiteral("/二店/V1/G1/可乐 1.00 9.99 3.33 6.66")};
        QTest::newRow("a goods name") << QStringList{} << "Edt_MatName" << QStringLiteral("雪") << QStringList{nextDay};
    }
    void retailSummary()
    {
        QFETCH(QStringList, off);
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QStringList, rows);
        seedRetail();
        auto w = statstest::open("TfrmMat_xchuPosQ");
        QVERIFY(w);
        qrtest::ScriptedAnswerer a;
        for (const QString& b : off) statstest::setBox(w->option(b), false);
        if (!box.isEmpty()) qrtest::typeKeysInto(w->box<QLineEdit>(box), typed);
        qrtest::clickTool(w.get(), "BtnQuery");
        const ResultGrid* g = w->grid();
        const auto money = [&](int r, const char* field) { return Fixed::fromVariant(g->value(r, field)).toString(2); };
        QStringList got;
        for (int r = 0; r < g->rowCount(); ++r) {
            const QDate day = db::toDate(g->value(r, "orderdate"));
            got << QStringList{day.isValid() ? day.toString(Qt::ISODate) : QString(), db::text(g->value(r, "countername")),
                               db::text(g->value(r, "Card_id")).toUpper(), db::text(g->value(r, "matNo")).toUpper(),
                               db::text(g->value(r, "matName"))}
                           .join('/')
                    + " " + QStringList{money(r, "num"), money(r, "alMoney"), money(r, "cbMoney"), money(r, "value")}.join(' ');
        }
        QCOMPARE(got, rows);
        QVERIFY(a.texts().isEmpty());
    }
};

QR_TEST_MAIN(TestStatsGrouping)
#include "tst_statsgrouping.moc"
