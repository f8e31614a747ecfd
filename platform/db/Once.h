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

private:
    QString m_key;
    bool m_kept = true;
    bool m_inDoubt = false;
    std::any m_what;
};

// Opens the shared connection again (a few tries over some seconds, the lost session ended on
// the server) and asks found() whether the key is stored.
Learned learn(const std::function<bool()>& found);

// The error of an outcome that could not be learned, in the words the user acts on.
DbError outcomeUnknown(const Attempt& a);

// Runs write(out), one whole transaction on the shared connection that stores a.key() and fills
// out before its COMMIT, so that a lost answer turns into the whole result once the key is found
// stored. found() reads whether a.key() is stored. A connection lost before the COMMIT went out
// throws as it came (nothing was done); one lost at the COMMIT is settled by asking: stored →
// out; not stored → the lost-connection error ("not done"); the server stays away →
// DbError::OutcomeUnknown, and a kept attempt stays in doubt for its next try.
template <class R>
R once(Attempt& a, const std::function<void(R&)>& write, const std::function<bool()>& found)
{
    if (a.inDoubt()) {
        switch (learn(found)) {
        case Learned::Done: {
            R r = std::any_cast<R>(a.what());
            a.renew();
            return r;
        }
        case Learned::Unknown: throw outcomeUnknown(a);
        case Learned::NotDone: a.renew(); break;
        }
    }
    R out{};
    try {
        write(out);
    } catch (const DbError& e) {
        if (e.kind() != DbError::Connection || !e.atCommit() || inTransaction()) {
            a.renew();
            throw;
        }
        switch (learn(found)) {
        case Learned::Done: a.renew(); return out;
        case Learned::NotDone: a.renew(); throw;
        case Learned::Unknown:
            a.doubt(out);
            throw outcomeUnknown(a);
        }
    }
    a.renew();
    return out;
}

} // namespace db
