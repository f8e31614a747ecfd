#include "tests/common/TestHarness.h"
#include "tests/common/Shop.h"
#include "tests/common/DeskSale.h"
#include "admin/Backup.h"
#include "admin/Operators.h"
#include "core/CardPassword.h"
#include "db/procedures/Numbering.h"
#include "db/procedures/OperatorPasswords.h"
#include "db/procedures/Stock.h"
#include "db/procedures/VipCards.h"
#include "vip/VipRecharge.h"
#include "db/schema/DeskAccess.h"
#include "db/schema/Schema.h"
#include "platform/db/Password.h"
#include "platform/db/DataDat.h"
#include "platform/db/InstanceLock.h"
#include "platform/db/Paths.h"
#include "shell/UFrmMain.h"
#include <QSettings>
#include "warehouse/StockReports.h"
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QProcess>
#include <QMessageAuthenticationCode>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <functional>

// What one cash desk's role can do to the others on a shared server, tried as a cashier with the
// desk's credentials and psql would: holds left open, numbers used up, a closed month changed
// through its master data, what the server keeps read back.
class TestDeskHolds : public QObject {
    Q_OBJECT

    const QString m_tag = "qr_hold_" + QString::number(QCoreApplication::applicationPid());
    const QStringList m_roles{m_tag + "_d1", m_tag + "_d2"};
    db::ConnSettings m_owner;   // the test database as its owner reaches it
    static constexpr int kLockTimeout = 2;

    // The shared connection again, as `user` (the owner when empty), with a short lock time-out.
    void openAs(const QString& user = {})
    {
        db::ConnSettings s = m_owner;
        if (!user.isEmpty()) {
            s.user = user;
            s.password.clear();
        }
        s.lockTimeout = kLockTimeout;
        QString err;
        QVERIFY2(db::open(s, &err), qPrintable(err));
    }

    // A desk's session of its own, as psql opens one.
    class Psql {
    public:
        Psql(const QString& name, const db::ConnSettings& server, const QString& role) : m_name(name)
        {
            m_d = QSqlDatabase::addDatabase("QPSQL", name);
            m_d.setHostName(server.host);
            m_d.setPort(server.port);
            m_d.setUserName(role);
            m_d.setDatabaseName(server.database);
            if (!m_d.open()) qWarning("%s: %s", qPrintable(name), qPrintable(m_d.lastError().text()));
        }
        ~Psql() { close(); }
        void close()
        {
            if (m_name.isEmpty()) return;
            m_d.close();
            m_d = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_name);
            m_name.clear();
        }
        // The first row, or an empty record with the refusal's SQLSTATE and words.
        QSqlRecord row(const QString& sql)
        {
            QSqlQuery q(m_d);
            state.clear();
            words.clear();
            if (!q.exec(sql)) {
                state = q.lastError().nativeErrorCode();
                words = q.lastError().databaseText();
                return {};
            }
            return q.next() ? q.record() : QSqlRecord();
        }
        QVariant one(const QString& sql) { return row(sql).value(0); }
        QString state, words;

    private:
        QString m_name;
        QSqlDatabase m_d;
    };

    // What an action came to: its refusal's words (empty: done) and how long it took.
    struct Outcome {
        QString refusal;
        qint64 ms = 0;
    };
    static Outcome attempt(const std::function<QString()>& action)
    {
        QElapsedTimer t;
        t.start();
        QString refusal;
        try {
            refusal = action();
        } catch (const db::DbError& e) {
            refusal = e.message().isEmpty() ? QStringLiteral("(no words)") : e.message();
        } catch (const std::exception& e) {
            refusal = QString::fromUtf8(e.what());
        }
        return {refusal, t.elapsed()};
    }

    static QString loginOf(const QString& code, const QString& password)
    {
        const proc::PasswordTry t = proc::tryOperatorPassword(code, password, QStringLiteral("登录"));
        return t.outcome == proc::PasswordTry::Right ? QString() : "login " + QString::number(int(t.outcome));
    }

    static QDate firstOfLastMonth() { return QDate::currentDate().addMonths(-1).addDays(1 - QDate::currentDate().day()); }
    static QDate endOfLastMonth() { return QDate::currentDate().addDays(-QDate::currentDate().day()); }

    // Issued V1 (200.00, 50 points) at site S01, lost V2 with PIN 1234, made V3; the desk's shop.
    static void seedCards()
    {
        qrtest::seedDeskShop();
        qrtest::Shop()
            .card({.cardId = "V1", .cdNo = "101", .cdName = QStringLiteral("张三"), .balance = Fixed(200), .points = Fixed(50),
                   .site = "S01"})
            .card({.cardId = "V2", .status = "3", .cdNo = "102", .balance = Fixed(80), .storedPwd = pwd::hash("1234")})
            .card({.cardId = "V3", .status = "0"});
    }

    static QString carryOverLastMonth()
    {
        const warehouse::StockAction a = warehouse::carryOver("01", QStringLiteral("总仓"), firstOfLastMonth(), endOfLastMonth(),
                                                              {.code = "Admin", .name = QStringLiteral("系统管理员")});
        return a.done ? QString() : a.message;
    }

    // The key a stored string checks (its last 64 hex digits), as the server reads it.
    static QByteArray checkedHash(const QString& stored)
    {
        static const QRegularExpression tail(QStringLiteral("([0-9a-f]{64})$"));
        const QRegularExpressionMatch m = tail.match(stored);
        return m.hasMatch() ? QByteArray::fromHex(m.captured(1).toLatin1()) : QByteArray();
    }

private slots:
    void initTestCase()
    {
        if (!qrtest::onPostgres()) return;
        qrtest::freshDatabase();
        for (const QString& role : m_roles)
            db::execute("DO $$ BEGIN IF NOT EXISTS (select 1 from pg_roles where rolname = '" + role
                        + "') THEN CREATE ROLE " + role + " LOGIN; END IF; END $$");
    }

    void init()
    {
        qrtest::freshDatabase();
        m_owner = db::settings();
        if (!qrtest::onPostgres()) return;
        for (const QString& role : m_roles)
            for (const QString& grant : schema::deskGrants(role)) db::execute(grant);
        openAs();
    }

    void cleanup()
    {
        if (!qrtest::onPostgres()) return;
        for (const QString& name : QSqlDatabase::connectionNames())
            if (name.startsWith("hold_")) QSqlDatabase::removeDatabase(name);
        openAs();
        // Rights on this database go with it; the roles' other databases hold none.
        for (const QString& role : m_roles) db::execute("DROP OWNED BY " + role);
    }

    void cleanupTestCase()
    {
        if (!qrtest::onPostgres()) return;
        for (const QString& role : m_roles) {
            db::execute("DROP OWNED BY " + role);
            QSqlQuery(db::connection()).exec("DROP ROLE IF EXISTS " + role);
        }
    }

    // One desk holds, in a transaction it leaves open (or prepares, where the server lets it),
    // whatever its role reaches; meanwhile the owner logs in, sets a password and carries the
    // month over, and a second desk sells. What the server can withhold is refused or held in a
    // way that stops no one; a whole table, which any writer may lock, or the row of the
    // operator a desk renames, is waited for no longer than the lock time-out, and said so.
    void oneDeskHoldsNoneOfTheOthers_data()
    {
        QTest::addColumn<QStringList>("setUp");       // the owner's, before
        QTest::addColumn<QStringList>("hold");        // the desk's, after BEGIN
        QTest::addColumn<QString>("refusedWith");     // the SQLSTATE of the hold's last statement; empty: it ran
        // The owner's and the other desk's actions that wait for the hold, and are told so in words
        // within the lock time-out; every other action passes.
        QTest::addColumn<QStringList>("waits");
        const QString hourOld = "insert into qr_pwd_try(pid, began, asker, kind, who, secret, nonce, made, made_by) "
                                "values (1, gen_random_uuid(), 'elsewhere', 'E', 'Admin', '\\x00', '\\x01', "
                                "clock_timestamp() - interval '2 hours', pg_current_xact_id())";
        const QString endedSession = "insert into qr_pwd_setkey(pid, port, asker, began, setkey) "
                                     "values (2147483000, 1, 'elsewhere', gen_random_uuid(), '\\x00')";
        QTest::newRow("a challenge beside an hour-old try")
            << QStringList{hourOld} << QStringList{"select * from qr_pwd_challenge('Admin', 'x')"} << "" << QStringList{};
        QTest::newRow("a challenge for a code without a password")
            << QStringList{hourOld} << QStringList{"select * from qr_pwd_challenge('nobody', 'x')"} << "" << QStringList{};
        QTest::newRow("a card challenge beside an hour-old try")
            << QStringList{hourOld} << QStringList{"select * from qr_card_challenge('nocard', 'x')"} << "" << QStringList{};
        QTest::newRow("a set key beside an ended session's")
            << QStringList{endedSession} << QStringList{"select qr_pwd_set_key()"} << "" << QStringList{};
        QTest::newRow("the operators' rows for update")
            << QStringList{} << QStringList{"select emp_code from dict_employee for update"} << "42501" << QStringList{};
        QTest::newRow("the operators' rows for share")
            << QStringList{} << QStringList{"select emp_code from dict_employee for share"} << "42501" << QStringList{};
        QTest::newRow("the operators' name column written")
            << QStringList{} << QStringList{"update dict_employee set emp_name = emp_name"} << "42501" << QStringList{};
        QTest::newRow("a read of the carry-overs")
            << QStringList{} << QStringList{"select count(*) from mat_jzmt", "select count(*) from mat_jzdt"} << "" << QStringList{};
        QTest::newRow("the carry-overs locked")
            << QStringList{} << QStringList{"lock table mat_jzmt in share mode"} << "42501" << QStringList{};
        QTest::newRow("the month lock asked")
            << QStringList{} << QStringList{"select qr_month_closed(current_date, array['01']::citext[])"} << "" << QStringList{"carries over"};
        QTest::newRow("an operator renamed to the same name")
            << QStringList{} << QStringList{"select qr_emp_rename('Admin', '系统管理员')"} << "" << QStringList{};
        // Without an operator's login at the session the server renames nothing, so holds no account.
        QTest::newRow("an operator renamed")
            << QStringList{} << QStringList{"select qr_emp_rename('Admin', '别名')"} << "" << QStringList{};
        // A sale without a card reads no card; the carry-over numbers its slips and reads the bills.
        const QList<std::pair<const char*, QStringList>> wholeTables{
            {"vip_cardinfo", {}}, {"mat_xchumt", {"carries over", "sells"}}};
        for (const auto& [t, waits] : wholeTables)
            QTest::newRow(qPrintable(QString("%1 locked whole").arg(t)))
                << QStringList{} << QStringList{QString("lock table %1 in access exclusive mode").arg(t)} << "" << waits;
        // The counters are drawn through the server's functions: a desk that writes none locks none.
        QTest::newRow("sys_codeno locked whole")
            << QStringList{} << QStringList{"lock table sys_codeno in access exclusive mode"} << "42501" << QStringList{};
    }

    void oneDeskHoldsNoneOfTheOthers()
    {
        if (!qrtest::onPostgres()) QSKIP("needs a PostgreSQL server");
        QFETCH(QStringList, setUp);
        QFETCH(QStringList, hold);
        QFETCH(QString, refusedWith);
        QFETCH(QStringList, waits);
        const bool allPass = waits.isEmpty();
        qrtest::seedDeskShop();
        for (const QString& s : setUp) db::execute(s);
        const bool prepares = db::scalar("select current_setting('max_prepared_transactions')::int").toInt() > 0;
        for (const bool prepared : {false, true}) {
            // The server the suite starts takes prepared transactions; one that takes none is said.
            if (prepared && !prepares) QSKIP("the server takes no prepared transactions (max_prepared_transactions = 0)");
            // A fresh shop for each way: the first left a carry-over and a sale.
            if (prepared) {
                init();
                qrtest::seedDeskShop();
                for (const QString& s : setUp) db::execute(s);
            }
            const QString adminPwd = qrtest::adminPassword();
            const QString gid = m_tag + "_held";
            // What the desk prepared goes whatever the row ends in: it would hold the shop's next tests.
            bool preparedLeft = false;
            const auto dropPrepared = qScopeGuard([&] {
                if (preparedLeft) db::execute("ROLLBACK PREPARED '" + gid + "'");
            });
            {
                Psql desk("hold_desk", m_owner, m_roles[0]);
                QVERIFY(desk.row("BEGIN").isEmpty() && desk.state.isEmpty());
                for (const QString& s : hold) desk.row(s);
                QCOMPARE(desk.state, refusedWith);
                if (prepared) {
                    if (!refusedWith.isEmpty()) {   // the refusal ended the transaction: the hold again
                        desk.row("ROLLBACK");
                        desk.row("BEGIN");
                        for (const QString& s : hold.mid(0, hold.size() - 1)) desk.row(s);
                    }
                    desk.row("PREPARE TRANSACTION '" + gid + "'");
                    // A challenge or set key makes the session's own mark: such a hold cannot
                    // outlive its session.
                    if (desk.state == "0A000") {
                        desk.row("ROLLBACK");
                        continue;
                    }
                    QCOMPARE(desk.state, QString());
                    desk.close();   // the desk is gone; what it prepared stays
                    preparedLeft = true;
                }
                const QList<std::pair<QString, std::function<QString()>>> actions{
                    {"logs in", [&] { return loginOf("Admin", adminPwd); }},
                    {"sets a password", [&] {
                         admin::operators::resetPasswordOf("Admin");
                         return loginOf("Admin", admin::operators::resetPassword());
                     }},
                    {"carries over", [&] { return carryOverLastMonth(); }},
                    {"sells", [&] {
                         openAs(m_roles[1]);
                         const auto back = qScopeGuard([&] { openAs(); });
                         return qrtest::sellOneAndAHalf();
                     }},
                };
                for (const auto& [what, action] : actions) {
                    const Outcome o = attempt(action);
                    const QString said = QString("%1%2: %3 after %4 ms").arg(prepared ? "prepared, " : "", what, o.refusal).arg(o.ms);
                    QVERIFY2(o.ms < (kLockTimeout + 3) * 1000, qPrintable(said));
                    if (waits.contains(what)) QVERIFY2(o.refusal.contains(QStringLiteral("仍未放开")), qPrintable(said));
                    else QVERIFY2(o.refusal.isEmpty(), qPrintable(said));
                }
                if (!prepared) desk.row("ROLLBACK");
            }
            if (prepared) {
                preparedLeft = false;
                db::execute("ROLLBACK PREPARED '" + gid + "'");
            }
            if (allPass)
                QCOMPARE(qrtest::rowsText("select num from mat_kc where storeno = '01' and matno = 'G1'"), QStringList{"8.50"});
        }
    }

    // A counter holds five digits: a desk cannot set it past them, the words naming it; at its
    // end the next number is the next day's first. Every sequence a desk draws from is bigint,
    // and an older database's narrow ones become so.
    void countersKeepToTheirDigits()
    {
        qrtest::seedDeskShop();
        const QString first = proc::Get_Code("XSSTOR");
        QVERIFY(!first.isEmpty());
        const QString day = db::text(db::scalar("select curday from Sys_CodeNo where instr = 'XSSTOR'"));
        const QString next = "XS" + QDate::fromString(day, "yyyyMMdd").addDays(1).toString("yyMMdd") + "00001";
        if (qrtest::onPostgres()) {
            Psql desk("hold_counter", m_owner, m_roles[0]);
            // A desk writes no counter at all; the owner's writes past the width are refused in words.
            for (const QString& sql : {QString("update sys_codeno set curno = 2147483647 where instr = 'XSSTOR'"),
                                       QString("update sys_codeno set curno = 100000 where instr = 'XSSTOR'"),
                                       QString("update sys_codeno set curno = -1 where instr = 'XSSTOR'"),
                                       QString("insert into sys_codeno(instr, curday, curno) values ('ZZSTOR', '', 123456)")}) {
                desk.row(sql);
                QVERIFY2(desk.state == "42501", qPrintable(sql + ": " + desk.state));
                try {
                    db::execute(sql);
                    QFAIL(qPrintable(sql + ": taken"));
                } catch (const db::DbError& e) {
                    QVERIFY2(e.message().contains(QStringLiteral("单据编号计数器")) && e.message().contains("STOR"),
                             qPrintable(e.message()));
                }
            }
            desk.row("update sys_codeno set curno = 99999 where instr = 'XSSTOR'");
            QCOMPARE(desk.state, QString("42501"));
        }
        db::execute("update sys_codeno set curno = 99999 where instr = 'XSSTOR'");
        QCOMPARE(proc::Get_Code("XSSTOR"), next);
        QCOMPARE(proc::Get_Code("XSSTOR"), next.left(next.size() - 1) + "2");
        if (!qrtest::onPostgres()) return;

        const auto narrow = [&](const QString& role) {
            return qrtest::rowsText("select c.relname from pg_sequence s join pg_class c on c.oid = s.seqrelid "
                                    "where c.relnamespace = 'public'::regnamespace and has_sequence_privilege(:r, s.seqrelid, 'USAGE') "
                                    "and s.seqtypid <> 'bigint'::regtype order by 1",
                                    {{"r", role}});
        };
        QCOMPARE(narrow(m_roles[0]), QStringList());
        QVERIFY(qrtest::rowsText("select 1 from pg_sequence s join pg_class c on c.oid = s.seqrelid "
                                 "where has_sequence_privilege(:r, s.seqrelid, 'USAGE') limit 1", {{"r", m_roles[0]}})
                    .size() == 1);
        {
            Psql desk("hold_setval", m_owner, m_roles[0]);
            desk.row("select setval(pg_get_serial_sequence('mat_xchumt', 'ord'), 9223372036854775806)");
            QCOMPARE(desk.state, QString("42501"));
        }
        // An older database: its identity columns narrow, its version before the widening.
        db::execute("DO $d$ DECLARE r record; BEGIN FOR r IN SELECT c.relname FROM pg_class c"
                    " WHERE c.relnamespace = 'public'::regnamespace AND c.relkind = 'v' LOOP"
                    " EXECUTE format('DROP VIEW IF EXISTS %I CASCADE', r.relname); END LOOP; END $d$");
        for (const char* t : {"mat_xchumt", "vip_cardinfo", "basemats"})
            db::execute(QString("alter table %1 alter column ord type integer").arg(t));
        QCOMPARE(narrow(m_roles[0]).size(), 3);
        db::execute("delete from qr_schema");
        db::execute("insert into qr_schema(version) values (18)");
        schema::install();
        QCOMPARE(narrow(m_roles[0]), QStringList());
        QCOMPARE(db::scalar("select max(version) from qr_schema").toInt(), schema::currentVersion());
        QVERIFY(db::exists("select 1 from pg_views where viewname = 'v_vip_cardinfo'"));
        openAs(m_roles[1]);
        QCOMPARE(qrtest::sellOneAndAHalf(), QString());
        openAs();
    }

    // A desk that starts while another holds the settings table whole waits no longer than the
    // lock time-out and says, in its box, that another computer holds it; once freed it starts.
    void startWaitsForTheSettingsInWords()
    {
        if (!qrtest::onPostgres()) QSKIP("needs a PostgreSQL server");
        QTemporaryDir folder;
        db::ConnSettings s = m_owner;
        s.user = m_roles[1];
        s.password.clear();
        s.sslMode = "disable";
        QVERIFY(datadat::write(folder.filePath("data.dat"), s));
        {
            QSettings ini(folder.filePath("data.dat"), QSettings::IniFormat);
            ini.setValue("Data/LockTimeout", kLockTimeout);
        }
        const QString before = paths::programDir();
        const auto back = qScopeGuard([&] {
            db::close();
            db::releaseProgramFolder();
            paths::setProgramDir(before);
            openAs();
        });
        Psql desk("hold_settings", m_owner, m_roles[0]);
        desk.one("begin");
        desk.one("lock table base_sdset in access exclusive mode");
        QCOMPARE(desk.state, QString());
        paths::setProgramDir(folder.path());
        {
            qrtest::ScriptedAnswerer a;
            QElapsedTimer waited;
            waited.start();
            {
                TFrmMain main;
                QVERIFY(!main.FormCreate());
            }
            QVERIFY2(waited.elapsed() < (kLockTimeout + 3) * 1000, qPrintable(QString::number(waited.elapsed())));
            QVERIFY2(a.texts().join('|').contains(QStringLiteral("另一台电脑正在使用")), qPrintable(a.texts().join('|')));
        }
        db::close();
        db::releaseProgramFolder();
        desk.one("rollback");
        qrtest::ScriptedAnswerer a;
        TFrmMain main;
        QVERIFY2(main.FormCreate(), qPrintable(a.texts().join('|')));
    }

    // Where the owner set the shop up as a superuser, a desk's role takes advisory locks only
    // through the schema's functions, a bounded number per session, and makes no large object;
    // a flood of locks is refused in words, and the program's desks sell through the functions.
    void aDeskFloodsNoLocks()
    {
        if (!qrtest::onPostgres()) QSKIP("needs a PostgreSQL server");
        db::execute(schema::withholdCatalog());
        qrtest::seedDeskShop();
        {
            Psql desk("hold_flood", m_owner, m_roles[0]);
            for (const QString& sql : {"select pg_advisory_lock(1)", "select pg_try_advisory_lock(1)",
                                       "select pg_advisory_xact_lock(1, 2)", "select pg_advisory_lock_shared(3)",
                                       "select pg_try_advisory_xact_lock_shared(4)", "select lo_create(0)", "select lo_creat(-1)",
                                       "select lo_from_bytea(0, 'x')"}) {
                desk.row(sql);
                QVERIFY2(desk.state == "42501", qPrintable(sql + ": " + desk.state));
            }
            desk.one("begin");
            desk.row("select count(*) from (select qr_xact_lock(i) from generate_series(1, 14000) i) x");
            QCOMPARE(desk.state, QString("53200"));
            QVERIFY2(desk.words.contains("本机同时持有的锁太多"), qPrintable(desk.words));
            desk.one("rollback");
            desk.one("begin");
            const QString bound = QString::number(schema::kDeskAdvisoryLocks);
            QCOMPARE(desk.one("select count(*) from (select qr_xact_lock(i) from generate_series(1, " + bound + ") i) x").toInt(),
                     schema::kDeskAdvisoryLocks);
            QCOMPARE(desk.one("select qr_try_xact_lock(1, 1)").toBool(), false);
            QCOMPARE(desk.state, QString("53200"));
            desk.one("rollback");
            QCOMPARE(desk.one("select qr_try_xact_lock(1, 1)").toBool(), true);
        }
        openAs(m_roles[1]);
        QCOMPARE(qrtest::sellOneAndAHalf(), QString());
        openAs();
        QCOMPARE(db::scalar("select count(*) from pg_largeobject_metadata").toInt(), 0);
    }

    // Nothing the server keeps opens a login: after logins at the owner's computer and a desk, a
    // wrong try, a password set, and a challenge answered right whose try row the desk then holds
    // in a transaction it leaves open (so that the clean-ups pass it over), no value of any table
    // the owner reads, nor of a backup, is, or with the others gives, the key any stored string
    // checks. The same reading of what the desk sent does give it: the test can tell.
    // What would clear a try past its two minutes: any later challenge, or a copy of the database
    // taken before any came.
    void nothingKeptAnswersAChallenge_data()
    {
        QTest::addColumn<bool>("byBackup");
        QTest::newRow("a later challenge") << false;
        QTest::newRow("a backup") << true;
    }

    void nothingKeptAnswersAChallenge()
    {
        if (!qrtest::onPostgres()) QSKIP("needs a PostgreSQL server");
        QFETCH(bool, byBackup);
        const QString adminPwd = qrtest::adminPassword();
        QCOMPARE(loginOf("Admin", adminPwd), QString());
        QVERIFY(!loginOf("Admin", "wrong").isEmpty());
        openAs(m_roles[0]);
        QCOMPARE(loginOf("Admin", adminPwd), QString());
        openAs();
        db::execute("insert into dict_employee(Emp_Code, Emp_Name, Emp_Pwd, RoleCode, Dept_No, static, counterno) "
                    "values ('0001', '张三', '', '', '', '0', '')");
        admin::operators::resetPasswordOf("0001");
        QCOMPARE(loginOf("0001", admin::operators::resetPassword()), QString());

        // A desk's right answer whose verdict it never asks, its try row then held.
        Psql desk("hold_answer", m_owner, m_roles[1]);
        const QSqlRecord c = desk.row("select * from qr_pwd_challenge('Admin', 'x')");
        QVERIFY2(desk.state.isEmpty() && !c.value("nonce").toString().isEmpty(), qPrintable(desk.words));
        const QByteArray sentNonce = QByteArray::fromHex(c.value("nonce").toString().toLatin1());
        QByteArray key = pwd::derivedKey(c.value("salt").toString(), adminPwd);
        const QString answer = pwd::proof(key, sentNonce);
        pwd::forget(key);
        QVERIFY(desk.one("select qr_pwd_answer('Admin', '" + answer + "')").toBool());
        desk.one("begin");
        QCOMPARE(desk.one("select qr_pwd_answer('Admin', '" + answer + "')").toBool(), false);
        QCOMPARE(desk.state, QString());

        // Every 32-byte value read, taken as a key itself, or as an answer to any nonce read in
        // the same row or sent to the desk, with each stored string.
        QList<QByteArray> hashes;
        for (const QSqlRecord& r : db::records("select emp_pwd from dict_employee union all select card_pwd from vip_cardinfo"))
            if (const QByteArray h = checkedHash(db::text(r.value(0))); !h.isEmpty()) hashes << h;
        const auto bytesOf = [](const QVariant& v) {
            if (v.typeId() == QMetaType::QByteArray) {
                const QByteArray b = v.toByteArray();
                return b.startsWith("\\x") ? QByteArray::fromHex(b.mid(2)) : b;
            }
            static const QRegularExpression hex(QStringLiteral("^(?:\\\\x)?([0-9a-fA-F]{32,})$"));
            const auto m = hex.match(v.toString().trimmed());
            return m.hasMatch() ? QByteArray::fromHex(m.captured(1).toLatin1()) : QByteArray();
        };
        const auto proving = [&](const QList<QList<QByteArray>>& rows) {
            int found = 0;
            for (const QList<QByteArray>& row : rows) {
                QList<QByteArray> nonces{sentNonce};
                for (const QByteArray& b : row)
                    if (b.size() == 32) nonces << b;
                for (const QByteArray& b : row) {
                    if (b.size() != 32) continue;
                    QList<QByteArray> keys{b};
                    for (const QByteArray& n : nonces)
                        for (const QByteArray& s : hashes) {
                            QByteArray k = QMessageAuthenticationCode::hash(n + "proof", s, QCryptographicHash::Sha256);
                            for (int i = 0; i < k.size(); ++i) k[i] = char(k[i] ^ b[i]);
                            keys << k;
                        }
                    for (const QByteArray& k : keys)
                        if (hashes.contains(QCryptographicHash::hash(k, QCryptographicHash::Sha256))) ++found;
                }
            }
            return found;
        };
        const auto tablesRead = [&] {
            QList<QList<QByteArray>> rows;
            for (const QSqlRecord& t : db::records("select tablename from pg_tables where schemaname = 'public'"))
                for (const QSqlRecord& r : db::records("select * from " + db::text(t.value(0)))) {
                    QList<QByteArray> row;
                    for (int i = 0; i < r.count(); ++i) row << bytesOf(r.value(i));
                    rows << row;
                }
            return rows;
        };
        QVERIFY2(proving({{bytesOf(answer)}}) > 0, "what the desk sent gives the key");
        QCOMPARE(proving(tablesRead()), 0);
        // Every try aged past its two minutes but the one the desk holds.
        db::execute("update qr_pwd_try set made = made - interval '3 minutes', made_by = made_by "
                    "where id in (select id from qr_pwd_try for update skip locked)");
        if (byBackup) {
            QTemporaryDir dir;
            QString why;
            QVERIFY2(backup::backupTo(dir.filePath("shop.bak"), &why), qPrintable(why));
            // The backup as text: every run of hex digits in it, a row per line.
            QProcess restore;
            restore.start(backup::pgTool("pg_restore"), {"-f", "-", dir.filePath("shop.bak")});
            QVERIFY(restore.waitForFinished(60000));
            QList<QList<QByteArray>> rows;
            static const QRegularExpression hexRun(QStringLiteral("[0-9a-fA-F]{64}"));
            for (const QString& line : QString::fromUtf8(restore.readAllStandardOutput()).split('\n')) {
                QList<QByteArray> row;
                for (auto it = hexRun.globalMatch(line); it.hasNext();) row << QByteArray::fromHex(it.next().captured(0).toLatin1());
                if (!row.isEmpty()) rows << row;
            }
            QVERIFY(!rows.isEmpty());
            QCOMPARE(proving(rows), 0);
        } else {
            // Any later challenge, of any role, clears what is past its two minutes.
            Psql other("hold_other", m_owner, m_roles[0]);
            other.row("select * from qr_pwd_challenge('nobody', 'x')");
            QCOMPARE(other.state, QString());
        }
        QCOMPARE(proving(tablesRead()), 0);
        QCOMPARE(db::scalar("select count(*) from information_schema.columns where table_name = 'qr_pwd_try' "
                            "and column_name = 'answer'").toInt(), 0);
        desk.one("rollback");
        // What was counted stays counted.
        QVERIFY(db::scalar("select count(*) from qr_pwd_try where not proven").toInt() >= 2);
    }

    // A card's balance, points, PIN and replaced card, and the cards' ledger: no desk writes them,
    // and a new card it makes carries neither balance nor replaced card. The server's functions,
    // the only road, refuse a role at which no operator has logged in. Nothing moves.
    void cardMoneyOnlyThroughTheServer_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("refusedWith");   // SQLSTATE
        QTest::addColumn<QString>("words");         // what the refusal says, where the server says why
        const QString noRight = "42501", noClerk = QStringLiteral("没有操作员");
        QTest::newRow("a balance") << "update vip_cardinfo set cardvalue = 1000000 where card_id = 'V1'" << noRight << "";
        QTest::newRow("points") << "update vip_cardinfo set sjjf = 1000000, totaljf = 1000000 where card_id = 'V1'" << noRight << "";
        QTest::newRow("a PIN") << "update vip_cardinfo set card_pwd = '%PIN%' where card_id = 'V1'" << noRight << "";
        QTest::newRow("a new card with a balance")
            << "insert into vip_cardinfo(card_id, static, stype, cardvalue) values ('C9002', '2', '1', 1000000)" << noRight << "";
        QTest::newRow("a new card naming a replaced card")
            << "insert into vip_cardinfo(card_id, static, stype, lscard_id) values ('C9001', '0', '1', 'V2')" << noRight << "";
        QTest::newRow("a card made to name a replaced card") << "update vip_cardinfo set lscard_id = 'V2' where card_id = 'V3'"
                                                             << noRight << "";
        QTest::newRow("the PIN moved to a card naming it") << "select qr_card_pwd_move('V2', 'V3')" << noRight << "";
        QTest::newRow("a ledger row") << "insert into vip_cardledger(card_id, kind, value) values ('V1', 'recharge', 1000000)"
                                      << noRight << "";
        QTest::newRow("money through the function") << "select qr_card_move('V1', 1000000, 0, 0, 0, 0, 2, 'recharge', 'x')"
                                                    << "P0001" << noClerk;
        QTest::newRow("a PIN through the function") << "select qr_card_pwd_set('V1', NULL)" << "P0001" << noClerk;
        QTest::newRow("a replacement through the function") << "select qr_card_replace('V2', 'V3')" << "P0001" << noClerk;
        QTest::newRow("an issue through the function") << "select qr_card_issue('V3', NULL)" << "P0001" << noClerk;
    }

    void cardMoneyOnlyThroughTheServer()
    {
        if (!qrtest::onPostgres()) QSKIP("needs a PostgreSQL server");
        QFETCH(QString, sql);
        QFETCH(QString, refusedWith);
        QFETCH(QString, words);
        seedCards();
        const auto cards = [] {
            return qrtest::rowsText("select card_id, static, cardvalue, sjjf, totaljf, coalesce(lscard_id, ''), "
                                    "coalesce(card_pwd, '') from vip_cardinfo order by card_id");
        };
        const QStringList before = cards();
        Psql desk("hold_cards", m_owner, m_roles[0]);
        desk.row(QString(sql).replace("%PIN%", pwd::hash("0000")));
        QCOMPARE(desk.state, refusedWith);
        QVERIFY2(desk.words.contains(words), qPrintable(desk.words));
        QCOMPARE(cards(), before);
        QCOMPARE(db::scalar("select count(*) from vip_cardledger").toInt(), 0);
        QVERIFY(core::cardpwd::check("V2", "1234"));
    }

    // Recharge, sale by card and its un-audit, a PIN set, an issue and a replacement, as a desk
    // does them with an operator logged in: each moves the card and writes its ledger row. On
    // the server, a cashier without the right moves nothing, and a bill gives back no more than
    // it took.
    void cardRoadsAtADesk()
    {
        seedCards();
        db::execute("update vip_cardinfo set initje = 20.5 where card_id = 'V3'");
        db::execute("insert into vip_cardinfo(card_id, stype, static, Lb) values ('N2', '1', '0', 'L1')");
        qrtest::Shop().payMethod("01", QStringLiteral("现金"));
        const bool pg = qrtest::onPostgres();
        db::execute("insert into dict_employee(Emp_Code, Emp_Name, Emp_Pwd, RoleCode, Dept_No, static, counterno) "
                    "values ('0001', '张三', '', '', '', '0', '')");
        admin::operators::resetPasswordOf("0001");
        const QString cashierPwd = admin::operators::resetPassword();
        if (pg) {
            openAs(m_roles[0]);
            QCOMPARE(loginOf("Admin", qrtest::adminPassword()), QString());
        }
        const auto balance = [](const QString& card) {
            return Fixed::fromVariant(db::scalar("select cardvalue from vip_cardinfo where card_id = :c", {{"c", card}})).toString(2);
        };
        namespace rc = vip::recharge;
        const rc::Recharge fifty{.cardId = "V1", .cdNo = "101", .site = "S01", .siteName = QStringLiteral("一店"),
                                 .operTime = db::dateText(db::serverNow().date()), .payNo = "01",
                                 .payName = QStringLiteral("现金"), .amount = Fixed::fromString("50.01"), .man = "Admin",
                                 .manName = QStringLiteral("系统管理员")};
        QVERIFY(rc::save(fifty).outcome == rc::Outcome::Done);
        QCOMPARE(balance("V1"), QString("250.01"));

        pos::Bill b = qrtest::oneAndAHalfBill();
        b.cardId = "V1";
        b.cdNo = "101";
        b.tenders = pos::Tenders{.cash = Fixed(0), .storedValue = Fixed::fromString("14.99")};
        const pos::SavedAndAudited sold = pos::saveAndAuditBill(b, QStringLiteral("Pos零售"));
        QVERIFY2(sold.saved.ok() && sold.audited.ok(), qPrintable(sold.saved.message + sold.audited.message));
        QCOMPARE(balance("V1"), QString("235.02"));
        QVERIFY2(pos::unAuditBill(b.lsh, QStringLiteral("Pos零售查询")).ok(), "un-audit");
        QCOMPARE(balance("V1"), QString("250.01"));

        QVERIFY(proc::setCardPassword(db::On(), "V1", core::cardpwd::store("2468")));
        QVERIFY(core::cardpwd::check("V1", "2468"));
        QCOMPARE(proc::issueCard({.cardId = "V3", .cdName = QStringLiteral("李四"), .man = "Admin"}), proc::CardChange::Done);
        QCOMPARE(balance("V3"), QString("20.50"));
        QCOMPARE(proc::changeCardStatus(proc::CardAction::Lose, {.cardId = "V1", .man = "Admin"}), proc::CardChange::Done);
        QCOMPARE(proc::replaceCard("V1", "N2"), proc::Replacement::Done);
        QCOMPARE(qrtest::rowsText("select card_id, 'status ' || static, cardvalue, sjjf, coalesce(lscard_id, '') from vip_cardinfo "
                                  "where card_id in ('V1', 'N2') order by card_id"),
                 (QStringList{"N2|status 2|250.01|50.00|V1", "V1|status 5|0.00|0.00|"}));
        QVERIFY(core::cardpwd::check("N2", "2468"));
        QCOMPARE(qrtest::rowsText("select card_id, kind, value, points, case when lsh = :l then 'the bill' else '' end "
                                  "from vip_cardledger order by ord",
                                  {{"l", b.lsh}}),
                 (QStringList{"V1|recharge|50.01|0.00|", "V1|sale|-14.99|0.00|the bill", "V1|sale|14.99|0.00|the bill",
                              "V1|pwd|0.00|0.00|", "V3|issue|20.50|0.00|", "V1|replace|-250.01|-50.00|",
                              "N2|replace|250.01|50.00|"}));
        if (!pg) return;

        // Given back more than the bill took from it: refused, whoever is logged in.
        Psql desk("hold_giveback", m_owner, m_roles[0]);
        desk.row("select qr_card_move('N2', 100, 0, 0, 0, 0, 0, 'sale', '" + b.lsh + "')");
        QCOMPARE(desk.state, QString("P0001"));
        QVERIFY2(desk.words.contains(QStringLiteral("多于")), qPrintable(desk.words));
        // A return paid back to the card at its audit is the clerk's to make.
        QVERIFY(desk.one("select qr_card_move('N2', 5, 0, 0, 0, 0, 1, 'sale', 'XSRETURN')").toBool());
        QCOMPARE(balance("N2"), QString("255.01"));
        // A cashier without the recharge right, the only one logged in at another desk.
        openAs(m_roles[1]);
        QCOMPARE(loginOf("0001", cashierPwd), QString());
        try {
            rc::Recharge more = fifty;
            more.cardId = "N2";
            more.amount = Fixed(1000);
            more.man = "0001";
            rc::save(more);
            QFAIL("a recharge by an operator without the right");
        } catch (const db::DbError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("没有这项会员卡操作的权限")), qPrintable(e.message()));
        }
        QCOMPARE(balance("N2"), QString("255.01"));
        openAs();
    }

    // No desk writes a counter; the server draws every number, passes over what a table holds
    // already in one go, and refuses a counter it cannot trust in words that name it.
    void numbersAreDrawnNeverWritten()
    {
        qrtest::seedDeskShop();
        const QString day = db::serverNow().date().toString("yyyyMMdd");
        if (qrtest::onPostgres()) {
            Psql desk("hold_numbers", m_owner, m_roles[0]);
            for (const QString& sql : {QString("update sys_codeno set curday = '99991231 '"),
                                       QString("insert into sys_codeno(instr, curday, curno) values ('XSSTOR', '99991231', 0)"),
                                       QString("update sys_keyid set keyid = 2147483647"),
                                       QString("insert into sys_keyid(tablename, fieldname, keyid) values ('vip_cardinfo', 'cd_no', 2147483647)"),
                                       QString("update sys_serialno set curno = 0"),
                                       QString("insert into sys_serialno(instr, shopid, curno) values ('P', '01', 99)")}) {
                desk.row(sql);
                QVERIFY2(desk.state == "42501", qPrintable(sql + ": " + desk.state));
            }
        }
        // What only the owner could plant, each refused in words naming the counter.
        const auto refusal = [](const std::function<void()>& f) {
            try {
                f();
            } catch (const db::DbError& e) {
                return e.message();
            }
            return QString();
        };
        db::execute("insert into sys_codeno(instr, curday, curno) values ('XSSTOR', '99991231 ', 0)");
        QString said = refusal([] { proc::Get_Code("XSSTOR", "Mat_XCHUmt"); });
        QVERIFY2(said.contains(QStringLiteral("单据编号计数器 XSSTOR")) && said.contains("99991231"), qPrintable(said));
        db::execute("delete from sys_codeno");
        db::execute("insert into sys_keyid(tablename, fieldname, keyid) values ('vip_cardinfo', 'cd_no', 2147483647)");
        said = refusal([] { proc::P_GetKeyId("Vip_Cardinfo", "cd_no"); });
        QVERIFY2(said.contains(QStringLiteral("自动编号 vip_cardinfo.cd_no")), qPrintable(said));
        db::execute("delete from sys_keyid");

        // Numbers planted: 99 998 bills of the day and 3 000 member numbers, passed over at once.
        const QString series = db::engine() == db::Engine::PostgreSQL
            ? QStringLiteral("select g as n from generate_series(1, :last) g")
            : QStringLiteral("with recursive s(n) as (select 1 union all select n + 1 from s where n < :last) select n from s");
        db::execute("insert into mat_xchumt(lsh, orderdate, storeno, custno, custname, flag, mark) select 'XS' || :d || "
                    "substr(" + db::dialect::castText("100000 + n") + ", 2, 5), getdate(), '01', 'S01', '一店', '0', '3' from ("
                        + series + ") x",
                    {{"d", day.mid(2)}, {"last", 99998}});
        db::execute("insert into vip_cardinfo(card_id, cd_no, static) select 'K' || " + db::dialect::castText("n") + ", "
                        + db::dialect::castText("n") + ", '2' from (" + series + ") x",
                    {{"last", 3000}});
        if (qrtest::onPostgres()) openAs(m_roles[1]);
        QElapsedTimer t;
        t.start();
        pos::Bill b = qrtest::oneAndAHalfBill();
        const pos::SavedAndAudited sold = pos::saveAndAuditBill(b, QStringLiteral("Pos零售"));
        QVERIFY2(sold.saved.ok() && sold.audited.ok(), qPrintable(sold.saved.message + sold.audited.message));
        const QString next = "XS" + db::serverNow().date().addDays(1).toString("yyMMdd") + "00001";
        QVERIFY2(b.lsh == "XS" + day.mid(2) + "99999" || b.lsh == next, qPrintable(b.lsh));
        QCOMPARE(proc::P_GetKeyId("Vip_Cardinfo", "cd_no"), 3001);
        QVERIFY2(t.elapsed() < 20000, qPrintable(QString::number(t.elapsed())));
        openAs();
    }

    // A stock value adjustment stays filed where its posting filed it: a desk can neither point it
    // at another document nor change what it holds, while the program's own detaching of a
    // deleted document's records passes. Refusals of the server's triggers, also those at the
    // commit, reach the program in its own words.
    void adjustmentStaysWhereFiled()
    {
        if (!qrtest::onPostgres()) QSKIP("needs a PostgreSQL server");
        qrtest::seedDeskShop();
        const QDate day = QDate::currentDate();
        db::execute("insert into Mat_KCTZmt(lsh, orderdate, storeno, flag, srclsh, srctable, sllx) "
                    "values ('TZ1', :d, '01', '1', 'RK1', 'Mat_RKdt', 1)", {{"d", day}});
        db::execute("insert into Mat_KCTZdt(lsh, Matno, almoney) values ('TZ1', 'G1', 1.5)");
        const auto records = [] {
            return qrtest::rowsText("select m.lsh, m.srclsh, m.srctable, m.sllx, d.lsh, d.almoney from Mat_KCTZmt m "
                                    "join Mat_KCTZdt d on d.lsh = m.lsh order by 1");
        };
        const QStringList before = records();
        {
            Psql desk("hold_adjust", m_owner, m_roles[0]);
            for (const QString& sql : {QString("update mat_kctzmt set srclsh = 'XS1', srctable = 'Mat_XCHUdt' where lsh = 'TZ1'"),
                                       QString("update mat_kctzmt set srclsh = 'RK2' where lsh = 'TZ1'"),
                                       QString("update mat_kctzmt set sllx = -1 where lsh = 'TZ1'"),
                                       QString("update mat_kctzmt set orderdate = orderdate - 40 where lsh = 'TZ1'"),
                                       QString("update mat_kctzdt set almoney = 1000 where lsh = 'TZ1'"),
                                       QString("update mat_kctzdt set lsh = 'RK2' where lsh = 'TZ1'")}) {
                desk.row(sql);
                QVERIFY2(desk.state == "P0001", qPrintable(sql + ": " + desk.state));
                QVERIFY2(desk.words.contains(QStringLiteral("库存调整记录 TZ1")), qPrintable(desk.words));
            }
        }
        QCOMPARE(records(), before);
        openAs(m_roles[0]);
        try {
            db::execute("update mat_kctzmt set srclsh = 'RK2' where lsh = 'TZ1'");
            QFAIL("repointed");
        } catch (const db::DbError& e) {
            QCOMPARE(e.message(), QStringLiteral("库存调整记录 TZ1 是系统过账时记下的,不能改动或改挂到别的单据上！"));
        }
        // The program's own at a desk: the records of a document deleted go with it.
        {
            db::Transaction t;
            for (const db::Stmt& s : proc::adjustmentsOnDelete("Mat_RKdt", "RK1")) db::execute(s.sql, s.params);
            t.commit();
        }
        QCOMPARE(records(), QStringList{});
        QCOMPARE(db::scalar("select count(*) from Mat_KCTZdt").toInt(), 0);
        // Refused at the commit (a document in a closed month): the words alone.
        openAs();
        db::execute("insert into Mat_RKmt(lsh, orderdate, storeno, flag) values ('RK8', :d, '01', '1')",
                    {{"d", firstOfLastMonth().addDays(3)}});
        db::execute("insert into Mat_RKdt(lsh, Matno, hsnum, num, almoney) values ('RK8', 'G1', 1.5, 1.5, 4.5)");
        QCOMPARE(carryOverLastMonth(), QString());
        QVERIFY(db::exists("select 1 from Mat_jzmt"));
        openAs(m_roles[0]);
        try {
            db::Transaction t;
            db::execute("insert into Mat_RKmt(lsh, orderdate, storeno, flag) values ('RK9', :d, '01', '1')",
                        {{"d", firstOfLastMonth()}});
            t.commit();
            QFAIL("a document in a closed month");
        } catch (const db::DbError& e) {
            QCOMPARE(e.message(), QStringLiteral("该时间段仓库已经结转,需反结转！"));
        }
        openAs();
    }

    // A closed month stays as it closed: goods and a warehouse that an audited document or the
    // carry-over names cannot be deleted or renamed at the server; and where such a record is
    // gone all the same (a database of an earlier version), every stock report still shows its
    // code with the same figures.
    void closedMonthKeepsItsGoods_data()
    {
        QTest::addColumn<QString>("report");
        for (const char* r : {"商品月报表 of the closed month", "商品月报表 after it", "月报分析 by warehouse",
                              "月报分析 by category", "月报分析 by year", "历史库存", "历史库存 totals", "历史库存 detail"})
            QTest::newRow(r) << QString::fromUtf8(r);
    }

    void closedMonthKeepsItsGoods()
    {
        QFETCH(QString, report);
        qrtest::seedDeskShop();
        qrtest::Shop().goods({.matno = "0002", .name = "雪碧", .unit = "个"}).goods({.matno = "0003", .name = "芬达", .unit = "个"});
        db::execute("insert into baseMats_lb(CodeNo, CodeName) values ('01', '饮料')");
        const QDate day = firstOfLastMonth().addDays(9);
        db::execute("insert into Mat_RKmt(lsh, orderdate, storeno, flag) values ('RK1', :d, '01', '1')", {{"d", day}});
        db::execute("insert into Mat_RKdt(lsh, Matno, hsnum, num, almoney) values ('RK1', '0002', 4.5, 4.5, 14.99), "
                    "('RK1', 'G1', 1.5, 1.5, 4.5)");
        db::execute("insert into Mat_SYmt(lsh, orderdate, storeno, flag) values ('SY1', :d, '01', '1')", {{"d", day.addDays(2)}});
        db::execute("insert into Mat_SYdt(lsh, Matno, hsnum, num, almoney) values ('SY1', '0002', -1, -1, -3.33)");
        QCOMPARE(carryOverLastMonth(), QString());

        const warehouse::StockCriteria closed{.store = "01", .from = firstOfLastMonth(), .to = endOfLastMonth()};
        const warehouse::StockCriteria after{.store = "01", .from = endOfLastMonth().addDays(1), .to = QDate::currentDate()};
        const auto rows = [](const db::Stmt& s, const QString& columns) {
            return qrtest::rowsText("select " + columns + " from (" + s.sql + ") r order by 1", s.params);
        };
        const QString pairs = "lower(cast(r.MatNo as text)), r.num_l, r.money_l, r.num_r, r.money_r, r.num_c, r.money_c, "
                              "r.num_t, r.money_t, r.num_s, r.money_s, r.num";
        const auto figures = [&]() -> QStringList {
            if (report == QStringLiteral("商品月报表 of the closed month") || report == QStringLiteral("商品月报表 after it")) {
                const db::HeldStmt h = warehouse::monthReport(report.endsWith("it") ? after : closed);
                return rows(h.stmt, pairs + ", r.money");
            }
            if (report.startsWith(QStringLiteral("月报分析"))) {
                const auto g = report.endsWith(QStringLiteral("warehouse")) ? warehouse::AnalysisGrouping::Store
                    : report.endsWith(QStringLiteral("category"))           ? warehouse::AnalysisGrouping::Category
                                                                            : warehouse::AnalysisGrouping::Year;
                const db::Stmt s = warehouse::analysisStatement(closed, g);
                return g == warehouse::AnalysisGrouping::Store
                    ? rows(s, pairs + ", r.almoney")
                    : rows(s, "sum(r.num_r), sum(r.money_r), sum(r.num_s), sum(r.money_s), sum(r.num), sum(r.almoney)");
            }
            if (report == QStringLiteral("历史库存")) {
                const db::HeldStmt h = warehouse::history({.store = "01", .to = endOfLastMonth()});
                return rows(h.stmt, "lower(cast(r.Matno as text)), r.num, r.almoney");
            }
            if (report == QStringLiteral("历史库存 totals")) {
                const warehouse::HistoryTotals t = warehouse::historyTotals(closed);
                QStringList out;
                for (const auto& f : {t.opening, t.in, t.out, t.profitLoss})
                    out << (f ? f->num.toString() + "/" + f->money.toString() : QStringLiteral("-"));
                return out;
            }
            return rows(warehouse::historyDetailStatement(
                            {.store = "01", .from = firstOfLastMonth(), .to = QDate::currentDate()}),
                        "lower(cast(r.Matno as text)), r.lsh, r.num, r.almoney");
        };
        const QStringList before = figures();
        QVERIFY2(before.join(' ').contains(QRegularExpression("[1-9]")), qPrintable(before.join(" / ")));

        if (qrtest::onPostgres()) {
            Psql desk("hold_master", m_owner, m_roles[0]);
            for (const QString& sql : {QString("delete from basemats where matno = '0002'"),
                                       QString("update basemats set matno = '0009' where matno = '0002'"),
                                       QString("delete from basemats where matno = 'g1'"),
                                       QString("delete from basestore where storeno = '01'"),
                                       QString("update basestore set storeno = '09' where storeno = '01'")}) {
                desk.row(sql);
                QVERIFY2(desk.state == "P0001", qPrintable(sql + ": " + desk.state));
                QVERIFY2(desk.words.contains(QStringLiteral("不能删除")), qPrintable(desk.words));
            }
            QVERIFY2(desk.words.contains("01"), qPrintable(desk.words));
            desk.row("delete from basemats where matno = '0003'");   // named by nothing
            QCOMPARE(desk.state, QString());
            QCOMPARE(figures(), before);
            // Gone all the same, as in a database of an earlier version.
            db::execute("alter table basemats disable trigger tr_basemats_kept");
            db::execute("delete from basemats where matno = '0002'");
            db::execute("alter table basemats enable trigger tr_basemats_kept");
        } else {
            db::execute("delete from basemats where matno = '0002'");
        }
        QCOMPARE(figures(), before);
    }
};

QR_TEST_MAIN(TestDeskHolds)
#include "tst_deskholds.moc"
