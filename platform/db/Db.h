#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <vector>
#include "platform/db/Fixed.h"
#include "platform/db/Dialect.h"
#include "platform/db/FigureSql.h"
#include "platform/db/Keyed.h"
#include "platform/db/Prepared.h"
#include "platform/db/Rows.h"
#include "platform/db/Transaction.h"
#include "platform/db/Values.h"
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <stdexcept>

// The one shared connection of the program and the helpers every window uses with it.
// Every outside value enters SQL as a bound parameter (Values.h).
namespace db {

enum class Engine { SQLite, PostgreSQL };

struct ConnSettings {
    QString driver = "QPSQL";   // QSQLITE or QPSQL
    QString host;
    int port = 0;
    QString database;           // SQLite: the file
    QString user;
    QString password;
    // How long a statement waits for a row another desk holds, runs at all, or a transaction may
    // stay idle before the server ends the session; and how soon a vanished peer is noticed.
    // Seconds; data.dat may set them ("LockTimeout", "StatementTimeout", "IdleTimeout", "KeepAlive").
    int lockTimeout = 10;
    int statementTimeout = 120;
    int idleTimeout = 120;
    int keepAlive = 5;
    // How many document numbers a desk takes from the day's counter at once on PostgreSQL
    // (data.dat "NumberBlock", 20 when missing there); 1: each number is drawn in its
    // document's transaction.
    int numberBlock = 1;
    // PostgreSQL's link: "prefer" takes TLS whenever the server offers it; "require" (or
    // "verify-ca", "verify-full") refuses a plain link (data.dat "SslMode").
    QString sslMode = QStringLiteral("prefer");
};

class DbError : public std::runtime_error {
public:
    // RowGone: an update or delete that had to change a row found none (another desk or a
    // restore removed it); the message says so.
    // Connection: the connection to the server was lost; the message says so in plain words
    // and that the action can be done again, the driver's own text is in detail().
    // Busy: another desk held what the statement had to change for longer than the lock time-out;
    // nothing of the transaction stays and it can be done again.
    // OutcomeUnknown: the connection was lost while the server may have committed, and the
    // server could not be asked since; the message says what to do.
    // Figure: a number the column it is written to, or the engine, would not keep exactly
    // (checkFigure); the message names it. Nothing of the transaction stays.
    enum Kind { Other, Unique, ForeignKey, Connection, RowGone, Busy, OutcomeUnknown, Figure };
    DbError(Kind kind, const QString& message, const QString& nativeCode = {}, const QString& detail = {})
        : std::runtime_error(message.toStdString()), m_kind(kind), m_message(message), m_code(nativeCode),
          m_detail(detail) {}
    Kind kind() const { return m_kind; }
    // A Connection error of the COMMIT itself: the server may have committed before the link
    // dropped. Lost before the COMMIT went out, the transaction was certainly not committed.
    bool atCommit() const { return m_atCommit; }
    void setAtCommit() { m_atCommit = true; }
    QString message() const { return m_message; }
    QString nativeCode() const { return m_code; }
    QString detail() const { return m_detail; }
private:
    Kind m_kind;
    QString m_message;
    QString m_code;
    QString m_detail;
    bool m_atCommit = false;
};

// Opens (or re-opens) the shared connection. False with the reason in *error.
bool open(const ConnSettings& s, QString* error = nullptr);
void close();
bool isOpen();
QSqlDatabase connection();
Engine engine();
const ConnSettings& settings();
// How the shared connection reached its database: driver://host:port/database.
QString address();
// The database as it names itself, read when the connection is opened: PostgreSQL's system
// identifier and the database's name (the same through any address of the server), SQLite's
// file with its path resolved; the address when the server would not say.
QString identity();

// Runs one statement; throws DbError. The query is positioned before the first row.
// Outside a transaction a lost connection is opened again and the statement run once more
// (so also for every helper below and PreparedStmt); inside one, DbError::Connection is thrown.
Rows exec(const QString& sql, const Params& params = {});
// Times the shared connection was opened again after it was lost.
int reconnects();
// After a lost connection: opens the shared connection again and makes sure the server has
// ended the session that was lost, so that what it had not committed never will be. False when
// the server cannot be reached.
bool reconnectAfterLoss();

namespace fault {
// While set, the shared connection cannot be opened again (the server stays away). Test-only.
void setServerAway(bool away);
}

// First column of the first row, or an invalid QVariant when there is none.
QVariant scalar(const QString& sql, const Params& params = {});
// Rows affected.
int execute(const QString& sql, const Params& params = {});
// All rows as records.
QList<QSqlRecord> records(const QString& sql, const Params& params = {});
// An INSERT ... RETURNING <key>: the new key.
QVariant insertReturning(const QString& sql, const Params& params = {});
bool exists(const QString& sql, const Params& params = {});

// A connection of the caller's own beside the shared one (another desk in this process, a load
// run): the same settings and session set-up. Check isOpen(), *error says why not; the caller
// closes it and removes it by name.
QSqlDatabase openOwn(const QString& name, QString* error = nullptr);
// The same with the settings given, where no shared connection is open: a process that talks to
// the server as a desk does (its process and session settings) without the desk's own connection.
QSqlDatabase openOwn(const QString& name, const ConnSettings& s, QString* error = nullptr);

// Where an action runs: the shared connection (kept statements, reconnect outside a
// transaction), or one of the caller's own inside the transaction the caller began there. One
// way to bind and run on both; errors come back as DbError, told apart alike.
class On {
public:
    On() = default;
    explicit On(QSqlDatabase own) : m_own(std::move(own)) {}
    bool shared() const { return !m_own.has_value(); }
    QSqlDatabase connection() const;
    // The query is positioned before the first row.
    Rows exec(const QString& sql, const Params& params = {}) const;
    int execute(const QString& sql, const Params& params = {}) const;
    // First column of the first row, or an invalid QVariant.
    QVariant scalar(const QString& sql, const Params& params = {}) const;
private:
    std::optional<QSqlDatabase> m_own;
};

// Counts the opens of the shared connection on another database (db::open): what the process
// keeps of a database is dropped when it changes.
int generation();

// Whether a column of a table is caseless text (PostgreSQL citext); false where either is
// unknown and on SQLite. Asked of the server once per column and database.
bool isCaselessText(const QString& table, const QString& column);

// The server's clock: getdate().
QDateTime serverNow();

// Counts the opens of the shared connection on another database (db::open): what the process
// keeps of a database is dropped when it changes.
int generation();

// Statements this process has sent to a database on any connection: what a test counts to tell
// work per line from work per document.
qint64 statementsRun();

} // namespace db
