#pragma once
#include "platform/db/Db.h"
#include <QList>
#include <QString>
#include <utility>

namespace db {

// Writes whose answers nobody reads but for an error, sent together. On the shared PostgreSQL
// connection inside a transaction they are held until send() and go to the server in one
// pipeline, one round trip for all of them, in the order they were added; elsewhere each runs
// as it is added. An error of any is raised by send() as it came (the transaction is aborted
// then, and the caller rolls it back). Whatever reads what they write comes after send().
class Writes {
public:
    explicit Writes(const On& run);
    ~Writes();
    Writes(const Writes&) = delete;
    Writes& operator=(const Writes&) = delete;
    // Whether the statements wait for send().
    bool held() const { return m_held; }
    const On& runner() const { return m_run; }
    void add(const QString& sql, const Params& params);
    void send();
    // What is held goes with the transaction's COMMIT, in the one round trip of both: the
    // rows the work locked are held no longer than that. Any statement sent before then sends
    // them first, so nothing reads past them. Elsewhere nothing is held: it ran as it was added.
    void withCommit();
    // What is held goes unsent: the work it belonged to was refused and is taken back.
    void discard() { m_waiting.clear(); }

private:
    On m_run;
    bool m_held;
    QList<std::pair<QString, Params>> m_waiting;
};

// Inside a transaction of the shared connection: it is about to lock rows other desks share (stock
// rows, cards). What its COMMIT waits for on this side (the beforeCommit of AttemptKeyHeld, which
// runs once or more) is waited for now, not while the rows are held; from here to the COMMIT's
// answer is the transaction's locked span.
void lockingRows();
// The locked span of the last transaction committed on the shared connection, in ms; negative when
// it locked nothing (or none committed since the last BEGIN).
double lastLockedSpanMs();

// The writes held for the shared connection's COMMIT (Writes::withCommit), sent now: before any
// other statement of the transaction.
void sendCommitWrites();
// Given up with the transaction they belonged to.
void dropCommitWrites();
// The COMMIT of the shared connection with the writes held for it, in one pipeline; false when
// none are held (the caller sends the COMMIT as it does).
bool commitWithWrites();

} // namespace db
