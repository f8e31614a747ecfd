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

    // f() true: commit; false or a throw: nothing of f stays. Inside a transaction already (a
    // save followed by its audit), f runs under a savepoint, so a refusal takes back f alone.
    Result inTransaction(const std::function<Result()>& f) const
    {
        if (!m_own && db::inTransaction()) return underSavepoint(f);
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
};

// The logged-in operator as auditor, at the server's time.
Auditor sessionAuditor();

// The state of a stored bill: whether its header exists, and its flag.
struct BillState {
    bool found = false;
    QString flag;
};

// Before a save: a new bill (lsh empty) draws its number under numberKey, which no header of
// table may hold yet; a stored bill must still exist and be held. Empty when the save may go
// on, with lsh the bill's number; else the reason. The table name comes from code.
QString saveRefusal(QString& lsh, const QString& numberKey, const QString& table,
                    const std::function<BillState()>& stored);

// The settlement road: save, then audit, in one transaction. audit runs through
// Desk::inTransaction, so a refused audit is taken back to the end of the save, so the bill stays saved and held as after a save and a separate audit;
// the bill is handed back (number, line keys) only once the whole is committed.
template <class BillT, class Save, class Audit>
SavedAndAudited saveThenAudit(BillT& bill, Save save, Audit audit)
{
    SavedAndAudited out;
    std::optional<BillT> done;
    db::retryConflicts([&]() -> Result {
        BillT work = bill;
        out = {};
        db::Transaction t;
        out.saved = save(work);
        if (!out.saved.ok()) return out.saved;
        // The audit opens its own savepoint inside this transaction.
        out.audited = audit(work.lsh);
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

// Why the card cannot pay a bill that takes cardM of its stored value and fhjf of its points:
// it is missing or not issued (static '2'), or its balance or points are short. Empty when it
// can; the card stays locked for the transaction.
QString cardRefusal(const Desk& d, const QString& cardId, Fixed cardM, Fixed fhjf);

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
