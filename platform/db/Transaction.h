#pragma once
#include "platform/db/Values.h"
#include <QList>
#include <QString>
#include <functional>

namespace db {

struct Stmt {
    QString sql;
    Params params;
    // An update or delete of the row a window shows: when no row matches, runInTransaction
    // throws RowGone and nothing of the list stays written.
    bool mustAffectRow = false;
};

// The same statement, refused when it changes no row.
Stmt affectingRow(Stmt s);

// A save, delete or audit: one transaction on the shared connection. Nested guards join the
// outer transaction. The destructor rolls back unless commit() was called. An inner guard that
// ends without commit dooms the outer transaction, even where its failure was caught: the
// outer commit() then rolls everything back and throws DbError saying so.
class Transaction {
public:
    Transaction();
    ~Transaction();
    void commit();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
private:
    bool m_outer = false;
    bool m_done = false;
};
bool inTransaction();
// Inside a Transaction: f runs once the transaction is rolled back (not when it commits, nor
// when the answer to its COMMIT was lost): to take back what the process handed out for it.
void onRollback(std::function<void()> f);

// Inside a Transaction: one holder of the key for the whole database until the transaction
// ends; readers are not held up. PostgreSQL: an advisory transaction lock; SQLite: the write
// lock that the transaction took with BEGIN IMMEDIATE.
void lockDatabase(qint64 key);

// A statement list run one by one inside one transaction: all or nothing. A statement marked
// mustAffectRow that changes no row rolls the whole list back and throws RowGone.
void runInTransaction(const QList<Stmt>& statements);

// While it lives, every outermost transaction of the shared connection takes the key first
// (PostgreSQL: an advisory lock held until that transaction ends), so that a later asker can
// wait for any transaction that might still store the key, in this program or one that died
// with its COMMIT on the way. beforeCommit runs before each of their COMMITs goes out.
class AttemptKeyHeld {
public:
    explicit AttemptKeyHeld(const QString& key, std::function<void()> beforeCommit = {});
    ~AttemptKeyHeld();
    AttemptKeyHeld(const AttemptKeyHeld&) = delete;
    AttemptKeyHeld& operator=(const AttemptKeyHeld&) = delete;
private:
    QString m_before;
    std::function<void()> m_beforeCommit;
};
// The key of the attempt whose holder began the open outermost transaction itself (empty: none,
// or one begun from a nested loop): the rows written for that attempt carry it. On PostgreSQL the
// BEGIN sets it as the transaction's qr.attempt for the server's own writes.
QString transactionAttempt();
// Test-only switches that break the shared connection at a transaction's COMMIT, or watch it;
// off in the program.
namespace fault {
enum class AtCommit {
    None,
    AnswerLost,     // the server commits, the answer never arrives
    LostBefore      // the link drops before the COMMIT reaches the server
};
// For the next COMMIT of the shared connection only.
void atNextCommit(AtCommit what);
// While set, an outermost BEGIN or COMMIT on SQLite stops the program when a kept statement was
// left stepped (neither read to its end nor finished): it would hold an old snapshot.
void stopOnKeptLeftOpen(bool on);
// The next outermost COMMIT of the shared connection calls hook(false) just before it goes out
// and hook(true) once it was answered (a COMMIT held on its way, a link dropped after it).
void aroundNextCommit(std::function<void(bool committed)> hook);
}

} // namespace db
