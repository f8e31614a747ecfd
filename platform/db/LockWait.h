#pragma once
#include <functional>

// A desk that waits for what another desk holds says so. The hook is called with true every few
// tens of milliseconds while the program's own thread waits (SQLite's busy wait, and on
// PostgreSQL the short waits of an action that retryConflicts runs again), and with false once
// the wait is over. It may let the windows paint; it must not run what the user types.
namespace db {

using LockWaitHook = std::function<void(bool waiting)>;
void setLockWaitHook(LockWaitHook hook);
// Calls the hook (on the program's own thread only).
void lockWaiting(bool waiting);

// Inside an action that retryConflicts runs (a RetryScope lives), a transaction on PostgreSQL
// waits for a lock in slices of this many milliseconds; each slice that runs out is told and
// the action runs again, until the lock time-out has passed.
constexpr int kLockSliceMs = 500;
class RetryScope {
public:
    RetryScope();
    ~RetryScope();
    RetryScope(const RetryScope&) = delete;
    RetryScope& operator=(const RetryScope&) = delete;
};

}
