// The stock reports over a month of audited documents: the monthly report of one warehouse,
// its month-end carry-over (undone again after each timing) and the historical stock at a past
// day, as the month grows from a tenth of the lines to all of them. Goods from the generator,
// warehouse 01 carried over at January's end with every stocked item; February's lines are
// receipts, retail bills, requisitions and transfers to 02, 20 lines a document. On the engine
// the tests use (SQLite; PostgreSQL when QR_TEST_PG names a server).
//
//   bench_stockreports [--goods=200000] [--lines=1000000] [--steps=4] [--shares=4,4,1] [--keep=FILE] [--reuse=DB]
//                      [--digest] [--reps=1] [--only=NAME] [--floor]
//
// Each report (the monthly one, the carry-over, the history with and without a start, its
// totals and detail, the analysis in its three groupings) is timed --reps times beside its
// anchor, the same lines summed per goods item bare; the medians are printed with their ratio.
// A report that shows more than the closing pair per goods item has an anchor that does that
// much by hand: the monthly report and the analysis by warehouse each group's pair and the
// names, the analysis by category or year those summed again per its columns, the carry-over
// its lines written with their prices and its header, then deleted again. Those anchors are
// timed against the bare one. --only: that report alone (its name as printed, e.g. "month"),
// to profile it.
// --floor: also times "month from a summary": the monthly report read from a table of one row
// per goods item and month holding the month's pairs (made from the lines before the timings,
// not timed, dropped at the end), the carry-over folded in, named and ordered as the report is.
// That is what a summary kept by every audit would give the report at best; its digest must
// equal the report's.
// --shares: tenths of the lines that are receipts, retail bills and requisitions; transfers the rest.
//
// --reuse: times a shop kept so (PostgreSQL: its database name; SQLite: the file) instead of
// seeding one, as it stands: one step of --lines lines.
// --keep: on SQLite the database is copied to FILE at the end; on PostgreSQL it is left on the
// server (its name is printed). --digest prints digests of the result rows of each step.
// QR_BENCH_EXPLAIN=1 prints the monthly report's plan, QR_BENCH_SQL=1 the statements of the
// monthly report, the history and the analysis by warehouse with their values written in.
// Otherwise the bench's PostgreSQL database is dropped at the end.
#include "bench/GoodsData.h"
#include "bench/Timing.h"
#include "core/Session.h"
#include "tests/common/TestHarness.h"
#include "warehouse/StockReports.h"
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cstring>

namespace {

int g_goods = 200000;
int g_lines = 1000000;
int g_steps = 4;
int g_reps = 1;
QString g_only;
QString g_keep;
QString g_reuse;
bool g_digest = false;
bool g_floor = false;
int g_shares[3] = {4, 4, 1};   // tenths: receipts, retail bills, requisitions
constexpr int kPerDoc = 20;

QString numbers(int from, int count)
{
    return "with recursive n(i) as (select " + QString::number(from) + " union all select i + 1 from n where i < "
        + QString::number(from + count - 1) + ") ";
}

// count lines from line number `first` on, a kind's share: documents of 20 lines over the 28 days.
void addLines(const QString& head, const QString& lines, const QString& prefix, const QString& mark, const QString& extra,
              qint64 first, int count)
{
    const int stocked = g_goods / 2;
    const int docs = (count + kPerDoc - 1) / kPerDoc;
    const int firstDoc = int(first / kPerDoc);
    for (int day = 1; day <= 28; ++day) {
        const QString date = QStringLiteral("2026-02-%1").arg(day, 2, 10, QChar('0'));
        // The documents of this day: those whose number falls on it.
        db::execute(numbers(firstDoc, docs) + "insert into " + head
                    + "(lsh, orderdate, storeno, storename, flag, mark" + (extra.isEmpty() ? "" : ", storeRno") + ") "
                      "select '" + prefix + "' || i, '" + date + "', '01', '总仓', '1', '" + mark + "'"
                    + (extra.isEmpty() ? "" : ", '02'") + " from n where i % 28 = " + QString::number(day - 1));
    }
    db::execute(numbers(int(first), count) + "insert into " + lines
                + "(lsh, Matno, Matname, num, hsnum, price, almoney, zkMoney" + (mark == "3" ? ", cbprice" : "") + ") "
                  "select '" + prefix + "' || (i / " + QString::number(kPerDoc) + "), 'G' || (1000000 + 2 * ((i * 37) % "
                + QString::number(stocked) + " + 1)), '商品', 1.5, 1.5, 2.5, 3.75, 3.75"
                + (mark == "3" ? ", 1.3333" : "") + " from n");
}

// The statement with its values written in, to look at its plan in a shell.
QString inlined(const db::Stmt& s)
{
    QString sql = s.sql;
    QStringList names = s.params.keys();
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& n : names) {
        const QVariant v = s.params.value(n);
        sql.replace(":" + n, "'" + (v.typeId() == QMetaType::QDate ? v.toDate().toString("yyyy-MM-dd") : v.toString()) + "'");
    }
    return sql;
}

// The rows as the result grid reads them: positional values.
int readRows(const db::Stmt& s)
{
    db::Rows q = db::exec(s.sql, s.params);
    return bench::readPositional(q);
}

// A digest of the rows, numbers to four places: that a change leaves the results as they were.
QString digest(const db::Stmt& s)
{
    QCryptographicHash h(QCryptographicHash::Md5);
    db::Rows q = db::exec(s.sql, s.params);
    const int columns = q.record().count();
    while (q.next()) {
        for (int c = 0; c < columns; ++c) {
            const QVariant v = q.value(c);
            bool isNum = false;
            v.toString().toDouble(&isNum);
            h.addData((isNum ? Fixed::fromVariant(v).toString(4) : db::text(v)).toUtf8() + '|');
        }
        h.addData("\n");
    }
    return QString::fromLatin1(h.result().toHex().left(8));
}

// The bare lines of a warehouse's stock over a period, written here: the carry-over's lines (L)
// and each audited document's lines signed, by group (R in, C out, T returned, S profit and
// loss), sales and member returns at cost, transfers at the cost they carry. Nothing of the
// program's own bookkeeping (its value adjustments) counts.
struct BareSelect {
    QString grp, from, key, num, amount;
};

// A code as a key without regard to letter case: SQLite's caseless column compares so already.
QString caseless(const QString& column)
{
    return db::engine() == db::Engine::PostgreSQL ? "lower(CAST(" + column + " AS TEXT))" : column;
}

QList<BareSelect> bareSelects(const QString& store, const std::optional<QDate>& opening, QDate from, const QDate& through,
                              db::Params& params)
{
    QList<BareSelect> out;
    const QString key = "lower(CAST(a.Matno AS TEXT))";
    if (opening) {
        if (!from.isValid() || from <= *opening) from = opening->addDays(1);
        params.insert("bs_end", *opening);
        params.insert("bs_store", store);
        out << BareSelect{.grp = "L",
                          .from = "from Mat_JZDT a join Mat_jzmt b on a.lsh = b.lsh where b.EndDate = :bs_end "
                                  "and b.StoreNo = :bs_store",
                          .key = key, .num = "a.num", .amount = "a.almoney"};
    }
    params.insert("bs_store", store);
    QString when = " and b.flag = '1'";
    if (from.isValid()) {
        when += " and b.orderdate >= :bs_from";
        params.insert("bs_from", from);
    }
    if (through.isValid()) {
        when += " and b.orderdate < :bs_until";
        params.insert("bs_until", through.addDays(1));
    }
    const QString atCost = "coalesce(a.cbmoney, a.hsnum * coalesce(a.cbprice, a.price))";
    struct Source {
        const char *head, *lines, *store, *sign, *grp;
        QString amount;
    };
    const Source sources[] = {
        {"Mat_RKmt", "Mat_RKdt", "StoreNo", "", "R", "a.almoney"},
        {"Mat_THmt", "Mat_THdt", "StoreNo", "-", "R", "a.almoney"},
        {"Mat_YKmt", "Mat_YKdt", "StoreNo", "-", "R", "coalesce(a.cbmoney, a.almoney)"},
        {"Mat_YKmt", "Mat_YKdt", "StoreRNo", "", "R", "coalesce(a.cbmoney, a.almoney)"},
        {"Mat_LLmt", "Mat_LLdt", "StoreNo", "-", "C", "a.almoney"},
        {"Mat_TLmt", "Mat_TLdt", "StoreNo", "", "T", "a.almoney"},
        {"Mat_SYmt", "Mat_SYdt", "StoreNo", "", "S", "a.almoney"},
        {"mat_xchumt", "mat_xchudt", "StoreNo", "-", "C", atCost},
        {"Mat_Xthmt", "Mat_Xthdt", "StoreNo", "", "T", atCost},
    };
    for (const Source& x : sources)
        out << BareSelect{.grp = x.grp,
                          .from = QStringLiteral("from %1 a join %2 b on a.lsh = b.lsh where b.%3 = :bs_store")
                                      .arg(QLatin1String(x.lines), QLatin1String(x.head), QLatin1String(x.store)) + when,
                          .key = key,
                          .num = QLatin1String(x.sign) + "a.hsnum",
                          .amount = QLatin1String(x.sign) + x.amount};
    return out;
}

// The anchor: the warehouse's carry-over lines and the period's lines summed per goods key in
// one grouping, bare, as the engine runs it by default.
db::Stmt anchorStatement(const warehouse::StockCriteria& c)
{
    db::Params params;
    QStringList lines;
    for (const BareSelect& k : bareSelects(c.store, warehouse::lastCarryOverEnd(c.store, c.from), c.from, c.to, params))
        lines << "select " + k.key + " as k, " + k.num + " as num, " + k.amount + " as amount " + k.from;
    return {.sql = "select x.k, sum(x.num), sum(x.amount) from (" + lines.join(" union all ") + ") x group by x.k order by x.k",
            .params = params};
}

// The pair columns of the reports by hand over the sums per goods key and group (y): each
// group's pair (out-moves shown positive, a group without lines 0) and the closing pair.
QString handPairs(const QString& amountName)
{
    QStringList out;
    for (const QString g : {"L", "R", "C", "T", "S"}) {
        const QString sign = g == "C" ? QStringLiteral("-") : QString(), l = g.toLower();
        out << "coalesce(" + sign + "max(case when y.g = '" + g + "' then y.num end), 0) as num_" + l
            << "coalesce(" + sign + "max(case when y.g = '" + g + "' then y.amount end), 0) as money_" + l;
    }
    return out.join(", ") + ", sum(y.num) as num, sum(y.amount) as " + amountName;
}

// What the reports show per goods item, by hand: the carry-over's lines and the period's, each
// with its group, summed per goods key and group in one grouping, then set side by side per
// key (summing a pair per group on every line costs more). The carry-over the bench makes ends
// the day before the month, so the opening has no days after it.
QString handPerGoods(const warehouse::StockCriteria& c, const QString& amountName, db::Params& params)
{
    QStringList lines;
    for (const BareSelect& k : bareSelects(c.store, warehouse::lastCarryOverEnd(c.store, c.from), c.from, c.to, params))
        lines << "select " + k.key + " as k, '" + k.grp + "' as g, " + k.num + " as num, " + k.amount + " as amount "
                + k.from;
    return "select y.k, " + handPairs(amountName) + " from (select x.k, x.g, sum(x.num) as num, sum(x.amount) as amount "
        "from (" + lines.join(" union all ") + ") x group by x.k, x.g) y group by y.k";
}

// The anchor of the monthly report and of the analysis by warehouse: the same rows as they show,
// by hand: the pairs per goods key, the goods' names and the warehouse's, in the report's order.
db::Stmt namedAnchorStatement(const warehouse::StockCriteria& c, const QString& amountName)
{
    db::Params params;
    const QString perGoods = handPerGoods(c, amountName, params);
    params.insert("an_store", c.store);
    return {.sql = "select c.StoreName, b.Matno as MatNo, b.MatName, b.GG, p.num_l, p.money_l, p.num_r, p.money_r, "
                   "p.num_c, p.money_c, p.num_t, p.money_t, p.num_s, p.money_s, p.num, p." + amountName + " from ("
                + perGoods + ") p join BaseMats b on " + caseless("b.Matno")
                + " = p.k join BaseStore c on c.StoreNo = :an_store order by p.k",
            .params = params};
}

// The anchor of the analysis by category or by year: the pairs per goods key by hand, named,
// summed again per the grouping's columns.
db::Stmt groupedAnchorStatement(const warehouse::StockCriteria& c, warehouse::AnalysisGrouping g)
{
    db::Params params;
    const QString perGoods = handPerGoods(c, "almoney", params);
    params.insert("an_store", c.store);
    QStringList sums;
    for (const QString n : {"num_l", "money_l", "num_r", "money_r", "num_c", "money_c", "num_t", "money_t", "num_s",
                            "money_s", "num", "almoney"})
        sums << "sum(p." + n + ") as " + n;
    const QString from = " from (" + perGoods + ") p join BaseMats b on " + caseless("b.Matno")
        + " = p.k join BaseStore c on c.StoreNo = :an_store ";
    if (g == warehouse::AnalysisGrouping::Category)
        return {.sql = "select b.xiaolb as StoreName, l.CodeName as MatNo, b.MatName, '' as GG, " + sums.join(", ") + from
                    + "join BaseMats_Lb l on l.codeno = b.xiaolb group by b.xiaolb, l.CodeName, b.MatName "
                      "order by b.xiaolb, b.MatName",
                .params = params};
    return {.sql = "select b.yy as StoreName, b.season as MatNo, b.MatName, '' as GG, " + sums.join(", ") + from
                + "group by b.yy, b.season, b.MatName order by b.yy, b.season, b.MatName",
            .params = params};
}

// The carry-over's anchor by hand: the closing lines through the month's end summed per goods
// key (the smallest spelling as the code), with the stock row's price, and the header, in one
// transaction; then both deleted again in another, as the carry-over's timing undoes its own.
QString handCarryOver(const warehouse::StockCriteria& c)
{
    db::Params params;
    QStringList lines;
    for (const BareSelect& k : bareSelects(c.store, warehouse::lastCarryOverEnd(c.store, c.from), {}, c.to, params))
        lines << "select " + k.key + " as k, a.Matno as code, " + k.num + " as num, " + k.amount + " as amount " + k.from;
    params.insert("an_store", c.store);
    params.insert("an_lsh", "HAND1");
    QString written;
    {
        db::Transaction t;
        db::execute("insert into Mat_JZDT(lsh, MatNo, num, almoney, price) select :an_lsh, y.code, round(y.num, 4), "
                    "round(y.amount, 2), k.price from (select min(x.code) as code, sum(x.num) as num, sum(x.amount) as amount "
                    "from (" + lines.join(" union all ") + ") x group by x.k) y left join mat_kc k on k.storeno = :an_store "
                    "and k.matno = y.code",
                    params);
        db::Rows q = db::exec("select count(*), CAST(sum(num) AS TEXT), CAST(sum(almoney) AS TEXT) from Mat_JZDT "
                              "where lsh = :l",
                              {{"l", "HAND1"}});
        q.next();
        written = db::text(q.value(0)) + " lines";
        db::execute("insert into Mat_jzmt(lsh, StoreNo, BeginDate, EndDate, YF, Man, Man_Na, ManDate, HjSL, HjJE) "
                    "values(:l, :s, :b, :e, '', 'Admin', 'Admin', getdate(), :n, :a)",
                    {{"l", "HAND1"}, {"s", c.store}, {"b", c.from}, {"e", c.to}, {"n", q.value(1)}, {"a", q.value(2)}});
        q.finish();
        t.commit();
    }
    db::Transaction t;
    db::execute("delete from Mat_JZDT where lsh = :l", {{"l", "HAND1"}});
    db::execute("delete from Mat_jzmt where lsh = :l", {{"l", "HAND1"}});
    t.commit();
    return written;
}

const QStringList kFloorGroups{"R", "C", "T", "S"};

// The summary a kept-by-audit table would hold for the month: per goods key the pairs of each
// movement group as they stand in the lines (out-moves signed), one row per key.
void makeFloorSummary(const warehouse::StockCriteria& c)
{
    db::execute("drop table if exists bench_month_sum");
    QStringList columns{"mkey text primary key"};
    for (const QString& g : kFloorGroups) columns << "num_" + g.toLower() + " numeric" << "money_" + g.toLower() + " numeric";
    db::execute("create table bench_month_sum(" + columns.join(", ") + ")");
    db::Params params;
    QStringList lines, pairs;
    for (const warehouse::KeyedSelect& k :
         warehouse::keyedSelects({.detail = warehouse::MoveDetail::Keyed}, std::nullopt,
                                 {.store = c.store, .from = c.from, .through = c.to}, params))
        lines << "select " + k.key + " as mkey, '" + k.grp + "' as grp, " + k.num + " as num, " + k.amount + " as amount "
                + k.from;
    for (const QString& g : kFloorGroups)
        for (const QString v : {"num", "amount"})
            pairs << "coalesce(sum(case when u.grp = '" + g + "' then u." + v + " end), 0)";
    db::execute("insert into bench_month_sum select u.mkey, " + pairs.join(", ") + " from (" + lines.join(" union all ")
                    + ") u group by u.mkey",
                params);
    db::execute("ANALYZE bench_month_sum");
}

// The monthly report of one warehouse from that summary and its opening carry-over.
db::Stmt floorStatement(const warehouse::StockCriteria& c)
{
    db::Params params;
    QStringList zeros, pairs, sums;
    for (const QString& g : kFloorGroups) {
        const QString l = g.toLower();
        zeros << "0 as num_" + l << "0 as money_" + l;
        pairs << "s.num_" + l << "s.money_" + l;
        const QString sign = g == "C" ? QStringLiteral("-") : QString();
        sums << sign + "sum(u.num_" + l + ") as num_" + l << sign + "sum(u.money_" + l + ") as money_" + l;
    }
    QString opening;
    for (const warehouse::KeyedSelect& k :
         warehouse::keyedSelects({.detail = warehouse::MoveDetail::Keyed}, warehouse::lastCarryOverEnd(c.store, c.from),
                                 {.store = c.store, .from = c.from, .through = c.to}, params))
        if (k.grp == "L") opening = "select " + k.key + " as mkey, " + k.num + " as num_l, " + k.amount + " as money_l, "
                                    + zeros.join(", ") + " " + k.from;
    const QString rows = (opening.isEmpty() ? QString() : opening + " union all ") + "select s.mkey, 0 as num_l, "
        "0 as money_l, " + pairs.join(", ") + " from bench_month_sum s";
    params.insert("fl_store", c.store);
    db::Stmt out{.sql = "select c.StoreName, b.Matno as MatNo, b.MatName, b.GG, x.num_l, x.money_l, x.num_r, x.money_r, "
                   "x.num_c, x.money_c, x.num_t, x.money_t, x.num_s, x.money_s, "
                   "x.num_l + x.num_r - x.num_c + x.num_t + x.num_s as num, "
                   "x.money_l + x.money_r - x.money_c + x.money_t + x.money_s as money from (select u.mkey, "
                   "sum(u.num_l) as num_l, sum(u.money_l) as money_l, " + sums.join(", ") + " from (" + rows
                + ") u group by u.mkey) x join BaseMats b on " + db::dialect::caselessKey("b.Matno")
                + " = x.mkey join BaseStore c on c.StoreNo = :fl_store order by x.mkey"};
    // Only what the statement names: the movements' range is not read.
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        if (out.sql.contains(QRegularExpression(":" + it.key() + "\\b"))) out.params.insert(it.key(), it.value());
    return out;
}

QString totalsDigest(const warehouse::HistoryTotals& t)
{
    QString out;
    for (const auto& f : {t.opening, t.in, t.out, t.profitLoss})
        out += f ? f->num.toString(4) + "/" + f->money.toString(4) + " " : QStringLiteral("- ");
    return out.trimmed();
}

}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--goods=", 8) == 0) g_goods = std::max(100, std::atoi(argv[i] + 8));
        if (std::strncmp(argv[i], "--lines=", 8) == 0) g_lines = std::max(1000, std::atoi(argv[i] + 8));
        if (std::strncmp(argv[i], "--steps=", 8) == 0) g_steps = std::max(1, std::atoi(argv[i] + 8));
        if (std::strcmp(argv[i], "--digest") == 0) g_digest = true;
        if (std::strcmp(argv[i], "--floor") == 0) g_floor = true;
        if (std::strncmp(argv[i], "--reps=", 7) == 0) g_reps = std::max(1, std::atoi(argv[i] + 7));
        if (std::strncmp(argv[i], "--only=", 7) == 0) g_only = QString::fromUtf8(argv[i] + 7);
        if (std::strncmp(argv[i], "--shares=", 9) == 0) {
            const QStringList parts = QString::fromLocal8Bit(argv[i] + 9).split(',');
            for (int k = 0; k < 3 && k < parts.size(); ++k) g_shares[k] = std::clamp(parts[k].toInt(), 0, 10);
            if (g_shares[0] + g_shares[1] + g_shares[2] > 10) qFatal("the shares come to more than ten tenths");
        }
        if (std::strncmp(argv[i], "--keep=", 7) == 0) g_keep = QString::fromLocal8Bit(argv[i] + 7);
        if (std::strncmp(argv[i], "--reuse=", 8) == 0) g_reuse = QString::fromLocal8Bit(argv[i] + 8);
    }
    QApplication app(argc, argv);
    qrtest::freshDatabase();
    core::resetSession();
    core::setOperator(TCurrUser{.Emp_Code = "Admin", .Emp_Name = QStringLiteral("系统管理员")});
    qrtest::ScriptedAnswerer answers;
    if (!g_reuse.isEmpty()) {
        bench::openKeptShop(g_reuse);
        g_steps = 1;
    } else {
        QElapsedTimer fill;
        fill.start();
        bench::generateGoods(g_goods);
        {
            db::Transaction t;
            db::execute("insert into basestore(storeno, storename) values('01', '总仓'), ('02', '分仓')");
            db::execute("insert into Mat_jzmt(lsh, StoreNo, BeginDate, EndDate, YF) values('J0', '01', '2026-01-01', '2026-01-31', '')");
            db::execute("insert into Mat_JZDT(lsh, MatNo, num, almoney) select 'J0', matno, num, alMoney from mat_kc "
                        "where storeno = '01'");
            t.commit();
        }
        qInfo("%s: %d goods written in %.1f s", qrtest::onPostgres() ? "PostgreSQL" : "SQLite", g_goods,
              double(fill.elapsed()) / 1000.0);
    }
    const warehouse::StockCriteria month{.store = "01", .from = QDate(2026, 2, 1), .to = QDate(2026, 2, 28)};
    const warehouse::StockCriteria past{.store = "01", .to = QDate(2026, 2, 15)};
    const warehouse::StockCriteria pastFrom{.store = "01", .from = QDate(2026, 2, 8), .to = QDate(2026, 2, 15)};
    // The detail of one stocked goods item, as a double-click on a history row opens it.
    const warehouse::StockCriteria detail{.store = "01", .from = QDate(2026, 2, 1), .to = QDate(2026, 2, 28),
                                          .goods = warehouse::goodsFilter("G1000002", {}, {})};
    qint64 written = 0;
    for (int step = 1; step <= g_steps; ++step) {
        const qint64 target = qint64(g_lines) * step / g_steps;
        const int add = int(target - written);
        if (g_reuse.isEmpty()) {
            db::Transaction t;
            // Shares of the kinds, in tenths (by default receipts 4, retail bills 4, requisitions 1,
            // transfers 1).
            const int tenth = add / 10;
            const int share[3] = {g_shares[0] * tenth, g_shares[1] * tenth, g_shares[2] * tenth};
            if (share[0] > 0) addLines("Mat_RKmt", "Mat_RKdt", "RK", "0", {}, written, share[0]);
            if (share[1] > 0) addLines("mat_xchumt", "mat_xchudt", "XS", "3", {}, written, share[1]);
            if (share[2] > 0) addLines("Mat_LLmt", "Mat_LLdt", "LL", "0", {}, written, share[2]);
            if (add > share[0] + share[1] + share[2])
                addLines("Mat_YKmt", "Mat_YKdt", "YK", "0", "storeRno", written, add - share[0] - share[1] - share[2]);
            t.commit();
        }
        written = target;
        // One table at a time on PostgreSQL: all at once outlasts the statement time limit on a busy server.
        if (g_reuse.isEmpty() && !qrtest::onPostgres()) db::execute("ANALYZE");
        else if (g_reuse.isEmpty())
            for (const QSqlRecord& t : db::records("select tablename from pg_tables where schemaname = 'public'"))
                db::execute("ANALYZE " + db::text(t.value("tablename")));
        if (qEnvironmentVariableIsSet("QR_BENCH_EXPLAIN")) {
            // The plan of the monthly report: with its run times on PostgreSQL.
            QSqlQuery q(db::connection());
            q.exec((qrtest::onPostgres() ? "explain analyze " : "explain query plan ")
                   + inlined(warehouse::monthReportStatement(month)));
            while (q.next()) qInfo("%s", qPrintable(q.value(q.record().count() - 1).toString()));
        }
        if (qEnvironmentVariableIsSet("QR_BENCH_SQL"))
            qInfo("%s;\n%s;\n%s;", qPrintable(inlined(warehouse::monthReportStatement(month))),
                  qPrintable(inlined(warehouse::historyStatement(past))),
                  qPrintable(inlined(warehouse::analysisStatement(month, warehouse::AnalysisGrouping::Store))));
        if (qEnvironmentVariableIsSet("QR_BENCH_SQL"))
            qInfo("%s;\n%s;\n%s;\n%s;\n%s;\n%s;", qPrintable(inlined(namedAnchorStatement(month, "money"))),
                  qPrintable(inlined(groupedAnchorStatement(month, warehouse::AnalysisGrouping::Category))),
                  qPrintable(inlined(groupedAnchorStatement(month, warehouse::AnalysisGrouping::Year))),
                  qPrintable(inlined(warehouse::analysisStatement(month, warehouse::AnalysisGrouping::Category))),
                  qPrintable(inlined(warehouse::analysisStatement(month, warehouse::AnalysisGrouping::Year))),
                  qPrintable(inlined(anchorStatement(month))));

        if (g_floor) {
            QElapsedTimer made;
            made.start();
            makeFloorSummary(month);
            qInfo("summary for the floor made in %.1f s", double(made.elapsed()) / 1000.0);
        }
        // Each report as its window reads it, against the anchor: the same lines summed per goods
        // item bare, in one grouping as the engine runs it, every row read.
        struct Timing {
            const char* name;
            std::function<db::HeldStmt()> rows;     // read as the grid reads them; or
            std::function<QString()> other;         // run, giving a digest of what it gave
            const char* anchor = "anchor";          // the timing it is held against
        };
        auto held = [](const db::Stmt& s) { return db::HeldStmt{.stmt = s}; };
        auto carry = [&] {
            const auto a = warehouse::carryOver("01", QStringLiteral("总仓"), month.from, month.to, {.code = "Admin"});
            if (!a.done) qFatal("%s", qPrintable(a.message));
            const QString d = g_digest ? digest({.sql = "select matno, num, almoney from Mat_JZDT where lsh = :l order by matno",
                                                 .params = {{"l", a.lsh}}})
                                       : QString();
            if (const auto p = warehouse::latestCarryOver("01")) warehouse::reverseCarryOver("01", *p);
            return d;
        };
        const std::vector<Timing> timings = {
            {.name = "anchor", .rows = [&] { return held(anchorStatement(month)); }},
            // The anchors that show what their reports show, by hand.
            {.name = "month anchor", .rows = [&] { return held(namedAnchorStatement(month, "money")); }},
            {.name = "carry-over anchor", .other = [&] { return handCarryOver(month); }},
            {.name = "store anchor", .rows = [&] { return held(namedAnchorStatement(month, "almoney")); }},
            {.name = "category anchor",
             .rows = [&] { return held(groupedAnchorStatement(month, warehouse::AnalysisGrouping::Category)); }},
            {.name = "year anchor",
             .rows = [&] { return held(groupedAnchorStatement(month, warehouse::AnalysisGrouping::Year)); }},
            {.name = "month", .rows = [&] { return warehouse::monthReport(month); }, .anchor = "month anchor"},
            {.name = "month from a summary", .rows = [&] { return held(floorStatement(month)); }},
            // The same statements read as the driver gives them: what the exact reading of figures costs.
            {.name = "month, driver's reading", .other = [&] {
                 const db::HeldStmt h = warehouse::monthReport(month);
                 return QString::number(bench::readAsDriverGives(h.stmt)) + " rows";
             }},
            {.name = "anchor, driver's reading", .other = [&] {
                 return QString::number(bench::readAsDriverGives(anchorStatement(month))) + " rows";
             }},
            {.name = "month as records", .other = [&] {
                 const db::Stmt s = warehouse::monthReportStatement(month);
                 return QString::number(db::records(s.sql, s.params).size()) + " rows";
             }},
            {.name = "carry-over", .other = carry, .anchor = "carry-over anchor"},
            {.name = "history", .rows = [&] { return warehouse::history(past); }},
            {.name = "history, driver's reading", .other = [&] {
                 const db::HeldStmt h = warehouse::history(past);
                 return QString::number(bench::readAsDriverGives(h.stmt)) + " rows";
             }},
            {.name = "history totals", .other = [&] { return totalsDigest(warehouse::historyTotals(past)); }},
            {.name = "history from", .rows = [&] { return warehouse::history(pastFrom); }},
            {.name = "history totals from", .other = [&] { return totalsDigest(warehouse::historyTotals(pastFrom)); }},
            {.name = "history detail", .rows = [&] { return held(warehouse::historyDetailStatement(detail)); }},
            {.name = "analysis by store",
             .rows = [&] { return held(warehouse::analysisStatement(month, warehouse::AnalysisGrouping::Store)); },
             .anchor = "store anchor"},
            {.name = "analysis by category",
             .rows = [&] { return held(warehouse::analysisStatement(month, warehouse::AnalysisGrouping::Category)); },
             .anchor = "category anchor"},
            {.name = "analysis by year",
             .rows = [&] { return held(warehouse::analysisStatement(month, warehouse::AnalysisGrouping::Year)); },
             .anchor = "year anchor"},
        };
        auto run = [](const Timing& t) {
            QString got;
            if (t.rows) {
                const db::HeldStmt h = t.rows();
                got = QString::number(readRows(h.stmt)) + " rows";
            } else {
                got = t.other();
            }
            return got;
        };
        qInfo("%10s  %-22s %10s %10s %6s  %s", "lines", "report", "median (s)", "anchor (s)", "ratio",
              g_digest ? "digest" : "rows");
        for (const Timing& t : timings) {
            if (!g_only.isEmpty() && g_only != QLatin1String(t.name)) continue;
            if (!g_floor && QLatin1String(t.name) == QLatin1String("month from a summary")) continue;
            std::vector<double> times, anchors;
            QString got;
            for (int r = 0; r < g_reps; ++r) {
                // The anchor again beside each run, so that both see the machine alike.
                const auto anchor = std::find_if(timings.begin(), timings.end(), [&](const Timing& a) {
                    return QLatin1String(a.name) == QLatin1String(t.anchor);
                });
                if (&*anchor != &t) anchors.push_back(bench::timed([&] { run(*anchor); }));
                times.push_back(bench::timed([&] { got = run(t); }));
            }
            if (g_digest) {
                if (t.rows) {
                    const db::HeldStmt h = t.rows();
                    got = digest(h.stmt);
                } else if (t.other) {
                    got = t.other();
                }
            }
            const double m = bench::median(times), a = bench::median(anchors.empty() ? times : anchors);
            qInfo("%10lld  %-22s %10.3f %10.3f %6.2f  %s", written, t.name, m, a, a > 0 ? m / a : 0.0, qPrintable(got));
        }
    }
    if (g_floor) db::execute("drop table if exists bench_month_sum");
    if (!answers.shown.isEmpty()) qWarning("message shown: %s", qPrintable(answers.lastText()));
    // Reused: the empty shop the bench started on goes; the kept one stays.
    if (g_keep.isEmpty() || !g_reuse.isEmpty()) qrtest::dropFreshDatabase();
    else if (qrtest::onPostgres()) qInfo("kept: %s", qPrintable(db::text(db::scalar("select current_database()"))));
    else {
        db::close();
        QFile::remove(g_keep);
        if (!QFile::copy(qrtest::programDir() + "/qirui.db", g_keep)) qFatal("cannot copy the database");
        qInfo("kept: %s", qPrintable(g_keep));
    }
    return 0;
}
