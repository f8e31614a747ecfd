#include "tests/common/TestHarness.h"
#include "platform/db/Db.h"
#include "platform/db/PreGroup.h"
#include <cmath>

// A pre-grouping must give what SQLite's own GROUP BY gives: groups of the column's collation,
// sums of integers exact and as integers, of NULLs NULL, of reals to the last cent.
namespace {

void seed()
{
    db::execute("create table pg_lines (code text collate nocase, name text, qty, amt real)");
    const QList<QVariantList> rows{
        {"A", "Cola", 1, 9.99},    {"a", "Cola", 2, 9.99},  {"A", "cola", QVariant(), 0.1},
        {"b", "Tea", "2", 0.1},    {"B", "Tea", 3, 0.1},    {QVariant(), "Tea", 4, 1.5},
        {"c", "Milk", QVariant(), 4.3333}, {"c", "Milk", QVariant(), 4.3333}, {"A", "Cola", 5, -9.99},
    };
    for (const QVariantList& r : rows)
        db::execute("insert into pg_lines values(:c, :n, :q, :a)", {{"c", r[0]}, {"n", r[1]}, {"q", r[2]}, {"a", r[3]}});
}

QList<QVariantList> rowsOf(db::Rows q)
{
    QList<QVariantList> out;
    while (q.next()) {
        QVariantList r;
        for (int c = 0; c < q.record().count(); ++c) r << q.value(c);
        out << r;
    }
    return out;
}

}

class TestPreGroup : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qrtest::freshDatabase();
        if (qrtest::onPostgres()) return;   // its table is SQLite's
        db::execute("drop table if exists pg_lines");
        seed();
    }

    void groupsAsTheStatementWould_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("groups");
        QTest::newRow("caseless column") << "code" << 4;             // A, b, c, NULL
        QTest::newRow("binary column") << "name" << 4;              // Cola, cola, Tea, Milk
        QTest::newRow("expression of a caseless column") << "code || ''" << 6;
        QTest::newRow("two keys") << "code, name" << 5;
    }
    void groupsAsTheStatementWould()
    {
        if (qrtest::onPostgres()) QSKIP("PostgreSQL hashes its groups itself");
        QFETCH(QString, key);
        QFETCH(int, groups);
        const QString from = "from pg_lines where amt > :lo";
        const db::Params params{{"lo", -100}};
        QStringList keys = key.split(", ");
        const auto plain = rowsOf(db::exec("select " + key + ", sum(qty), sum(amt) " + from + " group by " + key
                                               + " order by " + key, params));
        const auto pre = db::PreGrouped::make({.from = from, .params = params, .keys = keys, .sums = {"qty", "amt"}});
        QVERIFY(pre);
        QString finalKeys = "c.k0";
        if (keys.size() == 2) finalKeys += ", c.k1";
        const QString table = pre->table();
        const auto grouped = rowsOf(db::exec("select " + finalKeys + ", sum(c.s0), sum(c.s1) from " + table + " c group by "
                                             + finalKeys + " order by " + finalKeys));
        QCOMPARE(grouped.size(), groups);
        QCOMPARE(grouped.size(), plain.size());
        for (int i = 0; i < plain.size(); ++i) {
            const QVariantList &p = plain[i], &g = grouped[i];
            for (int k = 0; k < keys.size(); ++k) QCOMPARE(g[k].toString().toLower(), p[k].toString().toLower());
            const int q = int(keys.size());
            // Integers stay integers, NULLs NULL.
            QCOMPARE(g[q].isNull(), p[q].isNull());
            QCOMPARE(g[q].typeId(), p[q].typeId());
            QCOMPARE(g[q], p[q]);
            QVERIFY2(std::abs(g[q + 1].toDouble() - p[q + 1].toDouble()) < 1e-9, qPrintable(g[q + 1].toString()));
        }
        // The texts of a caseless group: one of its spellings.
        QVERIFY(pre->groups() >= groups);
    }

    // The bound values reach the rows read, and the table goes with the object.
    void boundValuesAndLifetime()
    {
        if (qrtest::onPostgres()) {
            QVERIFY(!db::PreGrouped::make({.from = "from pg_lines", .keys = {"code"}, .sums = {"qty"}}));
            return;
        }
        QString table;
        {
            const auto pre = db::PreGrouped::make(
                {.from = "from pg_lines where name = :n and amt > :lo", .params = {{"n", "Tea"}, {"lo", 0.5}}, .keys = {"code"},
                 .sums = {"qty"}});
            QVERIFY(pre);
            table = pre->table();
            QCOMPARE(db::scalar("select count(*) from " + table).toInt(), 1);
            QCOMPARE(db::scalar("select s0 from " + table).toInt(), 4);
        }
        QVERIFY_THROWS_EXCEPTION(db::DbError, db::scalar("select count(*) from " + table));
    }

    // Keys whose collation the statement does not tell are not pre-grouped.
    void unknownCollationIsLeftToTheStatement_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("from");
        QTest::newRow("explicit") << "name collate nocase" << "from pg_lines";
        QTest::newRow("cast") << "cast(code as text)" << "from pg_lines";
        QTest::newRow("unary plus") << "+code" << "from pg_lines";
        QTest::newRow("sub-select column") << "s.code" << "from (select code || '' as code, qty from pg_lines) s";
    }
    void unknownCollationIsLeftToTheStatement()
    {
        if (qrtest::onPostgres()) QSKIP("SQLite only");
        QFETCH(QString, key);
        QFETCH(QString, from);
        QVERIFY(!db::PreGrouped::make({.from = from, .keys = {key}, .sums = {"qty"}}));
    }

    // A select that fails while read leaves nothing behind, and the next one runs.
    void failedReadLeavesNothing()
    {
        if (qrtest::onPostgres()) QSKIP("SQLite only");
        QVERIFY_THROWS_EXCEPTION(db::DbError,
                                 db::PreGrouped::make({.from = "from pg_lines", .keys = {"code"}, .sums = {"json(name)"}}));
        QCOMPARE(db::scalar("select count(*) from sqlite_temp_master where name like 'qr_group%'").toInt(), 0);
        const auto pre = db::PreGrouped::make({.from = "from pg_lines", .keys = {"code"}, .sums = {"qty"}});
        QVERIFY(pre);
        QCOMPARE(pre->groups(), 6);   // A, a, b, B, c and NULL: exact values
    }

    // The row function refuses to run outside a pre-grouping.
    void functionOnlyInsideAPreGrouping()
    {
        if (qrtest::onPostgres()) QSKIP("SQLite only");
        QVERIFY_THROWS_EXCEPTION(db::DbError, db::scalar("select count(qr_pregroup(code, qty)) from pg_lines"));
    }
};

QR_TEST_MAIN(TestPreGroup)
#include "tst_pregroup.moc"
