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
    if (state().now) return state().now();
    static QElapsedTimer clock;
    if (!clock.isValid()) clock.start();
    return clock.elapsed();
}
}

int waitAfter(int failures)
{
    if (failures < kFreeFailures) return 0;
    return 5 << std::min(failures - kFreeFailures, 6);   // 5 s, 10 s, … at most 320 s
}

QString waitBeforeTry()
{
    const qint64 left = state().nextTryMs - nowMs();
    if (left <= 0) return {};
    return QStringLiteral("密码已经连续输错 %1 次,请 %2 秒后再试。").arg(state().failures).arg((left + 999) / 1000);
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
