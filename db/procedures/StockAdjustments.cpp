#include "db/procedures/StockPosting.h"
#include "db/schema/Schema.h"
#include "platform/db/RowList.h"
#include <QHash>
#include <algorithm>

// The stock value adjustments: made, taken back, filed under the documents that move a row.
namespace proc::posting {

// The opposite posting's adjustments taken out of the rows again.
void takeBack(QMap<Key, Row>& rows, const Adjustments& adj)
{
    for (auto it = adj.undone.cbegin(); it != adj.undone.cend(); ++it)
        if (rows.contains(it.key())) rows[it.key()].alMoney -= *it;
}

// The stock value adjustments of the documents: a header per warehouse and posting (Mat_KCTZmt:
// the document's number, line table and direction, dated as the document) and a line per goods
// item (Mat_KCTZdt: the amount added to the row, no quantity, and in price the row's price
// before the posting). The stock reports count them as profit and loss, so the documents still
// add up to mat_kc. Each posting takes back those filed under the document by its opposite
// posting (sllx the other direction), so an audit and the un-audit after it leave what was there.
// An un-audit's remainder comes from what moved after the document's audit (a sale at the cost
// it raised, an amount typed): it is filed under the last audited document that moves the row
// (unlsh/untable name the un-audited one, for the reader), whose recorded cost it corrects, and
// goes with that document's un-audit. Nothing else takes it back: a record's fate is its filer's,
// so that an audit does what a shop that audited the same documents in the same order would.
QString takenBackFrom(const QString& lsh, const QString& table, const QString& direction)
{
    return QStringLiteral("from Mat_KCTZdt d join Mat_KCTZmt m on m.lsh = d.lsh "
                          "where m.srclsh = %1 and m.srctable = %2 and m.sllx = %3")
        .arg(lsh, table, direction);
}

void takeBackRecord(Adjustments& adj, const QString& store, const QString& matno, Fixed amount, Fixed price,
                    const QString& flag, const QString& unlsh)
{
    const Key k = keyOf(store.trimmed(), matno.trimmed());
    adj.takenBack = true;
    if (amount.isZero()) entryOf(adj.base, k) = price;
    if (flag.trimmed() != QLatin1String("1")) return;
    entryOf(adj.undone, k) += amount;
    if (unlsh.trimmed().isEmpty()) entryOf(adj.undonePrice, k) = price;
}

void loadTakenBack(const Runner& run, const LineTable& t, const QString& lsh, int sign, Adjustments& adj)
{
    adj.reverse = sign != t.audit;
    // In the rows' order, so that each is taken behind the last.
    static const QString sql = "select m.storeno, d.Matno, d.almoney, d.price, m.flag, coalesce(m.unlsh, '') "
        + takenBackFrom(":l", ":t", ":d") + " order by m.storeno, d.Matno";
    // An audit that filled rows from empty left a record for each: read without a value each.
    if (db::Stepped::on(run)) {
        db::Stepped q(run, sql);
        q.bind(":l", lsh.trimmed()).bind(":t", QString::fromLatin1(t.name)).bind(":d", qint64(-sign));
        while (q.next()) takeBackRecord(adj, q.text(0), q.text(1), q.figure(2), q.figure(3), q.text(4), q.text(5));
        return;
    }
    db::Rows q = run.exec(sql, {{"l", lsh.trimmed()}, {"t", QString::fromLatin1(t.name)}, {"d", -sign}});
    while (q.next())
        takeBackRecord(adj, q.value(0).toString(), q.value(1).toString(), Fixed::fromVariant(q.value(2)),
                       Fixed::fromVariant(q.value(3)), q.value(4).toString(), q.value(5).toString());
    q.finish();
}

QString nextAuditNo()
{
    if (db::engine() == db::Engine::PostgreSQL) return QStringLiteral("nextval('mat_auditno')");
    // SQLite writes one transaction at a time: the largest number given so far, counted on.
    static const QString sql = [] {
        QStringList parts;
        for (const LineTable& t : kLineTables) parts << QStringLiteral("select max(auditno) n from %1").arg(QLatin1String(t.head));
        return "(select coalesce(max(n), 0) + 1 from (" + parts.join(" union all ") + ") a)";
    }();
    return sql;
}

void stampAudit(db::Writes& w, const LineTable& t, const QString& lsh)
{
    w.add(madeOnce("stampAudit " + QLatin1String(t.head),
                         [&] { return QStringLiteral("update %1 set auditno = %2 where lsh = :l").arg(QLatin1String(t.head), nextAuditNo()); }),
                {{"l", lsh.trimmed()}});
}

namespace {
// Whether the lines (alias a) of one document move a row: its pieces, or where the lines carry
// the amount, an amount without pieces (a revaluation of profit and loss lines).
QString movesRow(const LineTable& t, const QString& a)
{
    return t.lineAmounts ? QStringLiteral("(sum(%1.hsnum) <> 0 or sum(%1.almoney) <> 0)").arg(a)
                         : QStringLiteral("sum(%1.hsnum) <> 0").arg(a);
}

// Each line table the postings read, once (the sales notes' table serves two documents), and
// whether it is the transfer's, which moves a row on either of its warehouses.
template <class F>
void eachLineTable(F f)
{
    QSet<QString> seen;
    for (const LineTable& t : kLineTables) {
        if (seen.contains(QLatin1String(t.name))) continue;
        seen << QLatin1String(t.name);
        f(t, QLatin1String(t.procedure) == QLatin1String("p_matYK_updatekc"));
    }
}
}

std::optional<Carrier> carrierOf(const Runner& run, const LineTable& self, const QString& lsh, const Key& row,
                                 const QDate& after)
{
    static const QString sql = [] {
        QStringList parts;
        eachLineTable([&](const LineTable& t, bool transfer) {
            parts << QStringLiteral("select h.lsh, '%1' tbl, h.orderdate od, h.auditno an from %2 h where h.flag = '1' and ")
                             .arg(QLatin1String(t.name), QLatin1String(t.head))
                    + (transfer ? "(h.storeno = :s or h.storeRno = :s) and h.storeno <> h.storeRno" : "h.storeno = :s")
                    + " and h.lsh in (select d.lsh from " + QLatin1String(t.name)
                    + " d where d.Matno = :m group by d.lsh having " + movesRow(t, "d") + ")"
                    + QStringLiteral(" and not (h.lsh = :x and '%1' = :xt)").arg(QLatin1String(t.name))
                    + " and h.orderdate > :after";
        });
        // Audited before audits were numbered: earlier than any numbered one, the later document
        // date taken as the later audit.
        return "select lsh, tbl, od from (" + parts.join(" union all ")
            + ") c order by case when an is null then 0 else 1 end desc, an desc, od desc, lsh desc limit 1";
    }();
    db::Rows q = run.exec(sql, {{"s", row.store}, {"m", row.matno}, {"x", lsh.trimmed()},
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

// carrierOf() for many rows at once: the rows (folded keys) some audited document other than
// this one moves, dated after `after`. Each row stops at the first such document, found through
// the lines of its goods (their sum within one document through the index of goods and
// document): the cost follows the rows asked, not the documents that ever moved them.
namespace {
// Of the keys, those whose warehouse some audited document other than this one, dated after
// `after`, moves stock in at all: asked per warehouse through the audited headers' index, so
// that a warehouse no other audited document names asks nothing per row.
QList<Key> inBusyStores(const Runner& run, const LineTable& self, const QString& lsh, const QList<Key>& keys,
                        const QDate& after)
{
    QStringList stores;
    for (const Key& k : keys)
        if (!stores.contains(k.store, Qt::CaseInsensitive)) stores << k.store;
    const QString sql = madeOnce("busyStores", [] {
        QStringList arms;
        eachLineTable([&](const LineTable& t, bool transfer) {
            for (const QString& side : transfer ? QStringList{"storeno", "storeRno"} : QStringList{"storeno"})
                arms << QStringLiteral("exists (select 1 from %1 h where h.flag = '1' and h.%2 = s.c0 and h.orderdate > :after")
                                .arg(QLatin1String(t.head), side)
                        + (transfer ? " and h.storeno <> h.storeRno" : "")
                        + QStringLiteral(" and not (h.lsh = :x and '%1' = :xt))").arg(QLatin1String(t.name));
        });
        return "select s.c0 from " + db::rowListTable(":stores", 1) + " s where " + arms.join(" or ");
    });
    QList<QStringList> list;
    for (const QString& st : stores) list << QStringList{st};
    QStringList busy;
    db::Rows q = run.exec(sql, {{"stores", db::rowList(list)}, {"x", lsh.trimmed()}, {"xt", QString::fromLatin1(self.name)},
                                {"after", db::dateText(after.isValid() ? after : QDate(1900, 1, 1))}});
    while (q.next()) busy << q.value(0).toString();
    q.finish();
    if (busy.size() == stores.size()) return keys;
    QList<Key> out;
    for (const Key& k : keys)
        if (busy.contains(k.store, Qt::CaseInsensitive)) out << k;
    return out;
}
}

QSet<QString> carriedKeys(const Runner& run, const LineTable& self, const QString& lsh, const QList<Key>& given,
                          const QDate& after)
{
    QSet<QString> out;
    if (given.isEmpty()) return out;
    const QList<Key> keys = inBusyStores(run, self, lsh, given, after);
    if (keys.isEmpty()) return out;
    const QString sql = madeOnce("carriedKeys", [] {
        QStringList moved;
        // PostgreSQL would hash every line of every audited document once instead of asking per
        // row; an offset keeps each question a look-up of the row's lines.
        const QString probed = db::engine() == db::Engine::PostgreSQL ? QStringLiteral(" offset 0") : QString();
        eachLineTable([&](const LineTable& t, bool transfer) {
            // The document's side of each of its goods that moves the row.
            const QStringList sides = transfer ? QStringList{"storeno", "storeRno"} : QStringList{"storeno"};
            for (const QString& side : sides)
                moved << QStringLiteral("exists (select 1 from %1 d join %2 h on h.lsh = d.lsh where d.Matno = k.km "
                                        "and h.%3 = k.ks and h.flag = '1'")
                                 .arg(QLatin1String(t.name), QLatin1String(t.head), side)
                        + (transfer ? " and h.storeno <> h.storeRno" : "")
                        + QStringLiteral(" and not (h.lsh = :x and '%1' = :xt)").arg(QLatin1String(t.name))
                        + " and h.orderdate > :after and exists (select 1 from " + QLatin1String(t.name)
                        + " e where e.Matno = d.Matno and e.lsh = d.lsh group by e.lsh having " + movesRow(t, "e") + ")" + probed + ")";
        });
        return "select k.ks, k.km from (select distinct " + db::listCode("v.c0") + " ks, " + db::listCode("v.c1")
            + " km from " + db::rowListTable(":rows", 2) + " v) k where " + moved.join(" or ");
    });
    db::Rows q = run.exec(sql, {{"rows", keyList(keys)}, {"x", lsh.trimmed()}, {"xt", QString::fromLatin1(self.name)},
                                {"after", db::dateText(after.isValid() ? after : QDate(1900, 1, 1))}});
    while (q.next()) out << keyOf(q.value(0).toString().trimmed(), q.value(1).toString().trimmed()).folded;
    q.finish();
    return out;
}

const QSet<QString>& movingKeys(const Runner& run, const LineTable& self, const QString& lsh, const QList<Key>& keys,
                                Moving& known)
{
    QList<Key> ask;
    for (const Key& k : keys)
        if (!known.asked.contains(k.folded)) {
            known.asked << k.folded;
            ask << k;
        }
    if (!ask.isEmpty()) known.found += carriedKeys(run, self, lsh, ask, {});
    return known.found;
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

bool recordAdjustments(const Runner& run, const LineTable& t, const QString& lsh, int sign, const Adjustments& adj)
{
    const db::Params src{{"l", lsh.trimmed()}, {"t", QString::fromLatin1(t.name)}, {"d", -sign}};
    if (adj.takenBack) {
        run.execute("delete from Mat_KCTZdt where lsh in (select lsh from Mat_KCTZmt where srclsh = :l and srctable = :t "
                    "and sllx = :d)", src);
        run.execute("delete from Mat_KCTZmt where srclsh = :l and srctable = :t and sllx = :d", src);
    }
    struct Record {
        QString store, srclsh;
        const LineTable* src;
        int sllx;
        QString unlsh, untable;
        QVariant day;
        QString matno;
        Fixed amount, price;
    };
    const auto write = [&](const Record& r) {
        const QString own = freeNumber(run, r.srclsh, *r.src, r.store, r.sllx);
        run.execute("insert into Mat_KCTZmt(lsh, orderdate, storeno, flag, srclsh, srctable, sllx, unlsh, untable) "
                    "values(:o, :day, :s, '1', :l, :t, :d, :u, :ut)",
                    {{"o", own}, {"day", r.day}, {"s", r.store}, {"l", r.srclsh}, {"t", QString::fromLatin1(r.src->name)},
                     {"d", r.sllx}, {"u", r.unlsh}, {"ut", r.untable}});
        run.execute("insert into Mat_KCTZdt(lsh, Matno, hsnum, num, price, almoney, zkMoney, flag) "
                    "values(:o, :m, 0, 0, :p, :a, 0, '1')",
                    {{"o", own}, {"m", r.matno}, {"p", r.price.toVariant()}, {"a", r.amount.toVariant()}});
    };
    const QString self = lsh.trimmed();
    if (adj.prior.isEmpty() && adj.carried.isEmpty()) return false;
    const QVariant day = run.scalar(QStringLiteral("select orderdate from %1 where lsh = :l").arg(t.head), {{"l", self}});
    // The rows some audited document still moves, found at once: only those are looked at one by one.
    QList<Key> toFile = adj.carried.keys();
    if (adj.reverse)
        for (auto it = adj.prior.cbegin(); it != adj.prior.cend(); ++it)
            if (!adj.made.value(it.key()).isZero()) toFile << it.key();
    const QSet<QString> moving = movingKeys(run, t, lsh, toFile, adj.moving);
    // Filed under the audited document that moves the row; false when there is none.
    const auto fileUnderCarrier = [&](const Key& k, Fixed amount, Fixed price) {
        if (!moving.contains(k.folded)) return false;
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
        write({.store = k.store, .srclsh = c->lsh, .src = c->table, .sllx = c->table->audit, .unlsh = self, .untable = QString::fromLatin1(t.name),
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
        QList<QStringList> list;
        for (const auto& [matno, line] : *it) {
            db::checkFigure(line.first);
            db::checkFigure(line.second);
            list << QStringList{matno, line.second.toString(4), line.first.toString(4)};
        }
        run.execute("insert into Mat_KCTZdt(lsh, Matno, hsnum, num, price, almoney, flag) select :o, v.c0, 0, 0, "
                    "cast(v.c1 as numeric), cast(v.c2 as numeric), '1' from " + db::rowListTable(":rows", 3) + " v",
                    {{"o", own}, {"rows", db::rowList(list)}});
    }
    return !byStore.isEmpty();
}

namespace {
// The records of some rows (bound into p), for a CTE.
QString recordsSql(const QList<Key>& keys, db::Params& p)
{
    const KeysMatch k = keysMatch(keys, "m.storeno", "d.Matno", "rows", p);
    return "select m.lsh, m.flag, m.srclsh, m.srctable, m.storeno, d.Matno, d.almoney, lower(m.srctable) st "
           "from Mat_KCTZdt d join Mat_KCTZmt m on m.lsh = d.lsh" + k.join + " where " + orTrue(k.where);
}
}

namespace {
// Each line table a record's filer may be in, with the side of its header that moves a row (a
// transfer's two): the table, that side's column, whether it is the transfer's.
template <class F>
void eachFilerSide(F f)
{
    eachLineTable([&](const LineTable& each, bool transfer) {
        for (const QString& store : transfer ? QStringList{"h.storeno", "h.storeRno"} : QStringList{"h.storeno"})
            f(each, store, transfer);
    });
}
}

// Whether any of the warehouses holds a record that may outlast every document moving its row
// (schema::looseAdjustment): the others go with their filer's un-audit, which moves the row, so a
// row holding none of these is moved by an audited document or holds nothing. Most warehouses
// hold none, and then nothing is looked up per row. No row lock orders what makes such a record
// (a held document's delete): asked before the rows are locked, the answer is as sound as after.
bool holdsLooseRecords(const Runner& run, QStringList stores)
{
    stores.removeDuplicates();
    if (stores.size() > 2) return true;
    static const QString sql = "select count(*) from (select 1 from Mat_KCTZmt where storeno in (:a, :b) and "
        + schema::looseAdjustment() + " limit 1) x";
    return run.scalar(sql, {{"a", stores.first()}, {"b", stores.last()}}).toInt() > 0;
}

// After an un-audit that leaves no audited document moving a row, nothing adjusts the row: its
// records go (those counted add up to nothing then; held ones wait for no audit), so that a
// document audited alone later gives what its lines give.
void dropUnmoved(const Runner& run, const LineTable& t, const QString& lsh, const QList<Key>& moved, Moving& known,
                 bool loose)
{
    // A row another audited document is known to move keeps its records: it is not looked at.
    QList<Key> keys;
    for (const Key& k : moved)
        if (!known.found.contains(k.folded)) keys << k;
    if (keys.isEmpty() || !loose) return;
    // Rows with records whose counted ones add up to nothing and none of whose records is filed
    // under an audited document (this one aside) that still moves the row, found by one
    // statement: most rows have no record at all, or records their filer still moves, and no
    // record is read out for them.
    db::Params p{{"x", lsh.trimmed()}, {"xt", QString::fromLatin1(t.name)}, {"after", db::dateText(QDate(1900, 1, 1))}};
    const QString records = recordsSql(keys, p);
    // The records of a row (by alias a) whose counted ones add up to nothing.
    const auto unmovedOf = [](const QString& a) {
        return db::dialect::figureTotal("case when " + a + ".flag = '1' then coalesce(" + a + ".almoney, 0) else 0 end") + " = 0";
    };
    QString cleared;
    if (db::engine() == db::Engine::SQLite) {
        // Each filer's head asked once (few documents file the records of a posting's rows), then
        // each record's goods through the index of goods and document: SQLite grouping and joining
        // every filer's lines costs more.
        QStringList live, moves;
        eachLineTable([&](const LineTable& each, bool transfer) {
            const QString name = QLatin1String(each.name);
            live << QStringLiteral("select f.srclsh, f.st, f.storeno, h.lsh hl from f join %1 h on h.lsh = f.srclsh and %2 "
                                   "where f.st = '%3' and h.flag = '1' and not (h.lsh = :x and '%4' = :xt) "
                                   "and h.orderdate > :after%5")
                        .arg(QLatin1String(each.head),
                             transfer ? QStringLiteral("(h.storeno = f.storeno or h.storeRno = f.storeno)")
                                      : QStringLiteral("h.storeno = f.storeno"),
                             name.toLower(), name, transfer ? QStringLiteral(" and h.storeno <> h.storeRno") : QString());
            moves << QStringLiteral("(l.st = '%2' and exists (select 1 from %1 e where e.Matno = r.Matno "
                                    "and e.lsh = l.hl group by e.lsh having %3))")
                         .arg(name, name.toLower(), movesRow(each, "e"));
        });
        // u: the rows with a record no live filer moves. Mostly none: then nothing is grouped.
        const QString moved = "exists (select 1 from l where l.srclsh = r.srclsh and l.st = r.st and l.storeno = r.storeno "
                              "and (" + moves.join(" or ") + "))";
        cleared = "with r as materialized (" + records + "), f as materialized (select distinct srclsh, st, storeno from r), "
                  "l as materialized (" + live.join(" union all ") + "), u as materialized (select r.storeno, r.Matno from r "
                  "where not " + moved + ") select 2, r.storeno, r.Matno, null, null, null, null from r where exists "
                  "(select 1 from u where u.storeno = r.storeno and u.Matno = r.Matno) group by r.storeno, r.Matno having "
            + unmovedOf("r") + " and max(case when " + moved + " then 1 else 0 end) = 0";
    } else {
        // What each filer moves is its goods summed once per document. Codes are grouped and
        // matched folded, as plain bytes: sorting and hashing them as citext costs more.
        const auto folded = [](const QString& c) { return "lower(cast(" + c + " as text)) collate \"C\""; };
        QStringList moved;
        eachFilerSide([&](const LineTable& each, const QString& store, bool transfer) {
            const QString name = QLatin1String(each.name);
            moved << QStringLiteral("select %5 l, '%4' st, %6 s, %7 g from %2 h join %1 e on e.lsh = h.lsh "
                                    "where h.lsh in (select f.srclsh from f where f.st = '%4') and h.flag = '1' "
                                    "and not (h.lsh = :x and '%1' = :xt) and h.orderdate > :after%3 "
                                    "group by 1, 3, 4 having %8")
                         .arg(name, QLatin1String(each.head),
                              transfer ? QStringLiteral(" and h.storeno <> h.storeRno") : QString(), name.toLower(),
                              folded("h.lsh"), folded(store), folded("e.Matno"), movesRow(each, "e"));
        });
        // f: each filer once, so that its header is matched once, not against every record.
        cleared = "with r as materialized (" + records + "), f as materialized (select distinct srclsh, st from r), "
                  "w as materialized (" + moved.join(" union all ")
            + "), k as materialized (select r.*, " + folded("r.srclsh") + " kl, " + folded("r.storeno") + " ks, "
            + folded("r.Matno") + " km from r) select 2, min(k.storeno), min(k.Matno), null, null, null, null from k "
              "left join w on w.l = k.kl and w.st = k.st and w.s = k.ks and w.g = k.km group by k.ks, k.km having "
            + unmovedOf("k") + " and count(w.l) = 0";
    }
    // On the server the statement is planned once for its connection: planning its many arms
    // anew at each un-audit (a plan for the values given, the server's choice for the first
    // runs of a statement) cost more than running it. Set for this statement alone, then as it was.
    QString plans;
    if (db::engine() == db::Engine::PostgreSQL)
        plans = run.scalar("select current_setting('plan_cache_mode') || left(set_config('plan_cache_mode', "
                           "'force_generic_plan', true), 0)").toString();
    db::Rows q = run.exec(cleared, p);
    QList<Key> rest;
    {
        // Most un-audits find no row: the keys are indexed only once one comes back.
        QHash<QString, const Key*> asked;
        while (q.next()) {
            if (asked.isEmpty())
                for (const Key& key : keys) asked.insert(key.folded, &key);
            const Key found = keyOf(q.value(1).toString().trimmed(), q.value(2).toString().trimmed());
            const Key* key = asked.value(found.folded);
            rest << (key ? *key : found);
        }
        q.finish();
    }
    if (!plans.isEmpty()) run.scalar("select set_config('plan_cache_mode', :m, true)", {{"m", plans}});
    if (rest.isEmpty()) return;
    const QSet<QString>& carried = movingKeys(run, t, lsh, rest, known);
    QList<Key> drop;
    for (const Key& key : rest)
        if (!carried.contains(key.folded)) drop << key;
    if (drop.isEmpty()) return;
    db::Params droppedRows;
    const KeysMatch d = keysMatch(drop, "m.storeno", "d.Matno", "rows", droppedRows);
    const QString joined = d.join + " where " + orTrue(d.where);
    QStringList heads;
    db::Rows h = run.exec("select distinct m.lsh from Mat_KCTZdt d join Mat_KCTZmt m on m.lsh = d.lsh" + joined, droppedRows);
    while (h.next()) heads << h.value(0).toString();
    h.finish();
    run.execute("delete from Mat_KCTZdt where ord in (select d.ord from Mat_KCTZdt d join Mat_KCTZmt m on m.lsh = d.lsh"
                    + joined + ")",
                droppedRows);
    // Headers are dropped only once empty: the records of the other rows stand as they were.
    dropEmptyHeads(run, heads);
}

void dropEmptyHeads(const Runner& run, const QStringList& heads)
{
    if (heads.isEmpty()) return;
    QList<QStringList> list;
    for (const QString& h : heads) list << QStringList{h};
    run.execute("delete from Mat_KCTZmt where lsh in (select " + db::listCode("v.c0") + " from "
                    + db::rowListTable(":rows", 1) + " v) and not exists (select 1 from Mat_KCTZdt d where d.lsh = Mat_KCTZmt.lsh)",
                {{"rows", db::rowList(list)}});
}

} // namespace proc::posting

namespace proc {

using posting::kLineTables;
using posting::LineTable;

QList<db::Stmt> adjustmentsOnDelete(const QString& lineTable, const QString& lsh)
{
    const LineTable* table = nullptr;
    for (const LineTable& t : kLineTables)
        if (lineTable.trimmed().compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0) table = &t;
    if (!table) return {};
    const db::Params src{{"l", lsh.trimmed()}, {"t", QString::fromLatin1(table->name)}};
    const QString own = "select lsh from Mat_KCTZmt where srclsh = :l and srctable = :t";
    const QString renamed = "'TZ-' || " + db::dialect::castText("Mat_KCTZmt.ord");
    // Its remainders counted under documents still audited become theirs.
    return {{.sql = "update Mat_KCTZmt set unlsh = '', untable = '' where unlsh = :l and untable = :t", .params = src},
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

} // namespace proc
