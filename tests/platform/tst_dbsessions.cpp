#include "tests/common/TestHarness.h"
#include "platform/db/DataDat.h"
#include <QElapsedTimer>
#include <QSettings>
#include <QSqlError>
#include <QThread>
#include <optional>

// A desk that holds rows and stops must not hold the others for long: a waiting statement gives
// up within the lock time-out with a message that says what it waited for, nothing half written,
// and the server ends the session of a desk that stays idle inside its transaction.
class TestDbSessions : public QObject {
    Q_OBJECT

    static void reopenWith(int lockTimeout, int idleTimeout)
    {
        db::ConnSettings s = db::settings();
        s.lockTimeout = lockTimeout;
        s.idleTimeout = idleTimeout;
        QString err;
        QVERIFY2(db::open(s, &err), qPrintable(err));
    }

    static int stockRows(const QString& matno)
    {
        return db::scalar("select count(*) from mat_kc where matno=:m", {{"m", matno}}).toInt();
    }

private slots:
    void init()
    {
        qrtest::freshDatabase();
        db::execute("insert into mat_kc(storeno,matno,num,price,alMoney) values('01','G1',7,14.2857,100)");
    }

    // The driver closed the connection under a transaction (the server went away at one of its
    // statements): what the transaction runs next, its COMMIT among them, fails as a lost link
    // with its words, never as an error without text; nothing of it is written.
    void statementOnAClosedConnectionIsALostLink_data()
    {
        QTest::addColumn<bool>("atCommit");
        QTest::newRow("a statement") << false;
        QTest::newRow("the commit") << true;
    }
    void statementOnAClosedConnectionIsALostLink()
    {
        QFETCH(bool, atCommit);
        std::optional<db::DbError> caught;
        try {
            db::Transaction t;
            db::execute("update mat_kc set num = 8 where matno = 'G1'");
            db::connection().close();
            if (!atCommit) db::execute("update mat_kc set num = 9 where matno = 'G1'");
            t.commit();
        } catch (const db::DbError& e) {
            caught = e;
        }
        QVERIFY(caught);
        QCOMPARE(caught->kind(), db::DbError::Connection);
        QCOMPARE(caught->message(), QStringLiteral("与数据库的连接已断开，本次操作没有完成，请再做一次。"));
        QCOMPARE(db::scalar("select num from mat_kc where matno = 'G1'").toInt(), 7);
    }

    void waitingDeskGivesUpWithinTheLockTimeout()
    {
        reopenWith(1, 120);
        QSqlDatabase other = qrtest::ownConnection("holder");
        QVERIFY(other.isOpen());
        {
            QSqlQuery h(other);
            QVERIFY(h.exec(qrtest::onPostgres() ? "BEGIN" : "BEGIN IMMEDIATE"));
            QVERIFY2(h.exec("update mat_kc set num=num where matno='G1'"), qPrintable(h.lastError().text()));
        }
        QElapsedTimer clock;
        clock.start();
        try {
            db::Transaction t;
            db::execute("insert into mat_kc(storeno,matno,num,price,alMoney) values('01','G2',1,9.99,9.99)");
            db::execute("update mat_kc set num=num-1, alMoney=alMoney-14.29 where storeno='01' and matno='G1'");
            t.commit();
            QFAIL("the locked row was written");
        } catch (const db::DbError& e) {
            QCOMPARE(e.kind(), db::DbError::Busy);
            QVERIFY2(e.message().contains(qrtest::onPostgres() ? "商品库存" : "数据库"), qPrintable(e.message()));
            QVERIFY2(e.message().contains("请稍后再做一次"), qPrintable(e.message()));
        }
        QVERIFY2(clock.elapsed() < 4000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(stockRows("G2"), 0);
        QSqlQuery(other).exec("ROLLBACK");
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase("holder");
        // Once the other desk lets go, the same action goes through.
        db::Transaction t;
        db::execute("update mat_kc set num=num-1 where storeno='01' and matno='G1'");
        t.commit();
        QCOMPARE(db::scalar("select num from mat_kc where matno='G1'").toInt(), 6);
    }

    void serverEndsADeskIdleInItsTransaction()
    {
        if (!qrtest::onPostgres()) QSKIP("a server session time-out: PostgreSQL only");
        reopenWith(1, 1);
        QCOMPARE(db::scalar("show lock_timeout").toString(), QString("1s"));
        QCOMPARE(db::scalar("show idle_in_transaction_session_timeout").toString(), QString("1s"));
        QCOMPARE(db::scalar("show tcp_keepalives_count").toString(), QString("3"));
        {
            db::Transaction hung;
            db::execute("update mat_kc set num=0 where matno='G1'");
            QThread::msleep(1600);   // the desk stops here
            {
                QSqlDatabase other = qrtest::ownConnection("next");
                QSqlQuery q(other);
                QVERIFY(q.exec("SET lock_timeout = '3s'"));
                QVERIFY2(q.exec("update mat_kc set num=num+1 where matno='G1'"), qPrintable(q.lastError().text()));
                other.close();
            }
            QSqlDatabase::removeDatabase("next");
            try {
                db::execute("update mat_kc set num=num+100 where matno='G1'");
                hung.commit();
                QFAIL("a transaction the server ended was committed");
            } catch (const db::DbError& e) {
                QCOMPARE(e.kind(), db::DbError::Connection);
            }
        }
        // The desk learns it at its next action and goes on with a new session.
        QCOMPARE(db::scalar("select num from mat_kc where matno='G1'").toInt(), 8);
    }

    // A desk's own connection is set up as the shared one and runs statements the same way.
    void ownConnectionRunsLikeTheShared()
    {
        reopenWith(1, 120);
        QString err;
        {
            QSqlDatabase own = db::openOwn("own", &err);
            QVERIFY2(own.isOpen(), qPrintable(err));
            const db::On on(own);
            QVERIFY(!on.shared() && db::On().shared());
            QVERIFY(on.scalar("select getdate()").isValid());
            if (qrtest::onPostgres()) QCOMPARE(on.scalar("show lock_timeout").toString(), QString("1s"));
            QVERIFY(own.transaction());
            QCOMPARE(on.execute("insert into mat_kc(storeno,matno,num,price,alMoney) values('01',:m,:n,:p,:a)",
                                {{"m", "G3"}, {"n", QVariant::fromValue(Fixed::fromString("1.5"))},
                                 {"p", QVariant::fromValue(Fixed::fromString("9.99"))},
                                 {"a", QVariant::fromValue(Fixed::fromString("14.99"))}}),
                     1);
            try {
                on.execute("insert into mat_kc(storeno,matno) values('01','G3')");
                QFAIL("a second row of one warehouse and goods");
            } catch (const db::DbError& e) {
                QCOMPARE(e.kind(), db::DbError::Unique);
            }
            QVERIFY(own.rollback());
            QVERIFY(own.transaction());
            QCOMPARE(on.execute("insert into mat_kc(storeno,matno,num,price,alMoney) values('01','G3',1.5,9.99,14.99)"), 1);
            QVERIFY(own.commit());
            // While the own connection holds G1, the shared one gives up within its time-out.
            QVERIFY(own.transaction());
            QCOMPARE(on.execute("update mat_kc set num=num where matno='G1'"), 1);
            try {
                db::Transaction t;
                db::execute("update mat_kc set num=0 where matno='G1'");
                t.commit();
                QFAIL("the row the own connection holds was written");
            } catch (const db::DbError& e) {
                QCOMPARE(e.kind(), db::DbError::Busy);
            }
            QVERIFY(own.rollback());
            own.close();
        }
        QSqlDatabase::removeDatabase("own");
        QCOMPARE(qrtest::rowsText("select num, alMoney from mat_kc where matno='G3'"), QStringList{"1.50|14.99"});
    }

    void dataDatSetsTheTimeouts()
    {
        const QString file = qrtest::programDir() + "/t.dat";
        db::ConnSettings written;
        written.driver = "QSQLITE";
        written.database = "qirui.db";
        QVERIFY(datadat::write(file, written));
        {
            QSettings ini(file, QSettings::IniFormat);
            ini.setValue("Data/LockTimeout", "3");
            ini.setValue("Data/IdleTimeout", "x");
            ini.setValue("Data/KeepAlive", "-4");
        }
        db::ConnSettings s;
        QCOMPARE(datadat::read(file, "Data", &s), datadat::Status::Ok);
        QCOMPARE(s.lockTimeout, 3);
        QCOMPARE(s.idleTimeout, db::ConnSettings().idleTimeout);
        QCOMPARE(s.keepAlive, db::ConnSettings().keepAlive);
        QCOMPARE(s.statementTimeout, db::ConnSettings().statementTimeout);
    }
};

QR_TEST_MAIN(TestDbSessions)
#include "tst_dbsessions.moc"
