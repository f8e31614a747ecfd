#pragma once
#include "platform/db/Writes.h"
#include "db/procedures/Stock.h"
#include "platform/db/Db.h"
#include "platform/db/Fixed.h"
#include "platform/db/Once.h"
#include "platform/db/Retry.h"
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// What every goods document's life cycle shares: the outcome of an action, who audits, the
// connection an action runs on, and the steps of a save, an audit and a delete of a held
// document. Each action is one transaction; database errors come back as db::DbError with
// nothing of the action written.
namespace goodsdoc {

enum class Outcome {
    Done,
    Refused,                        // the message says why; nothing written
    StockShort                      // the stock would fall below zero; nothing written
};
struct Result {
    Outcome outcome = Outcome::Done;
    QString message;
    int row = -1;                   // a refused line: its index, and the column the window shows
    QString field;
    bool ok() const { return outcome == Outcome::Done; }
};
inline Result refused(const QString& m) { return Result{.outcome = Outcome::Refused, .message = m}; }

// What the settlement road did: the save, and the audit when the save succeeded.
struct SavedAndAudited {
    Result saved;
    Result audited;
};

// Who audits and when; the time is the server's.
struct Auditor {
    QString code, name;
    QDateTime at;                   // none: the server's clock when the audit claims the document
};
// The logged-in operator as auditor, at the server's time (stamped by the audit's claim).
Auditor sessionAuditor();

// The first problem of a document before a save, with where the window puts the focus.
struct Problem {
    QString message;
    QString field;                  // a header field or a line column
    int row = -1;                   // index into the lines
};

// A header field a save requires, in the member's check order: where the window puts the
// focus, the message, and whether the document has it.
template <class Doc>
struct Required {
    QString field;
    QString message;
    std::function<bool(const Doc&)> filled;
};
template <class Doc>
std::optional<Problem> firstMissing(const QList<Required<Doc>>& fields, const Doc& doc)
{
    for (const Required<Doc>& r : fields)
        if (!r.filled(doc)) return Problem{.message = r.message, .field = r.field};
    return std::nullopt;
}

// The state of a stored document: whether its header exists, and its flag.
struct State {
    bool found = false;
    QString flag;
};

// The connection an action runs on: the shared one inside db::Transaction, or a desk's own.
class Desk {
public:
    Desk() = default;
    explicit Desk(QSqlDatabase c) : m_on(c) {}
    // On the shared connection, inside a transaction whose owner gives up the whole when the
    // action is refused: the action runs in that transaction without a savepoint of its own.
    static Desk joiningOwner()
    {
        Desk d;
        d.m_join = true;
        return d;
    }

    const db::On& on() const { return m_on; }
    db::Rows exec(const QString& sql, const db::Params& params = {}) const { return m_on.exec(sql, params); }
    int execute(const QString& sql, const db::Params& params = {}) const { return m_on.execute(sql, params); }
    void run(const db::Stmt& s) const { m_on.exec(s.sql, s.params); }
    // A write whose answer is not read: held in the writes this desk was given (holding()) and
    // sent with the stock posting's, else run now.
    void later(const QString& sql, const db::Params& params) const
    {
        if (m_held) m_held->add(sql, params);
        else m_on.execute(sql, params);
    }
    Desk holding(db::Writes& w) const
    {
        Desk d = *this;
        d.m_held = &w;
        return d;
    }
    // The same, taking a row along with the stock rows it locks (proc::LockedAlong).
    Desk lockingAlong(proc::LockedAlong& along) const
    {
        Desk d = *this;
        d.m_along = &along;
        return d;
    }
    // A row the action locks with its stock rows, judged once locked (proc::LockedAlong): false
    // where the desk takes none along, and the caller locks it itself.
    bool lockAlong(const QString& select, const QVariant& key,
                   std::function<QString(const std::optional<proc::AlongRow>&)> judge) const;
    // The row along, locked and judged by a statement of its own where no stock posting took it:
    // why the action is refused, else empty.
    QString judgeAlong() const;

    // The stock procedure over the document's lines (1 in, -1 out; a transfer: -1 from storeNo
    // into inStoreNo, 1 back): 1 when every line moved, -1 when a quantity would fall below zero,
    // 0 when the row along was refused (judgeAlong() says why).
    int stock(const QString& procedure, const QString& lineTable, const QString& lsh, const QString& storeNo,
              int sllx, const QString& inStoreNo = {}) const;

    // f() true: commit; false or a throw: nothing of f stays. Inside a transaction already, f
    // runs under a savepoint, so a refusal takes back f alone; or, joining the owner, in it.
    Result inTransaction(const std::function<Result()>& f) const;

private:
    static Result underSavepoint(const std::function<Result()>& f);
    db::On m_on;
    bool m_join = false;
    db::Writes* m_held = nullptr;
    proc::LockedAlong* m_along = nullptr;
};

// Before a save: a new document (lsh empty) draws its number under numberKey; a stored one must
// still exist and be held. Empty when the save may go on, with lsh the document's number; else
// the reason.
QString saveRefusal(QString& lsh, const QString& numberKey, const QString& headTable,
                    const std::function<State()>& stored);

// Runs the insert of a new document's header: empty when written, the reason when its number is
// in use already (the transaction must then be given up). Other errors go up.
QString insertNewHeader(const std::function<void()>& insert);

// The header update of a held document's save, and the statements of its delete (the last one
// the delete of the held header): empty when done; when another desk audited or deleted the
// document after the check, the refusal that says so, and nothing of the statements stays.
QString updateHeldHeader(const QString& sql, const db::Params& head, const std::function<State()>& stored);
QString deleteHeld(const QList<db::Stmt>& statements, const std::function<State()>& stored);

// The settlement road: save, then audit, in one transaction; audit runs on
// Desk::joiningOwner(). A refused audit gives up the whole, and the document is then saved
// alone, so it stays saved and held as after a save and a separate audit (refusals are rare: no
// savepoint is paid for on every bill). The document is handed back (number, line keys) only
// once committed. Both transactions store the attempt's key with the document: an answer lost
// at the commit is settled by asking for it (db::once); keyStored() asks.
template <class DocT, class Save, class Audit>
SavedAndAudited saveThenAudit(DocT& doc, db::Attempt& attempt, Save save, Audit audit,
                              const std::function<bool()>& keyStored)
{
    struct Done {
        DocT doc;
        SavedAndAudited out;
    };
    const Done done = db::once<Done>(
        attempt,
        [&](Done& r) {
            db::retryConflicts([&]() -> Result {
                r = Done{.doc = doc, .out = {}};
                {
                    DocT work = doc;
                    db::Transaction t;
                    r.out.saved = save(work);
                    if (!r.out.saved.ok()) return r.out.saved;
                    r.out.audited = audit(work.lsh);
                    if (r.out.audited.ok()) {
                        r.doc = std::move(work);
                        t.commit();
                        return {};
                    }
                }
                DocT work = doc;
                db::Transaction t;
                r.out.saved = save(work);
                if (!r.out.saved.ok()) return r.out.saved;
                r.doc = std::move(work);
                t.commit();
                return {};
            });
        },
        keyStored);
    doc = done.doc;
    return done.out;
}

// One audited-sale row of a ledger (cust_imoney or cust_imoney_Gz, mark '1', Ys_lsh the bill).
struct LedgerSale {
    QString lsh;
    QString custNo, custName;
    Fixed inmoney, yhmoney, salemoney;
    QString man, manName;
    QDate mandate;
    QString remarks;
};
// Dated on the audit day, with the auditor as checker.
void writeLedgerSale(const Desk& d, const QString& table, const LedgerSale& row, const Auditor& a);

}
