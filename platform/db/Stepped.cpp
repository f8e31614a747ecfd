#include "platform/db/Stepped.h"
#include "platform/db/Errors.h"
#include "platform/db/RowList.h"
#include "platform/db/Session.h"
#include "platform/db/Values.h"
#include <QHash>
#include <QSet>
#include <QSqlError>
#include <sqlite3.h>

namespace db {

namespace {
// The shared connection's statements, prepared once and kept until it closes: a posting runs the
// same few for every document. A statement in use is not handed out twice.
struct Kept {
    sqlite3* db = nullptr;
    QHash<QString, sqlite3_stmt*> statements;
    QSet<sqlite3_stmt*> inUse;
};
thread_local Kept t_kept;
}

void finalizeStepped()
{
    if (!t_kept.inUse.isEmpty()) return;
    // Closed past the layer while these statements lived, the handle stayed open and the driver
    // let it go: it closes once they are gone.
    const bool orphaned = !t_kept.statements.isEmpty() && sqliteHandle(connection()) != t_kept.db;
    for (sqlite3_stmt* s : std::as_const(t_kept.statements)) sqlite3_finalize(s);
    if (orphaned) sqlite3_close(t_kept.db);
    t_kept = {};
}

bool Stepped::on(const On& run) { return engine() == Engine::SQLite && sqliteHandle(run.connection()); }

Stepped::Stepped(const On& run, const QString& sql) : m_sql(sql), m_conn(run.connection()), m_shared(run.shared())
{
    if (!m_conn.isOpen()) notOpen();
    m_db = sqliteHandle(m_conn);
    if (!m_db) throw DbError(DbError::Other, QStringLiteral("这一步只在内嵌数据库上运行: ") + sql);
    ++g_statements;
    if (m_shared) {
        // Another handle: the connection was closed past the layer.
        if (t_kept.db != m_db) {
            finalizeStepped();
            t_kept = {};
            t_kept.db = m_db;
        }
        if (sqlite3_stmt* s = t_kept.statements.value(sql); s && !t_kept.inUse.contains(s)) {
            m_stmt = s;
            m_kept = true;
            t_kept.inUse.insert(s);
            return;
        }
    }
    if (sqlite3_prepare16_v2(m_db, sql.utf16(), int(sql.size() * sizeof(char16_t)), &m_stmt, nullptr) != SQLITE_OK)
        fail(sqlite3_extended_errcode(m_db));
    if (m_shared && !t_kept.statements.contains(sql)) {
        t_kept.statements.insert(sql, m_stmt);
        t_kept.inUse.insert(m_stmt);
        m_kept = true;
    }
}

Stepped::~Stepped()
{
    if (!m_kept) {
        sqlite3_finalize(m_stmt);
        return;
    }
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    t_kept.inUse.remove(m_stmt);
}

void Stepped::fail(int code) const
{
    const QString text = QString::fromUtf8(sqlite3_errmsg(m_db));
    raise(QSqlError(text, text, QSqlError::StatementError, QString::number(code)), m_sql, m_shared ? nullptr : &m_conn);
}

int Stepped::index(const char* name) const
{
    const int i = sqlite3_bind_parameter_index(m_stmt, name);
    if (i == 0) throw DbError(DbError::Other, QStringLiteral("语句没有参数 %1: %2").arg(QLatin1String(name), m_sql));
    return i;
}

Stepped& Stepped::bind(int i, const QString& v)
{
    // In the database's own encoding: SQLite would otherwise turn it into UTF-8 where the
    // statement reads it, a character at a time.
    const QByteArray utf8 = v.toUtf8();
    if (sqlite3_bind_text(m_stmt, i, utf8.isNull() ? "" : utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        fail(sqlite3_extended_errcode(m_db));
    return *this;
}

Stepped& Stepped::bind(int i, qint64 v)
{
    if (sqlite3_bind_int64(m_stmt, i, v) != SQLITE_OK) fail(sqlite3_extended_errcode(m_db));
    return *this;
}

Stepped& Stepped::bind(const char* name, const RowListValues& rows)
{
    if (rows.bindTo(m_stmt, index(name)) != SQLITE_OK) fail(sqlite3_extended_errcode(m_db));
    return *this;
}

Stepped& Stepped::bind(int i, Fixed v)
{
    const QVariant b = bindFixed(v);
    const int rc = b.typeId() == QMetaType::Double ? sqlite3_bind_double(m_stmt, i, b.toDouble())
                                                   : (bind(i, b.toString()), SQLITE_OK);
    if (rc != SQLITE_OK) fail(sqlite3_extended_errcode(m_db));
    return *this;
}


bool Stepped::next()
{
    if (m_done) return false;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) {
        sqlite3_reset(m_stmt);
        fail(rc);
    }
    m_done = true;
    return false;
}

void Stepped::run()
{
    while (next()) {
    }
    sqlite3_reset(m_stmt);
    m_done = false;
}

bool Stepped::isNull(int c) const { return sqlite3_column_type(m_stmt, c) == SQLITE_NULL; }

Fixed Stepped::figure(int c) const
{
    switch (sqlite3_column_type(m_stmt, c)) {
    case SQLITE_NULL: return Fixed();
    case SQLITE_INTEGER: {
        int64_t raw = 0;
        if (__builtin_mul_overflow(int64_t(sqlite3_column_int64(m_stmt, c)), Fixed::Scale, &raw))
            return Fixed::fromVariant(QVariant::fromValue(qint64(sqlite3_column_int64(m_stmt, c))));
        return Fixed::fromRaw(raw);
    }
    case SQLITE_FLOAT: return Fixed::fromDouble(sqlite3_column_double(m_stmt, c));
    default: return Fixed::fromVariant(text(c));
    }
}

QString Stepped::text(int c) const
{
    // The database keeps UTF-8: read as it is, not turned into UTF-16 inside SQLite first.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, c));
    if (!p) return {};
    return QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, c));
}

qint64 Stepped::integer(int c) const { return sqlite3_column_int64(m_stmt, c); }

} // namespace db
