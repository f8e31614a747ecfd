#pragma once
#include "platform/db/Rows.h"
#include "platform/db/Values.h"
#include <QSet>
#include <QString>
#include <memory>

namespace db {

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

// Every prepared statement of the process: the layer drops their prepared forms with the session
// they were prepared in.
QSet<PreparedStmt*>& preparedStatements();

} // namespace db
