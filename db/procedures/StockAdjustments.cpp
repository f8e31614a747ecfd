#include "db/procedures/StockPosting.h"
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

bool changesAdjustments(const Adjustments& adj)
{
    return adj.takenBack || !adj.carriedLeft.isEmpty() || !adj.carriedBack.isEmpty()
        || !adj.toHold.isEmpty() || !adj.toRefile.isEmpty() || !adj.prior.isEmpty() || !adj.carried.isEmpty();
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
    db::Rows q = run.exec(sql, p);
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

void stampAudit(const Runner& run, const LineTable& t, const QString& lsh)
{
    run.execute(madeOnce("stampAudit " + QLatin1String(t.head),
                         [&] { return QStringLiteral("update %1 set auditno = %2 where lsh = :l").arg(QLatin1String(t.head), nextAuditNo()); }),
                {{"l", lsh.trimmed()}});
}

namespace {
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
                    + " d where d.Matno = :m group by d.lsh having sum(d.hsnum) <> 0)"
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
QSet<QString> carriedKeys(const Runner& run, const LineTable& self, const QString& lsh, const QList<Key>& keys,
                          const QDate& after)
{
    QSet<QString> out;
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
                        + " and h.orderdate > :after and (select sum(e.hsnum) from " + QLatin1String(t.name)
                        + " e where e.Matno = d.Matno and e.lsh = d.lsh) <> 0" + probed + ")";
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
    // The rows some audited document still moves, found at once: only those are looked at one by one.
    QList<Key> toFile = adj.carried.keys();
    if (adj.reverse)
        for (auto it = adj.prior.cbegin(); it != adj.prior.cend(); ++it)
            if (!adj.made.value(it.key()).isZero()) toFile << it.key();
    const QSet<QString> moving = carriedKeys(run, t, lsh, toFile, {});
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
}

namespace {
// Each line table a record's filer may be in, with the side of its header that moves a row (a
// transfer's two): the table, that side's column, the header table, whether it is the transfer's.
template <class F>
void eachFilerSide(F f)
{
    eachLineTable([&](const LineTable& each, bool transfer) {
        for (const QString& store : transfer ? QStringList{"h.storeno", "h.storeRno"} : QStringList{"h.storeno"})
            f(QString(QLatin1String(each.name)), store, each.head, transfer);
    });
}
}

// After an un-audit that leaves no audited document moving a row, nothing adjusts the row: its
// records go (those counted add up to nothing then; held ones wait for no audit), so that a
// document audited alone later gives what its lines give.
void dropUnmoved(const Runner& run, const LineTable& t, const QString& lsh, const QList<Key>& keys,
                 const std::function<void()>& beforeChange, std::optional<AdjustmentsKept>* standing)
{
    if (keys.isEmpty()) return;
    // Rows with records whose counted ones add up to nothing and none of whose records is filed
    // under an audited document (this one aside) that still moves the row, found by one
    // statement: most rows have no record at all, or records their filer still moves, and no
    // record is read out for them. The same statement tells the records as adjustmentsKept()
    // does: the posting keeps them so when none goes, and they are looked up once.
    db::Params p{{"x", lsh.trimmed()}, {"xt", QString::fromLatin1(t.name)}, {"after", db::dateText(QDate(1900, 1, 1))}};
    const QString records = keptRecordsSql(keys, p);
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
            moves << QStringLiteral("(l.st = '%2' and (select sum(e.hsnum) from %1 e where e.Matno = r.Matno "
                                    "and e.lsh = l.hl) <> 0)")
                         .arg(name, name.toLower());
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
        eachFilerSide([&](const QString& name, const QString& store, const char* head, bool transfer) {
            moved << QStringLiteral("select %5 l, '%4' st, %6 s, %7 g from %2 h join %1 e on e.lsh = h.lsh "
                                    "where h.lsh in (select f.srclsh from f where f.st = '%4') and h.flag = '1' "
                                    "and not (h.lsh = :x and '%1' = :xt) and h.orderdate > :after%3 "
                                    "group by 1, 3, 4 having sum(e.hsnum) <> 0")
                         .arg(name, QLatin1String(head),
                              transfer ? QStringLiteral(" and h.storeno <> h.storeRno") : QString(), name.toLower(),
                              folded("h.lsh"), folded(store), folded("e.Matno"));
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
    db::Rows q = run.exec(cleared + " union all " + keptRecordsArms(), p);
    QList<Key> rest;
    AdjustmentsKept now;
    {
        QHash<QString, const Key*> asked;
        for (const Key& key : keys) asked.insert(key.folded, &key);
        while (q.next()) {
            if (readKept(q, now)) continue;
            const Key found = keyOf(q.value(1).toString().trimmed(), q.value(2).toString().trimmed());
            const Key* key = asked.value(found.folded);
            rest << (key ? *key : found);
        }
        q.finish();
    }
    if (!plans.isEmpty()) run.scalar("select set_config('plan_cache_mode', :m, true)", {{"m", plans}});
    keptRead(now);
    if (standing) *standing = now;
    if (rest.isEmpty()) return;
    const QSet<QString> carried = carriedKeys(run, t, lsh, rest, {});
    QList<Key> drop;
    for (const Key& key : rest)
        if (!carried.contains(key.folded)) drop << key;
    if (drop.isEmpty()) return;
    if (standing) standing->reset();
    beforeChange();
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

void putAdjustments(const Runner& run, const QStringList& records)
{
    if (records.isEmpty()) return;
    QList<QStringList> heads, lines;
    QSet<QString> seen;
    for (const QString& r : records) {
        const QStringList f = r.split(QChar(0x1f));
        if (!seen.contains(f[0].toCaseFolded())) {
            seen << f[0].toCaseFolded();
            heads << QStringList{f[0], f[1], f[2], f[3], f[4], f[5], QString::number(f[6].toInt()), f[7], f[8]};
        }
        QStringList line{f[0], f[9]};
        for (int c = 10; c <= 14; ++c) line << Fixed::fromString(f[c]).toString(4);
        line << f[15];
        lines << line;
    }
    run.execute("insert into Mat_KCTZmt(lsh, orderdate, storeno, flag, srclsh, srctable, sllx, unlsh, untable) "
                "select v.c0, " + db::listDate("v.c1") + ", v.c2, v.c3, v.c4, v.c5, cast(v.c6 as integer), v.c7, v.c8 from "
                    + db::rowListTable(":rows", 9) + " v where not exists (select 1 from Mat_KCTZmt x where x.lsh = "
                    + db::listCode("v.c0") + ")",
                {{"rows", db::rowList(heads)}});
    run.execute("insert into Mat_KCTZdt(lsh, Matno, hsnum, num, price, almoney, zkMoney, flag) select v.c0, v.c1, "
                "cast(v.c2 as numeric), cast(v.c3 as numeric), cast(v.c4 as numeric), cast(v.c5 as numeric), "
                "cast(v.c6 as numeric), v.c7 from " + db::rowListTable(":rows", 8) + " v order by v.n",
                {{"rows", db::rowList(lines)}});
}

// The adjustments of some stock rows, a text per line with its header; with digest, also
// adjustmentsKept()'s digest of them from the same statement.
QList<Adjusted> readAdjustments(const Runner& run, const QList<Key>& keys, QString* digest)
{
    QList<Adjusted> out;
    if (keys.isEmpty()) return out;
    db::Params p;
    static const QString columns = "r.lsh, r.orderdate, r.storeno, r.flag, r.srclsh, r.srctable, r.sllx, r.unlsh, "
                                   "r.untable, r.Matno, r.hsnum, r.num, r.price, r.almoney, r.zkMoney, r.dflag";
    QString sql = "with r as " + QString(digest ? "materialized " : "") + "(" + keptRecordsSql(keys, p) + ") select 1, "
        + columns + " from r";
    if (digest)
        sql += " union all select 0, (select " + keptRecordsDigest() + " from r)" + QString(", null").repeated(15);
    db::Rows q = run.exec(sql, p);
    // Most records of a posting share their date: read once.
    QString dayRead, dayText;
    QStringList f;
    f.reserve(16);
    while (q.next()) {
        if (q.value(0).toInt() == 0) {
            *digest = q.value(1).toString();
            continue;
        }
        f.clear();
        Adjusted r;
        for (int c = 0; c < 16; ++c) {
            const int col = c + 1;
            if (c >= 10 && c <= 14) {
                const Fixed v = Fixed::fromVariant(q.value(col));
                if (c == 13) r.almoney = v;
                f << v.toString();
            } else if (c == 1) {
                const QVariant day = q.value(col);
                if (day.isNull()) {
                    f << QString();
                    continue;
                }
                if (const QString raw = day.toString(); raw != dayRead || dayText.isNull()) {
                    dayRead = raw;
                    dayText = db::dateText(db::toDate(day));
                }
                f << dayText;
            } else {
                f << q.value(col).toString().trimmed();
            }
        }
        r.key = keyOf(f[2], f[9]);
        r.counted = f[3] == QLatin1String("1");
        r.src = f[4];
        r.srcTable = f[5];
        r.text = f.join(QChar(0x1f));
        out << std::move(r);
    }
    q.finish();
    return out;
}

QStringList textsOf(const QList<Adjusted>& records)
{
    QStringList out;
    out.reserve(records.size());
    for (const Adjusted& r : records) out << r.text;
    std::sort(out.begin(), out.end());
    return out;
}

QStringList adjustmentsOf(const Runner& run, const QList<Key>& keys, QString* digest)
{
    return textsOf(readAdjustments(run, keys, digest));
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

} // namespace proc
