#include "../common/TestHarness.h"
#include "../common/Relay.h"
#include "../common/Shop.h"
#include "../common/WindowDriver.h"
#include "tests/pos/DeskDriver.h"
#include "core/Session.h"
#include "platform/ui/LockWait.h"
#include "pos/UFrmVip_JZ_Zfjs.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QSqlError>
#include <QSqlQuery>
#include <functional>
#include <optional>
#include <QScopeGuard>

// A desk that settles while another desk holds the goods' stock row: it shows that it waits
// (wait cursor, "正在等待另一台电脑…") and keeps its window painted, and the bill is saved once
// the other desk lets go.
namespace {

// G1 可乐 9.99 (6901) with 100 in warehouse 01 of site S01.
void seed()
{
    qrtest::Shop()
        .site({.code = "S01", .name = "一店", .storeNo = "01", .mark = 0})
        .store("01", "总仓")
        .goods({.matno = "G1", .name = "可乐", .unit = "个",
                .units = {{.unit = "个", .barcode = "6901", .xsprice = Fixed::fromString("9.99")}}})
        .stock({.store = "01", .matno = "G1", .num = Fixed(100), .price = Fixed(3), .amount = Fixed(300)});
}

// Counts the paintings of a widget.
class Paints : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) ++count;
        return false;
    }
};

}

class TestLockWait : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qrtest::freshDatabaseAsAdmin();
        core::applyStartupSettings();
        seed();
    }

    void deskShowsItWaitsAndPaints()
    {
        qrtest::ScriptedAnswerer answers;
        qrtest::RetailDesk desk;
        desk.scan("6901");
        desk.scan("6901");
        Paints paints;
        desk.w->AdvstGrid1->viewport()->installEventFilter(&paints);

        // The other desk holds the stock row of G1 (SQLite: the whole file) until the waiting
        // desk has shown that it waits and painted meanwhile.
        QSqlDatabase other = qrtest::ownConnection("holder");
        QVERIFY(other.isOpen());
        QSqlQuery hold(other);
        QVERIFY(hold.exec(qrtest::onPostgres() ? "BEGIN" : "BEGIN IMMEDIATE"));
        QVERIFY2(hold.exec("update mat_kc set num = num where matno = 'G1'"), qPrintable(hold.lastError().text()));

        QString notice;
        bool waitCursor = false;
        int paintsBefore = -1, paintsWhileWaiting = -1, rounds = 0;
        // Looked at each time the desk's wait says so (its paints run nothing queued).
        bool committed = false;
        const std::function<void()> watch = [&] {
            QLabel* shown = ui::lockWaitNotice();
            if (committed) return;
            if (!shown) {
                // Not waiting yet: looked at again at the next painting.
                desk.w->AdvstGrid1->viewport()->update();
                return;
            }
            if (paintsBefore < 0) {
                notice = shown->isVisible() ? shown->text() : QString();
                waitCursor = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
                paintsBefore = paints.count;
                desk.w->AdvstGrid1->viewport()->update();
                return;
            }
            paintsWhileWaiting = paints.count;
            if (paintsWhileWaiting == paintsBefore && ++rounds < 50) {
                desk.w->AdvstGrid1->viewport()->update();
                return;
            }
            committed = true;
            QSqlQuery(other).exec("COMMIT");
        };
        db::setLockWaitHook([&](bool waiting, db::WaitFor what) {
            ui::showLockWait(waiting, what);
            if (waiting) watch();
        });
        const auto rehook = qScopeGuard([] { db::setLockWaitHook(ui::showLockWait); });
        answers.dialogs << qrtest::payCash();
        desk.key(Qt::Key_F2);

        QCOMPARE(notice, QString("正在等待另一台电脑…"));
        QVERIFY(waitCursor);
        QVERIFY2(paintsWhileWaiting > paintsBefore, qPrintable(QString("%1 → %2").arg(paintsBefore).arg(paintsWhileWaiting)));
        QVERIFY2(answers.texts().isEmpty(), qPrintable(answers.texts().join('|')));
        QCOMPARE(db::scalar("select count(*) from mat_xchumt where flag = '1'").toInt(), 1);
        QCOMPARE(Fixed::fromVariant(db::scalar("select num from mat_kc where matno = 'G1'")), Fixed(98));
        // The sign goes with the wait.
        QVERIFY(!ui::lockWaitNotice());
        QVERIFY(!QApplication::overrideCursor());
        hold.finish();
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase("holder");
    }

    // A document's lines sent to the server together, the line going silent under them (the
    // relay keeps the desk's bytes): the desk says that it waits for the server and is painted,
    // gives up once the keep-alive would have found the line dead (four periods, the session
    // asked about on a second connection found idle), in the program's words; nothing of the
    // lines stays.
    void silentLineUnderTheLinesIsGivenUp()
    {
        if (!qrtest::onPostgres()) QSKIP("the server's line");
        qrtest::ThroughRelay line;
        QVERIFY(line.opened);
        qrtest::Relay& relay = line.relay;
        const db::ConnSettings& direct = line.direct;
        db::execute("create table silent_lines (ord serial primary key, n integer, v numeric(18,4))");
        QList<db::Params> lines;
        for (int i = 0; i < 2000; ++i) lines << db::Params{{"n", i}, {"v", db::bindFixed(Fixed::fromString("9.99"))}};
        QWidget window;
        window.resize(400, 300);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        // The line shown over the window, and the window painted while it is shown (each time
        // the wait says so, the window asks to be painted again).
        struct Notice : QObject {
            QWidget* window = nullptr;
            QString text;
            int paints = 0;
            bool eventFilter(QObject* o, QEvent* e) override
            {
                if (e->type() == QEvent::Paint && o == window && ui::lockWaitNotice()) {
                    ++paints;
                    text = ui::lockWaitNotice()->text();
                }
                return false;
            }
        } notice;
        notice.window = &window;
        window.installEventFilter(&notice);
        db::setLockWaitHook([&](bool waiting, db::WaitFor what) {
            ui::showLockWait(waiting, what);
            if (waiting) window.update();
        });
        const auto rehook = qScopeGuard([] { db::setLockWaitHook(ui::showLockWait); });
        QElapsedTimer waited;
        std::optional<db::DbError> error;
        try {
            db::Transaction t;
            relay.hold();
            waited.start();
            db::insertKeyedAll("insert into silent_lines(n, v) values(:n, :v)", "ord", lines);
            t.commit();
        } catch (const db::DbError& e) {
            error = e;
        }
        const qint64 took = waited.elapsed();
        QVERIFY(error);
        QCOMPARE(error->kind(), db::DbError::Connection);
        QCOMPARE(error->message(), QStringLiteral("与数据库的连接已断开，本次操作没有完成，请再做一次。"));
        QCOMPARE(notice.text, QStringLiteral("正在等待数据库服务器的回答…"));
        QVERIFY(notice.paints > 0);
        QVERIFY2(took >= 3500 && took < 6000, qPrintable(QString::number(took)));
        QVERIFY(!ui::lockWaitNotice());

        relay.letGo();
        QVERIFY(db::open(direct));
        QCOMPARE(db::scalar("select count(*) from silent_lines").toInt(), 0);
    }

    // The connection opened again (重新连接, a start) over a line that takes the packets and
    // never answers: the desk says that it waits for the server while the driver tries, and the
    // open fails within the driver's connect time-out, not later.
    void openOverASilentLineIsToldAndBounded()
    {
        if (!qrtest::onPostgres()) QSKIP("the server's line");
        const db::ConnSettings direct = db::settings();
        qrtest::Relay relay(direct.host, direct.port);
        relay.silent(true);
        db::ConnSettings via = relay.via(direct);
        const auto restore = qScopeGuard([&] { db::open(direct); });
        QString told;
        db::setLockWaitHook([&](bool waiting, db::WaitFor what) {
            ui::showLockWait(waiting, what);
            if (waiting && ui::lockWaitNotice()) told = ui::lockWaitNotice()->text();
        });
        const auto rehook = qScopeGuard([] { db::setLockWaitHook(ui::showLockWait); });
        QWidget window;
        window.show();
        QElapsedTimer took;
        took.start();
        QString why;
        QVERIFY(!db::open(via, &why));
        const qint64 ms = took.elapsed();
        QVERIFY2(ms < 6500, qPrintable(QString::number(ms)));
        QCOMPARE(told, QStringLiteral("正在等待数据库服务器的回答…"));
        QVERIFY(!ui::lockWaitNotice());
    }

    // Another desk holds the goods' stock row (SQLite: the file) past the lock time-out: the
    // settlement gives up once the time-out is spent in all, not twice over, says how long it
    // waited, and writes nothing.
    void waitEndsAtTheLockTimeout_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::newRow("LockTimeout=1") << 1;
        QTest::newRow("LockTimeout=3") << 3;
    }
    void waitEndsAtTheLockTimeout()
    {
        QFETCH(int, seconds);
        const db::ConnSettings before = db::settings();
        db::ConnSettings s = before;
        s.lockTimeout = seconds;
        QVERIFY(db::open(s));
        const auto restore = qScopeGuard([&] { db::open(before); });
        qrtest::ScriptedAnswerer answers;
        qrtest::RetailDesk desk;
        desk.scan("6901");

        QSqlDatabase other = qrtest::ownConnection("holder");
        QVERIFY(other.isOpen());
        {
            QSqlQuery hold(other);
            QVERIFY(hold.exec(qrtest::onPostgres() ? "BEGIN" : "BEGIN IMMEDIATE"));
            QVERIFY2(hold.exec(qrtest::onPostgres() ? "select num from mat_kc where matno = 'G1' for update"
                                                    : "update mat_kc set num = num where matno = 'G1'"),
                     qPrintable(hold.lastError().text()));
            while (hold.next()) {}
            QElapsedTimer waited;
            waited.start();
            answers.dialogs << qrtest::payCash();
            desk.key(Qt::Key_F2);
            const qint64 ms = waited.elapsed();
            QSqlQuery(other).exec("ROLLBACK");
            QVERIFY2(ms < (seconds + 1) * 1000, qPrintable(QString::number(ms)));
            const QString thing = qrtest::onPostgres() ? QStringLiteral("商品库存") : QStringLiteral("数据库");
            // Goods held by another desk: its bill may be this customer's, still being written.
            const QString why = qrtest::onPostgres()
                                    ? QStringLiteral("：另一台收银机（或电脑）的单据还在写入这些商品，还没有写完，"
                                                     "它可能就是这位顾客在那里结算的单据。本次操作没有完成，请稍后再做一次"
                                                     "（先核对这位顾客是否已经在另一台收银机付款）。")
                                    : QStringLiteral("。本次操作没有完成，请稍后再做一次。");
            QCOMPARE(answers.lastText(), QStringLiteral("另一台电脑正在使用%1，等了%2秒仍未放开").arg(thing).arg(seconds) + why);
        }
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase("holder");
        QCOMPARE(db::scalar("select count(*) from mat_xchumt").toInt(), 0);
        QCOMPARE(Fixed::fromVariant(db::scalar("select num from mat_kc where matno = 'G1'")), Fixed(100));
        // The bill stays on the desk and settles once the row is free.
        QCOMPARE(desk.lines(), QStringList{"G1×1"});
        answers.dialogs << qrtest::payCash();
        desk.key(Qt::Key_F2);
        QCOMPARE(db::scalar("select count(*) from mat_xchumt where flag = '1'").toInt(), 1);
    }
};

QR_TEST_MAIN(TestLockWait)
#include "tst_lockwait.moc"
