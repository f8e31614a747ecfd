#include "platform/db/Transaction.h"
#include "platform/db/Commit.h"
#include "platform/db/Db.h"
#include "platform/db/Errors.h"
#include "platform/db/LockWait.h"
#include "platform/db/Pipeline.h"
#include "platform/db/Prepared.h"
#include "platform/db/Session.h"
#include "platform/db/Writes.h"
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <libpq-fe.h>
#include <utility>

namespace db {

namespace {
fault::AtCommit g_atCommit = fault::AtCommit::None;
bool g_stopOnKeptLeftOpen = false;
// The attempt whose write is under way: each outermost transaction of the shared connection
// takes its key first (see AttemptKeyHeld).
QString g_attemptKey;
std::function<void()> g_beforeAttemptCommit;
std::function<void(bool)> g_aroundCommit;
// The event-loop level of each holder of an attempt's key, innermost last; and the key the open
// outermost transaction was begun under by its holder's own code (empty: none, or begun from a
// nested loop, a question's or a timer's, which is not the attempt's transaction).
QList<int> g_holderLevels;
QString g_txAttempt;
int loopLevel() { return QThread::currentThread()->loopLevel(); }
// A transaction-level advisory lock on an attempt's key, taken with the BEGIN: whoever asks for
// the key waits until no transaction that could still store it is open. Apart from
// lockDatabase's keys (the two-number form is a lock space of its own).
const char* const kTakeAttemptKey = "select pg_advisory_xact_lock(7707, hashtext($1))";
// The same, for the attempt's own transaction: the key set for the server's writes too.
const char* const kTakeOwnAttemptKey =
    "select pg_advisory_xact_lock(7707, hashtext($1)), set_config('qr.attempt', $1, true)";
// ROLLBACK of the shared connection's transaction: the writes held for its COMMIT go unsent.
void rollBack()
{
    dropCommitWrites();
    try {
        rawExec("ROLLBACK");
    } catch (...) {
    }
}

// The first lockingRows() of the open outermost transaction (0: none yet), and the span of the
// last one committed (ns; -1: it locked nothing).
qint64 g_lockedAt = 0;
qint64 g_lastSpan = -1;
QElapsedTimer& spanClock()
{
    static QElapsedTimer t = [] {
        QElapsedTimer c;
        c.start();
        return c;
    }();
    return t;
}

const char* const kTakeAttemptKeyBounded = "select qr_xact_lock(7707, hashtext($1))";
const char* const kTakeOwnAttemptKeyBounded =
    "select qr_xact_lock(7707, hashtext($1)), set_config('qr.attempt', $1, true)";
void rolledBack()
{
    const QList<std::function<void()>> hooks = std::exchange(g_onRollback, {});
    for (const auto& f : hooks) f();
}

// BEGIN and the attempt's key taken in one round trip: both sent in one pipeline, the key bound.
// An error of either is raised as it came; begun but not holding the key, the transaction is
// aborted, and the caller rolls it back.
void beginHoldingKey(const QString& key, bool own)
{
    PGconn* conn = sharedPgConn();
    if (!conn) notOpen();
    Pipeline p(conn);
    const QByteArray k = key.toUtf8();
    const char* const values[1] = {k.constData()};
    const char* const take = own ? (g_boundedLocks ? kTakeOwnAttemptKeyBounded : kTakeOwnAttemptKey)
                                 : (g_boundedLocks ? kTakeAttemptKeyBounded : kTakeAttemptKey);
    p.sync(PQsendQueryParams(conn, "BEGIN", 0, nullptr, nullptr, nullptr, nullptr, 0)
               && PQsendQueryParams(conn, take, 1, nullptr, values, nullptr, nullptr, 0),
           2);
    p.end(QString::fromLatin1(take));
}

void stopIfKeptLeftOpen(const char* at)
{
    if (!g_stopOnKeptLeftOpen || engine() != Engine::SQLite) return;
    for (const PreparedStmt* p : preparedStatements())
        if (p->leftOpen()) qFatal("a kept statement was left open at %s: %s", at, qPrintable(p->text()));
}
}

AttemptKeyHeld::AttemptKeyHeld(const QString& key, std::function<void()> beforeCommit)
    : m_before(std::exchange(g_attemptKey, key)),
      m_beforeCommit(std::exchange(g_beforeAttemptCommit, std::move(beforeCommit)))
{
    g_holderLevels.append(loopLevel());
}
AttemptKeyHeld::~AttemptKeyHeld()
{
    g_attemptKey = m_before;
    g_beforeAttemptCommit = std::move(m_beforeCommit);
    g_holderLevels.removeLast();
}

namespace fault {
void aroundNextCommit(std::function<void(bool committed)> hook) { g_aroundCommit = std::move(hook); }
void atNextCommit(AtCommit what) { g_atCommit = what; }
void stopOnKeptLeftOpen(bool on) { g_stopOnKeptLeftOpen = on; }
}

Transaction::Transaction()
{
    if (g_txDepth == 0) {
        stopIfKeptLeftOpen("BEGIN");
        const bool own = !g_holderLevels.isEmpty() && g_holderLevels.last() == loopLevel();
        if (!g_attemptKey.isEmpty() && engine() == Engine::PostgreSQL) {
            try {
                onceMoreAfterReconnect([own] { beginHoldingKey(g_attemptKey, own); });
            } catch (const DbError& e) {
                // Begun, but the key was not had: the transaction ends here.
                if (e.kind() != DbError::Connection) rollBack();
                rolledBack();
                throw;
            }
        } else {
            onceMoreAfterReconnect([] { rawExec(engine() == Engine::SQLite ? "BEGIN IMMEDIATE" : "BEGIN"); });
        }
        busyWaitOver();
        m_outer = true;
        g_lockedAt = 0;
        g_lastSpan = -1;
        g_txAttempt = own ? g_attemptKey : QString();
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
        rollBack();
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
        rollBack();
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
        if (g_lockedAt) g_lastSpan = spanClock().nsecsElapsed() - std::exchange(g_lockedAt, 0);
        if (!g_txAttempt.isEmpty()) g_committedAttempt = std::exchange(g_txAttempt, {});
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
        if (isOpen()) rollBack();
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
        rollBack();
        rolledBack();
        throw;
    }
}

bool inTransaction() { return g_txDepth > 0; }

QString transactionAttempt() { return g_txDepth > 0 ? g_txAttempt : QString(); }

void lockingRows()
{
    if (g_txDepth == 0 || g_lockedAt) return;
    // Waited for before the first lock, not under it.
    if (g_beforeAttemptCommit) g_beforeAttemptCommit();
    g_lockedAt = std::max<qint64>(1, spanClock().nsecsElapsed());
}

double lastLockedSpanMs() { return g_lastSpan < 0 ? -1.0 : double(g_lastSpan) / 1e6; }


void onRollback(std::function<void()> f)
{
    if (inTransaction()) g_onRollback.append(std::move(f));
}

void lockDatabase(qint64 key)
{
    if (!inTransaction()) throw DbError(DbError::Other, QStringLiteral("lockDatabase outside a transaction"));
    // Kept: one round trip, where a statement prepared for the call takes three.
    if (engine() == Engine::PostgreSQL)
        kept(g_boundedLocks ? QStringLiteral("select qr_xact_lock(:k)") : QStringLiteral("select pg_advisory_xact_lock(:k)"))
            .exec({{"k", key}})
            .finish();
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

} // namespace db
