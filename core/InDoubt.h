#pragma once
#include "platform/db/Once.h"
#include <QString>
#include <functional>
#include <optional>

// What a desk does with an attempt whose outcome could not be learned (the answer to its COMMIT
// was lost and the server stayed away): before the document on screen is dropped, and before a
// different document is written under the same attempt, the server is asked for its key.
namespace core::doubt {

// The number of the document that holds an attempt's key; empty when none does.
using NumberOf = std::function<QString(const QString& key)>;

struct Asked {
    db::Learned learned = db::Learned::Unknown;
    QString number;                 // the saved document's, when Done
};

// Asks (opening the connection again as after a loss) whether a document holds a.key().
Asked ask(const db::Attempt& a, const NumberOf& numberOf);

struct Leaving {
    bool go = false;                // the document on screen may be dropped
    Asked asked;
};

// The document on screen is about to be dropped (F5, Esc, closing) while its attempt is in
// doubt. Found: says "<number> 已经保存" and the attempt is done with. Not found: asks whether
// to drop the unsaved document. The server still away: asks with the outcome said to be unknown;
// the attempt is kept either way, so that the next write under it asks first. An attempt that
// could not be written down before it went out is never dropped unknown: that is said instead.
// notSaved, when given, is what the caller does instead of that question once the server says
// the document was not saved (a desk's bill: foundUnsaved); it gives whether to drop it.
Leaving beforeDropping(db::Attempt& a, const NumberOf& numberOf, const std::function<bool()>& notSaved = {});

// Another document (the one on screen is not the one tried) is about to be written under an
// attempt in doubt. Found: says that the earlier one was saved as it was and that this one is a
// new one, not written now, and gives false; not found: true, the write goes ahead as a new
// attempt; the server away: throws the outcome-unknown error.
bool beforeWritingAnother(db::Attempt& a, const NumberOf& numberOf);

// ---- a desk's bill in doubt, beyond its window ----
// desk: the desk's bill table. At most one bill in doubt per desk: the next bill of the desk is
// written only once the server has answered for it. Held for the running program beside its
// Session (and emptied with it) and in a file beside data.dat for the next run.

// A bill a desk tried whose outcome it could not learn: the key its write stored, the number it
// had before (empty for a new bill) and what it held, in the cashier's terms.
struct DoubtedBill {
    QString key;
    QString number;
    QString content;
    QString time;                   // when it was settled, "yyyy-MM-dd HH:mm:ss" (empty: an earlier version's)
    QString site;                   // the site it was sold at
    bool paid = true;               // money was taken for it (a settlement, not a hold)
};

// The file beside data.dat that holds the bills in doubt, each tagged with the database it was
// tried on (as the database names itself, see db::identity). One program per program folder
// writes it; a write changes only its own desk's entry on its own database.
QString journalFile();
// Whether the file can be written (the program's start checks it).
bool journalWritable();
// Why not, when it is for a reason to be removed (a link planted at it, a file damaged past
// reading); empty otherwise.
QString journalRefusal();
// The program folder's own name, made at its first start and kept beside data.dat with the
// folder it was made for: the entries of the file are tagged with it, so that a copy of the
// folder (a new till set up from a working one) leaves the other till's bills alone.
QString tillId();

// The desk's bill in doubt, from the session, else from the file (a run that ended with it in
// doubt, or was killed while it waited for the answer); none when the file holds it for another
// database.
std::optional<DoubtedBill> doubted(const QString& desk);
// Kept in the session and in the file at once, so that a kill loses nothing. False when the
// file could not be written: the session alone holds it then.
bool keepDoubted(const QString& desk, const DoubtedBill& bill);
// saved: the bill is known committed. Its crossing-out is then not flushed: lost in a power cut,
// the next start finds the bill stored, as after any bill whose answer was lost. A bill not
// stored is crossed out flushed: found again, it would be said unsaved with money taken.
void forgetDoubted(const QString& desk, bool saved = false);

// How a bill found not saved stands to the bill on the desk's screen.
enum class OnScreen {
    AsTried,    // it is the bill on screen, as it was tried (F5, Esc, closing the desk)
    SameGoods,  // the bill on screen holds the same goods and amount: that sale typed again, or
                // another customer buying the same
    Another,    // another sale (the next customer's, after a start, an entry of another till id)
};
// The one road of every bill the desk took money for and the server never stored, however that
// was learnt: says so with its number (or "还没有单号"), amount and time; where the bill on
// screen may be that sale (still on screen, or the same goods typed again) asks the cashier
// whether to save it as that sale; otherwise, or told no, the money is kept for the day's
// takings (pos_nobill, 未开单收款). The desk's note of it is crossed out either way. True: the
// bill on screen is to be saved as that sale, and holds its money.
bool foundUnsaved(const QString& desk, const DoubtedBill& bill, OnScreen screen);

// What a desk's attempt writes ahead: before its transaction goes out the attempt is kept as
// the desk's bill in doubt (number and content as the desk gives them then), and it is forgotten
// once its outcome is known.
// paid: whether the try takes money (none: every try does).
db::AttemptLog deskLog(const QString& desk, std::function<QString()> number, std::function<QString()> content,
                       std::function<QString()> site, std::function<bool()> paid = {});

// The next bill of the desk, holding content, is about to be written while a bill of that desk
// is in doubt: the server is asked for it. An entry of that desk written on another database
// (or on this one reached by another address before its name was kept) is asked for once a
// run: found here, it is this desk's, said saved as below; else it stays in the file. Not found: forgotten, true (the write goes ahead).
// Found: forgotten and said saved; the bill on screen, another sale, goes ahead (true); the
// same sale again gives false: it is written only when the cashier saves it again. The server
// away, or a transaction that may still store its key open past the lock time-out: throws the
// outcome-unknown error, the bill in doubt kept. Entries another program folder wrote (a copy
// of this one) are another till's and left alone.
bool beforeNextBill(const QString& desk, const QString& content);

// The program's start: what the running program held is forgotten; the file is read again.
void resetHeld();

// The program's start, once connected: entries of this database that another till id wrote (the
// program folder restored onto another disk makes a new one; so does a till copied from a
// working one) are named and the cashier is asked whether they are this till's. Yes: they are
// taken as this till's and asked for before its next bills; no: this folder's copy of them is
// dropped (the till that wrote them keeps its own).
void askOtherTills();

// ---- card money in doubt ----
// Every move of a card's stored value or points (a bill's card payment or refund at any window,
// a recharge, a redemption) is noted before its COMMIT under this name, unless its window keeps a
// note of its own; the next write of the till asks for it first (db::MoneyNotes): found, it is
// said saved after that write, and the same move typed again is refused once; not found, it is
// said not done; the server away, the write is refused with the outcome said unknown.
inline const QString kMoneyNote = QStringLiteral("Vip_CardLedger");

// Said when an action other than the retry, F5 or closing is tried while the document on
// screen is the one in doubt.
// how: what retries and what asks (the desks: F2, F5 and Esc).
void sayLocked(const QString& how = QStringLiteral("请按F2再试一次，或按F5、Esc先查明。"));
// Its words.
QString lockedWords(const QString& how = QStringLiteral("请按F2再试一次，或按F5、Esc先查明。"));

// The number of the row of that table whose AttemptKey is the key (column lsh), empty when none.
QString numberIn(const QString& table, const QString& key);

}
