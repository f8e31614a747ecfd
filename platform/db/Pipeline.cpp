/*
 * Wraps one spell of libpq pipeline mode: the constructor enters it, sync closes a batch and reads
 * its results, and end leaves it. Statement errors are held until end raises the first, while a
 * lost connection throws at once.
 */
#include "platform/db/Pipeline.h"
#include "platform/db/Db.h"
#include "platform/db/Errors.h"
#include "platform/db/Session.h"
#include <QSqlError>
#include <libpq-fe.h>
#include <utility>

namespace db {

Pipeline::Pipeline(PGconn* conn) : m_conn(conn)
{
    // What a statement left unread (the driver reads rows one by one) is dropped first.
    while (PGresult* r = PQgetResult(m_conn)) PQclear(r);
    if (!PQenterPipelineMode(m_conn)) lost();
}

void Pipeline::sync(bool sent, qsizetype count, const std::function<void(PGresult*, qsizetype)>& answer)
{
    sent = sent && PQpipelineSync(m_conn);
    if (!sent) m_failed = true;
    // Each statement's results end with a null; the batch's end is its sync.
    for (qsizetype ended = 0; sent && ended < count;) {
        PGresult* r = PQgetResult(m_conn);
        // A null closes one statement's results, so ended is also the index of the statement being
        // read.
        if (!r) {
            ++ended;
            continue;
        }
        if (PQresultStatus(r) == PGRES_FATAL_ERROR) {
            if (!m_failed) {
                m_failed = true;
                m_message = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
                m_code = QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE));
            }
        } else if (answer && PQresultStatus(r) != PGRES_PIPELINE_ABORTED) {
            // The result is cleared right after the callback, so answer must copy what it keeps.
            answer(r, ended);
        }
        PQclear(r);
        if (PQstatus(m_conn) == CONNECTION_BAD) break;
    }
    if (PQstatus(m_conn) == CONNECTION_BAD) lost();
    // The sync's own result has to be read too: PQexitPipelineMode fails while results are
    // pending.
    if (sent)
        if (PGresult* r = PQgetResult(m_conn)) PQclear(r);
}

void Pipeline::fail(const QString& message)
{
    // A later failure must not replace the first one's message.
    if (std::exchange(m_failed, true)) return;
    m_message = message;
}

void Pipeline::end(const QString& sql)
{
    if (!PQexitPipelineMode(m_conn) || PQstatus(m_conn) == CONNECTION_BAD) lost();
    // A failed send records no message, so the connection's own error text stands in.
    if (m_failed)
        raise(QSqlError(QString(), m_message.isEmpty() ? QString::fromUtf8(PQerrorMessage(m_conn)) : m_message,
                        QSqlError::StatementError, m_code),
              sql);
}

void Pipeline::lost()
{
    dropShared();
    throw DbError(DbError::Connection, kLostText);
}

} // namespace db
