#include "platform/db/Prepared.h"
#include "platform/db/Writes.h"
#include "platform/db/Errors.h"
#include "platform/db/Params.h"
#include "platform/db/Session.h"
#include <QCoreApplication>
#include <QSqlDriver>
#include <unordered_map>

namespace db {

// Every prepared statement, so that a close drops their prepared forms before the connection goes.
QSet<PreparedStmt*>& preparedStatements()
{
    static QSet<PreparedStmt*> all;
    return all;
}

PreparedStmt::PreparedStmt(QString sql) : m_sql(std::move(sql)) { preparedStatements().insert(this); }

PreparedStmt::~PreparedStmt()
{
    preparedStatements().remove(this);
    placeholderTable().erase(this);
    // At program exit the driver may be gone before a static statement: then its query is let go.
    if (!QCoreApplication::instance()) (void)m_query.release();
}

void PreparedStmt::reset() { m_query.reset(); }

bool PreparedStmt::leftOpen() const { return m_query && m_query->isActive() && m_query->isSelect() && m_query->isValid(); }

PreparedStmt& kept(const QString& sql)
{
    // A caller that keeps its statement text in one string is found by that string's buffer,
    // without hashing and comparing the whole text; the holder keeps the buffer from being reused.
    struct Known {
        QString holder;
        PreparedStmt* stmt;
    };
    static std::unordered_map<const QChar*, Known> byBuffer;
    static std::unordered_map<QString, std::unique_ptr<PreparedStmt>> all;
    if (const auto it = byBuffer.find(sql.constData()); it != byBuffer.end()) return *it->second.stmt;
    std::unique_ptr<PreparedStmt>& p = all[sql];
    if (!p) {
        p = std::make_unique<PreparedStmt>(sql);
        byBuffer.emplace(sql.constData(), Known{sql, p.get()});
    }
    return *p;
}

Rows PreparedStmt::exec(const Params& params)
{
    sendCommitWrites();
    return Rows(onceMoreAfterReconnect([&]() -> QSqlQuery& { return execOnce(params); }));
}

QSqlQuery& PreparedStmt::execOnce(const Params& params)
{
    // A prepared query knows its driver: no look-up of the connection by name per call.
    if (m_query ? !m_query->driver()->isOpen() : !isOpen()) notOpen();
    if (!m_query) {
        auto q = std::make_unique<QSqlQuery>(connection());
        // PostgreSQL: a kept statement's few rows come back whole in one answer, not one by one.
        q->setForwardOnly(g_engine != Engine::PostgreSQL);
        if (!q->prepare(m_sql)) raise(q->lastError(), m_sql);
        m_query = std::move(q);
    }
    m_query->finish();
    bindKept(*m_query, params, placeholdersOf(this));
    ++g_statements;
    if (!m_query->exec()) {
        const QSqlError e = m_query->lastError();
        // Refused a row another desk holds, the statement stays prepared for the next try (the
        // server keeps it past the rollback; freeing it now would fail in the aborted transaction).
        if (e.nativeErrorCode() != QLatin1String("55P03")) m_query.reset();
        raise(e, m_sql);
    }
    return *m_query;
}

} // namespace db
