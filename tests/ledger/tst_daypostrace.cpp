/*
 * Lets a second connection, on its own thread, insert the S01 row for one day and hold the
 * transaction open for half a second while the main thread posts the same counter and day. A
 * semaphore sets the order: the post starts only once the insert has run. The data rows choose
 * commit or rollback, and the test then checks the result, the wait, the row count and whose row
 * is left.
 */
#include "../common/TestHarness.h"
#include "../common/WindowDriver.h"
#include "pos/DayCarryOver.h"
#include <QElapsedTimer>
#include <QSemaphore>
#include <QSqlQuery>
#include <QThread>

// Two desks post the same site-day at once: the other desk's post has written its row and not
// yet committed when this one posts. Whichever way the other ends, one row stands.
namespace {

const QDate Day(2026, 5, 2);

int postings()
{
    return db::scalar("SELECT COUNT(*) FROM basecounter_jzday WHERE counterno = 'S01' AND orderdate = :d",
                      {{"d", db::dateText(Day)}})
        .toInt();
}

}

class TestDayPostRace : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qrtest::freshDatabaseAsAdmin();
        db::execute("insert into BaseCounter(CounterNo, CounterName, Stype) values('S01','一店','1')");
    }

    void bothAtOnce_data()
    {
        QTest::addColumn<bool>("otherCommits");
        QTest::addColumn<int>("expected");
        QTest::newRow("the other desk's post stands") << true << int(pos::daycarry::PostResult::AlreadyPosted);
        QTest::newRow("the other desk's post fails") << false << int(pos::daycarry::PostResult::Posted);
    }
    void bothAtOnce()
    {
        QFETCH(bool, otherCommits);
        QFETCH(int, expected);
        QSemaphore holding;
        QString error;
        QThread* desk = QThread::create([&] {
            {
                QSqlDatabase c = qrtest::ownConnection("other_desk");
                if (!c.isOpen() || !c.transaction()) {
                    error = "no connection";
                    // Released on the failing path as well, or the acquire below would block for
                    // good.
                    holding.release();
                } else {
                    QSqlQuery q(c);
                    q.prepare("INSERT INTO basecounter_jzday(lsh, orderdate, counterno, countername, flag, mark, tflag, "
                              "tmark, isprint) VALUES('BJ-OTHER', :d, 'S01', '一店', '1', '0', '0', '0', 0)");
                    q.bindValue(":d", db::dateText(Day));
                    if (!q.exec()) error = q.lastError().text();
                    holding.release();
                    QThread::msleep(500);   // this desk posts meanwhile and waits on the row
                    otherCommits ? c.commit() : c.rollback();
                }
            }
            // Runs after the inner block has ended: Qt wants the connection and query objects gone
            // before their connection is removed.
            QSqlDatabase::removeDatabase("other_desk");
        });
        desk->start();
        holding.acquire();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QElapsedTimer waited;
        // Started once the other desk holds its row, so nearly all of its 500 ms lie ahead; asking
        // for 300 leaves slack for scheduling.
        waited.start();
        const auto got = pos::daycarry::post("S01", "一店", Day);
        // It did not see the uncommitted row: it waited on it.
        QVERIFY(waited.elapsed() >= 300);
        // The thread's commit or rollback must be over before the rows are counted.
        desk->wait();
        delete desk;
        QCOMPARE(int(got), expected);
        QCOMPARE(postings(), 1);
        QCOMPARE(db::text(db::scalar("SELECT lsh FROM basecounter_jzday WHERE counterno = 'S01'")) == "BJ-OTHER",
                 otherCommits);
    }
};

QR_TEST_MAIN(TestDayPostRace)
#include "tst_daypostrace.moc"
