#pragma once
#include "db/procedures/Stock.h"
#include "platform/db/Db.h"
#include "platform/db/Fixed.h"
#include "platform/db/Retry.h"
#include "pos/RetailBill.h"
#include <QDate>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// What the audits of the cash-desk bills share: the connection they run on, the member card
// read under a row lock, the card's money and points, and the rows of the ledgers.
namespace pos {

// The connection an action runs on: the shared one inside db::Transaction, or a desk's own.
class Desk {
public:
    Desk() = default;
    explicit Desk(QSqlDatabase c) : m_own(c) {}
    // On the shared connection, inside a transaction whose owner gives up the whole when the
    // action is refused: the action runs in that transaction without a savepoint of its own.
    static Desk joiningOwner()
    {
        Desk d;
        d.m_join = true;
        return d;
    }

    QSqlQuery exec(const QString& sql, const db::Params& params = {}) const
    {
        if (!m_own) return params.isEmpty() ? db::exec(sql) : db::kept(sql).exec(params);
        QSqlQuery q(*m_own);
        q.setForwardOnly(true);
        bool ok = q.prepare(sql);
        for (auto it = params.begin(); ok && it != params.end(); ++it) {
            const QVariant& v = it.value();
            q.bindValue(':' + it.key(), v.typeId() == qMetaTypeId<Fixed>() ? db::bindFixed(v.value<Fixed>()) : v);
        }
        if (!ok || !q.exec())
            throw db::DbError(db::DbError::Other, q.lastError().text(), q.lastError().nativeErrorCode());
        return q;
    }
    int execute(const QString& sql, const db::Params& params = {}) const
    {
        return exec(sql, params).numRowsAffected();
    }
    void run(const db::Stmt& s) const { exec(s.sql, s.params); }

    int stock(const QString& lsh, const QString& storeNo, int sllx) const
    {
        return m_own ? proc::p_matXS_update(*m_own, lsh, storeNo, "Mat_Xchudt", sllx)
                     : proc::p_matXS_update(lsh, storeNo, "Mat_Xchudt", sllx);
    }

    // f() true: commit; false or a throw: nothing of f stays. Inside a transaction already, f
    // runs under a savepoint, so a refusal takes back f alone; or, joining the owner, in it.
    Result inTransaction(const std::function<Result()>& f) const
    {
        if (!m_own && db::inTransaction()) return m_join ? f() : underSavepoint(f);
        if (!m_own) {
            db::Transaction t;
            Result r = f();
            if (r.ok()) t.commit();
            return r;
        }
        QSqlDatabase c = *m_own;
        if (!c.transaction()) throw db::DbError(db::DbError::Other, c.lastError().text());
        try {
            Result r = f();
            if (!r.ok()) c.rollback();
            else if (!c.commit()) throw db::DbError(db::DbError::Other, c.lastError().text());
            return r;
        } catch (...) {
            c.rollback();
            throw;
        }
    }

private:
    static Result underSavepoint(const std::function<Result()>& f);
    std::optional<QSqlDatabase> m_own;
    bool m_join = false;
};

// The logged-in operator as auditor, at the server's time.
Auditor sessionAuditor();

// The state of a stored bill: whether its header exists, and its flag.
struct BillState {
    bool found = false;
    QString flag;
};

// Before a save: a new bill (lsh empty) draws its number under numberKey; a stored bill must
// still exist and be held. Empty when the save may go on, with lsh the bill's number; else the
// reason.
QString saveRefusal(QString& lsh, const QString& numberKey, const std::function<BillState()>& stored);

// Runs the insert of a new bill's header: empty when written, the reason when its number is in
// use already (the transaction must then be given up). Other errors go up.
QString insertNewHeader(const std::function<void()>& insert);

// The settlement road: save, then audit, in one transaction; audit runs on
// Desk::joiningOwner(). A refused audit gives up the whole, and the bill is then saved alone, so
// it stays saved and held as after a save and a separate audit (refusals are rare: no savepoint
// is paid for on every bill). The bill is handed back (number, line keys) only once committed.
template <class BillT, class Save, class Audit>
SavedAndAudited saveThenAudit(BillT& bill, Save save, Audit audit)
{
    SavedAndAudited out;
    std::optional<BillT> done;
    db::retryConflicts([&]() -> Result {
        out = {};
        {
            BillT work = bill;
            db::Transaction t;
            out.saved = save(work);
            if (!out.saved.ok()) return out.saved;
            out.audited = audit(work.lsh);
            if (out.audited.ok()) {
                t.commit();
                done = std::move(work);
                return {};
            }
        }
        BillT work = bill;
        db::Transaction t;
        out.saved = save(work);
        if (!out.saved.ok()) return out.saved;
        t.commit();
        done = std::move(work);
        return {};
    });
    if (done) bill = *done;
    return out;
}

struct Card {
    QString status;
    Fixed balance, points;
};

// The card as it stands, locked for the rest of the transaction on PostgreSQL; nullopt when
// there is no such card.
std::optional<Card> lockCard(const Desk& d, const QString& cardId);

// Why the card cannot take a bill that takes cardM of its stored value and fhjf of its points
// and earns xfjf (negative on a return): it is missing or not issued (static '2'), its balance
// or points are short, or the return would leave its points below zero. Empty when it can; the
// card stays locked for the transaction.
QString cardRefusal(const Desk& d, const QString& cardId, Fixed cardM, Fixed fhjf, Fixed xfjf = {});

// Posts a bill to its card (stored value out, points earned and used) when the card is issued,
// its balance and points cover the bill and its points stay at zero or above; else nothing
// changes and the reason is returned.
QString postToCard(const Desk& d, const QString& cardId, Fixed cardM, Fixed fhjf, Fixed xfjf);

// Why an un-audit cannot take back the net points (earned − returned) the bill gave the card:
// they have been spent since. Empty when it can (or the card no longer exists).
QString unAuditPointsRefusal(const Desk& d, const QString& cardId, Fixed netPoints);

// The header update of a held bill's save, and the statements of its delete (the last one the
// delete of the held header): empty when done; when another desk audited or deleted the bill
// after the check, the refusal that says so, and nothing of the statements stays.
QString updateHeldHeader(const QString& sql, const db::Params& head, const std::function<BillState()>& stored);
QString deleteHeld(const QList<db::Stmt>& statements, const std::function<BillState()>& stored);

// A bill's effect on its card: sign -1 posts it (stored value out, points earned and used),
// 1 takes it back. No row changes for a card that no longer exists.
void moveCardValues(const Desk& d, const QString& cardId, Fixed cardM, Fixed fhjf, Fixed xfjf, int sign);

// A bill header's statements from its (column, parameter) pairs: the insert also writes the
// columns in fixedCols with the SQL values in fixedVals; the update changes a held bill only.
// The table and column names come from code.
template <std::size_t N>
QString headerInsert(const QString& table, QStringList fixedCols, QStringList fixedVals,
                     const char* const (&columns)[N][2])
{
    for (const auto& c : columns) {
        fixedCols << c[0];
        fixedVals << ':' + QString(c[1]);
    }
    return "INSERT INTO " + table + "(" + fixedCols.join(", ") + ") VALUES (" + fixedVals.join(", ") + ")";
}
template <std::size_t N>
QString heldHeaderUpdate(const QString& table, const char* const (&columns)[N][2])
{
    QStringList sets;
    for (const auto& c : columns) sets << QString(c[0]) + " = :" + c[1];
    return "UPDATE " + table + " SET " + sets.join(", ") + " WHERE lsh = :lsh AND flag = '0'";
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
