/*
 * Holds one in-memory count of wrong passwords and the moment the next try is allowed. A try first
 * passes that gate, then runs the caller's attempt, whose outcome clears the state, takes over the
 * server's numbers or adds a failure. On PostgreSQL the server has already logged the failure;
 * otherwise it is logged from here.
 */
#include "core/Guesses.h"
#include "core/OperLog.h"
#include <QElapsedTimer>

namespace core::guesses {

namespace {
struct State {
    int failures = 0;
    qint64 nextTryMs = 0;
    std::function<qint64()> now;
};
State& state()
{
    static State s;
    return s;
}
qint64 nowMs()
{
    // An injected clock replaces the timer, whose zero is its first use; nextTryMs is only
    // comparable with readings of the same clock.
    if (state().now) return state().now();
    static QElapsedTimer clock;
    if (!clock.isValid()) clock.start();
    return clock.elapsed();
}
}

int waitAfter(int failures)
{
    if (failures < kFreeFailures) return 0;
    // With 4 free failures, the 4th gives 5 << 0 = 5 s, the 6th 20 s; the shift stops at 6, from
    // the 10th on.
    return 5 << std::min(failures - kFreeFailures, 6);   // 5 s, 10 s, … at most 320 s
}

QString waitBeforeTry()
{
    const qint64 left = state().nextTryMs - nowMs();
    if (left <= 0) return {};
    // Rounded up, so 1 ms left reads as 1 second, not 0.
    return waitText(state().failures, int((left + 999) / 1000));
}

QString waitText(int failures, int seconds)
{
    return QStringLiteral("密码已经连续输错 %1 次,请 %2 秒后再试。").arg(failures).arg(seconds);
}

Try tryPassword(const QString& formName, const QString& empCode, const std::function<proc::PasswordTry()>& attempt)
{
    if (const QString wait = waitBeforeTry(); !wait.isEmpty()) return {.refusal = wait};
    // An exception from the attempt passes through with the count unchanged.
    const proc::PasswordTry t = attempt();
    State& s = state();
    switch (t.outcome) {
    case proc::PasswordTry::Right:
        succeeded();
        return {.right = true, .storedHash = t.storedHash};
    case proc::PasswordTry::Refused:
        // The server's count and wait, which other desks and earlier runs made.
        s.failures = t.failures;
        s.nextTryMs = nowMs() + qint64(t.waitSeconds) * 1000;
        return {.refusal = waitText(t.failures, t.waitSeconds)};
    case proc::PasswordTry::Wrong:
        break;
    }
    if (db::engine() == db::Engine::PostgreSQL) {
        // counted and logged by the server
        s.failures = std::max(t.failures, s.failures + 1);
        s.nextTryMs = nowMs() + qint64(waitAfter(s.failures)) * 1000;
    } else {
        failed(formName, empCode);
    }
    // Neither right nor a refusal text: tried and wrong.
    return {};
}

Try tryOperator(const QString& formName, const QString& empCode, const QString& typed)
{
    return tryPassword(formName, empCode, [&] { return proc::tryOperatorPassword(empCode, typed, formName); });
}

Try tryChange(const QString& formName, const QString& empCode, const QString& oldPassword, const QString& newPassword)
{
    return tryPassword(formName, empCode,
                       [&] { return proc::changeOperatorPassword(empCode, oldPassword, newPassword, formName); });
}

void failed(const QString& formName, const QString& empCode)
{
    State& s = state();
    ++s.failures;
    s.nextTryMs = nowMs() + qint64(waitAfter(s.failures)) * 1000;
    try {
        const db::Stmt row = operlog::record(QStringLiteral("密码错误"), formName, empCode);
        db::execute(row.sql, row.params);
    } catch (const db::DbError&) {
        // The wait holds all the same; a desk without its server still guards itself.
    }
}

void succeeded()
{
    state().failures = 0;
    state().nextTryMs = 0;
}

void setClock(std::function<qint64()> now) { state().now = std::move(now); }

void reset()
{
    succeeded();
    state().now = nullptr;
}

}
