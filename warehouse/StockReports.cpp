#include "warehouse/StockReports.h"
#include "db/procedures/Numbering.h"
#include "db/procedures/Stock.h"
#include <QHash>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlRecord>
#include <functional>
#include <stdexcept>
#include <tuple>

namespace warehouse {

namespace {

const QDate kEarliest(2000, 1, 1);
// Sales at cost, every mark; as finely as each report needs.
const MoveRule kPerGoods{.detail = MoveDetail::Keyed};

SqlFragment joined(const SqlFragment& a, const SqlFragment& b, const QString& glue)
{
    db::Params p = a.params;
    for (auto it = b.params.begin(); it != b.params.end(); ++it) p.insert(it.key(), it.value());
    return SqlFragment(a.sql + glue + b.sql, p);
}

// The carry-over the report opens with: the warehouse's latest before the start, or without a
// warehouse the end date that more warehouses share than mat_kc holds.
std::optional<QDate> openingOf(const StockCriteria& c, const QDate& before)
{
    return c.store.isEmpty() ? commonCarryOverEnd(before) : lastCarryOverEnd(c.store, before);
}

StockAction refused(const QString& message, const QString& focus = {})
{
    return StockAction{.message = message, .focus = focus};
}

void lockCarryOvers(const db::On& on)
{
    const QString sql = db::dialect::lockTable("Mat_jzmt");
    if (!sql.isEmpty()) on.execute(sql);
}

std::optional<StockAction> carryOverInputRefusal(const QString& storeName, const QDate& from, const QDate& to)
{
    if (!from.isValid() || !to.isValid()) return refused(QStringLiteral("  请输入日期！ "), "DTPorderdate");
    if (storeName.trimmed().isEmpty()) return refused(QStringLiteral("  请输入仓库！ "), "Edt_StoreNo");
    if (to < from) return refused(QStringLiteral("时间不对,结束时间要大于等于开始时间"), "DTPorderdate");
    return std::nullopt;
}

// The statement with each :name read from a setting of the transaction, set through a bound
// parameter: for what PostgreSQL cannot prepare. Dates and codes only (codes compare caselessly).
QString withSettings(const db::On& on, const SqlFragment& f)
{
    QStringList sets;
    db::Params bound;
    QHash<QString, QString> reads;
    for (auto it = f.params.begin(); it != f.params.end(); ++it) {
        const QString n = QString::number(sets.size()), key = "qr_work." + it.key().toLower();
        const bool date = it.value().typeId() == QMetaType::QDate;
        if (!date && it.value().typeId() != QMetaType::QString)
            throw std::invalid_argument("no setting for the value of " + it.key().toStdString());
        sets << "set_config(:k" + n + ", :v" + n + ", true)";
        bound.insert("k" + n, key);
        bound.insert("v" + n, date ? it.value().toDate().toString(Qt::ISODate) : it.value().toString());
        reads.insert(it.key(), "cast(current_setting('" + key + "') as " + (date ? "date" : "citext") + ")");
    }
    if (!sets.isEmpty()) on.exec("select " + sets.join(", "), bound).finish();
    static const QRegularExpression placeholder(QStringLiteral(":([A-Za-z_][A-Za-z0-9_]*)"));
    QString out;
    qsizetype done = 0;
    for (auto m = placeholder.globalMatch(f.sql); m.hasNext();) {
        const QRegularExpressionMatch hit = m.next();
        const auto read = reads.constFind(hit.captured(1));
        if (read == reads.cend()) continue;
        out += f.sql.mid(done, hit.capturedStart() - done) + *read;
        done = hit.capturedEnd();
    }
    return out + f.sql.mid(done);
}

struct Closing {
    int lines = 0;
    Fixed num, money;
};

Closing closingOf(db::Rows q)
{
    if (!q.isActive() || !q.next()) return {};
    const Closing c{.lines = q.value(0).toInt(), .num = Fixed::fromVariant(q.value(1)),
                    .money = Fixed::fromVariant(q.value(2))};
    q.finish();
    return c;
}

// Writes the closing lines of `rows` (keyed, with codes) as carry-over lsh of the warehouse;
// their count and sums. Each line takes the stock row's price as it is written: an emptied row's
// price is no sum of documents, so it is kept as the stock row has it where nothing dated after
// the period moved the row since.
Closing writeClosing(const db::On& on, SqlFragment rows, const QString& store, const QString& lsh)
{
    if (db::engine() != db::Engine::PostgreSQL) {
        rows.params.insert("jz_lsh", lsh);
        rows.params.insert("jz_store", store);
        // Summed exactly as the figures the lines read as (SQLite adds REAL in binary), stored
        // rounded as mat_kc holds them.
        if (on.execute("insert into Mat_JZDT(lsh, MatNo, num, almoney, price) select :jz_lsh, y.matno, y.num, y.almoney, "
                       "(select k.price from mat_kc k where k.storeno = :jz_store and k.matno = y.matno) from (select "
                       "min(x.matno) as matno, round(" + db::dialect::figureTotal("x.num") + ", 4) as num, round("
                           + db::dialect::figureTotal("x.amount") + ", 2) as almoney from (" + rows.sql + ") x group by "
                           + codeKey("x.matno") + ") y",
                       rows.params)
            == 0)
            return {};
        // The sums of the lines as they are stored, added exactly (SQLite sums REAL in binary).
        Closing c;
        db::Rows q = on.exec("select num, almoney from Mat_JZDT where lsh = :l", {{"l", lsh}});
        while (q.next()) {
            ++c.lines;
            c.num += Fixed::fromVariant(q.value(0));
            c.money += Fixed::fromVariant(q.value(1));
        }
        q.finish();
        return c;
    }
    // PostgreSQL reads the month in parallel for CREATE TABLE … AS but never for INSERT … SELECT;
    // the rows come per line, summed per spelling first so that only those are lower-cased.
    const QString table = SqlFragment::unique("jz");
    on.execute("create temp table " + table + " on commit drop as select min(y.matno) as matno, sum(y.num) as num, "
               "sum(y.amount) as almoney from (select x.matno, sum(x.num) as num, sum(x.amount) as amount from ("
               + withSettings(on, rows) + ") x group by x.matno) y group by " + codeKey("y.matno"));
    const Closing c = closingOf(on.exec("with l as (insert into Mat_JZDT(lsh, MatNo, num, almoney, price) select :l, "
                                        "t.matno, round(t.num, 4), round(t.almoney, 2), k.price from " + table + " t "
                                        "left join mat_kc k on k.storeno = :s and k.matno = "
                                        + db::dialect::asCaseless("t.matno") + " returning num, almoney) "
                                        // As text: a numeric read as a number comes through a double.
                                        "select count(*), " + db::dialect::castText("sum(num)") + ", "
                                        + db::dialect::castText("sum(almoney)") + " from l",
                                        {{"l", lsh}, {"s", store}}));
    on.execute("drop table " + table);
    return c;
}

// The prices of the carry-over's rows that documents dated after the period moved since, as they
// stood at its end: a row holding a quantity at its average; an emptied row, or one closing below
// nothing in count or worth, at the average it had when it last held pieces worth something (an
// emptied row keeps its last price), else at the price it was carried in at; a row that held none
// and was carried in at none keeps the stock row's. Within a day what
// came in is taken before what left (no row falls below nothing).
QList<std::pair<QString, Fixed>> periodEndPrices(const db::On& on, const QString& store, const std::optional<QDate>& opening,
                                                 const QDate& to, const QString& lsh)
{
    QStringList later;
    const SqlFragment after = movementsSql(MoveRule{.detail = MoveDetail::Goods},
                                           MoveRange{.store = store, .from = to.addDays(1)});
    db::Rows m = on.exec("select distinct matno from (" + after.sql + ") x", after.params);
    while (m.next()) later << m.value(0).toString().trimmed();
    m.finish();
    if (later.isEmpty()) return {};
    QList<std::pair<QString, Fixed>> out;
    QStringList emptied;
    const SqlFragment lines = SqlFragment::inList("MatNo", later);
    db::Params p = lines.params;
    p.insert("jz_l", lsh);
    db::Rows q = on.exec("select MatNo, num, almoney from Mat_JZDT where lsh = :jz_l and " + lines.sql, p);
    while (q.next()) {
        const Fixed num = Fixed::fromVariant(q.value(1)), money = Fixed::fromVariant(q.value(2));
        // A line at or below nothing, or worth less than nothing, has no average: the price it
        // last had holding pieces worth something.
        if (num > Fixed() && !money.isNegative()) out << std::pair(q.value(0).toString().trimmed(), money / num);
        else emptied << q.value(0).toString().trimmed();
    }
    q.finish();
    if (emptied.isEmpty()) return out;
    // Carried in at: the opening carry-over's price.
    QHash<QString, Fixed> last;
    if (opening) {
        const SqlFragment codes = SqlFragment::inList("a.MatNo", emptied);
        db::Params o = codes.params;
        o.insert("jz_s", store);
        o.insert("jz_e", *opening);
        db::Rows c = on.exec("select a.MatNo, a.price from Mat_JZDT a join Mat_jzmt b on a.lsh = b.lsh "
                              "where b.StoreNo = :jz_s and b.EndDate = :jz_e and a.price is not null and " + codes.sql, o);
        while (c.next()) last.insert(c.value(0).toString().trimmed().toCaseFolded(), Fixed::fromVariant(c.value(1)));
        c.finish();
    }
    const SqlFragment rows = stockRowsSql(MoveRule{.detail = MoveDetail::Document}, opening,
                                          MoveRange{.store = store, .through = to, .goods = SqlFragment::inList("a.Matno", emptied)});
    db::Rows h = on.exec("select matno, num, amount from (" + rows.sql + ") x order by orderdate, num desc, lsh", rows.params);
    QHash<QString, std::pair<Fixed, Fixed>> held;
    while (h.next()) {
        const QString key = h.value(0).toString().trimmed().toCaseFolded();
        auto& [num, money] = held[key];
        num += Fixed::fromVariant(h.value(1));
        money += Fixed::fromVariant(h.value(2));
        if (num > Fixed() && !money.isNegative()) last.insert(key, money / num);
    }
    h.finish();
    for (const QString& code : std::as_const(emptied))
        if (const auto it = last.constFind(code.toCaseFolded()); it != last.cend()) out << std::pair(code, *it);
    return out;
}

// Inside the caller's transaction: reads what it closes after the carry-over table is held.
StockAction carryOverLocked(const db::On& on, const QString& store, const QDate& from, const QDate& to,
                            const Operator& who, const QString& lsh)
{
    lockCarryOvers(on);
    if (on.scalar("select count(*) from Mat_jzmt where EndDate >= :d and StoreNo = :s", {{"d", from}, {"s", store}})
            .toInt()
        > 0)
        return refused(QStringLiteral("该时间段存在已结转，请先反结转！ "), "DTPorderdate");
    if (on.scalar("select count(*) from Mat_jzmt where lsh = :l", {{"l", lsh}}).toInt() > 0)
        return refused(QStringLiteral("流水号重复,请查看下数据库服务器时间是否被更改！"));
    const std::optional<QDate> opening = lastCarryOverEnd(store, from, on);
    const Closing c = writeClosing(on,
                                   stockRowsSql(MoveRule{.detail = MoveDetail::Keyed, .codes = true}, opening,
                                                MoveRange{.store = store, .through = to}),
                                   store, lsh);
    if (c.lines == 0) return StockAction{.done = true, .message = QStringLiteral("结转成功！ ")};
    for (const auto& [matno, price] : periodEndPrices(on, store, opening, to, lsh))
        on.execute("update Mat_JZDT set price = :p where lsh = :l and MatNo = :m",
                   {{"p", db::bindFixed(price)}, {"l", lsh}, {"m", matno}});
    on.execute("insert into Mat_jzmt(lsh, StoreNo, BeginDate, EndDate, YF, Man, Man_Na, ManDate, HjSL, HjJE) "
               "values(:l, :s, :b, :e, '', :m, :mn, getdate(), :n, :a)",
               {{"l", lsh}, {"s", store}, {"b", from}, {"e", to}, {"m", who.code}, {"mn", who.name},
                {"n", db::bindFixed(c.num)}, {"a", db::bindFixed(c.money)}});
    // Its rows start from it now: what followed its end, audited before what it closes, is costed
    // again from its figures.
    if (proc::carryOverStartsElsewhere(on, store, opening.value_or(QDate()), to, lsh)) proc::repostFromCarryOvers(on);
    return StockAction{.done = true, .message = QStringLiteral("结转成功！ "), .lsh = lsh};
}

// Runs f in a transaction of the shared connection, or of the caller's own; committed only when
// it is done.
StockAction inTransaction(const std::optional<QSqlDatabase>& own, const std::function<StockAction(const db::On&)>& f)
{
    if (!own) {
        db::Transaction t;
        StockAction a = f(db::On());
        if (a.done) t.commit();
        return a;
    }
    QSqlDatabase c = *own;
    if (!c.transaction()) throw db::DbError(db::DbError::Other, c.lastError().text());
    try {
        StockAction a = f(db::On(c));
        if (!a.done) c.rollback();
        else if (!c.commit()) throw db::DbError(db::DbError::Other, c.lastError().text());
        return a;
    } catch (...) {
        c.rollback();
        throw;
    }
}

StockAction carryOverOn(const std::optional<QSqlDatabase>& own, const QString& storeCode, const QString& storeName,
                        const QDate& from, const QDate& to, const Operator& who)
{
    if (auto r = carryOverInputRefusal(storeName, from, to)) return *r;
    const QString store = storeCode.trimmed();
    // The number is drawn before the transaction, as every carry-over of the run is numbered.
    const QString lsh = (own ? proc::Get_Code(*own, "JZSTOR") : proc::Get_Code("JZSTOR")).trimmed() + "1";
    return inTransaction(own, [&](const db::On& on) { return carryOverLocked(on, store, from, to, who, lsh); });
}

// The columns of the monthly report's pairs over keyed rows of the movement rule (alias a): one
// row per group and key, a group's pair is that row's, and the closing pair the sum of the pairs
// (the out-pair shown positive), added once per result row. Taking a row costs the server far
// less than summing one, in each worker and again where their groups meet.
QString pairColumns()
{
    QStringList out;
    for (const auto& [grp, sign, suffix] : {std::tuple{"L", "", "l"}, {"R", "", "r"}, {"C", "-", "c"},
                                            {"T", "", "t"}, {"S", "", "s"}})
        for (const auto& [value, name] : {std::pair{"a.num", "num_"}, {"a.amount", "money_"}})
            out << QStringLiteral("coalesce(max(case when a.grp = '") + grp + "' then " + sign + value + " end), 0) as " + name
                    + suffix;
    return out.join(", ");
}

// The closing pair of keyed pairs (alias p).
QString closingOfPairs(const QString& amountName)
{
    return "p.num_l + p.num_r - p.num_c + p.num_t + p.num_s as num, "
           "p.money_l + p.money_r - p.money_c + p.money_t + p.money_s as " + amountName;
}

}

namespace {

// The pairs summed per warehouse and goods item over keyed rows, before any name is joined: the
// names then come once per result row. skey, mkey: the codes without regard to letter case, as
// names() joins them. storeKey: the one warehouse's key, when every row is of it; the rows then
// group on the goods alone.
QString perGoods(const QString& rows, const QString& amountName, const QString& storeKey = {})
{
    const bool one = !storeKey.isEmpty();
    return "select p.*, " + closingOfPairs(amountName) + " from (select " + (one ? storeKey : QStringLiteral("a.storeno"))
        + " as skey, a.matno as mkey, " + pairColumns() + " from (" + rows + ") a group by "
        + (one ? QString() : QStringLiteral("a.storeno, ")) + "a.matno) p";
}

// PostgreSQL: the closing num and amountName per warehouse and goods item from the lines
// themselves, summed in one grouping on their spelling, which the server spreads over its
// workers (grouped per movement group first, each group is summed by one process), then folded
// per key: only the spellings are lower-cased. Numeric sums are exact, so the figures are those
// of the keyed rows. storeKey as perGoods(). Empty on SQLite.
std::optional<SqlFragment> spelledPerGoods(const std::optional<QDate>& opening, const MoveRange& range,
                                           const QString& amountName, const QString& storeKey = {})
{
    if (db::engine() != db::Engine::PostgreSQL) return std::nullopt;
    db::Params params;
    const bool one = !storeKey.isEmpty();
    QStringList lines;
    for (const KeyedSelect& k : keyedSelects(kPerGoods, opening, range, params))
        lines << "select " + (one ? QString() : db::dialect::castText(k.store) + " as store, ")
                + db::dialect::castText("a.Matno") + " as code, " + k.num + " as num, " + k.amount + " as amount " + k.from;
    const QString by = one ? QStringLiteral("l.code") : QStringLiteral("l.store, l.code");
    return SqlFragment("select " + (one ? storeKey : QStringLiteral("lower(a.store)"))
                           + " as skey, lower(a.code) as mkey, sum(a.num) as num, sum(a.amount) as " + amountName
                           + " from (select " + by + ", sum(l.num) as num, sum(l.amount) as amount from ("
                           + lines.join(" union all ") + ") l group by " + by + ") a group by "
                           + (one ? QString() : QStringLiteral("lower(a.store), ")) + "lower(a.code)",
                       params);
}

// The goods b and the warehouse c of a per-goods source x. A code whose record is gone keeps its
// figures: a closed month's report reads as it did.
QString names()
{
    return " left join BaseMats b on " + db::dialect::caselessKey("b.Matno") + " = x.mkey left join BaseStore c on "
        + db::dialect::caselessKey("c.StoreNo") + " = x.skey ";
}

// The names of a row of names(): its codes where the records are gone.
QString namedColumns()
{
    return "coalesce(c.StoreName, x.skey) as StoreName, coalesce(b.Matno, x.mkey) as MatNo, b.MatName, b.GG";
}

const QStringList kPairNames{"num_l", "money_l", "num_r", "money_r", "num_c", "money_c",
                             "num_t", "money_t", "num_s", "money_s", "num"};

// The pair columns of a per-goods source, as they are named there.
QString pairsOf(const QString& alias, const QString& amountName)
{
    QStringList out;
    for (const QString& n : kPairNames + QStringList{amountName}) out << alias + "." + n;
    return out.join(", ");
}

}

db::Stmt monthReportStatement(const StockCriteria& c)
{
    const std::optional<QDate> opening = c.store.isEmpty() ? std::nullopt : lastCarryOverEnd(c.store, c.from);
    // One warehouse: its name is the same on every row, so the goods key alone orders them.
    const bool one = !c.store.trimmed().isEmpty();
    const MoveRange range{.store = c.store, .from = c.from, .through = c.to, .goods = c.goods};
    const QString storeKey = one ? codeKey(":mr_store") : QString();
    const SqlFragment rows = stockRowsSql(kPerGoods, opening, range);
    db::Params params = rows.params;
    if (one) params.insert("mr_store", c.store.trimmed());
    return {.sql = "select " + namedColumns() + ", " + pairsOf("x", "money") + " from ("
                + perGoods(rows.sql, "money", storeKey) + ") x" + names()
                + (one ? "order by x.mkey" : "order by x.mkey, c.StoreName"),
            .params = params};
}

namespace {

// A report per goods item of one warehouse over its keyed lines, summed per goods key in memory
// while read (SQLite): each line's sums as `sumsOf` gives them, columns s0.. of rows p; the
// report's select over them (":ph_store" the warehouse). Empty where this does not apply.
std::optional<db::HeldStmt> perGoodsHeld(const QString& store, const std::optional<QDate>& opening, const MoveRange& range,
                                         const std::function<QStringList(const KeyedSelect&)>& sumsOf,
                                         const std::function<QString(const QString& rows)>& report)
{
    if (db::engine() != db::Engine::SQLite || store.isEmpty()) return std::nullopt;
    db::Params params;
    QList<db::PreGrouped::Spec> specs;
    for (const KeyedSelect& k : keyedSelects(kPerGoods, opening, range, params))
        specs << db::PreGrouped::Spec{.from = k.from, .params = params, .keys = {k.key}, .sums = sumsOf(k)};
    std::shared_ptr<const db::PreGrouped> rows = db::PreGrouped::make(specs);
    if (!rows) return std::nullopt;
    // One row per goods key already: the keys are lower-cased codes, grouped byte for byte.
    return db::HeldStmt{.stmt = {.sql = report(rows->table()), .params = {{"ph_store", store}}}, .keep = rows};
}

}

db::HeldStmt monthReport(const StockCriteria& c)
{
    const QString store = c.store.trimmed();
    // Each line into its group's pair (out-moves shown positive) and into the closing pair; the
    // other pairs get NULL, which costs the summing nothing (the report shows 0).
    const auto sumsOf = [](const KeyedSelect& k) {
        QStringList sums;
        for (const QString g : {"L", "R", "C", "T", "S"}) {
            const QString sign = g == "C" ? QStringLiteral("-") : QString();
            sums << (g == k.grp ? sign + "(" + k.num + ")" : "null") << (g == k.grp ? sign + "(" + k.amount + ")" : "null");
        }
        return sums << k.num << k.amount;
    };
    const auto report = [](const QString& rows) {
        QStringList pairs;
        const QStringList names_ = kPairNames + QStringList{"money"};
        for (int i = 0; i < names_.size(); ++i) pairs << QStringLiteral("coalesce(p.s%1, 0) as %2").arg(i).arg(names_[i]);
        return "select " + namedColumns() + ", " + pairsOf("x", "money") + " from (select "
            + codeKey(":ph_store") + " as skey, p.k0 as mkey, " + pairs.join(", ") + " from " + rows + " p) x" + names()
            + "order by x.mkey";
    };
    const auto held = perGoodsHeld(store, store.isEmpty() ? std::nullopt : lastCarryOverEnd(store, c.from),
                                   MoveRange{.store = store, .from = c.from, .through = c.to, .goods = c.goods}, sumsOf, report);
    return held ? *held : db::HeldStmt{.stmt = monthReportStatement(c)};
}

Period proposedPeriod(const QString& store, const QDate& start)
{
    // An empty start lies before every carry-over.
    const std::optional<QDate> last = lastCarryOverEnd(store.trimmed(), start.isValid() ? start : kEarliest);
    Period p{.from = last ? last->addDays(1) : kEarliest, .to = last ? last->addMonths(1) : db::serverNow().date()};
    const QDate end = db::toDate(db::scalar("select max(EndDate) from Mat_jzmt where BeginDate = :b and StoreNo = :s",
                                            {{"b", p.from}, {"s", store.trimmed()}}));
    if (end.isValid()) p.to = end;
    if (p.to < p.from) p.to = QDate();
    return p;
}

StockAction carryOver(const QString& store, const QString& storeName, const QDate& from, const QDate& to,
                      const Operator& who)
{
    return carryOverOn(std::nullopt, store, storeName, from, to, who);
}

StockAction carryOver(QSqlDatabase connection, const QString& store, const QString& storeName, const QDate& from,
                      const QDate& to, const Operator& who)
{
    return carryOverOn(connection, store, storeName, from, to, who);
}

std::optional<Period> latestCarryOver(const QString& store)
{
    db::Rows q = db::exec("select max(BeginDate), max(EndDate) from Mat_jzmt where StoreNo = :s", {{"s", store.trimmed()}});
    if (!q.next()) return std::nullopt;
    const Period p{.from = db::toDate(q.value(0)), .to = db::toDate(q.value(1))};
    q.finish();
    if (!p.from.isValid() && !p.to.isValid()) return std::nullopt;
    return p;
}

StockAction reverseCarryOver(const QString& store, const Period& period)
{
    if (store.trimmed().isEmpty()) return refused(QStringLiteral("  请输入代码！ "), "EdtStoreNO");
    const QString none = QStringLiteral("  无结转日期,无需反结转！ ");
    if (!period.from.isValid() || !period.to.isValid()) return refused(none);
    return inTransaction(std::nullopt, [&](const db::On& on) {
        lockCarryOvers(on);
        const db::Params p{{"b", period.from}, {"e", period.to}};
        if (on.scalar("select count(*) from Mat_jzmt where BeginDate = :b and EndDate = :e", p).toInt() == 0)
            return refused(none);
        // The period goes for every warehouse carried over for it; a warehouse whose next period
        // was carried over from this one's closing would keep a month built on one that is gone.
        db::Rows later = on.exec("select l.StoreNo, s.StoreName, l.BeginDate, l.EndDate from Mat_jzmt j "
                                 "join Mat_jzmt l on l.StoreNo = j.StoreNo and l.EndDate > j.EndDate "
                                 "left join BaseStore s on s.StoreNo = l.StoreNo "
                                 "where j.BeginDate = :b and j.EndDate = :e order by l.StoreNo, l.EndDate desc limit 1",
                                 p);
        if (later.next()) {
            const QString store = db::text(later.value(0)).trimmed(), name = db::text(later.value(1)).trimmed();
            const QString from = db::toDate(later.value(2)).toString("yyyy-MM-dd"),
                          to = db::toDate(later.value(3)).toString("yyyy-MM-dd");
            later.finish();
            return refused(QStringLiteral("  仓库 %1%2 还有 %3 至 %4 的结转,请先反结转该期！ ")
                               .arg(store, name.isEmpty() ? QString() : "(" + name + ")", from, to));
        }
        later.finish();
        on.execute("delete from Mat_JZDT where lsh in (select lsh from Mat_jzmt where BeginDate = :b and EndDate = :e)", p);
        on.execute("delete from Mat_jzmt where BeginDate = :b and EndDate = :e", p);
        // The period's documents are open again: posted again in the order of their audits (what
        // they recorded while it stood need not be what the order gives them now).
        proc::repostFromCarryOvers(on);
        return StockAction{.done = true, .message = QStringLiteral("反审成功！ ")};
    });
}

db::Stmt analysisStatement(const StockCriteria& c, AnalysisGrouping g)
{
    QString source;
    db::Params params;
    if (!c.from.isValid()) {
        const SqlFragment rows = stockRowsSql(kPerGoods, std::nullopt, MoveRange{.store = c.store, .through = c.to, .goods = c.goods});
        source = perGoods(rows.sql, "almoney");
        params = rows.params;
    } else {
        // The opening: the carry-over and the keyed rows of the days after it before the start,
        // all as 'L'; then the period's keyed rows. Keyed rows sum each group's lines once per
        // goods item, where rows per day would be grouped twice.
        const MoveRange before{.store = c.store, .through = c.from.addDays(-1), .goods = c.goods};
        SqlFragment open = stockRowsSql(kPerGoods, openingOf(c, c.from), before);
        for (const QString n : {"mv_from", "mv_until"}) {
            if (!open.params.contains(n)) continue;
            open.sql.replace(":" + n, ":an_" + n);
            open.params.insert("an_" + n, open.params.take(n));
        }
        const SqlFragment period =
            stockRowsSql(kPerGoods, std::nullopt, MoveRange{.store = c.store, .from = c.from, .through = c.to, .goods = c.goods});
        params = open.params;
        for (auto it = period.params.cbegin(); it != period.params.cend(); ++it) params.insert(it.key(), it.value());
        // One warehouse: its key once, the rows grouped on the goods alone.
        const bool one = !c.store.trimmed().isEmpty();
        if (one) params.insert("an_store", c.store.trimmed());
        // The opening summed per warehouse and goods key first: every group then has one row per
        // key, and the pairs take that row instead of summing (pairColumns()).
        source = perGoods("select 0 as sflag, 'L' as grp, o.storeno, o.matno, null as orderdate, '' as lsh, "
                          "sum(o.num) as num, sum(o.amount) as amount from (" + open.sql
                              + ") o group by o.storeno, o.matno union all " + period.sql,
                          "almoney", one ? codeKey(":an_store") : QString());
    }
    source = " from (" + source + ") x" + names();
    QStringList sums;
    for (const QString& n : kPairNames + QStringList{"almoney"}) sums << "sum(x." + n + ") as " + n;
    QString sql;
    switch (g) {
    case AnalysisGrouping::Store:
        sql = "select " + namedColumns() + ", " + pairsOf("x", "almoney") + source
            + "order by x.mkey, c.StoreName";
        break;
    case AnalysisGrouping::Category:
        sql = "select b.xiaolb as StoreName, l.CodeName as MatNo, b.MatName, '' as GG, " + sums.join(", ") + source
            + "left join BaseMats_Lb l on l.codeno = b.xiaolb group by b.xiaolb, l.CodeName, b.MatName "
              "order by b.xiaolb, b.MatName";
        break;
    case AnalysisGrouping::Year:
        sql = "select b.yy as StoreName, b.season as MatNo, b.MatName, '' as GG, " + sums.join(", ") + source
            + "group by b.yy, b.season, b.MatName order by b.yy, b.season, b.MatName";
        break;
    }
    return {.sql = sql, .params = params};
}

db::Stmt historyStatement(const StockCriteria& c)
{
    const std::optional<QDate> opening = openingOf(c, c.from);
    const MoveRange range{.store = c.store, .through = c.to, .goods = c.goods};
    const bool one = !c.store.trimmed().isEmpty();
    const QString storeKey = one ? codeKey(":hs_store") : QString();
    const std::optional<SqlFragment> spelled = spelledPerGoods(opening, range, "almoney", storeKey);
    SqlFragment rows = spelled ? *spelled : stockRowsSql(kPerGoods, opening, range);
    if (one) rows.params.insert("hs_store", c.store.trimmed());
    return {.sql = "select coalesce(c.StoreNo, x.skey) as storeno, " + namedColumns() + ", b.colorid, b.unit, "
                   "x.num, x.almoney from (" + (spelled ? rows.sql : perGoods(rows.sql, "almoney", storeKey))
                + ") x" + names() + "order by x.skey, x.mkey",
            .params = rows.params};
}

db::HeldStmt history(const StockCriteria& c)
{
    const QString store = c.store.trimmed();
    const auto held = perGoodsHeld(
        store, store.isEmpty() ? std::nullopt : openingOf(c, c.from), MoveRange{.store = store, .through = c.to, .goods = c.goods},
        [](const KeyedSelect& k) { return QStringList{k.num, k.amount}; },
        [](const QString& rows) {
            return "select coalesce(c.StoreNo, x.skey) as storeno, " + namedColumns() + ", b.colorid, b.unit, x.num, "
                   "x.almoney from (select " + codeKey(":ph_store") + " as skey, p.k0 as mkey, p.s0 as num, p.s1 as almoney "
                   "from " + rows + " p) x" + names() + "order by x.skey, x.mkey";
        });
    return held ? *held : db::HeldStmt{.stmt = historyStatement(c)};
}

HistoryTotals historyTotals(const StockCriteria& c)
{
    // Summed line by line into four classes: grouping a month of lines per goods item and day
    // first would cost several times as much as the lines themselves. Before the start ('O'):
    // the carry-over and the lines dated before it; from it on, in, out and profit and loss.
    db::Params params;
    if (c.from.isValid()) params.insert("ht_from", c.from);
    const QString store = c.store.trimmed();
    struct Part {
        KeyedSelect k;
        QString cls;
    };
    QList<Part> parts;
    for (const KeyedSelect& k : keyedSelects(kPerGoods, openingOf(c, c.from),
                                             MoveRange{.store = store, .through = c.to, .goods = c.goods}, params)) {
        const QString cls = k.grp == "R" ? "'R'" : k.grp == "S" ? "'S'" : "'C'";
        if (k.grp == "L") {
            if (c.from.isValid()) parts << Part{k, "'O'"};
        } else {
            parts << Part{k, c.from.isValid() ? "case when " + k.day + " < :ht_from then 'O' else " + cls + " end" : cls};
        }
    }
    // Every line reaches the grid, named or not (a code whose record is gone shows its figures).
    // SQLite looks every line's goods up by its index: it sums them per goods item first.
    std::unique_ptr<db::PreGrouped> grouped;
    if (db::engine() == db::Engine::SQLite && !store.isEmpty()) {
        QList<db::PreGrouped::Spec> specs;
        for (const Part& p : parts)
            specs << db::PreGrouped::Spec{.from = p.k.from, .params = params, .keys = {p.k.key, p.cls},
                                          .sums = {p.k.num, p.k.amount}};
        if (!specs.isEmpty()) grouped = db::PreGrouped::make(specs);
    }
    QString sql;
    if (grouped) {
        sql = "select a.k1, count(*), sum(a.s0), sum(a.s1) from " + grouped->table() + " a group by a.k1";
    } else {
        QStringList lines;
        for (const Part& p : parts)
            lines << "select " + p.cls + " as cls, " + p.k.store + " as storeno, a.Matno as matno, " + p.k.num
                    + " as num, " + p.k.amount + " as amount " + p.k.from;
        if (lines.isEmpty()) lines << "select '' as cls, '' as storeno, '' as matno, 0 as num, 0 as amount where 1 = 0";
        sql = "select a.cls, count(*), sum(a.num), sum(a.amount) from (" + lines.join(" union all ")
            + ") a group by a.cls";
    }
    db::Rows q = db::exec(sql, params);
    HistoryTotals t;
    while (q.next()) {
        const QString cls = db::text(q.value(0));
        const Fixed sign(cls == "C" ? -1 : 1);
        const Figure f{.num = Fixed::fromVariant(q.value(2)) * sign, .money = Fixed::fromVariant(q.value(3)) * sign};
        if (cls == "O") t.opening = f;
        else if (cls == "R") t.in = f;
        else if (cls == "C") t.out = f;
        else if (cls == "S") t.profitLoss = f;
    }
    if (c.from.isValid() && !t.opening) t.opening = Figure{};
    q.finish();
    return t;
}

db::Stmt historyDetailStatement(const StockCriteria& c)
{
    const MoveRule rule{.everySalesMark = false, .salesAtCost = false};
    const std::optional<QDate> opening = c.from.isValid() ? lastCarryOverEnd(c.store, c.from) : std::nullopt;
    SqlFragment rows = stockRowsSql(rule, opening, MoveRange{.store = c.store, .through = c.to, .goods = c.goods});
    QStringList types;
    for (const MoveSource& s : moveSources())
        types << "when " + QString::number(s.sflag) + " then '" + s.typeText + "'";
    // The stock follows the order of the audits: each line carries its document's place in it and
    // its audit time (an adjustment, its document's), and the list comes in that order.
    QStringList heads, numbered, audited;
    for (const MoveSource& s : moveSources())
        if (s.kind != MoveKind::ValueAdjustment && !heads.contains(s.headTable)) heads << s.headTable;
    QStringList everyHead;
    for (const QString& h : heads) everyHead << "select lsh, auditno, checkdate from " + h;
    const QString ofAdjustment = "(select max(x.%1) from (" + everyHead.join(" union all ")
        + ") x join Mat_KCTZmt m on m.srclsh = x.lsh where m.lsh = a.lsh)";
    for (const MoveSource& s : moveSources()) {
        const bool adjustment = s.kind == MoveKind::ValueAdjustment;
        numbered << "when " + QString::number(s.sflag) + " then "
                + (adjustment ? ofAdjustment.arg("auditno") : "(select auditno from " + s.headTable + " where lsh = a.lsh)");
        audited << "when " + QString::number(s.sflag) + " then "
                + (adjustment ? ofAdjustment.arg("checkdate") : "(select checkdate from " + s.headTable + " where lsh = a.lsh)");
    }
    const QString names = " left join BaseMats b on b.Matno = a.matno left join BaseStore c on c.StoreNo = a.storeno ";
    const QString storeName = "coalesce(c.StoreName, a.storeno)";
    QString sql = "select " + db::dialect::castText("a.orderdate") + " as orderdate, case a.sflag " + types.join(' ')
        + " end as stype, a.lsh, a.sflag, " + storeName + " as StoreName, a.matno as Matno, b.MatName, a.num, a.amount as almoney, "
          "case a.sflag " + numbered.join(' ') + " end as auditno, case a.sflag " + audited.join(' ') + " end as checkdate from ("
        + rows.sql + ") a" + names;
    if (c.from.isValid()) {
        rows.params.insert("hd_from", c.from);
        rows.params.insert("hd_day", c.from.addDays(-1).toString("yyyy-MM-dd"));
        sql = "select :hd_day as orderdate, '期初数据' as stype, '' as lsh, 0 as sflag, " + storeName + " as StoreName, "
              "a.matno as Matno, b.MatName, sum(a.num) as num, sum(a.amount) as almoney, null as auditno, null as checkdate from ("
            + rows.sql + ") a" + names + "where a.orderdate < :hd_from group by " + storeName + ", a.matno, b.MatName union all "
            + sql + "where a.orderdate >= :hd_from";
    }
    // The opening first; documents audited before audits were numbered by their date.
    return {.sql = "select * from (" + sql + ") d order by case when sflag = 0 then 0 else 1 end, coalesce(auditno, 0), "
                   "orderdate, sflag, lsh",
            .params = rows.params};
}

DocumentAt adjustmentSource(const QString& adjustmentLsh)
{
    const QList<QSqlRecord> r = db::records("select srclsh, srctable from Mat_KCTZmt where lsh = :l",
                                            {{"l", adjustmentLsh.trimmed()}});
    if (r.isEmpty() || db::text(r[0].value(0)).isEmpty()) return {};
    const QString lsh = db::text(r[0].value(0)), table = db::text(r[0].value(1));
    for (const MoveSource& s : moveSources()) {
        if (s.documentClass.isEmpty() || s.lineTable.compare(table, Qt::CaseInsensitive) != 0) continue;
        // Notes and retail bills share their tables: the header's mark tells them apart.
        if (!s.mark.isEmpty()
            && db::text(db::scalar("select mark from " + s.headTable + " where lsh = :l", {{"l", lsh}})) != s.mark)
            continue;
        return {.documentClass = s.documentClass, .lsh = lsh};
    }
    return {};
}

QString documentClassOfType(const QString& stype)
{
    for (const MoveSource& s : moveSources())
        if (s.typeText == stype.trimmed()) return s.documentClass;
    return {};
}

}
