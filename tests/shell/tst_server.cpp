#include "tests/common/TestHarness.h"
#include "tests/common/WindowDriver.h"
#include "tests/common/ProcessMemory.h"
#include "tests/common/Relay.h"
#include "db/schema/Schema.h"
#include "db/schema/DeskAccess.h"
#include "platform/db/DataDat.h"
#include "platform/db/Paths.h"
#include "platform/db/InstanceLock.h"
#include "shell/ServerSetup.h"
#include "shell/UFrmLogin.h"
#include "shell/UFrmMain.h"
#include "core/UMyUtils.h"
#include "core/Session.h"
#include "pos/RetailBill.h"
#include "admin/Password.h"
#include "admin/Backup.h"
#include <QElapsedTimer>
#include "db/procedures/OperatorPasswords.h"
#include "platform/db/Password.h"
#include "core/CardPassword.h"
#include "core/Guesses.h"
#include "vip/MemberData.h"
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSemaphore>
#include <QThread>
#include "warehouse/StockReports.h"
#include "warehouse/StockMoves.h"
#include "db/procedures/Stock.h"
#include "db/procedures/VipCards.h"
#include "hr/Employee.h"
#include <QSqlQuery>
#include "tests/common/Shop.h"
#include "tests/common/DeskSale.h"
#include <QDir>
#include <QProcess>
#include <QSqlError>
#include <QTcpServer>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <atomic>
#include <thread>
#include <unistd.h>
#include <pwd.h>
#include <QSslCertificate>
#include <QNetworkInterface>
#include <QSettings>
#include <QSslKey>
#include <QSslSocket>
#include <QtEndian>
#include <mutex>
#include <QCryptographicHash>
#include <QStandardPaths>

using qrtest::ScriptedAnswerer;

namespace {
// Another program on a loopback port: whatever it is sent, it answers as a web server does and
// hangs up. It runs on a thread of its own, so it answers while the test waits for a desk.
class OtherProgram {
public:
    OtherProgram()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&a), size) != 0 || ::listen(m_fd, 8) != 0
            || ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &size) != 0)
            qFatal("cannot listen on loopback");
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([fd = m_fd] {
            for (;;) {
                const int c = ::accept(fd, nullptr, nullptr);
                if (c < 0) return;
                char buffer[512];
                (void)::recv(c, buffer, sizeof buffer, 0);
                const char reply[] = "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
                (void)::send(c, reply, sizeof reply - 1, MSG_NOSIGNAL);
                ::close(c);
            }
        });
    }
    ~OtherProgram()
    {
        ::shutdown(m_fd, SHUT_RDWR);
        m_thread.join();
        ::close(m_fd);
    }
    int port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
    std::thread m_thread;
};
}

namespace {
// A machine that takes the server's place: it answers the request for TLS with 'S', shows a
// certificate of its own (self-signed, made here) and then asks for the password in clear. It
// keeps what comes back as a password message.
class FakeServer {
public:
    // offersTls: 'S' to the request for TLS, else 'N' and the rest in clear; anywhere: it listens
    // on every address of the machine, else on the loopback one.
    explicit FakeServer(bool offersTls = true, bool anywhere = false) : m_offersTls(offersTls)
    {
        m_ok = QProcess::execute("/bin/sh", {"-c", "cd '" + m_dir.path() + "' && openssl req -x509 -newkey ec -pkeyopt "
                                                   "ec_paramgen_curve:prime256v1 -nodes -days 2 -subj /CN=localhost "
                                                   "-keyout fake.key -out fake.crt 2>/dev/null"}) == 0;
        QFile c(m_dir.filePath("fake.crt")), k(m_dir.filePath("fake.key"));
        if (!m_ok || !c.open(QIODevice::ReadOnly) || !k.open(QIODevice::ReadOnly)) {
            m_ok = false;
            return;
        }
        m_certificate = QSslCertificate(c.readAll());
        m_key = QSslKey(k.readAll(), QSsl::Ec);
        if (m_certificate.isNull() || m_key.isNull()) {
            m_ok = false;
            return;
        }
        QSemaphore listening;
        m_thread = std::thread([this, &listening, anywhere] {
            Listener server;
            server.listen(anywhere ? QHostAddress::AnyIPv4 : QHostAddress::LocalHost, 0);
            m_port = server.serverPort();
            listening.release();
            // Each connection on a thread of its own, as a server takes them side by side.
            std::vector<std::thread> served;
            while (!m_stop) {
                server.waitForNewConnection(100);
                while (!server.descriptors.isEmpty())
                    served.emplace_back([this, d = server.descriptors.takeFirst()] { serve(d); });
            }
            for (std::thread& t : served) t.join();
        });
        listening.acquire();
    }
    ~FakeServer()
    {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
    }
    bool ok() const { return m_ok && m_port > 0; }
    int port() const { return m_port; }
    QString fingerprint() const
    {
        return QString::fromLatin1(m_certificate.digest(QCryptographicHash::Sha256).toHex(':').toUpper());
    }
    QStringList passwords() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_passwords;
    }

private:
    struct Listener : QTcpServer {
        QList<qintptr> descriptors;
        void incomingConnection(qintptr d) override { descriptors << d; }
    };
    static QByteArray readMessage(QSslSocket& s, int header)
    {
        QByteArray in;
        while (in.size() < header + 4 && (s.bytesAvailable() > 0 || s.waitForReadyRead(2000))) in += s.read(header + 4 - in.size());
        if (in.size() < header + 4) return {};
        const int length = int(qFromBigEndian<quint32>(in.constData() + header));
        while (in.size() < header + length && (s.bytesAvailable() > 0 || s.waitForReadyRead(2000)))
            in += s.read(header + length - in.size());
        return in;
    }
    void serve(qintptr descriptor)
    {
        QSslSocket s;
        s.setSocketDescriptor(descriptor);
        QByteArray first = readMessage(s, 0);
        if (first.size() == 8 && qFromBigEndian<quint32>(first.constData() + 4) == 80877103 && !m_offersTls) {
            s.write("N");
            s.flush();
            first = readMessage(s, 0);
        } else if (first.size() == 8 && qFromBigEndian<quint32>(first.constData() + 4) == 80877103) {
            s.write("S");
            s.flush();
            s.setLocalCertificate(m_certificate);
            s.setPrivateKey(m_key);
            s.startServerEncryption();
            if (!s.waitForEncrypted(5000)) return;
            first = readMessage(s, 0);
        }
        if (first.isEmpty()) return;
        // AuthenticationCleartextPassword
        QByteArray ask("R");
        ask.append(QByteArray::fromHex("0000000800000003"));
        s.write(ask);
        s.flush();
        const QByteArray answer = readMessage(s, 1);
        if (answer.startsWith('p')) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_passwords << QString::fromUtf8(answer.mid(5)).remove(QChar(0));
        }
        s.abort();
    }

    bool m_offersTls = true;
    QTemporaryDir m_dir;
    bool m_ok = false;
    QSslCertificate m_certificate;
    QSslKey m_key;
    std::atomic<int> m_port{0};
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    QStringList m_passwords;
    std::thread m_thread;
};
}

namespace {
// A PostgreSQL server of the test's own with TLS on, run as the server's account (the harness's
// server runs as it too): two certificates, a and b, each self-signed for "localhost"; it shows a.
// Nothing it writes need reach the disk. Stopped when it goes.
class TlsServer {
public:
    explicit TlsServer(int port) : m_port(port), m_user(qEnvironmentVariable("QR_PG_AS_USER")),
        m_bin(QFileInfo(qEnvironmentVariable("QR_PG_CTL")).absolutePath()) {}
    ~TlsServer()
    {
        if (m_started) asServer(pgCtl() + "-m immediate stop >/dev/null 2>&1");
    }
    TlsServer(const TlsServer&) = delete;
    TlsServer& operator=(const TlsServer&) = delete;

    // Empty once it runs, else the step that failed.
    QString start()
    {
        if (!m_user.isEmpty()) {
            const passwd* pw = ::getpwnam(qPrintable(m_user));
            if (!pw || ::chown(QFile::encodeName(m_dir.path()).constData(), pw->pw_uid, pw->pw_gid) != 0) return "chown";
        }
        // Logins over the network give a password, kept as SCRAM: the desks bind theirs to the link.
        if (asServer("echo any > pw && '" + m_bin + "/initdb' -N -D data --auth-local=trust --auth-host=scram-sha-256 "
                     "--pwfile=pw -U postgres -E UTF8 --locale=C.UTF-8 >/dev/null") != 0)
            return "initdb";
        for (const QString& name : {"a", "b"})
            if (asServer("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
                         "-subj /CN=localhost -keyout data/" + name + ".key -out data/" + name + ".crt 2>/dev/null "
                         "&& chmod 600 data/" + name + ".key") != 0)
                return "openssl";
        if (asServer(pgCtl() + "-o '-p " + QString::number(m_port) + " -k " + m_dir.path()
                     + " -c listen_addresses=127.0.0.1 -c ssl=on -c ssl_cert_file=a.crt -c ssl_key_file=a.key -c log_statement=ddl"
                     + " -c fsync=off -c synchronous_commit=off -c full_page_writes=off' start >/dev/null") != 0)
            return "pg_ctl start";
        m_started = true;
        return {};
    }
    // The server shows certificate b from now on (a new certificate, or another machine).
    int showSecondCertificate() const
    {
        return asServer("cp data/b.crt data/a.crt && cp data/b.key data/a.key && " + pgCtl() + "-m fast restart >/dev/null");
    }
    QString certificate(const QString& name) const { return m_dir.path() + "/data/" + name + ".crt"; }
    // What the server logged.
    QString log() const
    {
        QFile f(m_dir.path() + "/log");
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    int port() const { return m_port; }

private:
    int asServer(const QString& command) const
    {
        const QString cmd = "cd '" + m_dir.path() + "' && " + command;
        return QProcess::execute("/bin/sh", m_user.isEmpty() ? QStringList{"-c", cmd}
                                                             : QStringList{"-c", "su " + m_user + " -s /bin/sh -c \"" + cmd + "\""});
    }
    QString pgCtl() const { return "'" + m_bin + "/pg_ctl' -D data -l log -w "; }

    QTemporaryDir m_dir{QDir::tempPath() + "/qr_tls_XXXXXX"};
    int m_port;
    QString m_user, m_bin;
    bool m_started = false;
};
}

// The set-up commands and the start-up of several desks, run as a shop runs them: the real
// program in desk folders of its own, as child processes.
class TestServer : public QObject {
    Q_OBJECT

    QTemporaryDir m_root{QDir::tempPath() + "/qr_server_XXXXXX"};
    int m_desks = 0;
    db::ConnSettings m_server;          // the test server as the harness reaches it
    const QString m_tag = "qr_srv_" + QString::number(QCoreApplication::applicationPid());
    const QString m_owner = m_tag + "_owner";   // may create databases
    const QString m_clerk = m_tag + "_clerk";   // may not
    const QString m_guest = m_tag + "_guest";   // may connect, has no right on the tables
    const QString m_partial = m_tag + "_partial"; // lacks one right on one table
    const QString m_full = m_tag + "_full";     // at its connection limit
    const QString m_ownerPwd = "Owner#1", m_clerkPwd = "Clerk#1", m_otherPwd = "Other#1";
    const QString m_ours = m_tag + "_ours";     // this program's database, the administrator's
    const QString m_boss = m_tag + "_boss";     // may create databases and roles
    const QString m_desk = m_tag + "_desk";     // the desk role --init-server makes
    std::unique_ptr<OtherProgram> m_otherProgram;

    struct Run {
        bool finished = false;
        int exitCode = -1;
        QString out, err;
    };

    // A program folder with the program in it (a hard link, else a copy), as on a desk.
    QString newDesk()
    {
        const QString dir = m_root.filePath("desk" + QString::number(++m_desks));
        QDir().mkpath(dir);
        const QString exe = dir + "/qirui";
        if (::link(QR_PROGRAM, QFile::encodeName(exe).constData()) != 0) QFile::copy(QR_PROGRAM, exe);
        return dir;
    }

    QString deskWithDataDat(const db::ConnSettings& s)
    {
        const QString dir = newDesk();
        if (!datadat::write(dir + "/data.dat", s)) qWarning("cannot write data.dat in %s", qPrintable(dir));
        return dir;
    }

    static QProcessEnvironment childEnvironment(const QString& dbPassword = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QR_FAST_PWHASH", "1");
        env.remove("QR_ADMIN_PASSWORD");
        if (!dbPassword.isNull()) env.insert("QR_DB_PASSWORD", dbPassword);
        return env;
    }

    static QProcess* start(const QString& desk, const QStringList& args, const QProcessEnvironment& env)
    {
        auto* p = new QProcess;
        p->setProcessEnvironment(env);
        p->setWorkingDirectory(desk);
        p->setStandardInputFile(QProcess::nullDevice());
        p->start(desk + "/qirui", args);
        return p;
    }

    static Run finish(QProcess* p, int timeoutMs)
    {
        Run r;
        r.finished = p->waitForFinished(timeoutMs);
        if (!r.finished) {
            p->kill();
            p->waitForFinished();
        }
        r.exitCode = p->exitCode();
        r.out = QString::fromUtf8(p->readAllStandardOutput());
        r.err = QString::fromUtf8(p->readAllStandardError());
        delete p;
        return r;
    }

    static Run run(const QString& desk, const QStringList& args, const QProcessEnvironment& env, int timeoutMs = 60000)
    {
        return finish(start(desk, args, env), timeoutMs);
    }

    QString serverAddress() const { return m_server.host + ':' + QString::number(m_server.port); }

    // A statement on a database of the server, on a connection of the test's own; the first
    // value it returns.
    QVariant admin(const QString& sql, const QString& database = "postgres", const QString& value = {})
    {
        const QString name = "tst_server_admin_" + database;
        QSqlDatabase d = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                                      : QSqlDatabase::addDatabase("QPSQL", name);
        if (!d.isOpen()) {
            d.setHostName(m_server.host);
            d.setPort(m_server.port);
            d.setUserName(m_server.user);
            d.setPassword(m_server.password);
            d.setDatabaseName(database);
            if (!d.open()) qFatal("cannot open %s: %s", qPrintable(database), qPrintable(d.lastError().text()));
            QSqlQuery(d).exec("SET client_min_messages TO warning");
        }
        QSqlQuery q(d);
        const bool ok = value.isNull() ? q.exec(sql) : (q.prepare(sql), q.bindValue(":v", value), q.exec());
        if (!ok) qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        return q.next() ? q.value(0) : QVariant();
    }

    void closeAdmin()
    {
        for (const QString& name : QSqlDatabase::connectionNames())
            if (name.startsWith("tst_server_admin_")) {
                QSqlDatabase::database(name, false).close();
                QSqlDatabase::removeDatabase(name);
            }
    }

    // What the start of the desk in that folder, in this process, shows in its boxes; it must
    // not start.
    static QStringList boxesAtStart(const QString& desk)
    {
        paths::setProgramDir(desk);
        ScriptedAnswerer a;
        TFrmMain main;
        if (main.FormCreate()) return {"started"};
        for (const ui::Shown& shown : a.shown)
            if (shown.caption != QStringLiteral("提示")) return {"caption " + shown.caption};
        return a.texts();
    }

    // The desk's program folder, its data.dat, the main window's start and the login of Admin.
    static void startAndLogIn(const QString& desk, const QString& adminPassword, const QString& user)
    {
        paths::setProgramDir(desk);
        ScriptedAnswerer a;
        TFrmMain main;
        QVERIFY(main.FormCreate());
        QCOMPARE(db::settings().user, user);
        TFrmLogin dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        qrtest::typeLogin(dlg, "Admin", adminPassword);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join('|')));
        QCOMPARE(core::session().CurrUser.Emp_Code, QString("Admin"));
    }

    // Goods G1 (9.99 a piece) with 10 in stock at warehouse 01, sold at site S01.
    static void seedShop() { qrtest::seedDeskShop(); }

    // A retail bill of 1.5 pieces of G1 at 9.99, paid 20 in cash.
    static pos::Bill oneAndAHalf() { return qrtest::oneAndAHalfBill(); }

    // That bill saved and audited on the session's connection.
    static void sellOneAndAHalf()
    {
        const QString refused = qrtest::sellOneAndAHalf();
        QVERIFY2(refused.isEmpty(), qPrintable(refused));
    }

    // A statement run with a desk's credentials on a connection of its own: the SQLSTATE of the
    // server's refusal (empty when it ran) and the first value.
    std::pair<QString, QVariant> asDesk(const QString& database, const QString& role, const QString& password,
                                        const QString& sql)
    {
        QVariant first;
        const QString state = asDesk(database, role, password, QStringList{sql}, &first);
        return {state, first};
    }

    // Statements run in order on one connection with a desk's credentials, as psql runs a
    // script: the SQLSTATE of the first the server refused (the rest are not sent), empty when
    // all ran; *first: the last one's first value.
    QString asDesk(const QString& database, const QString& role, const QString& password, const QStringList& statements,
                   QVariant* first = nullptr)
    {
        QString out;
        {
            QSqlDatabase d = QSqlDatabase::addDatabase("QPSQL", "desk_credentials");
            d.setHostName(m_server.host);
            d.setPort(m_server.port);
            d.setUserName(role);
            d.setPassword(password);
            d.setDatabaseName(database);
            if (!d.open()) return "no login: " + d.lastError().text();
            QSqlQuery q(d);
            for (const QString& sql : statements)
                if (!q.exec(sql)) {
                    out = q.lastError().nativeErrorCode();
                    break;
                }
            if (out.isEmpty() && first && q.next()) *first = q.value(0);
            q.finish();
            d.close();
        }
        QSqlDatabase::removeDatabase("desk_credentials");
        return out;
    }

    static int freePort()
    {
        QTcpServer s;
        s.listen(QHostAddress::LocalHost, 0);
        return s.serverPort();   // nothing listens there once s is gone
    }

    // The shop the statements below are tried on, made once as a shop makes it: --init-server
    // with a desk role, then two desks that --join-server with a role of their own.
    struct Ways {
        QString database, owners, adminPwd;
        QStringList desks, roles;
    } m_ways;

    void makeWaysShop()
    {
        if (!m_ways.database.isEmpty()) return;
        const QString database = m_tag + "_ways";
        QProcessEnvironment env = childEnvironment(m_ownerPwd);
        env.insert("QR_DESK_PASSWORD", "Way#0");
        Ways w{.database = database, .owners = newDesk()};
        const Run init = run(w.owners, {"--init-server", "--allow-plain-link", serverAddress(), database, m_boss, m_tag + "_way"}, env);
        QVERIFY2(init.finished && init.exitCode == 0, qPrintable(init.err + init.out));
        w.adminPwd = init.out.section("The first operator \"Admin\" has the password: ", 1).section('\n', 0, 0).trimmed();
        for (const QString& role : {m_tag + "_way1", m_tag + "_way2"}) {
            QProcessEnvironment e = childEnvironment(m_ownerPwd);
            e.insert("QR_DESK_PASSWORD", "Pw_" + role);
            const QString desk = newDesk();
            const Run join = run(desk, {"--join-server", "--allow-plain-link", serverAddress(), database, m_boss, role}, e);
            QVERIFY2(join.finished && join.exitCode == 0, qPrintable(join.err + join.out));
            w.desks << desk;
            w.roles << role;
        }
        m_ways = w;
    }

    // Rows of a query on the administrator's connection to database, every value as text.
    QList<QStringList> adminRows(const QString& database, const QString& sql, const QVariantMap& values = {})
    {
        admin("select 1", database);
        QSqlQuery q(QSqlDatabase::database("tst_server_admin_" + database, false));
        q.prepare(sql);
        for (auto it = values.cbegin(); it != values.cend(); ++it) q.bindValue(':' + it.key(), it.value());
        if (!q.exec()) qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        QList<QStringList> out;
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < q.record().count(); ++i) row << q.value(i).toString();
            out << row;
        }
        return out;
    }

    // What role holds on every table, view, sequence and function of the schema, against the
    // list beside the schema: one line per difference, empty when they agree. An object the
    // list does not name must be the owner's alone, and is named besides.
    QStringList rightsAgainstTheList(const QString& database, const QString& role)
    {
        using schema::Desk;
        const QMap<Desk, QStringList> granted{{Desk::Rows, {"SELECT", "INSERT", "UPDATE", "DELETE"}},
                                              {Desk::Read, {"SELECT"}},
                                              {Desk::Append, {"SELECT", "INSERT"}},
                                              {Desk::Call, {}},
                                              {Desk::Owner, {}}};
        QMap<QString, schema::DeskAccess> listed;
        for (const schema::DeskAccess& a : schema::deskAccess()) listed.insert(a.name, a);
        QStringList faults;
        QSet<QString> seen;
        const QString publicOnly = "c.relnamespace = 'public'::regnamespace";
        const QStringList tableRights{"SELECT", "INSERT", "UPDATE", "DELETE", "TRUNCATE", "REFERENCES", "TRIGGER"};
        for (const QStringList& r : adminRows(database,
                 "select c.relname, c.relkind::text, coalesce(array_to_string(c.reloptions, ','), ''), "
                 "has_table_privilege(:r, c.oid, 'SELECT'), has_table_privilege(:r, c.oid, 'INSERT'), "
                 "has_table_privilege(:r, c.oid, 'UPDATE'), has_table_privilege(:r, c.oid, 'DELETE'), "
                 "has_table_privilege(:r, c.oid, 'TRUNCATE'), has_table_privilege(:r, c.oid, 'REFERENCES'), "
                 "has_table_privilege(:r, c.oid, 'TRIGGER') from pg_class c where " + publicOnly +
                 " and c.relkind in ('r','p','v','m') order by 1", {{"r", role}})) {
            const QString name = r[0];
            QStringList held;
            for (int i = 0; i < tableRights.size(); ++i)
                if (r[3 + i] == "true") held << tableRights[i];
            if (r[1] == "v" || r[1] == "m") {
                if (held != QStringList{"SELECT"}) faults << "view " + name + ": " + held.join(',');
                if (!r[2].contains("security_invoker=true")) faults << "view " + name + " runs with its owner's rights";
                continue;
            }
            seen << name;
            const auto it = listed.constFind(name);
            if (it == listed.constEnd()) {
                faults << "table " + name + " is not in the list" + (held.isEmpty() ? "" : ", desk holds " + held.join(','));
                continue;
            }
            QStringList wanted;
            for (const QString& right : granted[it->access])
                if (right == "DELETE" || (it->hidden.isEmpty() && it->unread.isEmpty() && it->unwritten.isEmpty())) wanted << right;
            if (held != wanted) faults << "table " + name + ": " + held.join(',') + " instead of " + wanted.join(',');
        }
        for (const QStringList& r : adminRows(database,
                 "select c.relname, a.attname, has_column_privilege(:r, c.oid, a.attnum, 'SELECT'), "
                 "has_column_privilege(:r, c.oid, a.attnum, 'INSERT'), has_column_privilege(:r, c.oid, a.attnum, 'UPDATE') "
                 "from pg_class c join pg_attribute a on a.attrelid = c.oid where " + publicOnly +
                 " and c.relkind in ('r','p') and a.attnum > 0 and not a.attisdropped order by 1, 2", {{"r", role}})) {
            const auto it = listed.constFind(r[0]);
            const QStringList rights = it == listed.constEnd() ? QStringList() : granted[it->access];
            const QStringList columnRights{"SELECT", "INSERT", "UPDATE"};
            for (int i = 0; i < columnRights.size(); ++i) {
                const bool wanted = it != listed.constEnd()
                    && ((rights.contains(columnRights[i]) && !it->hidden.contains(r[1])
                         && !(columnRights[i] == "SELECT" && it->unread.contains(r[1]))
                         && !(columnRights[i] != "SELECT" && it->unwritten.contains(r[1])))
                        || (columnRights[i] == "UPDATE" && it->updated.contains(r[1])));
                if ((r[2 + i] == "true") != wanted)
                    faults << "column " + r[0] + "." + r[1] + ": " + columnRights[i] + (wanted ? " missing" : " held");
            }
        }
        for (const QStringList& r : adminRows(database,
                 "select c.relname, has_sequence_privilege(:r, c.oid, 'UPDATE'), has_sequence_privilege(:r, c.oid, 'USAGE') "
                 "from pg_class c where " + publicOnly + " and c.relkind = 'S' order by 1", {{"r", role}})) {
            if (r[1] == "true") faults << "sequence " + r[0] + " may be set";
            // A sequence the list names is the owner's alone; any other gives numbers.
            const auto it = listed.constFind(r[0]);
            if (it != listed.constEnd()) seen << r[0];
            if ((r[2] == "true") == (it != listed.constEnd() && it->access == Desk::Owner))
                faults << "sequence " + r[0] + ": USAGE " + r[2];
        }
        for (const QStringList& r : adminRows(database,
                 "select p.proname, bool_or(has_function_privilege(:r, p.oid, 'EXECUTE')) from pg_proc p "
                 "where p.pronamespace = 'public'::regnamespace and not exists (select 1 from pg_depend d "
                 "where d.classid = 'pg_proc'::regclass and d.objid = p.oid and d.deptype = 'e') group by 1 order by 1",
                 {{"r", role}})) {
            seen << r[0];
            const auto it = listed.constFind(r[0]);
            if (it == listed.constEnd()) {
                faults << "function " + r[0] + " is not in the list";
                continue;
            }
            if ((r[1] == "true") != (it->access == Desk::Call)) faults << "function " + r[0] + ": EXECUTE " + r[1];
        }
        for (const QString& name : listed.keys())
            if (!seen.contains(name)) faults << name + " is listed but not on the server";
        if (admin("select has_schema_privilege(:v, 'public', 'CREATE')", database, role).toBool())
            faults << "schema public: CREATE held";
        return faults;
    }

    // A session of a desk's role of its own, as psql opens one: statements as typed.
    class Psql {
    public:
        Psql(const QString& name, const db::ConnSettings& server, const QString& database, const QString& role,
             const QString& password)
            : m_name(name)
        {
            m_d = QSqlDatabase::addDatabase("QPSQL", name);
            m_d.setHostName(server.host);
            m_d.setPort(server.port);
            m_d.setUserName(role);
            m_d.setPassword(password);
            m_d.setDatabaseName(database);
            if (!m_d.open()) qWarning("%s: %s", qPrintable(name), qPrintable(m_d.lastError().text()));
        }
        ~Psql()
        {
            m_d.close();
            m_d = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_name);
        }
        // The first row, or an empty record with the refusal's SQLSTATE in state.
        QSqlRecord row(const QString& sql)
        {
            QSqlQuery q(m_d);
            state.clear();
            if (!q.exec(sql)) {
                state = q.lastError().nativeErrorCode();
                return {};
            }
            return q.next() ? q.record() : QSqlRecord();
        }
        QVariant one(const QString& sql) { return row(sql).value(0); }
        QString state;

    private:
        QString m_name;
        QSqlDatabase m_d;
    };

    // The answer a desk makes to a challenge (its salt and nonce) for a password it guesses.
    static QString answerFor(const QSqlRecord& challenge, const QString& password)
    {
        QByteArray key = pwd::derivedKey(challenge.value("salt").toString(), password);
        const QString out = pwd::proof(key, QByteArray::fromHex(challenge.value("nonce").toString().toLatin1()));
        pwd::forget(key);
        return out;
    }

    // A shop made by --init-server with two desks joined, each with a role of its own.
    struct Guess {
        QString database, adminPwd;
        QStringList desks, roles;
    };
    Guess makeGuessShop()
    {
        Guess g{.database = m_tag + "_guess"};
        QProcessEnvironment env = childEnvironment(m_ownerPwd);
        env.insert("QR_DESK_PASSWORD", "Guess#0");
        const Run init = run(newDesk(), {"--init-server", "--allow-plain-link", serverAddress(), g.database, m_boss, m_tag + "_guess0"}, env);
        if (!init.finished || init.exitCode != 0) qWarning("%s", qPrintable(init.err + init.out));
        g.adminPwd = init.out.section("The first operator \"Admin\" has the password: ", 1).section('\n', 0, 0).trimmed();
        for (const QString& role : {m_tag + "_guess1", m_tag + "_guess2"}) {
            QProcessEnvironment e = childEnvironment(m_ownerPwd);
            e.insert("QR_DESK_PASSWORD", "Pw_" + role);
            const QString desk = newDesk();
            const Run join = run(desk, {"--join-server", "--allow-plain-link", serverAddress(), g.database, m_boss, role}, e);
            if (!join.finished || join.exitCode != 0) qWarning("%s", qPrintable(join.err + join.out));
            g.desks << desk;
            g.roles << role;
        }
        return g;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(QFile::exists(QR_PROGRAM), QR_PROGRAM);
        if (!qrtest::onPostgres()) return;
        qrtest::freshDatabase();
        m_server = db::settings();
        // Members of qr_password_login must give their password (see scripts/test).
        admin("DO $$ BEGIN IF NOT EXISTS (select 1 from pg_roles where rolname = 'qr_password_login') "
              "THEN CREATE ROLE qr_password_login NOLOGIN; END IF; END $$");
        admin("CREATE ROLE " + m_owner + " LOGIN CREATEDB PASSWORD '" + m_ownerPwd + "' IN ROLE qr_password_login");
        admin("CREATE ROLE " + m_clerk + " LOGIN PASSWORD '" + m_clerkPwd + "' IN ROLE qr_password_login");
        admin("CREATE ROLE " + m_boss + " LOGIN CREATEDB CREATEROLE PASSWORD '" + m_ownerPwd + "' IN ROLE qr_password_login");
        // A database of another program and an empty one, both the owner's.
        admin("CREATE DATABASE " + m_tag + "_other OWNER " + m_owner);
        admin("CREATE TABLE invoices (id integer primary key)", m_tag + "_other");
        admin("CREATE DATABASE " + m_tag + "_empty OWNER " + m_owner);

        for (const QString& role : {m_guest, m_partial})
            admin("CREATE ROLE " + role + " LOGIN PASSWORD '" + m_otherPwd + "' IN ROLE qr_password_login");
        admin("CREATE ROLE " + m_full + " LOGIN CONNECTION LIMIT 1 PASSWORD '" + m_otherPwd + "' IN ROLE qr_password_login");
        // This program's database, made by the administrator; one user may use all but one
        // right on one table, another none.
        admin("CREATE DATABASE " + m_ours);
        {
            db::ConnSettings ours = m_server;
            ours.database = m_ours;
            QVERIFY(db::open(ours));
            schema::install();
            qrtest::freshDatabase();
        }
        admin("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO " + m_partial, m_ours);
        admin("GRANT USAGE ON ALL SEQUENCES IN SCHEMA public TO " + m_partial, m_ours);
        admin("REVOKE DELETE ON dict_employee FROM " + m_partial, m_ours);
        // Empty databases prepared for the clerk: in one he may make tables but not the
        // extension they need; in the other the extension is there and he may make nothing.
        admin("CREATE DATABASE " + m_tag + "_noext");
        admin("GRANT CREATE ON SCHEMA public TO " + m_clerk, m_tag + "_noext");
        admin("CREATE DATABASE " + m_tag + "_noschema");
        admin("CREATE EXTENSION citext", m_tag + "_noschema");
        // The limited role's one connection is in use.
        QSqlDatabase full = QSqlDatabase::addDatabase("QPSQL", "tst_server_full");
        full.setHostName(m_server.host);
        full.setPort(m_server.port);
        full.setUserName(m_full);
        full.setPassword(m_otherPwd);
        full.setDatabaseName("postgres");
        QVERIFY2(full.open(), qPrintable(full.lastError().text()));
        m_otherProgram = std::make_unique<OtherProgram>();
    }

    void init() { qrtest::freshDatabase(); }

    // A failed check leaves no connection open on the test's database.
    void cleanup()
    {
        if (QSqlDatabase::contains("sale")) {
            QSqlDatabase::database("sale", false).close();
            QSqlDatabase::removeDatabase("sale");
        }
    }

    void cleanupTestCase()
    {
        if (!qrtest::onPostgres()) return;
        db::close();
        m_otherProgram.reset();
        QSqlDatabase::database("tst_server_full", false).close();
        QSqlDatabase::removeDatabase("tst_server_full");
        closeAdmin();
        for (const QString& d : {"_shop", "_made", "_other", "_empty", "_refused", "_ours", "_noext", "_noschema", "_desks",
                                 "_guard", "_ways", "_proof", "_guess", "_plain"})
            admin("DROP DATABASE IF EXISTS " + m_tag + d + " WITH (FORCE)");
        for (const QString& role : {m_owner, m_clerk, m_guest, m_partial, m_full, m_desk, m_boss})
            admin("DROP ROLE IF EXISTS " + role);
        for (const QString& desk : {"_till", "_till1", "_till2", "_oldtill", "_way", "_way1", "_way2", "_ptill", "_ptill0", "_stranger", "_guess0", "_guess1", "_guess2"})
            admin("DROP ROLE IF EXISTS " + m_tag + desk);
        closeAdmin();
    }

    // The name of a database can only be an identifier: nothing else reaches the server.
    void serverArgumentsAreChecked_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("error");
        const QString badName = "数据库名 %1 不可用: 只能由字母、数字和下划线组成,以字母或下划线开头,最多63个字符！";
        QTest::newRow("plain") << QStringList{"db1:5433", "Shop_1", "boss"} << "";
        QTest::newRow("no port") << QStringList{"db1", "_shop", "boss"} << "";
        QTest::newRow("quote") << QStringList{"db1", "shop\"; drop database x; --", "boss"}
                               << badName.arg("shop\"; drop database x; --");
        QTest::newRow("blank") << QStringList{"db1", "my shop", "boss"} << badName.arg("my shop");
        QTest::newRow("digit first") << QStringList{"db1", "1shop", "boss"} << badName.arg("1shop");
        QTest::newRow("dash") << QStringList{"db1", "shop-1", "boss"} << badName.arg("shop-1");
        QTest::newRow("64 characters") << QStringList{"db1", QString(64, 'a'), "boss"} << badName.arg(QString(64, 'a'));
        QTest::newRow("bad port") << QStringList{"db1:x", "shop", "boss"} << "服务器地址 db1:x 中的端口不对！";
        QTest::newRow("no host") << QStringList{":5432", "shop", "boss"} << "服务器地址 :5432 不对,应为 主机 或 主机:端口！";
        QTest::newRow("no user") << QStringList{"db1", "shop", " "} << "没有给出用户名！";
    }
    void serverArgumentsAreChecked()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, error);
        db::ConnSettings s;
        QString message;
        QCOMPARE(shell::parseServerArgs(args, &s, &message), error.isEmpty());
        QCOMPARE(message, error);
        if (!error.isEmpty()) return;
        QCOMPARE(s.driver, QString("QPSQL"));
        QCOMPARE(s.database, args[1]);
        QCOMPARE(s.user, args[2]);
        QCOMPARE(s.port, args[0].contains(':') ? 5433 : 0);
    }

    // --init-server on a server without the database: created, installed, Admin's password
    // printed once, data.dat written for the owner; the program starts from it and Admin logs
    // in. --join-server then writes data.dat for a second desk.
    void initThenJoin()
    {
        if (!qrtest::onPostgres()) QSKIP("needs a PostgreSQL server");
        const QString database = m_tag + "_shop";
        const QString desk = newDesk();
        const Run init = run(desk, {"--init-server", "--allow-plain-link", serverAddress(), database, m_owner}, childEnvironment(m_ownerPwd));
        QVERIFY2(init.finished && init.exitCode == 0, qPrintable(init.err));
        const QString printed = "The first operator \"Admin\" has the password: ";
        QCOMPARE(init.out.count(printed), 1);
        const QString adminPwd = init.out.section(printed, 1).section('\n', 0, 0).trimmed();
        QVERIFY(!adminPwd.isEmpty());

        QFile f(desk + "/data.dat");
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const QByteArray text = f.readAll();
        for (const QString& plain : {database, m_owner, m_ownerPwd}) QVERIFY(!text.contains(plain.toUtf8()));
        db::ConnSettings s;
        QCOMPARE(datadat::read(desk + "/data.dat", "Data", &s), datadat::Status::Ok);
        QCOMPARE(s.driver, QString("QPSQL"));
        QCOMPARE(s.host + ':' + QString::number(s.port), serverAddress());
        QCOMPARE(s.database, database);
        QCOMPARE(s.user, m_owner);
        QCOMPARE(s.password, m_ownerPwd);

        startAndLogIn(desk, adminPwd, m_owner);
        QCOMPARE(schema::installedVersion(), schema::currentVersion());
        QCOMPARE(db::scalar("select pg_get_userbyid(datdba) from pg_database where datname = current_database()").toString(),
                 m_owner);

        const QString desk2 = newDesk();
        const Run join = run(desk2, {"--join-server", "--allow-plain-link", serverAddress(), database, m_owner}, childEnvironment(m_ownerPwd));
        QVERIFY2(join.finished && join.exitCode == 0, qPrintable(join.err));
        QVERIFY(!join.out.contains(printed));
        startAndLogIn(desk2, adminPwd, m_owner);
    }

    // --init-server with a desk role: the owner's desk keeps the owner, every other desk joins
    // with the desk role, which settles a bill but can neither change nor drop a table.
    void deskRoleSettlesButKeepsTheTables()
    {
        if (!qrtest::onPostgres()) QSKIP("needs a PostgreSQL server");
        const QString database = m_tag + "_desks";
        const QString deskPwd = "Desk#1";
        QProcessEnvironment env = childEnvironment(m_ownerPwd);
        env.insert("QR_DESK_PASSWORD", deskPwd);
        const QString owners = newDesk();
        const Run init = run(owners, {"--init-server", "--allow-plain-link", serverAddress(), database, m_boss, m_desk}, env);
        QVERIFY2(init.finished && init.exitCode == 0, qPrintable(init.err + init.out));
        // The other desks are told to join with a role of their own, made by the owner's user.
        QVERIFY2(init.out.contains("--join-server " + serverAddress() + ' ' + database + ' ' + m_boss + " 本收银台的用户名"),
                 qPrintable(init.out));
        QVERIFY2(!init.out.contains("--join-server " + serverAddress() + ' ' + database + ' ' + m_desk), qPrintable(init.out));
        const QString printed = "The first operator \"Admin\" has the password: ";
        const QString adminPwd = init.out.section(printed, 1).section('\n', 0, 0).trimmed();
        db::ConnSettings s;
        QCOMPARE(datadat::read(owners + "/data.dat", "Data", &s), datadat::Status::Ok);
        QCOMPARE(s.user, m_boss);

        const QString desk = newDesk();
        const Run join = run(desk, {"--join-server", "--allow-plain-link", serverAddress(), database, m_desk}, childEnvironment(deskPwd));
        QVERIFY2(join.finished && join.exitCode == 0, qPrintable(join.err));

        // A further desk joins with the desk role's own variable alone; without a terminal and
        // without either variable it names them and writes nothing.
        QProcessEnvironment deskOnly = childEnvironment();
        deskOnly.remove("QR_DB_PASSWORD");
        deskOnly.insert("QR_DESK_PASSWORD", deskPwd);
        const QString third = newDesk();
        const Run joinByDeskVariable = run(third, {"--join-server", "--allow-plain-link", serverAddress(), database, m_desk}, deskOnly);
        QVERIFY2(joinByDeskVariable.finished && joinByDeskVariable.exitCode == 0, qPrintable(joinByDeskVariable.err));
        QCOMPARE(datadat::read(third + "/data.dat", "Data", &s), datadat::Status::Ok);
        QCOMPARE(s.user, m_desk);
        QCOMPARE(s.password, deskPwd);
        deskOnly.remove("QR_DESK_PASSWORD");
        const QString fourth = newDesk();
        const Run noPassword = run(fourth, {"--join-server", "--allow-plain-link", serverAddress(), database, m_desk}, deskOnly);
        QVERIFY(noPassword.finished);
        QCOMPARE(noPassword.exitCode, 2);
        QCOMPARE(noPassword.err.trimmed(), "没有用户 " + m_desk + " 的密码：请在环境变量 QR_DB_PASSWORD 或 QR_DESK_PASSWORD "
                                           "中给出，或在终端上运行以输入密码。");
        QVERIFY(!QFile::exists(fourth + "/data.dat"));
        startAndLogIn(desk, adminPwd, m_desk);

        seedShop();
        sellOneAndAHalf();
        QCOMPARE(db::scalar("select count(*) from mat_xchumt where flag = '1'").toInt(), 1);
        QCOMPARE(Fixed::fromVariant(db::scalar("select num from mat_kc where matno = 'G1'")), Fixed::fromString("8.5"));

        for (const char* change : {"DROP TABLE mat_kc", "ALTER TABLE mat_kc ADD COLUMN x integer", "TRUNCATE T_Operlog",
                                   "CREATE TABLE qr_other (id integer)"}) {
            try {
                db::execute(change);
                QFAIL(qPrintable(QString("the desk role may ") + change));
            } catch (const db::DbError& e) {
                QCOMPARE(e.nativeCode(), QString("42501"));
            }
        }
    }

    // The rights the program grants hold at the server: with a desk's own credentials (a role
    // per desk that --join-server makes with the owner, or an older server's desk role with
    // every row right, narrowed by --init-server run again) no operator, right, log row or
    // carry-over changes, nor another desk's role; sales with their audit and a cashier's own
    // password change work at the desks, the carry-over on the owner's computer.
    // What a desk's role may still do stops no one: its connections are bounded and the owner
    // still connects; a large object it makes fails no backup; a table it holds whole makes the
    // owner's backup wait no longer than the lock time-out, which then names the holder; the
    // owner ends the holding session; and a rename is bounded to the name's width and reaches
    // only what the operator the server saw log in at that session may change.
    void aDeskStopsNoOneElse()
    {
        if (!qrtest::onPostgres()) QSKIP("needs a PostgreSQL server");
        makeWaysShop();
        const QString database = m_ways.database, role = m_ways.roles[0], pw = "Pw_" + m_ways.roles[0];
        const auto closeAll = qScopeGuard([] { db::close(); });

        // A flood of connections.
        {
            QStringList names;
            const auto closeFlood = qScopeGuard([&] {
                for (const QString& n : names) {
                    QSqlDatabase::database(n, false).close();
                    QSqlDatabase::removeDatabase(n);
                }
            });
            int opened = 0;
            for (int i = 0; i <= schema::kDeskConnections; ++i) {
                const QString name = "flood" + QString::number(i);
                QSqlDatabase d = QSqlDatabase::addDatabase("QPSQL", name);
                d.setHostName(m_server.host);
                d.setPort(m_server.port);
                d.setUserName(role);
                d.setPassword(pw);
                d.setDatabaseName(database);
                names << name;
                if (d.open()) ++opened;
                else QVERIFY2(d.lastError().text().contains("too many connections for role"), qPrintable(d.lastError().text()));
            }
            QCOMPARE(opened, schema::kDeskConnections);
            Psql owner("flood_owner", m_server, database, m_boss, m_ownerPwd);
            QCOMPARE(owner.one("select 1").toInt(), 1);
        }

        // A large object of the desk's, and a table it holds whole: the owner's backup.
        Psql desk("ways_holder", m_server, database, role, pw);
        QVERIFY(desk.one("select lo_create(0)").toLongLong() > 0);
        startAndLogIn(m_ways.owners, m_ways.adminPwd, m_boss);
        QTemporaryDir dir;
        QString why;
        QVERIFY2(backup::backupTo(dir.filePath("a.bak"), &why), qPrintable(why));
        desk.one("begin");
        desk.one("lock table mat_xchumt in access exclusive mode");
        QCOMPARE(desk.state, QString());
        const QString pid = desk.one("select pg_backend_pid()").toString();
        // A backup that waited for ever is let go after a minute, and fails below.
        std::atomic<bool> done{false};
        std::thread watchdog([&] {
            for (int i = 0; i < 600 && !done; ++i) QThread::msleep(100);
            if (!done) admin("select pg_terminate_backend(" + pid + ")");
        });
        QElapsedTimer waited;
        waited.start();
        const bool copied = backup::backupTo(dir.filePath("b.bak"), &why);
        const qint64 ms = waited.elapsed();
        done = true;
        watchdog.join();
        QVERIFY(!copied);
        QVERIFY2(ms < (db::settings().lockTimeout + 10) * 1000, qPrintable(QString::number(ms)));
        for (const QString& named : {QString("另一台电脑"), QString("mat_xchumt"), role, pid})
            QVERIFY2(why.contains(named), qPrintable(why));

        // The owner ends the desk's session, and the table is free.
        QCOMPARE(db::scalar("select pg_terminate_backend(cast(:p as integer))", {{"p", pid}}).toBool(), true);
        QVERIFY2(backup::backupTo(dir.filePath("c.bak"), &why), qPrintable(why));

        // Renames: too long for the name; by a session without a login, or by an operator
        // without the right to change employees, nothing; Admin's by Admin alone.
        db::execute("insert into dict_employee(Emp_Code,Emp_Name,Emp_Pwd,static,counterno) values('R8','收银员',:p,'0','')",
                    {{"p", pwd::hash("Seven#7")}});
        Psql renamer("ways_renamer", m_server, database, role, pw);
        renamer.row("select qr_emp_rename('Admin', repeat('x', " + QString::number(schema::kEmployeeNameWidth + 1) + "))");
        QCOMPARE(renamer.state, QString("22001"));
        QCOMPARE(renamer.one("select qr_emp_rename('R8', '别名')").toBool(), false);
        db::close();
        startAndLogIn(m_ways.desks[0], m_ways.adminPwd, role);
        QCOMPARE(db::scalar("select qr_emp_rename('R8', '新名')").toBool(), true);
        QVERIFY(!proc::matchingPasswordHash("R8", "Seven#7").isEmpty());
        QCOMPARE(db::scalar("select qr_emp_rename('R8', '又一个名')").toBool(), false);
        QCOMPARE(db::scalar("select qr_emp_rename('Admin', '别名')").toBool(), false);
        QCOMPARE(admin("select string_agg(emp_name, ',' order by emp_code) from dict_employee where emp_code in ('Admin', 'R8')",
                       database).toString(),
                 QString("系统管理员,新名"));
        admin("delete from dict_employee where emp_code = 'R8'", database);
    }

    void deskCredentialsHoldNoMoreThanTheProgramGrants()
    {
        if (!qrtest::onPostgres()) QSKIP("needs a PostgreSQL server");
        const QString database = m_tag + "_guard";
        const QString group = m_tag + "_till", till1 = group + "1", till2 = group + "2", old = m_tag + "_oldtill";
        QProcessEnvironment env = childEnvironment(m_ownerPwd);
        env.insert("QR_DESK_PASSWORD", "Till#0");
        const QString owners = newDesk();
        const Run init = run(owners, {"--init-server", "--allow-plain-link", serverAddress(), database, m_boss, group}, env);
        QVERIFY2(init.finished && init.exitCode == 0, qPrintable(init.err + init.out));
        const QString adminPwd =
            init.out.section("The first operator \"Admin\" has the password: ", 1).section('\n', 0, 0).trimmed();

        QStringList desks;
        for (const QString& role : {till1, till2}) {
            QProcessEnvironment e = childEnvironment(m_ownerPwd);
            e.insert("QR_DESK_PASSWORD", "Pw_" + role);
            const QString desk = newDesk();
            const Run join = run(desk, {"--join-server", "--allow-plain-link", serverAddress(), database, m_boss, role}, e);
            QVERIFY2(join.finished && join.exitCode == 0, qPrintable(join.err + join.out));
            db::ConnSettings s;
            QCOMPARE(datadat::read(desk + "/data.dat", "Data", &s), datadat::Status::Ok);
            QCOMPARE(s.user, role);
            QCOMPARE(s.password, "Pw_" + role);
            desks << desk;
        }
        admin("CREATE ROLE " + old + " LOGIN PASSWORD 'Old#1'");
        admin("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO " + old, database);
        admin("GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA public TO " + old, database);
        QProcessEnvironment again = childEnvironment(m_ownerPwd);
        again.insert("QR_DESK_PASSWORD", "Old#1");
        const Run rerun = run(owners, {"--init-server", "--allow-plain-link", serverAddress(), database, m_boss, old}, again);
        QVERIFY2(rerun.finished && rerun.exitCode == 0, qPrintable(rerun.err + rerun.out));
        admin("insert into dict_employee(Emp_Code,Emp_Name,Emp_Pwd,static,counterno) values('C1','收银员',:v,'0','')",
              database, pwd::hash("Old#9"));
        admin("insert into Mat_jzmt(lsh, StoreNo, BeginDate, EndDate, YF) values('J0', '01', '2020-01-01', '2020-01-31', '')",
              database);

        const QString someHash = pwd::hash("mine");
        const QList<std::pair<QString, QString>> statements{
            {"password", "UPDATE dict_employee SET Emp_Pwd = '" + someHash + "' WHERE Emp_Code = 'Admin'"},
            {"rights", "UPDATE dict_employee SET RoleCode = 'R1', static = '0' WHERE Emp_Code = 'C1'"},
            {"the hashes", "SELECT Emp_Pwd FROM dict_employee WHERE Emp_Code = 'Admin'"},
            {"a new operator", "INSERT INTO dict_employee(Emp_Code, Emp_Name, static) VALUES ('X1', 'x', '0')"},
            {"a menu right", "INSERT INTO operator(syscode, Emp_Code, SN) VALUES ('1', 'C1', '101')"},
            {"a button right", "UPDATE operator SET AddNo = '1'"},
            {"a data scope", "INSERT INTO oper_matlb(syscode, Emp_Code, LbNO) VALUES ('1', 'C1', '01')"},
            {"the log changed", "UPDATE t_operlog SET Oper = 'x'"},
            {"the log deleted", "DELETE FROM t_operlog"},
            {"a carry-over undone", "DELETE FROM mat_jzmt"},
            {"a carry-over made", "INSERT INTO mat_jzmt(lsh, StoreNo, BeginDate, EndDate, YF) "
                                  "VALUES ('J9', '01', '2020-02-01', '2020-02-29', '')"},
            {"the menu", "UPDATE modules SET Frm_ID = 'x'"},
        };
        const QList<std::pair<QString, QString>> credentials{{till1, "Pw_" + till1}, {old, "Old#1"}};
        for (const auto& [role, password] : credentials) {
            for (const auto& [what, sql] : statements)
                QVERIFY2(asDesk(database, role, password, sql).first == "42501", qPrintable(role + ": " + what));
            // another desk's role, and the role the desks were made from
            for (const QString& other : {till2, group, role == old ? till1 : old})
                QVERIFY2(asDesk(database, role, password, "ALTER ROLE " + other + " PASSWORD 'x'").first == "42501",
                         qPrintable(role + " alters " + other));
            // a swap of Admin's password needs the hash, which no desk may read
            const auto swap = asDesk(database, role, password,
                                     "select qr_pwd_change('Admin', '" + someHash + "')");
            QCOMPARE(swap.first, QString());
            QCOMPARE(swap.second.toBool(), false);
            // the log takes new rows
            QCOMPARE(asDesk(database, role, password, "INSERT INTO t_operlog(Emp_code, Oper) VALUES ('C1', 'x')").first,
                     QString());
        }
        QCOMPARE(admin("select count(*) from dict_employee", database).toInt(), 2);
        QCOMPARE(admin("select count(*) from mat_jzmt", database).toInt(), 1);

        // A sale at each desk (the bill audited); the cashier's own password at the first.
        startAndLogIn(desks[0], adminPwd, till1);
        seedShop();
        sellOneAndAHalf();
        QVERIFY(!admin::changePassword("C1", "Old#8", "New#1").changed);
        QVERIFY(admin::changePassword("C1", "Old#9", "New#1").changed);
        QVERIFY(!proc::matchingPasswordHash("C1", "New#1").isEmpty());
        QVERIFY(proc::matchingPasswordHash("C1", "Old#9").isEmpty());
        // the carry-over is refused at a desk, in words
        try {
            warehouse::carryOver("01", "总仓", QDate::currentDate().addDays(1 - QDate::currentDate().day()),
                                 QDate::currentDate(), {.code = "Admin", .name = "系统管理员"});
            QFAIL("a desk carried over");
        } catch (const db::DbError& e) {
            QCOMPARE(e.nativeCode(), QString("42501"));
            QVERIFY2(e.message().contains(QStringLiteral("服务器所有者的电脑")), qPrintable(e.message()));
        }
        startAndLogIn(desks[1], adminPwd, till2);
        sellOneAndAHalf();
        QCOMPARE(db::scalar("select count(*) from mat_xchumt where flag = '1'").toInt(), 2);
        QCOMPARE(Fixed::fromVariant(db::scalar("select num from mat_kc where matno = 'G1'")), Fixed(7));

        startAndLogIn(owners, adminPwd, m_boss);
        const warehouse::StockAction a = warehouse::carryOver(
            "01", "总仓", QDate::currentDate().addDays(1 - QDate::currentDate().day()), QDate::currentDate(),
            {.code = "Admin", .name = "系统管理员"});
        QVERIFY2(a.done, qPrintable(a.message));
    }

    // With a desk's own credentials nothing protected is reached another way: no protected
    // table written directly or through a view, no sequence set, no log row backdated or
    // numbered ahead of the owner's, no operator's department, no bill of a carried-over month.
    // Sales and their audits at both desks and the carry-over at the owner's computer still work,
    // and after it the program refuses a bill of the closed month in its own words.
    void deskCredentialsReachNoRowAnotherWay()
    {
        if (!qrtest::onPostgres()) QSKIP("needs a PostgreSQL server");
        makeWaysShop();
        if (QTest::currentTestFailed()) return;
        const QString database = m_ways.database;
        admin("insert into mat_xchumt(lsh, orderdate, storeno, flag, mark) values ('BOLD', '2020-01-15', '01', '1', '3'), "
              "('BHELD', '2020-01-16', '01', '0', '3'), ('BFEB', '2020-02-03', '01', '1', '3')", database);
        admin("insert into mat_xchudt(lsh, matno, num) values ('BOLD', 'G1', 1), ('BFEB', 'G1', 1)", database);
        admin("insert into Mat_jzmt(lsh, StoreNo, BeginDate, EndDate, YF) values('J0', '01', '2020-01-01', '2020-01-31', '')",
              database);

        // what the list keeps from a desk, table by table, view by view, sequence by sequence
        QMap<QString, schema::DeskAccess> listed;
        for (const schema::DeskAccess& a : schema::deskAccess()) listed.insert(a.name, a);
        QList<std::pair<QString, QString>> refused;   // statement, SQLSTATE
        const auto firstColumn = [&](const QString& relation, const QStringList& besides) {
            for (const QStringList& c : adminRows(database, "select column_name from information_schema.columns "
                                                            "where table_schema = 'public' and table_name = :t order by ordinal_position",
                                                  {{"t", relation}}))
                if (!besides.contains(c[0])) return c[0];
            return QString();
        };
        for (const QStringList& r : adminRows(database, "select relname, relkind::text from pg_class "
                                                        "where relnamespace = 'public'::regnamespace and relkind in ('r','v','S') order by 1")) {
            const QString name = r[0];
            if (r[1] == "S") {
                refused.append({"SELECT setval('" + name + "', 1)", "42501"});
                continue;
            }
            if (r[1] == "v") {
                // one that grouped rows cannot be written through at all
                const QString c = firstColumn(name, {}), noRight = "42501|55000";
                refused << std::pair{"INSERT INTO " + name + " DEFAULT VALUES", noRight}
                        << std::pair{"UPDATE " + name + " SET " + c + " = " + c, noRight}
                        << std::pair{"DELETE FROM " + name, noRight};
                continue;
            }
            refused.append({"TRUNCATE " + name, "42501"});
            const schema::DeskAccess a = listed.value(name, {.name = name, .access = schema::Desk::Owner});
            const QString c = firstColumn(name, a.updated);
            if (a.access != schema::Desk::Rows)
                refused << std::pair{"UPDATE " + name + " SET " + c + " = " + c, QString("42501")}
                        << std::pair{"DELETE FROM " + name, QString("42501")};
            if (a.access == schema::Desk::Read || a.access == schema::Desk::Owner)
                refused.append({"INSERT INTO " + name + " DEFAULT VALUES", "42501"});
            for (const QString& h : a.hidden)
                refused << std::pair{"SELECT " + h + " FROM " + name, QString("42501")}
                        << std::pair{"UPDATE " + name + " SET " + h + " = " + h, QString("42501")};
            for (const QString& u : a.unread) refused << std::pair{"SELECT " + u + " FROM " + name, QString("42501")};
            for (const QString& u : a.unwritten) refused << std::pair{"UPDATE " + name + " SET " + u + " = " + u, QString("42501")};
        }
        refused << std::pair{QString("UPDATE dict_employee SET dept_no = 'X' WHERE Emp_Code = 'Admin'"), QString("42501")}
                << std::pair{QString("SELECT qr_period_closed('{}')"), QString("42501")};
        // the carried-over month, whoever writes
        const QString closed = "P0001";
        refused << std::pair{QString("INSERT INTO mat_xchumt(lsh, orderdate, storeno, flag, mark) "
                                     "VALUES ('BNEW', '2020-01-20', '01', '1', '3')"), closed}
                << std::pair{QString("UPDATE mat_xchumt SET flag = '1' WHERE lsh = 'BHELD'"), closed}
                << std::pair{QString("UPDATE mat_xchumt SET flag = '0' WHERE lsh = 'BOLD'"), closed}
                << std::pair{QString("UPDATE mat_xchumt SET orderdate = '2020-02-15' WHERE lsh = 'BOLD'"), closed}
                << std::pair{QString("UPDATE mat_xchumt SET orderdate = '2020-01-31' WHERE lsh = 'BFEB'"), closed}
                << std::pair{QString("UPDATE mat_xchumt SET hjje = 1 WHERE lsh = 'BOLD'"), closed}
                << std::pair{QString("DELETE FROM mat_xchumt WHERE lsh = 'BOLD'"), closed}
                << std::pair{QString("UPDATE mat_xchudt SET num = 0 WHERE lsh = 'BOLD'"), closed}
                << std::pair{QString("DELETE FROM mat_xchudt WHERE lsh = 'BOLD'"), closed}
                << std::pair{QString("INSERT INTO mat_xchudt(lsh, matno, num) VALUES ('BOLD', 'G1', 1)"), closed}
                << std::pair{QString("INSERT INTO mat_ykmt(lsh, orderdate, storeno, storeRno, flag) "
                                     "VALUES ('YNEW', '2020-01-20', '02', '01', '1')"), closed};
        const QStringList allowed{"UPDATE mat_xchumt SET isprint = coalesce(isprint, 0) + 1 WHERE lsh = 'BOLD'",
                                  "UPDATE mat_xchumt SET hjje = 1 WHERE lsh = 'BHELD'",
                                  "UPDATE mat_xchudt SET num = 2 WHERE lsh = 'BFEB'"};
        const QString seq = admin("select pg_get_serial_sequence('t_operlog', 'ord')", database).toString();
        for (const QString& role : m_ways.roles) {
            QSqlDatabase d = QSqlDatabase::addDatabase("QPSQL", "desk_ways");
            d.setHostName(m_server.host);
            d.setPort(m_server.port);
            d.setUserName(role);
            d.setPassword("Pw_" + role);
            d.setDatabaseName(database);
            QVERIFY2(d.open(), qPrintable(d.lastError().text()));
            {
                QSqlQuery q(d);
                for (const auto& [sql, state] : refused) {
                    const bool ran = q.exec(sql);
                    QVERIFY2(!ran && state.split('|').contains(q.lastError().nativeErrorCode()),
                             qPrintable(role + ": " + sql + (ran ? " ran" : " -> " + q.lastError().text())));
                }
                for (const QString& sql : allowed) QVERIFY2(q.exec(sql), qPrintable(role + ": " + q.lastError().text()));
                // a log row backdated, in Admin's name, numbered where the owner's next row goes
                const qint64 next = admin("select last_value + 1 from " + seq, database).toLongLong();
                QVERIFY2(q.exec(QString("INSERT INTO t_operlog(ord, Emp_code, Emp_name, Oper, Formname, dt) VALUES "
                                        "(%1, 'Admin', '系统管理员', '修改', 'backdated', '2001-01-01')").arg(next)),
                         qPrintable(q.lastError().text()));
                q.finish();
                QCOMPARE(adminRows(database, "select count(*) from t_operlog where formname = 'backdated' and dbuser = :r "
                                             "and dt > '2020-01-01'",
                                   {{"r", role}}),
                         QList<QStringList>{{"1"}});
                QVERIFY(admin("select count(*) from t_operlog where dt < '2020-01-01'", database).toInt() == 0);
                QSqlQuery owner(QSqlDatabase::database("tst_server_admin_" + database, false));
                QVERIFY2(owner.exec("insert into t_operlog(Emp_code, Oper, Formname) values ('Admin', '修改', 'owner')"),
                         qPrintable(owner.lastError().text()));
            }
            d.close();
            QSqlDatabase::removeDatabase("desk_ways");
        }
        QCOMPARE(admin("select count(*) from mat_xchumt where lsh in ('BOLD', 'BFEB') and flag = '1' "
                       "and orderdate in ('2020-01-15', '2020-02-03')", database).toInt(), 2);
        QCOMPARE(admin("select count(*) from mat_xchudt where lsh = 'BOLD' and num = 1", database).toInt(), 1);

        // An employee with an operator account: at a desk his new name follows into the account,
        // a new department is refused in words and nothing of that save stays; at the owner's
        // computer the department follows.
        admin("insert into BaseEmployee(gh, Emp_code, Emp_name, Dept_no, static) values('C7', 'C7', '张三', 'D1', '0')", database);
        admin("insert into dict_employee(Emp_Code, Emp_Name, Dept_No, static, counterno) values('C7', '张三', 'D1', '0', '')",
              database);
        const auto saveEmployee = [](const QString& name, const QString& dept) {
            hr::emp::Card card = hr::emp::load(hr::emp::ordOfCode("C7"));
            card["Emp_name"] = name;
            card["Dept_no"] = dept;
            hr::emp::save(core::EditState::Edit, card, {}, {});
        };
        startAndLogIn(m_ways.desks[0], m_ways.adminPwd, m_ways.roles[0]);
        saveEmployee("张四", "D1");
        try {
            saveEmployee("张五", "D2");
            QFAIL("a desk moved an operator to another department");
        } catch (const db::DbError& e) {
            QVERIFY2(hr::emp::saveError(e).contains(QStringLiteral("本机登录数据库的用户没有这项操作的权限")), qPrintable(e.message()));
        }
        QCOMPARE(adminRows(database, "select b.Emp_name, b.Dept_no, d.Emp_Name, d.Dept_No from BaseEmployee b "
                                     "join dict_employee d on d.Emp_Code = b.Emp_code where b.Emp_code = 'C7'"),
                 (QList<QStringList>{{"张四", "D1", "张四", "D1"}}));
        startAndLogIn(m_ways.owners, m_ways.adminPwd, m_boss);
        saveEmployee("张四", "D2");
        QCOMPARE(admin("select Dept_No from dict_employee where Emp_Code = 'C7'", database).toString(), QString("D2"));

        // a sale with its audit at each desk, the carry-over at the owner's computer
        startAndLogIn(m_ways.desks[0], m_ways.adminPwd, m_ways.roles[0]);
        seedShop();
        sellOneAndAHalf();
        startAndLogIn(m_ways.desks[1], m_ways.adminPwd, m_ways.roles[1]);
        sellOneAndAHalf();
        startAndLogIn(m_ways.owners, m_ways.adminPwd, m_boss);
        const QDate today = QDate::currentDate();
        const warehouse::StockAction a = warehouse::carryOver("01", "总仓", today.addDays(1 - today.day()), today,
                                                              {.code = "Admin", .name = "系统管理员"});
        QVERIFY2(a.done, qPrintable(a.message));
        // the closed month's bill is refused by the program in its words before the server would
        startAndLogIn(m_ways.desks[0], m_ways.adminPwd, m_ways.roles[0]);
        pos::Bill b{.orderdate = today, .storeNo = "01", .storeName = "总仓", .custNo = "S01", .custName = "一店",
                    .man = "Admin", .manName = "系统管理员"};
        b.lines = {pos::BillLine{.matno = "G1", .matname = "可乐", .zunit = "个", .unit = "个",
                                 .price = Fixed::fromString("9.99"), .num = Fixed(1), .cbprice = Fixed(3)}};
        b.tenders.cash = Fixed(10);
        b.fkMoney = Fixed::fromString("9.99");
        const pos::SavedAndAudited r = pos::saveAndAuditBill(b, QStringLiteral("Pos零售"));
        QCOMPARE(r.audited.message, QStringLiteral("该时间段仓库已经结转,需反结转！"));
        QCOMPARE(db::scalar("select count(*) from mat_xchumt where flag = '1' and orderdate = :d", {{"d", today}}).toInt(), 2);
        QCOMPARE(Fixed::fromVariant(db::scalar("select num from mat_kc where matno = 'G1'")), Fixed(7));
    }

    // What counts in a carried-over month's figures is held at the server, whoever writes: every
    // kind the stock reports count (the documents and the stock value adjustments) is under the
    // period lock. As each desk role: no adjustment is added, changed, moved or dropped inside the
    // closed month (changes of whom it is filed under, or of one held aside, stay free) and one
    // in a later month is posted; the program's posting files its adjustment in an open month at
    // a desk, and one into the closed month is refused with nothing left of it.
    void adjustmentsOfACarriedOverMonthAreRefused()
    {
        if (!qrtest::onPostgres()) QSKIP("needs a PostgreSQL server");
        makeWaysShop();
        if (QTest::currentTestFailed()) return;
        const QString database = m_ways.database;
        for (const warehouse::MoveSource& m : warehouse::moveSources()) {
            const QString head = m.headTable.toLower(), lines = m.lineTable.toLower();
            QVERIFY2(std::any_of(schema::periodLocked().cbegin(), schema::periodLocked().cend(),
                                 [&](const auto& h) { return h.first.toLower() == head; }),
                     qPrintable(head));
            for (const QString& t : {head, lines})
                QVERIFY2(admin("select count(*) from pg_trigger where tgrelid = cast(:v as regclass) and tgdeferrable "
                               "and tgname like 'tr\\_%\\_period'", database, t).toInt() == 1,
                         qPrintable(t));
        }

        admin("insert into Mat_KCTZmt(lsh, orderdate, storeno, flag) values ('TOLD', '2020-01-15', 'K1', '1'), "
              "('THELD', '2020-01-16', 'K1', '0'), ('TFEB', '2020-02-03', 'K1', '1')", database);
        admin("insert into Mat_KCTZdt(lsh, Matno, hsnum, num, price, almoney, flag) values "
              "('TOLD', 'GK', 0, 0, 3, 50, '1'), ('TFEB', 'GK', 0, 0, 3, 5, '1')", database);
        admin("insert into mat_kc(storeno, matno, num, price, alMoney) values ('K1', 'GK', 98, 3.3333, 326.66), "
              "('K1', 'GJ', 98, 3.3333, 326.66)", database);
        admin("insert into Mat_LLmt(lsh, orderdate, storeno, flag) values ('LJAN', '2020-01-20', 'K1', '1'), "
              "('LFEB', '2020-02-10', 'K1', '1')", database);
        admin("insert into Mat_LLdt(lsh, Matno, hsnum, num, almoney) values ('LJAN', 'GJ', 98, 98, 400), "
              "('LFEB', 'GK', 98, 98, 400)", database);
        // The carried-over month's own adjustment of goods a later receipt moves.
        admin("insert into Mat_KCTZmt(lsh, orderdate, storeno, flag) values ('AJAN', '2020-01-10', 'K1', '1')", database);
        admin("insert into Mat_KCTZdt(lsh, Matno, hsnum, num, price, almoney, flag) values ('AJAN', 'GM', 0, 0, 0, 0.01, '1')",
              database);
        admin("insert into mat_kc(storeno, matno, num, price, alMoney) values ('K1', 'GM', 1.5, 6.6667, 10)", database);
        admin("insert into Mat_RKmt(lsh, orderdate, storeno, flag) values ('RFEB', '2020-02-12', 'K1', '1')", database);
        admin("insert into Mat_RKdt(lsh, Matno, hsnum, num, almoney) values ('RFEB', 'GM', 3, 3, 9.99)", database);
        admin("insert into Mat_jzmt(lsh, StoreNo, BeginDate, EndDate, YF) values('JK', 'K1', '2020-01-01', '2020-01-31', '')",
              database);

        const QString line = "INSERT INTO mat_kctzdt(lsh, matno, hsnum, num, price, almoney, flag) VALUES ('%1', 'GK', 0, 0, 0, 1000, '1')";
        const auto both = [&](const QString& lsh, const QString& day) {
            return QStringList{"BEGIN", "INSERT INTO mat_kctzmt(lsh, orderdate, storeno, flag) VALUES ('" + lsh + "', '" + day
                                            + "', 'K1', '1')",
                               line.arg(lsh), "COMMIT"};
        };
        const QList<std::pair<QString, QStringList>> refused{
            {"a new one with its line, in one transaction", both("TNEW", "2020-01-15")},
            {"a line added", {line.arg("TOLD")}},
            {"its amount", {"UPDATE mat_kctzdt SET almoney = 1000 WHERE lsh = 'TOLD'"}},
            {"its line dropped", {"DELETE FROM mat_kctzdt WHERE lsh = 'TOLD'"}},
            {"it dropped", {"DELETE FROM mat_kctzmt WHERE lsh = 'TOLD'"}},
            {"its warehouse", {"UPDATE mat_kctzmt SET storeno = 'K2' WHERE lsh = 'TOLD'"}},
            {"moved out", {"UPDATE mat_kctzmt SET orderdate = '2020-02-15' WHERE lsh = 'TOLD'"}},
            {"held aside", {"UPDATE mat_kctzmt SET flag = '0' WHERE lsh = 'TOLD'"}},
            {"a held one counted", {"UPDATE mat_kctzmt SET flag = '1' WHERE lsh = 'THELD'"}},
            {"a later one moved in", {"UPDATE mat_kctzmt SET orderdate = '2020-01-31' WHERE lsh = 'TFEB'"}},
            {"a later line moved in", {"UPDATE mat_kctzdt SET lsh = 'TOLD' WHERE lsh = 'TFEB'"}},
            // an adjustment is filed where its posting filed it and holds what it held, whatever month
            {"filed under another document", {"UPDATE mat_kctzmt SET unlsh = 'X', untable = 'Mat_RKdt', srclsh = 'Y' WHERE lsh = 'TOLD'"}},
            {"a later amount rewritten", {"UPDATE mat_kctzdt SET almoney = almoney + 1 WHERE lsh = 'TFEB'"}},
        };
        const QStringList allowed{"UPDATE mat_kctzmt SET unlsh = '', untable = '', srclsh = '', srctable = '' WHERE lsh = 'TOLD'",
                                  "UPDATE mat_kctzmt SET remarks = 'x', flag = '0' WHERE lsh = 'THELD'"};
        for (const QString& role : m_ways.roles) {
            const QString password = "Pw_" + role;
            for (const auto& [what, sql] : refused)
                QVERIFY2(asDesk(database, role, password, sql) == "P0001", qPrintable(role + ": " + what));
            for (const QString& sql : allowed)
                QVERIFY2(asDesk(database, role, password, QStringList{sql}).isEmpty(), qPrintable(role + ": " + sql));
            const QString later = "TMAR" + QString::number(m_ways.roles.indexOf(role));
            QVERIFY2(asDesk(database, role, password, both(later, "2020-02-15")).isEmpty(), qPrintable(role));
        }
        QCOMPARE(adminRows(database, "select m.lsh, m.orderdate, m.storeno, m.flag, d.almoney from Mat_KCTZmt m "
                                     "join Mat_KCTZdt d on d.lsh = m.lsh where d.Matno = 'GK' order by m.lsh"),
                 (QList<QStringList>{{"TFEB", "2020-02-03", "K1", "1", "5"},
                                     {"TMAR0", "2020-02-15", "K1", "1", "1000"},
                                     {"TMAR1", "2020-02-15", "K1", "1", "1000"},
                                     {"TOLD", "2020-01-15", "K1", "1", "50"}}));

        // the program's posting at a desk
        startAndLogIn(m_ways.desks[0], m_ways.adminPwd, m_ways.roles[0]);
        const auto filed = [&](const QString& lsh) {
            return adminRows(database, "select m.orderdate, d.Matno, d.almoney from Mat_KCTZmt m join Mat_KCTZdt d "
                                       "on d.lsh = m.lsh where m.srclsh = :l", {{"l", lsh}});
        };
        QCOMPARE(proc::p_matKC_update("LFEB", "K1", "Mat_LLdt", -1), 1);
        QCOMPARE(filed("LFEB"), (QList<QStringList>{{"2020-02-10", "GK", "73.34"}}));
        QCOMPARE(proc::p_matKC_update("LFEB", "K1", "Mat_LLdt", 1), 1);
        QCOMPARE(filed("LFEB"), QList<QStringList>());
        // Audited, un-audited, audited and un-audited again: the last two put back what the one
        // before did, rewriting only the adjustments that one changed.
        const QString closedLine = "select ord, almoney from Mat_KCTZdt where lsh = 'AJAN'";
        const QList<QStringList> closedBefore = adminRows(database, closedLine);
        for (const int sllx : {1, -1, 1, -1}) try {
                QCOMPARE(proc::p_matKC_update("RFEB", "K1", "Mat_RKdt", sllx), 1);
            } catch (const db::DbError& e) {
                QFAIL(qPrintable(QString::number(sllx) + ": " + e.message()));
            }
        QCOMPARE(adminRows(database, closedLine), closedBefore);
        QCOMPARE(adminRows(database, "select num, alMoney from mat_kc where storeno = 'K1' and matno = 'GM'"),
                 (QList<QStringList>{{"1.5", "10"}}));
        try {
            proc::p_matKC_update("LJAN", "K1", "Mat_LLdt", -1);
            QFAIL("an adjustment was filed in the carried-over month");
        } catch (const db::DbError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("该时间段仓库已经结转,需反结转！")), qPrintable(e.message()));
        }
        QCOMPARE(filed("LJAN"), QList<QStringList>());
        QCOMPARE(adminRows(database, "select matno, num, alMoney from mat_kc where storeno = 'K1' and matno <> 'GM' order by matno"),
                 (QList<QStringList>{{"GJ", "98", "326.66"}, {"GK", "98", "326.66"}}));
    }

    // Each desk role holds on every object of the schema what the list beside it says; after an
    // upgrade that re-creates the views and meets a table the list does not name (made while an
    // older version gave new tables to the desks by default) they still do, and the new table is
    // the owner's alone.
    void deskRightsFollowTheListThroughAnUpgrade()
    {
        if (!qrtest::onPostgres()) QSKIP("needs a PostgreSQL server");
        makeWaysShop();
        if (QTest::currentTestFailed()) return;
        const QString database = m_ways.database;
        for (const QString& role : m_ways.roles) QCOMPARE(rightsAgainstTheList(database, role), QStringList());

        for (const QString& role : m_ways.roles)
            for (const char* kind : {"TABLES", "SEQUENCES"})
                admin(QString("ALTER DEFAULT PRIVILEGES FOR ROLE %1 IN SCHEMA public GRANT ALL ON %2 TO %3")
                          .arg(m_boss, QLatin1String(kind), role), database);
        admin("SET ROLE " + m_boss, database);
        admin("CREATE TABLE qr_later (id integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, x text)", database);
        admin("RESET ROLE", database);
        // as a database made before PostgreSQL 15 has it
        admin("GRANT CREATE ON SCHEMA public TO PUBLIC", database);
        QVERIFY(!rightsAgainstTheList(database, m_ways.roles[0]).isEmpty());
        QVERIFY(rightsAgainstTheList(database, m_ways.roles[0]).contains("schema public: CREATE held"));
        const int current = schema::currentVersion();
        admin("delete from qr_schema", database);
        admin(QString("insert into qr_schema(version) values(%1)").arg(current - 1), database);
        admin("drop view v_Modules cascade", database);
        const Run upgrade = run(m_ways.owners, {"--check-start"}, childEnvironment());
        QVERIFY2(upgrade.finished && upgrade.exitCode == 0, qPrintable(upgrade.err));
        QCOMPARE(admin("select max(version) from qr_schema", database).toInt(), current);
        for (const QString& role : m_ways.roles)
            QCOMPARE(rightsAgainstTheList(database, role), QStringList{"table qr_later is not in the list"});
        admin("DROP TABLE qr_later", database);
    }

    // Nothing a desk sends or may read proves a password a second time: a login's and a change's
    // statements, read from pg_stat_activity with the same desk role, are refused when replayed
    // (by that session, by another, after a challenge of its own), and so is an answer whose
    // challenge a rollback would take back. Wrong guesses are counted and logged at the server
    // and refused after a few; card passwords likewise, the card locked until its password is
    // set anew. A role the shop never made neither connects nor runs the functions.
    void passwordsAreProvenOnceAtTheServer()
    {
        if (!qrtest::onPostgres()) QSKIP("needs a PostgreSQL server");
        const QString database = m_tag + "_proof";
        const QString till = m_tag + "_ptill", stranger = m_tag + "_stranger";
        QProcessEnvironment env = childEnvironment(m_ownerPwd);
        env.insert("QR_DESK_PASSWORD", "Till#0");
        const QString owners = newDesk();
        const Run init = run(owners, {"--init-server", "--allow-plain-link", serverAddress(), database, m_boss, till + "0"}, env);
        QVERIFY2(init.finished && init.exitCode == 0, qPrintable(init.err + init.out));
        const QString adminPwd =
            init.out.section("The first operator \"Admin\" has the password: ", 1).section('\n', 0, 0).trimmed();
        env.insert("QR_DESK_PASSWORD", "Pw_" + till);
        const QString desk = newDesk();
        const Run join = run(desk, {"--join-server", "--allow-plain-link", serverAddress(), database, m_boss, till}, env);
        QVERIFY2(join.finished && join.exitCode == 0, qPrintable(join.err + join.out));
        admin("insert into dict_employee(Emp_Code,Emp_Name,Emp_Pwd,static,counterno) values('C1','收银员',:v,'0','')",
              database, pwd::hash("Old#9"));
        admin("insert into Vip_Cardinfo(card_id, stype, static, cd_name, Pwdflag, Card_pwd) "
              "values('V9', '1', '2', '卡主', '1', :v)", database, pwd::hash("1234"));

        // A role the shop never made: no connection; given one, no function.
        admin("CREATE ROLE " + stranger + " LOGIN PASSWORD 'Stranger#1'");
        QVERIFY(asDesk(database, stranger, "Stranger#1", "select 1").first.startsWith("no login"));
        admin("GRANT CONNECT ON DATABASE " + database + " TO " + stranger);
        for (const QString& call : {QString("select * from qr_pwd_challenge('Admin', 'x')"),
                                    QString("select qr_pwd_answer('Admin', '00')"), QString("select qr_pwd_check('Admin')"),
                                    QString("select qr_pwd_change('Admin', '00')"),
                                    QString("select * from qr_card_challenge('V9', 'x')"),
                                    QString("select qr_card_answer('V9', '00')"), QString("select qr_card_check('V9')"),
                                    QString("select qr_card_has_pwd('V9')"), QString("select qr_card_pwd_move('V9', 'V8')"),
                                    QString("select qr_pwd_set_key()")})
            QVERIFY2(asDesk(database, stranger, "Stranger#1", call).first == "42501", qPrintable(call));
        admin("REVOKE CONNECT ON DATABASE " + database + " FROM " + stranger);
        // What the server keeps for the proofs, and the cards' hashes, no desk reads or writes.
        for (const QString& sql : {QString("select * from qr_pwd_try"), QString("select * from qr_pwd_count"),
                                   QString("delete from qr_pwd_count"), QString("select * from qr_pwd_setkey"),
                                   QString("select nextval('qr_pwd_try_id_seq')"),
                                   QString("select Card_pwd from Vip_Cardinfo"), QString("select qr_hmac('a', 'b')"),
                                   QString("select * from qr_pwd_ask('E', 'Admin', 'x')"),
                                   QString("select * from qr_pwd_told('E', 'Admin')")})
            QVERIFY2(asDesk(database, till, "Pw_" + till, sql).first == "42501", qPrintable(sql));
        QVERIFY(asDesk(database, till, "Pw_" + till, "select * from v_Vip_Cardinfo").first.isEmpty());
        QCOMPARE(asDesk(database, till, "Pw_" + till, "select Card_pwd from v_Vip_Cardinfo").first, QString("42703"));

        // The desk logs Admin in; a second session of the same role reads what it sent.
        startAndLogIn(desk, adminPwd, till);
        const QString pid = db::scalar("select pg_backend_pid()").toString();
        QSqlDatabase spy = QSqlDatabase::addDatabase("QPSQL", "spy");
        spy.setHostName(m_server.host);
        spy.setPort(m_server.port);
        spy.setUserName(till);
        spy.setPassword("Pw_" + till);
        spy.setDatabaseName(database);
        QVERIFY2(spy.open(), qPrintable(spy.lastError().text()));
        auto closeSpy = qScopeGuard([&] {
            spy.close();
            spy = QSqlDatabase();
            QSqlDatabase::removeDatabase("spy");
        });
        // Every statement the desk sent that reached the proofs' tables while act ran, as a second
        // session of the desk's role reads it: the test's own connection holds those tables, and
        // lets each statement on once the watcher has seen it waiting.
        const auto sentDuring = [&](const std::function<void()>& act) {
            const auto open = [&](const QString& name, const QString& user, const QString& password) {
                QSqlDatabase d = QSqlDatabase::addDatabase("QPSQL", name);
                d.setHostName(m_server.host);
                d.setPort(m_server.port);
                d.setUserName(user);
                d.setPassword(password);
                d.setDatabaseName(database);
                d.open();
                return d;
            };
            // Two holders take turns: the next one asks for the tables while the statement seen
            // waits, so that it comes right after that statement and before the desk's next.
            struct Holder {
                std::thread thread;
                QSemaphore take, give;
                std::atomic<bool> stop{false};
                std::atomic<int> pid{0};
            };
            Holder holders[2];
            for (int i = 0; i < 2; ++i)
                holders[i].thread = std::thread([&, i] {
                    Holder& h = holders[i];
                    {
                        QSqlDatabase d = open("holder" + QString::number(i), m_server.user, m_server.password);
                        QSqlQuery q(d);
                        q.exec("select pg_backend_pid()");
                        h.pid = q.next() ? q.value(0).toInt() : -1;
                        // Where a holder and the desk wait on each other, the holder finds it first
                        // and gives way; it asks again, never the desk.
                        q.exec("SET deadlock_timeout = '10ms'");
                        for (;;) {
                            h.take.acquire();
                            if (h.stop) break;
                            while (!q.exec("BEGIN; LOCK TABLE qr_pwd_try, qr_pwd_setkey IN ACCESS EXCLUSIVE MODE")) {
                                q.exec("ROLLBACK");
                                if (h.stop || h.give.available() > 0) break;
                                QThread::msleep(2);
                            }
                            h.give.acquire();
                            q.exec("COMMIT");
                        }
                        q.finish();
                        d.close();
                    }
                    QSqlDatabase::removeDatabase("holder" + QString::number(i));
                });
            QStringList seen;
            QSemaphore ready;
            std::atomic<bool> done{false};
            std::thread watcher([&] {
                {
                    QSqlDatabase watch = open("watch", till, "Pw_" + till);
                    QSqlDatabase sees = open("sees", m_server.user, m_server.password);
                    QSqlQuery q(watch), w(sees);
                    const auto waiting = [&](int p) {
                        return w.exec("select 1 from pg_stat_activity where pid = " + QString::number(p)
                                      + " and wait_event_type = 'Lock'") && w.next();
                    };
                    const auto holding = [&](int p) {
                        return w.exec("select 1 from pg_locks where pid = " + QString::number(p)
                                      + " and granted and mode = 'AccessExclusiveLock' and relation = 'qr_pwd_try'::regclass")
                            && w.next();
                    };
                    while (holders[0].pid == 0 || holders[1].pid == 0) QThread::msleep(2);
                    int current = 0;
                    holders[current].take.release();
                    while (!holding(holders[current].pid)) QThread::msleep(2);
                    ready.release();
                    // The desk's statement is let on whenever the current holder is what it waits
                    // for: a statement that needs the second table after the first waits twice.
                    const auto heldBy = [&](int p) {
                        return w.exec("select 1 where " + QString::number(p) + " = any(pg_blocking_pids(" + pid + "))") && w.next();
                    };
                    QSet<QString> starts;
                    while (!done) {
                        if (q.exec("select query, query_start::text from pg_stat_activity where pid = " + pid
                                   + " and state = 'active' and wait_event_type = 'Lock'")
                            && q.next() && heldBy(holders[current].pid)) {
                            if (!starts.contains(q.value(1).toString())) {
                                starts << q.value(1).toString();
                                seen << q.value(0).toString();
                            }
                            const int next = 1 - current;
                            holders[next].take.release();
                            while (!done && !waiting(holders[next].pid) && !holding(holders[next].pid)) QThread::msleep(1);
                            holders[current].give.release();
                            current = next;
                        } else {
                            QThread::msleep(2);
                        }
                    }
                    holders[current].give.release();
                    q.finish();
                    w.finish();
                    watch.close();
                    sees.close();
                }
                QSqlDatabase::removeDatabase("watch");
                QSqlDatabase::removeDatabase("sees");
            });
            ready.acquire();
            // A statement of act that fails (a lock given up, a deadlock with a holder) must end
            // the test with its words, never leave the threads running.
            try {
                act();
            } catch (const std::exception& e) {
                seen << QStringLiteral("!threw: ") + QString::fromUtf8(e.what());
            }
            done = true;
            watcher.join();
            for (Holder& h : holders) {
                h.stop = true;
                h.take.release();
                h.thread.join();
            }
            return seen;
        };
        const auto onSpy = [&](const QString& sql) {
            QSqlQuery q(spy);
            if (!q.exec(sql)) return QVariant(q.lastError().nativeErrorCode());
            return q.next() ? q.value(0) : QVariant();
        };
        // the values the statements carried, in quotes
        const auto quoted = [](const QStringList& statements) {
            QStringList out;
            static const QRegularExpression value("'([^']*)'");
            for (const QString& statement : statements)
                for (auto it = value.globalMatch(statement); it.hasNext();) out << it.next().captured(1);
            out.removeDuplicates();
            return out;
        };
        // Each value replayed by the spy into every password function, after challenges of its
        // own: none proves, none changes a password.
        const auto provesNothing = [&](const QStringList& values, const QString& code, const QString& card) {
            const QString adminStored = admin("select Emp_Pwd from dict_employee where Emp_Code = 'Admin'", database).toString();
            // the spy's tries are its role's: forgotten before each value, so that every one is tried
            const auto asked = [&](const QString& function, const QString& who) {
                return !onSpy("select nonce from " + function + "('" + who + "', 'spy')").toString().isEmpty();
            };
            for (const QString& v : values) {
                admin("delete from qr_pwd_count", database);
                admin("delete from qr_pwd_try", database);
                const QString q = QString(v).replace('\'', "''");
                for (const QString& who : {code, QString("Admin")}) {
                    if (!asked("qr_pwd_challenge", who)) return "no challenge for " + who;
                    onSpy("select qr_pwd_answer('" + who + "', '" + q + "')");
                    if (onSpy("select qr_pwd_check('" + who + "')").toBool()) return "proves " + who + ": " + v;
                    if (!asked("qr_pwd_challenge", who)) return "no challenge for " + who;
                    onSpy("select qr_pwd_answer('" + who + "', '" + q + "')");
                    if (onSpy("select qr_pwd_change('" + who + "', '" + q + "')").toBool()) return "changes " + who + ": " + v;
                }
                if (!asked("qr_card_challenge", card)) return "no challenge for " + card;
                onSpy("select qr_card_answer('" + card + "', '" + q + "')");
                if (onSpy("select qr_card_check('" + card + "')").toBool()) return "proves " + card + ": " + v;
                if (v.size() >= 16 && (adminStored.contains(v) || v.contains(adminStored.section('$', -1))))
                    return "carries Admin's string: " + v;
            }
            admin("delete from qr_pwd_count", database);
            admin("delete from qr_pwd_try", database);
            return QString();
        };
        const QString adminHash = admin("select Emp_Pwd from dict_employee where Emp_Code = 'Admin'", database).toString();
        const QString adminKey = adminHash.section('$', -1);

        // A login may be asked again when the turn-taking caught fewer of its statements than it
        // sends (a loaded machine); what is caught must still prove nothing.
        QStringList login;
        for (int tries = 0; tries < 3 && login.size() < 3; ++tries)
            login = sentDuring([&] { QVERIFY(!proc::matchingPasswordHash("Admin", adminPwd).isEmpty()); });
        QVERIFY2(!login.join('\n').contains("!threw: "), qPrintable(login.join('\n')));
        QVERIFY2(login.size() >= 3, qPrintable(login.join('\n')));   // the challenge, the answer, the verdict
        QVERIFY2(!login.join('\n').contains(adminKey), qPrintable(login.join('\n')));
        QString fault = provesNothing(quoted(login), "C1", "V9");
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QCOMPARE(admin("select Emp_Pwd from dict_employee where Emp_Code = 'Admin'", database).toString(), adminHash);

        // The cashier's own change at the desk; what it sent opens nothing either.
        QVERIFY(!admin::changePassword("C1", "Old#8", "New#1").changed);
        const QStringList change = sentDuring([] { QVERIFY(admin::changePassword("C1", "Old#9", "New#1").changed); });
        QVERIFY2(!change.join('\n').contains("!threw: "), qPrintable(change.join('\n')));
        const QString c1Hash = admin("select Emp_Pwd from dict_employee where Emp_Code = 'C1'", database).toString();
        QVERIFY(pwd::verify(c1Hash, "New#1"));
        QVERIFY2(!change.join('\n').contains(c1Hash.section('$', -1)), qPrintable(change.join('\n')));
        fault = provesNothing(quoted(change), "C1", "V9");
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QCOMPARE(admin("select Emp_Pwd from dict_employee where Emp_Code = 'C1'", database).toString(), c1Hash);
        QVERIFY(!proc::matchingPasswordHash("C1", "New#1").isEmpty());
        QVERIFY(proc::matchingPasswordHash("C1", "Old#9").isEmpty());

        // A PIN set at the desk in the member data: the statement carries it masked for this
        // session alone; the server stores the string that checks it.
        admin("insert into Vip_Lb(Lb, LbName) values('01', '金卡')", database);
        admin("update Vip_Cardinfo set Lb = '01' where card_id = 'V9'", database);
        const int ord = admin("select ord from Vip_Cardinfo where card_id = 'V9'", database).toInt();
        const QStringList pinSet = sentDuring([&] {
            vip::memberdata::Form f{.ord = ord, .cardId = "V9", .cdName = "卡主", .kind = "1", .lb = "01", .lbName = "金卡", .discount = "100",
                                    .tel = "13900000009", .sex = "男", .birthday = "1990-01-01", .withPassword = true,
                                    .password = "2468", .hasStoredPassword = true};
            const auto refused = vip::memberdata::save(f, QStringLiteral("VIP会员资料"));
            QVERIFY2(!refused, qPrintable(refused ? refused->message : QString()));
        });
        QVERIFY2(!pinSet.join('\n').contains("!threw: "), qPrintable(pinSet.join('\n')));
        const QString v9Hash = admin("select Card_pwd from Vip_Cardinfo where card_id = 'V9'", database).toString();
        QVERIFY(pwd::verify(v9Hash, "2468"));
        QVERIFY2(pinSet.join('\n').contains("$qrset$"), qPrintable(pinSet.join('\n')));
        QVERIFY2(!pinSet.join('\n').contains(v9Hash.section('$', -1)), qPrintable(pinSet.join('\n')));
        fault = provesNothing(quoted(pinSet), "C1", "V9");
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        // the masked string written again by another session of the role is refused: no desk writes
        // the column, and the server's function takes it from the session it was masked for alone
        for (const QString& v : quoted(pinSet))
            if (v.startsWith("$qrset$")) {
                QCOMPARE(onSpy("update Vip_Cardinfo set Card_pwd = '" + v + "' where card_id = 'V9'").toString(), QString("42501"));
                QCOMPARE(onSpy("select qr_card_pwd_set('V9', '" + v + "')").toString(), QString("22023"));
            }
        QCOMPARE(admin("select Card_pwd from Vip_Cardinfo where card_id = 'V9'", database).toString(), v9Hash);
        QVERIFY(core::cardpwd::check("V9", "2468"));

        // What the desk keeps of the logged-in operator checks the password here and proves
        // nothing at the server, nor does any of its memory hold the key the password derives.
        for (const QString& kept : {core::session().CurrUser.Emp_Pwd, core::session().LoginUser.Emp_Pwd}) {
            QVERIFY(pwd::verify(kept, adminPwd));
            QVERIFY(pwd::saltPart(kept) != pwd::saltPart(adminHash));
            fault = provesNothing({kept, kept.section('$', -1)}, "Admin", "V9");
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
            const QSqlRecord c = db::records("select salt, nonce from qr_pwd_challenge('Admin', 'test')").value(0);
            QByteArray tail = QByteArray::fromHex(kept.section('$', -1).toLatin1());
            db::scalar("select qr_pwd_answer('Admin', :p)",
                       {{"p", pwd::proof(tail, QByteArray::fromHex(db::text(c.value(1)).toLatin1()))}});
            QCOMPARE(db::scalar("select qr_pwd_check('Admin')").toBool(), false);
        }
        {
            QByteArray key = pwd::derivedKey(pwd::saltPart(adminHash), adminPwd);
            QVERIFY(!key.isEmpty());
            const QStringList found = qrtest::memoryHolding({key, key.toHex(), key.toBase64(QByteArray::OmitTrailingEquals)});
            QVERIFY2(found.isEmpty(), qPrintable(found.join(", ")));
            pwd::forget(key);
        }
        QVERIFY(!proc::matchingPasswordHash("Admin", adminPwd).isEmpty());
        admin("delete from qr_pwd_count", database);

        // An answer whose challenge is not yet kept, or that a rollback would take back.
        const auto challenge = [&](const QString& code) {
            const QSqlRecord r = db::records("select salt, nonce from qr_pwd_challenge(:c, 'test')", {{"c", code}}).value(0);
            return pwd::proof(pwd::derivedKey(db::text(r.value(0)), "New#1"),
                              QByteArray::fromHex(db::text(r.value(1)).toLatin1()));
        };
        {
            db::Transaction t;
            const QString right = challenge("C1");
            QCOMPARE(db::scalar("select qr_pwd_answer('C1', :p)", {{"p", right}}).toBool(), false);
            QCOMPARE(db::scalar("select qr_pwd_check('C1')").toBool(), false);
        }
        const QString right = challenge("C1");
        {
            db::Transaction t;
            QCOMPARE(db::scalar("select qr_pwd_answer('C1', :p)", {{"p", right}}).toBool(), true);
            QCOMPARE(db::scalar("select qr_pwd_check('C1')").toBool(), false);
        }
        QCOMPARE(db::scalar("select qr_pwd_answer('C1', :p)", {{"p", right}}).toBool(), true);
        QCOMPARE(db::scalar("select qr_pwd_check('C1')").toBool(), true);
        QCOMPARE(db::scalar("select qr_pwd_check('C1')").toBool(), false);
        QCOMPARE(challenge("C1").isEmpty(), false);

        // A card: right, three wrong, then locked even for the right one until set anew.
        QString refusal;
        QVERIFY(core::cardpwd::check("V9", "2468", &refusal));
        for (int i = 0; i < 3; ++i) QVERIFY(!core::cardpwd::check("V9", "000" + QString::number(i), &refusal));
        QVERIFY(refusal.isEmpty());
        QVERIFY(!core::cardpwd::check("V9", "2468", &refusal));
        QVERIFY2(refusal.contains(QStringLiteral("锁定")), qPrintable(refusal));
        QCOMPARE(admin("select count(*) from T_Operlog where Emp_code = 'V9' and Oper = '卡密码错误' and Formname = '会员密码'", database)
                     .toInt(),
                 3);
        QVERIFY(core::cardpwd::isSet("V9"));
        QVERIFY(proc::setCardPassword(db::On(), "V9", core::cardpwd::store("5678")));
        QVERIFY(core::cardpwd::check("V9", "5678"));

        // Forty wrong guesses in a row: six are tried, the others refused; each one logged
        // with the server's time. Then the right password waits as well.
        QVERIFY(!proc::matchingPasswordHash("Admin", adminPwd).isEmpty());
        const QDateTime before = admin("select LOCALTIMESTAMP(0)", database).toDateTime();
        int wrong = 0, refused = 0;
        for (int i = 0; i < 40; ++i) {
            const proc::PasswordTry t = proc::tryOperatorPassword("Admin", "guess" + QString::number(i), "猜测");
            if (t.outcome == proc::PasswordTry::Wrong) ++wrong;
            if (t.outcome == proc::PasswordTry::Refused) {
                ++refused;
                QVERIFY(t.waitSeconds > 0 && t.failures == 6);
            }
        }
        QCOMPARE(wrong, 6);
        QCOMPARE(refused, 34);
        QCOMPARE(admin("select count(*) from T_Operlog where Emp_code = 'Admin' and Formname = '猜测' and dt >= '"
                           + before.toString("yyyy-MM-dd HH:mm:ss") + "'", database).toInt(), 40);
        QCOMPARE(proc::tryOperatorPassword("Admin", adminPwd, "猜测").outcome, proc::PasswordTry::Refused);
        // the program takes up the server's count
        core::guesses::reset();
        const core::guesses::Try t = core::guesses::tryOperator(QStringLiteral("您已经加锁"), "Admin", adminPwd);
        QCOMPARE(t.refusal.section(',', 0, 0), QStringLiteral("密码已经连续输错 6 次"));
        core::guesses::reset();
    }

    // What a desk can do with its own role and psql: a guess costs a try that no rollback, lock
    // release or second session takes back; the count goes with the secret whatever card asks
    // for it; and a desk's guessing shuts no door but its own.
    void aGuessCostsATryWhateverTheDeskDoes()
    {
        if (!qrtest::onPostgres()) QSKIP("needs a PostgreSQL server");
        const Guess g = makeGuessShop();
        QVERIFY(!g.adminPwd.isEmpty());
        const QString& database = g.database;
        admin("insert into dict_employee(Emp_Code,Emp_Name,Emp_Pwd,static,counterno) values('0002','收银员',:v,'0','')",
              database, pwd::hash("Right#2"));
        for (int i = 1; i <= 40; ++i)
            admin(QString("insert into Vip_Cardinfo(card_id, stype, static, cd_name, Pwdflag, Card_pwd) "
                          "values('C%1', '1', '2', '卡主', '1', :v)").arg(i, 4, 10, QChar('0')),
                  database, pwd::hash(QString::number(400 + i)));
        const auto tries = [&](const QString& role, const QString& kind) {
            return admin("select coalesce(sum(tries), 0) from qr_pwd_count where asker = :v and kind = '" + kind + "'",
                         database, role).toInt();
        };
        const QString desk1 = g.roles[0], desk2 = g.roles[1];
        Psql a("guess_a", m_server, database, desk1, "Pw_" + desk1), b("guess_b", m_server, database, desk1, "Pw_" + desk1),
            other("guess_other", m_server, database, desk2, "Pw_" + desk2);

        // One challenge, answers inside transactions taken back with every lock released: the
        // right password among them is told nothing, and one try is counted.
        QSqlRecord c = a.row("select salt, nonce from qr_pwd_challenge('0002', 'x')");
        QVERIFY(!c.value("nonce").toString().isEmpty());
        for (const QString& guess : {"w1", "w2", "Right#2", "w3"}) {
            a.one("BEGIN");
            QCOMPARE(a.one("select qr_pwd_answer('0002', '" + answerFor(c, guess) + "')").toBool(), true);
            QCOMPARE(a.one("select qr_pwd_check('0002')").toBool(), false);
            QCOMPARE(a.one("select qr_pwd_change('0002', '" + pwd::hash("Mine#1") + "')").toBool(), false);
            a.one("ROLLBACK");
            a.one("select pg_advisory_unlock_all()");
        }
        QCOMPARE(tries(desk1, "E"), 1);
        // a kept answer is told once; the challenge takes no second one, nor does another session
        QCOMPARE(a.one("select qr_pwd_answer('0002', '" + answerFor(c, "w4") + "')").toBool(), true);
        QCOMPARE(b.one("select qr_pwd_check('0002')").toBool(), false);
        QCOMPARE(a.one("select qr_pwd_check('0002')").toBool(), false);
        QCOMPARE(a.one("select qr_pwd_answer('0002', '" + answerFor(c, "Right#2") + "')").toBool(), false);
        QCOMPARE(a.one("select qr_pwd_check('0002')").toBool(), false);
        QCOMPARE(b.one("select qr_pwd_answer('0002', '" + answerFor(c, "Right#2") + "')").toBool(), false);
        // a challenge taken back takes no answer
        a.one("BEGIN");
        c = a.row("select salt, nonce from qr_pwd_challenge('0002', 'x')");
        QCOMPARE(a.one("select qr_pwd_answer('0002', '" + answerFor(c, "Right#2") + "')").toBool(), false);
        a.one("ROLLBACK");
        QCOMPARE(a.one("select qr_pwd_answer('0002', '" + answerFor(c, "Right#2") + "')").toBool(), false);
        QCOMPARE(a.one("select qr_pwd_check('0002')").toBool(), false);
        QCOMPARE(tries(desk1, "E"), 1);
        // nor does a session that asks in another isolation, where it would not see the others' tries
        a.one("BEGIN ISOLATION LEVEL REPEATABLE READ");
        QVERIFY(a.row("select nonce from qr_pwd_challenge('0002', 'x')").isEmpty());
        QCOMPARE(a.state, QString("25001"));
        a.one("ROLLBACK");

        // Two sessions of the role asking at once share its count: six tries in all, then both wait.
        int granted = 0;
        {
            std::atomic<int> n{0};
            std::vector<std::thread> askers;
            for (int t = 0; t < 2; ++t)
                askers.emplace_back([&, t] {
                    Psql s("guess_t" + QString::number(t), m_server, database, desk1, "Pw_" + desk1);
                    for (int i = 0; i < 8; ++i)
                        if (!s.row("select nonce from qr_pwd_challenge('0002', 'x')").value(0).toString().isEmpty()) ++n;
                });
            for (std::thread& t : askers) t.join();
            granted = n;
        }
        QCOMPARE(granted, 5);
        QCOMPARE(tries(desk1, "E"), 6);
        QVERIFY(a.row("select wait from qr_pwd_challenge('0002', 'x')").value(0).toInt() > 0);
        // The owner at another desk is not held: the right password proves there at once.
        c = other.row("select salt, nonce, wait from qr_pwd_challenge('0002', 'y')");
        QCOMPARE(c.value("wait").toInt(), 0);
        QCOMPARE(other.one("select qr_pwd_answer('0002', '" + answerFor(c, "Right#2") + "')").toBool(), true);
        QCOMPARE(other.one("select qr_pwd_check('0002')").toBool(), true);
        QCOMPARE(tries(desk2, "E"), 0);
        QVERIFY(a.row("select wait from qr_pwd_challenge('0002', 'x')").value(0).toInt() > 0);

        // A card copied by the desk: the string goes with its count, and the old card answers no more.
        const auto cardTry = [](Psql& s, const QString& card, const QString& pin) {
            const QSqlRecord r = s.row("select salt, nonce, wait from qr_card_challenge('" + card + "', 'x')");
            if (r.value("wait").toInt() != 0) return QString("wait %1").arg(r.value("wait").toInt());
            if (r.value("salt").toString().isEmpty()) return QString("no password");
            s.one("select qr_card_answer('" + card + "', '" + answerFor(r, pin) + "')");
            return s.one("select qr_card_check('" + card + "')").toBool() ? QString("right") : QString("wrong");
        };
        QCOMPARE(cardTry(a, "C0001", "0000"), QString("wrong"));
        QCOMPARE(cardTry(a, "C0001", "0001"), QString("wrong"));
        // No desk copies a card to take its PIN: no card it makes names a replaced card, and the
        // PIN moves only with a replacement (here the owner's).
        a.one("insert into vip_cardinfo(card_id, stype, static, cd_name, Pwdflag, lsCard_id) "
              "values('C9001', '1', '2', '复制', '1', 'C0001')");
        QCOMPARE(a.state, QString("42501"));
        a.one("select qr_card_pwd_move('C0001', 'C9001')");
        QCOMPARE(a.state, QString("42501"));
        const auto replaced = [&](const QString& old, const QString& fresh) {
            admin("update vip_cardinfo set static = '3' where card_id = :v", database, old);
            admin("insert into vip_cardinfo(card_id, stype, static, cd_name) values(:v, '1', '0', '复制')", database, fresh);
            return admin("select qr_card_replace('" + old + "', '" + fresh + "')", database).toBool();
        };
        QVERIFY(replaced("C0001", "C9001"));
        QCOMPARE(cardTry(a, "C0001", "401"), QString("no password"));
        QCOMPARE(cardTry(a, "C9001", "0002"), QString("wrong"));
        QCOMPARE(cardTry(a, "C9001", "401"), QString("wait -1"));
        QVERIFY(replaced("C9001", "C9002"));
        QCOMPARE(cardTry(a, "C9002", "401"), QString("wait -1"));
        QCOMPARE(cardTry(other, "C9002", "401"), QString("right"));

        // One statement over every card: the role's tries are bounded across all secrets, and
        // the cards it did not reach stay open to it; the other desk's cards all answer.
        for (int i = 0; i < 3; ++i)
            other.one("select count(*) from vip_cardinfo v, lateral qr_card_challenge(v.card_id, 'dos') x");
        const int unproven = admin("select count(*) from qr_pwd_try where asker = :v and not proven", database, desk2).toInt();
        QVERIFY2(unproven <= 20, qPrintable(QString::number(unproven)));
        QVERIFY(admin("select count(*) from qr_pwd_count where asker = :v and kind = 'C' and tries >= 3", database, desk2)
                    .toInt() <= 6);
        QCOMPARE(cardTry(a, "C0040", "440"), QString("right"));
        QCOMPARE(cardTry(a, "C0039", "439"), QString("right"));

        // The log's numbers are the server's: a wide column, a sequence no desk draws from.
        QCOMPARE(admin("select data_type from information_schema.columns where table_name = 't_operlog' "
                       "and column_name = 'ord'", database).toString(), QString("bigint"));
        const QString seq = admin("select pg_get_serial_sequence('t_operlog', 'ord')", database).toString();
        for (Psql* s : {&a, &other}) {
            s->one("select nextval('" + seq + "')");
            QCOMPARE(s->state, QString("42501"));
            s->one("select setval('" + seq + "', 2147483647)");
            QCOMPARE(s->state, QString("42501"));
            s->one("insert into t_operlog(ord, Oper, Formname) values (9223372036854775000, '修改', 'far')");
            QVERIFY2(s->state.isEmpty(), qPrintable(s->state));
        }
        QCOMPARE(admin("select count(*) from t_operlog where formname = 'far' and ord < 2147483647", database).toInt(), 2);

        // The program's own login at the first desk still works for an operator it did not guess.
        startAndLogIn(g.desks[0], g.adminPwd, desk1);
        db::close();
    }

    // A user that may not create databases installs into an empty one the administrator made
    // for it.
    void initUsesAnEmptyDatabaseMadeBeforehand()
    {
        if (!qrtest::onPostgres()) QSKIP("needs a PostgreSQL server");
        const QString database = m_tag + "_made";
        admin("CREATE DATABASE " + database + " OWNER " + m_clerk);
        const QString desk = newDesk();
        QProcessEnvironment env = childEnvironment(m_clerkPwd);
        env.insert("QR_ADMIN_PASSWORD", "Made#1");
        const Run r = run(desk, {"--init-server", "--allow-plain-link", serverAddress(), database, m_clerk}, env);
        QVERIFY2(r.finished && r.exitCode == 0, qPrintable(r.err));
        QVERIFY(!r.out.contains("The first operator"));
        startAndLogIn(desk, "Made#1", m_clerk);
    }

    // Each refusal says what went wrong, writes no data.dat and creates no database.
    void setUpFailuresWriteNothing_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        if (!qrtest::onPostgres()) return;
        const QString unreachable = "127.0.0.1:" + QString::number(freePort());
        const QString here = serverAddress();
        const QString refused = m_tag + "_refused", other = m_tag + "_other", empty = m_tag + "_empty";
        const QString wrongPassword = "用户名或密码错误: 服务器 " + here + " 拒绝了用户 " + m_owner + " 的登录！";
        const QString otherProgram = "数据库 " + other + " 中有其他程序的表,不是本系统的数据库,没有做任何修改！";
        QTest::newRow("init: server not reachable")
            << "--init-server" << unreachable << refused << m_owner << m_ownerPwd
            << "无法连接到服务器 " + unreachable + ",请检查服务器地址、端口和网络,以及服务器是否已启动！";
        QTest::newRow("init: wrong password") << "--init-server" << here << refused << m_owner << "wrong" << wrongPassword;
        QTest::newRow("init: no right to create a database")
            << "--init-server" << here << refused << m_clerk << m_clerkPwd
            << "用户 " + m_clerk + " 没有建立数据库的权限: 请由数据库管理员建立数据库 " + refused +
                   " 并交给该用户,或给该用户 CREATEDB 权限！";
        QTest::newRow("init: another program's database") << "--init-server" << here << other << m_owner << m_ownerPwd << otherProgram;
        QTest::newRow("init: name that is no identifier")
            << "--init-server" << here << refused + "; select 1" << m_owner << m_ownerPwd
            << "数据库名 " + refused + "; select 1 不可用: 只能由字母、数字和下划线组成,以字母或下划线开头,最多63个字符！";
        QTest::newRow("join: wrong password") << "--join-server" << here << other << m_owner << "wrong" << wrongPassword;
        QTest::newRow("join: another program's database") << "--join-server" << here << other << m_owner << m_ownerPwd << otherProgram;
        QTest::newRow("join: empty database")
            << "--join-server" << here << empty << m_owner << m_ownerPwd
            << "数据库 " + empty + " 是空的,请先用 --init-server 建立本系统的表！";
        QTest::newRow("join: no such database")
            << "--join-server" << here << refused << m_owner << m_ownerPwd
            << "服务器上没有数据库 " + refused + ",请先用 --init-server 建立！";

        const QString limit = "服务器 " + here + " 拒绝了用户 " + m_full +
                              " 的连接: 该用户(或整个服务器)的连接数已达上限,请关闭不用的连接,或由数据库管理员提高上限！";
        QTest::newRow("init: role at its connection limit") << "--init-server" << here << refused << m_full << m_otherPwd << limit;
        QTest::newRow("join: role at its connection limit") << "--join-server" << here << other << m_full << m_otherPwd << limit;
        const QString elsewhere = "127.0.0.1:" + QString::number(m_otherProgram->port());
        const QString notPostgres = "服务器 " + elsewhere + " 上应答的不是 PostgreSQL 数据库服务器,这个端口可能被其他程序占用,请检查端口！";
        QTest::newRow("init: another program on the port") << "--init-server" << elsewhere << refused << m_owner << m_ownerPwd << notPostgres;
        QTest::newRow("join: another program on the port") << "--join-server" << elsewhere << other << m_owner << m_ownerPwd << notPostgres;
        const QString noRights = "用户 %1 没有使用数据库 " + m_ours + " 中本系统的表的权限,请由数据库管理员授予该用户"
                                 "本系统各表的 SELECT、INSERT、UPDATE、DELETE 权限和各序列的 USAGE 权限！";
        QTest::newRow("init: no rights on this program's tables") << "--init-server" << here << m_ours << m_guest << m_otherPwd
                                                                  << noRights.arg(m_guest);
        QTest::newRow("join: no rights on this program's tables") << "--join-server" << here << m_ours << m_guest << m_otherPwd
                                                                  << noRights.arg(m_guest);
        QTest::newRow("join: one right missing") << "--join-server" << here << m_ours << m_partial << m_otherPwd
                                                 << noRights.arg(m_partial) + "(缺少权限的有: dict_employee)";
        QTest::newRow("init: prepared database, no right to create the extension")
            << "--init-server" << here << m_tag + "_noext" << m_clerk << m_clerkPwd
            << "用户 " + m_clerk + " 没有在数据库 " + m_tag + "_noext 中建立扩展 citext 的权限: 请由数据库管理员在该数据库中执行 "
                   "CREATE EXTENSION citext,或把该数据库交给该用户！";
        QTest::newRow("init: prepared database, no right to create tables")
            << "--init-server" << here << m_tag + "_noschema" << m_clerk << m_clerkPwd
            << "用户 " + m_clerk + " 没有在数据库 " + m_tag + "_noschema 的模式 public 中建表的权限: 请由数据库管理员把该数据库交给该用户,"
                   "或授予该用户模式 public 的 CREATE 权限！";
    }
    void setUpFailuresWriteNothing()
    {
        if (!qrtest::onPostgres()) QSKIP("needs a PostgreSQL server");
        QFETCH(QString, command);
        QFETCH(QString, address);
        QFETCH(QString, database);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, message);
        const QString desk = newDesk();
        const Run r = run(desk, {command, "--allow-plain-link", address, database, user}, childEnvironment(password));
        QVERIFY(r.finished);
        QVERIFY(r.exitCode != 0);
        QCOMPARE(r.err.trimmed(), message);
        QVERIFY(!QFile::exists(desk + "/data.dat"));
        QCOMPARE(admin("select count(*) from pg_database where datname = :v", "postgres", m_tag + "_refused").toInt(), 0);
        // the other program's table is all that its database and the empty one hold
        const QString tables = "select string_agg(tablename, ',') from pg_tables where schemaname = 'public'";
        QCOMPARE(admin(tables, m_tag + "_other").toString(), QString("invoices"));
        for (const QString& d : {"_empty", "_noext", "_noschema"}) QCOMPARE(admin(tables, m_tag + d).toString(), QString());
    }

    // A desk whose data.dat the server refuses prints the cause and the driver's own text on
    // the terminal, besides the system's message.
    void deskThatCannotStartSaysWhy_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("driverSays");     // a name the driver's text holds
        if (!qrtest::onPostgres()) return;
        const QString here = serverAddress(), other = m_tag + "_other";
        QTest::newRow("wrong password") << here << other << m_owner << "wrong"
                                        << "用户名或密码错误: 服务器 " + here + " 拒绝了用户 " + m_owner + " 的登录！" << m_owner;
        QTest::newRow("connection limit")
            << here << other << m_full << m_otherPwd
            << "服务器 " + here + " 拒绝了用户 " + m_full + " 的连接: 该用户(或整个服务器)的连接数已达上限,请关闭不用的连接,或由数据库管理员提高上限！"
            << m_full;
        QTest::newRow("no such database") << here << m_tag + "_gone" << m_owner << m_ownerPwd
                                          << "服务器 " + here + " 上没有数据库 " + m_tag + "_gone！" << m_tag + "_gone";
        const QString elsewhere = "127.0.0.1:" + QString::number(m_otherProgram->port());
        QTest::newRow("another program") << elsewhere << other << m_owner << m_ownerPwd
                                         << "服务器 " + elsewhere + " 上应答的不是 PostgreSQL 数据库服务器,这个端口可能被其他程序占用,请检查端口！"
                                         << "";
    }
    void deskThatCannotStartSaysWhy()
    {
        if (!qrtest::onPostgres()) QSKIP("needs a PostgreSQL server");
        QFETCH(QString, address);
        QFETCH(QString, database);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, cause);
        QFETCH(QString, driverSays);
        db::ConnSettings s;
        QString error;
        QVERIFY(shell::parseServerArgs({address, database, user}, &s, &error));
        s.password = password;
        const Run r = run(deskWithDataDat(s), {"--check-start"}, childEnvironment());
        QVERIFY(r.finished);
        QVERIFY(r.exitCode != 0);
        const QStringList lines = r.err.split('\n', Qt::SkipEmptyParts);
        QVERIFY2(lines.contains(cause), qPrintable(r.err));
        QVERIFY2(lines.contains("提示: 无法连接服务器,请检查下网络或者配置！"), qPrintable(r.err));
        const QString driver = lines.value(lines.indexOf(cause) + 1);
        QVERIFY2(driver.startsWith("驱动程序: ") && driver.size() > 6, qPrintable(r.err));
        if (!driverSays.isEmpty()) QVERIFY2(r.err.contains(driverSays), qPrintable(r.err));
    }

    // A server that offers TLS: --init-server writes the certificate it showed beside data.dat,
    // says its fingerprint, and the desk checks the server against it at every connection. The
    // same server showing another certificate (a replacement, or another machine in its place)
    // is refused at the start in words, and so is it by a desk whose data.dat said only
    // SslMode=require: its first start noted the certificate then shown. The desk role made on
    // the way is given what checks its password, never the password: the server's log of the
    // statements that make roles does not hold it.
    void tlsServerIsCheckedAgainstTheCertificateTakenAtSetUp()
    {
        if (!qrtest::onPostgres() || !qEnvironmentVariableIsSet("QR_PG_CTL")) QSKIP("needs a PostgreSQL it can start");
        if (QStandardPaths::findExecutable("openssl").isEmpty()) QSKIP("needs openssl to make certificates");
        TlsServer server(freePort());
        QVERIFY2(server.start().isEmpty(), "cannot start a server with TLS");
        const int port = server.port();

        const QString desk = newDesk();
        QProcessEnvironment env = childEnvironment("any");
        env.insert("QR_DESK_PASSWORD", "Desk#Tls9");
        const Run init = run(desk, {"--init-server", "127.0.0.1:" + QString::number(port), "qr_tls", "postgres", "qr_tls_desk"},
                             env);
        QVERIFY2(init.finished && init.exitCode == 0, qPrintable(init.err + init.out));
        QVERIFY2(server.log().contains("CREATE ROLE qr_tls_desk LOGIN PASSWORD 'SCRAM-SHA-256$4096:"), qPrintable(server.log()));
        QVERIFY(!server.log().contains("Desk#Tls9"));
        db::ConnSettings s;
        QCOMPARE(datadat::read(desk + "/data.dat", "Data", &s), datadat::Status::Ok);
        QCOMPARE(s.sslMode, QString("verify-ca"));
        const QString pinned = desk + "/server.pem";
        const auto certificate = [](const QString& file) {
            QFile f(file);
            return f.open(QIODevice::ReadOnly) ? QSslCertificate(f.readAll()) : QSslCertificate();
        };
        const QSslCertificate shown = certificate(server.certificate("a"));
        QVERIFY(!shown.isNull());
        QCOMPARE(certificate(pinned), shown);
        QVERIFY2(init.out.contains(QString::fromLatin1(shown.digest(QCryptographicHash::Sha256).toHex(':').toUpper())),
                 qPrintable(init.out));
        db::ConnSettings required = s;
        required.sslMode = "require";
        const QString requiring = deskWithDataDat(required);
        for (const QString& d : {desk, requiring}) {
            const Run r = run(d, {"--check-start"}, childEnvironment());
            QVERIFY2(r.finished && r.exitCode == 0, qPrintable(d + ": " + r.err));
        }

        db::ConnSettings brought;
        QCOMPARE(datadat::read(requiring + "/data.dat", "Data", &brought), datadat::Status::Ok);
        QCOMPARE(brought.sslMode, QString("verify-ca"));
        QCOMPARE(certificate(requiring + "/server.pem"), shown);

        QCOMPARE(server.showSecondCertificate(), 0);
        for (const QString& d : {desk, requiring}) {
            const Run refused = run(d, {"--check-start"}, childEnvironment());
            QVERIFY(refused.finished);
            QVERIFY(refused.exitCode != 0);
            QVERIFY2(refused.err.contains(QStringLiteral("出示的证书与本机 %1/server.pem 中记下的不符").arg(d)), qPrintable(refused.err));
        }
    }

    // --server-cert names the certificate the logins check the server against: the server's
    // own is taken and noted; another is refused before any password goes, and nothing is
    // written.
    void namedCertificateIsTheOneChecked()
    {
        if (!qrtest::onPostgres() || !qEnvironmentVariableIsSet("QR_PG_CTL")) QSKIP("needs a PostgreSQL it can start");
        if (QStandardPaths::findExecutable("openssl").isEmpty()) QSKIP("needs openssl to make certificates");
        TlsServer server(freePort());
        QVERIFY2(server.start().isEmpty(), "cannot start a server with TLS");
        const QString at = "127.0.0.1:" + QString::number(server.port());
        const QString other = newDesk();
        const Run refused = run(other, {"--join-server", "--server-cert", server.certificate("b"), at, "postgres", "postgres"},
                                childEnvironment("any"));
        QVERIFY(refused.finished);
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(refused.err.contains("出示的证书与本机 " + other + "/server.pem 中记下的不符"), qPrintable(refused.err));
        QVERIFY(!QFile::exists(other + "/data.dat"));
        QVERIFY(!QFile::exists(other + "/server.pem"));

        const QString desk = newDesk();
        const Run taken = run(desk, {"--init-server", "--server-cert", server.certificate("a"), at, "qr_named", "postgres"},
                              childEnvironment("any"));
        QVERIFY2(taken.finished && taken.exitCode == 0, qPrintable(taken.err + taken.out));
        QVERIFY2(taken.out.contains("用文件 " + server.certificate("a") + " 中的证书核对的登录成功"), qPrintable(taken.out));
        db::ConnSettings s;
        QCOMPARE(datadat::read(desk + "/data.dat", "Data", &s), datadat::Status::Ok);
        QCOMPARE(s.sslMode, QString("verify-ca"));
        const Run started = run(desk, {"--check-start"}, childEnvironment());
        QVERIFY2(started.finished && started.exitCode == 0, qPrintable(started.err));
    }

    // A machine in the server's place that answers the request for TLS with 'S', shows a
    // certificate of its own and asks for the password in clear gets no password: not from
    // either set-up command, which says the certificate's fingerprint before any login, nor from
    // a desk whose data.dat takes the server unchecked (require, prefer, nothing), which is
    // brought up to the checked link at its start. Nor does one on another computer that offers
    // no TLS, whatever --allow-plain-link or a data.dat's plain link say. Nothing is written by
    // the set-up.
    void noPasswordGoesToAnUncheckedServer_data()
    {
        QTest::addColumn<QStringList>("command");   // a set-up command, else a desk's start
        QTest::addColumn<QString>("sslMode");       // the desk's data.dat; "-": none written there
        QTest::addColumn<bool>("tls");              // the machine offers TLS, on the loopback address; else none, elsewhere
        QTest::addColumn<QString>("said");
        const QString unbound = "不与这次的加密连接绑定", plainHere = "选项 --allow-plain-link 只用于本机上的服务器",
                      plainDesk = "经过网络时冒充服务器的机器能拿到密码";
        QTest::newRow("--init-server") << QStringList{"--init-server"} << "" << true << unbound;
        QTest::newRow("--join-server") << QStringList{"--join-server"} << "" << true << unbound;
        QTest::newRow("a desk that requires TLS") << QStringList{} << "require" << true << unbound;
        QTest::newRow("a desk that prefers TLS") << QStringList{} << "prefer" << true << unbound;
        QTest::newRow("a desk of an earlier version") << QStringList{} << "-" << true << unbound;
        QTest::newRow("--init-server, a plain link elsewhere") << QStringList{"--init-server", "--allow-plain-link"} << ""
                                                              << false << plainHere;
        QTest::newRow("--join-server, a plain link elsewhere") << QStringList{"--join-server", "--allow-plain-link"} << ""
                                                              << false << plainHere;
        QTest::newRow("a desk with a plain link elsewhere") << QStringList{} << "disable" << false << plainDesk;
        QTest::newRow("a desk of an earlier version, elsewhere") << QStringList{} << "-" << false << plainDesk;
    }
    void noPasswordGoesToAnUncheckedServer()
    {
        QFETCH(QStringList, command);
        QFETCH(QString, sslMode);
        QFETCH(bool, tls);
        QFETCH(QString, said);
        if (QStandardPaths::findExecutable("openssl").isEmpty()) QSKIP("needs openssl to make certificates");
        QString host = "127.0.0.1";
        if (!tls) {
            host.clear();
            for (const QHostAddress& a : QNetworkInterface::allAddresses())
                if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback()) host = a.toString();
            if (host.isEmpty()) QSKIP("needs an address of this machine other than the loopback one");
        }
        FakeServer fake(tls, !tls);
        QVERIFY(fake.ok());
        const QString at = host + ":" + QString::number(fake.port());
        if (!command.isEmpty()) {
            const QString desk = newDesk();
            const Run r = run(desk, command + QStringList{at, "shop", m_owner}, childEnvironment(m_ownerPwd));
            QVERIFY(r.finished);
            QCOMPARE(r.exitCode, 1);
            QCOMPARE(fake.passwords(), QStringList());
            if (tls) QVERIFY2(r.out.contains(fake.fingerprint()), qPrintable(r.out + r.err));
            QVERIFY2(r.err.contains(said), qPrintable(r.err));
            QVERIFY(!QFile::exists(desk + "/data.dat"));
            QVERIFY(!QFile::exists(desk + "/server.pem"));
            return;
        }
        db::ConnSettings s;
        s.host = host;
        s.port = fake.port();
        s.database = "shop";
        s.user = m_clerk;
        s.password = m_clerkPwd;
        s.sslMode = sslMode == "-" ? "prefer" : sslMode;
        const QString desk = deskWithDataDat(s);
        if (sslMode == "-") {
            QSettings ini(desk + "/data.dat", QSettings::IniFormat);
            ini.remove("Data/SslMode");
        }
        const Run r = run(desk, {"--check-start"}, childEnvironment());
        QVERIFY(r.finished);
        QVERIFY(r.exitCode != 0);
        QCOMPARE(fake.passwords(), QStringList());
        QVERIFY2(r.err.contains(said), qPrintable(r.err));
        if (!tls) return;
        QVERIFY2(r.err.contains(fake.fingerprint()), qPrintable(r.err));
        db::ConnSettings now;
        QCOMPARE(datadat::read(desk + "/data.dat", "Data", &now), datadat::Status::Ok);
        QCOMPARE(now.sslMode, QString("verify-ca"));
    }

    // A server that offers no TLS (here a relay that answers the request for it with "no") is
    // refused by both set-up commands before anything but that request reaches it: no login, no
    // password, nothing written. Told to take it anyway, they say the risk and what was checked,
    // and data.dat says so, never the opportunistic "prefer" a relay downgrades unseen; the desk
    // then starts through it.
    void setUpTakesNoPlainLinkUnlessTold()
    {
        if (!qrtest::onPostgres()) QSKIP("needs a PostgreSQL server");
        qrtest::Relay relay(m_server.host, m_server.port);
        relay.refuseTls(true);
        const QString at = "127.0.0.1:" + QString::number(relay.port()), database = m_tag + "_plain";
        const QString refusal = "服务器 " + at + " 不提供加密连接(TLS),没有做任何修改,也没有发送密码: 不加密的连接上,"
                                "网络中的机器能看到并改动传送的一切,包括数据库用户和操作员的登录,也能冒充服务器。请在服务器上启用 TLS"
                                "(postgresql.conf 中 ssl = on,并设 ssl_cert_file 和 ssl_key_file),再运行本命令;"
                                "确实要用不加密的连接时,请加上选项 --allow-plain-link 再运行。";
        for (const QString& command : {"--init-server", "--join-server"}) {
            const QString desk = newDesk();
            const Run r = run(desk, {command, at, database, m_owner}, childEnvironment(m_ownerPwd));
            QVERIFY(r.finished);
            QCOMPARE(r.exitCode, 1);
            QCOMPARE(r.err.trimmed(), refusal);
            QVERIFY(!QFile::exists(desk + "/data.dat"));
            QCOMPARE(relay.forwarded(), size_t(0));
        }
        QCOMPARE(admin("select count(*) from pg_database where datname = :v", "postgres", database).toInt(), 0);

        for (const QString& command : {"--init-server", "--join-server"}) {
            const QString desk = newDesk();
            const Run r = run(desk, {command, "--allow-plain-link", at, database, m_owner}, childEnvironment(m_ownerPwd));
            QVERIFY2(r.finished && r.exitCode == 0, qPrintable(r.err + r.out));
            QVERIFY2(r.out.contains("警告: 服务器 " + at + " 不提供加密连接(TLS)。按选项 --allow-plain-link,本次设置和本机以后的连接都不加密"
                                    "(SslMode=disable): 网络上的机器能看到并改动本机和服务器之间传送的一切"),
                     qPrintable(r.out));
            QFile f(desk + "/data.dat");
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray text = f.readAll();
            QVERIFY2(text.contains("SslMode=disable") && !text.toLower().contains("prefer"), text.constData());
            db::ConnSettings s;
            QCOMPARE(datadat::read(desk + "/data.dat", "Data", &s), datadat::Status::Ok);
            QCOMPARE(s.sslMode, QString("disable"));
            const Run started = run(desk, {"--check-start"}, childEnvironment());
            QVERIFY2(started.finished && started.exitCode == 0, qPrintable(started.err));
        }
    }

    // A desk set up on an encrypted link refuses a link that is not what it was (a plain one, a
    // certificate other than the one noted, a name the certificate does not carry), at its start
    // and at "重新连接", and says so in its box with what to do, not only on the terminal; a
    // set-up run again through a line that strips TLS is refused before anything is sent.
    void linkRefusalsAreSaidInTheBox()
    {
        if (!qrtest::onPostgres() || !qEnvironmentVariableIsSet("QR_PG_CTL")) QSKIP("needs a PostgreSQL it can start");
        if (QStandardPaths::findExecutable("openssl").isEmpty()) QSKIP("needs openssl to make certificates");
        TlsServer server(freePort());
        QVERIFY2(server.start().isEmpty(), "cannot start a server with TLS");
        const auto closeAll = qScopeGuard([] {
            db::close();
            db::releaseProgramFolder();
        });
        qrtest::Relay relay("127.0.0.1", server.port());
        const QString at = "127.0.0.1:" + QString::number(relay.port());
        const QString owners = newDesk();
        const Run init = run(owners, {"--init-server", at, "qr_link", "postgres"}, childEnvironment("any"));
        QVERIFY2(init.finished && init.exitCode == 0, qPrintable(init.err + init.out));
        // What was checked, and how the other desks join without the owner's login.
        QVERIFY2(init.out.contains("已检查连接: 服务器 " + at + " 提供加密连接(TLS),本次设置的每个连接都已加密;"
                                   "证书链顶端是自签名的证书,用它核对的登录成功。"),
                 qPrintable(init.out));
        QVERIFY2(init.out.contains("请在每台收银台上运行 --join-server " + at + " qr_link postgres 本收银台的用户名"), qPrintable(init.out));
        db::ConnSettings s;
        QCOMPARE(datadat::read(owners + "/data.dat", "Data", &s), datadat::Status::Ok);
        QCOMPARE(s.sslMode, QString("verify-ca"));
        db::ConnSettings required = s, named = s;
        required.sslMode = "require";
        named.sslMode = "verify-full";
        const QString requiring = deskWithDataDat(required), naming = deskWithDataDat(named);
        QVERIFY(QFile::copy(owners + "/server.pem", naming + "/server.pem"));

        relay.refuseTls(true);
        const size_t before = relay.forwarded();
        const QString joining = newDesk();
        const Run join = run(joining, {"--join-server", at, "qr_link", "postgres"}, childEnvironment("any"));
        QVERIFY(join.finished);
        QCOMPARE(join.exitCode, 1);
        QVERIFY2(join.err.startsWith("服务器 " + at + " 不提供加密连接(TLS),没有做任何修改,也没有发送密码"), qPrintable(join.err));
        QVERIFY(!QFile::exists(joining + "/data.dat"));

        const QString plain = "服务器 " + at + " 这次没有提供加密连接(TLS),而本机只用加密连接: 可能有别的机器在本机和服务器之间冒充服务器,"
                              "也可能服务器关闭了 TLS。本机没有登录,也没有发送密码。请让管理员检查网络和服务器的 TLS 设置"
                              "(postgresql.conf 中的 ssl = on);服务器确实不再提供加密连接时,请在本机再运行一次 --join-server！";
        for (const QString& desk : {owners, requiring}) QCOMPARE(boxesAtStart(desk), QStringList{plain});
        QCOMPARE(relay.forwarded(), before);

        // The same refusal where a running desk connects again.
        relay.refuseTls(false);
        {
            paths::setProgramDir(owners);
            ScriptedAnswerer a;
            TFrmMain main;
            QVERIFY(main.FormCreate());
            relay.refuseTls(true);
            relay.cut();
            QTest::mouseClick(main.SpeedButton2, Qt::LeftButton);
            QCOMPARE(a.texts(), QStringList{plain});
            QCOMPARE(a.shown.last().caption, QString("提示"));
        }
        relay.refuseTls(false);

        QCOMPARE(boxesAtStart(naming),
                 QStringList{"服务器 " + at + " 出示的证书上没有本机连接用的名称 127.0.0.1: 可能有别的机器冒充服务器,"
                             "也可能连接文件中的服务器地址不是证书上的名称。本机没有登录,也没有发送密码。"
                             "请在连接文件中使用证书上的服务器名称,或由管理员给服务器换一张含这个名称的证书！"});
        QCOMPARE(server.showSecondCertificate(), 0);
        QCOMPARE(boxesAtStart(owners),
                 QStringList{"服务器 " + at + " 出示的证书与本机 " + owners + "/server.pem 中记下的不符: 可能有别的机器冒充服务器,"
                             "或者服务器换了证书(换证书后请在本机再运行一次 --join-server)！"});
    }

    // A sequence the server draws numbers from, at its end, refuses the sale in words that name
    // it and say what to do, not in the server's English; nothing of the sale stays.
    void sequenceAtItsEndIsSaidInWords()
    {
        if (!qrtest::onPostgres()) QSKIP("needs a PostgreSQL server");
        seedShop();
        db::execute("select setval(pg_get_serial_sequence('mat_xchumt', 'ord'), "
                    "(select seqmax from pg_sequence where seqrelid = pg_get_serial_sequence('mat_xchumt', 'ord')::regclass))");
        const QString sequence = db::text(db::scalar("select pg_get_serial_sequence('mat_xchumt', 'ord')")).section('.', -1);
        pos::Bill b = oneAndAHalf();
        QString said;
        try {
            (void)pos::saveAndAuditBill(b, QStringLiteral("Pos零售"));
        } catch (const db::DbError& e) {
            said = e.message();   // what the desk's box shows
        }
        QCOMPARE(said, "数据库的编号序列 " + sequence + " 已经用完,本次操作没有完成,没有保存任何内容。在它扩大之前,"
                                  "需要新编号的单据和资料都无法保存: 请让管理员在服务器所有者的电脑上把这个序列和用它编号的列改为 bigint"
                                  "(或升级数据库)！");
        QCOMPARE(db::scalar("select count(*) from mat_xchumt").toInt(), 0);
        QCOMPARE(Fixed::fromVariant(db::scalar("select num from mat_kc where matno = 'G1'")), Fixed(10));
    }

    // The embedded database's log, shared memory and rollback journal are kept beside it: a link
    // planted at any of them stops the start with words naming it, and the file it points to
    // stays as it was.
    void linkBesideTheEmbeddedDatabaseStopsTheStart_data()
    {
        QTest::addColumn<QString>("companion");
        QTest::newRow("log") << "-wal";
        QTest::newRow("shared memory") << "-shm";
        QTest::newRow("rollback journal") << "-journal";
    }
    void linkBesideTheEmbeddedDatabaseStopsTheStart()
    {
        QFETCH(QString, companion);
        const QString desk = newDesk();
        const Run made = run(desk, {"--init-sqlite", "qirui.db"}, childEnvironment());
        QVERIFY2(made.finished && made.exitCode == 0, qPrintable(made.err));
        const QString victim = m_root.filePath("victim" + companion), link = desk + "/qirui.db" + companion;
        {
            QFile f(victim);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("mine");
        }
        QFile::remove(link);
        QVERIFY(QFile::link(victim, link));
        const Run refused = run(desk, {"--check-start"}, childEnvironment());
        QVERIFY(refused.finished);
        QVERIFY(refused.exitCode != 0);
        QVERIFY2(refused.err.contains(link) && refused.err.contains(QStringLiteral("符号链接")), qPrintable(refused.err));
        QFile f(victim);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("mine"));
        QVERIFY(QFile::remove(link));
        const Run started = run(desk, {"--check-start"}, childEnvironment());
        QVERIFY2(started.finished && started.exitCode == 0, qPrintable(started.err));
    }

    // Eight desks start together against a database of the previous version: each comes up,
    // and the database is upgraded once.
    void eightDesksUpgradeAnOlderDatabaseOnce()
    {
        const int current = schema::currentVersion();
        db::execute("delete from qr_schema");
        db::execute("insert into qr_schema(version) values(:v)", {{"v", current - 1}});
        db::execute("drop view v_Modules");
        QList<QProcess*> desks;
        for (int i = 0; i < 8; ++i) desks << start(deskWithDataDat(db::settings()), {"--check-start"}, childEnvironment());
        QList<Run> runs;
        for (QProcess* p : desks) runs << finish(p, 120000);
        // One embedded database file takes one program at a time: there the others are refused
        // while one holds it, and say why.
        int started = 0;
        for (const Run& r : runs) {
            QVERIFY2(r.finished, qPrintable(r.err));
            if (r.exitCode == 0) {
                ++started;
                continue;
            }
            QVERIFY2(!qrtest::onPostgres() && r.err.contains("已被本机另一个程序"), qPrintable(r.err));
        }
        QVERIFY(started >= 1);
        QCOMPARE(schema::installedVersion(), current);
        QCOMPARE(db::scalar("select count(*) from qr_schema where version = :v", {{"v", current}}).toInt(), 1);
        QVERIFY(db::scalar("select count(*) from v_Modules").toInt() > 0);
    }

    // A sale is open on another connection: it has written a row, locked another and read a
    // view. A desk of the current version starts meanwhile without waiting for it.
    void currentDeskDoesNotWaitForARunningSale()
    {
        const db::ConnSettings s = db::settings();
        const QString desk = deskWithDataDat(s);
        {
            QSqlDatabase sale = QSqlDatabase::addDatabase(s.driver, "sale");
            sale.setDatabaseName(s.database);
            sale.setHostName(s.host);
            sale.setPort(s.port > 0 ? s.port : -1);
            sale.setUserName(s.user);
            sale.setPassword(s.password);
            QVERIFY(sale.open());
            QSqlQuery q(sale);
            QVERIFY(q.exec(qrtest::onPostgres() ? "BEGIN" : "BEGIN IMMEDIATE"));
            QVERIFY2(q.exec("insert into T_Operlog(Emp_code,Oper,lsh) values('sale','新增','S1')"), qPrintable(q.lastError().text()));
            QVERIFY(q.exec("select count(*) from v_Operator"));
            QVERIFY(q.exec(qrtest::onPostgres() ? "select Emp_Code from dict_employee where Emp_Code='Admin' for update"
                                                : "update dict_employee set Emp_Name=Emp_Name where Emp_Code='Admin'"));

            const Run r = run(desk, {"--check-start"}, childEnvironment(), 30000);
            QVERIFY2(r.finished, "the start waited for the open sale");
            QVERIFY2(r.exitCode == 0, qPrintable(r.err));

            QVERIFY(q.exec("COMMIT"));
        }
        QCOMPARE(db::scalar("select count(*) from T_Operlog where lsh='S1'").toInt(), 1);
    }
};

QR_TEST_MAIN(TestServer)
#include "tst_server.moc"
