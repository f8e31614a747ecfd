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
// before the move). What a move leaves in an emptied row, or below nothing, is taken out there,
// so that the documents still add up to mat_kc in the stock reports. They follow from the moves
// alone: the un-audit drops the document's and writes anew those of the moves it posts again.
// An older version's records of an un-audit, filed under the document, its next audit takes back.
QString takenBackFrom(const QString& lsh, const QString& table, const QString& direction)
{
    return QStringLiteral("from Mat_KCTZdt d join Mat_KCTZmt m on m.lsh = d.lsh "
                          "where m.srclsh = %1 and m.srctable = %2 and m.sllx = %3")
        .arg(lsh, table, direction);
}

// An older version's record: what it counted goes back out; its price and the un-audit that
// left it decide nothing.
void takeBackRecord(Adjustments& adj, const QString& store, const QString& matno, Fixed amount, Fixed,
                    const QString& flag, const QString&)
{
    const Key k = keyOf(store.trimmed(), matno.trimmed());
    adj.takenBack = true;
    if (flag.trimmed() != QLatin1String("1")) return;
    entryOf(adj.undone, k) += amount;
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

// The records of an audit: what its moves left beyond nothing, per row, under the document.
void recordAdjustments(const Runner& run, const LineTable& t, const QString& lsh, int sign, const Adjustments& adj)
{
    const db::Params src{{"l", lsh.trimmed()}, {"t", QString::fromLatin1(t.name)}, {"d", -sign}};
    if (adj.takenBack) {
        run.execute("delete from Mat_KCTZdt where lsh in (select lsh from Mat_KCTZmt where srclsh = :l and srctable = :t "
                    "and sllx = :d)", src);
        run.execute("delete from Mat_KCTZmt where srclsh = :l and srctable = :t and sllx = :d", src);
    }
    const QString self = lsh.trimmed();
    QMap<QString, QList<std::pair<QString, std::pair<Fixed, Fixed>>>> byStore;
    for (auto it = adj.prior.cbegin(); it != adj.prior.cend(); ++it) {
        const Fixed made = adj.made.value(it.key());
        if (!made.isZero()) byStore[it.key().store] << std::pair(it.key().matno, std::pair(made, *it));
    }
    if (byStore.isEmpty()) return;
    const QVariant day = run.scalar(QStringLiteral("select orderdate from %1 where lsh = :l").arg(t.head), {{"l", self}});
    // A header per warehouse.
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
    // An un-audited document holds none; an older version's go with it.
    const db::Params src{{"l", lsh.trimmed()}, {"t", QString::fromLatin1(table->name)}};
    return {{.sql = "delete from Mat_KCTZdt where lsh in (select lsh from Mat_KCTZmt where srclsh = :l and srctable = :t)",
             .params = src},
            {.sql = "delete from Mat_KCTZmt where srclsh = :l and srctable = :t", .params = src}};
}

} // namespace proc
