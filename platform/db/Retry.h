#pragma once
#include "platform/db/Db.h"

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

// Runs f, a whole transaction of its own, again after a conflict, at most `attempts` times in
// all; the last conflict is thrown. Inside an outer transaction f runs once: only the outermost
// transaction can be repeated, so the conflict goes up to it.
template <class F>
auto retryConflicts(F&& f, int attempts = kConflictAttempts) -> decltype(f())
{
    for (int attempt = 1;; ++attempt) {
        try {
            return f();
        } catch (const DbError& e) {
            if (!isConflict(e) || attempt >= attempts || inTransaction()) throw;
        }
        conflictPause(attempt);
    }
}

} // namespace db
