#include "db/procedures/Stock.h"
#include "db/procedures/StockPosting.h"
#include <algorithm>
#include <optional>

namespace proc::posting {
namespace {

// A figure beyond what the posting's arithmetic holds, wherever it arose: refused aloud, nothing
// written (the caller rolls back).
template <class F>
int refusingOverflow(F f)
{
    try {
        return f();
    } catch (const FigureBeyond& e) {
        throw db::DbError(db::DbError::Other, QStringLiteral("%1 %2 超出范围,操作没有完成！").arg(e.what, e.figure));
    } catch (const FixedOverflow&) {
        throw db::DbError(db::DbError::Other, QStringLiteral("数值超出范围,操作没有完成！"));
    }
}

// What follows an audit that passed: its place in the order of audits and its adjustments.
// The posting's writes stay held with its audit number: they go with the caller's, at its COMMIT
// (a posting's own are sent by it). Nothing below reads what they write.
void posted(db::Writes& w, const LineTable& t, const QString& lsh, int sign, const Adjustments& adj)
{
    stampAudit(w, t, lsh);
    recordAdjustments(w.runner(), t, lsh, sign, adj);
}

int updateStock(const Runner& run, const char* procedure, const QString& lsh, const QString& storeno,
                const QString& table, const QVariant& sllx, db::Writes* held = nullptr, LockedAlong* along = nullptr)
{
    const LineTable& t = lineTable(procedure, table);
    const int sign = direction(sllx);
    if (sign != t.audit) return unpost(run, t, lsh, storeno, {}, held, along);
    QMap<Key, Row> rows;
    Adjustments adj;
    const QMap<Key, Move> moves = signedMoves(readLinesLocked(run, t, lsh, storeno, rows, sign, adj, along), sign);
    // The row locked along is judged first: its refusal is the action's, whatever the stock.
    if (along && along->wanted()) judgeAlong(run, *along);
    if (along && !along->refusal.isEmpty()) return 0;
    // The lines' record first: the stock rows are the last writes before the commit.
    std::optional<db::Writes> own;
    db::Writes& w = held ? *held : own.emplace(run);
    const int done = post(w, moves, std::move(rows), adj, [&](const QMap<Key, Row>& written) {
        if (t.keepsMoved) recordMoved(w, t, moves, written);
    });
    if (done == 1) posted(w, t, lsh, sign, adj);
    if (own) own->send();
    return done;
}

// A transfer moves each goods item's net quantity of its lines; whichever warehouse gives (the
// out warehouse, or on a negative net the in warehouse) gives at its cost and the other takes
// exactly that, so the two hold together what they held before. The audit records on each line
// its share of what moved, signed from the out warehouse to the in warehouse.
int transfer(const Runner& run, const QString& lsh, const QString& storeno, const QString& storeRno, const QVariant& sllx,
             db::Writes* held = nullptr)
{
    const LineTable& t = lineTable("p_matYK_updatekc", "Mat_YKdt");
    const int sign = direction(sllx);
    // Within one warehouse a transfer moves nothing.
    if (storeno.trimmed().compare(storeRno.trimmed(), Qt::CaseInsensitive) == 0) return 1;
    if (sign != t.audit) return unpost(run, t, lsh, storeno, storeRno, held);
    const QString out = storeno.trimmed(), in = storeRno.trimmed();
    // Per goods item: its net quantity from storeno to storeRno and its lines, in their order:
    // the last line of an item takes the rounding cent of its share.
    QMap<Key, Move> lines;
    // SQLite's writer holds the whole database from its BEGIN IMMEDIATE, no row is locked: the
    // lines come with the stock rows of both warehouses in one read. The server locks the rows
    // below, in order.
    const bool joined = db::engine() == db::Engine::SQLite;
    QMap<Key, Row> rows;
    // Each line: its goods, hsnum, ord and recorded amount.
    const auto addLine = [&](const QString& matno, Fixed h, qint64 ord, std::optional<Fixed> taken) {
        Move& m = entryOf(lines, keyOf(out, matno));
        m.qty += h;
        m.lines << Move::Line{.ord = ord, .hsnum = h, .taken = taken};
    };
    if (joined) {
        db::Stepped q(run, "select d.Matno, d.hsnum, d.ord, d.cbmoney, a.num, a.price, a.alMoney, a.ord, b.num, b.price, "
                           "b.alMoney, b.ord from Mat_YKdt d left join mat_kc a on a.storeno = :s and a.matno = d.Matno "
                           "left join mat_kc b on b.storeno = :s2 and b.matno = d.Matno where d.lsh = :lsh order by d.ord");
        q.bind(":s", out).bind(":s2", in).bind(":lsh", lsh.trimmed());
        while (q.next()) {
            const QString matno = q.text(0).trimmed();
            if (!q.isNull(7)) entryOf(rows, keyOf(out, matno)) = rowOf(q, 4);
            if (!q.isNull(11)) entryOf(rows, keyOf(in, matno)) = rowOf(q, 8);
            addLine(matno, q.figure(1), q.integer(2), q.isNull(3) ? std::nullopt : std::optional<Fixed>(q.figure(3)));
        }
    } else {
        db::Rows q = run.exec("select Matno, hsnum, ord, cbmoney from Mat_YKdt where lsh = :lsh order by ord", {{"lsh", lsh.trimmed()}});
        while (q.next())
            addLine(q.value(0).toString().trimmed(), Fixed::fromVariant(q.value(1)), q.value(2).toLongLong(),
                    q.value(3).isNull() ? std::nullopt : std::optional<Fixed>(Fixed::fromVariant(q.value(3))));
        q.finish();
    }
    // Each goods item's way, in the lines' order (sign 0: its lines net to nothing).
    struct Way {
        Key give;
        Fixed sign;   // +1: storeno gives
    };
    QList<Way> ways;
    ways.reserve(lines.size());
    // Each warehouse's moves in goods order, as the lines are: the map takes each behind the last.
    QList<std::pair<Key, Move>> outSide, inSide;
    outSide.reserve(lines.size());
    inSide.reserve(lines.size());
    for (auto it = lines.cbegin(); it != lines.cend(); ++it) {
        if (it->qty.isZero()) {
            ways << Way{};
            continue;
        }
        const bool outGives = !it->qty.isNegative();
        const Key& a = it.key();
        const Key b = keyOf(in, a.matno);
        const Key& give = outGives ? a : b;
        const Fixed qty = it->qty.isNegative() ? -it->qty : it->qty;
        Move gives{.qty = -qty, .atCost = true};
        Move takes{.qty = qty, .fromKey = give};
        outSide << std::pair(a, outGives ? std::move(gives) : std::move(takes));
        inSide << std::pair(b, outGives ? std::move(takes) : std::move(gives));
        ways << Way{.give = give, .sign = Fixed(outGives ? 1 : -1)};
    }
    QMap<Key, Move> moves;
    const bool outFirst = outSide.isEmpty() || outSide.first().first < inSide.first().first;
    for (const QList<std::pair<Key, Move>>* side : {outFirst ? &outSide : &inSide, outFirst ? &inSide : &outSide})
        for (const auto& [k, m] : *side) moves.insert(moves.cend(), k, m);
    // The two warehouses' rows are locked in the order of their codes.
    QStringList stores{storeno, storeRno};
    std::sort(stores.begin(), stores.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    // The records to take back are read before the rows are locked: nothing but this document's
    // own postings changes them.
    Adjustments adj;
    loadTakenBack(run, t, lsh, sign, adj);
    if (!joined) lockRows(run, t, lsh, stores, rows);
    std::optional<db::Writes> own;
    db::Writes& writes = held ? *held : own.emplace(run);
    const int done = post(writes, moves, std::move(rows), adj, [&](const QMap<Key, Row>& written) {
        // What moved, from storeno's side: positive when storeno gave.
        QList<QPair<qint64, Fixed>> amounts;
        auto w = ways.cbegin();
        for (auto it = lines.cbegin(); it != lines.cend(); ++it, ++w) {
            const Fixed moved = w->sign.isZero() ? Fixed() : written.value(w->give).moved * w->sign;
            shareOver(it->lines, moved, it->qty, amounts);
        }
        writeLineAmounts(writes, t, amounts);
    });
    if (done == 1) posted(writes, t, lsh, sign, adj);
    if (own) own->send();
    return done;
}

// On the shared connection the call joins the caller's transaction, or makes one of its own.
template <class F>
int inSharedTransaction(F f)
{
    db::Transaction t;
    const int r = f(db::On());
    t.commit();
    return r;
}

} // namespace
} // namespace proc::posting

namespace proc {

using posting::inSharedTransaction;
using posting::refusingOverflow;
using posting::kLineTables;
using posting::LineTable;
using posting::Runner;
using posting::transfer;
using posting::updateStock;

QStringList stockLineTables(const QString& procedure)
{
    QStringList out;
    for (const LineTable& t : kLineTables)
        if (procedure == QLatin1String(t.procedure)) out << QString::fromLatin1(t.name);
    return out;
}

bool linesRecordMoved(const QString& lineTable)
{
    for (const LineTable& t : kLineTables)
        if (t.keepsMoved && lineTable.trimmed().compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0) return true;
    return false;
}

int p_matKC_update(const QString& lsh, const QString& storeno, const QString& table, const QVariant& sllx,
                   db::Writes* held, LockedAlong* along)
{
    return inSharedTransaction([&](const Runner& r) { return refusingOverflow([&] { return updateStock(r, "p_matKC_update", lsh, storeno, table, sllx, held, along); }); });
}

int p_matXS_update(const QString& lsh, const QString& storeno, const QString& table, const QVariant& sllx,
                   db::Writes* held, LockedAlong* along)
{
    return inSharedTransaction([&](const Runner& r) { return refusingOverflow([&] { return updateStock(r, "p_matXS_update", lsh, storeno, table, sllx, held, along); }); });
}

int p_matYK_updatekc(const QString& lsh, const QString& storeno, const QString& storeRno, const QVariant& sllx,
                     db::Writes* held)
{
    return inSharedTransaction([&](const Runner& r) { return refusingOverflow([&] { return transfer(r, lsh, storeno, storeRno, sllx, held); }); });
}

int p_matKC_update(QSqlDatabase connection, const QString& lsh, const QString& storeno, const QString& table,
                   const QVariant& sllx)
{
    return refusingOverflow([&] { return updateStock(db::On(connection), "p_matKC_update", lsh, storeno, table, sllx); });
}

int p_matXS_update(QSqlDatabase connection, const QString& lsh, const QString& storeno, const QString& table,
                   const QVariant& sllx)
{
    return refusingOverflow([&] { return updateStock(db::On(connection), "p_matXS_update", lsh, storeno, table, sllx); });
}

int p_matYK_updatekc(QSqlDatabase connection, const QString& lsh, const QString& storeno, const QString& storeRno,
                     const QVariant& sllx)
{
    return refusingOverflow([&] { return transfer(db::On(connection), lsh, storeno, storeRno, sllx); });
}

} // namespace proc
