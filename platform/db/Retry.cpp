#include "platform/db/Retry.h"
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThread>
#include <atomic>
#include <sqlite3.h>

namespace db {
namespace {
std::atomic<int> g_retries{0};
}

bool isConflict(const DbError& e)
{
    const QString code = e.nativeCode();
    if (code == QLatin1String("40P01") || code == QLatin1String("40001")) return true;
    // SQLite's extended codes have at most four digits; a SQLSTATE always has five characters.
    bool ok = false;
    const int c = code.toInt(&ok);
    return ok && code.size() <= 4 && ((c & 0xff) == SQLITE_BUSY || (c & 0xff) == SQLITE_LOCKED);
}

void conflictPause(int attempt)
{
    ++g_retries;
    QThread::msleep(1 + QRandomGenerator::global()->bounded(5 << std::min(attempt, 6)));
}

int conflictRetries() { return g_retries.load(); }

namespace {
qint64 now()
{
    static QElapsedTimer clock;
    if (!clock.isValid()) clock.start();
    return clock.elapsed();
}
}

LockWait::LockWait() = default;

LockWait::~LockWait()
{
    if (m_told) lockWaiting(false);
}

bool LockWait::again(const DbError& e)
{
    // Only a slice of PostgreSQL's lock wait (lock_timeout) is waited for again.
    if (e.kind() != DbError::Busy || e.nativeCode() != QLatin1String("55P03") || engine() != Engine::PostgreSQL
        || qint64(settings().lockTimeout) * 1000 <= kLockSliceMs)
        return false;
    if (m_started < 0) m_started = now() - kLockSliceMs;
    if (now() - m_started >= qint64(settings().lockTimeout) * 1000) return false;
    m_told = true;
    lockWaiting(true);
    return true;
}

} // namespace db
