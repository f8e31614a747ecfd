#pragma once
#include <functional>

class QObject;

// The program's own deferred calls. Long work paints between its statements and may put a
// question to the clerk, whose box runs an event loop of its own: anything the program queued
// would run there, inside the work's transaction. What goes through here waits instead.
namespace ui {

// Runs fn once the events already queued are handled, while context lives; never while long work
// runs (BusyWork: it runs after the work's end, in the order queued) nor while a transaction is
// open (it runs after the transaction ends).
void later(QObject* context, std::function<void()> fn);

// The property of a QTimer that must run while long work runs (a wait's own notice); the
// program's other timers wait for the work's end.
inline constexpr const char* kRunsDuringWork = "qrRunsDuringWork";

// Whether long work runs now: what was queued waits for its end.
bool workRunning();

namespace detail {
// The long work ended: what waited runs.
void workEnded();
// The work's flag, set by the busy sign.
void setWorkRunning(bool running);
}

}
