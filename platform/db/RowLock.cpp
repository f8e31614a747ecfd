#include "platform/db/RowLock.h"
#include "platform/db/Errors.h"
#include "platform/db/LockWait.h"
#include "platform/db/Params.h"
#include "platform/db/Session.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSqlError>
#include <QThread>
#include <algorithm>

namespace db {

// On PostgreSQL the client waits inside the server's answer, and nothing repaints meanwhile. A
// row lock the program takes explicitly is therefore first asked for without waiting, in a
// savepoint: while another desk holds it, the desk says so and waits in slices of growing
// length, painting between them, until the lock time-out is spent in all. Each refused try is
// an error line in the server's log, hence few and growing slices rather than quick polling.
const QString kForUpdate = QStringLiteral(" FOR UPDATE");

bool waitsVisibly(const QString& sql)
{
    const QCoreApplication* app = QCoreApplication::instance();
    // Only where someone looks: a program with windows, in its own thread.
    return g_txDepth > 0 && engine() == Engine::PostgreSQL && lockWaitHook() && sql.contains(kForUpdate) && app
           && app->inherits("QGuiApplication") && QThread::currentThread() == app->thread();
}
namespace {

QString lockTimeoutSql(qint64 ms)
{
    return QStringLiteral("SELECT set_config('lock_timeout', '%1', true)").arg(ms);
}

// The statement once it holds its rows; empty while another desk holds one of them after
// waitMs. The first try, without waiting, is what nearly every audit does: its statement is
// prepared once and kept, as the statement itself would have been.
std::optional<Rows> lockWithin(const QString& sql, const Params& params, qint64 waitMs)
{
    rawExec(QStringLiteral("SAVEPOINT qr_lock_wait"));
    if (waitMs == 0) {
        QString text = sql;
        text.replace(kForUpdate, kForUpdate + QStringLiteral(" NOWAIT"));
        try {
            return kept(text).exec(params);
        } catch (const DbError& e) {
            // Anything but the lock's refusal (a lost server among them) goes up as it came.
            if (e.kind() != DbError::Busy) throw;
        }
        rawExec(QStringLiteral("ROLLBACK TO SAVEPOINT qr_lock_wait"));
        return std::nullopt;
    }
    // A slice's time-out is the transaction's own until the savepoint is rolled back; once the
    // rows are held it is set back (the rows were read whole, so a further statement loses none).
    rawExec(lockTimeoutSql(waitMs));
    // The savepoint stays on success: releasing it would end the rows still to be read.
    QSqlQuery q(connection());
    q.setForwardOnly(false);
    if (q.prepare(sql)) {
        bindAll(q, params);
        ++g_statements;
        if (q.exec()) {
            rawExec(lockTimeoutSql(qint64(g_settings.lockTimeout) * 1000));
            return Rows(std::move(q));
        }
    }
    const QSqlError e = q.lastError();
    if (kindOf(e, nullptr) != DbError::Busy) raise(e, sql);
    // Sound again before the statement is freed: freeing it is a statement too.
    rawExec(QStringLiteral("ROLLBACK TO SAVEPOINT qr_lock_wait"));
    q = QSqlQuery();
    return std::nullopt;
}
}

Rows lockVisibly(const QString& sql, const Params& params)
{
    QElapsedTimer waited;
    waited.start();
    if (std::optional<Rows> q = lockWithin(sql, params, 0)) return std::move(*q);
    const qint64 whole = qint64(g_settings.lockTimeout) * 1000;
    lockWaiting(true);
    const auto untell = qScopeGuard([] { lockWaiting(false); });
    for (qint64 slice = 100;; slice = std::min<qint64>(slice * 2, 1000)) {
        const qint64 left = whole - waited.elapsed();
        if (left <= 0) break;
        if (std::optional<Rows> q = lockWithin(sql, params, std::min(slice, left))) return std::move(*q);
        lockWaiting(true);
    }
    throw DbError(DbError::Busy, busyText(sql, int((waited.elapsed() + 500) / 1000)), QStringLiteral("55P03"));
}

} // namespace db
