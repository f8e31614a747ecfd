#include "../common/Shop.h"
#include "../common/TestHarness.h"
#include "../common/WindowDriver.h"
#include "families/stats/StatsReport.h"
#include "platform/db/Fixed.h"
#include "pos/PosStats.h"
#include <QMap>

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
        QSqlQuery q = db::exec(s.sql, s.params);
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
    // rows, one card's bills of a day are one row, bills without a known card share one.
    void checkoutKeepsCodesApart()
    {
        bill("B1", "S1", "V1", "X1", "1.5", "14.99");
        bill("B2", "S1", "V1", "X1", "1", "9.99");
        bill("B3", "S2", "V1", "X1", "1", "9.99");
        bill("B4", "S1", "V2", "X1", "1", "9.99");
        bill("B5", "S1", "V1", "X2", "1", "9.99");
        bill("B6", "S1", "", "X1", "1", "9.99");
        bill("B7", "S1", "V9", "X1", "1", "9.99");
        bill("B8", "S1", "V1", "X1", "7", "69.93", "0");   // held: not counted

        const stats::Report r = pos::stats::checkoutReport();
        stats::State state;
        for (const stats::Option& o : r.options)
            if (o.initial) state.on << o.box;
        const db::Stmt s = stats::statement(r, state);
        QSqlQuery q = db::exec(s.sql, s.params);
        QMap<QString, QString> got;
        while (q.next()) {
            const QString key = QStringList{q.value("counterno").toString(), q.value("Card_id").toString(),
                                            q.value("xm_No").toString(), q.value("countername").toString(),
                                            q.value("cd_name").toString(), q.value("xm_name").toString()}
                                    .join('/');
            got.insert(key, Fixed::fromVariant(q.value("num")).toString(2) + " "
                                + Fixed::fromVariant(q.value("alMoney")).toString(2));
        }
        const QMap<QString, QString> want{{QStringLiteral("S1/V1/X1/一店/张三/洗车"), "2.50 24.98"},
                                          {QStringLiteral("S2/V1/X1/一店/张三/洗车"), "1.00 9.99"},
                                          {QStringLiteral("S1/V2/X1/一店/张三/洗车"), "1.00 9.99"},
                                          {QStringLiteral("S1/V1/X2/一店/张三/洗车"), "1.00 9.99"},
                                          {QStringLiteral("S1//X1/一店//洗车"), "2.00 19.98"}};
        QCOMPARE(got, want);
    }
};

QR_TEST_MAIN(TestStatsGrouping)
#include "tst_statsgrouping.moc"
