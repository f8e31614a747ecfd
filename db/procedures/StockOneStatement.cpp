#include "db/procedures/StockPosting.h"
#include "db/procedures/Stock.h"
#include <QHash>

// The audit of a document in one warehouse as one statement run by the PostgreSQL server.
namespace proc::posting {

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
        // The number once, as a value: matched against each line of the document, every other
        // table's rows would be matched against every line. Codes are matched by their lower-case
        // text (lk), made once per row: the server expects one row of each step and would compare
        // every line's code with every row's, folding both each time.
        QStringLiteral("with p as (select CAST(:lsh AS citext) lsh),"
                       " l as (select lsh, Matno, lower(CAST(Matno AS text)) lk, coalesce(hsnum, 0) hsnum, coalesce(almoney, 0) almoney, ")
        + (t.keepsMoved ? "ord, cbmoney" : "NULL ord, CAST(NULL AS numeric) cbmoney") + " from " + QLatin1String(t.name)
        + " where lsh = (select lsh from p)),"
          " m as (select Matno matno, min(lk) lk, sum(hsnum) total, " + sg + " * sum(hsnum) qty, " + sg + " * sum(almoney) val,"
          " case when count(cbmoney) = count(*) then case when sum(hsnum) < 0 then -sum(cbmoney) else sum(cbmoney) end"
          " end back from l group by Matno"
          " having sum(hsnum) <> 0 or sum(almoney) <> 0),"
          " k as (select matno, lower(CAST(matno AS text)) lk, num, price, alMoney from mat_kc where storeno = :s1 and matno in (select matno from m)"
          " order by matno FOR UPDATE),"
          " c as (select k.matno, k.lk, k.num, k.price, k.alMoney, m.qty, m.total, round(" + value + ", 2) v"
          " from m join k on k.lk = m.lk),"
          " n as (select matno, lk, qty, total, num + qty nn, alMoney + v na,"
          " price, case when qty < 0 then -v else v end moved from c),"
          // A row to set right (settle()), or adjustments to take back: step by step.
          " ok as (select (select count(*) from n) = (select count(*) from m)"
          " and not exists (select 1 from n where qty < 0 and nn < 0)"
          " and not exists (select 1 from c where alMoney < 0 or (num = 0 and alMoney <> 0))"
          " and not exists (select 1 from n where na < 0 or (nn = 0 and na <> 0))"
          // A figure beyond its column: refused, step by step, naming it.
          " and not exists (select 1 from n where abs(na) >= 100000000000000 or abs(nn) >= 100000000000000"
          " or abs(moved) >= 100000000000000 or (nn > 0 and na >= 100000000000000 * nn))"
        // The opposite posting's adjustments to take back, or (an audit) a row filled from empty,
        // whose price the step-by-step posting records for the un-audit.
        + " and not exists (select 1 from Mat_KCTZmt x where x.srclsh = (select lsh from p) and x.srctable = '"
        + QLatin1String(t.name) + "' and x.sllx = " + QString::number(-sign) + ")"
        + (sign == t.audit ? " and not exists (select 1 from c where num = 0 and qty > 0)"
                           // An un-audit that empties a row: its price is found step by step.
                           : " and not exists (select 1 from n where nn = 0)")
        + " yes),"
          " u as (update mat_kc t set num = n.nn, alMoney = n.na, price = case when n.nn > 0 then "
        + quotient4("n.na", "n.nn")
        + " else n.price end from n where (select yes from ok) and t.storeno = :s2 and t.matno = n.matno"
          " returning t.storeno, t.matno, t.num, t.price, t.alMoney)";
    if (t.keepsMoved && !undo) {
        // Each line's share of what its goods item moved, by base quantity in entry order, in
        // cents; the last line takes the rest (shareOver()).
        sql += ", sh as (select l.ord, n.matno, case when n.total < 0 then -n.moved else n.moved end amt, n.total,"
               " l.hsnum, row_number() over (partition by n.matno order by l.ord) rn,"
               " count(*) over (partition by n.matno) cnt from l join n on n.lk = l.lk),"
               " part as (select ord, matno, amt, case when total = 0 then case when rn = 1 then amt else 0 end"
               " when rn = cnt then NULL else round("
               + quotient4("round(amt * hsnum, 4)", "total")
               + ", 2) end share from sh),"
                 " w as (update " + QLatin1String(t.name)
               + " d set cbmoney = coalesce(p.share, p.amt - coalesce(p.others, 0)) from (select ord, amt, share,"
                 " sum(share) over (partition by matno) others from part) p where (select yes from ok) and d.ord = p.ord"
                 " returning d.ord, d.cbmoney)";
    }
    // Its place in the order of audits, taken once the rows are locked (ok has read them).
    if (sign == t.audit)
        sql += ", st as (update " + QLatin1String(t.head) + " h set auditno = " + nextAuditNo()
            + " where (select yes from ok) and h.lsh = (select lsh from p) returning 1)";
    // First its answer, then what it wrote: the rows (1) and the lines' amounts (2), which the
    // caller holds to the rule every posting keeps (checkWritten()).
    sql += " select yes, 0 kind, NULL what, CAST(NULL AS numeric) n1, CAST(NULL AS numeric) n2, CAST(NULL AS numeric) n3"
           " from ok union all select true, 1, CAST(matno AS text), num, price, alMoney from u";
    if (t.keepsMoved && !undo) sql += " union all select true, 2, CAST(ord AS text), cbmoney, NULL, NULL from w";
    return sql + " order by 2";
}

// What the one statement wrote, held to the rule of the step-by-step posting: the rows checked
// in the order post() checks them, then the lines' amounts as writeLineAmounts() checks them, so
// a posting refused one way is refused the other way, naming the same figure.
QList<Key> checkWritten(db::Rows& q, const QString& store)
{
    QMap<Key, Row> rows;
    QList<QPair<qint64, Fixed>> amounts;
    while (q.next()) {
        if (q.value(1).toInt() == 1)
            rows.insert(keyOf(store, q.value(2).toString().trimmed()),
                        Row{.num = Fixed::fromVariant(q.value(3)), .price = Fixed::fromVariant(q.value(4)),
                            .alMoney = Fixed::fromVariant(q.value(5)), .exists = true});
        else if (q.value(1).toInt() == 2)
            amounts << qMakePair(q.value(2).toLongLong(), Fixed::fromVariant(q.value(3)));
    }
    for (auto it = rows.cbegin(); it != rows.cend(); ++it) checkRow(it.key(), *it);
    checkLineAmounts(amounts);
    return rows.keys();
}

thread_local int t_stepByStep = 0;

QString serverPosting(const LineTable& t, int sign)
{
    return madeOnce(QStringLiteral("serverPosting %1 %2").arg(QLatin1String(t.name)).arg(sign),
                    [&] { return serverPostingSql(t, sign, t.keepsMoved && sign != t.keepsMoved); });
}

} // namespace proc::posting

namespace proc {

using posting::kLineTables;
using posting::LineTable;

QString serverPostingStatement(const QString& procedure, const QString& table, const QVariant& sllx)
{
    return posting::serverPosting(posting::lineTable(qPrintable(procedure), table), posting::direction(sllx));
}

StepByStepPosting::StepByStepPosting() { ++posting::t_stepByStep; }
StepByStepPosting::~StepByStepPosting() { --posting::t_stepByStep; }

} // namespace proc
