/*
 * Turns a ledger's sources into one SQL statement, a select per source joined by UNION ALL, and
 * reads the result into summary or detail rows. Both entry points go through branches and rowsOf,
 * so the same filters, figure expressions and balance expression feed the totals and the single
 * movements. The balance before the period comes from a separate run over the earlier rows. Result
 * columns are read by position, so the select lists and the readers' indexes have to change
 * together.
 */
#include "families/ledger/Ledger.h"
#include "platform/db/Db.h"
#include <QSet>
#include <QSqlRecord>
#include <algorithm>

namespace ledger {

namespace {

enum class Range { Period, Before };

// The rows of one source that fall in the range, with the caller's condition.
SqlFragment rowsOf(const Source& s, const Period& p, Range range, const SourceCondition& condition)
{
    // The source's own filter comes first and each further test narrows it. Before is strict while
    // Period includes its start, so no row counts twice: with a start of 1 March, 28 February
    // belongs to the opening and 1 March to the movements.
    SqlFragment f(s.where);
    const QString day = "date(" + s.date + ")";
    if (range == Range::Before) {
        // One parameter map holds the values of the whole statement, so the name is made unique to
        // keep clear of the other sources' names and the caller's. Before needs a valid start
        // date, which both callers check first.
        const QString n = SqlFragment::unique("lg_before");
        f &= SqlFragment(day + " < :" + n, {{n, db::dateText(p.from)}});
    } else {
        if (p.from.isValid()) {
            const QString n = SqlFragment::unique("lg_from");
            f &= SqlFragment(day + " >= :" + n, {{n, db::dateText(p.from)}});
        }
        if (p.to.isValid()) {
            const QString n = SqlFragment::unique("lg_to");
            f &= SqlFragment(day + " <= :" + n, {{n, db::dateText(p.to)}});
        }
    }
    if (condition) f &= condition(s);
    return f;
}

QString figureExpr(const Source& s, const QString& figure)
{
    const QString e = s.figures.value(figure);
    // A source that lacks the figure adds 0. The column has to stay, because UNION ALL needs the
    // same number of columns from each select.
    return e.isEmpty() ? QStringLiteral("0") : e;
}

// One select per source, figures in the ledger's order; `head` are the leading columns.
struct Branches {
    QStringList selects;
    db::Params params;
};

Branches branches(const Ledger& l, const QList<Source>& sources, const Period& p, Range range,
                  const SourceCondition& condition, const std::function<QString(const Source&)>& head)
{
    Branches b;
    for (const Source& s : sources) {
        const SqlFragment where = rowsOf(s, p, range, condition);
        QStringList cols{head(s)};
        // Aliases follow the figure's position, not its name: with two figures each select ends in
        // f0, f1, bal, and figureColumns gives the same names to the outer sums.
        for (int i = 0; i < l.figures.size(); ++i)
            cols << "(" + figureExpr(s, l.figures[i]) + ") AS f" + QString::number(i);
        cols << "(" + (s.balance.isEmpty() ? QStringLiteral("0") : s.balance) + ") AS bal";
        b.selects << "SELECT " + cols.join(", ") + " FROM " + s.from + " WHERE " + where.condition();
        // Parameters of all sources are merged by name. A caller's condition may reuse a name with
        // the same value for each source; values that differ by source need names of their own.
        for (auto it = where.params.begin(); it != where.params.end(); ++it) b.params.insert(it.key(), it.value());
    }
    return b;
}

QStringList figureColumns(int n)
{
    QStringList out;
    for (int i = 0; i < n; ++i) out << "f" + QString::number(i);
    return out;
}

// SUM gives NULL when there is nothing to add up; that reads as zero.
Fixed fixedOf(const QVariant& v) { return v.isNull() ? Fixed() : Fixed::fromVariant(v); }

// A key that is NULL (a party grouped under one that does not exist) reads as an empty text
// that still binds as a value.
QString keyOf(const QVariant& v)
{
    const QString k = db::text(v);
    return k.isNull() ? QStringLiteral("") : k;
}

}

QList<SummaryRow> summary(const Ledger& l, const Period& p, bool byDay, bool withOpening,
                          const SourceCondition& condition)
{
    const QStringList fcols = figureColumns(int(l.figures.size()));
    // Key, name, day and attributes get the same aliases in each select, so the outer statement
    // can group them without knowing the source. NULL holds the day's place when rows are not
    // split by day.
    auto head = [&](const Source& s) {
        QString h = l.key + " AS k, " + l.keyName + " AS n, " + (byDay ? "date(" + s.date + ")" : QStringLiteral("NULL")) + " AS d";
        for (int i = 0; i < l.attributes.size(); ++i) h += ", " + l.attributes[i] + " AS a" + QString::number(i);
        return h;
    };
    const int na = int(l.attributes.size());
    QString attrs;
    for (int i = 0; i < na; ++i) attrs += ", MAX(a" + QString::number(i) + ")";

    auto grouped = [&](Range range) {
        Branches b = branches(l, l.sources, p, range, condition, head);
        QStringList sums;
        for (const QString& c : fcols) sums << "SUM(" + c + ")";
        // Keys group as plain lower-case text: each row's key is folded once, where grouping on
        // the caseless type folds both sides of every comparison of the sort.
        const QString g = "lower(" + db::dialect::castText("k") + ")";
        // The outer columns are key, name, day, figures, balance, attributes. With two figures and
        // one attribute the figures are at 3 and 4, the balance at 5 and the attribute at 6, as
        // the 3 + n and 4 + n below work out. MAX picks one spelling of key and name, since
        // neither is itself a grouping column.
        const QString sql = "SELECT MAX(k), MAX(n), " + QString(range == Range::Period && byDay ? "d" : "NULL") + ", " +
                            sums.join(", ") + ", SUM(bal)" + attrs + " FROM (" + b.selects.join(" UNION ALL ") +
                            ") t GROUP BY " + g + (range == Range::Period && byDay ? ", d ORDER BY " + g + ", d" : " ORDER BY " + g);
        return db::records(sql, b.params);
    };

    QList<SummaryRow> rows;
    QMap<QString, Fixed> opening;
    QMap<QString, QString> openingName;
    QMap<QString, QVariantList> openingAttrs;
    // Without a start date nothing lies before the period, and without sources the inner FROM
    // would be empty.
    if (withOpening && p.from.isValid() && !l.sources.isEmpty()) {
        for (const QSqlRecord& r : grouped(Range::Before)) {
            const QString k = keyOf(r.value(0));
            opening[k] = fixedOf(r.value(3 + int(fcols.size())));
            openingName[k] = db::text(r.value(1));
            for (int i = 0; i < na; ++i) openingAttrs[k] << r.value(4 + int(fcols.size()) + i);
        }
    }
    QSet<QString> seen;
    if (!l.sources.isEmpty()) {
        for (const QSqlRecord& r : grouped(Range::Period)) {
            SummaryRow row;
            row.key = keyOf(r.value(0));
            row.name = db::text(r.value(1));
            row.day = db::toDate(r.value(2));
            for (int i = 0; i < fcols.size(); ++i) row.figures[l.figures[i]] = fixedOf(r.value(3 + i));
            row.movement = fixedOf(r.value(3 + int(fcols.size())));
            for (int i = 0; i < na; ++i) row.attributes << r.value(4 + int(fcols.size()) + i);
            // A key with nothing before the period gets a zero opening. By-day rows go without,
            // since a key can have several of them and each would repeat the same balance.
            if (!byDay) row.opening = opening.value(row.key);
            seen.insert(row.key);
            rows << row;
        }
    }
    if (!byDay) {
        // A key with an opening balance and no movement in the period still has its row.
        for (auto it = opening.begin(); it != opening.end(); ++it) {
            if (seen.contains(it.key())) continue;
            SummaryRow row;
            row.key = it.key();
            row.name = openingName.value(it.key());
            row.opening = it.value();
            row.attributes = openingAttrs.value(it.key());
            // Explicit zeros let a reader find each figure on these rows too. The movement stays
            // zero, so closing() equals the opening.
            for (const QString& f : l.figures) row.figures[f] = Fixed();
            rows << row;
        }
        // The rows just added stand behind those the database had ordered, so the list is sorted
        // by key once more.
        std::stable_sort(rows.begin(), rows.end(), [](const SummaryRow& a, const SummaryRow& b) { return a.key < b.key; });
    }
    return rows;
}

QList<DetailRow> detail(const Ledger& l, const Period& p, const QStringList& kinds, bool withOpening,
                        const SourceCondition& condition)
{
    // Kinds are compared with the source's own kind, so a source that uses kindExpr is taken or
    // left as a whole; the kinds of its single rows are not tested.
    QList<Source> sources;
    for (const Source& s : l.sources)
        if (kinds.isEmpty() || kinds.contains(s.kind)) sources << s;
    QList<DetailRow> out;
    if (sources.isEmpty()) return out;
    const QStringList fcols = figureColumns(int(l.figures.size()));
    const int nf = int(fcols.size());

    if (withOpening && p.from.isValid()) {
        // One opening row per source in the sources' order, or one for all of them.
        QList<QList<Source>> groups;
        if (l.oneOpeningRow) groups << sources;
        else
            for (const Source& s : sources) groups << QList<Source>{s};
        for (const QList<Source>& group : groups) {
            Branches b = branches(l, group, p, Range::Before, condition, [](const Source&) { return QStringLiteral("1 AS one"); });
            QStringList sums;
            for (const QString& c : fcols) sums << "SUM(" + c + ")";
            // An aggregate without GROUP BY returns a row even when nothing matched, so COUNT(*)
            // tells a missing opening from one that sums to zero. With two figures the sums are at
            // 1 and 2 and the balance at 3.
            const QList<QSqlRecord> r = db::records("SELECT COUNT(*), " + sums.join(", ") + ", SUM(bal) FROM (" +
                                                        b.selects.join(" UNION ALL ") + ") t",
                                                    b.params);
            if (!l.oneOpeningRow && (r.isEmpty() || r.first().value(0).toLongLong() == 0)) continue;
            DetailRow row;
            row.day = p.from.addDays(-1);
            row.kind = QStringLiteral("期初数据");
            row.opening = true;
            for (int i = 0; i < nf; ++i) row.figures[l.figures[i]] = r.isEmpty() ? Fixed() : fixedOf(r.first().value(1 + i));
            row.amount = r.isEmpty() ? Fixed() : fixedOf(r.first().value(1 + nf));
            out << row;
        }
    }

    // Once src is put in front, the columns are src 0, kind 1, d 2, o 3, lsh 4, remarks 5, maker
    // 6, party 7, partyname 8, made 9, then the figures from 10 and the balance behind them. A
    // column added here shifts the indexes in the reading loop.
    Branches b = branches(l, sources, p, Range::Period, condition, [&l](const Source& s) {
        return (s.kindExpr.isEmpty() ? QStringLiteral("''") : s.kindExpr) + " AS kind, date(" + s.date + ") AS d, " +
               (s.orderExpr.isEmpty() ? QString::number(s.order) : s.orderExpr) + " AS o, " + s.number + " AS lsh, " +
               s.remarks + " AS remarks, " + s.maker + " AS maker, " + (s.party.isEmpty() ? l.party : s.party) +
               " AS party, " + (s.partyName.isEmpty() ? l.partyName : s.partyName) + " AS partyname, " +
               // The day itself where no time is known, so that both engines place such rows alike.
               "COALESCE(" + (s.made.isEmpty() ? QStringLiteral("NULL") : s.made) + ", " + s.date + ") AS made";
    });
    // A source of one kind names it by its position.
    for (int i = 0; i < b.selects.size(); ++i)
        b.selects[i].replace(0, int(QStringLiteral("SELECT ").size()), "SELECT " + QString::number(i) + " AS src, ");
    const QList<QSqlRecord> recs =
        db::records("SELECT * FROM (" + b.selects.join(" UNION ALL ") + ") t ORDER BY d, made, o, lsh", b.params);
    for (const QSqlRecord& r : recs) {
        DetailRow row;
        // src counts within the filtered list that was handed to branches, not within l.sources.
        const Source& s = sources.at(r.value(0).toInt());
        row.kind = s.kindExpr.isEmpty() ? s.kind : db::text(r.value(1));
        row.day = db::toDate(r.value(2));
        row.number = db::text(r.value(4));
        row.remarks = db::text(r.value(5));
        row.maker = db::text(r.value(6));
        row.party = db::text(r.value(7));
        row.partyName = db::text(r.value(8));
        for (int i = 0; i < nf; ++i) row.figures[l.figures[i]] = fixedOf(r.value(10 + i));
        row.amount = fixedOf(r.value(10 + nf));
        out << row;
    }
    // Opening rows already stand at the front, so the sum carries them forward: an opening of 100
    // followed by +50 and -30 gives balances of 100, 150 and 120. The order of the list therefore
    // decides each balance.
    Fixed running;
    for (DetailRow& row : out) {
        running = running + row.amount;
        row.balance = running;
    }
    return out;
}

}
