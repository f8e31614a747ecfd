#include "platform/db/ServerWait.h"
#include "platform/db/Errors.h"
#include "platform/db/LockWait.h"
#include "platform/db/Session.h"
#include <QElapsedTimer>
#include <QScopeGuard>
#include <algorithm>
#include <libpq-fe.h>
#include <poll.h>
#include <sys/socket.h>
#include <utility>

namespace db {

namespace {
// Asks, on a second connection while an answer is slow, whether the session that waits for it is
// still alive and at work on it: a slow server (deferred checks, a lock) is waited for; a line
// that took no new connection, or a session gone or past it, is not. Everything without
// blocking, stepped from the wait's own loop.
class SessionAsker {
public:
    enum class Said { Nothing, AtWork, NotAtWork };
    SessionAsker(qint64 pid, AtWork what) : m_pid(QByteArray::number(pid)), m_what(what) {}
    ~SessionAsker() { drop(); }
    SessionAsker(const SessionAsker&) = delete;
    SessionAsker& operator=(const SessionAsker&) = delete;

    bool asking() const { return m_phase != Phase::Idle; }
    // Begins one ask (the connection kept from the last one, or a new one); NotAtWork when
    // it could not begin.
    Said ask()
    {
        if (m_conn && PQstatus(m_conn) == CONNECTION_OK) return send();
        drop();
        m_conn = startSideConnection(2);
        if (!m_conn) return Said::NotAtWork;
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
        return in ? Said::AtWork : Said::NotAtWork;
    }

private:
    enum class Phase { Idle, Connecting, Asking };
    Said send()
    {
        // A desk's role reads the state and statement of its own role's sessions.
        const char* values[1] = {m_pid.constData()};
        const char* sql = m_what == AtWork::Commit
                              ? "select 1 from pg_stat_activity where pid = $1::int and state = 'active' "
                                "and query = 'COMMIT'"
                              : "select 1 from pg_stat_activity where pid = $1::int and state = 'active'";
        if (!PQsendQueryParams(m_conn, sql, 1, nullptr, values, nullptr, nullptr, 0))
            return fail();
        m_phase = Phase::Asking;
        return Said::Nothing;
    }
    Said fail()
    {
        drop();
        return Said::NotAtWork;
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
    AtWork m_what;
    PGconn* m_conn = nullptr;
    Phase m_phase = Phase::Idle;
    PostgresPollingStatusType m_polling = PGRES_POLLING_WRITING;
};
}


void awaitAnswer(PGconn* conn, AtWork what)
{
    if (!PQisBusy(conn)) return;
    const auto lost = [] {
        dropShared();
        throw DbError(DbError::Connection, kLostText);
    };
    const qint64 period = qint64(std::max(1, g_settings.keepAlive)) * 1000, bound = 4 * period;
    QElapsedTimer waited;
    waited.start();
    bool told = false;
    const auto untell = qScopeGuard([&] {
        if (told) lockWaiting(false, WaitFor::ServerAnswer);
    });
    SessionAsker asker(g_sessionPid, what);
    qint64 giveUpAt = bound, askedBefore = -1;
    short askerReady = 0;
    for (;;) {
        if (!PQconsumeInput(conn)) lost();
        if (!PQisBusy(conn)) break;
        if (asker.asking() && asker.step(askerReady) == SessionAsker::Said::AtWork)
            giveUpAt = waited.elapsed() + bound;
        const qint64 now = waited.elapsed();
        if (now >= giveUpAt) {
            // Given up: the line is ended here, so that closing the connection does not wait for
            // the answer again; what the server does with a COMMIT is asked afterwards.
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
}

} // namespace db
