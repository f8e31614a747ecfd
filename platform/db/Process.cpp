#include "platform/db/Process.h"
#include <QByteArray>
#include <QtGlobal>
#include <malloc.h>
#include <ctime>

namespace db {

// What the process keeps for its whole run, settled with its first connection.
void settleProcess()
{
    static const bool settled = [] {
        // A posting or a report allocates and frees some hundred kilobytes a statement. glibc
        // gives the top of the heap back to the system as soon as that much lies free there, and
        // the next statement takes it again a page at a time, a fault for each (a fifth of a
        // 200-line audit): freed memory is kept for the next statement, and blocks up to 32 MB
        // come from the heap rather than from a mapping of their own made and unmade every time.
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TRIM_THRESHOLD, 64 << 20);
        // With TZ unset glibc looks at the system's zone file again at every local time it works
        // out (several times a bill). Named as that same file, the zone is read once and every
        // time shown stays as it was; a TZ given from outside stays as given.
        if (!qEnvironmentVariableIsSet("TZ")) {
            qputenv("TZ", ":/etc/localtime");
            ::tzset();
        }
        return true;
    }();
    Q_UNUSED(settled);
}

} // namespace db
