#include "platform/db/Retry.h"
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

} // namespace db
