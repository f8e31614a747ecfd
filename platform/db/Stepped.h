#pragma once
#include "platform/db/Db.h"
#include "platform/db/Fixed.h"
#include <QSqlDatabase>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

class RowListValues;

// A statement stepped on SQLite's own handle of a connection, its values bound and read by
// position (or bound by name) without a QVariant and a cached row each: for the postings, which
// read and write hundreds of rows a document. SQLite only: on(run) says whether it is. Errors
// come back as DbError, told apart as every statement's are.
class Stepped {
public:
    static bool on(const On& run);
    Stepped(const On& run, const QString& sql);
    ~Stepped();
    Stepped(const Stepped&) = delete;
    Stepped& operator=(const Stepped&) = delete;

    // Positions count from 1, as SQLite counts them; a name is given with its colon.
    Stepped& bind(int i, const QString& v);
    Stepped& bind(int i, qint64 v);
    // A figure as every figure is bound (bindFixed): refused when the engine would not keep it.
    Stepped& bind(int i, Fixed v);
    Stepped& bind(const char* name, const QString& v) { return bind(index(name), v); }
    Stepped& bind(const char* name, qint64 v) { return bind(index(name), v); }
    // A list of rows for qr_rows, held by the caller until the statement has run.
    Stepped& bind(const char* name, const RowListValues& rows);
    // One step: true with a row to read.
    bool next();
    // Steps to the end and makes the statement ready for the next values. The statement counts
    // once however often it runs (statementsRun()): its steps are calls, not round trips.
    void run();

    bool isNull(int c) const;
    // A column read as Fixed::fromVariant reads what the driver gives.
    Fixed figure(int c) const;
    QString text(int c) const;
    qint64 integer(int c) const;

private:
    [[noreturn]] void fail(int code) const;
    int index(const char* name) const;
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    QString m_sql;
    QSqlDatabase m_conn;
    bool m_shared = true;
    bool m_done = false;
    bool m_kept = false;   // the shared connection's, kept for the next
};

} // namespace db
