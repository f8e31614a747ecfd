#pragma once
#include "platform/db/Writes.h"
#include "platform/db/Db.h"
#include "platform/db/Fixed.h"
#include <functional>
#include <optional>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

// The stock procedures of the database: the audits and un-audits of the stock-moving documents
// post their lines to mat_kc through them, inside the caller's transaction, and nothing else
// changes stock quantities.
//
// Every procedure returns @iserr: 1 when every line was applied, -1 when a quantity would fall
// below zero (then no row has changed). @sllx is the direction, as an integer or its decimal
// text: 1 adds the lines' base quantities (hsnum) and amounts to the warehouse, -1 takes them
// away; the transfer moves them from @storeno to @storeRno on -1 and back on 1. A table name
// outside the procedure's list or another direction throws db::DbError.
//
// Posting: the rows of one call are locked in the order (warehouse, goods) and every line is
// checked before any is written, so two desks posting the same goods wait for each other and
// never lose a movement. A missing mat_kc row is created by an in-move. Receipts, purchase
// returns, profit and loss, requisitions and material returns move their lines' amounts; sales,
// member returns and transfers move at the warehouse's cost price and record on their lines
// (cbmoney) what the audit moved, which the un-audit moves back exactly. A transfer's giving
// warehouse (the in warehouse on a negative line) gives at its cost and the other takes that
// very amount. Every amount posted is whole cents, so a row's alMoney is a sum of cents. The cost
// price is the moving average alMoney / num (four places) after each move that leaves a
// quantity; a row emptied of its quantity keeps its last price.
//
// A row at quantity 0 is worth 0 and no row is worth less than 0: what a move leaves beyond that
// (a line amount above or below the row's value) is taken out of the row as a stock value
// adjustment under the document (Mat_KCTZmt / Mat_KCTZdt) that the stock reports count, so the
// documents still add up to mat_kc.
//
// The stock is the audited documents posted in the order of their audits (auditno): an audit
// appends its moves at the end; an un-audit takes its moves out and posts again, in that order,
// every later audited move on the rows it touched, from the rows as they stood before it, and
// writes each later line's cost and adjustment anew; a move dated in a period carried over is
// never posted again. Where a later move would then find too little, the un-audit is refused
// (-1, its words in takeUnAuditRefusal()) and nothing changes. A
// row no audited document leaves is gone, as in a shop that audited only the others.
namespace proc {

// Why the last un-audit on this thread was refused for short stock: the goods, the warehouse,
// the later document, the count held and the count it needs; empty when none. Taken once.
QString takeUnAuditRefusal();

// A carry-over is where its warehouse's rows start, and a move dated up to its end is closed:
// never posted again. Once one is written or reversed (inside that transaction), every row is
// posted again from its warehouse's latest carry-over and the audited moves dated after it, in
// the order of their audits, each line's cost written anew where it changed. The documents post
// as they were audited: a move that finds too little there leaves its row owing pieces (a month
// may close owing what a later document brought), which the next in-moves make good.
void repostFromCarryOvers(const db::On& on);
// Whether that is needed for a carry-over just written of the warehouse to `end` (after the one
// ending on `after`, when valid; its lines those of `lsh`): a move dated after it audited before
// one it closes, or a line it closes at or below nothing in count or worth. Otherwise the rows
// already stand where it starts them. (A reversal always needs it: what a closed document
// recorded while its month stood need not be what the order of audits gives it.)
bool carryOverStartsElsewhere(const db::On& on, const QString& store, const QDate& after, const QDate& end, const QString& lsh);

// The line tables each procedure reads, as the callers name them.
QStringList stockLineTables(const QString& procedure);
// Whether the audit of a line table records on each line what it moved (cbmoney), which its
// un-audit moves back: a save of the lines clears it, so that the next audit records anew.
bool linesRecordMoved(const QString& lineTable);

// A row of another table that an action locks with its stock rows (a member card), by the
// posting's own statement on the server and before the stock rows, so that a desk holds its
// rows one round trip and its COMMIT long. Read as a text and two figures (select names them t,
// f1 and f2, without its lock; the key bound as :along) and judged once locked: judge says why
// the action is refused (nothing written), else adds the row's writes to the action's.
struct AlongRow {
    QString t;
    Fixed f1, f2;
};
struct LockedAlong {
    QString select;
    QVariant key;
    std::function<QString(const std::optional<AlongRow>&)> judge;
    bool judged = false;
    QString refusal;
    bool wanted() const { return bool(judge) && !judged; }
};
// Locks and judges the row by a statement of its own (a posting that did not take it along);
// the refusal, empty when the action may go on.
QString judgeAlong(const db::On& run, LockedAlong& along);

// held: the caller's writes still held (db::Writes), sent with the posting's own once it has
// passed; on a refusal they are left to the caller. along: judged on its row, locked with the
// stock rows; refused, the procedure returns 0 and writes nothing.
int p_matKC_update(const QString& lsh, const QString& storeno, const QString& table, const QVariant& sllx,
                   db::Writes* held = nullptr, LockedAlong* along = nullptr);
int p_matXS_update(const QString& lsh, const QString& storeno, const QString& table, const QVariant& sllx,
                   db::Writes* held = nullptr, LockedAlong* along = nullptr);
int p_matYK_updatekc(const QString& lsh, const QString& storeno, const QString& storeRno, const QVariant& sllx,
                     db::Writes* held = nullptr);

// The same on a connection of the caller's own, inside the transaction the caller began there.
int p_matKC_update(QSqlDatabase connection, const QString& lsh, const QString& storeno, const QString& table,
                   const QVariant& sllx);
int p_matXS_update(QSqlDatabase connection, const QString& lsh, const QString& storeno, const QString& table,
                   const QVariant& sllx);
int p_matYK_updatekc(QSqlDatabase connection, const QString& lsh, const QString& storeno, const QString& storeRno,
                     const QVariant& sllx);

// Deleting an un-audited document: it holds no stock value adjustment; an older version's filed
// under it go. Empty for a table the procedures do not read.
QList<db::Stmt> adjustmentsOnDelete(const QString& lineTable, const QString& lsh);

} // namespace proc
