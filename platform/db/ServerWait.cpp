#include "platform/db/ServerWait.h"
#include "platform/db/Errors.h"
#include "platform/db/LockWait.h"
#include "platform/db/Session.h"
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QScopeGuard>
#include <algorithm>
#include <atomic>
#include <libpq-fe.h>
#include <poll.h>
#include <sys/socket.h>
#include <utility>

extern "C" int __poll(pollfd* fds, nfds_t count, int timeout);

namespace db {

namespace {
// The C library's own poll, past the one the program puts in front of it (below).
int realPoll(pollfd* fds, unsigned long count, int timeout) { return ::__poll(fds, count, timeout); }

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

// One wait for the shared connection's socket, within the bound: told once it takes a while,
// the session asked about on a second connection a period before the bound runs out, and the
// line ended once it does.
class BoundedWait {
public:
    // pid: the session whose answer is awaited (0: none to ask about).
    BoundedWait(qint64 pid, AtWork what) : m_pid(pid), m_asker(pid, what)
    {
        m_waited.start();
    }
    ~BoundedWait()
    {
        if (m_told) lockWaiting(false, WaitFor::ServerAnswer);
    }
    BoundedWait(const BoundedWait&) = delete;
    BoundedWait& operator=(const BoundedWait&) = delete;

    // Waits a slice (most ms at most) for events on fd: its revents in *ready (0: nothing yet). False once the
    // bound has passed: the line is ended here (shut down), so that whatever reads it next finds
    // it closed and nothing waits for the answer again.
    bool slice(int fd, short events, short* ready, qint64 most = 50)
    {
        *ready = 0;
        if (m_asker.asking() && m_asker.step(m_askerReady) == SessionAsker::Said::AtWork)
            m_giveUpAt = m_waited.elapsed() + bound();
        const qint64 now = m_waited.elapsed();
        if (now >= m_giveUpAt) {
            ::shutdown(fd, SHUT_RDWR);
            return false;
        }
        // Asked once for each time given, a period before it runs out.
        if (m_pid && !m_asker.asking() && m_askedBefore != m_giveUpAt && now >= m_giveUpAt - period()) {
            m_askedBefore = m_giveUpAt;
            m_asker.ask();
        }
        pollfd p[2] = {{.fd = fd, .events = events, .revents = 0}, m_asker.waitFor()};
        const int n = realPoll(p, m_asker.asking() ? 2 : 1, int(std::min<qint64>({m_giveUpAt - now, most, 50})));
        m_askerReady = n > 0 ? p[1].revents : 0;
        if (n > 0) *ready = p[0].revents;
        // A quick answer shows nothing.
        if (m_told || m_waited.elapsed() >= 300) {
            m_told = true;
            lockWaiting(true, WaitFor::ServerAnswer);
        }
        return true;
    }

private:
    static qint64 period() { return qint64(std::max(1, g_settings.keepAlive)) * 1000; }
    static qint64 bound() { return 4 * period(); }

    qint64 m_pid;
    SessionAsker m_asker;
    QElapsedTimer m_waited;
    qint64 m_giveUpAt = bound(), m_askedBefore = -1;
    short m_askerReady = 0;
    bool m_told = false;
};

[[noreturn]] void lost()
{
    dropShared();
    throw DbError(DbError::Connection, kLostText);
}

// The program's own thread, where the shared connection is used and the windows are painted.
bool onOwnThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

thread_local bool g_inWatch = false;
std::atomic<bool> g_opening{false};
// The shared connection's socket as last opened: the one poll worth a second look.
std::atomic<int> g_sharedSocket{-1};
bool g_lineGivenUp = false;
}

void watchSharedSocket(int fd) { g_sharedSocket = fd; }

bool lineGivenUp() { return g_lineGivenUp; }
void clearLineGivenUp() { g_lineGivenUp = false; }

void awaitAnswer(PGconn* conn, AtWork what)
{
    if (!PQisBusy(conn)) return;
    BoundedWait wait(g_sessionPid, what);
    for (;;) {
        if (!PQconsumeInput(conn)) lost();
        if (!PQisBusy(conn)) break;
        short ready = 0;
        if (!wait.slice(PQsocket(conn), POLLIN, &ready)) lost();
    }
}

Opening::Opening() : m_was(g_opening.exchange(true)) {}
Opening::~Opening() { g_opening = m_was; }

int watchedPoll(pollfd* fds, unsigned long count, int timeout)
{
    // Everything but a wait of the shared connection on the program's own thread passes as it
    // came: the event loop, the helpers' threads, a second connection's own bounded wait.
    if (count != 1 || fds[0].fd < 0 || g_inWatch) return realPoll(fds, count, timeout);
    const bool opening = g_opening.load(std::memory_order_relaxed);
    if (!opening && (timeout >= 0 || fds[0].fd != g_sharedSocket.load(std::memory_order_relaxed)))
        return realPoll(fds, count, timeout);
    if (!onOwnThread()) return realPoll(fds, count, timeout);
    if (!opening) {
        PGconn* shared = QSqlDatabase::contains(ConnName) ? pgConnOf(connection()) : nullptr;
        if (!shared || PQsocket(shared) != fds[0].fd) return realPoll(fds, count, timeout);
    }
    g_inWatch = true;
    const auto out = qScopeGuard([] { g_inWatch = false; });
    // A connection being opened keeps the driver's own time-out, painted meanwhile; a statement
    // (the program's or the driver's) is bounded as the COMMIT is.
    QElapsedTimer waited;
    waited.start();
    BoundedWait wait(opening ? 0 : g_sessionPid, AtWork::Statement);
    for (;;) {
        // A time-out of its own is kept, its socket looked at once at least.
        const qint64 most = timeout < 0 ? 50 : std::max<qint64>(0, timeout - waited.elapsed());
        short ready = 0;
        if (!wait.slice(fds[0].fd, fds[0].events, &ready, most)) {
            // Given up: the driver reads the line ended and says the link is lost.
            g_lineGivenUp = true;
            return realPoll(fds, 1, 0);
        }
        if (ready) {
            fds[0].revents = ready;
            return 1;
        }
        if (timeout >= 0 && waited.elapsed() >= timeout) return 0;
    }
}

} // namespace db
