#include "platform/db/Session.h"
#include "platform/db/Writes.h"
#include "platform/db/Scram.h"
#include "platform/db/RowList.h"
#include "platform/db/DataDat.h"
#include "platform/db/Errors.h"
#include "platform/db/Digest.h"
#include "platform/db/LockWait.h"
#include "platform/db/PreGroup.h"
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlError>
#include <algorithm>
#include <libpq-fe.h>
#include <poll.h>
#include <sqlite3.h>

namespace db {

extern const char* const ConnName = "qr_main";
ConnSettings g_settings;
Engine g_engine = Engine::SQLite;
// open() succeeded and close() has not run since: asked per figure, without a look-up by name.
std::atomic<bool> g_opened{false};
int g_txDepth = 0;
// Statements sent, on any connection (statementsRun()).
std::atomic<qint64> g_statements{0};
// An inner guard ended without commit: the work of the outer one is incomplete and must not
// be committed.
bool g_txDoomed = false;
int g_reconnects = 0;
// The server's process of the shared connection's session, and of the one lost before it
// (PostgreSQL; 0 when unknown).
qint64 g_sessionPid = 0;
qint64 g_lostPid = 0;
bool g_serverAway = false;
bool g_boundedLocks = false;
int g_generation = 0;
// Ends of the shared connection's sessions (closed or lost): what was prepared on the server
// outside the driver belongs to the session it was prepared in.
quint64 g_sessionsEnded = 0;
QString g_committedAttempt;
QString g_identity;
QList<std::function<void()>> g_onRollback;

namespace {
void sqliteGetdate(sqlite3_context* ctx, int, sqlite3_value**)
{
    const QByteArray now = dateTimeText(QDateTime::currentDateTime()).toLatin1();
    sqlite3_result_text(ctx, now.constData(), now.size(), SQLITE_TRANSIENT);
}

void startSession()
{
    QSqlDatabase d = connection();
    setUp(d, g_settings);
}

QString sessionSettingsSql(const ConnSettings& s)
{
    // A desk that hangs inside a transaction, or whose cable is pulled, must not hold the others
    // for long: the server ends such a session, and a waiting statement gives up in time.
    // The server's malloc hands memory back to the system once more than a threshold of it lies
    // free, and a posting frees some hundred kilobytes: the session then takes it again a page at
    // a time at the next bill (doubling the posting's time on the server). A block of 4 MB made
    // and freed as the session starts raises that threshold (glibc sets it from the largest
    // mapped block freed), so the session keeps what its statements free.
    const auto ms = [](int seconds) { return QString::number(qint64(seconds) * 1000); };
    return QStringLiteral("SELECT set_config('lock_timeout', '%1', false), "
                           "set_config('statement_timeout', '%2', false), "
                           "set_config('idle_in_transaction_session_timeout', '%3', false), "
                           "set_config('tcp_keepalives_idle', '%4', false), "
                           "set_config('tcp_keepalives_interval', '%4', false), "
                           "set_config('tcp_keepalives_count', '3', false), "
                           "length(repeat(' ', 4194304))")
        .arg(ms(s.lockTimeout), ms(s.statementTimeout), ms(s.idleTimeout), QString::number(s.keepAlive));
}

bool linkBound(const ConnSettings& s)
{
    return !s.host.startsWith('/')
           && (s.sslMode == QLatin1String("require") || s.sslMode.startsWith(QLatin1String("verify-")));
}

QString connectOptions(const ConnSettings& s)
{
    // The desk notices a server that vanished mid-answer as the server notices the desk.
    if (s.driver == "QPSQL") {
        QString options = QStringLiteral("connect_timeout=5;keepalives=1;keepalives_idle=%1;"
                                         "keepalives_interval=%1;keepalives_count=3;tcp_user_timeout=%2;sslmode=%3")
                              .arg(s.keepAlive)
                              .arg(s.keepAlive * 4 * 1000)
                              .arg(s.sslMode);
        // A login on an encrypted link is bound to it: no password in clear or as MD5 to whoever
        // answers with a certificate of its own.
        if (linkBound(s)) options += QStringLiteral(";channel_binding=require");
        // Quoted as libpq reads a value; the driver turns every ';' into a blank.
        if (const QString file = datadat::certificateFor(s); !file.isEmpty())
            options += ";sslrootcert='" + QString(file).replace('\\', "\\\\").replace('\'', "\\'") + "'";
        return options;
    }
    return QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(qint64(s.lockTimeout) * 1000);
}

// Whether the server takes a new connection within ms, asked without blocking: the desk is
// painted meanwhile and says that it waits for the server.
bool serverAnswersWithin(qint64 ms)
{
    PGconn* c = startSideConnection(std::max<qint64>(2, (ms + 999) / 1000));
    if (!c) return false;
    const auto finish = qScopeGuard([c] { PQfinish(c); });
    QElapsedTimer waited;
    waited.start();
    PostgresPollingStatusType state = PGRES_POLLING_WRITING;
    for (;;) {
        if (state == PGRES_POLLING_OK) return true;
        if (state == PGRES_POLLING_FAILED) return false;
        const qint64 left = ms - waited.elapsed();
        if (left <= 0) return false;
        pollfd p{.fd = PQsocket(c), .events = short(state == PGRES_POLLING_READING ? POLLIN : POLLOUT), .revents = 0};
        if (::poll(&p, 1, int(std::min<qint64>(left, 50))) != 0) state = PQconnectPoll(c);
        lockWaiting(true, WaitFor::ServerAnswer);
    }
}
}

// libpq's connection under an open PostgreSQL connection, else nullptr.
PGconn* pgConnOf(const QSqlDatabase& d)
{
    if (!d.isValid() || !d.isOpen() || !d.driver()) return nullptr;
    const QVariant h = d.driver()->handle();
    // The driver's handle names the connection by libpq's struct ("pg_conn*") or typedef.
    if (!h.isValid() || (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0)) return nullptr;
    return *static_cast<PGconn* const*>(h.constData());
}

sqlite3* sqliteHandle(const QSqlDatabase& d)
{
    if (!d.isValid() || !d.driver()) return nullptr;
    const QVariant h = d.driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3* const*>(h.data());
}

void rawExec(const QString& sql)
{
    sendCommitWrites();
    workTick();
    QSqlQuery q(connection());
    ++g_statements;
    if (!q.exec(sql)) raise(q.lastError(), sql);
}

void rawExecOn(QSqlDatabase& d, const QString& sql)
{
    QSqlQuery q(d);
    if (!q.exec(sql)) raise(q.lastError(), sql, &d);
}

// What every connection of the program gets once opened: SQLite's getdate() and pragmas, or
// PostgreSQL's session settings.
void setUp(QSqlDatabase& d, const ConnSettings& s)
{
    if (d.driverName() == "QSQLITE") {
        if (sqlite3* handle = sqliteHandle(d)) {
            watchWaits(handle);
            sqlite3_create_function_v2(handle, "getdate", 0, SQLITE_UTF8, nullptr, sqliteGetdate, nullptr,
                                       nullptr, nullptr);
            sqlite3_extended_result_codes(handle, 1);
            registerPreGroup(handle);
            registerFigureSums(handle);
            registerDigest(handle);
            registerRowList(handle);
        }
        rawExecOn(d, "PRAGMA journal_mode=WAL");
        rawExecOn(d, "PRAGMA foreign_keys=ON");
        rawExecOn(d, "PRAGMA synchronous=NORMAL");
        // Pages read through a mapping of the file instead of a copy per read: a report that
        // scans a million lines spends half its time copying pages otherwise. SQLite caps the
        // size at what it was built for (2 GiB here); a larger file reads the rest as before.
        rawExecOn(d, "PRAGMA mmap_size=2147418112");
        // Temp files stay where SQLite puts them: its statement and savepoint journals are held
        // in memory up to 64 KiB anyway, and with temp_store=MEMORY its sorter keeps every row
        // as an allocation of its own, which makes the grouping of a million stock lines half
        // again as slow.
        return;
    }
    rawExecOn(d, "SET client_min_messages TO warning");
    rawExecOn(d, sessionSettingsSql(s));
}

// Never opened, or closed on purpose; or lost, when the driver closed it for a broken link.
[[noreturn]] void notOpen()
{
    if (QSqlDatabase::contains(ConnName)) throw DbError(DbError::Connection, kLostText);
    throw DbError(DbError::Connection, QStringLiteral("数据库未连接"));
}

// Which server process serves the shared connection: after a loss, that session is made sure
// to have ended before anyone asks what it committed.
void rememberSession()
{
    g_sessionPid = 0;
    g_boundedLocks = false;
    if (engine() != Engine::PostgreSQL) return;
    if (PGconn* c = pgConnOf(connection())) watchSharedSocket(PQsocket(c));
    QSqlQuery q(connection());
    if (q.exec("select pg_backend_pid(), to_regprocedure('qr_xact_lock(bigint)') is not null"
               " and not has_function_privilege('pg_catalog.pg_advisory_xact_lock(bigint)', 'EXECUTE')")
        && q.next()) {
        g_sessionPid = q.value(0).toLongLong();
        g_boundedLocks = q.value(1).toBool();
    }
}

// The shared connection as a broken link leaves it: closed, with what lived on it.
void dropShared()
{
    dropCommitWrites();
    ++g_sessionsEnded;
    for (PreparedStmt* p : preparedStatements()) p->reset();
    finalizeStepped();
    if (g_sessionPid) g_lostPid = g_sessionPid;
    g_sessionPid = 0;
    watchSharedSocket(-1);
    QSqlDatabase d = connection();
    d.close();
}

// libpq's connection under the shared one (PostgreSQL), else nullptr.
PGconn* sharedPgConn()
{
    return engine() == Engine::PostgreSQL && isOpen() ? pgConnOf(connection()) : nullptr;
}

QString scramVerifier(const QString& password)
{
    PGconn* c = sharedPgConn();
    if (!c) return {};
    // libpq salts and stretches it as the server does (SASLprep included), on this computer.
    char* made = PQencryptPasswordConn(c, password.toUtf8().constData(), "", "scram-sha-256");
    if (!made) return {};
    const QString out = QString::fromLatin1(made);
    PQfreemem(made);
    return out;
}

// A connection of its own to the shared connection's server, begun without blocking (libpq's
// PQconnectPoll goes on with it); nullptr when it could not even begin.
PGconn* startSideConnection(qint64 timeoutSeconds)
{
    const ConnSettings& s = g_settings;
    const QByteArray host = s.host.toUtf8(), port = s.port > 0 ? QByteArray::number(s.port) : QByteArray(),
                     name = s.database.toUtf8(), user = s.user.toUtf8(), password = s.password.toUtf8(),
                     ssl = s.sslMode.toUtf8(), timeout = QByteArray::number(timeoutSeconds),
                     root = datadat::certificateFor(s).toUtf8();
    const char* keys[] = {"host", "port", "dbname", "user", "password", "sslmode", "connect_timeout", "channel_binding",
                          root.isEmpty() ? nullptr : "sslrootcert", nullptr};
    const char* values[] = {host.constData(), port.constData(), name.constData(), user.constData(),
                            password.constData(), ssl.constData(), timeout.constData(),
                            linkBound(s) ? "require" : nullptr, root.constData(), nullptr};
    PGconn* c = PQconnectStartParams(keys, values, 0);
    if (c && PQstatus(c) == CONNECTION_BAD) {
        PQfinish(c);
        return nullptr;
    }
    return c;
}

void configure(QSqlDatabase& d, const ConnSettings& s)
{
    d.setDatabaseName(s.database);
    if (s.driver == "QPSQL") {
        d.setHostName(s.host);
        if (s.port > 0) d.setPort(s.port);
        d.setUserName(s.user);
        d.setPassword(s.password);
    }
    d.setConnectOptions(connectOptions(s));
    if (s.driver == "QPSQL") d.setNumericalPrecisionPolicy(QSql::HighPrecision);
}

// Drops what lived on the lost connection (prepared statements) and opens it again with the
// settings it had. False when the server cannot be reached yet.
bool reopen()
{
    dropShared();
    if (g_serverAway) return false;
    QSqlDatabase d = connection();
    const Opening opening;
    if (!d.open()) return false;
    try {
        startSession();
    } catch (const DbError&) {
        d.close();
        return false;
    }
    rememberSession();
    ++g_reconnects;
    return true;
}

// The lost session may still live on the server (a cable pulled mid-transaction): it is ended
// and waited for. True once it is gone.
bool endLostSession()
{
    if (engine() != Engine::PostgreSQL || g_lostPid == 0) return true;
    try {
        QSqlQuery q(connection());
        if (!q.exec(QStringLiteral("select pg_terminate_backend(pid, 5000) from pg_stat_activity where pid = %1")
                        .arg(g_lostPid))) {
            // A role that may not end it: what it could still commit is waited for by its key
            // (waitForAttempt) before anyone asks.
            if (connection().isOpen() && q.lastError().nativeErrorCode() == QLatin1String("42501")) {
                g_lostPid = 0;
                return true;
            }
            return false;
        }
        while (q.next()) {}
        if (!q.exec(QStringLiteral("select 1 from pg_stat_activity where pid = %1").arg(g_lostPid))) return false;
        if (q.next()) return false;
    } catch (...) {
        return false;
    }
    g_lostPid = 0;
    return true;
}

bool reconnectAfterLossWithin(qint64 withinMs)
{
    if (!QSqlDatabase::contains(ConnName) || inTransaction()) return false;
    bool alive = false;
    if (connection().isOpen() && !g_serverAway) {
        QSqlQuery q(connection());
        alive = q.exec("select 1");
    }
    if (!alive && withinMs >= 0 && engine() == Engine::PostgreSQL && !g_serverAway && !serverAnswersWithin(withinMs)) {
        dropShared();
        return false;
    }
    if (!alive && !reopen()) return false;
    return endLostSession();
}

bool opened() { return g_opened; }

} // namespace db
