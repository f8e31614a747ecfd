#pragma once
#include "platform/db/Db.h"
#include "platform/db/LockWait.h"
#include "platform/db/ServerWait.h"
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <atomic>
#include <functional>

struct sqlite3;
typedef struct pg_conn PGconn;

// The shared connection's session as the layer's own files see it: its state, its set-up, and
// opening it again after a loss.
namespace db {

extern const char* const ConnName;
extern ConnSettings g_settings;
extern Engine g_engine;
extern int g_txDepth;
// Statements sent, on any connection (statementsRun()).
extern std::atomic<qint64> g_statements;
// An inner guard ended without commit: the work of the outer one is incomplete and must not
// be committed.
extern bool g_txDoomed;
extern int g_reconnects;
// The server's process of the shared connection's session, and of the one lost before it
// (PostgreSQL; 0 when unknown).
extern qint64 g_sessionPid;
extern qint64 g_lostPid;
extern bool g_serverAway;
// The shared session takes its advisory locks through the schema's bounded functions (the
// server's own are withheld from its role).
extern bool g_boundedLocks;
extern int g_generation;
// Ends of the shared connection's sessions (closed or lost): what was prepared on the server
// outside the driver belongs to the session it was prepared in.
extern quint64 g_sessionsEnded;
extern QString g_identity;
extern QList<std::function<void()>> g_onRollback;
extern std::atomic<bool> g_opened;
// The key of the last attempt whose own transaction committed (committedUnder()).
extern QString g_committedAttempt;

// Whether open() succeeded and close() has not run since (the line may have dropped meanwhile):
// asked per figure stored, without the look-up by name isOpen() makes.
bool opened();
// The SQLite handle of a connection; null on another driver or when closed.
sqlite3* sqliteHandle(const QSqlDatabase& d);
// libpq's connection under an open PostgreSQL connection, else nullptr.
PGconn* pgConnOf(const QSqlDatabase& d);
// libpq's connection under the shared one (PostgreSQL), else nullptr.
PGconn* sharedPgConn();
// A connection of its own to the shared connection's server, begun without blocking (libpq's
// PQconnectPoll goes on with it); nullptr when it could not even begin.
PGconn* startSideConnection(qint64 timeoutSeconds);

// What every connection of the program gets once opened, by the settings it was opened with.
void setUp(QSqlDatabase& d, const ConnSettings& s);
void configure(QSqlDatabase& d, const ConnSettings& s);
void rawExec(const QString& sql);
void rawExecOn(QSqlDatabase& d, const QString& sql);
[[noreturn]] void notOpen();
// The statements Stepped keeps on the shared connection, finalized before it closes.
void finalizeStepped();
void rememberSession();
// The shared connection as a broken link leaves it: closed, with what lived on it.
void dropShared();
// Drops what lived on the lost connection and opens it again with the settings it had. False
// when the server cannot be reached yet.
bool reopen();
// The lost session is ended on the server and waited for. True once it is gone.
bool endLostSession();
// reconnectAfterLoss, the server given withinMs to take a new connection (PostgreSQL), asked
// without blocking and with the windows painted meanwhile: a line that takes packets and never
// answers holds the desk no longer (learn() in Once.cpp).
bool reconnectAfterLossWithin(qint64 withinMs);

// A statement outside a transaction meets a lost connection: the connection is opened again
// and the statement runs once more. It never reached the server that answers now, so it runs
// once; one given up on a silent line is not run again. Inside a transaction the server has dropped the transaction with the connection: the
// error goes to the owner of the transaction, which rolls back and tells the user.
template <class F>
auto onceMoreAfterReconnect(F&& f) -> decltype(f())
{
    workTick();
    const bool retryable = g_txDepth == 0 && QSqlDatabase::contains(ConnName);
    if (retryable && !connection().isOpen()) reopen();
    clearLineGivenUp();
    try {
        return f();
    } catch (const DbError& e) {
        // A statement given up on a silent line may have reached the server: it is said, not run
        // again (the next one opens the connection anew).
        if (!retryable || e.kind() != DbError::Connection || lineGivenUp() || !reopen()) throw;
    }
    return f();
}

} // namespace db
