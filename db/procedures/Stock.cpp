#include "db/procedures/Stock.h"
#include "platform/db/Fixed.h"
#include <QHash>
#include <QMap>
#include <QSet>
#include <algorithm>
#include <QSqlError>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <functional>
#include <memory>
#include <unordered_map>
#include <optional>

namespace proc {
namespace {

// Statements run on the shared connection or on the caller's own, bound alike.
using Runner = db::On;

// The only table names the procedures put into SQL. lineAmounts: the lines carry cost amounts
// (purchases, stock adjustments, requisitions), moved as they stand; the others are valued at
// the warehouse's cost price.
struct LineTable {
    const char* procedure;
    const char* name;
    const char* head;   // the header table: the document's date
    bool lineAmounts;
    int audit;          // the direction of the audit
    // The direction of the audit whose amount the lines keep in cbmoney (0: none), so that the
    // un-audit moves back exactly that amount, whatever the cost price has become meanwhile.
    int keepsMoved = 0;
};
constexpr LineTable kLineTables[] = {
    {.procedure = "p_matKC_update", .name = "Mat_RKdt", .head = "Mat_RKmt", .lineAmounts = true, .audit = 1},   // goods receipts
    {.procedure = "p_matKC_update", .name = "Mat_THdt", .head = "Mat_THmt", .lineAmounts = true, .audit = -1},  // purchase returns
    {.procedure = "p_matKC_update", .name = "Mat_SYdt", .head = "Mat_SYmt", .lineAmounts = true, .audit = 1},   // profit and loss
    {.procedure = "p_matKC_update", .name = "Mat_LLdt", .head = "Mat_LLmt", .lineAmounts = true, .audit = -1},  // requisitions
    {.procedure = "p_matKC_update", .name = "Mat_TLdt", .head = "Mat_TLmt", .lineAmounts = true, .audit = 1},   // material returns
    {.procedure = "p_matXS_update", .name = "Mat_Xchudt", .head = "mat_xchumt", .lineAmounts = false, .audit = -1,
     .keepsMoved = -1},   // sales notes, retail bills
    {.procedure = "p_matXS_update", .name = "Mat_Xthdt", .head = "Mat_Xthmt", .lineAmounts = false, .audit = 1,
     .keepsMoved = 1},    // member returns
    {.procedure = "p_matYK_updatekc", .name = "Mat_YKdt", .head = "Mat_YKmt", .lineAmounts = false, .audit = -1,
     .keepsMoved = -1},   // transfers
};

const LineTable& lineTable(const char* procedure, const QString& table)
{
    for (const LineTable& t : kLineTables)
        if (QLatin1String(t.procedure) == QLatin1String(procedure)
            && table.trimmed().compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0)
            return t;
    throw db::DbError(db::DbError::Other, QStringLiteral("%1 不能处理单据明细表 %2").arg(procedure, table));
}

int direction(const QVariant& sllx)
{
    bool ok = false;
    const int d = sllx.toString().trimmed().toInt(&ok);
    if (!ok || (d != 1 && d != -1))
        throw db::DbError(db::DbError::Other, QStringLiteral("库存方向无效: ") + sllx.toString());
    return d;
}

// Stock value is money: every amount a move posts is whole cents, half away from zero, so that a
// stock row is a sum of cents and an un-audit gives back exactly what its audit moved.
Fixed cents(Fixed f) { return f.rounded(2); }

// quantity × cost price to the cent, from the exact product (a four-place product rounded
// again could cross the half).
Fixed costOf(Fixed qty, Fixed price)
{
    const __int128 exact = __int128(qty.raw()) * price.raw();   // eight places
    const __int128 unit = __int128(Fixed::Scale) * Fixed::Scale / 100;
    const bool neg = exact < 0;
    const __int128 c = ((neg ? -exact : exact) + unit / 2) / unit;
    return Fixed::fromRaw(int64_t(neg ? -c : c) * (Fixed::Scale / 100));
}

// One warehouse and goods item; compared as the database compares codes, without letter case.
// The folded form is made once: a document's map is searched many times per line.
struct Key {
    QString store;
    QString matno;
    QString folded;
    bool operator<(const Key& o) const { return folded < o.folded; }
};

Key keyOf(const QString& store, const QString& matno)
{
    QString folded = store + QChar(0x1f) + matno;
    // Codes are mostly ASCII: folded in place; anything else takes the full folding.
    for (QChar& c : folded) {
        const char16_t u = c.unicode();
        if (u >= 0x80) return Key{.store = store, .matno = matno, .folded = folded.toCaseFolded()};
        if (u >= u'A' && u <= u'Z') c = QChar(char16_t(u + (u'a' - u'A')));
    }
    return Key{.store = store, .matno = matno, .folded = std::move(folded)};
}

// What one call does to one row: qty in base units (negative leaves), value the amount moved
// when the lines carry it; atCost: valued at the row's cost price; fromKey: an in-move of a
// transfer, worth what its out-move took.
struct Move {
    Fixed qty;
    Fixed value;
    bool atCost = false;
    std::optional<Key> fromKey;
    // A move at cost that moves this amount instead: what its audit recorded, moved back, also
    // when it empties the row (the row keeps what the documents leave).
    std::optional<Fixed> back;
    // keepsMoved tables: the lines of the move with what their last audit moved (null when
    // none was recorded since the line was saved).
    struct Line {
        qint64 ord = 0;
        Fixed hsnum;
        std::optional<Fixed> taken;
    };
    QList<Line> lines;
    Fixed linesTotal() const
    {
        Fixed sum;
        for (const Line& l : lines) sum += l.hsnum;
        return sum;
    }
    // The recorded amounts when every line has one. They carry the sign of the lines'
    // quantities: taken off, what remains is what the audit moved, which is negative where the
    // row was worth less than nothing.
    std::optional<Fixed> recorded() const
    {
        Fixed sum;
        for (const Line& l : lines) {
            if (!l.taken) return std::nullopt;
            sum += *l.taken;
        }
        return lines.isEmpty() ? std::nullopt : std::optional<Fixed>(sum);
    }
};

struct Row {
    Fixed num, price, alMoney;
    Fixed moved;   // the amount the last move of this row posted, without its sign
    bool exists = false;
};

// Adds one line to the document's moves of its goods item, in base units.
void addLine(QMap<Key, Move>& out, const LineTable& table, const Key& key, const QVariant& hsnum, const QVariant& amount,
             const QVariant& ord = {}, const QVariant& taken = {})
{
    Move& m = out[key];
    m.qty += Fixed::fromVariant(hsnum);
    m.value += Fixed::fromVariant(amount);
    m.atCost = !table.lineAmounts;
    if (table.keepsMoved)
        m.lines << Move::Line{.ord = ord.toLongLong(),
                              .hsnum = Fixed::fromVariant(hsnum),
                              .taken = taken.isNull() ? std::nullopt : std::optional<Fixed>(Fixed::fromVariant(taken))};
}

Row rowOf(const QSqlQuery& q, int first)
{
    return Row{.num = Fixed::fromVariant(q.value(first)),
               .price = Fixed::fromVariant(q.value(first + 1)),
               .alMoney = Fixed::fromVariant(q.value(first + 2)),
               .exists = true};
}

// The stock rows of the document's goods in one warehouse, locked in goods order.
QString lockedRowsSql(const LineTable& table)
{
    return QStringLiteral("select matno, num, price, alMoney from mat_kc where storeno = :s "
                          "and matno in (select Matno from %1 where lsh = :lsh) order by matno")
               .arg(table.name)
        + db::dialect::forUpdate();
}

// The stock rows of the document's goods in one warehouse, locked by one statement; goods
// without a row are absent.
void lockRows(const Runner& run, const LineTable& table, const QString& lsh, const QString& store, QMap<Key, Row>& rows)
{
    QSqlQuery q = run.exec(lockedRowsSql(table), {{"s", store.trimmed()}, {"lsh", lsh.trimmed()}});
    while (q.next()) rows.insert(keyOf(store.trimmed(), q.value(0).toString().trimmed()), rowOf(q, 1));
    q.finish();
}

// The document's moves in one warehouse and their stock rows, locked as lockRows locks them, by
// one statement: the lines (first column 0) and the rows (1), matched here.
QMap<Key, Move> readLinesLocked(const Runner& run, const LineTable& table, const QString& lsh, const QString& store,
                                QMap<Key, Row>& rows)
{
    static QHash<QString, QString> sqlOf;
    QString& sql = sqlOf[QLatin1String(table.name) + db::dialect::forUpdate()];
    if (sql.isEmpty())
        sql = "with k as (" + lockedRowsSql(table) + ") select 0, Matno, hsnum, almoney, NULL, "
              + (table.keepsMoved ? "ord, cbmoney" : "NULL, NULL") + " from " + QLatin1String(table.name)
              + " where lsh = :lines union all select 1, matno, num, price, alMoney, NULL, NULL from k"
              // A line's share of what moved depends on its place among its goods item's lines.
              + (table.keepsMoved ? " order by 1, 6" : "");
    QMap<Key, Move> out;
    const QString s = store.trimmed();
    QSqlQuery q = run.exec(sql, {{"s", s}, {"lsh", lsh.trimmed()}, {"lines", lsh.trimmed()}});
    while (q.next()) {
        const Key key = keyOf(s, q.value(1).toString().trimmed());
        if (q.value(0).toInt() == 0) addLine(out, table, key, q.value(2), q.value(3), q.value(5), q.value(6));
        else rows.insert(key, rowOf(q, 2));
    }
    q.finish();
    return out;
}

// Applies one move to a locked row; false when the quantity would fall below zero. The amount
// moved is whole cents. A move at cost that empties its row gives all the row holds; a move of
// line amounts moves those amounts and nothing else, so the un-audit gives back exactly what the
// audit took. What that leaves in an emptied row settle() takes out.
bool apply(Row& r, const Move& m, const QMap<Key, Row>& rows)
{
    Fixed value = m.value;
    if (m.qty.isNegative()) {
        if ((r.num + m.qty).isNegative()) return false;
        if (m.atCost) {
            if (m.back) value = -*m.back;
            else if ((r.num + m.qty).isZero()) value = -r.alMoney;
            else value = -costOf(-m.qty, r.price);
        }
        value = cents(value);
        r.moved = -value;
    } else {
        if (m.fromKey) value = rows.value(*m.fromKey).moved;
        else if (m.atCost) value = m.back ? *m.back : costOf(m.qty, r.price);
        value = cents(value);
        r.moved = value;
    }
    r.num += m.qty;
    r.alMoney += value;
    return true;
}

// A row at quantity 0 is worth nothing and a row never below nothing: what a move leaves beyond
// that (a line amount above or below the row's value, an un-audit after the cost moved on) is
// taken out of the row and returned, for the stock value adjustment that keeps the documents
// adding up to the row. The cost price is the average of what is left; an empty row keeps its
// last one.
// Before a move (stored: a row left so by an older version) the price is recomputed only when the
// row was set right.
Fixed settle(Row& r, bool stored = false)
{
    Fixed out;
    if ((r.num.isZero() && !r.alMoney.isZero()) || r.alMoney.isNegative()) {
        out = -r.alMoney;
        r.alMoney = Fixed();
    }
    if (r.num > Fixed() && (!stored || !out.isZero())) r.price = r.alMoney / r.num;
    return out;
}

// The stock value adjustments of one posting, per row: those the opposite posting of the same
// document made (an un-audit takes back its audit's, an audit again its un-audit's) with the
// price each row had before it, and those settle() makes now with the price each row had before
// this one (prior: every row to record, also a row filled from empty without an amount, so that
// the posting taken back can give an emptied row its price again).
struct Adjustments {
    bool reverse = false;   // the un-audit direction
    bool takenBack = false; // the opposite posting left records to delete
    QMap<Key, Fixed> undone, undonePrice;
    QMap<Key, Fixed> made, prior;
    QMap<Key, Fixed> priceBefore;   // each moved row's price before this posting
    // A row's price before it was filled from empty, from the records without an amount this
    // posting takes back (base); on an un-audit that price handed on to an audited document that
    // moves the row (carried), so that whichever un-audit empties the row last gives it back.
    QMap<Key, Fixed> base, carried;
    // An audit's: the price before the row was first filled, carried by its un-audit.
    QMap<Key, Fixed> firstBase;
    // Another document's un-audit remainder filed under this one (see loadTakenBack()).
    struct Filed {
        Key key;
        Fixed amount, price;
        QString unlsh, untable;
        QVariant day;
    };
    QList<Filed> toHold, toRefile;
    // An audit's: the records its un-audit filed under other documents, taken back with the
    // others; those of a row the document no longer moves (edited since) are left to the
    // document they are filed under.
    QSet<QString> carriedBack, carriedLeft;
    // An un-audit's: the price a row it empties would hold had the document never been audited
    // (nothing when that cannot be told).
    std::function<std::optional<Fixed>(const Key&, Fixed pending)> emptiedPrice;
};

// A row settle() would set right: left so by an older version.
bool unsettled(const Row& r) { return (r.num.isZero() && !r.alMoney.isZero()) || r.alMoney.isNegative(); }

// The opposite posting's adjustments taken out of the rows again.
void takeBack(QMap<Key, Row>& rows, const Adjustments& adj)
{
    for (auto it = adj.undone.cbegin(); it != adj.undone.cend(); ++it)
        if (rows.contains(it.key())) rows[it.key()].alMoney -= *it;
}

// Out-moves first: a transfer's in-move is worth what its out-move took.
bool applyAll(QMap<Key, Row>& rows, const QMap<Key, Move>& moves)
{
    for (auto it = moves.begin(); it != moves.end(); ++it)
        if (it->qty.isNegative() && !apply(rows[it.key()], *it, rows)) return false;
    for (auto it = moves.begin(); it != moves.end(); ++it)
        if (!it->qty.isNegative() && !apply(rows[it.key()], *it, rows)) return false;
    return true;
}

// The existing rows of a posting as one statement: a row is written once everything of the
// document has been decided, and held from then on only for the commit.
void writeRows(const Runner& run, const QList<std::pair<Key, Row>>& rows)
{
    if (rows.isEmpty()) return;
    QString num, price, amount;
    QStringList keys;
    db::Params params{{"s", rows.first().first.store}};
    for (int i = 0; i < rows.size(); ++i) {
        const QString n = QString::number(i);
        const Row& r = rows[i].second;
        num += " when :a" + n + " then cast(:n" + n + " as numeric)";
        price += " when :b" + n + " then cast(:p" + n + " as numeric)";
        amount += " when :c" + n + " then cast(:v" + n + " as numeric)";
        keys << ":m" + n;
        for (const char* k : {"a", "b", "c", "m"}) params.insert(k + n, rows[i].first.matno);
        params.insert("n" + n, r.num.toVariant());
        params.insert("p" + n, r.price.toVariant());
        params.insert("v" + n, r.alMoney.toVariant());
    }
    run.exec("update mat_kc set num = case matno" + num + " end, price = case matno" + price + " end, alMoney = case matno"
                 + amount + " end where storeno = :s and matno in (" + keys.join(", ") + ")",
             params)
        .finish();
}

// Locks the rows of the warehouses in their order, checks every move, and writes only when all
// pass: a refusal has written nothing. An in-move creates its missing row; when another desk
// created it meanwhile, that row is locked and the move applied to it (an in-move never fails).
// Rows that exist are locked before any missing one is made, so two desks wait for each other in
// one order; only a row made by a third desk at that very moment can cross them, and then the
// server ends one transaction with an error instead of moving stock twice.
// rows: the existing rows of the moves, locked. beforeWrite is handed the rows as they will be
// once every move has passed, before any is written (the lines' record of what moved).
int post(const Runner& run, const QMap<Key, Move>& moves, QMap<Key, Row> rows, Adjustments& adj,
         const std::function<void(const QMap<Key, Row>&)>& beforeWrite = {})
{
    for (auto it = moves.begin(); it != moves.end(); ++it)
        if (!rows.contains(it.key())) rows.insert(it.key(), Row{});
    const QMap<Key, Row> before = rows;
    for (auto it = moves.begin(); it != moves.end(); ++it) adj.priceBefore[it.key()] = before.value(it.key()).price;
    // A row an older version left unsettled is settled before the move, so that what comes in
    // costs its own price; but an un-audit that brings it back to a sound row (the audit that
    // left it so, taken back) keeps it as it stands: the row comes back as it was.
    QSet<QString> kept;
    if (adj.reverse) {
        QMap<Key, Row> trial = rows;
        takeBack(trial, adj);
        if (applyAll(trial, moves))
            for (auto it = moves.begin(); it != moves.end(); ++it)
                if (unsettled(rows[it.key()]) && !unsettled(trial[it.key()])) kept << it.key().folded;
    }
    for (auto it = moves.begin(); it != moves.end(); ++it)
        if (!kept.contains(it.key().folded)) adj.made[it.key()] += settle(rows[it.key()], true);
    takeBack(rows, adj);
    if (!applyAll(rows, moves)) return -1;
    for (auto it = moves.begin(); it != moves.end(); ++it) {
        const Key& k = it.key();
        Row& r = rows[k];
        adj.made[k] += settle(r);
        const Row was = before.value(k);
        // Emptied by an un-audit: the price the remaining documents leave in the row; else the
        // price the row had before it was filled, else before that posting. An audit that empties
        // the row leaves the price it had before the move.
        const std::optional<Fixed> left = adj.reverse && adj.emptiedPrice && r.num.isZero() && was.num > Fixed()
            ? adj.emptiedPrice(k, adj.made.value(k))
            : std::nullopt;
        if (left) r.price = *left;
        else if (r.num.isZero() && adj.reverse && adj.base.contains(k)) r.price = adj.base.value(k);
        else if (r.num.isZero() && adj.reverse && adj.undonePrice.contains(k)) r.price = adj.undonePrice.value(k);
        // Still moved by an audited document, the row was filled from that price.
        if (adj.reverse && adj.base.contains(k)) adj.carried[k] = adj.base.value(k);
        // A row this posting makes had no price: the un-audit that empties it keeps the audit's.
        if (!adj.made.value(k).isZero() || (!adj.reverse && was.num.isZero() && !r.num.isZero()))
            adj.prior[k] = was.num.isZero() && adj.firstBase.contains(k) ? adj.firstBase.value(k)
                           : was.exists                                       ? was.price
                                                                              : r.price;
    }
    if (beforeWrite) beforeWrite(rows);

    QMap<QString, QList<std::pair<Key, Row>>> existing;   // by warehouse
    for (auto it = moves.begin(); it != moves.end(); ++it)
        if (const Row& r = rows[it.key()]; r.exists) existing[it.key().store] << std::pair(it.key(), r);
    for (const auto& inStore : std::as_const(existing)) writeRows(run, inStore);
    for (auto it = moves.begin(); it != moves.end(); ++it) {
        const Key& k = it.key();
        const Row& r = rows[k];
        if (r.exists) continue;
        QSqlQuery ins = run.exec("insert into mat_kc(storeno, matno, num, price, alMoney) values(:s, :m, :n, :p, :a) "
                            "on conflict (storeno, matno) do nothing",
                            {{"s", k.store}, {"m", k.matno}, {"n", r.num.toVariant()}, {"p", r.price.toVariant()},
                             {"a", r.alMoney.toVariant()}});
        const bool made = ins.numRowsAffected() > 0;
        ins.finish();
        if (made) continue;
        QSqlQuery q = run.exec("select num, price, alMoney from mat_kc where storeno = :s and matno = :m" + db::dialect::forUpdate(),
                          {{"s", k.store}, {"m", k.matno}});
        if (!q.next()) throw db::DbError(db::DbError::Other, QStringLiteral("库存行丢失: ") + k.matno);
        Row fresh = rowOf(q, 0);
        q.finish();
        const Row was = fresh;
        // Made by another desk meanwhile: this move alone decides what it is worth now.
        adj.made[k] = settle(fresh, true);
        apply(fresh, *it, rows);
        adj.made[k] += settle(fresh);
        adj.prior.remove(k);
        if (!adj.made[k].isZero() || (!adj.reverse && was.num.isZero() && !fresh.num.isZero())) adj.prior[k] = was.price;
        writeRows(run, {std::pair(k, fresh)});
    }
    return 1;
}

// Writes the amounts of lines (by ord) into cbmoney. One statement for the document: this runs
// on every sale.
void writeLineAmounts(const Runner& run, const LineTable& table, const QList<QPair<qint64, Fixed>>& amounts)
{
    if (amounts.isEmpty()) return;
    QString cases;
    QStringList ords;
    db::Params params;
    for (int i = 0; i < amounts.size(); ++i) {
        const QString n = QString::number(i);
        cases += " when :o" + n + " then cast(:v" + n + " as numeric)";
        ords << ":w" + n;
        params.insert("o" + n, amounts[i].first);
        params.insert("v" + n, amounts[i].second.toVariant());
        params.insert("w" + n, amounts[i].first);
    }
    run.exec(QStringLiteral("update %1 set cbmoney = case ord%2 end where ord in (%3)")
            .arg(table.name, cases, ords.join(", ")),
        params)
        .finish();
}

// An amount shared over lines by their base quantity, in cents, the last line taking the
// remainder, so that the lines add up to the amount exactly.
void shareOver(const QList<Move::Line>& lines, Fixed amount, Fixed total, QList<QPair<qint64, Fixed>>& out)
{
    Fixed left = amount;
    for (int i = 0; i < lines.size(); ++i) {
        const Move::Line& l = lines[i];
        const Fixed share = i + 1 == lines.size() || total.isZero() ? left : cents(amount * l.hsnum / total);
        left -= share;
        out << qMakePair(l.ord, share);
    }
}

// Records on the lines what the audit moved for their goods item, signed as the lines' sum.
void recordMoved(const Runner& run, const LineTable& table, const QMap<Key, Move>& moves, const QMap<Key, Row>& rows)
{
    QList<QPair<qint64, Fixed>> amounts;
    for (auto it = moves.begin(); it != moves.end(); ++it) {
        Fixed total;
        for (const Move::Line& l : it->lines) total += l.hsnum;
        const Fixed moved = rows.value(it.key()).moved;
        shareOver(it->lines, total.isNegative() ? -moved : moved, total, amounts);
    }
    writeLineAmounts(run, table, amounts);
}

// The stock value adjustments of the documents: a header per warehouse and posting (Mat_KCTZmt:
// the document's number, line table and direction, dated as the document) and a line per goods
// item (Mat_KCTZdt: the amount added to the row, no quantity, and in price the row's price
// before the posting). The stock reports count them as profit and loss, so the documents still
// add up to mat_kc. Each posting takes back those of the document's opposite posting (sllx the
// other direction): audit, un-audit and audit again leave what one audit leaves.
// An un-audit's remainder comes from what moved after the document's audit (a sale at the cost
// it raised, an amount typed): it is filed under an audited document that moves the row
// (unlsh/untable name the un-audited one), so that undoing that one takes it back too and undoing
// every document, in any order, leaves the rows as they were carried over. The un-audit of the
// document it is filed under keeps it aside uncounted (flag '0', held), so that its audit again
// brings it back as it was. The un-audited document's next audit takes it back wherever it is.
void loadTakenBack(const Runner& run, const LineTable& t, const QString& lsh, int sign, const QMap<Key, Move>& moves,
                   Adjustments& adj)
{
    adj.reverse = sign != t.audit;
    const QString table = QString::fromLatin1(t.name);
    QString sql = "select m.storeno, d.Matno, d.almoney, d.price, m.lsh, case when m.srclsh = :l0 and m.srctable = :t0 "
                  "then 1 else 0 end, m.flag, coalesce(m.unlsh, ''), m.untable, d.zkMoney, m.orderdate "
                  "from Mat_KCTZdt d join Mat_KCTZmt m on m.lsh = d.lsh "
                  "where (m.srclsh = :l and m.srctable = :t and m.sllx = :d)";
    db::Params p{{"l0", lsh.trimmed()}, {"t0", table}, {"l", lsh.trimmed()}, {"t", table}, {"d", -sign}};
    if (!adj.reverse) {
        sql += " or (m.unlsh = :l2 and m.untable = :t2)";
        p.insert("l2", lsh.trimmed());
        p.insert("t2", table);
    }
    QSqlQuery q = run.exec(sql, p);
    while (q.next()) {
        const Key k = keyOf(q.value(0).toString().trimmed(), q.value(1).toString().trimmed());
        const Fixed amount = Fixed::fromVariant(q.value(2)), price = Fixed::fromVariant(q.value(3));
        const bool counted = q.value(6).toString().trimmed() == QLatin1String("1");
        const QString unlsh = q.value(7).toString().trimmed();
        if (q.value(5).toInt() == 0) {
            // Left by this document's un-audit under another: gone with it, taken out of the row
            // where it is counted; for a row the document no longer moves, and a price without an
            // amount (the other fills the row ahead of this one now), the other's own.
            if (!moves.contains(k) || amount.isZero()) {
                // The price before the row was first filled goes with this document again, should
                // it fill the row now: its un-audit may have left the row at another.
                if (amount.isZero() && moves.contains(k)) adj.firstBase[k] = counted ? price : Fixed::fromVariant(q.value(9));
                adj.carriedLeft << q.value(4).toString();
                continue;
            }
            adj.carriedBack << q.value(4).toString();
            if (!counted) continue;
            adj.undone[k] += amount;
            adj.undonePrice[k] = price;
            continue;
        }
        adj.takenBack = true;
        if (amount.isZero()) adj.base[k] = unlsh.isEmpty() || counted ? price : Fixed::fromVariant(q.value(9));
        if (unlsh.isEmpty()) {   // this document's own
            adj.undone[k] += amount;
            adj.undonePrice[k] = price;
        } else if (counted) {    // an un-audit: another's filed here, held until the audit again
            adj.undone[k] += amount;
            adj.toHold << Adjustments::Filed{.key = k, .amount = amount, .price = price, .unlsh = unlsh,
                                             .untable = q.value(8).toString(), .day = q.value(10)};
        } else {                 // the audit again: back in the row, counted as before
            adj.undone[k] -= amount;
            adj.undonePrice[k] = price;
            adj.toRefile << Adjustments::Filed{.key = k, .amount = amount, .price = Fixed::fromVariant(q.value(9)),
                                               .unlsh = unlsh, .untable = q.value(8).toString(), .day = q.value(10)};
        }
    }
    q.finish();
}

// The audited document a remainder of this un-audit is filed under: the last audited one whose
// lines move the row (a transfer's on either side), this one aside.
struct Carrier {
    QString lsh;
    const LineTable* table = nullptr;
    QDate day;
};
std::optional<Carrier> carrierOf(const Runner& run, const LineTable& self, const QString& lsh, const Key& row,
                                 const QDate& after = {})
{
    static const QString sql = [] {
        QStringList parts;
        QSet<QString> seen;
        for (const LineTable& t : kLineTables) {
            if (seen.contains(QLatin1String(t.name))) continue;
            seen << QLatin1String(t.name);
            const bool transfer = QLatin1String(t.procedure) == QLatin1String("p_matYK_updatekc");
            parts << QStringLiteral("select h.lsh, '%1' tbl, h.orderdate od, h.checkdate cd from %2 h where h.flag = '1' and ")
                             .arg(QLatin1String(t.name), QLatin1String(t.head))
                    + (transfer ? "(h.storeno = :s or h.storeRno = :s) and h.storeno <> h.storeRno" : "h.storeno = :s")
                    + " and h.lsh in (select d.lsh from " + QLatin1String(t.name)
                    + " d where d.Matno = :m group by d.lsh having sum(d.hsnum) <> 0)"
                    + QStringLiteral(" and not (h.lsh = :x and '%1' = :xt)").arg(QLatin1String(t.name))
                    + " and h.orderdate > :after";
        }
        // Audits are stamped with their day: within a day the later document date is taken as the
        // later audit.
        return "select lsh, tbl, od from (" + parts.join(" union all ")
            + ") c order by case when cd is null then 0 else 1 end desc, cd desc, od desc, lsh desc limit 1";
    }();
    QSqlQuery q = run.exec(sql, {{"s", row.store}, {"m", row.matno}, {"x", lsh.trimmed()},
                                 {"xt", QString::fromLatin1(self.name)},
                                 {"after", db::dateText(after.isValid() ? after : QDate(1900, 1, 1))}});
    std::optional<Carrier> out;
    if (q.next())
        for (const LineTable& t : kLineTables)
            if (q.value(1).toString() == QLatin1String(t.name)) {
                out = Carrier{.lsh = q.value(0).toString().trimmed(), .table = &t, .day = db::toDate(q.value(2))};
                break;
            }
    q.finish();
    return out;
}

// The price of a row that holds only its carry-over again (no document dated after the last
// carry-over moves it but this one): the one it was carried over at, where that was kept.
std::optional<Fixed> carriedOverPrice(const Runner& run, const LineTable& self, const QString& lsh, const Key& row)
{
    QSqlQuery q = run.exec("select b.EndDate, a.price from Mat_jzmt b left join Mat_JZDT a on a.lsh = b.lsh and a.MatNo = :m "
                           "where b.StoreNo = :s order by b.EndDate desc limit 1",
                           {{"m", row.matno}, {"s", row.store}});
    const bool found = q.next() && !q.value(1).isNull();
    const QDate end = found ? db::toDate(q.value(0)) : QDate();
    const Fixed price = found ? Fixed::fromVariant(q.value(1)) : Fixed();
    q.finish();
    if (!found || carrierOf(run, self, lsh, row, end)) return std::nullopt;
    return price;
}

// The price a row emptied by an un-audit holds: the one it had before the last document still
// audited that moves it emptied it, as that document's move and the adjustments filed under it
// (this un-audit's remainder, pending, goes there too) tell; so that the un-audit and audit again
// of that document leave the price as it is. Nothing when that document did not take the row's
// last pieces or its record is missing.
std::optional<Fixed> emptiedRowPrice(const Runner& run, const LineTable& self, const QString& lsh, const Key& row,
                                     Fixed pending)
{
    const std::optional<Carrier> c = carrierOf(run, self, lsh, row);
    if (!c) return std::nullopt;
    const LineTable& t = *c->table;
    const bool transfer = QLatin1String(t.procedure) == QLatin1String("p_matYK_updatekc");
    QSqlQuery q = run.exec(QStringLiteral("select sum(d.hsnum), sum(d.%1), count(%2), count(*)%3 from %4 d join %5 h on h.lsh = d.lsh "
                                          "where d.lsh = :l and d.Matno = :m")
                               .arg(t.lineAmounts ? "almoney" : "cbmoney", t.lineAmounts ? "*" : "d.cbmoney",
                                    transfer ? ", max(case when h.storeno = :s then 1 else 0 end)" : "",
                                    QLatin1String(t.name), QLatin1String(t.head)),
                           transfer ? db::Params{{"l", c->lsh}, {"m", row.matno}, {"s", row.store}}
                                    : db::Params{{"l", c->lsh}, {"m", row.matno}});
    if (!q.next() || q.value(2).toInt() != q.value(3).toInt()) {
        q.finish();
        return std::nullopt;
    }
    Fixed qty = Fixed::fromVariant(q.value(0)), value = Fixed::fromVariant(q.value(1));
    if (transfer) {
        // Recorded from the out warehouse's side.
        if (q.value(4).toInt() == 1) {
            qty = -qty;
            value = -value;
        }
    } else {
        qty = qty * Fixed(t.audit);
        value = value * Fixed(t.audit);
    }
    q.finish();
    const Fixed filed = Fixed::fromVariant(
        run.scalar("select coalesce(sum(d.almoney), 0) from Mat_KCTZmt m join Mat_KCTZdt d on d.lsh = m.lsh "
                   "where m.srclsh = :l and m.srctable = :t and m.sllx = :d and m.flag = '1' and m.storeno = :s "
                   "and d.Matno = :m",
                   {{"l", c->lsh}, {"t", QString::fromLatin1(t.name)}, {"d", t.audit}, {"s", row.store}, {"m", row.matno}}));
    const Fixed held = -(value + filed + pending);
    if (!qty.isNegative() || held.isNegative()) return std::nullopt;
    return held / -qty;
}

// The price of a row an un-audit empties: its carry-over's when nothing else moves it since; else,
// where a remainder tells that documents moved the row after this one, the last one's (not for
// what came in at the row's cost: its audit again costs it as before); else nothing (emptied
// exactly, the un-audit undid the last move and the row is as that move found it).
std::optional<Fixed> priceLeftEmpty(const Runner& run, const LineTable& self, const QString& lsh, const Key& row,
                                    Fixed pending, bool cameAtCost)
{
    if (const std::optional<Fixed> p = carriedOverPrice(run, self, lsh, row)) return p;
    if (pending.isZero() || cameAtCost) return std::nullopt;
    return emptiedRowPrice(run, self, lsh, row, pending);
}

// A header number of the document's records not yet taken: records filed under it for other
// documents go one by one.
QString freeNumber(const Runner& run, const QString& lsh, const LineTable& t, const QString& store, int sllx)
{
    const QString stem = lsh.trimmed() + '-' + store + (sllx == t.audit ? "-A" : "-U");
    int n = run.scalar("select count(*) from Mat_KCTZmt where srclsh = :l and srctable = :t and storeno = :s and sllx = :d",
                       {{"l", lsh.trimmed()}, {"t", QString::fromLatin1(t.name)}, {"s", store}, {"d", sllx}})
                .toInt();
    while (run.scalar("select count(*) from Mat_KCTZmt where lsh = :o", {{"o", stem + QString::number(n + 1)}}).toInt() > 0)
        ++n;
    return stem + QString::number(n + 1);
}

void recordAdjustments(const Runner& run, const LineTable& t, const QString& lsh, int sign, const Adjustments& adj)
{
    const db::Params src{{"l", lsh.trimmed()}, {"t", QString::fromLatin1(t.name)}, {"d", -sign}};
    if (adj.takenBack) {
        run.execute("delete from Mat_KCTZdt where lsh in (select lsh from Mat_KCTZmt where srclsh = :l and srctable = :t "
                    "and sllx = :d)", src);
        run.execute("delete from Mat_KCTZmt where srclsh = :l and srctable = :t and sllx = :d", src);
    }
    for (const QString& h : adj.carriedLeft)
        run.execute("update Mat_KCTZmt set unlsh = '', untable = '' where lsh = :h", {{"h", h}});
    for (const QString& h : adj.carriedBack) {
        run.execute("delete from Mat_KCTZdt where lsh = :h", {{"h", h}});
        run.execute("delete from Mat_KCTZmt where lsh = :h", {{"h", h}});
    }
    // price: the row's price before the posting, for the posting that takes it back; kept: a
    // held record's price as filed, for the audit that files it again.
    struct Record {
        QString store, srclsh;
        const LineTable* src;
        int sllx;
        bool counted;
        QString unlsh, untable;
        QVariant day;
        QString matno;
        Fixed amount, price, kept;
    };
    const auto write = [&](const Record& r) {
        const QString own = freeNumber(run, r.srclsh, *r.src, r.store, r.sllx);
        run.execute("insert into Mat_KCTZmt(lsh, orderdate, storeno, flag, srclsh, srctable, sllx, unlsh, untable) "
                    "values(:o, :day, :s, :f, :l, :t, :d, :u, :ut)",
                    {{"o", own}, {"day", r.day}, {"s", r.store}, {"f", r.counted ? "1" : "0"}, {"l", r.srclsh},
                     {"t", QString::fromLatin1(r.src->name)}, {"d", r.sllx}, {"u", r.unlsh}, {"ut", r.untable}});
        run.execute("insert into Mat_KCTZdt(lsh, Matno, hsnum, num, price, almoney, zkMoney, flag) "
                    "values(:o, :m, 0, 0, :p, :a, :k, :f)",
                    {{"o", own}, {"m", r.matno}, {"p", r.price.toVariant()}, {"a", r.amount.toVariant()},
                     {"k", r.kept.toVariant()}, {"f", r.counted ? "1" : "0"}});
    };
    const QString self = lsh.trimmed();
    for (const Adjustments::Filed& f : adj.toHold)
        write({.store = f.key.store, .srclsh = self, .src = &t, .sllx = sign, .counted = false, .unlsh = f.unlsh,
               .untable = f.untable, .day = f.day, .matno = f.key.matno, .amount = f.amount,
               .price = adj.priceBefore.value(f.key), .kept = f.price});
    for (const Adjustments::Filed& f : adj.toRefile)
        write({.store = f.key.store, .srclsh = self, .src = &t, .sllx = sign, .counted = true, .unlsh = f.unlsh,
               .untable = f.untable, .day = f.day, .matno = f.key.matno, .amount = f.amount, .price = f.price});
    if (adj.prior.isEmpty() && adj.carried.isEmpty()) return;
    const QVariant day = run.scalar(QStringLiteral("select orderdate from %1 where lsh = :l").arg(t.head), {{"l", self}});
    // Filed under the audited document that moves the row; false when there is none.
    const auto fileUnderCarrier = [&](const Key& k, Fixed amount, Fixed price) {
        const std::optional<Carrier> c = carrierOf(run, t, lsh, k);
        if (!c) return false;
        // A price before the row was filled: the one the carrier holds already is the earlier.
        if (amount.isZero()
            && run.scalar("select count(*) from Mat_KCTZmt m join Mat_KCTZdt d on d.lsh = m.lsh where m.srclsh = :l "
                          "and m.srctable = :t and m.sllx = :d and m.storeno = :s and d.Matno = :m and d.almoney = 0 "
                          "and m.flag = '1'",
                          {{"l", c->lsh}, {"t", QString::fromLatin1(c->table->name)}, {"d", c->table->audit},
                           {"s", k.store}, {"m", k.matno}})
                       .toInt()
                   > 0)
            return true;
        // Dated as the later of the two: that period stays open as long as either document's
        // next step can take it back.
        const QDate own = db::toDate(day);
        write({.store = k.store, .srclsh = c->lsh, .src = c->table, .sllx = c->table->audit, .counted = true,
               .unlsh = self, .untable = QString::fromLatin1(t.name),
               .day = c->day.isValid() && (!own.isValid() || c->day > own) ? QVariant(db::dateText(c->day)) : day,
               .matno = k.matno, .amount = amount, .price = price});
        return true;
    };
    for (auto it = adj.carried.cbegin(); it != adj.carried.cend(); ++it) fileUnderCarrier(it.key(), Fixed(), *it);
    QMap<QString, QList<std::pair<QString, std::pair<Fixed, Fixed>>>> byStore;
    for (auto it = adj.prior.cbegin(); it != adj.prior.cend(); ++it) {
        const Fixed made = adj.made.value(it.key());
        if (adj.reverse && !made.isZero() && fileUnderCarrier(it.key(), made, *it)) continue;
        byStore[it.key().store] << std::pair(it.key().matno, std::pair(made, *it));
    }
    // The document's own: a header per warehouse.
    for (auto it = byStore.cbegin(); it != byStore.cend(); ++it) {
        const QString own = freeNumber(run, self, t, it.key(), sign);
        run.execute("insert into Mat_KCTZmt(lsh, orderdate, storeno, flag, srclsh, srctable, sllx) "
                    "values(:o, :day, :s, '1', :l, :t, :d)",
                    {{"o", own}, {"day", day}, {"s", it.key()}, {"l", self}, {"t", QString::fromLatin1(t.name)},
                     {"d", sign}});
        for (const auto& [matno, line] : *it)
            run.execute("insert into Mat_KCTZdt(lsh, Matno, hsnum, num, price, almoney, flag) "
                        "values(:o, :m, 0, 0, :p, :a, '1')",
                        {{"o", own}, {"m", matno}, {"p", line.second.toVariant()}, {"a", line.first.toVariant()}});
    }
}

// The adjustments of some stock rows, a text per line with its header, in one order.
QStringList adjustmentsOf(const Runner& run, const QList<Key>& keys)
{
    QStringList out;
    QMap<QString, QStringList> byStore;
    for (const Key& k : keys) byStore[k.store] << k.matno;
    for (auto it = byStore.cbegin(); it != byStore.cend(); ++it) {
        db::Params p{{"s", it.key()}};
        QStringList names;
        for (int i = 0; i < it->size(); ++i) {
            names << ":m" + QString::number(i);
            p.insert("m" + QString::number(i), (*it)[i]);
        }
        QSqlQuery q = run.exec("select m.lsh, m.orderdate, m.storeno, m.flag, m.srclsh, m.srctable, m.sllx, m.unlsh, "
                               "m.untable, d.Matno, d.hsnum, d.num, d.price, d.almoney, d.zkMoney, d.flag "
                               "from Mat_KCTZdt d join Mat_KCTZmt m on m.lsh = d.lsh where m.storeno = :s and d.Matno in ("
                                   + names.join(", ") + ")",
                               p);
        while (q.next()) {
            QStringList f;
            for (int c = 0; c < 16; ++c) {
                if (c >= 10 && c <= 14) f << Fixed::fromVariant(q.value(c)).toString();
                else if (c == 1) f << (q.value(c).isNull() ? QString() : db::dateText(db::toDate(q.value(c))));
                else f << q.value(c).toString().trimmed();
            }
            out << f.join(QChar(0x1f));
        }
        q.finish();
    }
    std::sort(out.begin(), out.end());
    return out;
}

QString rowText(const Row& r)
{
    return r.exists ? r.num.toString() + "|" + r.price.toString() + "|" + r.alMoney.toString() : QStringLiteral("-");
}

QString movesText(const Move& m, int sign) { return (m.qty * Fixed(sign)).toString() + "|" + (m.value * Fixed(sign)).toString(); }

// What a step-by-step posting did, kept for its opposite posting when it is an un-audit or did
// more than move amounts (an adjustment made or taken back, a row emptied or filled from empty):
// then the opposite posting right after it, the rows and adjustments as it left them, puts back
// exactly what was there. Anything else drops what an earlier posting of the document kept.
// Drops what was kept of the document.
void forgetKept(const Runner& run, const LineTable& t, const QString& lsh)
{
    run.execute("delete from Mat_KCundo where lsh = :l and srctable = :t",
                {{"l", lsh.trimmed()}, {"t", QString::fromLatin1(t.name)}});
}

// Whether the documents the adjustments are filed under are still as they were then: counted
// under an audited document, held under an un-audited one.
bool filedAsThen(const Runner& run, const QStringList& adjustments)
{
    for (const QString& r : adjustments) {
        const QStringList f = r.split(QChar(0x1f));
        const QString src = f.value(4), table = f.value(5);
        if (src.isEmpty()) continue;
        const LineTable* t = nullptr;
        for (const LineTable& each : kLineTables)
            if (table.compare(QLatin1String(each.name), Qt::CaseInsensitive) == 0) t = &each;
        if (!t) return false;
        const QString flag = run.scalar(QStringLiteral("select flag from %1 where lsh = :l").arg(t->head), {{"l", src}})
                                 .toString()
                                 .trimmed();
        if ((f.value(3) == QLatin1String("1")) != (flag == QLatin1String("1"))) return false;
    }
    return true;
}

void writeKept(const Runner& run, const LineTable& t, const QString& lsh, int sign, const QList<Key>& keys,
               const QJsonObject& body)
{
    const QString text = QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact));
    for (const Key& k : keys)
        run.execute("insert into Mat_KCundo(lsh, srctable, sllx, storeno, matno, body) values(:l, :t, :d, :s, :m, :b)",
                    {{"l", lsh.trimmed()}, {"t", QString::fromLatin1(t.name)}, {"d", sign}, {"s", k.store},
                     {"m", k.matno}, {"b", text}});
}

void keepPosting(const Runner& run, const LineTable& t, const QString& lsh, int sign, const QMap<Key, Move>& moves,
                 const QMap<Key, Row>& before, const QStringList& adjBefore)
{
    const QList<Key> keys = moves.keys();
    forgetKept(run, t, lsh);
    const QStringList adjAfter = adjustmentsOf(run, keys);
    QJsonArray keyList, was, now;
    QJsonObject moved;
    bool emptyInvolved = false;
    for (const Key& k : keys) {
        QSqlQuery q = run.exec("select num, price, alMoney from mat_kc where storeno = :s and matno = :m",
                               {{"s", k.store}, {"m", k.matno}});
        const Row after = q.next() ? rowOf(q, 0) : Row{};
        q.finish();
        const Row b = before.value(k);
        // A row an older version left unsettled is never put back.
        if (unsettled(b)) return;
        emptyInvolved = emptyInvolved || !b.exists || b.num.isZero() || after.num.isZero();
        keyList << QJsonArray{k.store, k.matno};
        was << rowText(b);
        now << rowText(after);
        moved.insert(k.folded, movesText(moves.value(k), 1));
    }
    // An un-audit is always kept: the audit right after it takes the document's cost again as it was.
    if (!emptyInvolved && adjAfter == adjBefore && sign == t.audit) return;
    const QJsonObject body{{"keys", keyList},
                           {"moves", moved},
                           {"before", was},
                           {"after", now},
                           {"adjBefore", QJsonArray::fromStringList(adjBefore)},
                           {"adjAfter", QJsonArray::fromStringList(adjAfter)}};
    writeKept(run, t, lsh, sign, keys, body);
}

// The opposite posting kept by keepPosting() undone, when this posting moves back exactly what it
// moved and finds the rows and their adjustments as it left them; false: post as usual.
bool undoKept(const Runner& run, const LineTable& t, const QString& lsh, int sign, const QMap<Key, Move>& moves,
              const QMap<Key, Row>& rows)
{
    QSqlQuery q = run.exec("select body from Mat_KCundo where lsh = :l and srctable = :t and sllx = :d limit 1",
                           {{"l", lsh.trimmed()}, {"t", QString::fromLatin1(t.name)}, {"d", -sign}});
    const QString text = q.next() ? q.value(0).toString() : QString();
    q.finish();
    if (text.isEmpty()) return false;
    const QJsonObject o = QJsonDocument::fromJson(text.toUtf8()).object();
    const QJsonObject moved = o.value("moves").toObject();
    if (moved.size() != moves.size()) return false;
    for (auto it = moves.begin(); it != moves.end(); ++it)
        if (moved.value(it.key().folded).toString() != movesText(*it, -1)) return false;
    const QJsonArray keyList = o.value("keys").toArray(), was = o.value("before").toArray(),
                     now = o.value("after").toArray();
    QList<Key> keys;
    for (int i = 0; i < keyList.size(); ++i) {
        const QJsonArray k = keyList[i].toArray();
        keys << keyOf(k[0].toString(), k[1].toString());
        if (!moves.contains(keys.last()) || rowText(rows.value(keys.last())) != now[i].toString()) return false;
    }
    QStringList adjAfter, adjBefore;
    for (const QJsonValue& v : o.value("adjAfter").toArray()) adjAfter << v.toString();
    for (const QJsonValue& v : o.value("adjBefore").toArray()) adjBefore << v.toString();
    if (adjustmentsOf(run, keys) != adjAfter || !filedAsThen(run, adjBefore)) return false;

    for (int i = 0; i < keys.size(); ++i) {
        const Key& k = keys[i];
        // A row the posting made stays, empty, at the price the posting gave it.
        QStringList f = was[i].toString().split('|');
        if (f.size() != 3) f = QStringList{"0", now[i].toString().section('|', 1, 1), "0"};
        db::Params p{{"s", k.store}, {"m", k.matno}};
        p.insert("n", Fixed::fromString(f[0]).toVariant());
        p.insert("p", Fixed::fromString(f[1]).toVariant());
        p.insert("a", Fixed::fromString(f[2]).toVariant());
        run.execute("update mat_kc set num = :n, price = :p, alMoney = :a where storeno = :s and matno = :m", p);
    }
    // The adjustments of these rows as they were: the lines now taken out (a header left without
    // lines with them), those before put back.
    QSet<QString> heads;
    for (const QString& r : adjAfter) heads << r.section(QChar(0x1f), 0, 0);
    for (const Key& k : keys)
        run.execute("delete from Mat_KCTZdt where Matno = :m and lsh in (select lsh from Mat_KCTZmt where storeno = :s)",
                    {{"s", k.store}, {"m", k.matno}});
    for (const QString& h : heads)
        run.execute("delete from Mat_KCTZmt where lsh = :h and not exists (select 1 from Mat_KCTZdt d where d.lsh = :h2)",
                    {{"h", h}, {"h2", h}});
    for (const QString& r : adjBefore) {
        const QStringList f = r.split(QChar(0x1f));
        if (run.scalar("select count(*) from Mat_KCTZmt where lsh = :h", {{"h", f[0]}}).toInt() == 0)
            run.execute("insert into Mat_KCTZmt(lsh, orderdate, storeno, flag, srclsh, srctable, sllx, unlsh, untable) "
                        "values(:h, :day, :s, :f, :l, :t, :d, :u, :ut)",
                        {{"h", f[0]}, {"day", f[1].isEmpty() ? QVariant() : QVariant(f[1])}, {"s", f[2]}, {"f", f[3]},
                         {"l", f[4]}, {"t", f[5]}, {"d", f[6].toInt()}, {"u", f[7]}, {"ut", f[8]}});
        run.execute("insert into Mat_KCTZdt(lsh, Matno, hsnum, num, price, almoney, zkMoney, flag) "
                    "values(:h, :m, :hs, :n, :p, :a, :k, :f)",
                    {{"h", f[0]}, {"m", f[9]}, {"hs", Fixed::fromString(f[10]).toVariant()},
                     {"n", Fixed::fromString(f[11]).toVariant()}, {"p", Fixed::fromString(f[12]).toVariant()},
                     {"a", Fixed::fromString(f[13]).toVariant()}, {"k", Fixed::fromString(f[14]).toVariant()},
                     {"f", f[15]}});
    }
    // Kept the other way round, for the posting right after this one.
    QJsonObject back = o;
    back.insert("before", now);
    back.insert("after", was);
    back.insert("adjBefore", o.value("adjAfter"));
    back.insert("adjAfter", o.value("adjBefore"));
    QJsonObject movedBack;
    for (auto it = moves.begin(); it != moves.end(); ++it) movedBack.insert(it.key().folded, movesText(*it, 1));
    back.insert("moves", movedBack);
    forgetKept(run, t, lsh);
    writeKept(run, t, lsh, sign, keys, back);
    return true;
}

QMap<Key, Move> signedMoves(QMap<Key, Move> moves, int sign)
{
    for (auto it = moves.begin(); it != moves.end();) {
        if (it->qty.isZero() && it->value.isZero()) {
            it = moves.erase(it);
            continue;
        }
        if (sign < 0) {
            it->qty = -it->qty;
            it->value = -it->value;
        }
        ++it;
    }
    return moves;
}

// x / y to four places, half away from zero, exactly as Fixed divides (numeric division rounds
// at a scale of its own first).
QString quotient4(const QString& x, const QString& y)
{
    return QStringLiteral("(sign(%1) * sign(%2) * div(2 * abs(%1) * 10000 + abs(%2), 2 * abs(%2)) / 10000)").arg(x, y);
}

// The whole posting of a document in one warehouse as one statement for PostgreSQL: it locks the
// rows in goods order as the last thing the audit does, applies the moves as apply() does and
// records on the lines what moved as recordMoved() does, so a row is held only until the commit
// has been flushed. It writes nothing and answers false when a row is missing or would fall below
// zero: the step-by-step posting then decides (makes the row, or refuses).
QString serverPostingSql(const LineTable& t, int sign, bool undo)
{
    const QString sg = QString::number(sign);
    // What the move is worth, before it is made whole cents.
    QString value;
    if (t.lineAmounts) {
        value = "m.val";
    } else {
        // An un-audit moves back what its audit recorded, where every line has it.
        const QString atCost = "case when k.num + m.qty = 0 then -k.alMoney else -round(-m.qty * k.price, 2) end";
        const QString out = undo ? "coalesce(-m.back, " + atCost + ")" : atCost;
        const QString in = undo ? "coalesce(m.back, round(m.qty * k.price, 2))" : "round(m.qty * k.price, 2)";
        value = "case when m.qty < 0 then " + out + " else " + in + " end";
    }
    QString sql =
        QStringLiteral("with l as (select lsh, Matno, coalesce(hsnum, 0) hsnum, coalesce(almoney, 0) almoney, ")
        + (t.keepsMoved ? "ord, cbmoney" : "NULL ord, CAST(NULL AS numeric) cbmoney") + " from " + QLatin1String(t.name)
        + " where lsh = :lsh),"
          " m as (select Matno matno, sum(hsnum) total, " + sg + " * sum(hsnum) qty, " + sg + " * sum(almoney) val,"
          " case when count(cbmoney) = count(*) then case when sum(hsnum) < 0 then -sum(cbmoney) else sum(cbmoney) end"
          " end back from l group by Matno"
          " having sum(hsnum) <> 0 or sum(almoney) <> 0),"
          " k as (select matno, num, price, alMoney from mat_kc where storeno = :s1 and matno in (select matno from m)"
          " order by matno FOR UPDATE),"
          " c as (select k.matno, k.num, k.price, k.alMoney, m.qty, m.total, round(" + value + ", 2) v"
          " from m join k on k.matno = m.matno),"
          " n as (select matno, qty, total, num + qty nn, alMoney + v na,"
          " price, case when qty < 0 then -v else v end moved from c),"
          // A row to set right (settle()), or adjustments to take back: step by step.
          " ok as (select (select count(*) from n) = (select count(*) from m)"
          " and not exists (select 1 from n where qty < 0 and nn < 0)"
          " and not exists (select 1 from c where alMoney < 0 or (num = 0 and alMoney <> 0))"
          " and not exists (select 1 from n where na < 0 or (nn = 0 and na <> 0))"
        // The opposite posting's adjustments to take back, or (an audit) a row filled from empty,
        // whose price the step-by-step posting records for the un-audit.
        + " and not exists (select 1 from Mat_KCTZmt x where x.srclsh in (select lsh from l) and x.srctable = '"
        + QLatin1String(t.name) + "' and x.sllx = " + QString::number(-sign) + ")"
        // The opposite posting kept for its exact undo.
        + " and not exists (select 1 from Mat_KCundo x where x.lsh in (select lsh from l) and x.srctable = '"
        + QLatin1String(t.name) + "' and x.sllx = " + QString::number(-sign) + ")"
        // An audit: what its un-audit filed under other documents.
        + (sign == t.audit ? " and not exists (select 1 from Mat_KCTZmt x where x.unlsh in (select lsh from l) and x.untable = '"
                                 + QLatin1String(t.name) + "')"
                           : QString())
        + (sign == t.audit ? " and not exists (select 1 from c where num = 0 and qty > 0)"
                           // An un-audit that empties a row: its price is found step by step.
                           : " and not exists (select 1 from n where nn = 0)")
        + " yes),"
          " u as (update mat_kc t set num = n.nn, alMoney = n.na, price = case when n.nn > 0 then "
        + quotient4("n.na", "n.nn")
        + " else n.price end from n where (select yes from ok) and t.storeno = :s2 and t.matno = n.matno returning 1)";
    if (t.keepsMoved && !undo) {
        // Each line's share of what its goods item moved, by base quantity in entry order, in
        // cents; the last line takes the rest (shareOver()).
        sql += ", sh as (select l.ord, n.matno, case when n.total < 0 then -n.moved else n.moved end amt, n.total,"
               " l.hsnum, row_number() over (partition by n.matno order by l.ord) rn,"
               " count(*) over (partition by n.matno) cnt from l join n on n.matno = l.Matno),"
               " part as (select ord, matno, amt, case when total = 0 then case when rn = 1 then amt else 0 end"
               " when rn = cnt then NULL else round("
               + quotient4("round(amt * hsnum, 4)", "total")
               + ", 2) end share from sh),"
                 " w as (update " + QLatin1String(t.name)
               + " d set cbmoney = coalesce(p.share, p.amt - coalesce(p.others, 0)) from (select ord, amt, share,"
                 " sum(share) over (partition by matno) others from part) p where (select yes from ok) and d.ord = p.ord"
                 " returning 1)";
    }
    return sql + " select yes from ok";
}

thread_local int t_stepByStep = 0;

const QString& serverPosting(const LineTable& t, int sign)
{
    static QHash<QString, QString> sqlOf;
    QString& sql = sqlOf[QStringLiteral("%1 %2").arg(QLatin1String(t.name)).arg(sign)];
    if (sql.isEmpty()) sql = serverPostingSql(t, sign, t.keepsMoved && sign != t.keepsMoved);
    return sql;
}

int updateStock(const Runner& run, const char* procedure, const QString& lsh, const QString& storeno,
                const QString& table, const QVariant& sllx)
{
    const LineTable& t = lineTable(procedure, table);
    const int sign = direction(sllx);
    const bool undo = t.keepsMoved && sign != t.keepsMoved;
    // An un-audit goes step by step: it is kept for the audit right after it.
    if (db::engine() == db::Engine::PostgreSQL && t_stepByStep == 0 && sign == t.audit) {
        const QString& sql = serverPosting(t, sign);
        const QString s = storeno.trimmed();
        QSqlQuery q = run.exec(sql, {{"lsh", lsh.trimmed()}, {"s1", s}, {"s2", s}});
        const bool posted = q.next() && q.value(0).toBool();
        q.finish();
        if (posted) return 1;
    }
    QMap<Key, Row> rows;
    QMap<Key, Move> moves = signedMoves(readLinesLocked(run, t, lsh, storeno, rows), sign);
    if (undoKept(run, t, lsh, sign, moves, rows)) return 1;
    const QStringList adjBefore = adjustmentsOf(run, moves.keys());
    if (undo)
        for (Move& m : moves)
            if (const std::optional<Fixed> r = m.recorded()) m.back = m.linesTotal().isNegative() ? -*r : *r;
    Adjustments adj;
    adj.emptiedPrice = [&](const Key& k, Fixed pending) {
        const Move m = moves.value(k);
        return priceLeftEmpty(run, t, lsh, k, pending, m.atCost && m.qty.isNegative());
    };
    loadTakenBack(run, t, lsh, sign, moves, adj);
    // The lines' record first: the stock rows are the last writes before the commit.
    const int done = post(run, moves, rows, adj, [&](const QMap<Key, Row>& after) {
        if (t.keepsMoved && !undo) recordMoved(run, t, moves, after);
    });
    if (done == 1) {
        recordAdjustments(run, t, lsh, sign, adj);
        keepPosting(run, t, lsh, sign, moves, rows, adjBefore);
    }
    return done;
}

// A transfer moves each goods item's net quantity of its lines; whichever warehouse gives (the
// out warehouse, or on a negative net the in warehouse) gives at its cost and the other takes
// exactly that, so the two hold together what they held before. The audit records on each line
// its share of what moved, signed from the out warehouse to the in warehouse; the un-audit gives
// back exactly that. Lines audited before amounts were recorded go back at the giver's cost.
int transfer(const Runner& run, const QString& lsh, const QString& storeno, const QString& storeRno, const QVariant& sllx)
{
    const LineTable& t = lineTable("p_matYK_updatekc", "Mat_YKdt");
    const int sign = direction(sllx);
    // Within one warehouse a transfer moves nothing.
    if (storeno.trimmed().compare(storeRno.trimmed(), Qt::CaseInsensitive) == 0) return 1;
    const bool audit = sign < 0;
    // Per goods item: its net quantity from storeno to storeRno and its lines.
    QMap<Key, Move> lines;
    {
        QSqlQuery q = run.exec("select Matno, hsnum, ord, cbmoney from Mat_YKdt where lsh = :lsh", {{"lsh", lsh.trimmed()}});
        while (q.next()) {
            Move& m = lines[keyOf(storeno.trimmed(), q.value(0).toString().trimmed())];
            const Fixed h = Fixed::fromVariant(q.value(1));
            m.qty += h;
            m.lines << Move::Line{.ord = q.value(2).toLongLong(),
                                  .hsnum = h,
                                  .taken = q.value(3).isNull() ? std::nullopt
                                                               : std::optional<Fixed>(Fixed::fromVariant(q.value(3)))};
        }
        q.finish();
    }
    QMap<Key, Move> moves;
    struct Way {
        Key give, take;
        Fixed sign;   // +1: storeno gives
    };
    QMap<Key, Way> ways;
    for (auto it = lines.begin(); it != lines.end(); ++it) {
        if (it->qty.isZero()) continue;
        const bool outGives = audit == !it->qty.isNegative();
        const Key a = keyOf(storeno.trimmed(), it.key().matno), b = keyOf(storeRno.trimmed(), it.key().matno);
        const Key& give = outGives ? a : b;
        const Key& take = outGives ? b : a;
        const Fixed qty = it->qty.isNegative() ? -it->qty : it->qty;
        Move out{.qty = -qty, .atCost = true};
        if (!audit)
            if (const std::optional<Fixed> r = it->recorded()) out.back = it->qty.isNegative() ? -*r : *r;
        moves.insert(give, out);
        moves.insert(take, Move{.qty = qty, .fromKey = give});
        ways.insert(it.key(), Way{.give = give, .take = take, .sign = Fixed(outGives ? 1 : -1)});
    }
    // The two warehouses' rows are locked in the order of their codes.
    QStringList stores{storeno, storeRno};
    std::sort(stores.begin(), stores.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    QMap<Key, Row> rows;
    for (const QString& store : stores) lockRows(run, t, lsh, store, rows);
    if (undoKept(run, t, lsh, sign, moves, rows)) return 1;
    const QStringList adjBefore = adjustmentsOf(run, moves.keys());
    Adjustments adj;
    adj.emptiedPrice = [&](const Key& k, Fixed pending) { return priceLeftEmpty(run, t, lsh, k, pending, false); };
    loadTakenBack(run, t, lsh, sign, moves, adj);
    const int done = post(run, moves, rows, adj, [&](const QMap<Key, Row>& after) {
        if (!audit) return;
        // What moved, from storeno's side: positive when storeno gave.
        QList<QPair<qint64, Fixed>> amounts;
        for (auto it = lines.begin(); it != lines.end(); ++it) {
            const auto w = ways.constFind(it.key());
            const Fixed moved = w == ways.cend() ? Fixed() : after.value(w->give).moved * w->sign;
            shareOver(it->lines, moved, it->qty, amounts);
        }
        writeLineAmounts(run, t, amounts);
    });
    if (done == 1) {
        recordAdjustments(run, t, lsh, sign, adj);
        keepPosting(run, t, lsh, sign, moves, rows, adjBefore);
    }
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

QStringList stockLineTables(const QString& procedure)
{
    QStringList out;
    for (const LineTable& t : kLineTables)
        if (procedure == QLatin1String(t.procedure)) out << QString::fromLatin1(t.name);
    return out;
}

QList<db::Stmt> adjustmentsOnDelete(const QString& lineTable, const QString& lsh)
{
    const LineTable* table = nullptr;
    for (const LineTable& t : kLineTables)
        if (lineTable.trimmed().compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0) table = &t;
    if (!table) return {};
    const db::Params src{{"l", lsh.trimmed()}, {"t", QString::fromLatin1(table->name)}};
    const QString own = "select lsh from Mat_KCTZmt where srclsh = :l and srctable = :t";
    const QString renamed = "'TZ-' || " + db::dialect::castText("Mat_KCTZmt.ord");
    const QString held = "select lsh from Mat_KCTZmt where flag = '0' and ((srclsh = :l and srctable = :t) "
                         "or (unlsh = :l and untable = :t))";
    return {{.sql = "delete from Mat_KCundo where lsh = :l and srctable = :t", .params = src},
            // Its own held aside and its remainders held by others go; those counted under documents
            // still audited become theirs.
            {.sql = "delete from Mat_KCTZdt where lsh in (" + held + ")", .params = src},
            {.sql = "delete from Mat_KCTZmt where lsh in (" + held + ")", .params = src},
            {.sql = "update Mat_KCTZmt set unlsh = '', untable = '' where unlsh = :l and untable = :t", .params = src},
            {.sql = "delete from Mat_KCTZdt where almoney = 0 and lsh in (" + own + ")", .params = src},
            {.sql = "delete from Mat_KCTZmt where srclsh = :l and srctable = :t "
                    "and not exists (select 1 from Mat_KCTZdt d where d.lsh = Mat_KCTZmt.lsh)",
             .params = src},
            {.sql = "update Mat_KCTZdt set lsh = (select " + renamed + " from Mat_KCTZmt where Mat_KCTZmt.lsh = Mat_KCTZdt.lsh) "
                    "where lsh in (" + own + ")",
             .params = src},
            {.sql = "update Mat_KCTZmt set lsh = " + renamed + ", srclsh = '', srctable = '' where srclsh = :l and srctable = :t",
             .params = src}};
}

QString serverPostingStatement(const QString& procedure, const QString& table, const QVariant& sllx)
{
    return serverPosting(lineTable(qPrintable(procedure), table), direction(sllx));
}

StepByStepPosting::StepByStepPosting() { ++t_stepByStep; }
StepByStepPosting::~StepByStepPosting() { --t_stepByStep; }

int p_matKC_update(const QString& lsh, const QString& storeno, const QString& table, const QVariant& sllx)
{
    return inSharedTransaction([&](const Runner& r) { return updateStock(r, "p_matKC_update", lsh, storeno, table, sllx); });
}

int p_matXS_update(const QString& lsh, const QString& storeno, const QString& table, const QVariant& sllx)
{
    return inSharedTransaction([&](const Runner& r) { return updateStock(r, "p_matXS_update", lsh, storeno, table, sllx); });
}

int p_matYK_updatekc(const QString& lsh, const QString& storeno, const QString& storeRno, const QVariant& sllx)
{
    return inSharedTransaction([&](const Runner& r) { return transfer(r, lsh, storeno, storeRno, sllx); });
}

int p_matKC_update(QSqlDatabase connection, const QString& lsh, const QString& storeno, const QString& table,
                   const QVariant& sllx)
{
    return updateStock(db::On(connection), "p_matKC_update", lsh, storeno, table, sllx);
}

int p_matXS_update(QSqlDatabase connection, const QString& lsh, const QString& storeno, const QString& table,
                   const QVariant& sllx)
{
    return updateStock(db::On(connection), "p_matXS_update", lsh, storeno, table, sllx);
}

int p_matYK_updatekc(QSqlDatabase connection, const QString& lsh, const QString& storeno, const QString& storeRno,
                     const QVariant& sllx)
{
    return transfer(db::On(connection), lsh, storeno, storeRno, sllx);
}

} // namespace proc
