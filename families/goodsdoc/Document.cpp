/*
 * Runs the database steps behind a goods document's save, audit and delete. A Desk carries the
 * connection and two optional pointers, one to held writes and one to a row locked along with the
 * stock; both objects belong to the caller and are shared by the desk's copies. A save goes
 * through saveRefusal and then a header insert or update, while an audit's ledger row and stock
 * posting go through the Desk. Refusals travel back as text or a Result, and database errors as
 * exceptions, so a transaction ends on either.
 */
#include "families/goodsdoc/Document.h"
#include "core/Codes.h"
#include "core/Session.h"
#include "db/procedures/GiftStock.h"
#include "db/procedures/Numbering.h"
#include "db/procedures/Stock.h"
#include <QSqlError>

namespace goodsdoc {

// The time stays empty here, yet writeLedgerSale dates its row from it, so the audit must fill it
// in before the ledger is written.
Auditor sessionAuditor()
{
    const core::Session& s = core::session();
    return Auditor{.code = s.CurrUser.Emp_Code, .name = s.CurrUser.Emp_Name, .at = {}};
}

// Overwrites the caller's LockedAlong whole, so a desk takes one row along at a time and a second
// call replaces the first.
bool Desk::lockAlong(const QString& select, const QVariant& key,
                     std::function<QString(const std::optional<proc::AlongRow>&)> judge) const
{
    if (!m_along) return false;
    *m_along = proc::LockedAlong{.select = select, .key = key, .judge = std::move(judge)};
    return true;
}

QString Desk::judgeAlong() const { return m_along ? proc::judgeAlong(m_on, *m_along) : QString(); }

int Desk::stock(const QString& procedure, const QString& lineTable, const QString& lsh, const QString& storeNo,
                int sllx, const QString& inStoreNo) const
{
    // Taken along by the posting's own statement where it reads one warehouse on the shared
    // connection; else locked before the posting's rows.
    const bool along = m_along && m_on.shared()
                       && (procedure == QLatin1String("p_matXS_update") || procedure == QLatin1String("p_matKC_update"));
    // A refused row must stop the posting before any stock changes. The result is 0 and not -1, so
    // the caller can tell it from a shortage.
    if (!along && !judgeAlong().isEmpty()) return 0;
    // The gift documents: storeNo is the site a site document names, '' the central gift store.
    if (proc::giftStockProcedures().contains(procedure, Qt::CaseInsensitive)) {
        // giftStock is not handed the held writes, so they go out first to keep their place ahead
        // of the posting.
        if (m_held) m_held->send();
        return proc::giftStock(procedure, {.lsh = lsh, .dept_no = storeNo, .sllx = sllx}, m_on);
    }
    if (procedure == QLatin1String("p_matYK_updatekc"))
        return m_on.shared() ? proc::p_matYK_updatekc(lsh, storeNo, inStoreNo, sllx, m_held)
                             : proc::p_matYK_updatekc(m_on.connection(), lsh, storeNo, inStoreNo, sllx);
    const bool xs = procedure == QLatin1String("p_matXS_update");
    if (m_on.shared())
        return xs ? proc::p_matXS_update(lsh, storeNo, lineTable, sllx, m_held, m_along)
                  : proc::p_matKC_update(lsh, storeNo, lineTable, sllx, m_held, m_along);
    const QSqlDatabase c = m_on.connection();
    return xs ? proc::p_matXS_update(c, lsh, storeNo, lineTable, sllx)
              : proc::p_matKC_update(c, lsh, storeNo, lineTable, sllx);
}

// A nested call gets a savepoint or joins the owner, the shared connection gets a db::Transaction,
// and a desk's own connection is committed and rolled back by hand.
Result Desk::inTransaction(const std::function<Result()>& f) const
{
    if (m_on.shared() && db::inTransaction()) return m_join ? f() : underSavepoint(f);
    if (m_on.shared()) {
        db::Transaction t;
        Result r = f();
        if (r.ok()) t.commit();
        return r;
    }
    QSqlDatabase c = m_on.connection();
    if (!c.transaction()) throw db::DbError(db::DbError::Other, c.lastError().text());
    try {
        Result r = f();
        // A failed commit throws inside the try, so it reaches the same rollback as a throw from
        // f.
        if (!r.ok()) c.rollback();
        else if (!c.commit()) throw db::DbError(db::DbError::Other, c.lastError().text());
        return r;
    } catch (...) {
        c.rollback();
        throw;
    }
}

Result Desk::underSavepoint(const std::function<Result()>& f)
{
    // A throw goes up to the owner of the outer transaction, which rolls the whole back.
    db::execute("SAVEPOINT pos_step");
    Result r = f();
    // Rolling back to a savepoint undoes the writes after it but leaves the savepoint standing, so
    // the release below runs on both paths.
    if (!r.ok()) db::execute("ROLLBACK TO SAVEPOINT pos_step");
    db::execute("RELEASE SAVEPOINT pos_step");
    return r;
}

// The number is trimmed in the caller's own variable, so a lsh of blanks counts as a new document
// and stored() is not asked.
QString saveRefusal(QString& lsh, const QString& numberKey, const QString& headTable,
                    const std::function<State()>& stored)
{
    lsh = lsh.trimmed();
    if (lsh.isEmpty()) {
        // A number already taken shows at the header's insert (the lsh index is unique).
        lsh = proc::takeDocCode(numberKey, headTable).trimmed();
        return {};
    }
    const State s = stored();
    if (!s.found) return QStringLiteral("该单据不存在,不能保存");
    if (s.flag == QLatin1String("1")) return QStringLiteral("该单据已经审核,不能保存");
    return {};
}

QString insertNewHeader(const std::function<void()>& insert)
{
    try {
        insert();
    } catch (const db::DbError& e) {
        // A number the counter handed out is held by another document (one written with a
        // number of its own): the counter has passed over it by the next draw.
        if (e.kind() != db::DbError::Unique) throw;
        return proc::numberHeld();
    }
    return {};
}

namespace {
QString heldGone(const State& now, const QString& verb)
{
    if (now.found && now.flag == QLatin1String("1")) return "该单据已经审核,不能" + verb;
    return "该单据不存在,不能" + verb;
}
}

QString updateHeldHeader(const QString& sql, const db::Params& head, const std::function<State()>& stored)
{
    // The row count is the check: anything but one row means the header was no longer there to
    // update, and only then is the state read again to word the refusal.
    if (db::kept(sql).exec(head).numRowsAffected() == 1) return {};
    return heldGone(stored(), QStringLiteral("保存"));
}

QString deleteHeld(const QList<db::Stmt>& statements, const std::function<State()>& stored)
{
    QList<db::Stmt> all = statements;
    // Only the last statement is made to report a missing row, so the header's delete must stay
    // last. Its error arises inside the transaction, which takes the line deletes back too.
    if (!all.isEmpty()) all.last() = db::affectingRow(all.last());
    try {
        db::runInTransaction(all);
    } catch (const db::DbError& e) {
        if (e.kind() != db::DbError::RowGone) throw;
        return heldGone(stored(), QStringLiteral("删除"));
    }
    return {};
}

void writeLedgerSale(const Desk& d, const QString& table, const LedgerSale& r, const Auditor& a)
{
    // The table name comes from the two ledgers only.
    auto insert = [](const char* t) {
        return "INSERT INTO " + QLatin1String(t)
            + "(lsh, Ys_lsh, cust_no, cust_name, inmoney, yhmoney, salemoney, QK, fymoney, pay_no, pay_name, "
              "orderdate, man, man_na, mandate, checkman, checkman_na, checkdate, bank, bankcard, remarks, "
              "flag, mark, stype, isprint) VALUES (:lsh, :yslsh, :cust, :custna, :inm, :yhm, :sale, 0, 0, '', '', "
              ":od, :man, :manna, :md, :cm, :cmna, :cd, '', '', :rem, '1', '1', '0', 0)";
    };
    static const QString intoSales = insert("cust_imoney"), intoOnAccount = insert("cust_imoney_Gz");
    // Any table name but cust_imoney_Gz, in whatever case, writes to cust_imoney.
    d.later(table.compare("cust_imoney_Gz", Qt::CaseInsensitive) == 0 ? intoOnAccount : intoSales,
              {{"lsh", r.lsh},
               {"yslsh", r.lsh},
               {"cust", r.custNo},
               {"custna", r.custName},
               {"inm", QVariant::fromValue(r.inmoney)},
               {"yhm", QVariant::fromValue(r.yhmoney)},
               {"sale", QVariant::fromValue(r.salemoney)},
               {"od", db::dateText(a.at.date())},
               {"man", r.man},
               {"manna", r.manName},
               {"md", r.mandate.isValid() ? QVariant(db::dateText(r.mandate)) : QVariant()},
               {"cm", a.code},
               {"cmna", a.name},
               {"cd", db::dateText(a.at.date())},
               {"rem", r.remarks}});
}

}
