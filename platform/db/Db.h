#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <vector>
#include "platform/db/Fixed.h"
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
// Every outside value enters SQL as a bound parameter (":name" in the text, "name" in Params).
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
    DbError(Kind kind, const QString& message, const QString& nativeCode = {}, const QString& detail = {});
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

using Params = QVariantMap;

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

// A figure as the database layer hands every number on, on both engines: a double where that
// double reads back as exactly this figure, through Fixed and as text (almost always); its exact
// decimal text otherwise (sixteen digits and more), which Fixed::fromVariant reads exactly.
// PostgreSQL gives numeric as its decimal text; it leaves this layer only so.
QVariant figureValue(Fixed f);

// The rows of a statement, read as the program reads them: every numeric figure through
// figureValue, so that a column of four places reads as a number, never as "7.0000" text.
// Holds the query it reads (or reads a kept statement's own query in place).
class Rows {
public:
    explicit Rows(QSqlQuery&& q);
    explicit Rows(QSqlQuery& kept);
    Rows(Rows&& o) noexcept;
    Rows& operator=(Rows&& o) noexcept;
    Rows(const Rows&) = delete;
    Rows& operator=(const Rows&) = delete;

    bool next() { return m_q->next(); }
    bool first() { return m_q->first(); }
    bool seek(int i, bool relative = false) { return m_q->seek(i, relative); }
    bool isValid() const { return m_q->isValid(); }
    bool isActive() const { return m_q->isActive(); }
    int at() const { return m_q->at(); }
    int size() const { return m_q->size(); }
    int numRowsAffected() const { return m_q->numRowsAffected(); }
    QVariant lastInsertId() const { return m_q->lastInsertId(); }
    bool isNull(int i) const { return m_q->isNull(i); }
    bool isNull(const QString& name) const { return m_q->isNull(name); }
    void finish() { m_q->finish(); }
    QVariant value(int i) const;
    QVariant value(const QString& name) const;
    // The current row (or the fields alone before the first).
    QSqlRecord record() const;

private:
    bool isFigure(int i) const;
    std::optional<QSqlQuery> m_own;
    QSqlQuery* m_q = nullptr;
    // The statement's fields, read once: which of them hold figures.
    mutable std::optional<QSqlRecord> m_fields;
    mutable std::vector<bool> m_figures;
};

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

// Test-only switches that break the shared connection at a transaction's COMMIT, or watch it;
// off in the program.
namespace fault {
enum class AtCommit {
    None,
    AnswerLost,     // the server commits, the answer never arrives
    LostBefore      // the link drops before the COMMIT reaches the server
};
// For the next COMMIT of the shared connection only.
void atNextCommit(AtCommit what);
// While set, the shared connection cannot be opened again (the server stays away).
void setServerAway(bool away);
// While set, an outermost BEGIN or COMMIT on SQLite stops the program when a kept statement was
// left stepped (neither read to its end nor finished): it would hold an old snapshot.
void stopOnKeptLeftOpen(bool on);
}
// A statement prepared once on the shared connection and run many times (the look-ups at the
// till): PostgreSQL then skips the prepare round trips of every call. Read its rows, then
// finish() the query: an open statement holds SQLite's read snapshot. Closing the connection drops the prepared form; the next exec prepares it again.
class PreparedStmt {
public:
    explicit PreparedStmt(QString sql);
    ~PreparedStmt();
    PreparedStmt(const PreparedStmt&) = delete;
    PreparedStmt& operator=(const PreparedStmt&) = delete;
    // Throws DbError; the query is positioned before the first row.
    Rows exec(const Params& params);
    void reset();
    // Stepped, neither read to its end nor finished.
    bool leftOpen() const;
    const QString& text() const { return m_sql; }
private:
    QSqlQuery& execOnce(const Params& params);
    QString m_sql;
    std::unique_ptr<QSqlQuery> m_query;
};
// The statement of this text prepared once on the shared connection and kept for the life of
// the program: for the statements the cash desks run for every bill and line.
PreparedStmt& kept(const QString& sql);

// First column of the first row, or an invalid QVariant when there is none.
QVariant scalar(const QString& sql, const Params& params = {});
// Rows affected.
int execute(const QString& sql, const Params& params = {});
// All rows as records.
QList<QSqlRecord> records(const QString& sql, const Params& params = {});
// An INSERT ... RETURNING <key>: the new key.
QVariant insertReturning(const QString& sql, const Params& params = {});
// An INSERT of one row (written without RETURNING) through a kept statement: the new value of
// the table's integer key column, read the way each engine answers fastest.
qint64 insertKeyed(const QString& insertSql, const QString& keyColumn, const Params& params);
// The same insert for each of rows, inside a transaction: the new keys in their order. On
// PostgreSQL the rows go to the server in one pipeline, a round trip for a hundred of them
// rather than one each; an error of any fails the whole (the transaction is aborted).
QList<qint64> insertKeyedAll(const QString& insertSql, const QString& keyColumn, const QList<Params>& rows);
bool exists(const QString& sql, const Params& params = {});

struct Stmt {
    QString sql;
    Params params;
    // An update or delete of the row a window shows: when no row matches, runInTransaction
    // throws RowGone and nothing of the list stays written.
    bool mustAffectRow = false;
};

// The same statement, refused when it changes no row.
Stmt affectingRow(Stmt s);

// A connection of the caller's own beside the shared one (another desk in this process, a load
// run): the same settings and session set-up. Check isOpen(), *error says why not; the caller
// closes it and removes it by name.
QSqlDatabase openOwn(const QString& name, QString* error = nullptr);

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

// A save, delete or audit: one transaction on the shared connection. Nested guards join the
// outer transaction. The destructor rolls back unless commit() was called. An inner guard that
// ends without commit dooms the outer transaction, even where its failure was caught: the
// outer commit() then rolls everything back and throws DbError saying so.
class Transaction {
public:
    Transaction();
    ~Transaction();
    void commit();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
private:
    bool m_outer = false;
    bool m_done = false;
};
bool inTransaction();
// Inside a Transaction: f runs once the transaction is rolled back (not when it commits, nor
// when the answer to its COMMIT was lost): to take back what the process handed out for it.
void onRollback(std::function<void()> f);
// Counts the opens of the shared connection on another database (db::open): what the process
// keeps of a database is dropped when it changes.
int generation();

// Inside a Transaction: one holder of the key for the whole database until the transaction
// ends; readers are not held up. PostgreSQL: an advisory transaction lock; SQLite: the write
// lock that the transaction took with BEGIN IMMEDIATE.
void lockDatabase(qint64 key);

// A statement list run one by one inside one transaction: all or nothing. A statement marked
// mustAffectRow that changes no row rolls the whole list back and throws RowGone.
void runInTransaction(const QList<Stmt>& statements);

// Values for binding. A figure is checked where it is bound (checkFigure).
QVariant bindFixed(Fixed f);
// Throws DbError::Figure, naming the figure, unless a figure column (numeric(18,4); SQLite's
// REAL) keeps f exactly on either engine (Fixed::storable): every Fixed bound passes here,
// whoever writes it.
// A figure a statement works out itself is checked as it is read back.
void checkFigure(Fixed f);
QString dateTimeText(const QDateTime& dt);   // "yyyy-MM-dd hh:mm:ss"
QString dateText(const QDate& d);            // "yyyy-MM-dd"
QDateTime toDateTime(const QVariant& v);
QDate toDate(const QVariant& v);
QString text(const QVariant& v);              // trimmed text, NULL as empty

// Whether a column of a table is caseless text (PostgreSQL citext); false where either is
// unknown and on SQLite. Asked of the server once per column and database.
bool isCaselessText(const QString& table, const QString& column);

// The server's clock: getdate().
QDateTime serverNow();

// Where the two engines need different SQL. Nothing outside platform/db branches on the engine.
namespace dialect {
QString forUpdate();        // " FOR UPDATE" on PostgreSQL, empty on SQLite
QString castInt(const QString& expr);     // text to integer
QString castText(const QString& expr);
QString lengthFn();         // "length"
// Inside a transaction: the table held against every writer and row lock until it ends, while
// plain readers go on (PostgreSQL: LOCK TABLE .. IN EXCLUSIVE MODE); empty on SQLite, whose
// transaction already holds the one write lock.
QString lockTable(const QString& table);
// A text column as a key that groups and joins without regard to letter case, in the form each
// engine groups fastest (PostgreSQL sorts citext several times slower than lower-cased text;
// SQLite's NOCASE column is such a key already and keeps its index).
QString caselessKey(const QString& column);
// A text value as caseless text, to compare with a caseless column as that column compares
// (PostgreSQL citext; SQLite's NOCASE column compares any value so already).
QString asCaseless(const QString& expr);
// The server's date (getdate()) less a whole number of days, comparable with date(column).
QString daysBeforeToday(const QString& daysExpr);
// expr LIKE pattern without regard to letter case, in the form each engine runs fastest (the
// caseless LIKE of citext is several times slower than a plain one on PostgreSQL).
// lowerPattern: the pattern holds letters, in lower case; without letters no case is folded.
QString likeNoCase(const QString& expr, const QString& pattern, bool lowerPattern);
// A figure worked out by a statement and written to a figure column: a + b, and the aggregate
// sum of expr, exact to four places. PostgreSQL's numeric is exact; SQLite's REAL is not, so there
// the figures are added as the fixed-point figures they read as, and a sum the column's REAL
// would not give back is refused (DbError::Figure, naming it). NULL as the engines' + and sum().
QString figureSum(const QString& a, const QString& b);
QString figureTotal(const QString& expr);
}

} // namespace db
