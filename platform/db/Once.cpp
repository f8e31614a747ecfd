#include "platform/db/Once.h"
#include "platform/db/Session.h"
#include "platform/db/LockWait.h"
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QThread>
#include <algorithm>
#include <QUuid>

namespace db {

Attempt::Attempt(bool kept) : m_kept(kept) { renew(); }

void Attempt::doubt(std::any what)
{
    m_inDoubt = m_kept;
    m_what = std::move(what);
}

void Attempt::writeAhead()
{
    m_written = !m_log.ahead || m_log.ahead(m_key);
    m_flushing = m_written && m_log.durable;
}

void Attempt::waitAhead()
{
    // A note that never reached the disk is one that could not be written.
    if (std::exchange(m_flushing, false)) m_written = m_log.durable();
}

void Attempt::settle(bool saved)
{
    waitAhead();
    if (m_log.known) m_log.known(saved);
    renew();
}

void Attempt::renew()
{
    m_key = QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_inDoubt = false;
    m_what.reset();
}

namespace {
bool g_shortPauses = false;
std::function<void()>& learnPauseHook()
{
    static std::function<void()> hook;
    return hook;
}
}

namespace fault {
void shortLearnPauses(bool on) { g_shortPauses = on; }
void duringLearnPause(std::function<void()> hook) { learnPauseHook() = std::move(hook); }
}

namespace {
// How long the desk asks, all tries and pauses together.
qint64 learnBound() { return std::max<qint64>(5000, qint64(settings().keepAlive) * 2 * 1000); }
}

Learned learn(const QString& key, const std::function<bool()>& found, bool* stillWriting)
{
    if (stillWriting) *stillWriting = false;
    QElapsedTimer waited;
    waited.start();
    const qint64 bound = learnBound();
    bool told = false;
    const auto untell = qScopeGuard([&] {
        if (told) lockWaiting(false, WaitFor::ServerAnswer);
    });
    // A restarting server or a short break in the line is back within seconds.
    for (const int pause : {0, 500, 1500, 3000}) {
        if (pause > 0) {
            if (learnPauseHook()) learnPauseHook()();
            const qint64 until = std::min<qint64>(waited.elapsed() + (g_shortPauses ? pause / 10 : pause), bound);
            while (waited.elapsed() < until) {
                QThread::msleep(20);
                told = true;
                lockWaiting(true, WaitFor::ServerAnswer);
            }
        }
        const qint64 left = bound - waited.elapsed();
        if (left <= 0) break;
        told = true;
        if (!reconnectAfterLossWithin(left)) continue;
        try {
            waitForAttempt(key);
            return found() ? Learned::Done : Learned::NotDone;
        } catch (const DbError& e) {
            // Still held open by a session the server has not ended: not asked again at once.
            if (e.kind() == DbError::Busy) {
                if (stillWriting) *stillWriting = true;
                return Learned::Unknown;
            }
        }
    }
    return Learned::Unknown;
}

QString notElsewhere() { return QStringLiteral("查明之前，请不要在另一台收银机上为这位顾客再收一次。"); }

DbError outcomeUnknown(const Attempt& a)
{
    // Held by this program alone: a promise beyond it would not be kept.
    if (a.kept() && !a.written())
        return DbError(DbError::OutcomeUnknown,
                       QStringLiteral("与数据库的连接已断开，无法确认本次操作是否已经完成。文件 %1 无法写入，"
                                      "这一次只记在本程序中：请不要关闭本窗口和程序，等连接恢复后再做一次，"
                                      "会先查明这一次是否已经完成。")
                               .arg(a.log().where) +
                           notElsewhere());
    if (a.kept())
        return DbError(DbError::OutcomeUnknown,
                       QStringLiteral("与数据库的连接已断开，无法确认本次操作是否已经完成。请不要改动，"
                                      "等连接恢复后再做一次：会先查明这一次是否已经完成，已经完成的不会再做第二次。") +
                           notElsewhere());
    return DbError(DbError::OutcomeUnknown,
                   QStringLiteral("与数据库的连接已断开，无法确认本次操作是否已经完成。请等连接恢复后先查看"
                                  "是否已经保存，再决定是否重做。") +
                       notElsewhere());
}

void waitForAttempt(const QString& key)
{
    if (engine() != Engine::PostgreSQL || key.isEmpty()) return;
    // One statement whose lock, when it gets it, goes with the statement's own transaction: a
    // pooler between desk and server keeps nothing. Asked without waiting, then again after
    // growing pauses in which the desk says that it waits and is painted, until the lock
    // time-out is spent in all; a refusal is the Busy error.
    const QString sql = g_boundedLocks ? QStringLiteral("select qr_try_xact_lock(7707, hashtext(:k))")
                                       : QStringLiteral("select pg_try_advisory_xact_lock(7707, hashtext(:k))");
    const auto free = [&] { return scalar(sql, {{"k", key}}).toBool(); };
    QElapsedTimer waited;
    waited.start();
    if (free()) return;
    const qint64 whole = qint64(g_settings.lockTimeout) * 1000;
    lockWaiting(true, WaitFor::EarlierWrite);
    const auto untell = qScopeGuard([] { lockWaiting(false, WaitFor::EarlierWrite); });
    for (qint64 slice = 100;; slice = std::min<qint64>(slice * 2, 1000)) {
        const qint64 left = whole - waited.elapsed();
        if (left <= 0) break;
        QElapsedTimer paused;
        paused.start();
        while (paused.elapsed() < std::min(slice, left)) {
            QThread::msleep(20);
            lockWaiting(true, WaitFor::EarlierWrite);
        }
        if (free()) return;
    }
    throw DbError(DbError::Busy,
                  QStringLiteral("上一次的操作还在由一个连接写入，数据库服务器还没有结束这个连接（最多%1秒）。"
                                 "请%1秒后再做一次：会先查明上一次是否已经完成。")
                          .arg(g_settings.idleTimeout) +
                      notElsewhere(),
                  QStringLiteral("55P03"));
}

bool committedUnder(const QString& key) { return !key.isEmpty() && g_committedAttempt == key; }

namespace {
MoneyNotes& moneyNotes()
{
    static MoneyNotes n;
    return n;
}
Attempt* g_underWay = nullptr;
}

void setMoneyNotes(MoneyNotes notes) { moneyNotes() = std::move(notes); }

MoneyWatch::MoneyWatch(Attempt& a) : m_before(g_underWay), m_attempt(a)
{
    if (moneyNotes().before && !inTransaction()) moneyNotes().before(a.key());
    g_underWay = &a;
}

MoneyWatch::~MoneyWatch()
{
    g_underWay = m_before;
    // A note given for one write goes with it, unless its attempt is kept in doubt (its next try
    // crosses the note out).
    if (m_attempt.log().money && !m_attempt.inDoubt()) m_attempt.setLog({});
    if (moneyNotes().after && !inTransaction()) moneyNotes().after();
}

void moneyMoves(const QString& number, const QString& what)
{
    Attempt* a = g_underWay;
    if (!a || !inTransaction() || a->key() != transactionAttempt()) return;
    if (moneyNotes().moving) moneyNotes().moving(what);
    if (a->log().ahead || !moneyNotes().log) return;
    AttemptLog log = moneyNotes().log(number, what);
    log.money = true;
    a->setLog(std::move(log));
    a->writeAhead();
}

} // namespace db
