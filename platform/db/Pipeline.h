#pragma once
#include <QString>
#include <functional>

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

namespace db {

// Statements sent to the server in one pipeline on the shared connection, in batches each ended
// by a sync: what each answers is read in order; the first error is kept and raised by end() as it
// came, once the connection has left the pipeline (the statements after it were not run).
class Pipeline {
public:
    explicit Pipeline(PGconn* conn);
    bool failed() const { return m_failed; }
    // The batch of count statements sent since the last sync (sent: every send went out) is
    // synced and its answers read; each answer but an error goes to answer(result, i).
    void sync(bool sent, qsizetype count, const std::function<void(PGresult*, qsizetype)>& answer = {});
    // A failure that is no error of the server's.
    void fail(const QString& message);
    void end(const QString& sql);

private:
    [[noreturn]] static void lost();
    PGconn* m_conn;
    bool m_failed = false;
    QString m_message, m_code;
};

} // namespace db
