#pragma once
#include "platform/db/Db.h"
#include "platform/db/LockWait.h"

// Conflicts between cash desks: the server ends a transaction to break a deadlock or a
// serialization failure (PostgreSQL SQLSTATE 40P01, 40001), or SQLite stays busy past its
// timeout. Nothing of such a transaction stays, and running it again may well succeed.
namespace db {

// Told by the error's native code, so also for errors raised on a desk's own connection.
bool isConflict(const DbError& e);

// Before the next attempt: a short random pause that grows with the attempt.
void conflictPause(int attempt);
// Attempts repeated after a conflict since the program started.
int conflictRetries();
constexpr int kConflictAttempts = 8;

// The wait of one action for another desk's lock, slice by slice (see RetryScope): told to the
// desk while it lasts, given up once the lock time-out has passed.
class LockWait {
public:
    LockWait();
    ~LockWait();
    LockWait(const LockWait&) = delete;
    LockWait& operator=(const LockWait&) = delete;
    // True when e is a slice that ran out and there is time left: the desk was told, run again.
    bool again(const DbError& e);

private:
    qint64 m_started = -1;
    bool m_told = false;
};

// Runs f, a whole transaction of its own, again after a conflict, at most `attempts` times in
// all; the last conflict is thrown. Inside an outer transaction f runs once: only the outermost
// transaction can be repeated, so the conflict goes up to it. A lock of another desk is waited
// for in slices, each told to the desk, up to the lock time-out.
template <class F>
auto retryConflicts(F&& f, int attempts = kConflictAttempts) -> decltype(f())
{
    const RetryScope sliced;
    LockWait wait;
    for (int attempt = 1;; ++attempt) {
        try {
            return f();
        } catch (const DbError& e) {
            if (!inTransaction() && wait.again(e)) {
                --attempt;
                continue;
            }
            if (!isConflict(e) || attempt >= attempts || inTransaction()) throw;
        }
        conflictPause(attempt);
    }
}

} // namespace db
