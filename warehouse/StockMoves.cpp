#include "warehouse/StockMoves.h"
#include "platform/db/Like.h"
#include <QMap>

namespace warehouse {

namespace {

QString groupCode(MoveGroup g)
{
    switch (g) {
    case MoveGroup::In: return QStringLiteral("R");
    case MoveGroup::Out: return QStringLiteral("C");
    case MoveGroup::Returned: return QStringLiteral("T");
    case MoveGroup::ProfitLoss: return QStringLiteral("S");
    }
    return {};
}

// The day after, as the bound of a half-open range: a stored time of day stays inside its day.
QDate dayAfter(const QDate& d) { return d.addDays(1); }

// A line's amount. The stock-moving audits of transfers, sales and member returns record on each
// line what they moved (cbmoney), in cents: the reports count that, so that they add up to what
// mat_kc holds. Lines audited before it was recorded count as they always did: transfers at
// their line amount, sales at cost.
QString amountOf(const MoveSource& s, bool atCost)
{
    if (s.kind == MoveKind::TransferOut || s.kind == MoveKind::TransferIn) return QStringLiteral("coalesce(a.cbmoney, a.almoney)");
    if (!atCost) return QStringLiteral("a.almoney");
    return QStringLiteral("coalesce(a.cbmoney, a.hsnum * coalesce(a.cbprice, a.price))");
}

// What a kind's lines must be besides audited: the sales bills' mark; an adjustment with an
// amount (one without records only the price a row had, for its un-audit).
QString kindCondition(const MoveSource& s, const QString& mark)
{
    return (mark.isEmpty() ? QString() : " and b.mark = '" + mark + "'")
        + (s.kind == MoveKind::ValueAdjustment ? QStringLiteral(" and a.almoney <> 0") : QString());
}

// One kind's select. Table and column names come from the table of kinds only.
QString branch(const MoveSource& s, const QString& mark, bool atCost, MoveDetail detail, const QString& cond)
{
    const QString sign = s.sign < 0 ? QStringLiteral("-") : QString();
    const QString amount = amountOf(s, atCost);
    QString finer, groupFiner;
    switch (detail) {
    case MoveDetail::Goods:
    case MoveDetail::Keyed: finer = QStringLiteral("max(b.orderdate) as orderdate, '' as lsh"); break;
    case MoveDetail::Day:
        finer = QStringLiteral("b.orderdate as orderdate, '' as lsh");
        groupFiner = QStringLiteral(", b.orderdate");
        break;
    case MoveDetail::Document:
        finer = QStringLiteral("b.orderdate as orderdate, b.lsh as lsh");
        groupFiner = QStringLiteral(", b.orderdate, b.lsh");
        break;
    }
    return "select " + QString::number(s.sflag) + " as sflag, '" + groupCode(s.group) + "' as grp, b." + s.storeColumn
        + " as storeno, a.Matno as matno, " + finer + ", " + sign + "sum(a.hsnum) as num, " + sign + "sum(" + amount
        + ") as amount from " + s.lineTable + " a join " + s.headTable + " b on a.lsh = b.lsh where b.flag = '1'"
        + kindCondition(s, mark) + QString(cond).replace("{store}", s.storeColumn)
        + " group by b." + s.storeColumn + ", a.Matno" + groupFiner;
}

// Whether a keyed group with codes groups its lines on their spelling, for the caller to fold
// by key: PostgreSQL lowers text slowly, while SQLite sorts its caseless codes more slowly than
// lowered ones.
bool bySpelling(bool codes) { return codes && db::engine() == db::Engine::PostgreSQL; }

// One kind's lines for a keyed group, each line signed.
KeyedSelect keyedSelect(const MoveSource& s, const QString& mark, bool atCost, const QString& cond)
{
    const QString sign = s.sign < 0 ? QStringLiteral("-") : QString();
    const QString amount = amountOf(s, atCost);
    return {.grp = groupCode(s.group),
            .from = "from " + s.lineTable + " a join " + s.headTable + " b on a.lsh = b.lsh where b.flag = '1'"
                + kindCondition(s, mark) + QString(cond).replace("{store}", s.storeColumn),
            .key = codeKey("a.Matno"),
            .num = sign + "a.hsnum",
            .amount = sign + amount,
            .day = "b.orderdate",
            .store = "b." + s.storeColumn};
}

// The same as a select with its goods key (and code, and warehouse key for every warehouse).
QString keyedLines(const MoveSource& s, const QString& mark, bool atCost, bool everyStore, bool codes,
                   const QString& cond)
{
    const KeyedSelect k = keyedSelect(s, mark, atCost, cond);
    return "select " + (everyStore ? codeKey("b." + s.storeColumn) + " as skey, " : QString())
        + (bySpelling(codes) ? QString() : k.key + " as mkey, ")
        + (codes ? db::dialect::castText("a.Matno") + " as code, " : QString()) + k.num + " as num, " + k.amount
        + " as amount " + k.from;
}

// The keyed row of a group over its kinds' lines (alias m). One warehouse: its key once.
// By spelling the lines stay one by one: the caller sums them per spelling in one pass over
// every group instead of once per group and again over the groups.
QString keyedGroup(const QString& grp, const QStringList& lines, const QString& store, bool codes)
{
    const bool everyStore = store.isEmpty();
    const QString head = "select 0 as sflag, '" + grp + "' as grp, "
        + (everyStore ? QStringLiteral("m.skey") : codeKey(store)) + " as storeno, ";
    if (bySpelling(codes))
        return head + "m.code as matno, null as orderdate, '' as lsh, m.num as num, m.amount as amount from ("
            + lines.join(" union all ") + ") m";
    return head + (codes ? QStringLiteral("min(m.code)") : QStringLiteral("m.mkey"))
        + " as matno, null as orderdate, '' as lsh, sum(m.num) as num, sum(m.amount) as amount from ("
        + lines.join(" union all ") + ") m group by " + (everyStore ? QStringLiteral("m.skey, ") : QString())
        + QStringLiteral("m.mkey");
}

}

QString codeKey(const QString& expr) { return "lower(" + db::dialect::castText(expr) + ")"; }

const QList<MoveSource>& moveSources()
{
    static const QList<MoveSource> sources = {
        {.kind = MoveKind::Receipt, .headTable = "Mat_RKmt", .lineTable = "Mat_RKdt", .storeColumn = "StoreNo",
         .sign = 1, .group = MoveGroup::In, .salesSide = false, .sflag = 1, .typeText = QStringLiteral("入库"),
         .documentClass = "TfrmMat_RK"},
        {.kind = MoveKind::PurchaseReturn, .headTable = "Mat_THmt", .lineTable = "Mat_THdt", .storeColumn = "StoreNo",
         .sign = -1, .group = MoveGroup::In, .salesSide = false, .sflag = 2, .typeText = QStringLiteral("退货"),
         .documentClass = "TfrmMat_TH"},
        {.kind = MoveKind::TransferOut, .headTable = "Mat_YKmt", .lineTable = "Mat_YKdt", .storeColumn = "StoreNo",
         .sign = -1, .group = MoveGroup::In, .salesSide = false, .sflag = 3, .typeText = QStringLiteral("调拨(出)"),
         .documentClass = "TfrmMat_YK"},
        {.kind = MoveKind::TransferIn, .headTable = "Mat_YKmt", .lineTable = "Mat_YKdt", .storeColumn = "StoreRNo",
         .sign = 1, .group = MoveGroup::In, .salesSide = false, .sflag = 4, .typeText = QStringLiteral("调拨(进)"),
         .documentClass = "TfrmMat_YK"},
        {.kind = MoveKind::Requisition, .headTable = "Mat_LLmt", .lineTable = "Mat_LLdt", .storeColumn = "StoreNo",
         .sign = -1, .group = MoveGroup::Out, .salesSide = false, .sflag = 5, .typeText = QStringLiteral("领料"),
         .documentClass = "TfrmMat_LL"},
        {.kind = MoveKind::MaterialReturn, .headTable = "Mat_TLmt", .lineTable = "Mat_TLdt", .storeColumn = "StoreNo",
         .sign = 1, .group = MoveGroup::Returned, .salesSide = false, .sflag = 6, .typeText = QStringLiteral("退料"),
         .documentClass = "TfrmMat_TL"},
        {.kind = MoveKind::ProfitLoss, .headTable = "Mat_SYmt", .lineTable = "Mat_SYdt", .storeColumn = "StoreNo",
         .sign = 1, .group = MoveGroup::ProfitLoss, .salesSide = false, .sflag = 7, .typeText = QStringLiteral("损益"),
         .documentClass = "TfrmMat_SY"},
        {.kind = MoveKind::SalesNote, .headTable = "mat_xchumt", .lineTable = "mat_xchudt", .storeColumn = "StoreNo",
         .mark = "0", .sign = -1, .group = MoveGroup::Out, .salesSide = true, .sflag = 8,
         .typeText = QStringLiteral("出库"), .documentClass = "TfrmMat_Xchu"},
        {.kind = MoveKind::MemberReturn, .headTable = "Mat_Xthmt", .lineTable = "Mat_Xthdt", .storeColumn = "StoreNo",
         .sign = 1, .group = MoveGroup::Returned, .salesSide = true, .sflag = 9, .typeText = QStringLiteral("退库"),
         .documentClass = "TfrmMat_Xth"},
        {.kind = MoveKind::RetailBill, .headTable = "mat_xchumt", .lineTable = "mat_xchudt", .storeColumn = "StoreNo",
         .mark = "3", .sign = -1, .group = MoveGroup::Out, .salesSide = true, .sflag = 10,
         .typeText = QStringLiteral("pos零售")},
        // Written by the stock procedures, no quantity: the value an emptied row, or a row below
        // nothing, held beyond its documents, so that the documents add up to mat_kc.
        {.kind = MoveKind::ValueAdjustment, .headTable = "Mat_KCTZmt", .lineTable = "Mat_KCTZdt", .storeColumn = "StoreNo",
         .sign = 1, .group = MoveGroup::ProfitLoss, .salesSide = false, .sflag = 11,
         .typeText = QStringLiteral("成本调整")},
    };
    return sources;
}

const MoveSource& moveSource(MoveKind kind)
{
    for (const MoveSource& s : moveSources())
        if (s.kind == kind) return s;
    return moveSources().first();
}

SqlFragment goodsFilter(const QString& matno, const QString& category, const QString& specPrefix)
{
    SqlFragment f;
    if (!matno.trimmed().isEmpty()) {
        const QString p = SqlFragment::unique("gm");
        f &= SqlFragment("a.Matno = :" + p, {{p, matno.trimmed()}});
    }
    QStringList more;
    db::Params params;
    if (!category.trimmed().isEmpty()) {
        const QString p = SqlFragment::unique("gl");
        more << "e.xiaolb = :" + p;
        params.insert(p, category.trimmed());
    }
    if (!specPrefix.trimmed().isEmpty()) {
        const QString p = SqlFragment::unique("gg");
        more << "e.gg like :" + p + db::likeEscape();
        params.insert(p, db::likeLiteral(specPrefix.trimmed()) + '%');
    }
    if (!more.isEmpty())
        f &= SqlFragment("exists (select 1 from BaseMats e where e.Matno = a.Matno and " + more.join(" and ") + ")",
                         params);
    return f;
}

namespace {
// The conditions every branch shares; {store} is the branch's warehouse column.
QString rangeConditions(const MoveRange& range, db::Params& params)
{
    for (auto it = range.goods.params.cbegin(); it != range.goods.params.cend(); ++it) params.insert(it.key(), it.value());
    QString cond;
    if (!range.store.trimmed().isEmpty()) {
        cond += " and b.{store} = :mv_store";
        params.insert("mv_store", range.store.trimmed());
    }
    if (range.from.isValid()) {
        cond += " and b.orderdate >= :mv_from";
        params.insert("mv_from", range.from);
    }
    if (range.through.isValid()) {
        cond += " and b.orderdate < :mv_until";
        params.insert("mv_until", dayAfter(range.through));
    }
    return cond + range.goods.andClause();
}

// Whether a kind's lines count for the rule, and under which mark.
std::optional<QString> markFor(const MoveRule& rule, const MoveSource& s)
{
    if (rule.everySalesMark && s.kind == MoveKind::RetailBill) return std::nullopt;
    return rule.everySalesMark && s.kind == MoveKind::SalesNote ? QString() : s.mark;
}
}

SqlFragment movementsSql(const MoveRule& rule, const MoveRange& range)
{
    db::Params params;
    const QString cond = rangeConditions(range, params);
    const bool keyed = rule.detail == MoveDetail::Keyed;
    const bool everyStore = range.store.trimmed().isEmpty();
    QStringList branches;
    QMap<MoveGroup, QStringList> groups;
    for (const MoveSource& s : moveSources()) {
        const bool atCost = s.salesSide && rule.salesAtCost;
        const std::optional<QString> counted = markFor(rule, s);
        if (!counted) continue;
        const QString& mark = *counted;
        if (keyed) groups[s.group] << keyedLines(s, mark, atCost, everyStore, rule.codes, cond);
        else branches << branch(s, mark, atCost, rule.detail, cond);
    }
    for (auto it = groups.begin(); it != groups.end(); ++it)
        branches << keyedGroup(groupCode(it.key()), it.value(), everyStore ? QString() : ":mv_store", rule.codes);
    return SqlFragment(branches.join(" union all "), params);
}

SqlFragment openingSql(const QString& store, const QDate& end, const SqlFragment& goods)
{
    db::Params params = goods.params;
    params.insert("op_end", end);
    QString sql = "select 0 as sflag, 'L' as grp, b.StoreNo as storeno, a.MatNo as matno, b.EndDate as orderdate, "
                  "'' as lsh, sum(a.num) as num, sum(a.almoney) as amount from Mat_JZDT a join Mat_jzmt b on a.lsh = b.lsh "
                  "where b.EndDate = :op_end";
    if (!store.trimmed().isEmpty()) {
        sql += " and b.StoreNo = :op_store";
        params.insert("op_store", store.trimmed());
    }
    sql += goods.andClause() + " group by b.StoreNo, a.MatNo, b.EndDate";
    return SqlFragment(sql, params);
}

std::optional<QDate> lastCarryOverEnd(const QString& store, const QDate& before, const db::On& on)
{
    db::Params p{{"s", store.trimmed()}};
    QString sql = "select max(EndDate) from Mat_jzmt where StoreNo = :s";
    if (before.isValid()) {
        sql += " and EndDate < :d";
        p.insert("d", before);
    }
    const QDate d = db::toDate(on.scalar(sql, p));
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

std::optional<QDate> commonCarryOverEnd(const QDate& before, const db::On& on)
{
    db::Params p;
    QString where;
    if (before.isValid()) {
        where = " where EndDate < :d";
        p.insert("d", before);
    }
    const QDate d = db::toDate(on.scalar(
        "select max(EndDate) from (select EndDate from Mat_jzmt" + where
            + " group by EndDate having count(*) > (select count(distinct storeno) from mat_kc)) x",
        p));
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

namespace {
// The keyed rows of the carry-over lines: one per key, as every group's, so that a report can
// take each group's row as it is; with codes one by one, for the caller to fold by spelling.
SqlFragment keyedOpeningSql(const QString& store, const QDate& end, const SqlFragment& goods, bool codes)
{
    db::Params params = goods.params;
    params.insert("op_end", end);
    const bool everyStore = store.trimmed().isEmpty();
    const QString storeKey = codeKey(everyStore ? "b.StoreNo" : ":op_store");
    const QString where = "from Mat_JZDT a join Mat_jzmt b on a.lsh = b.lsh where b.EndDate = :op_end"
        + (everyStore ? QString() : QStringLiteral(" and b.StoreNo = :op_store")) + goods.andClause();
    if (!everyStore) params.insert("op_store", store.trimmed());
    if (codes)
        return SqlFragment("select 0 as sflag, 'L' as grp, " + storeKey + " as storeno, " + db::dialect::castText("a.MatNo")
                               + " as matno, b.EndDate as orderdate, '' as lsh, a.num as num, a.almoney as amount " + where,
                           params);
    return SqlFragment("select 0 as sflag, 'L' as grp, " + storeKey + " as storeno, " + codeKey("a.MatNo")
                           + " as matno, max(b.EndDate) as orderdate, '' as lsh, sum(a.num) as num, sum(a.almoney) as amount "
                           + where + " group by " + (everyStore ? storeKey + ", " : QString()) + codeKey("a.MatNo"),
                       params);
}
}

SqlFragment stockRowsSql(const MoveRule& rule, const std::optional<QDate>& opening, const MoveRange& range)
{
    MoveRange r = range;
    if (opening && (!r.from.isValid() || r.from <= *opening)) r.from = dayAfter(*opening);
    SqlFragment moves = movementsSql(rule, r);
    if (!opening) return moves;
    const SqlFragment open = rule.detail == MoveDetail::Keyed
        ? keyedOpeningSql(range.store, *opening, range.goods, rule.codes)
        : openingSql(range.store, *opening, range.goods);
    // Ending on the carry-over's day: no movement can count, and planning every kind's join
    // for none costs the server as much as a month's report.
    if (r.through.isValid() && r.from > r.through) return open;
    db::Params params = moves.params;
    for (auto it = open.params.begin(); it != open.params.end(); ++it) params.insert(it.key(), it.value());
    return SqlFragment(open.sql + " union all " + moves.sql, params);
}

QList<KeyedSelect> keyedSelects(const MoveRule& rule, const std::optional<QDate>& opening, const MoveRange& range,
                                db::Params& params)
{
    MoveRange r = range;
    if (opening && (!r.from.isValid() || r.from <= *opening)) r.from = dayAfter(*opening);
    QList<KeyedSelect> out;
    if (opening) {
        params.insert("op_end", *opening);
        const bool everyStore = range.store.trimmed().isEmpty();
        if (!everyStore) params.insert("op_store", range.store.trimmed());
        for (auto it = range.goods.params.cbegin(); it != range.goods.params.cend(); ++it) params.insert(it.key(), it.value());
        out << KeyedSelect{.grp = "L",
                           .from = "from Mat_JZDT a join Mat_jzmt b on a.lsh = b.lsh where b.EndDate = :op_end"
                               + (everyStore ? QString() : QStringLiteral(" and b.StoreNo = :op_store")) + range.goods.andClause(),
                           .key = codeKey("a.MatNo"),
                           .num = "a.num",
                           .amount = "a.almoney",
                           .day = "b.EndDate",
                           .store = "b.StoreNo"};
    }
    const QString cond = rangeConditions(r, params);
    for (const MoveSource& s : moveSources())
        if (const std::optional<QString> mark = markFor(rule, s))
            out << keyedSelect(s, *mark, s.salesSide && rule.salesAtCost, cond);
    return out;
}

db::Stmt closingStockStatement()
{
    const SqlFragment moves = movementsSql(MoveRule{.detail = MoveDetail::Day}, MoveRange{});
    return {.sql = "with last as (select StoreNo, max(EndDate) as e from Mat_jzmt group by StoreNo) "
                   "select storeno, matno, sum(num) as num, sum(amount) as amount from ("
                   "select b.StoreNo as storeno, a.MatNo as matno, a.num as num, a.almoney as amount from Mat_JZDT a "
                   "join Mat_jzmt b on a.lsh = b.lsh join last l on l.StoreNo = b.StoreNo and l.e = b.EndDate "
                   "union all select m.storeno, m.matno, m.num, m.amount from (" + moves.sql + ") m "
                   "left join last l on l.StoreNo = m.storeno where l.e is null or m.orderdate > l.e"
                   ") x group by storeno, matno",
            .params = moves.params};
}

}
