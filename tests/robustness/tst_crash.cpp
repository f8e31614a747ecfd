#include "../common/Kills.h"
#include "../common/TestHarness.h"
#include "bench/sale_load_world.h"
#include <QElapsedTimer>

// A cash desk that loses power: a desk process (a child of the test) saves and audits bills in a
// loop and is killed (SIGKILL) at random moments. After each kill the database opens cleanly and
// every bill is either wholly audited (header, stock, card, ledger) or not at all.
namespace {

const saleload::World kWorld{.goods = 12, .cards = 3};

} // namespace

class TestCrash : public QObject {
    Q_OBJECT
private slots:
    void init() { qrtest::freshDatabase(); }

    void killedDeskLeavesNoHalfPostedBill()
    {
        saleload::seed(kWorld);
        QRandomGenerator rng(20261212);
        // The kill falls within the first few sales, however fast the machine runs them now.
        QElapsedTimer sale;
        sale.start();
        {
            saleload::setDeskOperator(1);
            saleload::DeskStats s;
            saleload::sellOne(kWorld, rng, s);
        }
        const int first = std::max(200, int(3 * sale.elapsed()));
        int window = first;
        QElapsedTimer clock;
        clock.start();
        int kills = 0, auditedBefore = saleload::check(kWorld).audited, grew = 0;
        // 50 kills; the time bound only keeps a stuck run from hanging the suite.
        while (kills < 50 && clock.elapsed() < 100000) {
            // Anywhere: in a save, between save and audit, in the audit or its commit.
            const bool killed = qrtest::killWorkerOnce(rng, window, [] {
                static const bool desk = (saleload::setDeskOperator(1), true);
                Q_UNUSED(desk);
                static QRandomGenerator own(quint32(::getpid()));
                saleload::DeskStats s;
                saleload::sellOne(kWorld, own, s);
            });
            QVERIFY2(killed, "the desk could not open the database");
            ++kills;

            if (db::engine() == db::Engine::SQLite)
                QCOMPARE(db::text(db::scalar("PRAGMA quick_check")), QStringLiteral("ok"));
            const saleload::Checks c = saleload::check(kWorld);
            QVERIFY2(c.failures.isEmpty(), qPrintable(QStringLiteral("after kill %1: ").arg(kills)
                                                      + c.failures.join("; ")));
            // The window follows the machine: longer after a run that sold nothing, shorter again after sales.
            if (c.audited > auditedBefore) {
                ++grew;
                window = std::max(first, window * 4 / 5);
            } else {
                window = std::min(1500, window * 3 / 2);
            }
            auditedBefore = c.audited;
        }
        QVERIFY2(kills >= 50, qPrintable(QStringLiteral("only %1 kills in the time allowed").arg(kills)));
        // The desks did sell between the kills: the kills fell among real work.
        QVERIFY2(grew >= kills / 4, qPrintable(QStringLiteral("bills audited in only %1 of %2 runs").arg(grew).arg(kills)));
        qInfo("%d kills in %lld ms; %d bills audited, in %d of the runs", kills, clock.elapsed(), auditedBefore, grew);
        qrtest::waitForKilledSessions();
    }
};

QR_TEST_MAIN(TestCrash)
#include "tst_crash.moc"
