/*
 * Applies one gift document to the stock. Each p_ function packs its arguments into a
 * GiftStockCall for giftStock, which looks up the procedure's row in kProcedures, settles whose
 * transaction is used and calls post. There the lines are summed per gift, the stock rows locked,
 * the moves checked, and LP_counter and then lp_info written. The procedures differ only in their
 * kProcedures row. The locks must last from check to write, so post has to run inside an open
 * transaction.
 */
#include "db/procedures/GiftStock.h"
#include "platform/db/Fixed.h"
#include <QMap>

namespace proc {
namespace {

// What each procedure moves, per unit of sllx times a gift's line sum: into the warehouse, into
// the site, onto lp_info.TFnum and lp_info.synum. The only table names put into SQL.
struct GiftProcedure {
    const char* name;
    const char* lineTable;
    // 1 adds, -1 takes out; 0 also keeps the warehouse out of the moves and the lock statement.
    int warehouse;
    // Non-zero also changes what the call's codes mean: dept_no is then the site and storeno the
    // warehouse.
    int site;
    int tfnum;
    int synum;
};
// For example, p_lpff_updatekc with sllx 1 and a line sum of 5 moves the warehouse by -5, the site
// by +5 and synum by +5; sllx -1 turns all three round.
constexpr GiftProcedure kProcedures[] = {
    {.name = "p_LPrk_updatekc", .lineTable = "LP_RKDT", .warehouse = 1, .site = 0, .tfnum = 1, .synum = 0},
    {.name = "p_LPth_updatekc", .lineTable = "LP_THdT", .warehouse = 1, .site = 0, .tfnum = 1, .synum = 0},
    {.name = "p_LPsy_updatekc", .lineTable = "LP_SYdT", .warehouse = 1, .site = 0, .tfnum = 1, .synum = 0},
    {.name = "p_lpff_updatekc", .lineTable = "LP_FFDT", .warehouse = -1, .site = 1, .tfnum = 0, .synum = 1},
    {.name = "p_lphs_updatekc", .lineTable = "LP_HSDT", .warehouse = 1, .site = -1, .tfnum = 0, .synum = -1},
    {.name = "p_lpZGSY_updatekc", .lineTable = "Lp_zgsydt", .warehouse = 0, .site = 1, .tfnum = 0, .synum = 0},
    {.name = "p_lphg_updatekc", .lineTable = "Vip_JFHGDT", .warehouse = 0, .site = 1, .tfnum = 0, .synum = 0},
};

const GiftProcedure& procedureNamed(const QString& name)
{
    for (const GiftProcedure& p : kProcedures)
        if (name.trimmed().compare(QLatin1String(p.name), Qt::CaseInsensitive) == 0) return p;
    throw db::DbError(db::DbError::Other, QStringLiteral("没有礼品库存过程 ") + name);
}

int direction(const QVariant& sllx)
{
    bool ok = false;
    // Going through text lets an integer and a padded " -1 " take the same path; a null sllx
    // becomes empty text, fails to parse and is refused below.
    const int d = sllx.toString().trimmed().toInt(&ok);
    if (!ok || (d != 1 && d != -1))
        throw db::DbError(db::DbError::Other, QStringLiteral("礼品库存方向无效: ") + sllx.toString());
    return d;
}

// A place's code as bound: trimmed, and the empty text rather than NULL.
QString place(const QString& code)
{
    const QString t = code.trimmed();
    // Qt binds a null QString as NULL, and "Counterno = NULL" matches no row, so the central store
    // with its empty code would not be found.
    return t.isNull() ? QStringLiteral("") : t;
}

// Only the sign of factor counts, so it has to be -1, 0 or 1: a factor of 2 would return f
// unchanged.
Fixed times(int factor, Fixed f) { return factor < 0 ? -f : factor > 0 ? f : Fixed(); }

const QString kWarehouse = QStringLiteral("0");
const QString kSite = QStringLiteral("1");

// One stock row: warehouse or site, its place and the gift; compared as the database compares
// codes, without letter case.
struct Key {
    QString flag, place, lp;
    // The only part compared, so a Key must come from keyOf; the other fields keep the spelling
    // that createRow inserts.
    QString folded;
    bool operator<(const Key& o) const { return folded < o.folded; }
};

// The separator keeps the parts apart: without it, flag 0 with place 1 and gift 23 would give the
// same text, 0123, as place 12 with gift 3.
Key keyOf(const QString& flag, const QString& place, const QString& lp)
{
    // The flag leads, so rows sort as the lock statement orders them.
    return Key{.flag = flag, .place = place, .lp = lp,
               .folded = (flag + QChar(0x1f) + place + QChar(0x1f) + lp).toCaseFolded()};
}

// A gift of the document: its lines added up, with the price and points of its record (of the
// first line when the record is gone).
struct Gift {
    QString lp;
    Fixed num, dj, jf;
};

// The left join keeps lines whose gift has no lp_info record, and the order by ord settles which
// line counts as the first.
QMap<QString, Gift> readLines(const db::On& on, const GiftProcedure& p, const QString& lsh)
{
    QMap<QString, Gift> out;
    db::Rows q = on.exec(QStringLiteral("select a.lp_no, a.num, b.lp_no, b.dj, b.JF, a.dj, a.jf from %1 a "
                                         "left join lp_info b on b.lp_no = a.lp_no where a.lsh = :lsh order by a.ord")
                              .arg(QLatin1String(p.lineTable)),
                          {{"lsh", lsh.trimmed()}});
    while (q.next()) {
        // A joined record cannot have a null lp_no, so null here means that no record matched and
        // the line's own code, price and points are used.
        const bool record = !q.value(2).isNull();
        const QString lp = (record ? q.value(2) : q.value(0)).toString().trimmed();
        if (lp.isEmpty()) continue;
        Gift& g = out[lp.toCaseFolded()];
        // An empty lp marks an entry just made by out[]. The assignment also resets num, so it
        // must come before the addition: lines of 2 and 3 then give 5, with price and points set
        // once.
        if (g.lp.isEmpty())
            g = Gift{.lp = lp, .dj = Fixed::fromVariant(q.value(record ? 3 : 5)),
                     .jf = Fixed::fromVariant(q.value(record ? 4 : 6))};
        g.num += Fixed::fromVariant(q.value(1));
    }
    q.finish();
    return out;
}

struct Row {
    QVariant ord;       // invalid: no row yet
    Fixed num;
};

struct Move {
    // Signed change of the place: positive in, negative out.
    Fixed qty;
    // Points into the gifts map of post, which must outlive the moves and stay unchanged.
    const Gift* gift = nullptr;
};

// The existing rows of the moves' places and gifts, locked by one statement in key order.
QMap<Key, Row> lockRows(const db::On& on, const GiftProcedure& p, const QString& lsh, const QString& warehouse,
                        const QString& site)
{
    // At least one of the two factors must be non-zero, or the where clause would hold empty
    // brackets; every kProcedures row meets this.
    QStringList places;
    db::Params params{{"lsh", lsh.trimmed()}};
    if (p.warehouse) {
        places << QStringLiteral("(flag = :wf and Counterno = :w)");
        params.insert("wf", kWarehouse);
        params.insert("w", warehouse);
    }
    if (p.site) {
        places << QStringLiteral("(flag = :sf and Counterno = :s)");
        params.insert("sf", kSite);
        params.insert("s", site);
    }
    QMap<Key, Row> rows;
    db::Rows q = on.exec(QStringLiteral("select ord, flag, Counterno, lp_no, num from LP_counter where (%1) "
                                         "and lp_no in (select lp_no from %2 where lsh = :lsh) "
                                         "order by flag, Counterno, lp_no")
                                  .arg(places.join(QStringLiteral(" or ")), QLatin1String(p.lineTable))
                              + db::dialect::forUpdate(),
                          params);
    // Codes are trimmed because the keys of the moves are built from trimmed codes; otherwise a
    // padded one would look like a missing row.
    while (q.next())
        rows.insert(keyOf(q.value(1).toString().trimmed(), q.value(2).toString().trimmed(), q.value(3).toString().trimmed()),
                    Row{.ord = q.value(0), .num = Fixed::fromVariant(q.value(4))});
    q.finish();
    return rows;
}

// Writes num as the new total, not as an increment, so the caller must have read the old quantity
// under a lock it still holds.
void writeRow(const db::On& on, const QVariant& ord, Fixed num, const Gift& g)
{
    on.execute(QStringLiteral("update LP_counter set num = :n, dj = :dj, jf = :jf where ord = :o"),
               {{"n", num.toVariant()}, {"dj", g.dj.toVariant()}, {"jf", g.jf.toVariant()}, {"o", ord}});
}

// A row for an in-move; when another desk made it meanwhile, the move lands on that row.
void createRow(const db::On& on, const Key& k, const Move& m)
{
    // A duplicate key error would spoil the whole transaction on PostgreSQL; with "do nothing" the
    // conflict shows only as no affected row.
    db::Rows ins = on.exec(QStringLiteral("insert into LP_counter(flag, Counterno, lp_no, dj, jf, num) "
                                           "values(:f, :c, :l, :dj, :jf, :n) on conflict (flag, Counterno, lp_no) do nothing"),
                            {{"f", k.flag}, {"c", k.place}, {"l", k.lp}, {"dj", m.gift->dj.toVariant()},
                             {"jf", m.gift->jf.toVariant()}, {"n", m.qty.toVariant()}});
    const bool made = ins.numRowsAffected() > 0;
    ins.finish();
    if (made) return;
    // The quantity is read afresh under a lock: if the other desk's row holds 4 and this move
    // brings 3, 7 is written.
    db::Rows q = on.exec(QStringLiteral("select ord, num from LP_counter where flag = :f and Counterno = :c and lp_no = :l")
                              + db::dialect::forUpdate(),
                          {{"f", k.flag}, {"c", k.place}, {"l", k.lp}});
    // Neither made nor found: throwing keeps the movement from being dropped silently.
    if (!q.next()) throw db::DbError(db::DbError::Other, QStringLiteral("礼品库存行丢失: ") + k.lp);
    const QVariant ord = q.value(0);
    const Fixed num = Fixed::fromVariant(q.value(1)) + m.qty;
    q.finish();
    writeRow(on, ord, num, *m.gift);
}

int post(const db::On& on, const GiftProcedure& p, const GiftStockCall& call)
{
    const int sign = direction(call.sllx);
    const QString site = place(call.dept_no);
    const QString warehouse = place(p.site ? call.storeno : call.dept_no);
    // Only the site must be named; an empty warehouse is the central store.
    if (p.site && site.isEmpty()) throw db::DbError(db::DbError::Other, QStringLiteral("礼品库存: 没有门店编号"));

    const QMap<QString, Gift> gifts = readLines(on, p, call.lsh);
    QMap<Key, Move> moves;
    for (const Gift& g : gifts) {
        const Fixed qty = times(sign, g.num);
        // Lines that cancel out make no move, so they neither create a row nor refresh its price
        // and points.
        if (qty.isZero()) continue;
        // The two signs multiply: p_lphs_updatekc with sllx -1 and a sum of 5 has qty -5, giving
        // -5 here and +5 for the site.
        if (p.warehouse) moves.insert(keyOf(kWarehouse, warehouse, g.lp), Move{.qty = times(p.warehouse, qty), .gift = &g});
        if (p.site) moves.insert(keyOf(kSite, site, g.lp), Move{.qty = times(p.site, qty), .gift = &g});
    }
    // A document with nothing to move counts as applied.
    if (moves.isEmpty()) return 1;

    // Every move is checked before any is written: a refusal leaves everything as it was.
    QMap<Key, Row> rows = lockRows(on, p, call.lsh, warehouse, site);
    // A missing row counts as 0, so taking out of it is refused; 3 in stock and a move of -5 gives
    // -2 and returns -1.
    for (auto it = moves.cbegin(); it != moves.cend(); ++it)
        if ((rows.value(it.key()).num + it->qty).isNegative()) return -1;

    for (auto it = moves.cbegin(); it != moves.cend(); ++it) {
        const auto row = rows.constFind(it.key());
        // A move without a row passed the check against 0 and is not zero, so createRow gets only
        // positive quantities.
        if (row != rows.cend()) writeRow(on, row->ord, row->num + it->qty, *it->gift);
        else createRow(on, it.key(), *it);
    }
    // Goes by gifts, not moves: a transfer between warehouse and site has two moves per gift but
    // must change the figures once.
    if (p.tfnum || p.synum)
        for (const Gift& g : gifts) {
            const Fixed qty = times(sign, g.num);
            if (qty.isZero()) continue;
            // Both figures are set in one statement; the one whose factor is 0 gets zero added,
            // and a NULL figure counts as zero.
            on.execute("update lp_info set TFnum = " + db::dialect::figureSum("coalesce(TFnum, 0)", ":t")
                           + ", synum = " + db::dialect::figureSum("coalesce(synum, 0)", ":s") + " where lp_no = :l",
                       {{"t", times(p.tfnum, qty).toVariant()}, {"s", times(p.synum, qty).toVariant()}, {"l", g.lp}});
        }
    return 1;
}

} // namespace

QStringList giftStockProcedures()
{
    QStringList out;
    for (const GiftProcedure& p : kProcedures) out << QString::fromLatin1(p.name);
    return out;
}

QString giftStockLineTable(const QString& procedure) { return QString::fromLatin1(procedureNamed(procedure).lineTable); }

int giftStock(const QString& procedure, const GiftStockCall& call, const db::On& on)
{
    // Looked up first, so an unknown name throws before a transaction is begun.
    const GiftProcedure& p = procedureNamed(procedure);
    // On the caller's own connection nothing is committed here; that stays with the caller.
    if (!on.shared()) return post(on, p, call);
    // On the shared connection the call joins the caller's transaction, or makes one of its own.
    db::Transaction t;
    // A result of -1 is committed too, which changes nothing since post returns it before its
    // first write; an exception skips the commit.
    const int r = post(on, p, call);
    t.commit();
    return r;
}

// No storeno is passed here or in the next two: their site factor is 0, so post takes dept_no as
// the warehouse.
int p_LPrk_updatekc(const QString& lsh, const QString& dept_no, const QString& orderdate, const QVariant& sllx)
{
    return giftStock(QStringLiteral("p_LPrk_updatekc"), {.lsh = lsh, .dept_no = dept_no, .orderdate = orderdate, .sllx = sllx});
}

int p_LPth_updatekc(const QString& lsh, const QString& dept_no, const QString& orderdate, const QVariant& sllx)
{
    return giftStock(QStringLiteral("p_LPth_updatekc"), {.lsh = lsh, .dept_no = dept_no, .orderdate = orderdate, .sllx = sllx});
}

int p_LPsy_updatekc(const QString& lsh, const QString& dept_no, const QString& orderdate, const QVariant& sllx)
{
    return giftStock(QStringLiteral("p_LPsy_updatekc"), {.lsh = lsh, .dept_no = dept_no, .orderdate = orderdate, .sllx = sllx});
}

int p_lpff_updatekc(const QString& lsh, const QString& storeno, const QString& dept_no, const QString& orderdate,
                    const QVariant& sllx)
{
    return giftStock(QStringLiteral("p_lpff_updatekc"),
                     {.lsh = lsh, .storeno = storeno, .dept_no = dept_no, .orderdate = orderdate, .sllx = sllx});
}

int p_lphs_updatekc(const QString& lsh, const QString& storeno, const QString& dept_no, const QString& orderdate,
                    const QVariant& sllx)
{
    return giftStock(QStringLiteral("p_lphs_updatekc"),
                     {.lsh = lsh, .storeno = storeno, .dept_no = dept_no, .orderdate = orderdate, .sllx = sllx});
}

// storeno is passed on but moves nothing, as this procedure's warehouse factor is 0.
int p_lpZGSY_updatekc(const QString& lsh, const QString& storeno, const QString& dept_no, const QString& orderdate,
                      const QVariant& sllx)
{
    return giftStock(QStringLiteral("p_lpZGSY_updatekc"),
                     {.lsh = lsh, .storeno = storeno, .dept_no = dept_no, .orderdate = orderdate, .sllx = sllx});
}

// Here dept_no is the site; storeno can stay unset because no warehouse is moved.
int p_lphg_updatekc(const QString& lsh, const QString& dept_no, const QString& orderdate, const QVariant& sllx)
{
    return giftStock(QStringLiteral("p_lphg_updatekc"), {.lsh = lsh, .dept_no = dept_no, .orderdate = orderdate, .sllx = sllx});
}

} // namespace proc
