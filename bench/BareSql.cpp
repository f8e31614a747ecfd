#include "bench/BareSql.h"
#include "platform/db/Db.h"
#include <QSqlDriver>
#include <QSqlError>
#include <libpq-fe.h>
#include <stdexcept>
#include <vector>

namespace bench {

namespace {

[[noreturn]] void fail(const QString& what) { throw std::runtime_error(what.toStdString()); }

PGconn* pgConn(const QSqlDatabase& c)
{
    const QVariant h = c.driver()->handle();
    if (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0) fail("no libpq connection");
    return *static_cast<PGconn* const*>(h.constData());
}

// A value as libpq's text form (null stays null); figures go as the text the driver would send.
QByteArray pgText(const QVariant& v)
{
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::QDate) return v.toDate().toString(Qt::ISODate).toUtf8();
    if (v.typeId() == QMetaType::Double) return QByteArray::number(v.toDouble(), 'g', 17);
    return v.toString().toUtf8();
}

}

BareSql::BareSql() : m_c(db::connection()) {}
BareSql::BareSql(QSqlDatabase connection) : m_c(std::move(connection)) {}

const char* const kBillStockOnServer =
    "WITH lk AS (SELECT k.matno FROM mat_kc k WHERE k.storeno = ? AND k.matno IN (SELECT matno FROM mat_xchudt "
    "WHERE lsh = ?) ORDER BY k.matno FOR UPDATE), "
    "c AS (UPDATE mat_xchudt d SET cbmoney = ROUND(d.hsnum * k.price, 2) FROM mat_kc k, (SELECT COUNT(*) AS n FROM lk) l "
    "WHERE d.lsh = ? AND k.storeno = ? AND k.matno = d.matno AND l.n >= 0 RETURNING d.matno, d.hsnum, d.cbmoney), "
    "m AS (UPDATE mat_kc SET num = mat_kc.num - g.q, alMoney = mat_kc.alMoney - g.v FROM (SELECT matno, SUM(hsnum) AS q, "
    "SUM(cbmoney) AS v FROM c GROUP BY matno) g WHERE mat_kc.storeno = ? AND mat_kc.matno = g.matno RETURNING mat_kc.num) "
    "SELECT COUNT(*) FROM m WHERE num < 0";

bool BareSql::onPostgres() const { return m_c.driverName() == QLatin1String("QPSQL"); }

void BareSql::prepare(const std::string& name, const QString& sql)
{
    QSqlQuery q(m_c);
    // Every answer is read once, in order. Not on PostgreSQL: there the driver reads a forward-only
    // statement row by row, and a statement left so takes the rows of the lines' pipeline.
    q.setForwardOnly(!onPostgres());
    if (!q.prepare(sql)) fail(q.lastError().text() + " " + sql);
    m_q.insert_or_assign(name, q);
    m_text[name] = {sql, int(sql.count(QLatin1Char('?')))};
}

QSqlQuery& BareSql::exec(const std::string& name, const QVariantList& values)
{
    QSqlQuery& q = m_q.at(name);
    for (int i = 0; i < values.size(); ++i) q.bindValue(i, values[i]);
    if (!q.exec()) fail(q.lastError().text());
    return q;
}

QVariant BareSql::value(const std::string& name, const QVariantList& values)
{
    QSqlQuery& q = exec(name, values);
    const QVariant v = q.next() ? q.value(0) : QVariant();
    q.finish();
    return v;
}

namespace {
// BEGIN and COMMIT go as plain texts: PostgreSQL prepares neither.
void plain(const QSqlDatabase& c, const char* sql)
{
    QSqlQuery q(c);
    if (!q.exec(QLatin1String(sql))) fail(q.lastError().text());
}
}

BareSql::Transaction::Transaction(BareSql& s) : m_s(s) { plain(s.m_c, s.onPostgres() ? "BEGIN" : "BEGIN IMMEDIATE"); }
BareSql::Transaction::~Transaction()
{
    if (!m_done) QSqlQuery(m_s.m_c).exec(QStringLiteral("ROLLBACK"));
}
void BareSql::Transaction::commit()
{
    plain(m_s.m_c, "COMMIT");
    m_done = true;
}

void BareSql::prepareKeyed(const std::string& name, const QString& insertSql, const QString& keyColumn)
{
    prepare(name, onPostgres() ? insertSql + " RETURNING " + keyColumn : insertSql);
}

QList<qint64> BareSql::insertAll(const std::string& name, const QList<QVariantList>& rows)
{
    QList<qint64> keys;
    keys.reserve(rows.size());
    if (!onPostgres()) {
        for (const QVariantList& r : rows) keys << exec(name, r).lastInsertId().toLongLong();
        return keys;
    }
    PGconn* c = pgConn(m_c);
    const std::string stmt = "bare_" + name;
    const auto& [sql, count] = m_text.at(name);
    if (!m_pgPrepared[name]) {
        QString numbered;
        int n = 0;
        for (const QChar ch : sql) numbered += ch == QLatin1Char('?') ? QStringLiteral("$%1").arg(++n) : QString(ch);
        PGresult* r = PQprepare(c, stmt.c_str(), numbered.toUtf8().constData(), count, nullptr);
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
        if (!ok) fail(QString::fromUtf8(PQerrorMessage(c)));
        m_pgPrepared[name] = true;
    }
    while (PGresult* r = PQgetResult(c)) PQclear(r);
    if (!PQenterPipelineMode(c)) fail("no pipeline");
    QString error;
    constexpr qsizetype kBatch = 100;
    for (qsizetype from = 0; from < rows.size(); from += kBatch) {
        const qsizetype to = std::min(rows.size(), from + kBatch);
        for (qsizetype i = from; i < to; ++i) {
            std::vector<QByteArray> text;
            std::vector<const char*> values;
            for (const QVariant& v : rows[i]) text.push_back(pgText(v));
            for (int k = 0; k < rows[i].size(); ++k) values.push_back(rows[i][k].isNull() ? nullptr : text[k].constData());
            if (!PQsendQueryPrepared(c, stmt.c_str(), int(values.size()), values.data(), nullptr, nullptr, 0))
                fail("send failed");
        }
        if (!PQpipelineSync(c)) fail("sync failed");
        for (qsizetype ended = from; ended < to;) {
            PGresult* r = PQgetResult(c);
            if (!r) {
                ++ended;
                continue;
            }
            if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1) keys << std::atoll(PQgetvalue(r, 0, 0));
            else if (error.isEmpty()) error = QString::fromUtf8(PQresultErrorMessage(r));
            PQclear(r);
        }
        if (PGresult* r = PQgetResult(c)) PQclear(r);   // the sync's own answer
    }
    PQexitPipelineMode(c);
    if (!error.isEmpty()) fail(error);
    return keys;
}

}
