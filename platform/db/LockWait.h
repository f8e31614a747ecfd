#pragma once
#include <QtGlobal>
#include <functional>

struct sqlite3;

// A desk that waits for what another desk holds says so. The hook is called with true every few
// tens of milliseconds while the program's own thread waits (SQLite's busy wait), and with false
// once the wait is over. It may let the windows paint; it must not run what the user types.
namespace db {

// What is waited for: another desk's lock, the server's answer to a COMMIT, or an earlier write
// of this desk that a connection the server has not ended yet may still store.
enum class WaitFor { OtherDesk, ServerAnswer, EarlierWrite };

using LockWaitHook = std::function<void(bool waiting, WaitFor what)>;
void setLockWaitHook(LockWaitHook hook);
// Calls the hook (on the program's own thread only).
void lockWaiting(bool waiting, WaitFor what = WaitFor::OtherDesk);
// The hook as set; empty when none.
LockWaitHook& lockWaitHook();
// An SQLite connection's busy wait and long statements, told to the hooks.
void watchWaits(sqlite3* handle);
// A writer that waited on SQLite's lock has it now.
void busyWaitOver();

}

namespace db {

// Long work of the program's own thread (an audit, a carry-over, a batch) that a window shows as
// busy: while the hook is set it is called before every statement of the shared connection and,
// on SQLite, now and then inside a long one. Like the lock-wait hook it may paint, never run
// what the user types.
using WorkTickHook = void (*)();
void setWorkTickHook(WorkTickHook hook);
void workTick();
// How far a batch whose rows are counted has come: told by the batch, read by the busy sign.
void workDone(qint64 done, qint64 total);
struct WorkProgress {
    qint64 done = 0;
    qint64 total = 0;
};
WorkProgress workProgress();

}
