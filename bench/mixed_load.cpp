/*
 * Plays the back office in a load run and checks afterwards that its books agree. seedBackOffice
 * has to come first, as the documents name the supplier, customer and warehouse it inserts and the
 * stock checks start from its carry-over. Then clerkOne saves, audits, tallies and un-audits
 * documents while reportLoop reads stock reports and closes last month for warehouse 01. Their
 * statistics travel between processes as JSON, so each toJson and its reader must agree on keys
 * and array order. checkBackOffice comes last, once no process writes any more, and sets the
 * tables against each other and against the reported times.
 */
#include "bench/mixed_load.h"
#include "core/Session.h"
#include "families/goodsdoc/DocType.h"
#include "purchasing/PurchaseDoc.h"
#include "sales/SaleDocument.h"
#include "sales/SalePricing.h"
#include "tests/common/Shop.h"
#include "warehouse/StockMoves.h"
#include "warehouse/StockReports.h"
#include "warehouse/StoreDoc.h"
#include "warehouse/Transfer.h"
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QSet>
#include <QSqlRecord>
#include <QThread>
#include <functional>

namespace saleload {
namespace {

using goodsdoc::GoodsLine;
using goodsdoc::Result;

// ClerkDoc.kind holds one of these as an int and audit() casts it back. The numbers stay within
// one clerk process, since the held documents are not part of the JSON.
enum class DocKind { Receipt, PurchaseReturn, Transfer, Requisition, ProfitLoss, SalesNote };

const QString kStoreName01 = QStringLiteral("总仓"), kStoreName02 = QStringLiteral("分仓");
// Any code but "01" gets the name of warehouse 02, so a third warehouse needs a change here.
QString storeName(const QString& s) { return s == "01" ? kStoreName01 : kStoreName02; }
// Pads to four digits: 7 gives G0007, while 10000 gives the longer G10000. saveNew turns the code
// back into its number for the goods name.
QString goodsCode(int i) { return QStringLiteral("G%1").arg(i, 4, 10, QChar('0')); }
Fixed fx(const QVariant& v) { return Fixed::fromVariant(v); }
// Wall-clock time, because checkBackOffice compares stamps taken in the clerk processes with those
// of the report process.
qint64 now() { return QDateTime::currentMSecsSinceEpoch(); }

// Timed into s.ms[op].
template <class F>
auto timed(Timings& t, const QString& op, F&& f)
{
    QElapsedTimer clock;
    clock.start();
    // f has to return a value to be kept in r, which is why the report lambdas return a row count.
    // If f throws, the next line is skipped and the operation leaves no time.
    auto r = f();
    // Nanoseconds to milliseconds: 2500000 is stored as 2.5.
    t[op] << double(clock.nsecsElapsed()) / 1e6;
    return r;
}

// Sends the document to the audit (on) or un-audit (off) call of its own module, by kind and
// number alone. A new DocKind needs a case here and in saveNew, and a place in clerkOne's array.
Result audit(const ClerkDoc& d, bool on)
{
    using warehouse::StoreDocKind;
    switch (DocKind(d.kind)) {
    case DocKind::Receipt:
        return on ? purchasing::auditDoc(purchasing::Kind::Receipt, d.lsh)
                  : purchasing::unAuditDoc(purchasing::Kind::Receipt, d.lsh);
    case DocKind::PurchaseReturn:
        return on ? purchasing::auditDoc(purchasing::Kind::Return, d.lsh)
                  : purchasing::unAuditDoc(purchasing::Kind::Return, d.lsh);
    case DocKind::Transfer: return on ? warehouse::auditTransfer(d.lsh) : warehouse::unAuditTransfer(d.lsh);
    case DocKind::Requisition:
        return on ? warehouse::auditStoreDoc(StoreDocKind::Requisition, d.lsh)
                  : warehouse::unAuditStoreDoc(StoreDocKind::Requisition, d.lsh);
    case DocKind::ProfitLoss:
        return on ? warehouse::auditStoreDoc(StoreDocKind::ProfitLoss, d.lsh)
                  : warehouse::unAuditStoreDoc(StoreDocKind::ProfitLoss, d.lsh);
    case DocKind::SalesNote:
        return on ? sales::auditSale(sales::SaleKind::DeliveryNote, d.lsh)
                  : sales::unAuditSale(sales::SaleKind::DeliveryNote, d.lsh);
    }
    return {};
}

// 1 to 4 lines of the shared goods; whole and half pieces, at a price that does not divide evenly.
QList<GoodsLine> randomLines(const World& w, QRandomGenerator& rng, const std::function<std::optional<GoodsLine>(const QString&)>& make,
                             bool signedNum)
{
    QList<GoodsLine> lines;
    // bounded(4) gives 0 to 3, hence 1 to 4 draws. The same goods may be drawn twice and then
    // stand on two lines.
    const int n = 1 + int(rng.bounded(4));
    for (int k = 0; k < n; ++k) {
        std::optional<GoodsLine> l = make(goodsCode(1 + int(rng.bounded(w.goods))));
        // A maker may have no line for a code. That draw is dropped and not repeated, so the
        // document gets fewer lines than n.
        if (!l) continue;
        Fixed num = Fixed(1 + int(rng.bounded(5)));
        if (rng.bounded(2)) num = num + Fixed::fromString("0.5");
        // The sign comes after the half piece, so 3 becomes 3.5 and then -3.5; negating first
        // would give -2.5. With signedNum false the second random number is not drawn at all.
        if (signedNum && rng.bounded(2)) num = Fixed(0) - num;
        l->setNum(num);
        lines << *l;
    }
    return lines;
}

// Saves a new document of the kind; its number, or the save's message.
Result saveNew(const World& w, QRandomGenerator& rng, DocKind kind, const QString& store, const QDate& day, QString& lsh)
{
    const TCurrUser& u = core::session().CurrUser;
    const QString other = store == "01" ? "02" : "01";
    // Purchase lines are built by hand, not looked up in a warehouse as the other kinds' lines
    // are. For G0012 the name ends in 12, and 2.5 pieces at 9.99 come to 24.975, so amounts need
    // rounding.
    auto bought = [&](const QString& code) -> std::optional<GoodsLine> {
        return GoodsLine{.matno = code, .matname = QStringLiteral("商品%1").arg(code.mid(1).toInt()), .zunit = "个",
                         .unit = "个", .hsl = Fixed(1), .price = Fixed::fromString("9.99")};
    };
    auto fromStore = [&](const QString& code) { return warehouse::storeDocLine(code, store); };
    Result r;
    switch (kind) {
    case DocKind::Receipt:
    case DocKind::PurchaseReturn: {
        purchasing::PurchaseDoc d{.orderdate = day, .supNo = "P1", .supName = QStringLiteral("甲商行"), .storeno = store,
                                  .storename = storeName(store), .man = u.Emp_Code, .manName = u.Emp_Name};
        d.lines = randomLines(w, rng, bought, false);
        r = purchasing::saveDoc(kind == DocKind::Receipt ? purchasing::Kind::Receipt : purchasing::Kind::Return, d);
        // Copied whether or not the save went through; clerkOne reads lsh only after checking the
        // result.
        lsh = d.lsh;
        break;
    }
    case DocKind::Transfer: {
        // The lines are looked up in `store` and storeRno is the other warehouse, so every
        // transfer involves both 01 and 02. clerkOne relies on this when it sets touches01.
        warehouse::Transfer t{.orderdate = day, .storeRno = other, .storeRname = storeName(other), .storeno = store,
                              .storename = storeName(store), .man = u.Emp_Code, .manName = u.Emp_Name};
        t.lines = randomLines(w, rng, [&](const QString& c) { return warehouse::transferLine(c, store); }, false);
        r = warehouse::saveTransfer(t);
        lsh = t.lsh;
        break;
    }
    case DocKind::Requisition:
    case DocKind::ProfitLoss: {
        const bool req = kind == DocKind::Requisition;
        warehouse::StoreDoc d{.orderdate = day, .storeno = store, .storename = storeName(store)};
        // Department and recipient are filled in for requisitions only; a profit-and-loss document
        // leaves them unset.
        if (req) d.deptNo = "D1", d.deptName = QStringLiteral("仓储部"), d.llNo = "E1", d.llName = QStringLiteral("领料员");
        d.man = u.Emp_Code, d.manName = u.Emp_Name;
        // Profit-and-loss lines may be negative, a loss as well as a gain; requisitions keep
        // positive quantities.
        d.lines = randomLines(w, rng, fromStore, !req);
        r = warehouse::saveStoreDoc(req ? warehouse::StoreDocKind::Requisition : warehouse::StoreDocKind::ProfitLoss, d);
        lsh = d.lsh;
        break;
    }
    case DocKind::SalesNote: {
        // Customer M1 and level B match the row seedBackOffice inserts; change them together.
        const sales::SaleContext c{.storeNo = store, .custNo = "M1", .level = "B"};
        sales::SaleDoc d{.orderdate = day, .storeNo = store, .storeName = storeName(store), .custNo = "M1",
                         .custName = QStringLiteral("王五"), .man = u.Emp_Code, .manName = u.Emp_Name};
        d.lines = randomLines(w, rng, [&](const QString& code) { return sales::priceLine({}, code, c); }, false);
        r = sales::saveSale(sales::SaleKind::DeliveryNote, d);
        lsh = d.lsh;
        break;
    }
    }
    return r;
}

// Knows the refusal by its whole text, so the message must equal what lockRefusal builds with
// these same arguments. Any other wording counts as OtherRefusal and lands among the clerk's
// errors.
bool monthLocked(const Result& r) { return r.message == goodsdoc::lockRefusal(goodsdoc::LockKind::MonthLock, false); }

// The audit or un-audit, timed, with what it tells about the month lock.
bool attempt(ClerkStats& s, const ClerkDoc& d, bool on)
{
    // start is taken before the call and end after it, so the two enclose the whole action. The
    // judgement against the carry-over's own stamps depends on that.
    LockedTry t{.closedMonth = d.closedMonth, .start = now()};
    Result r = timed(s.ms, on ? "audit" : "un-audit", [&] { return audit(d, on); });
    t.end = now();
    t.outcome = r.ok() ? LockedTry::Done : monthLocked(r) ? LockedTry::MonthLocked : LockedTry::OtherRefusal;
    // Only warehouse 01 is carried over during the run, so a document that leaves it alone says
    // nothing about the lock.
    if (d.touches01) s.tries << t;
    if (r.ok()) return true;
    // Counts every refusal, the expected month lock included; s.errors receives just the
    // unexpected ones.
    ++s.refused;
    // Only the closed month refuses here: stock is plenty and each clerk keeps to its own documents.
    if (!monthLocked(r)) s.errors << QStringLiteral("%1 %2: %3").arg(on ? "audit" : "un-audit", d.lsh, r.message);
    return false;
}

QJsonObject timingsJson(const Timings& t)
{
    QJsonObject o;
    for (auto it = t.begin(); it != t.end(); ++it) {
        QJsonArray a;
        for (double d : it.value()) a << d;
        o[it.key()] = a;
    }
    return o;
}

// A key appears with its first value, so an operation with an empty array is absent from the
// result.
Timings timingsFrom(const QJsonObject& o)
{
    Timings t;
    for (auto it = o.begin(); it != o.end(); ++it)
        for (const QJsonValue v : it.value().toArray()) t[it.key()] << v.toDouble();
    return t;
}

QJsonArray stringsJson(const QStringList& l)
{
    QJsonArray a;
    for (const QString& s : l) a << s;
    return a;
}

// A missing key or a value that is no array reads as an empty list.
QStringList stringsFrom(const QJsonValue& v)
{
    QStringList l;
    for (const QJsonValue x : v.toArray()) l << x.toString();
    return l;
}

// Header tables of the six kinds. checkBackOffice derives each line table by replacing the final
// "mt" with "dt", and reportLoop compares "mat_xchumt" letter by letter, so both spelling and case
// matter.
const QStringList kHeadTables{"Mat_RKmt", "Mat_THmt", "Mat_YKmt", "Mat_LLmt", "Mat_SYmt", "mat_xchumt"};

} // namespace

Months Months::around(const QDate& today)
{
    // For 15 March this is 1 March, which gives 1 February to the last day of February. Counting
    // back from the first of the month handles months of any length and the turn of the year.
    const QDate first(today.year(), today.month(), 1);
    return {.closedFrom = first.addMonths(-1), .closedTo = first.addDays(-1)};
}

void seedBackOffice(const World& w, const Months& m)
{
    db::Transaction t;
    qrtest::Shop shop;
    shop.store("02", kStoreName02);
    for (int i = 1; i <= w.goods; ++i)
        shop.stock({.store = "02", .matno = goodsCode(i), .num = w.stock, .price = Fixed(2), .amount = w.stock * Fixed(2)});
    db::execute("insert into baseSupplier(SupplierNo, SupplierName) values('P1', '甲商行')");
    db::execute("insert into BaseCounter(CounterNo, CounterName, Stype, D_level) values('M1', '王五', '4', 'B')");
    for (const QString& s : {QStringLiteral("01"), QStringLiteral("02")}) {
        const QString lsh = "JZ0-" + s;
        // With closedFrom on 1 February this carry-over covers 1 to 31 January. Ending there
        // leaves the closed month open until reportLoop carries it over.
        db::execute("insert into Mat_jzmt(lsh, StoreNo, BeginDate, EndDate, YF, Man, Man_Na) "
                    "values(:l, :s, :b, :e, '', 'Admin', '管理员')",
                    {{"l", lsh}, {"s", s}, {"b", db::dateText(m.closedFrom.addMonths(-1))},
                     {"e", db::dateText(m.closedFrom.addDays(-1))}});
        // The quantities and amounts equal the opening stock: w.stock pieces at 2 each. Were they
        // different, checkBackOffice would report a stock difference for the goods concerned.
        for (int i = 1; i <= w.goods; ++i)
            db::execute("insert into Mat_JZDT(lsh, MatNo, num, almoney) values(:l, :m, :n, :a)",
                        {{"l", lsh}, {"m", goodsCode(i)}, {"n", w.stock.toVariant()},
                         {"a", (w.stock * Fixed(2)).toVariant()}});
    }
    t.commit();
}

void clerkOne(const World& w, const Months& m, QRandomGenerator& rng, ClerkStats& s)
{
    static const DocKind kinds[] = {DocKind::Receipt,     DocKind::PurchaseReturn, DocKind::Transfer,
                                    DocKind::Requisition, DocKind::ProfitLoss,     DocKind::SalesNote};
    // The bound must equal the length of the array above.
    const DocKind kind = kinds[rng.bounded(6)];
    const QString store = rng.bounded(2) ? "01" : "02";
    // A third dated in the month that gets closed during the run.
    const bool closed = rng.bounded(3) == 0;
    // The offset runs from 0 to the month's length less one, so the day stays inside the closed
    // month.
    const QDate day = closed ? m.closedFrom.addDays(int(rng.bounded(m.closedFrom.daysInMonth())))
                             : QDate::currentDate();
    shownErrors(s.errors, [&] {
        QString lsh;
        const Result saved = timed(s.ms, "save", [&] { return saveNew(w, rng, kind, store, day, lsh); });
        if (!saved.ok()) {
            s.errors << "save: " + saved.message;
            // Leaves the lambda, so a failed save also skips this round's chance of an un-audit.
            return;
        }
        ++s.saved;
        s.numbers << lsh;
        // A transfer touches 01 whichever warehouse it starts from; other kinds do so only when
        // `store` is 01.
        const ClerkDoc d{int(kind), lsh, closed, store == "01" || kind == DocKind::Transfer};
        if (attempt(s, d, true)) {
            ++s.audited;
            // Held from here on, so the un-audit below may pick the very document just audited.
            s.held << d;
            if (kind == DocKind::SalesNote && rng.bounded(2)) {
                const Result t = timed(s.ms, "tally", [&] { return sales::tallySale(sales::SaleKind::DeliveryNote, lsh); });
                if (t.ok()) ++s.tallied;
                else s.errors << "tally " + lsh + ": " + t.message;
            }
        }
        if (rng.bounded(4) == 0 && !s.held.isEmpty()) {
            // Any held document may be drawn, so one dated last month and audited before the
            // carry-over can meet the lock now. It leaves the list only when its un-audit
            // succeeds; a refused one stays and may be drawn again.
            const int i = int(rng.bounded(s.held.size()));
            if (attempt(s, s.held.at(i), false)) {
                ++s.unAudited;
                s.held.removeAt(i);
            }
        }
    });
}

QJsonObject toJson(const ClerkStats& s)
{
    QJsonArray tries;
    // Each try is a bare array in the order closedMonth, start, end, outcome, which clerkFromJson
    // reads by position. The stamps go as doubles, which hold millisecond times of this size
    // exactly.
    for (const LockedTry& t : s.tries)
        tries << QJsonArray{t.closedMonth, double(t.start), double(t.end), int(t.outcome)};
    return QJsonObject{{"saved", s.saved},         {"audited", s.audited},   {"unAudited", s.unAudited},
                       {"tallied", s.tallied},     {"refused", s.refused},   {"errors", stringsJson(s.errors)},
                       {"numbers", stringsJson(s.numbers)}, {"ms", timingsJson(s.ms)}, {"tries", tries}};
}

ClerkStats clerkFromJson(const QJsonObject& o)
{
    ClerkStats s{.saved = o["saved"].toInt(), .audited = o["audited"].toInt(), .unAudited = o["unAudited"].toInt(),
                 .tallied = o["tallied"].toInt(), .refused = o["refused"].toInt(), .errors = stringsFrom(o["errors"]),
                 .numbers = stringsFrom(o["numbers"]), .ms = timingsFrom(o["ms"].toObject())};
    for (const QJsonValue v : o["tries"].toArray()) {
        const QJsonArray a = v.toArray();
        s.tries << LockedTry{.closedMonth = a[0].toBool(), .start = qint64(a[1].toDouble()), .end = qint64(a[2].toDouble()),
                             .outcome = LockedTry::Outcome(a[3].toInt())};
    }
    return s;
}

ReportStats reportLoop(const Months& m, int carryAfter, const QString& stopFile)
{
    ReportStats s;
    const QDate today = QDate::currentDate();
    // Grows into one statement, "select 0 + (select count(*) ...) + ...", so a single query counts
    // the audited documents of all kinds. Sales notes are narrowed to mark '0' because retail
    // bills lie in the same table and would trigger the carry-over too early.
    QString auditedSql = "select 0";
    for (const QString& t : kHeadTables)
        auditedSql += " + (select count(*) from " + t + " where flag = '1'" + (t == "mat_xchumt" ? " and mark = '0')" : ")");
    // Looked at once a round, so a round already begun is finished before the loop ends.
    while (!QFile::exists(stopFile)) {
        shownErrors(s.errors, [&] {
            for (const QString& store : {QStringLiteral("01"), QStringLiteral("02")})
                timed(s.ms, "month report", [&] {
                    // The day after closedTo is the first of the current month. Both warehouses
                    // are timed under one name, two samples a round.
                    const db::Stmt q = warehouse::monthReportStatement({.store = store, .from = m.closedTo.addDays(1), .to = today});
                    return db::records(q.sql, q.params).size();
                });
            timed(s.ms, "historical stock", [&] {
                // The 15th of the closed month, a day whose stock has to be worked out while
                // clerks are still posting around it.
                const db::Stmt q = warehouse::historyStatement({.to = m.closedFrom.addDays(14)});
                return db::records(q.sql, q.params).size();
            });
            // carryStart doubles as the mark that the carry-over was tried. It is set before the
            // call, so a failed attempt is not repeated; carryLsh then stays empty and
            // checkBackOffice reports it.
            if (!s.carryStart && db::scalar(auditedSql).toInt() >= carryAfter) {
                s.carryStart = now();
                // The time covers every retry after a conflict, not just the attempt that
                // succeeded.
                const warehouse::StockAction a = timed(s.ms, "carry-over", [&] {
                    return db::retryConflicts([&] {
                        return warehouse::carryOver("01", kStoreName01, m.closedFrom, m.closedTo,
                                                    {.code = "Admin", .name = QStringLiteral("管理员")});
                    });
                });
                s.carryEnd = now();
                if (a.done) s.carryLsh = a.lsh;
                else s.errors << "carry-over: " + a.message;
            }
        });
        ++s.runs;
        QThread::msleep(20);
    }
    return s;
}

QJsonObject toJson(const ReportStats& s)
{
    return {{"runs", s.runs},          {"carryStart", double(s.carryStart)}, {"carryEnd", double(s.carryEnd)},
            {"carryLsh", s.carryLsh},  {"errors", stringsJson(s.errors)},    {"ms", timingsJson(s.ms)}};
}

ReportStats reportFromJson(const QJsonObject& o)
{
    return {.runs = o["runs"].toInt(),
            .carryStart = qint64(o["carryStart"].toDouble()),
            .carryEnd = qint64(o["carryEnd"].toDouble()),
            .carryLsh = o["carryLsh"].toString(),
            .errors = stringsFrom(o["errors"]),
            .ms = timingsFrom(o["ms"].toObject())};
}

void mergeTimings(Timings& into, const Timings& from)
{
    // Appends to the times already there, so percentiles are taken over all processes together.
    for (auto it = from.begin(); it != from.end(); ++it) into[it.key()] << it.value();
}

void checkBackOffice(const World& w, const Months& m, const ReportStats& report, const QList<ClerkStats>& clerks,
                     Checks& c)
{
    Q_UNUSED(w);
    auto count = [](const QString& sql) { return db::scalar(sql).toInt(); };
    // The SQL must yield a single count of offending rows; zero adds nothing.
    auto expectNone = [&](const QString& what, const QString& sql) {
        if (const int n = count(sql)) c.failures << QStringLiteral("%1: %2").arg(what).arg(n);
    };

    // One number, one document, over every kind's key.
    QString all;
    // "union all" keeps repeated numbers. A plain union would drop them and the check below could
    // not find any.
    for (const QString& t : kHeadTables) all += QString(all.isEmpty() ? "" : " union all ") + "select lsh from " + t;
    const int docs = count("select count(*) from (" + all + ") x");
    // With 600 rows and 598 distinct numbers this reports 2.
    if (const int twice = docs - count("select count(distinct lsh) from (" + all + ") x"))
        c.failures << QStringLiteral("numbers held by two documents: %1").arg(twice);

    // Half saved or half audited.
    for (const QString& t : kHeadTables) {
        // Mat_RKmt becomes Mat_RKdt.
        const QString lines = t.chopped(2) + "dt";
        expectNone(t + " headers without lines",
                   "select count(*) from " + t + " h where not exists (select 1 from " + lines + " d where d.lsh = h.lsh)");
        expectNone(t + " audited without their audit marks",
                   "select count(*) from " + t + " where flag = '1' and coalesce(checkman, '') = ''");
        expectNone(t + " held with audit marks", "select count(*) from " + t + " where flag = '0' and coalesce(checkman, '') <> ''");
    }
    // Payables: an audited receipt or return has exactly one row, any other none.
    for (const QString& t : {QStringLiteral("Mat_RKmt"), QStringLiteral("Mat_THmt")})
        expectNone(t + " whose payables rows are not one per audit",
                   "select count(*) from " + t + " h where (select count(*) from sup_imoney s where s.Ys_lsh = h.lsh) "
                   "<> case when h.flag = '1' then 1 else 0 end");
    // The check above starts from the headers and cannot see a payables row whose document is gone
    // or belongs to neither table; this one starts from the rows.
    expectNone("payables rows of no audited document",
               "select count(*) from sup_imoney s where not exists (select 1 from Mat_RKmt h where h.lsh = s.Ys_lsh "
               "and h.flag = '1') and not exists (select 1 from Mat_THmt h where h.lsh = s.Ys_lsh and h.flag = '1')");
    // Sales notes: tallied only while audited, and then with exactly one ledger row.
    expectNone("sales notes tallied but not audited", "select count(*) from mat_xchumt where mark = '0' and tflag = '1' and flag <> '1'");
    expectNone("sales notes whose ledger rows are not one per tally",
               "select count(*) from mat_xchumt h where h.mark = '0' and (select count(*) from cust_imoney c "
               "where c.Ys_lsh = h.lsh and c.mark = '1') <> case when h.tflag = '1' then 1 else 0 end");

    // The movement rule from the last carry-over and the audited documents = mat_kc.
    QMap<QString, Fixed> rule, book;
    const db::Stmt closing = warehouse::closingStockStatement();
    for (const QSqlRecord& r : db::records(closing.sql, closing.params))
        rule[db::text(r.value(0)) + "|" + db::text(r.value(1)).toUpper()] += fx(r.value(2));
    for (const QSqlRecord& r : db::records("select storeno, matno, num from mat_kc"))
        book[db::text(r.value(0)) + "|" + db::text(r.value(1)).toUpper()] += fx(r.value(2));
    // Keys of both sides, so goods known to just one of them are compared as well, against a
    // default Fixed.
    QStringList keys = rule.keys() + book.keys();
    keys.removeDuplicates();
    // Counts every difference but lists the first five: 12 wrong goods give five lines and one
    // total.
    int stockWrong = 0;
    for (const QString& k : keys)
        if (rule.value(k) != book.value(k) && ++stockWrong <= 5)
            c.failures << QStringLiteral("stock of %1: the documents say %2, mat_kc holds %3")
                              .arg(k, rule.value(k).toString(4), book.value(k).toString(4));
    if (stockWrong) c.failures << QStringLiteral("warehouse goods whose mat_kc is not the documents': %1").arg(stockWrong);

    // Month-end while selling: the carry-over holds exactly what was posted in the month.
    if (report.carryLsh.isEmpty()) {
        c.failures << QStringLiteral("no carry-over was made during the load");
    } else {
        QMap<QString, Fixed> carried, posted;
        for (const QSqlRecord& r : db::records("select MatNo, num from Mat_JZDT where lsh = :l", {{"l", report.carryLsh}}))
            carried[db::text(r.value(0)).toUpper()] += fx(r.value(1));
        // Recomputed from the documents after the run. A document that slipped into the month
        // around the carry-over, and was not counted by it, shows up as a difference here.
        const db::Stmt h = warehouse::historyStatement({.store = "01", .from = m.closedFrom, .to = m.closedTo});
        for (const QSqlRecord& r : db::records(h.sql, h.params)) posted[db::text(r.value("Matno")).toUpper()] += fx(r.value("num"));
        QStringList goods = carried.keys() + posted.keys();
        goods.removeDuplicates();
        int wrong = 0;
        for (const QString& g : goods)
            if (carried.value(g) != posted.value(g) && ++wrong <= 5)
                c.failures << QStringLiteral("carried over %1 of %2, the month's documents say %3")
                                  .arg(carried.value(g).toString(4), g, posted.value(g).toString(4));
        if (wrong) c.failures << QStringLiteral("goods the carry-over misses or miscounts: %1").arg(wrong);

        int lockedAfter = 0, laterAfter = 0, wrongLock = 0, passedLock = 0;
        for (const ClerkStats& s : clerks)
            for (const LockedTry& t : s.tries) {
                // Tries that overlap the carry-over may rightly end either way and are not held
                // against it. With a carry-over from 1000 to 1400, a try from 1200 to 1500 may
                // pass or be refused, but one started at 1401 in the closed month must not pass.
                const bool after = t.start > report.carryEnd;
                // A lock refusal is wrong for a document of the current month, or when the try had
                // ended before the carry-over began.
                if (t.outcome == LockedTry::MonthLocked && (!t.closedMonth || t.end < report.carryStart)) ++wrongLock;
                if (after && t.closedMonth && t.outcome == LockedTry::Done) ++passedLock;
                if (after && t.closedMonth && t.outcome == LockedTry::MonthLocked) ++lockedAfter;
                if (after && !t.closedMonth && t.outcome == LockedTry::Done) ++laterAfter;
            }
        if (wrongLock) c.failures << QStringLiteral("refused for a closed month that was not closed: %1").arg(wrongLock);
        if (passedLock) c.failures << QStringLiteral("went through in the closed month after its carry-over: %1").arg(passedLock);
        // At least one later success is required: a lock that stopped the current month too would
        // otherwise look like a well-kept one.
        if (!laterAfter) c.failures << QStringLiteral("no audit of this month went through after the carry-over");
        c.report << QStringLiteral("carry-over %1 of warehouse 01 for %2..%3 in %4 ms; after it %5 actions in the closed "
                                   "month refused, %6 of this month done")
                        .arg(report.carryLsh, m.closedFrom.toString(Qt::ISODate), m.closedTo.toString(Qt::ISODate))
                        .arg(report.carryEnd - report.carryStart)
                        .arg(lockedAfter)
                        .arg(laterAfter);
    }
    // Reported with or without a carry-over; keys.size() counts pairs of warehouse and goods, not
    // goods alone.
    c.report << QStringLiteral("documents %1 over six kinds; %2 warehouse goods checked against mat_kc; %3 report rounds")
                    .arg(docs)
                    .arg(keys.size())
                    .arg(report.runs);
}

} // namespace saleload
