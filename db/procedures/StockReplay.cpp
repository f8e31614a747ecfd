#include "db/procedures/Stock.h"
#include "db/procedures/StockPosting.h"
#include "db/schema/StockRepost.h"
#include "platform/db/RowList.h"
#include <QHash>
#include <algorithm>
#include <limits>
#include <numeric>

// The un-audit: the stock is the audited documents posted in the order of their audits. Taking a
// document out therefore posts again, in that order, every later audited move on the rows it
// moved, from the rows as they stood before it; each later line's cost is written anew.
namespace proc::posting {

namespace {

thread_local QString lastRefusal;

// A count as a clerk reads it: no trailing zeros.
QString count(Fixed f)
{
    QString s = f.toString(4);
    if (s.contains('.')) {
        while (s.endsWith('0')) s.chop(1);
        if (s.endsWith('.')) s.chop(1);
    }
    return s;
}

bool isTransfer(const LineTable& t) { return QLatin1String(t.procedure) == QLatin1String("p_matYK_updatekc"); }

// The line tables once each (the sales notes' serves two documents).
const QList<const LineTable*>& postingTables()
{
    static const QList<const LineTable*> tables = [] {
        QList<const LineTable*> out;
        for (const LineTable& t : kLineTables)
            if (std::none_of(out.cbegin(), out.cend(), [&](const LineTable* o) { return QLatin1String(o->name) == QLatin1String(t.name); }))
                out << &t;
        return out;
    }();
    return tables;
}

// One audited document's lines of one goods item.
struct Posting {
    const LineTable* table = nullptr;
    QString lsh;
    qint64 no = 0;   // its audit number; 0 audited before audits were numbered
    QDate day;
    QString store, storeR, matno;
    QList<Move::Line> lines;
    QList<Fixed> amounts;   // almoney, beside lines
    Fixed net() const
    {
        Fixed q;
        for (const Move::Line& l : lines) q += l.hsnum;
        return q;
    }
    // What the audit recorded on the lines, when every line holds it.
    std::optional<Fixed> recorded() const
    {
        Fixed s;
        for (const Move::Line& l : lines) {
            if (!l.taken) return std::nullopt;
            s += *l.taken;
        }
        return s;
    }
    QString doc() const { return QLatin1String(table->name) + u'\x1f' + lsh; }
};

bool before(const Posting* a, const Posting* b)
{
    if (a->no != b->no) return a->no < b->no;
    if (a->day != b->day) return a->day < b->day;
    if (a->lsh != b->lsh) return a->lsh < b->lsh;
    return QLatin1String(a->table->name) < QLatin1String(b->table->name);
}

// A posting's move on one row.
struct Step {
    const Posting* p = nullptr;
    Key row;
    Move move;
    bool gives = false;         // a transfer's giving side
    std::optional<Key> giver;   // a transfer's taking side: the row that gives
    Fixed wayIn;                // a transfer: +1 when its out warehouse gives, -1 when the in one does
    // What the audit moved into the row as recorded (nothing when a line records nothing).
    std::optional<Fixed> into;
    bool closed = false;        // a transfer closed in its other warehouse: never costed again
};

// The moves of a posting, the giving side first.
QList<Step> stepsOf(const Posting& p)
{
    const LineTable& t = *p.table;
    const Fixed net = p.net();
    if (isTransfer(t)) {
        if (net.isZero() || p.store.compare(p.storeR, Qt::CaseInsensitive) == 0) return {};
        const bool outGives = !net.isNegative();
        const Fixed qty = outGives ? net : -net;
        const Key give = keyOf(outGives ? p.store : p.storeR, p.matno);
        const Key take = keyOf(outGives ? p.storeR : p.store, p.matno);
        std::optional<Fixed> moved;
        if (const std::optional<Fixed> r = p.recorded()) moved = outGives ? *r : -*r;
        Step g{.p = &p, .row = give, .move = Move{.qty = -qty, .atCost = true}, .gives = true,
               .wayIn = Fixed(outGives ? 1 : -1)};
        Step r{.p = &p, .row = take, .move = Move{.qty = qty, .fromKey = give}, .giver = give,
               .wayIn = Fixed(outGives ? 1 : -1)};
        if (moved) {
            g.into = -*moved;
            r.into = *moved;
        }
        return {g, r};
    }
    Fixed amount;
    for (const Fixed& a : p.amounts) amount += a;
    const Fixed sign(t.audit);
    Step s{.p = &p, .row = keyOf(p.store, p.matno),
           .move = Move{.qty = net * sign, .value = t.lineAmounts ? amount * sign : Fixed(), .atCost = !t.lineAmounts}};
    if (s.move.qty.isZero() && s.move.value.isZero()) return {};
    if (t.lineAmounts) s.into = s.move.value;
    else if (const std::optional<Fixed> r = p.recorded()) s.into = *r * sign;
    return {s};
}

// Every audited document's lines on the rows, of documents whose audit number passes `numbered`
// (a condition on h), dated after `after` when it is valid. Keyed by document and goods.
// Without rows, every row's. The rows of one document's lines in its warehouses (ofLines: its
// line table; the warehouses :os and :os2, the document :ol) are matched through those lines
// rather than a list of keys.
void readPostings(const Runner& run, const QList<Key>& rows, const QString& numbered, const db::Params& given,
                  const QDate& after, QMap<QString, Posting>& out, bool everyRow = false, const QString& ofLines = {})
{
    if (rows.isEmpty() && !everyRow) return;
    db::Params p = given;
    QStringList arms;
    int n = 0;
    const bool server = db::engine() == db::Engine::PostgreSQL;
    for (const LineTable* t : postingTables()) {
        const bool transfer = isTransfer(*t);
        for (const QString& side : transfer && !everyRow ? QStringList{"h.storeno", "h.storeRno"} : QStringList{"h.storeno"}) {
            KeysMatch k;
            if (!ofLines.isEmpty())
                k.where = side + " in (:os, :os2) and d.Matno " + (server ? "= any(array(" : "in (") + "select Matno from "
                    + ofLines + " where lsh = :ol" + (server ? "))" : ")");
            else if (!everyRow)
                k = keysMatch(rows, side, "d.Matno", QStringLiteral("rk%1").arg(n++), p);
            // The headers audited in the span first, through their audit number's index, then their
            // lines: a row's lines of every earlier document are never read. SQLite takes the tables
            // in the order written only when told.
            arms << QStringLiteral("select '%1' t, h.lsh, coalesce(h.auditno, 0), h.orderdate, h.storeno, %2, d.Matno, "
                                   "d.ord, d.hsnum, d.almoney, %3 from %5 h %6 %4 d on h.lsh = d.lsh")
                            .arg(QLatin1String(t->name), transfer ? QStringLiteral("h.storeRno") : QStringLiteral("''"),
                                 t->keepsMoved ? QStringLiteral("d.cbmoney") : QStringLiteral("cast(NULL as numeric)"),
                                 QLatin1String(t->name), QLatin1String(t->head),
                                 db::engine() == db::Engine::SQLite ? QStringLiteral("cross join") : QStringLiteral("join"))
                        + k.join + " where h.flag = '1' and " + numbered + (after.isValid() ? " and h.orderdate > :after" : "")
                        + (k.where.isEmpty() ? QString() : " and " + k.where);
        }
    }
    if (after.isValid()) p.insert("after", db::dateText(after));
    db::Rows q = run.exec(arms.join(" union all "), p);
    // A transfer's line comes once per side asked, and again when the other side is asked later.
    QSet<QString> known;   // the lines read already, by table and key
    for (const Posting& ps : std::as_const(out))
        for (const Move::Line& l : ps.lines) known << QLatin1String(ps.table->name) + QString::number(l.ord);
    while (q.next()) {
        const QString table = q.value(0).toString();
        const qint64 ord = q.value(7).toLongLong();
        if (known.contains(table + QString::number(ord))) continue;
        known << table + QString::number(ord);
        const LineTable* t = nullptr;
        for (const LineTable* each : postingTables())
            if (table == QLatin1String(each->name)) {
                t = each;
                break;
            }
        const QString lsh = q.value(1).toString().trimmed(), matno = q.value(6).toString().trimmed();
        Posting& ps = out[table + u'\x1f' + lsh + u'\x1f' + matno.toCaseFolded()];
        if (!ps.table) {
            ps.table = t;
            ps.lsh = lsh;
            ps.no = q.value(2).toLongLong();
            ps.day = db::toDate(q.value(3));
            ps.store = q.value(4).toString().trimmed();
            ps.storeR = q.value(5).toString().trimmed();
            ps.matno = matno;
        }
        const QVariant cb = q.value(10);
        ps.lines << Move::Line{.ord = ord, .hsnum = Fixed::fromVariant(q.value(8)),
                               .taken = cb.isNull() ? std::nullopt : std::optional<Fixed>(Fixed::fromVariant(cb))};
        ps.amounts << Fixed::fromVariant(q.value(9));
    }
    q.finish();
    // A line's share of what moved follows its place among its goods item's lines.
    for (Posting& ps : out) {
        QList<int> order(ps.lines.size());
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(), [&](int a, int b) { return ps.lines[a].ord < ps.lines[b].ord; });
        QList<Move::Line> lines;
        QList<Fixed> amounts;
        for (int i : order) {
            lines << ps.lines[i];
            amounts << ps.amounts[i];
        }
        ps.lines = lines;
        ps.amounts = amounts;
    }
}

// The records a document's audit left on a row (what its move left beyond nothing), per
// document and row: the amounts, and the record lines that hold them.
struct Records {
    QHash<QString, Fixed> amount;
    QHash<QString, QList<qint64>> lines;
    QHash<QString, QDate> day;
    QSet<QString> heads;
};
QString recordKey(const QString& table, const QString& lsh, const Key& row)
{
    return table.toCaseFolded() + u'\x1f' + lsh + u'\x1f' + row.folded;
}

Records readRecords(const Runner& run, const QList<Key>& rows)
{
    Records out;
    db::Params p;
    const KeysMatch k = keysMatch(rows, "m.storeno", "d.Matno", "rr", p);
    db::Rows q = run.exec("select m.srclsh, m.srctable, m.sllx, m.storeno, d.Matno, d.almoney, d.ord, m.lsh, m.orderdate from Mat_KCTZdt d "
                          "join Mat_KCTZmt m on m.lsh = d.lsh" + k.join + " where m.flag = '1' and " + orTrue(k.where),
                          p);
    while (q.next()) {
        const QString table = q.value(1).toString().trimmed();
        const LineTable* t = nullptr;
        for (const LineTable* each : postingTables())
            if (table.compare(QLatin1String(each->name), Qt::CaseInsensitive) == 0) t = each;
        if (!t || q.value(2).toInt() != t->audit) continue;
        const QString key = recordKey(QLatin1String(t->name), q.value(0).toString().trimmed(),
                                      keyOf(q.value(3).toString().trimmed(), q.value(4).toString().trimmed()));
        out.amount[key] += Fixed::fromVariant(q.value(5));
        out.lines[key] << q.value(6).toLongLong();
        out.day.insert(key, db::toDate(q.value(8)));
        out.heads << q.value(7).toString();
    }
    q.finish();
    return out;
}

// The rows locked in their keys' order (absent: no row): per warehouse, in the order of their
// codes, the goods found through the key's index (the server plans a join on a bound list as a
// hundred rows and would read the stock table whole).
QMap<Key, Row> lockRowsOf(const Runner& run, const QList<Key>& keys)
{
    QMap<Key, Row> out;
    QStringList stores;
    for (const Key& k : keys)
        if (!stores.contains(k.store, Qt::CaseInsensitive)) stores << k.store;
    std::sort(stores.begin(), stores.end(), [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    const bool server = db::engine() == db::Engine::PostgreSQL;
    const QString sql = "select k.matno, k.num, k.price, k.alMoney, k.ord from mat_kc k where k.storeno = :s and k.matno "
        + QString(server ? "= any(array(" : "in (") + "select " + db::listCode("v.c0") + " from " + db::rowListTable(":g", 1)
        + " v" + (server ? "))" : ")") + " order by k.matno" + db::dialect::forUpdate();
    for (const QString& st : stores) {
        QList<QStringList> goods;
        QHash<QString, Key> asked;
        for (const Key& k : keys)
            if (k.store.compare(st, Qt::CaseInsensitive) == 0) {
                goods << QStringList{k.matno};
                asked.insert(k.folded, k);
            }
        db::Rows q = run.exec(sql, {{"s", st}, {"g", db::rowList(goods)}});
        while (q.next()) {
            const Key found = keyOf(st, q.value(0).toString().trimmed());
            // Keyed as asked: the spelling of the asker.
            out.insert(asked.value(found.folded, found), rowOf(q, 1));
        }
        q.finish();
    }
    return out;
}

// A row holding n pieces worth m, priced as every posting prices it.
Row rowHolding(Fixed n, Fixed m, Fixed emptyPrice)
{
    Row r{.num = n, .price = emptyPrice, .alMoney = m, .exists = true};
    settle(r);
    return r;
}

QString takesBackTooMuch(const Key& k, Fixed held, Fixed brought)
{
    return QStringLiteral("反审核库存不足: 商品 %1 在仓库 %2 只有 %3, 该单据需要 %4, 该单据不能反审核")
        .arg(k.matno, k.store, count(held), count(brought));
}

// A carry-over's line as its row starts from it: the figures as carried over (a period may close
// below nothing, owing what a later receipt brings), its price where it keeps one.
Row openingRow(Fixed n, Fixed m, const std::optional<Fixed>& price)
{
    Row r{.num = n, .price = price.value_or(Fixed()), .alMoney = m, .exists = true};
    if (!price && n > Fixed() && !unsettled(r)) settle(r);
    return r;
}

// Where each row starts: the latest carry-over of its warehouse, whose figures hold every move
// dated up to its end. Such a move is closed: it is never posted again, and what it recorded
// stands. A transfer closed in its other warehouse still moves this one, at what it recorded.
struct Periods {
    QHash<QString, QDate> ends;   // folded warehouse codes

    static Periods read(const Runner& run)
    {
        Periods out;
        db::Rows q = run.exec("select StoreNo, max(EndDate) from Mat_jzmt group by StoreNo");
        while (q.next()) out.ends.insert(q.value(0).toString().trimmed().toCaseFolded(), db::toDate(q.value(1)));
        q.finish();
        return out;
    }
    bool closed(const QString& store, const QDate& day) const
    {
        const auto e = ends.constFind(store.toCaseFolded());
        return e != ends.cend() && day <= *e;
    }
    bool counts(const Step& s) const { return !closed(s.row.store, s.p->day); }
    Step asPosted(Step s) const
    {
        if (!s.gives) return s;
        const QString other = s.row.store.compare(s.p->store, Qt::CaseInsensitive) == 0 ? s.p->storeR : s.p->store;
        if (closed(other, s.p->day)) {
            // At what it recorded, else at its lines' amounts, as its carry-over counted it.
            Fixed amount;
            for (const Fixed& a : s.p->amounts) amount += a;
            s.move.atCost = false;
            s.move.value = s.into ? *s.into : -(amount.isNegative() ? -amount : amount);
            s.closed = true;
        }
        return s;
    }
};

// One step back from the row after a move to the row before it, from what the move recorded and
// the record its audit left; nothing where that cannot be told. An emptied row's price is set
// by the caller from further back.
std::optional<Row> stepBack(const Row& after, const Step& s, Fixed recorded)
{
    if (!s.into) return std::nullopt;
    const Fixed n = after.num - s.move.qty;
    const Fixed m = after.alMoney - *s.into - recorded;
    if (n.isNegative() || m.isNegative() || (n.isZero() && !m.isZero())) return std::nullopt;
    return rowHolding(n, m, Fixed());
}

// What a move posted again left beyond nothing, filed under its document as its audit files it.
void fileRecord(const Runner& run, const Step& s, Fixed amount, Fixed price)
{
    checkFigure(s.row, "库存调整金额", amount, 2);
    const QString head = freeNumber(run, s.p->lsh, *s.p->table, s.row.store, s.p->table->audit);
    run.execute("insert into Mat_KCTZmt(lsh, orderdate, storeno, flag, srclsh, srctable, sllx) values(:o, :day, :s, '1', :l, :t, :d)",
                {{"o", head}, {"day", db::dateText(s.p->day)}, {"s", s.row.store}, {"l", s.p->lsh},
                 {"t", QString::fromLatin1(s.p->table->name)}, {"d", s.p->table->audit}});
    run.execute("insert into Mat_KCTZdt(lsh, Matno, hsnum, num, price, almoney, flag) values(:o, :m, 0, 0, :p, :a, '1')",
                {{"o", head}, {"m", s.row.matno}, {"p", price.toVariant()}, {"a", amount.toVariant()}});
}

// One later move posted again on its row by the one rule: false when short. A transfer's taking
// side is worth `given`, what its giving side moved. The lines' new record of what moved, where
// the document keeps one and it changed, is added to costs.
bool postAgain(const Step& s, Row& r, Fixed given, Fixed& adjusted, QList<QPair<qint64, Fixed>>& costs, bool mayOwe = false)
{
    Move m = s.move;
    if (s.giver) {
        m.fromKey.reset();
        m.atCost = false;
        m.value = given;
    }
    bool passed = false;
    try {
        passed = moveRow(r, m, given, adjusted, mayOwe);
    } catch (const FigureBeyond& f) {
        refuseFigure(s.row, f);
    }
    if (!passed) return false;
    r.exists = true;
    const LineTable& lt = *s.p->table;
    if (!lt.keepsMoved || (isTransfer(lt) && !s.gives) || s.closed) return true;
    QList<QPair<qint64, Fixed>> amounts;
    const Fixed total = s.p->net();
    if (isTransfer(lt)) shareOver(s.p->lines, r.moved * s.wayIn, total, amounts);
    else shareOver(s.p->lines, total.isNegative() ? -r.moved : r.moved, total, amounts);
    for (int i = 0; i < amounts.size(); ++i)
        if (s.p->lines[i].taken != amounts[i].second) costs << amounts[i];
    return true;
}

} // namespace

// The un-audit of one document (its line table and number): its moves taken out and every later
// audited move on the rows they touched posted again in the order of the audits; -1 when a later
// move would find too little (the words in takeUnAuditRefusal()), then nothing has changed.
int unpost(const Runner& run, const LineTable& t, const QString& number, const QString& storeNo, const QString& storeRNo,
           db::Writes* held, LockedAlong* along)
{
    lastRefusal.clear();
    const QString lsh = number.trimmed();
    const QString store = storeNo.trimmed(), storeR = storeRNo.trimmed();
    // Its place in the order of audits; lines under no header count as the last audited.
    qint64 no = std::numeric_limits<qint64>::max();
    QDate day;
    // Read with it: where each warehouse's rows start.
    Periods periods;
    {
        db::Rows h = run.exec(QStringLiteral("select 0, auditno, orderdate, NULL from %1 where lsh = :l union all "
                                             "select 1, NULL, max(EndDate), StoreNo from Mat_jzmt group by StoreNo")
                                  .arg(QLatin1String(t.head)),
                              {{"l", lsh}});
        while (h.next()) {
            if (h.value(0).toInt() == 1) {
                periods.ends.insert(h.value(3).toString().trimmed().toCaseFolded(), db::toDate(h.value(2)));
                continue;
            }
            if (!h.value(1).isNull()) no = h.value(1).toLongLong();
            day = db::toDate(h.value(2));
        }
        h.finish();
    }
    QMap<QString, Posting> own;
    {
        db::Rows q = run.exec(QStringLiteral("select Matno, ord, hsnum, almoney, %1 from %2 where lsh = :l")
                                  .arg(t.keepsMoved ? QStringLiteral("cbmoney") : QStringLiteral("NULL"), QLatin1String(t.name)),
                              {{"l", lsh}});
        while (q.next()) {
            const QString matno = q.value(0).toString().trimmed();
            Posting& p = own[matno.toCaseFolded()];
            if (!p.table) p = Posting{.table = &t, .lsh = lsh, .no = no, .day = day, .store = store, .storeR = storeR, .matno = matno};
            const QVariant cb = q.value(4);
            p.lines << Move::Line{.ord = q.value(1).toLongLong(), .hsnum = Fixed::fromVariant(q.value(2)),
                                  .taken = cb.isNull() ? std::nullopt : std::optional<Fixed>(Fixed::fromVariant(cb))};
            p.amounts << Fixed::fromVariant(q.value(3));
        }
        q.finish();
    }
    // The document's own steps per row.
    QMap<Key, Step> mine;
    for (const Posting& p : own)
        for (const Step& s : stepsOf(p)) mine.insert(s.row, s);
    if (mine.isEmpty()) return 1;

    // The rows to post again: the document's, and those a later transfer takes from them.
    // The document's rows by one statement, through its lines, as its audit reads them (locked on
    // the server).
    QMap<Key, Row> rows;
    {
        QStringList stores{store};
        if (!storeR.isEmpty() && storeR.compare(store, Qt::CaseInsensitive) != 0) stores << storeR;
        std::sort(stores.begin(), stores.end(), [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        // The row along (a bill's card) before the stock rows, as the audit locks it.
        if (along && !judgeAlong(run, *along).isEmpty()) return 0;
        lockRows(run, t, lsh, stores, rows);
    }
    QList<Key> touched = mine.keys();
    QSet<QString> isTouched;   // folded keys
    for (const Key& k : touched) isTouched << k.folded;
    QMap<QString, Posting> later;
    // Each later posting's steps, made once (a posting stays where the map put it).
    QHash<const Posting*, QList<Step>> stepsOfLater;
    const auto laterSteps = [&](const Posting& p) -> const QList<Step>& {
        auto it = stepsOfLater.find(&p);
        if (it == stepsOfLater.end()) it = stepsOfLater.insert(&p, stepsOf(p));
        return *it;
    };
    QList<Key> ask = touched;
    for (bool first = true; !ask.isEmpty(); first = false) {
        if (first)
            readPostings(run, ask, "h.auditno > :no", {{"no", no}, {"os", store}, {"os2", storeR.isEmpty() ? store : storeR}, {"ol", lsh}},
                         {}, later, false, QLatin1String(t.name));
        else
            readPostings(run, ask, "h.auditno > :no", {{"no", no}}, {}, later);
        ask.clear();
        QSet<QString> asked;
        for (const Posting& p : later)
            for (const Step& s : laterSteps(p))
                if (s.giver && !isTouched.contains(s.row.folded) && isTouched.contains(s.giver->folded)
                    && !asked.contains(s.row.folded) && periods.counts(s) && !periods.closed(s.giver->store, s.p->day)) {
                    asked << s.row.folded;
                    ask << s.row;
                }
        if (!ask.isEmpty()) {
            rows.insert(lockRowsOf(run, ask));
            touched << ask;
            isTouched += asked;
        }
    }
    const auto inTouched = [&](const Key& k) { return isTouched.contains(k.folded); };
    QList<const Posting*> order;
    for (const Posting& p : later)
        if (!(p.table == &t && p.lsh == lsh)) order << &p;
    std::sort(order.begin(), order.end(), before);
    // Each row's later steps in the order of the audits.
    QHash<QString, QList<Step>> laterOn;
    QList<Step> replay;
    for (const Posting* p : order)
        for (const Step& each : laterSteps(*p))
            if (inTouched(each.row) && periods.counts(each)) {
                const Step s = periods.asPosted(each);
                laterOn[s.row.folded] << s;
                replay << s;
            }
    const Records records = readRecords(run, touched);
    const auto recordedOf = [&](const Step& s) {
        return records.amount.value(recordKey(QLatin1String(s.p->table->name), s.p->lsh, s.row));
    };

    // Each row as it stood before the document: its later moves and the document's taken back,
    // newest first. A row that stood empty then holds the price of the last row before it that
    // held pieces, found further back; a row whose moves do not tell is posted from its
    // carry-over (or from nothing) through every earlier audited move.
    QMap<Key, Row> start;
    QList<Key> emptyStart, untold;
    for (const Key& k : touched) {
        const auto it = rows.constFind(k);
        std::optional<Row> r;
        if (it != rows.cend()) r = *it;
        QList<Step> back = laterOn.value(k.folded);
        if (const auto m = mine.constFind(k); m != mine.cend()) back.prepend(*m);
        for (auto s = back.crbegin(); r && s != back.crend(); ++s) {
            // The row stood below nothing before the document (its month closed owing pieces,
            // or history posted again owed them): it is posted from its carry-over, and judged
            // where it ends.
            if (s->p->table == &t && s->p->lsh == lsh && (r->num - s->move.qty).isNegative()) {
                r.reset();
                break;
            }
            r = stepBack(*r, *s, recordedOf(*s));
        }
        if (!r) {
            untold << k;
            continue;
        }
        if (it != rows.cend()) r->id = it->id;
        if (r->num.isZero()) emptyStart << k;
        start.insert(k, *r);
    }
    if (!emptyStart.isEmpty() || !untold.isEmpty()) {
        // The earlier history of those rows, from each warehouse's latest carry-over.
        QList<Key> deeper = emptyStart + untold;
        QMap<QString, Posting> earlier;
        // Every audited document has its number (the upgrade gave the older ones theirs).
        readPostings(run, deeper, "h.auditno < :no", {{"no", no}}, {}, earlier);
        QList<const Posting*> past;
        for (const Posting& p : earlier)
            if (!(p.table == &t && p.lsh == lsh)) past << &p;
        std::sort(past.begin(), past.end(), before);
        const Records olderRecords = readRecords(run, deeper);
        // Each warehouse's latest carry-over, its end and the lines of these rows, read once.
        QHash<QString, QDate> ends;
        QHash<QString, Row> openings;   // folded keys
        {
            QStringList stores;
            for (const Key& k : deeper)
                if (!stores.contains(k.store, Qt::CaseInsensitive)) stores << k.store;
            for (const QString& st : stores) {
                QList<QStringList> goods;
                for (const Key& k : deeper)
                    if (k.store.compare(st, Qt::CaseInsensitive) == 0) goods << QStringList{k.matno};
                db::Rows c = run.exec("select m.EndDate, d.MatNo, d.num, d.almoney, d.price from Mat_jzmt m left join Mat_JZDT d "
                                      "on d.lsh = m.lsh and d.MatNo in (select " + db::listCode("v.c0") + " from "
                                      + db::rowListTable(":goods", 1) + " v) where m.StoreNo = :s and m.EndDate = "
                                      "(select max(e.EndDate) from Mat_jzmt e where e.StoreNo = :s2)",
                                      {{"s", st}, {"s2", st}, {"goods", db::rowList(goods)}});
                while (c.next()) {
                    ends.insert(st.toCaseFolded(), db::toDate(c.value(0)));
                    if (c.value(1).isNull()) continue;
                    openings.insert(keyOf(st, c.value(1).toString().trimmed()).folded,
                                    openingRow(Fixed::fromVariant(c.value(2)), Fixed::fromVariant(c.value(3)),
                                               c.value(4).isNull() ? std::nullopt : std::optional(Fixed::fromVariant(c.value(4)))));
                }
                c.finish();
            }
        }
        for (const Key& k : deeper) {
            const QDate end = ends.value(k.store.toCaseFolded());
            std::optional<Row> opening;
            if (const auto o = openings.constFind(k.folded); o != openings.cend()) opening = *o;
            QList<Step> steps;
            for (const Posting* p : past)
                if (!end.isValid() || p->day > end)
                    for (const Step& s : stepsOf(*p))
                        if (s.row.folded == k.folded) steps << periods.asPosted(s);
            const bool isUntold = std::any_of(untold.cbegin(), untold.cend(), [&](const Key& u) { return u.folded == k.folded; });
            const auto it = rows.constFind(k);
            // Forward from the carry-over, by the one rule, as history posted (owing where it
            // owed); a transfer's taking side at what its giver recorded. Nothing where that
            // cannot be told.
            const auto forward = [&]() -> std::optional<Row> {
                Row r = opening ? *opening : Row{};
                for (const Step& s : steps) {
                    Move m = s.move;
                    Fixed given;
                    if (s.giver) {
                        if (!s.into) return std::nullopt;
                        given = *s.into;
                        m.fromKey.reset();
                        m.value = given;
                    }
                    Fixed adjusted;
                    if (!moveRow(r, m, given, adjusted, true)) return std::nullopt;
                    r.exists = true;
                }
                // No carry-over and no audited document tells of the row before the document: it
                // was put in beside them, unless the document and what follows hold all it holds
                // (it started from nothing).
                if (!opening && steps.isEmpty() && it != rows.cend()) {
                    Fixed held;
                    for (const Step& s : laterOn.value(k.folded)) held += s.move.qty;
                    if (const auto m = mine.constFind(k); m != mine.cend()) held += m->move.qty;
                    if (held != it->num) return std::nullopt;
                }
                return r;
            };
            const std::optional<Row> posted = forward();
            if (!isUntold) {
                // An emptied row: its price as history leaves it, or else found back through the
                // earlier moves to a row that held pieces.
                Row& st = start[k];
                if (posted && posted->num == st.num && posted->alMoney == st.alMoney) {
                    st.price = posted->price;
                    st.exists = posted->exists;
                    continue;
                }
                Row r = st;
                std::optional<Fixed> price;
                for (auto s = steps.crbegin(); s != steps.crend(); ++s) {
                    const std::optional<Row> b = stepBack(r, *s, olderRecords.amount.value(recordKey(QLatin1String(s->p->table->name), s->p->lsh, k)));
                    if (!b) break;
                    if (b->num > Fixed()) {
                        price = b->price;
                        break;
                    }
                    r = *b;
                }
                if (price) st.price = *price;
                else if (opening) st.price = opening->price;
                else if (steps.isEmpty()) {
                    // Nothing audited ever moved it but the document and what follows: a shop that
                    // audited the others has no such row.
                    st.price = Fixed();
                    st.exists = false;
                }
                else st.price = Fixed();
                continue;
            }
            Row r;
            if (posted) {
                r = *posted;
            } else {
                // The history does not post: the row as it stands, less the document's pieces;
                // refused where it does not hold what the document brought.
                r = it != rows.cend() ? *it : Row{};
                if (const auto m = mine.constFind(k); m != mine.cend()) {
                    if ((r.num - m->move.qty).isNegative()) {
                        lastRefusal = takesBackTooMuch(k, r.num, m->move.qty);
                        return -1;
                    }
                    r = rowHolding(r.num - m->move.qty, std::max(Fixed(), r.alMoney - m->into.value_or(Fixed())), r.price);
                }
            }
            if (it != rows.cend()) r.id = it->id;
            start.insert(k, r);
        }
    }

    // Posted again in the order of the audits.
    QMap<Key, Row> now = start;
    QHash<QString, Fixed> newRecords, priceOf;   // record keys: the amount, the row's price before
    QHash<QString, Fixed> givenBy;      // a transfer's document and goods: what its giver moved
    QMap<const LineTable*, QList<QPair<qint64, Fixed>>> costs;
    QMap<Key, std::pair<const Posting*, Fixed>> lastAdjusted;
    // The rows the document changes: its own, and from a later transfer on, those it gives to.
    // Only there can a move come to find too little; elsewhere it posts as it was posted.
    QSet<QString> changes;
    for (const Key& k : mine.keys()) changes << k.folded;
    // The moves that owed pieces as the rows stand (with the document): asked only once a move
    // finds too little, which refuses the un-audit only where that move did not owe already.
    std::optional<QSet<QString>> owed;
    const auto moveKey = [](const Step& s) { return s.p->doc() + u'\x1f' + s.row.folded; };
    const auto owedNow = [&]() -> const QSet<QString>& {
        if (owed) return *owed;
        owed.emplace();
        QMap<Key, Row> cur = start;
        QHash<QString, Fixed> gave;
        QList<Step> seq;
        for (const bool gives : {true, false})
            for (const Step& s : mine)
                if (!s.giver == gives) seq << s;
        seq << replay;
        for (const Step& s : seq) {
            Row& r = cur[s.row];
            const auto g = gave.constFind(s.p->doc() + u'\x1f' + s.p->matno.toCaseFolded());
            const Fixed given = s.giver ? (g != gave.cend() ? *g : s.into.value_or(Fixed())) : Fixed();
            if (s.move.qty.isNegative() && (r.num + s.move.qty).isNegative()) owed->insert(moveKey(s));
            Fixed adjusted;
            QList<QPair<qint64, Fixed>> ignored;
            postAgain(s, r, given, adjusted, ignored, true);
            if (s.gives) gave[s.p->doc() + u'\x1f' + s.p->matno.toCaseFolded()] = r.moved;
        }
        return *owed;
    };
    for (const Step& s : replay) {
        Row& r = now[s.row];
        Fixed given;
        if (s.giver) {
            // What its giver moved now, or as it recorded where the giver is not posted again.
            const auto g = givenBy.constFind(s.p->doc() + u'\x1f' + s.p->matno.toCaseFolded());
            given = g != givenBy.cend() ? *g : s.into.value_or(Fixed());
            if (g != givenBy.cend() && changes.contains(s.giver->folded)) changes << s.row.folded;
        }
        const Fixed had = r.num, priceBefore = r.price;
        Fixed adjusted;
        QList<QPair<qint64, Fixed>> changed;
        if (!postAgain(s, r, given, adjusted, changed, !changes.contains(s.row.folded))
            && !(owedNow().contains(moveKey(s)) && postAgain(s, r, given, adjusted, changed, true))) {
            lastRefusal = QStringLiteral("反审核后库存不足: 商品 %1 在仓库 %2 只有 %3, 其后审核的单据 %4 需要 %5, 该单据不能反审核")
                              .arg(s.row.matno, s.row.store, count(had), s.p->lsh, count(-s.move.qty));
            return -1;
        }
        const QString rk = recordKey(QLatin1String(s.p->table->name), s.p->lsh, s.row);
        newRecords[rk] = adjusted;
        priceOf[rk] = priceBefore;
        if (s.gives) givenBy[s.p->doc() + u'\x1f' + s.p->matno.toCaseFolded()] = r.moved;
        costs[s.p->table] << changed;
    }
    for (auto it = now.begin(); it != now.end(); ++it) {
        // Left below nothing, and lower than it stood before the document: the document brought
        // what it would take.
        if (const auto m = mine.constFind(it.key());
            m != mine.cend() && it->num.isNegative() && it->num < start.value(it.key()).num) {
            lastRefusal = takesBackTooMuch(it.key(), rows.value(it.key()).num, m->move.qty);
            return -1;
        }
        checkRow(it.key(), *it);
    }

    std::optional<db::Writes> ownWrites;
    db::Writes& w = held ? *held : ownWrites.emplace(run);
    // The rows: written where they stand, gone where no audited document leaves one.
    QList<std::pair<Key, Row>> written;
    QList<qint64> gone;
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        const auto was = rows.constFind(it.key());
        if (was == rows.cend()) continue;
        if (!it->exists) {
            gone << was->id;
            continue;
        }
        if (it->num != was->num || it->price != was->price || it->alMoney != was->alMoney)
            written << std::pair(it.key(), Row{.num = it->num, .price = it->price, .alMoney = it->alMoney, .exists = true, .id = was->id});
    }
    writeRows(w, written);
    if (!gone.isEmpty()) {
        QList<QStringList> list;
        for (const qint64 id : gone) list << QStringList{QString::number(id)};
        // By the key's index on the server, as writeRows finds its rows.
        const bool server = db::engine() == db::Engine::PostgreSQL;
        w.add("delete from mat_kc where ord " + QString(server ? "= any(array(" : "in (") + "select cast(v.c0 as bigint) from "
                  + db::rowListTable(":rows", 1) + " v" + (server ? "))" : ")"),
              {{"rows", db::rowList(list)}});
    }
    for (auto it = costs.cbegin(); it != costs.cend(); ++it) writeLineAmounts(w, *it.key(), *it);
    w.send();

    // The records: the document's go; a later move's are what its posting again left.
    QStringList heads = records.heads.values();
    const bool ownRecords = std::any_of(mine.cbegin(), mine.cend(), [&](const Step& s) {
        return records.amount.contains(recordKey(QLatin1String(t.name), lsh, s.row));
    });
    if (ownRecords) {
        const db::Params src{{"l", lsh}, {"t", QString::fromLatin1(t.name)}};
        run.execute("delete from Mat_KCTZdt where lsh in (select lsh from Mat_KCTZmt where srclsh = :l and srctable = :t)", src);
        run.execute("delete from Mat_KCTZmt where srclsh = :l and srctable = :t", src);
    }
    QList<qint64> dropLines;
    for (const Step& s : replay) {
        const QString key = recordKey(QLatin1String(s.p->table->name), s.p->lsh, s.row);
        const Fixed was = records.amount.value(key), is = newRecords.value(key);
        if (was == is) continue;
        dropLines << records.lines.value(key);
        if (!is.isZero()) fileRecord(run, s, is, priceOf.value(key));
    }
    for (const qint64 ord : dropLines) run.execute("delete from Mat_KCTZdt where ord = :o", {{"o", ord}});
    if (!dropLines.isEmpty()) dropEmptyHeads(run, heads);
    return 1;
}


namespace {

// Every stock row posted again from its warehouse's latest carry-over and the audited documents
// dated after it, in the order of their audits; each counted line's cost and record written anew
// where it changed. A row whose count the documents do not give (stock put in beside them) is
// left as it stands. The upgrade that ends the kept remainders runs it once: it leaves a row the
// documents in that order take below nothing too, and lists what it did. A carry-over and its
// reversal run it for the rows they start again: there the documents post as they were audited,
// a move that finds too little leaving its row owing (a month may close owing pieces).
void repostRows(const Runner& run, bool upgrade)
{
    if (upgrade) {
        // Documents audited before audits were numbered come first, by their date.
        QList<std::tuple<QDate, QString, const LineTable*>> unnumbered;
        for (const LineTable* t : postingTables()) {
            db::Rows q = run.exec(QStringLiteral("select lsh, orderdate from %1 where flag = '1' and auditno is null").arg(QLatin1String(t->head)));
            while (q.next()) unnumbered << std::tuple(db::toDate(q.value(1)), q.value(0).toString(), t);
            q.finish();
        }
        std::sort(unnumbered.begin(), unnumbered.end(), [](const auto& a, const auto& b) {
            return std::tie(std::get<0>(a), std::get<1>(a)) < std::tie(std::get<0>(b), std::get<1>(b));
        });
        qint64 no = -qint64(unnumbered.size());
        for (const auto& [day, lsh, t] : unnumbered)
            run.execute(QStringLiteral("update %1 set auditno = :n where lsh = :l").arg(QLatin1String(t->head)), {{"n", no++}, {"l", lsh}});
    }
    const Periods periods = Periods::read(run);
    QMap<Key, Row> stand;   // as the rows stand
    {
        db::Rows q = run.exec("select storeno, matno, num, price, alMoney, ord from mat_kc");
        while (q.next()) stand.insert(keyOf(q.value(0).toString().trimmed(), q.value(1).toString().trimmed()), rowOf(q, 2));
        q.finish();
    }
    // Only what follows the earliest of the warehouses' latest carry-overs can count, where every
    // warehouse holding stock has one.
    QDate after;
    if (!upgrade) {
        bool every = true;
        for (auto it = stand.cbegin(); every && it != stand.cend(); ++it)
            every = periods.ends.contains(it.key().store.toCaseFolded());
        for (const QDate& e : periods.ends)
            if (every && (!after.isValid() || e < after)) after = e;
        if (!every) after = QDate();
    }
    QMap<QString, Posting> all;
    readPostings(run, {}, "1 = 1", {}, after, all, true);
    QList<const Posting*> order;
    for (const Posting& p : all) order << &p;
    std::sort(order.begin(), order.end(), before);
    // Each warehouse's latest carry-over lines.
    QMap<Key, Row> rows;
    {
        db::Rows q = run.exec("select m.StoreNo, d.MatNo, d.num, d.almoney, d.price from Mat_jzmt m join Mat_JZDT d "
                              "on d.lsh = m.lsh where m.EndDate = (select max(e.EndDate) from Mat_jzmt e where e.StoreNo = m.StoreNo)");
        while (q.next())
            rows.insert(keyOf(q.value(0).toString().trimmed(), q.value(1).toString().trimmed()),
                        openingRow(Fixed::fromVariant(q.value(2)), Fixed::fromVariant(q.value(3)),
                                   q.value(4).isNull() ? std::nullopt : std::optional(Fixed::fromVariant(q.value(4)))));
        q.finish();
    }
    QList<Step> steps;
    for (const Posting* p : order)
        for (const Step& s : stepsOf(*p))
            if (periods.counts(s)) steps << periods.asPosted(s);
    // The rows whose count the documents give.
    QMap<Key, Fixed> pieces;
    for (auto it = rows.cbegin(); it != rows.cend(); ++it) pieces[it.key()] += it->num;
    for (const Step& s : steps) pieces[s.row] += s.move.qty;
    QHash<QString, QString> left;   // folded key: why left as it stands
    const QString differs = QStringLiteral("单据的数量与库存不符,保留原数");
    for (auto it = stand.cbegin(); it != stand.cend(); ++it) {
        // A row no document nor carry-over names was put in beside them: it stands, unlisted.
        if (!pieces.contains(it.key())) left.insert(it.key().folded, QString());
        else if (pieces.value(it.key()) != it->num) left.insert(it.key().folded, differs);
    }
    // A row the documents name and the stock table lacks: listed by the upgrade, else left alone.
    for (auto it = pieces.cbegin(); it != pieces.cend(); ++it)
        if (!stand.contains(it.key()) && (!upgrade || !it->isZero())) left.insert(it.key().folded, upgrade ? differs : QString());
    QHash<QString, Fixed> givenBy, records, prices;
    QList<std::tuple<QString, const LineTable*, QPair<qint64, Fixed>>> costOf;   // per row (folded)
    QList<const Step*> counted;
    for (const Step& s : steps) {
        if (left.contains(s.row.folded)) continue;
        Row& r = rows[s.row];
        const QString by = s.p->doc() + u'\x1f' + s.p->matno.toCaseFolded();
        const auto g = givenBy.constFind(by);
        const Fixed given = s.giver && g != givenBy.cend() ? *g : s.into.value_or(Fixed());
        const Fixed priceBefore = r.price;
        Fixed adjusted;
        QList<QPair<qint64, Fixed>> changed;
        bool passed = false;
        try {
            passed = postAgain(s, r, given, adjusted, changed, !upgrade);
        } catch (const db::DbError&) {
            if (!upgrade) throw;
        }
        if (!passed) {
            left.insert(s.row.folded, QStringLiteral("单据 %1 按审核顺序库存不足,保留原数").arg(s.p->lsh));
            continue;
        }
        const QString rk = recordKey(QLatin1String(s.p->table->name), s.p->lsh, s.row);
        records[rk] = adjusted;
        prices[rk] = priceBefore;
        counted << &s;
        if (s.gives) givenBy[by] = r.moved;
        for (const auto& c : changed) costOf << std::tuple(s.row.folded, s.p->table, c);
    }
    // A row left as it stands keeps its lines' costs too.
    QMap<const LineTable*, QList<QPair<qint64, Fixed>>> costs;
    for (const auto& [row, lt, amount] : costOf)
        if (!left.contains(row)) costs[lt] << amount;
    // What changed, row by row.
    const auto list = [&](const Key& k, const std::optional<Row>& was, const std::optional<Row>& is, const QString& note) {
        if (!upgrade) return;
        const auto figure = [](const std::optional<Row>& r, Fixed Row::* f) { return r ? (*r.*f).toVariant() : QVariant(); };
        run.execute("insert into Mat_KCreposted(storeno, matno, oldnum, oldprice, oldmoney, newnum, newprice, newmoney, note) "
                    "values(:s, :m, :on, :op, :om, :nn, :np, :nm, :note)",
                    {{"s", k.store}, {"m", k.matno}, {"on", figure(was, &Row::num)}, {"op", figure(was, &Row::price)},
                     {"om", figure(was, &Row::alMoney)}, {"nn", figure(is, &Row::num)}, {"np", figure(is, &Row::price)},
                     {"nm", figure(is, &Row::alMoney)}, {"note", note}});
    };
    db::Writes w(run);
    QList<std::pair<Key, Row>> written;
    QList<Key> posted;
    for (auto it = stand.cbegin(); it != stand.cend(); ++it) {
        if (const auto why = left.constFind(it.key().folded); why != left.cend()) {
            if (!why->isEmpty()) list(it.key(), *it, std::nullopt, *why);
            continue;
        }
        posted << it.key();
        const auto is = rows.constFind(it.key());
        if (is == rows.cend() || !is->exists) {
            // No document leaves it: a shop that audited them has none.
            w.add("delete from mat_kc where ord = :o", {{"o", it->id}});
            list(it.key(), *it, std::nullopt, QStringLiteral("没有单据留下此库存"));
            continue;
        }
        if (is->num == it->num && is->price == it->price && is->alMoney == it->alMoney) continue;
        checkRow(it.key(), *is);
        written << std::pair(it.key(), Row{.num = is->num, .price = is->price, .alMoney = is->alMoney, .exists = true, .id = it->id});
        list(it.key(), *it, *is, QString());
    }
    writeRows(w, written);
    for (auto it = costs.cbegin(); it != costs.cend(); ++it) writeLineAmounts(w, *it.key(), *it);
    w.send();
    // The records of the posted rows. The upgrade drops every one and files what the moves leave
    // now. Otherwise those of counted moves that changed go and are filed anew, as do those a
    // closed period does not hold and no counted move left; a closed period's stand, as its
    // carry-over holds them.
    const Records had = posted.isEmpty() ? Records{} : readRecords(run, posted);
    QList<qint64> dropLines;
    QStringList heads;
    if (upgrade && !posted.isEmpty()) {
        db::Params p;
        const KeysMatch k = keysMatch(posted, "m.storeno", "d.Matno", "rr", p);
        db::Rows q = run.exec("select d.ord, m.lsh from Mat_KCTZdt d join Mat_KCTZmt m on m.lsh = d.lsh" + k.join + " where "
                                  + orTrue(k.where),
                              p);
        while (q.next()) {
            dropLines << q.value(0).toLongLong();
            heads << q.value(1).toString();
        }
        q.finish();
    }
    for (auto it = had.amount.cbegin(); !upgrade && it != had.amount.cend(); ++it) {
        const bool closed = periods.closed(it.key().section(u'\x1f', 2, 2), had.day.value(it.key()));
        const auto now = records.constFind(it.key());
        if (now == records.cend() ? !closed : (*now != *it || it->isZero())) dropLines << had.lines.value(it.key());
    }
    for (const qint64 ord : dropLines) run.execute("delete from Mat_KCTZdt where ord = :o", {{"o", ord}});
    if (!dropLines.isEmpty()) {
        heads << had.heads.values();
        heads.removeDuplicates();
        dropEmptyHeads(run, heads);
    }
    for (const Step* s : counted) {
        if (left.contains(s->row.folded)) continue;
        const QString rk = recordKey(QLatin1String(s->p->table->name), s->p->lsh, s->row);
        const Fixed amount = records.value(rk);
        if (amount.isZero() || (!upgrade && had.amount.value(rk) == amount)) continue;
        records.remove(rk);   // once per document and row
        fileRecord(run, *s, amount, prices.value(rk));
    }
}

void repostEveryRow() { repostRows(Runner(), true); }

// Whether a carry-over of the warehouse to `end` (after the one ending on `after`, when valid),
// its lines those of `lsh`, starts its rows anywhere but where they stand: a move dated after it
// was audited before one it closes, or it closes a line at or below nothing in count or worth,
// whose price is then not the average the row had.
bool startsElsewhere(const Runner& run, const QString& store, const QDate& after, const QDate& end, const QString& lsh)
{
    QStringList arms, later;
    for (const LineTable* t : postingTables())
        for (const QString& side : isTransfer(*t) ? QStringList{"storeno", "storeRno"} : QStringList{"storeno"}) {
            arms << QStringLiteral("select h.auditno a, h.orderdate d from %1 h where h.flag = '1' and h.%2 = :s%3")
                        .arg(QLatin1String(t->head), side, after.isValid() ? QStringLiteral(" and h.orderdate > :after") : QString());
            later << QStringLiteral("select 1 from %1 l join %2 h on h.lsh = l.lsh where h.flag = '1' and h.%3 = :s "
                                    "and h.orderdate > :e and l.Matno = d.MatNo")
                         .arg(QLatin1String(t->name), QLatin1String(t->head), side);
        }
    // A line whose goods nothing moves after it starts nothing.
    if (run.scalar("select count(*) from Mat_JZDT d where d.lsh = :l and (d.num <= 0 or d.almoney < 0) and exists ("
                       + later.join(" union all ") + ")",
                   {{"l", lsh}, {"s", store}, {"e", end}})
            .toInt()
        > 0)
        return true;
    db::Params p{{"s", store}, {"e", end}};
    if (after.isValid()) p.insert("after", after);
    db::Rows q = run.exec("select max(case when x.d <= :e then x.a end), min(case when x.d > :e then x.a end) from ("
                              + arms.join(" union all ") + ") x",
                          p);
    bool interleaved = false;
    if (q.next() && !q.value(0).isNull() && !q.value(1).isNull()) interleaved = q.value(0).toLongLong() > q.value(1).toLongLong();
    q.finish();
    return interleaved;
}

[[maybe_unused]] const bool repostHandedIn = (schema::stockRepostBy(&repostEveryRow), true);

} // namespace

} // namespace proc::posting

namespace proc {
QString takeUnAuditRefusal() { return std::exchange(posting::lastRefusal, QString()); }
void repostFromCarryOvers(const db::On& on) { posting::repostRows(on, false); }
bool carryOverStartsElsewhere(const db::On& on, const QString& store, const QDate& after, const QDate& end, const QString& lsh)
{
    return posting::startsElsewhere(on, store, after, end, lsh);
}
}
