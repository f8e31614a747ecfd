#pragma once
#include <functional>

// A desk that waits for what another desk holds says so. The hook is called with true every few
// tens of milliseconds while the program's own thread waits (SQLite's busy wait), and with false
// once the wait is over. It may let the windows paint; it must not run what the user types.
namespace db {

using LockWaitHook = std::function<void(bool waiting)>;
void setLockWaitHook(LockWaitHook hook);
// Calls the hook (on the program's own thread only).
void lockWaiting(bool waiting);

}
