#include "platform/db/Db.h"
#include "platform/db/DataDat.h"
#include "platform/db/NoLink.h"
#include <QFileInfo>
#include "platform/db/DbDetail.h"
#include "platform/db/LockWait.h"
#include "platform/db/Once.h"
#include "platform/db/RowList.h"
#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QHash>
#include <QLocale>
#include <QScopeGuard>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QUuid>
#include <sqlite3.h>
#include <libpq-fe.h>
#include <poll.h>
#include <sys/socket.h>
#include <fcntl.h>
#include <malloc.h>
#include <ctime>
#include <unistd.h>

namespace db {
namespace {
const char* const ConnName = "qr_main";
ConnSettings g_settings;
// SQLite's last busy wait gave up at the lock time-out: the refusal is a lock time-out, not a
// conflict to run again (which would wait the whole time-out once more).
thread_local bool g_busyTimedOut = false;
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
fault::AtCommit g_atCommit = fault::AtCommit::None;
bool g_stopOnKeptLeftOpen = false;
bool g_serverAway = false;
int g_generation = 0;
// Ends of the shared connection's sessions (closed or lost): what was prepared on the server
// outside the driver belongs to the session it was prepared in.
quint64 g_sessionsEnded = 0;
QString g_identity;
QList<std::function<void()>> g_onRollback;
// The attempt whose write is under way: each outermost transaction of the shared connection
// takes its key first (see AttemptKeyHeld).
QString g_attemptKey;
std::function<void()> g_beforeAttemptCommit;
std::function<void(bool)> g_aroundCommit;
qint64 g_commits = 0;
// A transaction-level advisory lock on an attempt's key, taken with the BEGIN: whoever asks for
// the key waits until no transaction that could still store it is open. Apart from
// lockDatabase's keys (the two-number form is a lock space of its own).
const char* const kTakeAttemptKey = "select pg_advisory_xact_lock(7707, hashtext($1))";
void rolledBack()
{
    const QList<std::function<void()>> hooks = std::exchange(g_onRollback, {});
    for (const auto& f : hooks) f();
}

// Every prepared statement, so that a close drops their prepared forms before the connection goes.
QSet<PreparedStmt*>& preparedStatements()
{
    static QSet<PreparedStmt*> all;
    return all;
}

void sqliteGetdate(sqlite3_context* ctx, int, sqlite3_value**)
{
    const QByteArray now = dateTimeText(QDateTime::currentDateTime()).toLatin1();
    sqlite3_result_text(ctx, now.constData(), now.size(), SQLITE_TRANSIENT);
}

const QString kLostText = QStringLiteral("与数据库的连接已断开，本次操作没有完成，请再做一次。");

// The server went away (restarted, or ended this session): the driver closes the connection
// then, and the error carries a connection or shutdown code, or none at all.
// The driver keeps a connection open whose link broke under a statement (the server restarted
// and ended its sessions, or went away): libpq knows it is bad, whatever words came with it.
// libpq's connection under an open PostgreSQL connection, else nullptr.
PGconn* pgConnOf(const QSqlDatabase& d)
{
    if (!d.isValid() || !d.isOpen() || !d.driver()) return nullptr;
    const QVariant h = d.driver()->handle();
    // The driver's handle names the connection by libpq's struct ("pg_conn*") or typedef.
    if (!h.isValid() || (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0)) return nullptr;
    return *static_cast<PGconn* const*>(h.constData());
}

bool linkBroken(const QSqlDatabase& d)
{
    PGconn* c = pgConnOf(d);
    return c && PQstatus(c) == CONNECTION_BAD;
}

bool connectionLost(const QSqlError& e, const QSqlDatabase* own = nullptr)
{
    const QString code = e.nativeErrorCode();
    if (code.startsWith("08") || code == "57P01" || code == "57P02" || code == "57P03") return true;
    // The server ended a session left idle inside its transaction (or idle too long).
    if (code == "25P03" || code == "57P05") return true;
    if (e.type() != QSqlError::NoError && (own ? linkBroken(*own) : QSqlDatabase::contains(ConnName) && linkBroken(QSqlDatabase::database(ConnName, false))))
        return true;
    if (own) return e.type() != QSqlError::NoError && !own->isOpen();
    return e.type() != QSqlError::NoError && QSqlDatabase::contains(ConnName) && !connection().isOpen();
}

DbError::Kind kindOf(const QSqlError& e, const QSqlDatabase* own = nullptr)
{
    const QString code = e.nativeErrorCode();
    if (engine() == Engine::PostgreSQL) {
        if (code == "23505") return DbError::Unique;
        if (code == "23503") return DbError::ForeignKey;
        if (code == "55P03") return DbError::Busy;   // lock_timeout
        if (connectionLost(e, own)) return DbError::Connection;
        return DbError::Other;
    }
    bool ok = false;
    int c = code.toInt(&ok);
    if (!ok) return DbError::Other;
    if (c == SQLITE_CONSTRAINT_UNIQUE || c == SQLITE_CONSTRAINT_PRIMARYKEY) return DbError::Unique;
    if (c == SQLITE_CONSTRAINT_FOREIGNKEY) return DbError::ForeignKey;
    // The schema's figure triggers (a value beyond its column) and the checked figure sums.
    if (c == SQLITE_CONSTRAINT_TRIGGER || c == SQLITE_CONSTRAINT_FUNCTION) return DbError::Figure;
    if ((c & 0xff) == SQLITE_BUSY || (c & 0xff) == SQLITE_LOCKED) return DbError::Busy;
    return DbError::Other;
}

// What a statement that waited in vain was after, in the cashier's words: the first table our
// own statement names, looked up in a fixed list.
QString waitedFor(const QString& sql)
{
    static const QList<std::pair<QLatin1String, QString>> things = {
        {QLatin1String("mat_kc"), QStringLiteral("商品库存")},
        {QLatin1String("vip_cardinfo"), QStringLiteral("会员卡")},
        {QLatin1String("sys_codeno"), QStringLiteral("单据编号")},
        {QLatin1String("cust_imoney"), QStringLiteral("客户往来账")},
        {QLatin1String("pg_advisory"), QStringLiteral("数据库")},
    };
    // SQLite locks the whole file: another program or window is writing.
    if (engine() == Engine::SQLite) return QStringLiteral("数据库");
    const QString lower = sql.toLower();
    qsizetype best = -1;
    QString thing;
    for (const auto& [table, words] : things) {
        const qsizetype at = lower.indexOf(table);
        if (at >= 0 && (best < 0 || at < best)) {
            best = at;
            thing = words;
        }
    }
    return thing.isEmpty() ? QStringLiteral("同一份资料") : thing;
}

// seconds: how long the statement waited; the lock time-out when the server measured it.
QString busyText(const QString& sql, int seconds = g_settings.lockTimeout)
{
    const QString thing = waitedFor(sql);
    // The goods are held by another desk's bill still being written: it may be this customer's,
    // rung there, and land after this one is settled again.
    const QString why = thing == QStringLiteral("商品库存")
                            ? QStringLiteral("：另一台收银机（或电脑）的单据还在写入这些商品，还没有写完，"
                                             "它可能就是这位顾客在那里结算的单据。本次操作没有完成，请稍后再做一次"
                                             "（先核对这位顾客是否已经在另一台收银机付款）。")
                            : QStringLiteral("。本次操作没有完成，请稍后再做一次。");
    return QStringLiteral("另一台电脑正在使用%1，等了%2秒仍未放开").arg(thing).arg(seconds) + why;
}

// A figure beyond what a column of figures keeps, named when it is known.
QString beyondColumns(const QString& figure)
{
    return QStringLiteral("数值%1超出范围: 数据库的数字栏最多保存14位整数、4位小数。本次操作没有完成,没有保存任何内容！")
        .arg(figure.isEmpty() ? figure : ' ' + figure + ' ');
}

[[noreturn]] void raise(const QSqlError& e, const QString& sql, const QSqlDatabase* own = nullptr)
{
    // The driver refuses a statement on a connection it has already closed (the server went
    // away at an earlier statement) without an error of its own: that is the lost link too.
    if (e.type() == QSqlError::NoError || e.text().trimmed().isEmpty()) {
        const bool closed = own ? !own->isOpen() : !isOpen();
        if (closed) throw DbError(DbError::Connection, kLostText, e.nativeErrorCode(), QStringLiteral("connection closed"));
    }
    QString msg = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    if (msg.trimmed().isEmpty()) msg = QStringLiteral("数据库没有完成这一步，也没有说明原因。");
    const DbError::Kind kind = kindOf(e, own);
    // The cashier reads what happened and what to do; the driver's words stay for the log.
    if (kind == DbError::Connection) throw DbError(kind, kLostText, e.nativeErrorCode(), msg.trimmed());
    if (kind == DbError::Busy) {
        // SQLite waited the whole time-out: told with the server's code of a lock time-out.
        const bool timedOut = engine() == Engine::SQLite && std::exchange(g_busyTimedOut, false);
        throw DbError(kind, busyText(sql), timedOut ? QStringLiteral("55P03") : e.nativeErrorCode(), msg.trimmed());
    }
    if (e.nativeErrorCode() == QLatin1String("57014"))   // statement_timeout
        throw DbError(kind,
                      QStringLiteral("数据库%1秒内没有做完本次操作，已经取消，没有保存任何内容，请再做一次。")
                          .arg(g_settings.statementTimeout),
                      e.nativeErrorCode(), msg.trimmed());
    // A figure the statement worked out itself is beyond its column (numeric field overflow).
    if (e.nativeErrorCode() == QLatin1String("22003"))
        throw DbError(DbError::Figure, beyondColumns({}), e.nativeErrorCode(), msg.trimmed());
    // SQLite: a trigger names the column it refused; a checked sum says it all itself.
    if (kind == DbError::Figure)
        throw DbError(kind, e.nativeErrorCode().toInt() == SQLITE_CONSTRAINT_TRIGGER ? beyondColumns(msg.trimmed()) : msg,
                      e.nativeErrorCode(), msg.trimmed());
    // A desk's own database user may not change operators, rights, the log or a carry-over.
    if (engine() == Engine::PostgreSQL && e.nativeErrorCode() == QLatin1String("42501"))
        throw DbError(kind,
                      QStringLiteral("本机登录数据库的用户没有这项操作的权限: 操作员、权限和月结只能在服务器所有者的电脑上修改,"
                                     "操作日志不能修改或删除。本次操作没有完成。"),
                      e.nativeErrorCode(), msg.trimmed());
    throw DbError(kind, msg, e.nativeErrorCode());
}

}

sqlite3* sqliteHandle(const QSqlDatabase& d)
{
    if (!d.isValid() || !d.driver()) return nullptr;
    const QVariant h = d.driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3* const*>(h.data());
}

QVariant prepareValue(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::QDateTime: return dateTimeText(v.toDateTime());
    case QMetaType::QDate: return dateText(v.toDate());
    case QMetaType::Bool: return v.toBool() ? 1 : 0;
    // A figure bound as a double is checked as the fixed-point value it reads as.
    case QMetaType::Double: {
        const double d = v.toDouble();
        if (!std::isfinite(d) || std::fabs(d) >= 1e15) checkFigure(Fixed::fromRaw(Fixed::ColumnLimit));
        checkFigure(Fixed::fromDouble(d));
        return v;
    }
    default:
        if (v.typeId() == qMetaTypeId<Fixed>()) return bindFixed(v.value<Fixed>());
        return v;
    }
}

namespace {

// The placeholder texts of the last binding of a kept statement, in the order of its
// parameters: the next call with the same names binds without making or looking up a text.
using Placeholders = std::vector<std::pair<QString, QString>>;

void bindKept(QSqlQuery& q, const Params& params, Placeholders& known)
{
    size_t i = 0;
    for (auto it = params.begin(); it != params.end(); ++it, ++i) {
        if (i == known.size()) known.emplace_back();
        auto& [name, placeholder] = known[i];
        if (name != it.key()) {
            name = it.key();
            placeholder = ':' + name;
        }
        q.bindValue(placeholder, prepareValue(it.value()));
    }
}

// Per kept statement, for the life of the statement; never destroyed, as kept statements may
// outlive any static of this file at program exit.
std::unordered_map<const PreparedStmt*, Placeholders>& placeholderTable()
{
    static auto* all = new std::unordered_map<const PreparedStmt*, Placeholders>;
    return *all;
}
Placeholders& placeholdersOf(const PreparedStmt* p) { return placeholderTable()[p]; }

void bindAll(QSqlQuery& q, const Params& params)
{
    // The placeholder texts are made once per name: a bill binds some five hundred values.
    // (A name the statement holds twice sends the SQLite driver down a slow path: the hot
    // statements name each placeholder once.)
    thread_local QHash<QString, QString> placeholders;
    for (auto it = params.begin(); it != params.end(); ++it) {
        QString& placeholder = placeholders[it.key()];
        if (placeholder.isEmpty()) placeholder = ':' + it.key();
        q.bindValue(placeholder, prepareValue(it.value()));
    }
}

void rawExec(const QString& sql)
{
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

QString sessionSettingsSql();

LockWaitHook& lockWaitHook()
{
    static LockWaitHook hook;
    return hook;
}

// SQLite's busy wait, in short sleeps, told to the desk while it lasts.
thread_local bool g_busyTold = false;
int busyWait(void*, int count)
{
    thread_local QElapsedTimer waited;
    if (count == 0) {
        waited.start();
        g_busyTimedOut = false;
    }
    if (waited.elapsed() >= qint64(g_settings.lockTimeout) * 1000) {
        g_busyTimedOut = true;
        g_busyTold = false;
        lockWaiting(false);
        return 0;
    }
    g_busyTold = true;
    lockWaiting(true);
    sqlite3_sleep(20);
    return 1;
}

// A long SQLite statement ticks the busy sign of long work every few thousand steps of its
// program (well under a millisecond apart); nothing is asked while no long work is shown.
constexpr int kTickEvery = 20000;
WorkTickHook g_workTick = nullptr;
int workTickInStatement(void*)
{
    if (g_workTick) workTick();
    return 0;
}

// What every connection of the program gets once opened: SQLite's getdate() and pragmas, or
// PostgreSQL's session settings.
void setUp(QSqlDatabase& d)
{
    if (d.driverName() == "QSQLITE") {
        if (sqlite3* handle = sqliteHandle(d)) {
            sqlite3_busy_handler(handle, busyWait, nullptr);
            sqlite3_progress_handler(handle, kTickEvery, workTickInStatement, nullptr);
            sqlite3_create_function_v2(handle, "getdate", 0, SQLITE_UTF8, nullptr, sqliteGetdate, nullptr,
                                       nullptr, nullptr);
            sqlite3_extended_result_codes(handle, 1);
            registerPreGroup(handle);
            registerFigureSums(handle);
            registerDigest(handle);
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
    rawExecOn(d, sessionSettingsSql());
}

// Never opened, or closed on purpose; or lost, when the driver closed it for a broken link.
[[noreturn]] void notOpen()
{
    if (QSqlDatabase::contains(ConnName)) throw DbError(DbError::Connection, kLostText);
    throw DbError(DbError::Connection, QStringLiteral("数据库未连接"));
}

void startSession()
{
    QSqlDatabase d = connection();
    setUp(d);
}

// Which server process serves the shared connection: after a loss, that session is made sure
// to have ended before anyone asks what it committed.
void rememberSession()
{
    g_sessionPid = 0;
    if (engine() != Engine::PostgreSQL) return;
    QSqlQuery q(connection());
    if (q.exec("select pg_backend_pid()") && q.next()) g_sessionPid = q.value(0).toLongLong();
}

// The shared connection as a broken link leaves it: closed, with what lived on it.
void dropShared()
{
    ++g_sessionsEnded;
    for (PreparedStmt* p : preparedStatements()) p->reset();
    if (g_sessionPid) g_lostPid = g_sessionPid;
    g_sessionPid = 0;
    QSqlDatabase d = connection();
    d.close();
}

// libpq's connection under the shared one (PostgreSQL), else nullptr.
PGconn* sharedPgConn()
{
    return engine() == Engine::PostgreSQL && isOpen() ? pgConnOf(connection()) : nullptr;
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
    const char* keys[] = {"host", "port", "dbname", "user", "password", "sslmode", "connect_timeout",
                          root.isEmpty() ? nullptr : "sslrootcert", nullptr};
    const char* values[] = {host.constData(), port.constData(), name.constData(), user.constData(),
                            password.constData(), ssl.constData(), timeout.constData(), root.constData(), nullptr};
    PGconn* c = PQconnectStartParams(keys, values, 0);
    if (c && PQstatus(c) == CONNECTION_BAD) {
        PQfinish(c);
        return nullptr;
    }
    return c;
}

// Asks, on a second connection while a COMMIT's answer is slow, whether the session that sent
// it is still alive and in that COMMIT: a server slow to commit (deferred checks, a lock) is
// waited for; a line that took no new connection, or a session gone or past it, is not.
// Everything without blocking, stepped from the wait's own loop.
class CommitAsker {
public:
    enum class Said { Nothing, InCommit, NotInCommit };
    explicit CommitAsker(qint64 pid) : m_pid(QByteArray::number(pid)) {}
    ~CommitAsker() { drop(); }
    CommitAsker(const CommitAsker&) = delete;
    CommitAsker& operator=(const CommitAsker&) = delete;

    bool asking() const { return m_phase != Phase::Idle; }
    // Begins one ask (the connection kept from the last one, or a new one); NotInCommit when
    // it could not begin.
    Said ask()
    {
        if (m_conn && PQstatus(m_conn) == CONNECTION_OK) return send();
        drop();
        m_conn = startSideConnection(2);
        if (!m_conn) return Said::NotInCommit;
        m_polling = PGRES_POLLING_WRITING;
        m_phase = Phase::Connecting;
        return Said::Nothing;
    }
    // What to wait for on the asker's socket while it asks.
    pollfd waitFor() const
    {
        const short events = m_phase == Phase::Connecting && m_polling == PGRES_POLLING_WRITING ? POLLOUT : POLLIN;
        return pollfd{.fd = m_conn ? PQsocket(m_conn) : -1, .events = events, .revents = 0};
    }
    // Goes on with the ask once its socket is ready (revents from the wait's poll).
    Said step(short revents)
    {
        if (m_phase == Phase::Connecting) {
            if (revents) m_polling = PQconnectPoll(m_conn);
            if (m_polling == PGRES_POLLING_FAILED) return fail();
            return m_polling == PGRES_POLLING_OK ? send() : Said::Nothing;
        }
        if (m_phase != Phase::Asking) return Said::Nothing;
        if (!PQconsumeInput(m_conn)) return fail();
        if (PQisBusy(m_conn)) return Said::Nothing;
        bool in = false;
        while (PGresult* r = PQgetResult(m_conn)) {
            if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1) in = true;
            PQclear(r);
        }
        m_phase = Phase::Idle;
        return in ? Said::InCommit : Said::NotInCommit;
    }

private:
    enum class Phase { Idle, Connecting, Asking };
    Said send()
    {
        // A desk's role reads the state and statement of its own role's sessions.
        const char* values[1] = {m_pid.constData()};
        if (!PQsendQueryParams(m_conn,
                               "select 1 from pg_stat_activity where pid = $1::int and state = 'active' "
                               "and query = 'COMMIT'",
                               1, nullptr, values, nullptr, nullptr, 0))
            return fail();
        m_phase = Phase::Asking;
        return Said::Nothing;
    }
    Said fail()
    {
        drop();
        return Said::NotInCommit;
    }
    void drop()
    {
        if (!m_conn) return;
        // One that does not answer is ended here, so that closing it waits for nothing.
        if (m_phase != Phase::Idle && PQsocket(m_conn) >= 0) ::shutdown(PQsocket(m_conn), SHUT_RDWR);
        PQfinish(std::exchange(m_conn, nullptr));
        m_phase = Phase::Idle;
    }

    QByteArray m_pid;
    PGconn* m_conn = nullptr;
    Phase m_phase = Phase::Idle;
    PostgresPollingStatusType m_polling = PGRES_POLLING_WRITING;
};

// The COMMIT of a desk whose answer is slow to come (a held or broken line, a server that
// stalls, a large write's deferred checks): the desk says that it waits for the server and is
// painted meanwhile. Once the keep-alive would have found a dead line (four of its periods)
// without an answer, the answer is given up, as a connection lost at the COMMIT, and the caller
// asks the server what became of it; unless a second connection, asked a period before, found
// this session still at work on its COMMIT: a slow server is waited for, four periods more
// from each such finding. Elsewhere (no window, another thread, SQLite) the COMMIT is sent as
// any statement.
void commitStatement()
{
    const QCoreApplication* app = QCoreApplication::instance();
    PGconn* conn = nullptr;
    if (engine() == Engine::PostgreSQL && lockWaitHook() && app && app->inherits("QGuiApplication")
        && QThread::currentThread() == app->thread())
        conn = sharedPgConn();
    if (!conn) {
        rawExec(QStringLiteral("COMMIT"));
        return;
    }
    const auto lost = [] {
        dropShared();
        throw DbError(DbError::Connection, kLostText);
    };
    // What a statement left unread (the driver reads rows one by one) is dropped first, as a
    // plain exec does.
    while (PGresult* r = PQgetResult(conn)) PQclear(r);
    if (!PQsendQuery(conn, "COMMIT")) lost();
    const qint64 period = qint64(std::max(1, g_settings.keepAlive)) * 1000, bound = 4 * period;
    QElapsedTimer waited;
    waited.start();
    bool told = false;
    const auto untell = qScopeGuard([&] {
        if (told) lockWaiting(false, WaitFor::ServerAnswer);
    });
    CommitAsker asker(g_sessionPid);
    qint64 giveUpAt = bound, askedBefore = -1;
    short askerReady = 0;
    for (;;) {
        if (!PQconsumeInput(conn)) lost();
        if (!PQisBusy(conn)) break;
        if (asker.asking() && asker.step(askerReady) == CommitAsker::Said::InCommit)
            giveUpAt = waited.elapsed() + bound;
        const qint64 now = waited.elapsed();
        if (now >= giveUpAt) {
            // Given up: the line is ended here, so that closing the connection does not wait for
            // the answer again; what the server does with the COMMIT is asked afterwards.
            ::shutdown(PQsocket(conn), SHUT_RDWR);
            lost();
        }
        // Asked once for each time given, a period before it runs out.
        if (g_sessionPid && !asker.asking() && askedBefore != giveUpAt && now >= giveUpAt - period) {
            askedBefore = giveUpAt;
            asker.ask();
        }
        pollfd p[2] = {{.fd = PQsocket(conn), .events = POLLIN, .revents = 0}, asker.waitFor()};
        ::poll(p, asker.asking() ? 2 : 1, int(std::min<qint64>(giveUpAt - now, 50)));
        askerReady = p[1].revents;
        // A quick answer shows nothing.
        if (told || waited.elapsed() >= 300) {
            told = true;
            lockWaiting(true, WaitFor::ServerAnswer);
        }
    }
    QString message, code;
    bool failed = false;
    while (PGresult* r = PQgetResult(conn)) {
        if (PQresultStatus(r) != PGRES_COMMAND_OK && !failed) {
            failed = true;
            message = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
            code = QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE));
        }
        PQclear(r);
    }
    if (PQstatus(conn) == CONNECTION_BAD) lost();
    if (failed) raise(QSqlError(QString(), message, QSqlError::StatementError, code), QStringLiteral("COMMIT"));
}

// Statements sent to the server in one pipeline on the shared connection, in batches each ended
// by a sync: what each answers is read in order; the first error is kept and raised by end() as it
// came, once the connection has left the pipeline (the statements after it were not run).
class Pipeline {
public:
    explicit Pipeline(PGconn* conn) : m_conn(conn)
    {
        // What a statement left unread (the driver reads rows one by one) is dropped first.
        while (PGresult* r = PQgetResult(m_conn)) PQclear(r);
        if (!PQenterPipelineMode(m_conn)) lost();
    }
    bool failed() const { return m_failed; }
    // The batch of count statements sent since the last sync (sent: every send went out) is
    // synced and its answers read; each answer but an error goes to answer(result, i).
    void sync(bool sent, qsizetype count, const std::function<void(PGresult*, qsizetype)>& answer = {})
    {
        sent = sent && PQpipelineSync(m_conn);
        if (!sent) m_failed = true;
        // Each statement's results end with a null; the batch's end is its sync.
        for (qsizetype ended = 0; sent && ended < count;) {
            PGresult* r = PQgetResult(m_conn);
            if (!r) {
                ++ended;
                continue;
            }
            if (PQresultStatus(r) == PGRES_FATAL_ERROR) {
                if (!m_failed) {
                    m_failed = true;
                    m_message = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
                    m_code = QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE));
                }
            } else if (answer && PQresultStatus(r) != PGRES_PIPELINE_ABORTED) {
                answer(r, ended);
            }
            PQclear(r);
            if (PQstatus(m_conn) == CONNECTION_BAD) break;
        }
        if (PQstatus(m_conn) == CONNECTION_BAD) lost();
        if (sent)
            if (PGresult* r = PQgetResult(m_conn)) PQclear(r);
    }
    // A failure that is no error of the server's.
    void fail(const QString& message)
    {
        if (std::exchange(m_failed, true)) return;
        m_message = message;
    }
    void end(const QString& sql)
    {
        if (!PQexitPipelineMode(m_conn) || PQstatus(m_conn) == CONNECTION_BAD) lost();
        if (m_failed)
            raise(QSqlError(QString(), m_message.isEmpty() ? QString::fromUtf8(PQerrorMessage(m_conn)) : m_message,
                            QSqlError::StatementError, m_code),
                  sql);
    }

private:
    [[noreturn]] static void lost()
    {
        dropShared();
        throw DbError(DbError::Connection, kLostText);
    }
    PGconn* m_conn;
    bool m_failed = false;
    QString m_message, m_code;
};

// BEGIN and the attempt's key taken in one round trip: both sent in one pipeline, the key bound.
// An error of either is raised as it came; begun but not holding the key, the transaction is
// aborted, and the caller rolls it back.
void beginHoldingKey(const QString& key)
{
    PGconn* conn = sharedPgConn();
    if (!conn) notOpen();
    Pipeline p(conn);
    const QByteArray k = key.toUtf8();
    const char* const values[1] = {k.constData()};
    p.sync(PQsendQueryParams(conn, "BEGIN", 0, nullptr, nullptr, nullptr, nullptr, 0)
               && PQsendQueryParams(conn, kTakeAttemptKey, 1, nullptr, values, nullptr, nullptr, 0),
           2);
    p.end(QString::fromLatin1(kTakeAttemptKey));
}

QString sessionSettingsSql()
{
    // A desk that hangs inside a transaction, or whose cable is pulled, must not hold the others
    // for long: the server ends such a session, and a waiting statement gives up in time.
    // The server's malloc hands memory back to the system once more than a threshold of it lies
    // free, and a posting frees some hundred kilobytes: the session then takes it again a page at
    // a time at the next bill (doubling the posting's time on the server). A block of 4 MB made
    // and freed as the session starts raises that threshold (glibc sets it from the largest
    // mapped block freed), so the session keeps what its statements free.
    const ConnSettings& s = g_settings;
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

QString connectOptions(const ConnSettings& s)
{
    // The desk notices a server that vanished mid-answer as the server notices the desk.
    if (s.driver == "QPSQL") {
        QString options = QStringLiteral("connect_timeout=5;keepalives=1;keepalives_idle=%1;"
                                         "keepalives_interval=%1;keepalives_count=3;tcp_user_timeout=%2;sslmode=%3")
                              .arg(s.keepAlive)
                              .arg(s.keepAlive * 4 * 1000)
                              .arg(s.sslMode);
        // Quoted as libpq reads a value; the driver turns every ';' into a blank.
        if (const QString file = datadat::certificateFor(s); !file.isEmpty())
            options += ";sslrootcert='" + QString(file).replace('\\', "\\\\").replace('\'', "\\'") + "'";
        return options;
    }
    return QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(qint64(s.lockTimeout) * 1000);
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

bool reopen();

// A statement outside a transaction meets a lost connection: the connection is opened again
// and the statement runs once more. It never reached the server that answers now, so it runs
// once. Inside a transaction the server has dropped the transaction with the connection: the
// error goes to the owner of the transaction, which rolls back and tells the user.
template <class F>
auto onceMoreAfterReconnect(F&& f) -> decltype(f())
{
    workTick();
    const bool retryable = g_txDepth == 0 && QSqlDatabase::contains(ConnName);
    if (retryable && !connection().isOpen()) reopen();
    try {
        return f();
    } catch (const DbError& e) {
        if (!retryable || e.kind() != DbError::Connection || !reopen()) throw;
    }
    return f();
}
}

DbError::DbError(Kind kind, const QString& message, const QString& nativeCode, const QString& detail)
    : std::runtime_error(message.toStdString()), m_kind(kind), m_message(message), m_code(nativeCode),
      m_detail(detail) {}

namespace {
// What the process keeps for its whole run, settled with its first connection.
void settleProcess()
{
    static const bool settled = [] {
        // A posting or a report allocates and frees some hundred kilobytes a statement. glibc
        // gives the top of the heap back to the system as soon as that much lies free there, and
        // the next statement takes it again a page at a time, a fault for each (a fifth of a
        // 200-line audit): freed memory is kept for the next statement, and blocks up to 32 MB
        // come from the heap rather than from a mapping of their own made and unmade every time.
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TRIM_THRESHOLD, 64 << 20);
        // With TZ unset glibc looks at the system's zone file again at every local time it works
        // out (several times a bill). Named as that same file, the zone is read once and every
        // time shown stays as it was; a TZ given from outside stays as given.
        if (!qEnvironmentVariableIsSet("TZ")) {
            qputenv("TZ", ":/etc/localtime");
            ::tzset();
        }
        return true;
    }();
    Q_UNUSED(settled);
}
}

bool open(const ConnSettings& s, QString* error)
{
    settleProcess();
    close();
    g_settings = s;
    g_engine = s.driver == "QSQLITE" ? Engine::SQLite : Engine::PostgreSQL;
    QSqlDatabase d = QSqlDatabase::addDatabase(s.driver, ConnName);
    configure(d, s);
    // The file holds the operators' hashes and the whole business: this account's alone. SQLite
    // gives its journal and WAL the mode of the database file.
    if (g_engine == Engine::SQLite && !s.database.isEmpty() && !s.database.startsWith(':')
        && !s.database.startsWith(QLatin1String("file:")) && !QFileInfo::exists(s.database)) {
        const int fd = nolink::open(s.database, O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd >= 0) ::close(fd);
    }
    if (!d.open()) {
        if (error) *error = d.lastError().text();
        return false;
    }
    try {
        setUp(d);
    } catch (const DbError& e) {
        if (error) *error = e.message();
        return false;
    }
    g_lostPid = 0;
    ++g_generation;
    g_onRollback.clear();
    rememberSession();
    g_identity = address();
    if (g_engine == Engine::SQLite) {
        const QFileInfo file(s.database);
        g_identity = "QSQLITE:" + (file.exists() ? file.canonicalFilePath() : file.absoluteFilePath());
    } else {
        QSqlQuery q(connection());
        if (q.exec("select system_identifier::text || '/' || current_database() from pg_control_system()") && q.next())
            g_identity = "QPSQL:" + q.value(0).toString();
    }
    g_opened = true;
    return true;
}

QString address()
{
    return g_settings.driver + "://" + g_settings.host + ":" + QString::number(g_settings.port) + "/" + g_settings.database;
}

QString identity() { return g_identity; }


PreparedStmt::PreparedStmt(QString sql) : m_sql(std::move(sql)) { preparedStatements().insert(this); }

PreparedStmt::~PreparedStmt()
{
    preparedStatements().remove(this);
    placeholderTable().erase(this);
    // At program exit the driver may be gone before a static statement: then its query is let go.
    if (!QCoreApplication::instance()) (void)m_query.release();
}

void PreparedStmt::reset() { m_query.reset(); }

bool PreparedStmt::leftOpen() const { return m_query && m_query->isActive() && m_query->isSelect() && m_query->isValid(); }

PreparedStmt& kept(const QString& sql)
{
    // A caller that keeps its statement text in one string is found by that string's buffer,
    // without hashing and comparing the whole text; the holder keeps the buffer from being reused.
    struct Known {
        QString holder;
        PreparedStmt* stmt;
    };
    static std::unordered_map<const QChar*, Known> byBuffer;
    static std::unordered_map<QString, std::unique_ptr<PreparedStmt>> all;
    if (const auto it = byBuffer.find(sql.constData()); it != byBuffer.end()) return *it->second.stmt;
    std::unique_ptr<PreparedStmt>& p = all[sql];
    if (!p) {
        p = std::make_unique<PreparedStmt>(sql);
        byBuffer.emplace(sql.constData(), Known{sql, p.get()});
    }
    return *p;
}

Rows PreparedStmt::exec(const Params& params)
{
    return Rows(onceMoreAfterReconnect([&]() -> QSqlQuery& { return execOnce(params); }));
}

QSqlQuery& PreparedStmt::execOnce(const Params& params)
{
    // A prepared query knows its driver: no look-up of the connection by name per call.
    if (m_query ? !m_query->driver()->isOpen() : !isOpen()) notOpen();
    if (!m_query) {
        auto q = std::make_unique<QSqlQuery>(connection());
        // PostgreSQL: a kept statement's few rows come back whole in one answer, not one by one.
        q->setForwardOnly(g_engine != Engine::PostgreSQL);
        if (!q->prepare(m_sql)) raise(q->lastError(), m_sql);
        m_query = std::move(q);
    }
    m_query->finish();
    bindKept(*m_query, params, placeholdersOf(this));
    ++g_statements;
    if (!m_query->exec()) {
        const QSqlError e = m_query->lastError();
        // Refused a row another desk holds, the statement stays prepared for the next try (the
        // server keeps it past the rollback; freeing it now would fail in the aborted transaction).
        if (e.nativeErrorCode() != QLatin1String("55P03")) m_query.reset();
        raise(e, m_sql);
    }
    return *m_query;
}

void close()
{
    g_opened = false;
    ++g_sessionsEnded;
    for (PreparedStmt* p : preparedStatements()) p->reset();
    g_txDepth = 0;
    g_txDoomed = false;
    g_onRollback.clear();
    if (QSqlDatabase::contains(ConnName)) {
        {
            QSqlDatabase d = QSqlDatabase::database(ConnName, false);
            d.close();
        }
        QSqlDatabase::removeDatabase(ConnName);
    }
}

bool opened() { return g_opened; }
bool isOpen() { return QSqlDatabase::contains(ConnName) && QSqlDatabase::database(ConnName, false).isOpen(); }
QSqlDatabase connection() { return QSqlDatabase::database(ConnName, false); }
Engine engine() { return g_engine; }
const ConnSettings& settings() { return g_settings; }

namespace {
// Drops what lived on the lost connection (prepared statements) and opens it again with the
// settings it had. False when the server cannot be reached yet.
bool reopen()
{
    dropShared();
    if (g_serverAway) return false;
    QSqlDatabase d = connection();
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

QSqlQuery execOnce(const QString& sql, const Params& params)
{
    if (!isOpen()) notOpen();
    QSqlQuery q(connection());
    q.setForwardOnly(true);
    ++g_statements;
    if (params.isEmpty()) {
        if (!q.exec(sql)) raise(q.lastError(), sql);
        return q;
    }
    if (!q.prepare(sql)) raise(q.lastError(), sql);
    bindAll(q, params);
    if (!q.exec()) raise(q.lastError(), sql);
    return q;
}
}

namespace {
// On PostgreSQL the client waits inside the server's answer, and nothing repaints meanwhile. A
// row lock the program takes explicitly is therefore first asked for without waiting, in a
// savepoint: while another desk holds it, the desk says so and waits in slices of growing
// length, painting between them, until the lock time-out is spent in all. Each refused try is
// an error line in the server's log, hence few and growing slices rather than quick polling.
const QString kForUpdate = QStringLiteral(" FOR UPDATE");

bool waitsVisibly(const QString& sql)
{
    const QCoreApplication* app = QCoreApplication::instance();
    // Only where someone looks: a program with windows, in its own thread.
    return g_txDepth > 0 && engine() == Engine::PostgreSQL && lockWaitHook() && sql.contains(kForUpdate) && app
           && app->inherits("QGuiApplication") && QThread::currentThread() == app->thread();
}

QString lockTimeoutSql(qint64 ms)
{
    return QStringLiteral("SELECT set_config('lock_timeout', '%1', true)").arg(ms);
}

// The statement once it holds its rows; empty while another desk holds one of them after
// waitMs. The first try, without waiting, is what nearly every audit does: its statement is
// prepared once and kept, as the statement itself would have been.
std::optional<Rows> lockWithin(const QString& sql, const Params& params, qint64 waitMs)
{
    rawExec(QStringLiteral("SAVEPOINT qr_lock_wait"));
    if (waitMs == 0) {
        QString text = sql;
        text.replace(kForUpdate, kForUpdate + QStringLiteral(" NOWAIT"));
        try {
            return kept(text).exec(params);
        } catch (const DbError& e) {
            // Anything but the lock's refusal (a lost server among them) goes up as it came.
            if (e.kind() != DbError::Busy) throw;
        }
        rawExec(QStringLiteral("ROLLBACK TO SAVEPOINT qr_lock_wait"));
        return std::nullopt;
    }
    // A slice's time-out is the transaction's own until the savepoint is rolled back; once the
    // rows are held it is set back (the rows were read whole, so a further statement loses none).
    rawExec(lockTimeoutSql(waitMs));
    // The savepoint stays on success: releasing it would end the rows still to be read.
    QSqlQuery q(connection());
    q.setForwardOnly(false);
    if (q.prepare(sql)) {
        bindAll(q, params);
        ++g_statements;
        if (q.exec()) {
            rawExec(lockTimeoutSql(qint64(g_settings.lockTimeout) * 1000));
            return Rows(std::move(q));
        }
    }
    const QSqlError e = q.lastError();
    if (kindOf(e, nullptr) != DbError::Busy) raise(e, sql);
    // Sound again before the statement is freed: freeing it is a statement too.
    rawExec(QStringLiteral("ROLLBACK TO SAVEPOINT qr_lock_wait"));
    q = QSqlQuery();
    return std::nullopt;
}

Rows lockVisibly(const QString& sql, const Params& params)
{
    QElapsedTimer waited;
    waited.start();
    if (std::optional<Rows> q = lockWithin(sql, params, 0)) return std::move(*q);
    const qint64 whole = qint64(g_settings.lockTimeout) * 1000;
    lockWaiting(true);
    const auto untell = qScopeGuard([] { lockWaiting(false); });
    for (qint64 slice = 100;; slice = std::min<qint64>(slice * 2, 1000)) {
        const qint64 left = whole - waited.elapsed();
        if (left <= 0) break;
        if (std::optional<Rows> q = lockWithin(sql, params, std::min(slice, left))) return std::move(*q);
        lockWaiting(true);
    }
    throw DbError(DbError::Busy, busyText(sql, int((waited.elapsed() + 500) / 1000)), QStringLiteral("55P03"));
}
}

Rows exec(const QString& sql, const Params& params)
{
    if (waitsVisibly(sql)) return lockVisibly(sql, params);
    return Rows(onceMoreAfterReconnect([&] { return execOnce(sql, params); }));
}

int reconnects() { return g_reconnects; }

namespace {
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

bool reconnectAfterLoss() { return reconnectAfterLossWithin(-1); }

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

AttemptKeyHeld::AttemptKeyHeld(const QString& key, std::function<void()> beforeCommit)
    : m_before(std::exchange(g_attemptKey, key)),
      m_beforeCommit(std::exchange(g_beforeAttemptCommit, std::move(beforeCommit)))
{
}
AttemptKeyHeld::~AttemptKeyHeld()
{
    g_attemptKey = m_before;
    g_beforeAttemptCommit = std::move(m_beforeCommit);
}

void waitForAttempt(const QString& key)
{
    if (engine() != Engine::PostgreSQL || key.isEmpty()) return;
    // One statement whose lock, when it gets it, goes with the statement's own transaction: a
    // pooler between desk and server keeps nothing. Asked without waiting, then again after
    // growing pauses in which the desk says that it waits and is painted, until the lock
    // time-out is spent in all; a refusal is the Busy error.
    const QString sql = QStringLiteral("select pg_try_advisory_xact_lock(7707, hashtext(:k))");
    const auto free = [&] { return scalar(sql, {{"k", key}}).toBool(); };
    QElapsedTimer waited;
    waited.start();
    if (free()) return;
    const qint64 whole = qint64(g_settings.lockTimeout) * 1000;
    lockWaiting(true, WaitFor::EarlierWrite);
    const auto untell = qScopeGuard([] { lockWaiting(false, WaitFor::EarlierWrite); });
    for (qint64 slice = 100;; slice = std::min<qint64>(slice * 2, 1000)) {
        const qint64 left = whole - waited.elapsed();
        if (left <= 0) break;
        QElapsedTimer paused;
        paused.start();
        while (paused.elapsed() < std::min(slice, left)) {
            QThread::msleep(20);
            lockWaiting(true, WaitFor::EarlierWrite);
        }
        if (free()) return;
    }
    throw DbError(DbError::Busy,
                  QStringLiteral("上一次的操作还在由一个连接写入，数据库服务器还没有结束这个连接（最多%1秒）。"
                                 "请%1秒后再做一次：会先查明上一次是否已经完成。")
                          .arg(g_settings.idleTimeout) +
                      notElsewhere(),
                  QStringLiteral("55P03"));
}

namespace fault {
void aroundNextCommit(std::function<void(bool committed)> hook) { g_aroundCommit = std::move(hook); }
void atNextCommit(AtCommit what) { g_atCommit = what; }
void setServerAway(bool away) { g_serverAway = away; }
void stopOnKeptLeftOpen(bool on) { g_stopOnKeptLeftOpen = on; }
}

QVariant scalar(const QString& sql, const Params& params)
{
    Rows q = exec(sql, params);
    return q.next() ? q.value(0) : QVariant();
}

int execute(const QString& sql, const Params& params)
{
    Rows q = exec(sql, params);
    return q.numRowsAffected();
}

QList<QSqlRecord> records(const QString& sql, const Params& params)
{
    Rows q = exec(sql, params);
    QList<QSqlRecord> out;
    if (q.size() > 0) out.reserve(q.size());
    while (q.next()) out.append(q.record());
    return out;
}

QVariant insertReturning(const QString& sql, const Params& params) { return scalar(sql, params); }

qint64 insertKeyed(const QString& insertSql, const QString& keyColumn, const Params& params)
{
    // SQLite runs a RETURNING clause as a second pass over the written row; its last rowid is
    // the key of a rowid table. On PostgreSQL RETURNING saves the round trip of lastval().
    if (engine() == Engine::SQLite) {
        Rows q = kept(insertSql).exec(params);
        const qint64 key = q.lastInsertId().toLongLong();
        q.finish();
        return key;
    }
    // The RETURNING form of an insert text met before is found by that text's buffer, as kept()
    // finds a text: a document's lines would otherwise build, hash and compare it once each.
    struct Known {
        QString insert, key;
        PreparedStmt* stmt;
    };
    static std::unordered_map<const QChar*, Known> returning;
    auto it = returning.find(insertSql.constData());
    if (it == returning.end() || it->second.key != keyColumn)
        it = returning.insert_or_assign(insertSql.constData(),
                                        Known{insertSql, keyColumn, &kept(insertSql + " RETURNING " + keyColumn)})
                 .first;
    Rows q = it->second.stmt->exec(params);
    if (!q.next()) {
        q.finish();
        throw DbError(DbError::Other, QStringLiteral("插入的行没有返回编号"));
    }
    const qint64 key = q.value(0).toLongLong();
    q.finish();
    return key;
}

namespace {
// A statement's text with its ":name" placeholders numbered $1, $2, … where they stand (a name
// met twice takes two numbers), as the driver numbers them; and the names in that order.
struct Numbered {
    QByteArray text;
    QStringList names;
};
Numbered numbered(const QString& sql)
{
    const auto word = [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
    };
    QString out;
    out.reserve(sql.size() + 16);
    QStringList names;
    QChar quote;
    for (qsizetype i = 0; i < sql.size();) {
        const QChar c = sql.at(i);
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == u':' && (i == 0 || sql.at(i - 1) != u':') && i + 1 < sql.size() && word(sql.at(i + 1))) {
            qsizetype end = i + 1;
            while (end < sql.size() && word(sql.at(end))) ++end;
            names << sql.mid(i + 1, end - i - 1);
            out += u'$' + QString::number(names.size());
            i = end;
            continue;
        } else if (c == u'\'' || c == u'"' || c == u'`') {
            quote = c;
        }
        out += c;
        ++i;
    }
    return {out.toUtf8(), names};
}

// A bound value as PostgreSQL reads it as text for the parameter's type (checked and converted
// as for the driver); false for a kind of value sent only through the driver.
bool pgText(const QVariant& raw, std::optional<QByteArray>& out)
{
    const QVariant v = prepareValue(raw);
    out.reset();
    if (!v.isValid() || v.isNull()) return true;
    switch (v.typeId()) {
    case QMetaType::QString: {
        const QString t = v.toString();
        if (t.contains(QChar(0))) return false;
        out = t.toUtf8();
        return true;
    }
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        out = v.toString().toLatin1();
        return true;
    case QMetaType::Double:
        out = QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest).toLatin1();
        return true;
    default:
        return false;
    }
}

// Rows sent between two waits for the server: their answers stay far below what the socket
// holds, so that neither side blocks writing while the other does.
constexpr qsizetype kPipelineRows = 100;
}

QList<qint64> insertKeyedAll(const QString& insertSql, const QString& keyColumn, const QList<Params>& rows)
{
    QList<qint64> keys;
    keys.reserve(rows.size());
    const auto oneByOne = [&] {
        for (const Params& p : rows) keys << insertKeyed(insertSql, keyColumn, p);
        return keys;
    };
    // Only inside a transaction: a lost link there fails the whole, which is never sent twice.
    PGconn* conn = g_txDepth > 0 && !rows.isEmpty() ? sharedPgConn() : nullptr;
    if (!conn) return oneByOne();
    struct Piped {
        QString insert, key;
        Numbered statement;
        QByteArray name;
        quint64 preparedIn = ~quint64(0);
    };
    static std::unordered_map<const QChar*, Piped> known;
    static int named = 0;
    auto it = known.find(insertSql.constData());
    if (it == known.end() || it->second.key != keyColumn)
        it = known
                 .insert_or_assign(insertSql.constData(),
                                   Piped{insertSql, keyColumn, numbered(insertSql + " RETURNING " + keyColumn),
                                         "qr_rows_" + QByteArray::number(++named)})
                 .first;
    Piped& st = it->second;
    const QStringList& names = st.statement.names;
    const int n = int(names.size());
    // Every value is made (and every figure checked) before anything is sent.
    std::vector<std::optional<QByteArray>> values(size_t(rows.size()) * size_t(n));
    for (qsizetype r = 0; r < rows.size(); ++r)
        for (int i = 0; i < n; ++i)
            if (!pgText(rows[r].value(names[i]), values[size_t(r) * size_t(n) + size_t(i)])) return oneByOne();
    std::vector<const char*> pointers(values.size());
    for (size_t i = 0; i < values.size(); ++i) pointers[i] = values[i] ? values[i]->constData() : nullptr;

    // The busy sign is painted before the pipeline, never inside it: what a paint runs (a timer's
    // statement) must not reach the connection while it is in a pipeline.
    workTick();
    Pipeline pipe(conn);
    for (qsizetype from = 0; from < rows.size() && !pipe.failed(); from += kPipelineRows) {
        const qsizetype to = std::min(rows.size(), from + kPipelineRows);
        const bool prepare = st.preparedIn != g_sessionsEnded;
        bool sent = !prepare || PQsendPrepare(conn, st.name.constData(), st.statement.text.constData(), n, nullptr);
        for (qsizetype r = from; sent && r < to; ++r)
            sent = PQsendQueryPrepared(conn, st.name.constData(), n, pointers.data() + size_t(r) * size_t(n), nullptr,
                                       nullptr, 0);
        g_statements += to - from;
        pipe.sync(sent, (to - from) + (prepare ? 1 : 0), [&](PGresult* r, qsizetype i) {
            if (prepare && i == 0) {
                st.preparedIn = g_sessionsEnded;
            } else if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1 && PQnfields(r) == 1) {
                keys << QByteArray(PQgetvalue(r, 0, 0)).toLongLong();
            } else {
                pipe.fail(QStringLiteral("插入的行没有返回编号"));
            }
        });
    }
    pipe.end(insertSql);
    return keys;
}

bool exists(const QString& sql, const Params& params)
{
    Rows q = exec(sql, params);
    return q.next();
}

void setLockWaitHook(LockWaitHook hook) { lockWaitHook() = std::move(hook); }

namespace {
WorkProgress g_workProgress;
}

void setWorkTickHook(WorkTickHook hook)
{
    g_workTick = hook;
    g_workProgress = {};
}

void workTick()
{
    if (!g_workTick) return;
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) return;
    g_workTick();
}

void workDone(qint64 done, qint64 total)
{
    g_workProgress = {.done = done, .total = total};
    workTick();
}

WorkProgress workProgress() { return g_workProgress; }

namespace {
// A writer that waited on SQLite's lock has it now.
void busyWaitOver()
{
    if (std::exchange(g_busyTold, false)) lockWaiting(false);
}
}

void lockWaiting(bool waiting, WaitFor what)
{
    const QCoreApplication* app = QCoreApplication::instance();
    if (!lockWaitHook() || !app || QThread::currentThread() != app->thread()) return;
    lockWaitHook()(waiting, what);
}

namespace {
void stopIfKeptLeftOpen(const char* at)
{
    if (!g_stopOnKeptLeftOpen || engine() != Engine::SQLite) return;
    for (const PreparedStmt* p : preparedStatements())
        if (p->leftOpen()) qFatal("a kept statement was left open at %s: %s", at, qPrintable(p->text()));
}
}

Transaction::Transaction()
{
    if (g_txDepth == 0) {
        stopIfKeptLeftOpen("BEGIN");
        if (!g_attemptKey.isEmpty() && engine() == Engine::PostgreSQL) {
            try {
                onceMoreAfterReconnect([] { beginHoldingKey(g_attemptKey); });
            } catch (const DbError& e) {
                // Begun, but the key was not had: the transaction ends here.
                if (e.kind() != DbError::Connection) try { rawExec("ROLLBACK"); } catch (...) {}
                rolledBack();
                throw;
            }
        } else {
            onceMoreAfterReconnect([] { rawExec(engine() == Engine::SQLite ? "BEGIN IMMEDIATE" : "BEGIN"); });
        }
        busyWaitOver();
        m_outer = true;
    }
    ++g_txDepth;
}

Transaction::~Transaction()
{
    if (m_done) return;
    --g_txDepth;
    if (m_outer) {
        g_txDepth = 0;
        g_txDoomed = false;
        try { rawExec("ROLLBACK"); } catch (...) {}
        rolledBack();
    } else {
        // The caller may catch the inner failure and go on; the outer commit refuses then.
        g_txDoomed = true;
    }
}

void Transaction::commit()
{
    if (m_done) return;
    m_done = true;
    --g_txDepth;
    if (!m_outer) return;
    if (g_txDoomed) {
        g_txDepth = 0;
        g_txDoomed = false;
        try { rawExec("ROLLBACK"); } catch (...) {}
        rolledBack();
        throw DbError(DbError::Other, QStringLiteral("事务中有一步没有完成,全部操作已回滚！"));
    }
    const fault::AtCommit f = std::exchange(g_atCommit, fault::AtCommit::None);
    const std::function<void(bool)> around = std::exchange(g_aroundCommit, {});
    try {
        if (g_beforeAttemptCommit) g_beforeAttemptCommit();
        if (f == fault::AtCommit::LostBefore) {
            dropShared();
            throw DbError(DbError::Connection, kLostText);
        }
        if (around) around(false);
        commitStatement();
        ++g_commits;
        stopIfKeptLeftOpen("COMMIT");
        busyWaitOver();
        g_onRollback.clear();
        if (around) around(true);
        if (f == fault::AtCommit::AnswerLost) {
            dropShared();
            throw DbError(DbError::Connection, kLostText);
        }
    } catch (DbError& e) {
        g_txDepth = 0;
        if (isOpen()) try { rawExec("ROLLBACK"); } catch (...) {}
        // A lost answer leaves it open whether the server committed.
        if (e.kind() == DbError::Connection) {
            e.setAtCommit();
            g_onRollback.clear();
        } else {
            rolledBack();
        }
        throw;
    } catch (...) {
        g_txDepth = 0;
        try { rawExec("ROLLBACK"); } catch (...) {}
        rolledBack();
        throw;
    }
}

bool inTransaction() { return g_txDepth > 0; }

qint64 commitsMade() { return g_commits; }

void onRollback(std::function<void()> f)
{
    if (inTransaction()) g_onRollback.append(std::move(f));
}

int generation() { return g_generation; }

void lockDatabase(qint64 key)
{
    if (!inTransaction()) throw DbError(DbError::Other, QStringLiteral("lockDatabase outside a transaction"));
    if (engine() == Engine::PostgreSQL) exec("select pg_advisory_xact_lock(:k)", {{"k", key}});
}

Stmt affectingRow(Stmt s)
{
    s.mustAffectRow = true;
    return s;
}

void runInTransaction(const QList<Stmt>& statements)
{
    Transaction t;
    for (const Stmt& s : statements) {
        Rows q = exec(s.sql, s.params);
        if (s.mustAffectRow && q.numRowsAffected() == 0) throw DbError(DbError::RowGone, QStringLiteral("该记录已不存在,请刷新后重试！"));
    }
    t.commit();
}

void checkFigure(Fixed f)
{
    if (f.storable()) return;
    const QString shown = f.format(QStringLiteral("0.####"));
    if (!f.fitsColumn()) throw DbError(DbError::Figure, beyondColumns(shown));
    throw DbError(DbError::Figure,
                  QStringLiteral("数值 %1 超出范围: 数据库不能准确保存这么多位有效数字。本次操作没有完成,没有保存任何内容！")
                      .arg(shown));
}

QVariant bindFixed(Fixed f)
{
    checkFigure(f);
    if (engine() == Engine::PostgreSQL) return f.toString(4);
    return nearestDouble(f);
}

// Written by hand: the format parser of QDate::toString costs more than the statement it binds for.
static void putDigits(QChar*& out, int v, int n)
{
    for (int i = n - 1; i >= 0; --i, v /= 10) out[i] = QChar(u'0' + v % 10);
    out += n;
}

QString dateText(const QDate& d)
{
    if (!d.isValid() || d.year() < 1 || d.year() > 9999) return d.toString("yyyy-MM-dd");
    QString s(10, Qt::Uninitialized);
    QChar* p = s.data();
    putDigits(p, d.year(), 4);
    *p++ = u'-';
    putDigits(p, d.month(), 2);
    *p++ = u'-';
    putDigits(p, d.day(), 2);
    return s;
}

QString dateTimeText(const QDateTime& dt)
{
    if (!dt.isValid() || dt.date().year() < 1 || dt.date().year() > 9999) return dt.toString("yyyy-MM-dd hh:mm:ss");
    const QTime t = dt.time();
    QString s = dateText(dt.date());
    s.resize(19);
    QChar* p = s.data() + 10;
    *p++ = u' ';
    putDigits(p, t.hour(), 2);
    *p++ = u':';
    putDigits(p, t.minute(), 2);
    *p++ = u':';
    putDigits(p, t.second(), 2);
    return s;
}

// The texts the database hands back ("yyyy-MM-dd", "yyyy-MM-dd hh:mm[:ss[.fff]]", also with a
// "T"), read by hand: the format parser is slow, and the cash desks read dates of every bill.
static std::optional<QDateTime> plainDateTime(const QString& s)
{
    auto digits = [&](int at, int n, int* out) {
        if (at + n > s.size()) return false;
        int v = 0;
        for (int i = at; i < at + n; ++i) {
            const char16_t c = s.at(i).unicode();
            if (c < u'0' || c > u'9') return false;
            v = v * 10 + (c - u'0');
        }
        *out = v;
        return true;
    };
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0, ms = 0;
    if (s.size() < 10 || !digits(0, 4, &y) || s.at(4) != u'-' || !digits(5, 2, &mo) || s.at(7) != u'-'
        || !digits(8, 2, &d))
        return std::nullopt;
    const QDate date(y, mo, d);
    if (!date.isValid()) return std::nullopt;
    if (s.size() == 10) return date.startOfDay();
    if ((s.at(10) != u' ' && s.at(10) != u'T') || !digits(11, 2, &h) || s.size() < 16 || s.at(13) != u':'
        || !digits(14, 2, &mi))
        return std::nullopt;
    int at = 16;
    if (at < s.size()) {
        if (s.at(at) != u':' || !digits(at + 1, 2, &sec)) return std::nullopt;
        at += 3;
        if (at < s.size()) {
            if (s.at(at) != u'.') return std::nullopt;
            int n = 0, frac = 0;
            for (int i = at + 1; i < s.size() && n < 3; ++i, ++n) {
                if (!digits(i, 1, &frac)) return std::nullopt;
                ms = ms * 10 + frac;
            }
            for (int k = n; k < 3; ++k) ms *= 10;
            for (int i = at + 1 + n; i < s.size(); ++i)
                if (!s.at(i).isDigit()) return std::nullopt;
            if (n == 0) return std::nullopt;
        }
    }
    const QTime time(h, mi, sec, ms);
    if (!time.isValid()) return std::nullopt;
    return QDateTime(date, time);
}

QDateTime toDateTime(const QVariant& v)
{
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
    if (v.typeId() == QMetaType::QDate) return v.toDate().startOfDay();
    QString s = v.toString().trimmed();
    if (const std::optional<QDateTime> dt = plainDateTime(s)) return *dt;
    for (const char* f : {"yyyy-MM-dd hh:mm:ss", "yyyy-MM-dd hh:mm:ss.zzz", "yyyy-MM-ddThh:mm:ss", "yyyy-MM-dd hh:mm", "yyyy-MM-dd"}) {
        QDateTime dt = QDateTime::fromString(s, f);
        if (dt.isValid()) return dt;
    }
    return QDateTime::fromString(s, Qt::ISODate);
}

QDate toDate(const QVariant& v) { return toDateTime(v).date(); }

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

QDateTime serverNow() { return toDateTime(scalar("select getdate()")); }

bool isCaselessText(const QString& table, const QString& column)
{
    if (engine() != Engine::PostgreSQL || table.isEmpty() || column.isEmpty()) return false;
    static QHash<QString, bool> known;
    static int knownOf = -1;
    if (knownOf != g_generation) {
        known.clear();
        knownOf = g_generation;
    }
    const QString key = table.toLower() + '.' + column.toLower();
    const auto it = known.constFind(key);
    if (it != known.cend()) return *it;
    const bool caseless = exists("select 1 from pg_attribute a join pg_class c on c.oid = a.attrelid "
                                 "join pg_namespace n on n.oid = c.relnamespace and n.nspname = current_schema() "
                                 "where c.relname = :t and a.attname = :c and a.atttypid = 'citext'::regtype",
                                 {{"t", table.toLower()}, {"c", column.toLower()}});
    known.insert(key, caseless);
    return caseless;
}

namespace dialect {
QString forUpdate() { return engine() == Engine::PostgreSQL ? QStringLiteral(" FOR UPDATE") : QString(); }
QString castInt(const QString& expr) { return "CAST(" + expr + " AS INTEGER)"; }
QString castText(const QString& expr) { return "CAST(" + expr + " AS TEXT)"; }
QString lengthFn() { return QStringLiteral("length"); }
QString caselessKey(const QString& column)
{
    return engine() == Engine::PostgreSQL ? "lower(CAST(" + column + " AS TEXT))" : column;
}
QString asCaseless(const QString& expr)
{
    return engine() == Engine::PostgreSQL ? "CAST(" + expr + " AS citext)" : expr;
}
// Not ACCESS EXCLUSIVE: a plain reader left open, which any desk may be, would hold it up.
// EXCLUSIVE still waits for, and holds off, every writer and row lock of the table.
QString lockTable(const QString& table)
{
    return engine() == Engine::PostgreSQL ? "LOCK TABLE " + table + " IN EXCLUSIVE MODE" : QString();
}
QString likeNoCase(const QString& expr, const QString& pattern, bool lowerPattern)
{
    // SQLite's LIKE ignores the case of ASCII letters by itself.
    if (engine() == Engine::SQLite) return expr + " LIKE " + pattern;
    return (lowerPattern ? "lower(" + castText(expr) + ")" : castText(expr)) + " LIKE " + pattern;
}
QString daysBeforeToday(const QString& daysExpr)
{
    if (engine() == Engine::PostgreSQL)
        return "(CAST(getdate() AS date) - CAST(" + daysExpr + " AS INTEGER))";
    return "date(getdate(), (-CAST(" + daysExpr + " AS INTEGER)) || ' days')";
}
}


QSqlDatabase openOwn(const QString& name, QString* error)
{
    settleProcess();
    QSqlDatabase d = QSqlDatabase::addDatabase(g_settings.driver, name);
    configure(d, g_settings);
    if (!d.open()) {
        if (error) *error = d.lastError().text();
        return d;
    }
    try {
        setUp(d);
    } catch (const DbError& e) {
        if (error) *error = e.message();
        d.close();
    }
    return d;
}

Rows On::exec(const QString& sql, const Params& params) const
{
    if (!m_own && waitsVisibly(sql)) return lockVisibly(sql, params);
    if (!m_own) return params.isEmpty() ? db::exec(sql) : kept(sql).exec(params);
    QSqlDatabase d = *m_own;
    QSqlQuery q(d);
    q.setForwardOnly(true);
    ++g_statements;
    if (params.isEmpty()) {
        if (!q.exec(sql)) raise(q.lastError(), sql, &d);
        return Rows(std::move(q));
    }
    if (!q.prepare(sql)) raise(q.lastError(), sql, &d);
    bindAll(q, params);
    if (!q.exec()) raise(q.lastError(), sql, &d);
    return Rows(std::move(q));
}

// A kept statement read only in part stays open on SQLite: its read (or a RETURNING write) holds
// the connection on the snapshot it began with until the statement is run again, so both let go
// of it here.
int On::execute(const QString& sql, const Params& params) const
{
    Rows q = exec(sql, params);
    const int n = q.numRowsAffected();
    q.finish();
    return n;
}

QVariant On::scalar(const QString& sql, const Params& params) const
{
    Rows q = exec(sql, params);
    const QVariant v = q.next() ? q.value(0) : QVariant();
    q.finish();
    return v;
}

QSqlDatabase On::connection() const { return m_own ? *m_own : db::connection(); }

qint64 statementsRun() { return g_statements; }

} // namespace db
