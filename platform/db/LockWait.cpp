#include "platform/db/LockWait.h"
#include "platform/db/Errors.h"
#include "platform/db/Session.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <sqlite3.h>

namespace db {

namespace {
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

namespace {
WorkProgress g_workProgress;
}
}

LockWaitHook& lockWaitHook()
{
    static LockWaitHook hook;
    return hook;
}

void watchWaits(sqlite3* handle)
{
    sqlite3_busy_handler(handle, busyWait, nullptr);
    sqlite3_progress_handler(handle, kTickEvery, workTickInStatement, nullptr);
}

void setLockWaitHook(LockWaitHook hook) { lockWaitHook() = std::move(hook); }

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

// A writer that waited on SQLite's lock has it now.
void busyWaitOver()
{
    if (std::exchange(g_busyTold, false)) lockWaiting(false);
}

void lockWaiting(bool waiting, WaitFor what)
{
    const QCoreApplication* app = QCoreApplication::instance();
    if (!lockWaitHook() || !app || QThread::currentThread() != app->thread()) return;
    lockWaitHook()(waiting, what);
}

} // namespace db
