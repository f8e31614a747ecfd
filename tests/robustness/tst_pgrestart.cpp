#include "tests/pos/DeskDriver.h"
#include "tests/common/Shop.h"
#include "core/Session.h"
#include "core/WindowRegistry.h"
#include "pos/UfrmBaseCounter_JzDay.h"
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QThread>
#include <atomic>
#include <memory>

// The database server restarts while a cash desk is open. The desk's next action either works
// on a new connection, or, when the server went away inside a save, tells the cashier so in
// plain words and keeps the bill on the screen; settling again saves and audits it once.
// PostgreSQL only: scripts/test names the server's folder and pg_ctl.
namespace {

const QString kLost = QStringLiteral("与数据库的连接已断开，本次操作没有完成，请再做一次。");

bool canRestart()
{
    return qrtest::onPostgres() && qEnvironmentVariableIsSet("QR_PG_DATA") && qEnvironmentVariableIsSet("QR_PG_CTL");
}

// pg_ctl restart -m fast: every session of the server ends at once (or stop; mode immediate:
// the sessions end without a word to their clients, as at a crash or a power cut).
bool restartServer(const QString& action = QStringLiteral("restart"), const QString& mode = QStringLiteral("fast"))
{
    const QString data = qEnvironmentVariable("QR_PG_DATA");
    const QString cmd = QStringLiteral("'%1' -D '%2' -l '%2/log' -w -t 60 %3 -m %4 >/dev/null")
                            .arg(qEnvironmentVariable("QR_PG_CTL"), data, action, mode);
    const QString user = qEnvironmentVariable("QR_PG_AS_USER");
    const QStringList args = user.isEmpty() ? QStringList{"-c", cmd} : QStringList{"-c", "su " + user + " -s /bin/sh -c \"" + cmd + "\""};
    return QProcess::execute("/bin/sh", args) == 0;
}

// The test harness keeps a connection to the server for making and dropping test databases;
// the restart ended it, and it opens again when next used.
void forgetHarnessConnection()
{
    if (QSqlDatabase::contains("qr_test_admin")) QSqlDatabase::database("qr_test_admin", false).close();
}

// Holds a row lock of another desk until the server goes; restarts the server as soon as a
// session of the test database waits for a lock: the desk is then inside its transaction.
class RestartWhenBlocked {
public:
    explicit RestartWhenBlocked(const QString& lockSql)
    {
        m_holder = qrtest::ownConnection("holder");
        QSqlQuery(m_holder).exec("BEGIN");
        QSqlQuery q(m_holder);
        m_locked = q.exec(lockSql) && q.next();
        m_thread.reset(QThread::create([this] { watch(); }));
        m_thread->start();
    }
    ~RestartWhenBlocked()
    {
        m_stop = true;
        m_thread->wait();
        m_holder = QSqlDatabase();
        QSqlDatabase::removeDatabase("holder");
    }
    bool locked() const { return m_locked; }
    bool restarted() { m_thread->wait(); return m_restarted; }

private:
    void watch()
    {
        {
            QSqlDatabase c = qrtest::ownConnection("watcher");
            for (int i = 0; i < 600 && !m_stop && c.isOpen(); ++i) {
                QSqlQuery q(c);
                q.exec("select count(*) from pg_stat_activity where datname = current_database() "
                       "and wait_event_type = 'Lock'");
                if (q.next() && q.value(0).toInt() > 0) {
                    q.finish();
                    c.close();
                    m_restarted = restartServer();
                    break;
                }
                QThread::msleep(20);
            }
            c.close();
        }
        QSqlDatabase::removeDatabase("watcher");
    }
    QSqlDatabase m_holder;
    bool m_locked = false;
    std::atomic<bool> m_stop{false};
    bool m_restarted = false;
    std::unique_ptr<QThread> m_thread;
};

int count(const QString& sql) { return db::scalar(sql).toInt(); }
Fixed number(const QString& sql) { return Fixed::fromVariant(db::scalar(sql)); }

// Goods G1 (6901, 3.00) and G2 (6903, 4.00) with 100 in stock each at site S01, warehouse 01.
void seedRetail()
{
    qrtest::Shop()
        .site({.code = "S01", .name = "一店", .storeNo = "01"})
        .store("01", "总仓")
        .goods({.matno = "G1", .name = "可乐", .unit = "个",
                .units = {{.unit = "个", .barcode = "6901", .cgprice = Fixed(2), .xsprice = Fixed(3)}}})
        .goods({.matno = "G2", .name = "雪碧", .unit = "个",
                .units = {{.unit = "个", .barcode = "6903", .cgprice = Fixed(3), .xsprice = Fixed(4)}}})
        .stock({.store = "01", .matno = "G1", .num = Fixed(100), .price = Fixed(2), .amount = Fixed(200)})
        .stock({.store = "01", .matno = "G2", .num = Fixed(100), .price = Fixed(3), .amount = Fixed(300)});
}

} // namespace

class TestPgRestart : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        if (!canRestart()) QSKIP("needs the PostgreSQL server of scripts/test");
        qrtest::freshDatabaseAsAdmin();
    }
    void cleanup() { forgetHarnessConnection(); }

    void retailDeskAfterRestart_data()
    {
        QTest::addColumn<bool>("scanFirst");
        QTest::newRow("next scan, then settle") << true;
        QTest::newRow("settle at once") << false;
    }
    // The next action after the restart works on a new connection, without a word to the
    // cashier: the scan finds its goods, and F2 saves and audits the bill once.
    void retailDeskAfterRestart()
    {
        QFETCH(bool, scanFirst);
        seedRetail();
        qrtest::ScriptedAnswerer a;
        qrtest::RetailDesk d;
        d.scan("6901");
        d.scan("6901");
        const int before = db::reconnects();
        QVERIFY(restartServer());
        if (scanFirst) {
            d.scan("6903");
            QCOMPARE(d.lines(), (QStringList{"G1×2", "G2×1"}));
        }
        a.dialogs << qrtest::payCash();
        d.key(Qt::Key_F2);
        QCOMPARE(a.texts(), QStringList());
        QCOMPARE(db::reconnects(), before + 1);
        QCOMPARE(count("select count(*) from mat_xchumt where flag = '1'"), 1);
        QCOMPARE(count("select count(*) from mat_xchumt"), 1);
        QCOMPARE(number("select hjje from mat_xchumt"), Fixed(scanFirst ? 10 : 6));
        QCOMPARE(number("select num from mat_kc where matno = 'G1'"), Fixed(98));
        QCOMPARE(number("select num from mat_kc where matno = 'G2'"), Fixed(scanFirst ? 99 : 100));
        QCOMPARE(d.lines(), QStringList());
    }

    // The server goes while the settlement's transaction waits on a lock: the cashier reads that
    // the connection was lost, nothing of the bill is written, the bill stays on the screen; F2
    // again saves and audits it exactly once.
    void retailDeskLosesTheServerInsideTheSettlement()
    {
        seedRetail();
        qrtest::ScriptedAnswerer a;
        qrtest::RetailDesk d;
        d.scan("6901");
        d.scan("6903");
        d.scan("6901");
        d.w->Edtremark->setText(QStringLiteral("靠窗"));
        {
            RestartWhenBlocked restart("select num from mat_kc where matno = 'G1' for update");
            QVERIFY(restart.locked());
            a.dialogs << qrtest::payCash();
            d.key(Qt::Key_F2);
            QVERIFY(restart.restarted());
        }
        QCOMPARE(a.texts(), QStringList{kLost});
        QCOMPARE(d.lines(), (QStringList{"G1×2", "G2×1"}));
        QCOMPARE(d.w->Edtremark->text(), QStringLiteral("靠窗"));
        QCOMPARE(d.w->TotalAmount, Fixed(10));
        QCOMPARE(count("select count(*) from mat_xchumt"), 0);
        QCOMPARE(count("select count(*) from mat_xchudt"), 0);
        QCOMPARE(number("select sum(num) from mat_kc"), Fixed(200));

        a.clear();
        a.dialogs << qrtest::payCash();
        d.key(Qt::Key_F2);
        QCOMPARE(a.texts(), QStringList());
        QCOMPARE(count("select count(*) from mat_xchumt where flag = '1'"), 1);
        QCOMPARE(count("select count(*) from mat_xchumt"), 1);
        QCOMPARE(count("select count(*) from mat_xchudt"), 2);
        QCOMPARE(db::text(db::scalar("select remarks from mat_xchumt")), QStringLiteral("靠窗"));
        QCOMPARE(number("select num from mat_kc where matno = 'G1'"), Fixed(98));
        QCOMPARE(number("select num from mat_kc where matno = 'G2'"), Fixed(99));
    }

    // The checkout desk: a line from a tile, the restart, then the settlement by cash.
    void checkoutDeskAfterRestart()
    {
        qrtest::Shop()
            .site({.code = "S01", .name = "一号厅", .mark = 0})
            .serviceItem({.site = "S01", .code = "X01", .name = "洗浴", .price = Fixed(33), .sort = 1})
            .serviceItem({.site = "S01", .code = "X02", .name = "按摩", .price = Fixed(10), .sort = 2});
        db::execute("insert into dict_employee(Emp_code, Emp_name) values('C1','收银员')");
        db::execute("insert into Oper_Counter(Emp_Code, CounterNO) values('C1','S01')");
        db::execute("insert into Operator(syscode, Emp_Code, SN) select '1', 'C1', SN from Modules "
                    "where Frm_ID = 'TfrmVip_jzPos'");
        qrtest::loginAs("C1", QStringLiteral("收银员"));
        qrtest::ScriptedAnswerer a;
        std::unique_ptr<TfrmVip_jzPos> w(qobject_cast<TfrmVip_jzPos*>(core::createWindow("TfrmVip_jzPos")));
        w->show();
        qrtest::settle();
        qrtest::clickTile(w.get(), "X01");
        QVERIFY(restartServer());
        qrtest::clickTile(w.get(), "X02");
        a.dialogs << [](QDialog* dlg) {
            auto* z = qobject_cast<TFrmVip_JZ_Zfjs*>(dlg);
            if (!z) return int(QDialog::Rejected);
            z->DrawerFlag = "0";
            z->EdtZ_XJ->setText(z->EdtYS->text());
            z->BtnPrintNoClick();
            return z->Picked ? int(QDialog::Accepted) : int(QDialog::Rejected);
        };
        QTest::keyClick(w.get(), Qt::Key_F2);
        qrtest::settle();
        QCOMPARE(a.texts().join('|'), QStringLiteral("确定结算此单"));
        QCOMPARE(count("select count(*) from Vip_JZMt where flag = '1'"), 1);
        QCOMPARE(count("select count(*) from Vip_JZDt"), 2);
        QCOMPARE(number("select totalM from Vip_JZMt"), Fixed(43));
    }

    // 日结转 after the server restarted, or while it is down (ended at once, its sessions told
    // nothing): the query runs again on a new connection, or the lost link is said in the
    // program's words, never the driver's.
    void dayCarryOverSaysTheLostLinkInItsWords_data()
    {
        QTest::addColumn<bool>("down");
        QTest::newRow("restarted") << false;
        QTest::newRow("down at the query") << true;
    }
    void dayCarryOverSaysTheLostLinkInItsWords()
    {
        QFETCH(bool, down);
        seedRetail();
        qrtest::ScriptedAnswerer a;
        TfrmBaseCounter_JzDay w;
        w.show();
        qrtest::settle();
        qrtest::retype(qrtest::find<QLineEdit>(&w, "EdtCust_no"), "S01");
        qrtest::clickTool(&w, "BtnQuery");
        QCOMPARE(a.texts(), QStringList{});
        const auto up = qScopeGuard([&] {
            // Started again with the options it was started with (restart reads them back).
            if (down) restartServer();
        });
        QVERIFY(restartServer(down ? QStringLiteral("stop") : QStringLiteral("restart"), QStringLiteral("immediate")));
        forgetHarnessConnection();
        qrtest::clickTool(&w, "BtnQuery");
        qrtest::settle();
        if (!down) {
            QCOMPARE(a.texts(), QStringList{});
            return;
        }
        QCOMPARE(a.texts().size(), 1);
        QVERIFY2(a.lastText().contains(QStringLiteral("与数据库的连接已断开")), qPrintable(a.lastText()));
        QVERIFY2(!a.lastText().contains(QRegularExpression("[A-Za-z]")), qPrintable(a.lastText()));
    }

    // A window opened after the restart (the day carry-over, a recharge, a retail desk), or after
    // the owner ended the program's session on the server (pg_terminate_backend from another
    // session): its first statements run on a new connection and nothing is said; whatever is said
    // is in the program's words, never the driver's.
    void windowOpenedAfterRestart_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("terminated");
        for (const bool terminated : {false, true})
            for (const char* w : {"TfrmBaseCounter_JzDay", "TfrmVip_CZ", "TfrmMat_XchuPos"})
                QTest::newRow(qPrintable(QString("%1, %2").arg(w, terminated ? "session ended" : "server restarted")))
                    << QString::fromLatin1(w) << terminated;
    }
    void windowOpenedAfterRestart()
    {
        QFETCH(QString, window);
        QFETCH(bool, terminated);
        seedRetail();
        qrtest::ScriptedAnswerer a;
        if (terminated) {
            QSqlDatabase other = qrtest::ownConnection("ender");
            QSqlQuery end(other);
            QVERIFY(end.exec("select count(pg_terminate_backend(pid)) from pg_stat_activity "
                             "where datname = current_database() and pid <> pg_backend_pid()"));
            QVERIFY(end.next() && end.value(0).toInt() >= 1);
            end.finish();
            other.close();
            other = QSqlDatabase();
            QSqlDatabase::removeDatabase("ender");
        } else {
            QVERIFY(restartServer(QStringLiteral("restart"), QStringLiteral("immediate")));
        }
        forgetHarnessConnection();
        std::unique_ptr<QWidget> w(core::createWindow(window));
        QVERIFY(w);
        w->show();
        qrtest::settle();
        QCOMPARE(a.texts(), QStringList{});
    }

    // Below the windows: a read after the restart runs on a new connection; a statement inside
    // a transaction is refused with the plain message and the transaction is gone.
    void sharedConnectionAfterRestart()
    {
        db::execute("create table t (a integer)");
        QVERIFY(restartServer());
        QCOMPARE(count("select count(*) from t"), 0);
        try {
            db::Transaction t;
            db::execute("insert into t(a) values(1)");
            QVERIFY(restartServer());
            db::execute("insert into t(a) values(2)");
            t.commit();
            QFAIL("the statement after the restart ran inside a lost transaction");
        } catch (const db::DbError& e) {
            QCOMPARE(e.kind(), db::DbError::Connection);
            QCOMPARE(e.message(), kLost);
            QVERIFY(!e.detail().isEmpty());
        }
        QVERIFY(!db::inTransaction());
        QCOMPARE(count("select count(*) from t"), 0);
        db::runInTransaction({{.sql = "insert into t(a) values(3)"}});
        QCOMPARE(count("select sum(a) from t"), 3);
    }
};

QR_TEST_MAIN(TestPgRestart)
#include "tst_pgrestart.moc"
