/*
 * Runs one clerk's random documents against a seeded database, then judges the result by the
 * failure texts the checks return. A Run carries the world, the months, the carry-over report and
 * the clerk's statistics; work fills it and failures reads it, so work has to come first. One test
 * expects no failures and tries on both sides of the month lock. The other damages the tables with
 * one SQL statement per data row and expects the matching text.
 */
#include "../common/TestHarness.h"
#include "bench/mixed_load.h"
#include "core/Session.h"
#include "warehouse/StockReports.h"
#include <QDateTime>

// The back-office checks of the load run, on either engine: one clerk's documents with the
// month carried over halfway pass them, and each fault a crowded server could leave behind is
// seen by them.
namespace {

using namespace saleload;

struct Run {
    World w{.goods = 12, .cards = 3, .backOffice = true};
    Months m = Months::around(QDate::currentDate());
    ReportStats report;
    QList<ClerkStats> clerks{ClerkStats{}};
};

// 40 documents, the carry-over of warehouse 01 for last month, 30 more.
void work(Run& r)
{
    seed(r.w);
    seedBackOffice(r.w, r.m);
    core::setOperator(TCurrUser{.Emp_Code = "Admin", .Emp_Name = QStringLiteral("仓管员")});
    // The fixed seed repeats the same draws on each run; both loops share this generator, so the
    // last 30 documents continue the sequence instead of replaying its start.
    QRandomGenerator rng(20261213);
    for (int i = 0; i < 40; ++i) clerkOne(r.w, r.m, rng, r.clerks[0]);
    // Read just before and just after the carry-over, so that a try's start time can be placed
    // against it.
    r.report.carryStart = QDateTime::currentMSecsSinceEpoch();
    const warehouse::StockAction a =
        warehouse::carryOver("01", QStringLiteral("总仓"), r.m.closedFrom, r.m.closedTo, {.code = "Admin", .name = "Admin"});
    r.report.carryEnd = QDateTime::currentMSecsSinceEpoch();
    r.report.carryLsh = a.lsh;
    QVERIFY2(a.done, qPrintable(a.message));
    for (int i = 0; i < 30; ++i) clerkOne(r.w, r.m, rng, r.clerks[0]);
}

QStringList failures(const Run& r)
{
    Checks c = check(r.w);
    checkBackOffice(r.w, r.m, r.report, r.clerks, c);
    return c.failures;
}

} // namespace

class TestMixedChecks : public QObject {
    Q_OBJECT
private slots:
    void init() { qrtest::freshDatabase(); }

    void clerksWorkPassesTheChecks()
    {
        Run r;
        work(r);
        QCOMPARE(r.clerks[0].errors, QStringList());
        const QStringList f = failures(r);
        QVERIFY2(f.isEmpty(), qPrintable(f.join('\n')));
        // Both sides of the month lock were met.
        int locked = 0, passed = 0;
        for (const LockedTry& t : r.clerks[0].tries) {
            // Strictly later: a try started in the same millisecond as carryEnd counts for neither
            // side. Each true condition adds 1.
            locked += t.start > r.report.carryEnd && t.outcome == LockedTry::MonthLocked;
            passed += t.start > r.report.carryEnd && !t.closedMonth && t.outcome == LockedTry::Done;
        }
        QVERIFY(locked > 0);
        QVERIFY(passed > 0);
    }

    void checksSeeFaults_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("seen");
        QTest::newRow("stock moved outside a document")
            << "update mat_kc set num = num + 1 where storeno = '02' and matno = 'G0001'" << "mat_kc is not the documents'";
        QTest::newRow("carry-over miscounted")
            << "update Mat_JZDT set num = num - 1.5 where MatNo = 'G0002' and lsh not in ('JZ0-01', 'JZ0-02')" << "carry-over misses";
        QTest::newRow("receipt audited without payables")
            << "delete from sup_imoney where Ys_lsh = (select max(lsh) from Mat_RKmt where flag = '1')"
            << "payables rows are not one per audit";
        // The flag stays '1' while checkman is emptied, so the document still counts as audited.
        QTest::newRow("audit half written")
            << "update Mat_YKmt set checkman = '' where lsh = (select max(lsh) from Mat_YKmt where flag = '1')"
            << "audited without their audit marks";
        // Copies the lowest Mat_SYmt number into Mat_LLmt, so two tables hold one lsh.
        QTest::newRow("one number, two documents")
            << "insert into Mat_LLmt(lsh, orderdate, storeno, flag) select lsh, orderdate, storeno, '0' from Mat_SYmt "
               "where lsh = (select min(lsh) from Mat_SYmt)"
            << "numbers held by two documents";
    }
    void checksSeeFaults()
    {
        QFETCH(QString, fault);
        QFETCH(QString, seen);
        Run r;
        work(r);
        // Has to be empty before the damage; otherwise the expected text could come from the work
        // itself.
        const QStringList before = failures(r);
        QVERIFY2(before.isEmpty(), qPrintable(before.join('\n')));
        QCOMPARE(r.clerks[0].errors, QStringList());
        db::execute(fault);
        const QStringList f = failures(r);
        QVERIFY2(f.join('\n').contains(seen), qPrintable(f.join('\n')));
    }
};

QR_TEST_MAIN(TestMixedChecks)
#include "tst_mixedchecks.moc"
