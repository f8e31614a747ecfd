#include "platform/db/Commit.h"
#include "platform/db/DataDat.h"
#include "platform/db/Errors.h"
#include "platform/db/LockWait.h"
#include "platform/db/Session.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSqlError>
#include <QThread>
#include <algorithm>
#include <libpq-fe.h>
#include <poll.h>
#include <sys/socket.h>
#include <utility>

namespace db {

namespace {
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
}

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

} // namespace db
