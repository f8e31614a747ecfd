#include "../common/TestHarness.h"
#include "db/procedures/GiftStock.h"
#include <QMutex>
#include <QSqlError>
#include <atomic>

// The gift stock procedures: what the audits and un-audits of the gift documents and of the
// points redemption leave in LP_counter and lp_info.
namespace {

struct LineIn {
    QString lp;
    double num;
};

void addLines(const QString& table, const QString& lsh, const QList<LineIn>& lines)
{
    for (const LineIn& l : lines)
        db::execute("insert into " + table + "(lsh, lp_no, lp_name, dj, jf, num) values(:l, :p, 'x', 1, 1, :n)",
                    {{"l", lsh}, {"p", l.lp}, {"n", l.num}});
}

// Two gifts; prices that do not divide evenly.
void gifts()
{
    db::execute("insert into lp_info(lp_no, lp_name, lb, dj, JF, TFnum, synum) values"
                "('G1', '杯子', '01', 9.99, 10, 0, 0), ('G2', '伞', '01', 5.5, 2, 0, 0)");
}

// Stock as a place holds it: a warehouse row (flag 0) or a site row (flag 1).
void setStock(const QString& flag, const QString& place, const QString& lp, double num)
{
    db::execute("insert into LP_counter(flag, Counterno, lp_no, dj, jf, num) values(:f, :c, :l, 1, 1, :n)",
                {{"f", flag}, {"c", place}, {"l", lp}, {"n", num}});
    if (flag == "0") db::execute("update lp_info set TFnum = TFnum + :n where lp_no = :l", {{"n", num}, {"l", lp}});
    else db::execute("update lp_info set TFnum = TFnum + :n, synum = synum + :n where lp_no = :l", {{"n", num}, {"l", lp}});
}

// Every row of the stock, and the warehouses' figures of the records, as text.
QStringList stock()
{
    QStringList out;
    for (const QSqlRecord& r : db::records("select flag, Counterno, lp_no, num from LP_counter order by flag, Counterno, lp_no"))
        out << QStringLiteral("%1/%2/%3 %4").arg(r.value(0).toString(), r.value(1).toString(), r.value(2).toString(),
                                                 Fixed::fromVariant(r.value(3)).format("0.##"));
    for (const QSqlRecord& r : db::records("select lp_no, TFnum, synum from lp_info order by lp_no"))
        out << QStringLiteral("%1 %2-%3").arg(r.value(0).toString(), Fixed::fromVariant(r.value(1)).format("0.##"),
                                              Fixed::fromVariant(r.value(2)).format("0.##"));
    return out;
}

// The warehouses of a record hold what lp_info says they hold.
bool recordsAgree()
{
    return db::scalar("select count(*) from lp_info i where i.TFnum - i.synum <> coalesce((select sum(c.num) "
                      "from LP_counter c where c.lp_no = i.lp_no and c.flag = '0'), 0)")
               .toInt()
        == 0;
}

int post(const QString& procedure, const QString& lsh, const QString& site, const QVariant& sllx)
{
    return proc::giftStock(procedure, {.lsh = lsh, .dept_no = site, .orderdate = "2026-12-13", .sllx = sllx});
}

}
Q_DECLARE_METATYPE(LineIn)

class TestGiftStock : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qrtest::freshDatabase();
        gifts();
    }

    // Each procedure posts the way its callers audit it, and taking the posting back leaves
    // everything as it was. The warehouse holds 10 G1 and 5 G2, site S1 4 G1 and 5 G2; the
    // document carries G1 as 2 + 1 on two lines (one in another letter case) and 1 G2.
    void postAndTakeBack_data()
    {
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<int>("audit");
        QTest::addColumn<QStringList>("posted");
        auto rows = [](int wG1, int wG2, int sG1, int sG2, const char* g1, const char* g2) {
            return QStringList{QString("0//G1 %1").arg(wG1), QString("0//G2 %1").arg(wG2), QString("1/S1/G1 %1").arg(sG1),
                               QString("1/S1/G2 %1").arg(sG2), g1, g2};
        };
        QTest::newRow("gift-in") << "p_LPrk_updatekc" << 1 << rows(13, 6, 4, 5, "G1 17-4", "G2 11-5");
        QTest::newRow("gift return") << "p_LPth_updatekc" << -1 << rows(7, 4, 4, 5, "G1 11-4", "G2 9-5");
        QTest::newRow("profit and loss") << "p_LPsy_updatekc" << 1 << rows(13, 6, 4, 5, "G1 17-4", "G2 11-5");
        QTest::newRow("distribution") << "p_lpff_updatekc" << 1 << rows(7, 4, 7, 6, "G1 14-7", "G2 10-6");
        QTest::newRow("recovery") << "p_lphs_updatekc" << 1 << rows(13, 6, 1, 4, "G1 14-1", "G2 10-4");
        QTest::newRow("site profit and loss") << "p_lpZGSY_updatekc" << 1 << rows(10, 5, 7, 6, "G1 14-4", "G2 10-5");
        QTest::newRow("points redemption") << "p_lphg_updatekc" << -1 << rows(10, 5, 1, 4, "G1 14-4", "G2 10-5");
    }
    void postAndTakeBack()
    {
        QFETCH(QString, procedure);
        QFETCH(int, audit);
        QFETCH(QStringList, posted);
        setStock("0", "", "G1", 10);
        setStock("0", "", "G2", 5);
        setStock("1", "S1", "G1", 4);
        setStock("1", "S1", "G2", 5);
        addLines(proc::giftStockLineTable(procedure), "D1", {{"G1", 2}, {"g1", 1}, {"G2", 1}});
        // The central documents name no place: the central store.
        const QString site = procedure.startsWith("p_LP") ? "" : "S1";
        const QStringList before = stock();
        QCOMPARE(post(procedure, "D1", site, audit), 1);
        QCOMPARE(stock(), posted);
        QVERIFY(recordsAgree());
        QCOMPARE(post(procedure, "D1", site, -audit), 1);
        QCOMPARE(stock(), before);
    }

    // A shortage anywhere refuses the whole posting: no row changes, none is made for an
    // in-move of the same document, lp_info stays. The warehouse holds 10 G1 and 2 G2, site
    // S1 3 G1; S2 holds nothing.
    void shortageRefusesEverything_data()
    {
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<QString>("site");
        QTest::addColumn<int>("sllx");
        QTest::addColumn<QList<LineIn>>("lines");
        QTest::newRow("return beyond the warehouse") << "p_LPth_updatekc" << "" << -1
            << QList<LineIn>{{"G1", 1}, {"G2", 3}};
        QTest::newRow("loss beside a gain of a gift never stocked") << "p_LPsy_updatekc" << "" << 1
            << QList<LineIn>{{"G3", 5}, {"G1", -11}};
        QTest::newRow("gift-in taken back after it went out") << "p_LPrk_updatekc" << "" << -1
            << QList<LineIn>{{"G1", 4}, {"G2", 2.5}};
        QTest::newRow("distribution beyond the warehouse") << "p_lpff_updatekc" << "S2" << 1
            << QList<LineIn>{{"G1", 10}, {"G2", 1}, {"G2", 2}};
        QTest::newRow("recovery beyond the site") << "p_lphs_updatekc" << "S1" << 1
            << QList<LineIn>{{"G1", 4}};
        QTest::newRow("recovery from a site that holds none") << "p_lphs_updatekc" << "S2" << 1
            << QList<LineIn>{{"G2", 1}};
        QTest::newRow("site loss beyond the site") << "p_lpZGSY_updatekc" << "S1" << 1
            << QList<LineIn>{{"G2", 1}, {"G1", -3.0001}};
        QTest::newRow("redemption beyond the site") << "p_lphg_updatekc" << "s1" << -1
            << QList<LineIn>{{"G1", 3}, {"G2", 1}};
        QTest::newRow("distribution taken back after redemptions") << "p_lpff_updatekc" << "S1" << -1
            << QList<LineIn>{{"G1", 4}};
    }
    void shortageRefusesEverything()
    {
        QFETCH(QString, procedure);
        QFETCH(QString, site);
        QFETCH(int, sllx);
        QFETCH(QList<LineIn>, lines);
        setStock("0", "", "G1", 10);
        setStock("0", "", "G2", 2);
        setStock("1", "S1", "G1", 3);
        addLines(proc::giftStockLineTable(procedure), "D1", lines);
        const QStringList before = stock();
        {
            db::Transaction t;
            QCOMPARE(post(procedure, "D1", site, sllx), -1);
            t.commit();     // the callers commit after a refusal as well
        }
        QCOMPARE(stock(), before);
    }

    // Exactly what is there may go: a site emptied to 0 keeps its row, the warehouse too; lines
    // that cancel out move nothing and make no row.
    void upToZeroAndLinesThatCancel()
    {
        setStock("0", "", "G1", 3);
        setStock("1", "S1", "G1", 2);
        addLines("LP_FFDT", "F1", {{"G1", 3}});
        QCOMPARE(proc::p_lpff_updatekc("F1", "", "S1", "2026-12-13", 1), 1);
        addLines("Vip_JFHGDT", "H1", {{"G1", 5}});
        QCOMPARE(proc::p_lphg_updatekc("H1", "s1", "2026-12-13", -1), 1);
        addLines("LP_SYdT", "Y1", {{"G2", 2}, {"g2", -2}});
        QCOMPARE(proc::p_LPsy_updatekc("Y1", "", "2026-12-13", "1"), 1);
        QCOMPARE(stock(), (QStringList{"0//G1 0", "1/S1/G1 0", "G1 5-5", "G2 0-0"}));
        QVERIFY(recordsAgree());
    }

    // A row carries the gift record's price and points as they were at its last move; a gift
    // whose record is gone keeps the price and points of its line.
    void rowsFollowTheRecordsPrice()
    {
        addLines("LP_RKDT", "R1", {{"G1", 2}});
        QCOMPARE(proc::p_LPrk_updatekc("R1", "", "2026-12-13", 1), 1);
        db::execute("update lp_info set dj = 12.35, JF = 3 where lp_no = 'G1'");
        addLines("LP_FFDT", "F1", {{"G1", 1}});
        QCOMPARE(proc::p_lpff_updatekc("F1", "", "S1", "2026-12-13", 1), 1);
        db::execute("insert into LP_RKDT(lsh, lp_no, lp_name, dj, jf, num) values('R2', 'G9', '旧礼品', 7.77, 4, 1)");
        QCOMPARE(proc::p_LPrk_updatekc("R2", "", "2026-12-13", 1), 1);
        QStringList rows;
        for (const QSqlRecord& r : db::records("select flag, lp_no, dj, jf from LP_counter order by flag, lp_no"))
            rows << r.value(0).toString() + r.value(1).toString() + " " + Fixed::fromVariant(r.value(2)).format("0.00")
                        + " " + Fixed::fromVariant(r.value(3)).format("0.##");
        QCOMPARE(rows, (QStringList{"0G1 12.35 3", "0G9 7.77 4", "1G1 12.35 3"}));
    }

    // Names and directions outside the fixed lists never reach SQL, and a site procedure needs
    // its site; nothing changes.
    void refusesUnknownNamesDirectionsAndNoSite()
    {
        setStock("0", "", "G1", 5);
        addLines("LP_FFDT", "F1", {{"G1", 1}});
        addLines("LP_RKDT", "F1", {{"G1", 1}});
        const QStringList before = stock();
        QVERIFY_THROWS_EXCEPTION(db::DbError, post("p_lpff_updatekc;drop table LP_counter", "F1", "S1", 1));
        QVERIFY_THROWS_EXCEPTION(db::DbError, post("p_matKC_update", "F1", "S1", 1));
        QVERIFY_THROWS_EXCEPTION(db::DbError, post("p_lpff_updatekc", "F1", "S1", 0));
        QVERIFY_THROWS_EXCEPTION(db::DbError, post("p_lpff_updatekc", "F1", "S1", "out"));
        QVERIFY_THROWS_EXCEPTION(db::DbError, post("p_lpff_updatekc", "F1", " ", 1));
        QVERIFY_THROWS_EXCEPTION(db::DbError, proc::giftStockLineTable("LP_counter"));
        QCOMPARE(stock(), before);
        QCOMPARE(proc::giftStockLineTable("P_LPFF_UPDATEKC"), QString("LP_FFDT"));
        QCOMPARE(post("P_LPRK_UPDATEKC", "F1", "", " 1 "), 1);
        QCOMPARE(proc::giftStockProcedures().size(), 7);
    }

    // The caller's own connection, inside the transaction it began: a rollback takes the
    // posting back with it.
    void callersConnectionAndRollback()
    {
        setStock("0", "", "G1", 5);
        addLines("LP_FFDT", "F1", {{"G1", 2}});
        const QStringList before = stock();
        {
            db::Transaction t;
            QCOMPARE(proc::p_lpff_updatekc("F1", "", "S1", "2026-12-13", 1), 1);
            QVERIFY(stock() != before);
        }
        QCOMPARE(stock(), before);
        if (!qrtest::onPostgres()) return;
        QSqlDatabase c = qrtest::ownConnection("gift_own");
        QVERIFY(c.transaction());
        QCOMPARE(proc::giftStock("p_lpff_updatekc", {.lsh = "F1", .dept_no = "S1", .sllx = 1}, db::On(c)), 1);
        QVERIFY(c.commit());
        c.close();
        c = QSqlDatabase();
        QSqlDatabase::removeDatabase("gift_own");
        QCOMPARE(stock(), (QStringList{"0//G1 3", "1/S1/G1 2", "G1 5-2", "G2 0-0"}));
    }

    // Desks on one server distributing the same gifts to their sites while a gift-in arrives:
    // the warehouse never goes below zero, every posted document is in the final figures, and
    // no desk fails on a lock.
    void concurrentDesksLoseNothing()
    {
        if (!qrtest::onPostgres()) QSKIP("concurrent connections: PostgreSQL round");
        constexpr int Desks = 6, Each = 12, StartQty = 40;
        setStock("0", "", "G1", StartQty);
        setStock("0", "", "G2", 1000);
        for (int d = 0; d < Desks; ++d)
            for (int i = 0; i < Each; ++i) {
                // Lines in both orders, so that locks taken in line order would deadlock.
                const QString lsh = QString("F%1_%2").arg(d).arg(i);
                if (i % 2) addLines("LP_FFDT", lsh, {{"G2", 1}, {"G1", 1}});
                else addLines("LP_FFDT", lsh, {{"G1", 1}, {"G2", 1}});
            }
        for (int i = 0; i < Each; ++i) addLines("LP_RKDT", QString("R%1").arg(i), {{"G1", 1}, {"G3", 2}});

        std::atomic<int> given{0}, refused{0}, failures{0};
        QStringList errors;
        QMutex errorsLock;
        failures += qrtest::runDesks(Desks + 1, [&](int d, QSqlDatabase& c) {
            for (int i = 0; i < Each; ++i) {
                try {
                    if (!c.transaction()) throw db::DbError(db::DbError::Other, c.lastError().text());
                    const int r = d < Desks ? proc::giftStock("p_lpff_updatekc",
                                                              {.lsh = QString("F%1_%2").arg(d).arg(i),
                                                               .dept_no = QString("S%1").arg(d % 3), .sllx = 1},
                                                              db::On(c))
                                            : proc::giftStock("p_LPrk_updatekc", {.lsh = QString("R%1").arg(i), .sllx = 1},
                                                              db::On(c));
                    if (!c.commit()) throw db::DbError(db::DbError::Other, c.lastError().text());
                    if (d < Desks) ++(r == 1 ? given : refused);
                    else if (r != 1) ++failures;
                } catch (const db::DbError& e) {
                    c.rollback();
                    ++failures;
                    QMutexLocker l(&errorsLock);
                    errors << e.message();
                }
            }
        });
        QVERIFY2(failures.load() == 0, qPrintable(errors.join('\n')));
        QCOMPARE(given.load() + refused.load(), Desks * Each);
        QVERIFY(given.load() >= StartQty);
        QCOMPARE(Fixed::fromVariant(db::scalar("select num from LP_counter where flag = '0' and lp_no = 'G1'")),
                 Fixed(StartQty + Each - given.load()));
        QCOMPARE(Fixed::fromVariant(db::scalar("select sum(num) from LP_counter where flag = '1' and lp_no = 'G2'")),
                 Fixed(given.load()));
        QCOMPARE(Fixed::fromVariant(db::scalar("select num from LP_counter where flag = '0' and lp_no = 'G3'")),
                 Fixed(2 * Each));
        QCOMPARE(db::scalar("select count(*) from LP_counter where num < 0").toInt(), 0);
        QVERIFY(recordsAgree());
    }

    // The records' totals are sums the statement works out: at the column's edge, a gift-in that
    // pushes TFnum beyond it is refused aloud, naming the column, and the posting leaves no row
    // changed; just inside, it is stored exactly. On either engine.
    void recordTotalsKeepToTheColumn_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("stored");   // empty: refused
        QTest::newRow("pushed beyond") << "99999999999999" << "";
        QTest::newRow("just inside") << "99999999999998" << "99999999999999";
    }
    void recordTotalsKeepToTheColumn()
    {
        QFETCH(QString, start);
        QFETCH(QString, stored);
        setStock("0", "", "G1", 10);
        db::execute("update lp_info set TFnum = :t where lp_no = 'G1'", {{"t", QVariant::fromValue(Fixed::fromString(start))}});
        addLines(proc::giftStockLineTable("p_LPrk_updatekc"), "D1", {{"G1", 1}});
        const QStringList before = stock();
        const QString said = qrtest::figureRefusal([&] {
            db::Transaction t;
            const int posted = post("p_LPrk_updatekc", "D1", "", 1);
            t.commit();
            return posted == 1 ? QString() : QStringLiteral("not posted");
        });
        if (stored.isEmpty()) {
            QVERIFY2(qrtest::refusesBeyondColumn(said, "lp_info.TFnum"), qPrintable(said));
            QCOMPARE(stock(), before);
            return;
        }
        QVERIFY2(said.isEmpty(), qPrintable(said));
        QCOMPARE(Fixed::fromVariant(db::scalar("select TFnum from lp_info where lp_no = 'G1'")).toString(0), stored);
        QCOMPARE(db::scalar("select num from LP_counter where lp_no = 'G1' and flag = '0'").toInt(), 11);
    }
};

QR_TEST_MAIN(TestGiftStock)
#include "tst_giftstock.moc"
