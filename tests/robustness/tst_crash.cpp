#include "../common/TestHarness.h"
#include "bench/sale_load_world.h"
#include <QElapsedTimer>
#include <csignal>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QThread>

// A cash desk that loses power: a desk process (a child of the test) saves and audits bills in a
// loop and is killed (SIGKILL) at random moments. After each kill the database opens cleanly and
// every bill is either wholly audited (header, stock, card, ledger) or not at all.
namespace {

const saleload::World kWorld{.goods = 12, .cards = 3};

// The desk: a child of the test process (forked, with no connection of the parent's) that opens
// the database as a desk does and sells until it is killed.
[[noreturn]] void sellUntilKilled(const db::ConnSettings& conn, int ready)
{
    QString err;
    if (!db::open(conn, &err)) _exit(3);
    // Opening may take a while on a busy machine: the kill comes only once the desk is selling.
    if (::write(ready, "r", 1) != 1) _exit(4);
    saleload::setDeskOperator(1);
    QRandomGenerator rng(quint32(::getpid()));
    saleload::DeskStats s;
    for (;;) {
        saleload::sellOne(kWorld, rng, s);
        s.errors.clear();
    }
}

} // namespace

class TestCrash : public QObject {
    Q_OBJECT
private slots:
    void init() { qrtest::freshDatabase(); }

    void killedDeskLeavesNoHalfPostedBill()
    {
        saleload::seed(kWorld);
        const db::ConnSettings conn = db::settings();
        QRandomGenerator rng(20261212);
        QElapsedTimer clock;
        clock.start();
        int kills = 0, auditedBefore = 0, grew = 0;
        // 50 kills; the time bound only keeps a stuck run from hanging the suite.
        while (kills < 50 && clock.elapsed() < 100000) {
            db::close();
            int ready[2];
            QCOMPARE(::pipe(ready), 0);
            const pid_t desk = ::fork();
            if (desk == 0) sellUntilKilled(conn, ready[1]);
            QVERIFY(desk > 0);
            ::close(ready[1]);
            pollfd p{.fd = ready[0], .events = POLLIN, .revents = 0};
            const bool opened = ::poll(&p, 1, 20000) == 1;
            ::close(ready[0]);
            // Anywhere: in a save, between save and audit, in the audit or its commit.
            QThread::msleep(5 + rng.bounded(200));
            ::kill(desk, SIGKILL);
            int status = 0;
            QCOMPARE(::waitpid(desk, &status, 0), desk);
            QVERIFY2(opened && WIFSIGNALED(status), "the desk could not open the database");
            ++kills;

            // The database opens again as a new desk would open it.
            QString err;
            QVERIFY2(db::open(conn, &err), qPrintable(err));
            if (db::engine() == db::Engine::SQLite)
                QCOMPARE(db::text(db::scalar("PRAGMA quick_check")), QStringLiteral("ok"));
            const saleload::Checks c = saleload::check(kWorld);
            QVERIFY2(c.failures.isEmpty(), qPrintable(QStringLiteral("after kill %1: ").arg(kills)
                                                      + c.failures.join("; ")));
            if (c.audited > auditedBefore) ++grew;
            auditedBefore = c.audited;
        }
        QVERIFY2(kills >= 50, qPrintable(QStringLiteral("only %1 kills in the time allowed").arg(kills)));
        // The desks did sell between the kills: the kills fell among real work.
        QVERIFY2(grew >= kills / 4, qPrintable(QStringLiteral("bills audited in only %1 of %2 runs").arg(grew).arg(kills)));
        qInfo("%d kills in %lld ms; %d bills audited, in %d of the runs", kills, clock.elapsed(), auditedBefore, grew);
        // The server ends the sessions of the killed desks as it notices them gone; then the test
        // database can be dropped.
        if (db::engine() == db::Engine::PostgreSQL)
            for (int i = 0; i < 100 && db::scalar("select count(*) from pg_stat_activity where datname = "
                                                  "current_database() and pid <> pg_backend_pid()").toInt() > 0; ++i)
                QThread::msleep(50);
    }
};

QR_TEST_MAIN(TestCrash)
#include "tst_crash.moc"
