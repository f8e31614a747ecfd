/*
 * Holds the one shared, named Qt connection with its session state, and runs statements on it or
 * on a connection of the caller's own. open() first closes what was there, then configures, opens
 * and sets up the link, and raises the opened flag as its last step. db::exec is the path beneath
 * scalar, execute, records and exists: it calls sendCommitWrites(), then either waits visibly for
 * a lock or runs the statement with one repeat after a reconnect. The class On chooses between the
 * shared connection and a private one, which gets no repeat.
 */
#include "platform/db/Db.h"
#include "platform/db/Writes.h"
#include "platform/db/Params.h"
#include "platform/db/Errors.h"
#include "platform/db/NoLink.h"
#include "platform/db/Process.h"
#include "platform/db/Prepared.h"
#include "platform/db/RowLock.h"
#include "platform/db/Session.h"
#include "platform/db/ServerWait.h"
#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <fcntl.h>
#include <unistd.h>

namespace db {

bool open(const ConnSettings& s, QString* error)
{
    settleProcess();
    close();
    // Settings and engine are replaced even when the opening then fails, so settings() and
    // engine() describe the last attempt; g_opened tells whether it succeeded.
    g_settings = s;
    g_engine = s.driver == "QSQLITE" ? Engine::SQLite : Engine::PostgreSQL;
    QSqlDatabase d = QSqlDatabase::addDatabase(s.driver, ConnName);
    configure(d, s);
    // The file holds the operators' hashes and the whole business: this account's alone. SQLite
    // gives its journal and WAL the mode of the database file.
    if (g_engine == Engine::SQLite && !s.database.isEmpty() && !s.database.startsWith(':')
        && !s.database.startsWith(QLatin1String("file:")) && !QFileInfo::exists(s.database)) {
        // O_EXCL leaves alone a file that appeared since the check above. SQLite accepts the empty
        // file as a new database. Names starting with ':' or "file:" are not plain paths and are
        // left to SQLite.
        const int fd = nolink::open(s.database, O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd >= 0) ::close(fd);
    }
    const Opening opening;
    if (!d.open()) {
        if (error) *error = d.lastError().text();
        return false;
    }
    try {
        setUp(d, s);
    } catch (const DbError& e) {
        if (error) *error = e.message();
        return false;
    }
    g_lostPid = 0;
    // Raised only after the set-up went through. isCaselessText() compares this number to know
    // when its remembered answers belong to an earlier opening.
    ++g_generation;
    g_onRollback.clear();
    rememberSession();
    // The fallback identity, replaced below when the database can name itself.
    g_identity = address();
    if (g_engine == Engine::SQLite) {
        const QFileInfo file(s.database);
        // canonicalFilePath() is empty for a file that does not exist, hence the absolute path in
        // that case.
        g_identity = "QSQLITE:" + (file.exists() ? file.canonicalFilePath() : file.absoluteFilePath());
    } else {
        QSqlQuery q(connection());
        // Run on a plain QSqlQuery and not through exec(), so that a refusal by the server keeps
        // the address as identity and does not throw out of open().
        if (q.exec("select system_identifier::text || '/' || current_database() from pg_control_system()") && q.next())
            g_identity = "QPSQL:" + q.value(0).toString();
    }
    g_opened = true;
    return true;
}

QString address()
{
    return g_settings.driver + "://" + g_settings.host + ":" + QString::number(g_settings.port) + "/" + g_settings.database;
}

QString identity() { return g_identity; }

void close()
{
    g_opened = false;
    watchSharedSocket(-1);
    ++g_sessionsEnded;
    // Statements must let go before the connection is removed: Qt cannot release a connection
    // properly while queries on it are alive.
    for (PreparedStmt* p : preparedStatements()) p->reset();
    finalizeStepped();
    g_txDepth = 0;
    g_txDoomed = false;
    // The registered rollback actions are dropped here without being called.
    g_onRollback.clear();
    if (QSqlDatabase::contains(ConnName)) {
        {
            // The block ends this handle before removeDatabase(), which would otherwise find the
            // connection still in use. The false keeps the look-up from opening a closed
            // connection.
            QSqlDatabase d = QSqlDatabase::database(ConnName, false);
            d.close();
        }
        QSqlDatabase::removeDatabase(ConnName);
    }
}

bool isOpen() { return QSqlDatabase::contains(ConnName) && QSqlDatabase::database(ConnName, false).isOpen(); }
QSqlDatabase connection() { return QSqlDatabase::database(ConnName, false); }
Engine engine() { return g_engine; }
const ConnSettings& settings() { return g_settings; }

namespace {
// A single attempt, without reconnecting; every failure leaves as a DbError. The count goes up per
// attempt, so a statement repeated after a lost link can count twice.
QSqlQuery execOnce(const QString& sql, const Params& params)
{
    if (!isOpen()) notOpen();
    QSqlQuery q(connection());
    // Has to be set before the statement runs; it spares Qt from caching rows already passed.
    q.setForwardOnly(true);
    ++g_statements;
    if (params.isEmpty()) {
        if (!q.exec(sql)) raise(q.lastError(), sql);
        return q;
    }
    if (!q.prepare(sql)) raise(q.lastError(), sql);
    bindAll(q, params);
    if (!q.exec()) raise(q.lastError(), sql);
    return q;
}
}

Rows exec(const QString& sql, const Params& params)
{
    sendCommitWrites();
    if (waitsVisibly(sql)) return lockVisibly(sql, params);
    // Each run of the lambda builds a new query on the connection of that moment, since a query
    // made before a reconnect belongs to the old one.
    return Rows(onceMoreAfterReconnect([&] { return execOnce(sql, params); }));
}

int reconnects() { return g_reconnects; }

bool reconnectAfterLoss() { return reconnectAfterLossWithin(-1); }

namespace fault {
void setServerAway(bool away) { g_serverAway = away; }
}

QVariant scalar(const QString& sql, const Params& params)
{
    Rows q = exec(sql, params);
    return q.next() ? q.value(0) : QVariant();
}

int execute(const QString& sql, const Params& params)
{
    Rows q = exec(sql, params);
    return q.numRowsAffected();
}

QList<QSqlRecord> records(const QString& sql, const Params& params)
{
    Rows q = exec(sql, params);
    QList<QSqlRecord> out;
    // Qt reports -1 when the driver cannot tell the size, as on SQLite; the loop below does not
    // depend on it.
    if (q.size() > 0) out.reserve(q.size());
    while (q.next()) out.append(q.record());
    return out;
}

QVariant insertReturning(const QString& sql, const Params& params) { return scalar(sql, params); }

bool exists(const QString& sql, const Params& params)
{
    Rows q = exec(sql, params);
    // Only the first row is fetched, and its values do not matter: a row holding NULL counts too.
    return q.next();
}

int generation() { return g_generation; }

QDateTime serverNow() { return toDateTime(scalar("select getdate()")); }

bool isCaselessText(const QString& table, const QString& column)
{
    if (engine() != Engine::PostgreSQL || table.isEmpty() || column.isEmpty()) return false;
    static QHash<QString, bool> known;
    static int knownOf = -1;
    if (knownOf != g_generation) {
        known.clear();
        knownOf = g_generation;
    }
    // Lower-cased like the names bound in the query, so "Items.Code" and "items.code" share one
    // entry. A false answer is remembered as well.
    const QString key = table.toLower() + '.' + column.toLower();
    const auto it = known.constFind(key);
    if (it != known.cend()) return *it;
    const bool caseless = exists("select 1 from pg_attribute a join pg_class c on c.oid = a.attrelid "
                                 "join pg_namespace n on n.oid = c.relnamespace and n.nspname = current_schema() "
                                 "where c.relname = :t and a.attname = :c and a.atttypid = 'citext'::regtype",
                                 {{"t", table.toLower()}, {"c", column.toLower()}});
    known.insert(key, caseless);
    return caseless;
}

QSqlDatabase openOwn(const QString& name, QString* error) { return openOwn(name, g_settings, error); }

// Takes the configure, open and set-up steps of open() but leaves the shared connection's
// generation, identity and transaction state alone.
QSqlDatabase openOwn(const QString& name, const ConnSettings& s, QString* error)
{
    settleProcess();
    QSqlDatabase d = QSqlDatabase::addDatabase(s.driver, name);
    configure(d, s);
    if (!d.open()) {
        if (error) *error = d.lastError().text();
        return d;
    }
    try {
        setUp(d, s);
    } catch (const DbError& e) {
        if (error) *error = e.message();
        // Closed so that isOpen() on the returned handle is false and nobody works in a
        // half-prepared session. The name stays registered until the caller removes it.
        d.close();
    }
    return d;
}

Rows On::exec(const QString& sql, const Params& params) const
{
    if (!m_own && waitsVisibly(sql)) return lockVisibly(sql, params);
    // Without parameters the text goes the ordinary way; with them, the statement kept for this
    // exact SQL is bound and run again.
    if (!m_own) return params.isEmpty() ? db::exec(sql) : kept(sql).exec(params);
    // QSqlDatabase is a handle, so this copy works on the caller's very connection.
    QSqlDatabase d = *m_own;
    QSqlQuery q(d);
    q.setForwardOnly(true);
    ++g_statements;
    if (params.isEmpty()) {
        // Passing &d makes the check for a lost link look at this connection and not at the shared
        // one.
        if (!q.exec(sql)) raise(q.lastError(), sql, &d);
        return Rows(std::move(q));
    }
    if (!q.prepare(sql)) raise(q.lastError(), sql, &d);
    bindAll(q, params);
    if (!q.exec()) raise(q.lastError(), sql, &d);
    return Rows(std::move(q));
}

// A kept statement read only in part stays open on SQLite: its read (or a RETURNING write) holds
// the connection on the snapshot it began with until the statement is run again, so both let go
// of it here.
int On::execute(const QString& sql, const Params& params) const
{
    Rows q = exec(sql, params);
    // Read before finish(), which ends the result the count belongs to.
    const int n = q.numRowsAffected();
    q.finish();
    return n;
}

QVariant On::scalar(const QString& sql, const Params& params) const
{
    Rows q = exec(sql, params);
    const QVariant v = q.next() ? q.value(0) : QVariant();
    q.finish();
    return v;
}

QSqlDatabase On::connection() const { return m_own ? *m_own : db::connection(); }

qint64 statementsRun() { return g_statements; }

} // namespace db
