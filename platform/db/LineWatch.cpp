#include "platform/db/ServerWait.h"

// The driver waits for the server in the C library's poll with no time limit: the program's
// own stands in front of it (the executable's symbol is found first), so that the shared
// connection's waits are bounded and painted. Everything else is passed on unchanged.
extern "C" int poll(pollfd* fds, unsigned long count, int timeout) noexcept
{
    return db::watchedPoll(fds, count, timeout);
}
