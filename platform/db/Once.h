#pragma once
#include "platform/db/Db.h"
#include <any>
#include <functional>

// A write that must take effect at most once, though the answer to its COMMIT may be lost with
// the connection (a relay or cable that drops after the server committed). Each attempt has a
// key of its own, made before its transaction and stored with what it writes in a unique column;
// after a lost answer the connection is opened again and the server is asked for the key.
namespace db {

enum class Learned { Done, NotDone, Unknown };

// Where a kept attempt is written down before its transaction goes out, so that a program
// killed or cut off from power while the answer is awaited asks for it at its next start; and
// crossed out once its outcome is known.
struct AttemptLog {
    std::function<bool(const QString& key)> ahead;  // false: it could not be written down
    // Waits until what ahead() wrote is on the disk (its flush may run while the transaction's
    // statements go out); false: it never got there. None: ahead() flushes itself.
    std::function<bool()> durable;
    // saved: its transaction is known committed, so a crossing-out lost with the power only makes
    // the next start find it stored.
    std::function<void(bool saved)> known;
    QString where;                                  // the file it is written to
    bool money = false;                             // given for one write by moneyMoves()
};

class Attempt {
public:
    // kept: the caller keeps this attempt for the next try of the same action (a desk's bill),
    // so an outcome that could not be learned is asked again first. A passing attempt (kept
    // false) tells the user to look before doing it again.
    explicit Attempt(bool kept = true);
    const QString& key() const { return m_key; }
    bool kept() const { return m_kept; }
    // The last try lost its answer and the server could not be asked: the next try asks first,
    // and when the key is stored, gives what that try had done (what()).
    bool inDoubt() const { return m_inDoubt; }
    const std::any& what() const { return m_what; }
    void doubt(std::any what);
    // The outcome of the last try is known: the next try is a new attempt with a new key.
    void renew();

    void setLog(AttemptLog log) { m_log = std::move(log); }
    // Before a try goes out: written down (or not) where the log keeps it.
    void writeAhead();
    // The note written ahead is on the disk, or known not to be: before the COMMIT goes out, and
    // before the log is written again or the outcome said.
    void waitAhead();
    // The outcome of the try is known: crossed out of the log, and renewed. saved: it committed.
    void settle(bool saved = false);
    // The last try was written down before it went out (true without a log).
    bool written() const { return m_written; }
    const AttemptLog& log() const { return m_log; }

private:
    QString m_key;
    bool m_kept = true;
    bool m_inDoubt = false;
    bool m_written = true;
    bool m_flushing = false;
    std::any m_what;
    AttemptLog m_log;
};

// Waits (the lock time-out at most) until no open transaction holds the key; DbError::Busy
// when one still does. Nothing to wait for on SQLite: a dead program's transaction is gone.
void waitForAttempt(const QString& key);
// Whether a transaction that the holder of the key began itself (AttemptKeyHeld; not one run
// from a nested event loop meanwhile, a question's or a timer's) committed.
bool committedUnder(const QString& key);

// Opens the shared connection again (a few tries over some seconds, the lost session ended on
// the server), waits until no transaction that took the key is open, and asks found() whether
// the key is stored. All of it within one bound (two keep-alive periods, 5 s at least) and
// painted, saying that the desk waits for the server, whatever the line does meanwhile. A transaction still holding it past the lock time-out leaves it unknown.
// stillWriting: set when the server answered but a transaction still held the key past the lock
// time-out (a connection the server has not ended may still store it).
Learned learn(const QString& key, const std::function<bool()>& found, bool* stillWriting = nullptr);

// Fault hooks, for tests only (off in the program): the pauses between learn()'s tries a tenth
// as long, and a hook run at each pause (a kill while the desk waits for the server).
namespace fault {
void shortLearnPauses(bool on);
void duringLearnPause(std::function<void()> hook);
}

// Said with every outcome left unknown: a COMMIT still on its way may land later, and the same
// customer rung again at another desk meanwhile would pay twice.
QString notElsewhere();

// The error of an outcome that could not be learned, in the words the user acts on.
DbError outcomeUnknown(const Attempt& a);

// ---- money ----
// A write that moves money (a card's stored value or points) is written down before its COMMIT
// whatever window or service makes it: the one piece that moves it calls moneyMoves() inside the
// attempt's transaction, and the notes of money in doubt, set once by the layer that keeps them,
// take it. Before each attempt's write the move of an earlier one left in doubt is asked for.
struct MoneyNotes {
    // The note of a try that moves `what` for document `number`, for an attempt whose caller
    // keeps no note of its own.
    std::function<AttemptLog(const QString& number, const QString& what)> log;
    // Outside a transaction, before the write of the attempt with key `own`: the earlier move in
    // doubt asked for, unless it is that attempt's own, which it asks for itself (throws the
    // outcome-unknown error when the server cannot answer for it).
    std::function<void(const QString& own)> before;
    // Inside the transaction as `what` is moved: throws to refuse it (the same move as one just
    // found saved).
    std::function<void(const QString& what)> moving;
    // After the attempt's write, whatever its outcome: what before() found is said.
    std::function<void()> after;
};
void setMoneyNotes(MoneyNotes notes);
// Inside the transaction of the attempt under way (once()): `what` moves money for the document
// `number`. Noted ahead of
// the COMMIT unless the attempt's caller keeps a note of its own (a desk's bill, a recharge);
// nothing outside an attempt's own transaction.
void moneyMoves(const QString& number, const QString& what);

// While once() runs an attempt's write: the attempt moneyMoves() notes; the earlier move in doubt
// asked for first and what was found said after.
class MoneyWatch {
public:
    explicit MoneyWatch(Attempt& a);
    ~MoneyWatch();
    MoneyWatch(const MoneyWatch&) = delete;
    MoneyWatch& operator=(const MoneyWatch&) = delete;

private:
    Attempt* m_before;
    Attempt& m_attempt;
};

// Runs write(out), one whole transaction on the shared connection that stores a.key() and fills
// out before its COMMIT, so that a lost answer turns into the whole result once the key is found
// stored. found() reads whether a.key() is stored. A connection lost before the COMMIT went out
// throws as it came (nothing was done); one lost at the COMMIT is settled by asking: stored →
// out; not stored → the lost-connection error ("not done"); the server stays away →
// DbError::OutcomeUnknown, and a kept attempt stays in doubt for its next try.
template <class R>
R once(Attempt& a, const std::function<void(R&)>& write, const std::function<bool()>& found)
{
    const MoneyWatch money(a);
    if (a.inDoubt()) {
        switch (learn(a.key(), found)) {
        case Learned::Done: {
            R r = std::any_cast<R>(a.what());
            a.settle(true);
            return r;
        }
        case Learned::Unknown: throw outcomeUnknown(a);
        case Learned::NotDone: a.settle(); break;
        }
    }
    // Written down before the COMMIT can go out: a kill during the wait below loses nothing. Its
    // flush runs while the statements go out; the COMMIT, and every other way out, waits for it.
    a.writeAhead();
    R out{};
    try {
        const AttemptKeyHeld held(a.key(), [&a] { a.waitAhead(); });
        write(out);
    } catch (const DbError& e) {
        a.waitAhead();
        if (e.kind() != DbError::Connection || !e.atCommit() || inTransaction()) {
            a.settle();
            throw;
        }
        switch (learn(a.key(), found)) {
        case Learned::Done: a.settle(true); return out;
        case Learned::NotDone: a.settle(); throw;
        case Learned::Unknown:
            a.doubt(out);
            throw outcomeUnknown(a);
        }
    } catch (...) {
        a.waitAhead();
        throw;
    }
    // A write may end without committing (a refusal rolled back); another transaction's COMMIT
    // meanwhile (one a nested loop ran) is not its own.
    a.settle(committedUnder(a.key()));
    return out;
}

} // namespace db
