#include "platform/db/Commit.h"
#include "platform/db/Writes.h"
#include "platform/db/ServerWait.h"
#include "platform/db/Errors.h"
#include "platform/db/LockWait.h"
#include "platform/db/Session.h"
#include <QCoreApplication>
#include <QSqlError>
#include <QThread>
#include <libpq-fe.h>

namespace db {

// The COMMIT of a desk whose answer is slow to come (a held or broken line, a server that
// stalls, a large write's deferred checks): the desk says that it waits for the server and is
// painted meanwhile (awaitAnswer). An answer given up is a connection lost at the COMMIT: the
// caller asks the server what became of it. Elsewhere (no window, another thread, SQLite) the
// COMMIT is sent as any statement.
void commitStatement()
{
    // The writes held for it go with it, in one round trip.
    if (commitWithWrites()) return;
    const QCoreApplication* app = QCoreApplication::instance();
    PGconn* conn = nullptr;
    if (engine() == Engine::PostgreSQL && lockWaitHook() && app && app->inherits("QGuiApplication")
        && QThread::currentThread() == app->thread())
        conn = sharedPgConn();
    if (!conn) {
        rawExec(QStringLiteral("COMMIT"));
        return;
    }
    const auto lost = [] {
        dropShared();
        throw DbError(DbError::Connection, kLostText);
    };
    // What a statement left unread (the driver reads rows one by one) is dropped first, as a
    // plain exec does.
    while (PGresult* r = PQgetResult(conn)) PQclear(r);
    if (!PQsendQuery(conn, "COMMIT")) lost();
    awaitAnswer(conn, AtWork::Commit);
    QString message, code;
    bool failed = false;
    while (PGresult* r = PQgetResult(conn)) {
        if (PQresultStatus(r) != PGRES_COMMAND_OK && !failed) {
            failed = true;
            message = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
            code = QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE));
        }
        PQclear(r);
    }
    if (PQstatus(conn) == CONNECTION_BAD) lost();
    if (failed) raise(QSqlError(QString(), message, QSqlError::StatementError, code), QStringLiteral("COMMIT"));
}

} // namespace db
