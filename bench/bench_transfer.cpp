// A goods document of 200 lines (or --lines=N): a transfer between two warehouses (the default), a
// goods receipt (--doc=receipt) or a stocktake (--doc=stocktake). Its save, audit and un-audit
// through the document engine against the same rows written by bare SQL in one transaction each:
// the number counter, the check that every line's goods are in the operator's scope and stocked,
// the header and the lines with their keys back; for the audit the claim of the header with its
// month-lock count and its place in the order of audits, the lines, the stock rows locked in code
// order, moved as the posting moves them (at cost or at the lines' amounts, whole cents, the moving
// average) and written by one statement, what a sale or transfer records on its lines, the
// supplier's payable row of a receipt; for the un-audit the release, the same stock moved back, the
// record of what it did kept for the audit right after it, the payable row taken back and the log
// row; each posting drops what other documents kept of theirs on the rows it moves. Each kind of
// write is one statement, prepared once, every value bound. Then the time the window takes to show
// such a document. On the engine the tests use (SQLite; PostgreSQL when QR_TEST_PG names a server).
// Each repetition times one call, the repetitions of all steps in random turns; the report gives
// medians, the 95th percentile and the ratios of the medians.
//
//   bench_transfer [--doc=transfer|receipt|stocktake] [--lines=N] [--goods=N] [--reps=N]
//                  [google benchmark options]
#include "bench/GoodsData.h"
#include "bench/Timing.h"
#include "core/Session.h"
#include "tests/common/TestHarness.h"
#include "tests/common/WindowDriver.h"
#include "platform/db/RowList.h"
#include "purchasing/PurchaseDoc.h"
#include "warehouse/StoreDoc.h"
#include "warehouse/Transfer.h"
#include "warehouse/UfrmMat_YK.h"
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

namespace {

int g_goods = 20000;
int g_reps = 30;
int kLines = 200;
enum class DocKind { Transfer, Receipt, Stocktake } g_kind = DocKind::Transfer;

int item(int line) { return 2 * (line + 1); }     // stocked in "01"

QList<goodsdoc::GoodsLine> g_lines;

// Warehouse 02 beside 01, stock for every run in 01 and a row in 02 for each goods item moved.
void seed()
{
    db::execute("insert into basestore(storeno, storename) values('01', '总仓'), ('02', '分仓')");
    db::execute("insert into Sys_CodeNo(instr, curday, curno) values('BENCH', '', 0)");
    for (int i = 0; i < kLines; ++i) {
        const QString m = bench::goodsCode(item(i));
        db::execute("update mat_kc set num = 100000000, alMoney = 300000000, price = 3 where storeno = '01' and matno = :m",
                    {{"m", m}});
        db::execute("insert into mat_kc(storeno, matno, num, price, alMoney) values('02', :m, 0, 0, 0)", {{"m", m}});
    }
    for (int i = 0; i < kLines; ++i) {
        std::optional<goodsdoc::GoodsLine> l = warehouse::transferLine(bench::goodsCode(item(i)), "01");
        if (!l) qFatal("goods %d not found", item(i));
        l->setNum(Fixed::fromString(i % 2 ? "1.5" : "2"));
        g_lines << *l;
    }
}

// The document of the run, saved through its engine: its number.
QString savedDoc()
{
    switch (g_kind) {
    case DocKind::Transfer: {
        warehouse::Transfer t{.orderdate = QDate::currentDate(), .storeRno = "02", .storeRname = "分仓", .storeno = "01",
                              .storename = "总仓", .man = "Admin", .manName = "系统管理员", .remarks = "补货"};
        t.lines = g_lines;
        const goodsdoc::Result r = warehouse::saveTransfer(t);
        if (!r.ok()) qFatal("save refused: %s", qPrintable(r.message));
        return t.lsh;
    }
    case DocKind::Receipt: {
        purchasing::PurchaseDoc d{.orderdate = QDate::currentDate(), .supNo = "S1", .supName = "供应商", .storeno = "01",
                                  .storename = "总仓", .man = "Admin", .manName = "系统管理员", .remarks = "进货"};
        d.lines = g_lines;
        const goodsdoc::Result r = purchasing::saveDoc(purchasing::Kind::Receipt, d);
        if (!r.ok()) qFatal("save refused: %s", qPrintable(r.message));
        return d.lsh;
    }
    case DocKind::Stocktake: {
        warehouse::StoreDoc d{.orderdate = QDate::currentDate(), .storeno = "01", .storename = "总仓", .man = "Admin",
                              .manName = "系统管理员", .remarks = "盘点"};
        d.lines = g_lines;
        const goodsdoc::Result r = warehouse::saveStoreDoc(warehouse::StoreDocKind::Stocktake, d);
        if (!r.ok()) qFatal("save refused: %s", qPrintable(r.message));
        return d.lsh;
    }
    }
    return {};
}

// The engine's audit, or its un-audit, of the run's document.
goodsdoc::Result engineStep(const QString& lsh, bool audit)
{
    switch (g_kind) {
    case DocKind::Transfer: return audit ? warehouse::auditTransfer(lsh) : warehouse::unAuditTransfer(lsh);
    case DocKind::Receipt:
        return audit ? purchasing::auditDoc(purchasing::Kind::Receipt, lsh)
                     : purchasing::unAuditDoc(purchasing::Kind::Receipt, lsh);
    case DocKind::Stocktake: {
        const auto k = warehouse::StoreDocKind::Stocktake;
        return audit ? warehouse::auditStoreDoc(k, lsh) : warehouse::unAuditStoreDoc(k, lsh);
    }
    }
    return {};
}

void BM_Save(benchmark::State& state)
{
    for (auto _ : state) savedDoc();
}

void BM_Audit(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QString lsh = savedDoc();
        state.ResumeTiming();
        const goodsdoc::Result r = engineStep(lsh, true);
        if (!r.ok()) state.SkipWithError(qPrintable("refused: " + r.message));
    }
}

void BM_UnAudit(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QString lsh = savedDoc();
        if (!engineStep(lsh, true).ok()) state.SkipWithError("audit refused");
        state.ResumeTiming();
        const goodsdoc::Result r = engineStep(lsh, false);
        if (!r.ok()) state.SkipWithError(qPrintable("refused: " + r.message));
    }
}

// The same rows by hand: one transaction, one statement text per kind of write, prepared once.
class Bare {
public:
    Bare()
    {
        const bool transfer = g_kind == DocKind::Transfer, receipt = g_kind == DocKind::Receipt;
        m_head = transfer ? "Mat_YKmt" : receipt ? "Mat_RKmt" : "Mat_PDmt";
        m_lines = transfer ? "Mat_YKdt" : receipt ? "Mat_RKdt" : "Mat_PDdt";
        auto prepared = [this](const char* name, const QString& sql) {
            QSqlQuery q(db::connection());
            if (!q.prepare(sql)) throw db::DbError(db::DbError::Other, q.lastError().text() + " " + sql);
            m_q.emplace(name, q);
        };
        prepared("number", "UPDATE Sys_CodeNo SET curday = :d, curno = :n WHERE instr = :k");
        QStringList marks;
        for (int i = 0; i < kLines; ++i) marks << ":g" + QString::number(i);
        prepared("goods", "SELECT a.Matno FROM baseMats a JOIN baseMats_Unit c ON c.matno = a.matno WHERE c.mark = '0' "
                          "AND a.Matno IN (" + marks.join(", ") + ") AND EXISTS (SELECT 1 FROM mat_kc e "
                          "WHERE e.matno = a.matno AND e.storeno = :store)");
        const QString inStore = transfer ? "storeRno" : "storeno";
        prepared("head", "INSERT INTO " + m_head + "(lsh, orderdate, " + (transfer ? "storeRno, storeRname, " : "")
                             + (receipt ? "sup_no, sup_name, " : "") + "storeno, storename, remarks, hjsl, "
                             "hjje, yslsh, zdiscount, hjlsje, man, man_na, mandate, isprint, flag, mark, state, tflag, tmark) "
                             "VALUES (:lsh, :od, " + (transfer ? ":rno, :rname, " : "") + (receipt ? ":sup, :supna, " : "")
                             + ":sno, :sname, :rem, :hjsl, :hjje, '', 0, :hjlsje, :man, "
                             ":manna, getdate(), 0, '0', '0', '0', '0', '0')");
        prepared("line", "INSERT INTO " + m_lines + "(lsh, Matno, Matname, GG, Colorid, zUnit, Unit, hsl, price, discount, num, "
                         "hsnum, zkMoney, almoney, remark, flag) VALUES (:lsh, :matno, :matname, '', '', :zunit, :unit, "
                         ":hsl, :price, :disc, :num, :hsnum, :zk, :almoney, '', '0') RETURNING ord");
        const QString lockCount = QStringLiteral("(SELECT COUNT(*) FROM Mat_jzmt WHERE EndDate >= %1.orderdate AND StoreNo IN "
                                                 "(%1.storeno, %1.%2))").arg(m_head, inStore);
        // The place in the order of audits, as every audit of a stock document takes it.
        QString auditNo = "nextval('mat_auditno')";
        if (db::engine() == db::Engine::SQLite) {
            QStringList parts;
            for (const char* h : {"Mat_RKmt", "Mat_THmt", "Mat_SYmt", "Mat_LLmt", "Mat_TLmt", "mat_xchumt", "Mat_Xthmt", "Mat_YKmt"})
                parts << QStringLiteral("SELECT MAX(auditno) n FROM %1").arg(QLatin1String(h));
            auditNo = "(SELECT COALESCE(MAX(n), 0) + 1 FROM (" + parts.join(" UNION ALL ") + ") a)";
        }
        prepared("claim", "UPDATE " + m_head + " SET flag = '1', checkman = :cm, checkman_na = :cmna, checkdate = :cd"
                              + (g_kind == DocKind::Stocktake ? QString() : ", auditno = " + auditNo)
                              + " WHERE lsh = :lsh AND flag = '0' RETURNING storeno, " + inStore + ", hjje, " + lockCount);
        prepared("release", "UPDATE " + m_head + " SET flag = '0', checkman = '', checkman_na = '', checkdate = NULL "
                            "WHERE lsh = :lsh AND flag = '1' RETURNING storeno, " + inStore + ", hjje, " + lockCount);
        prepared("lines", "SELECT ord, Matno, hsnum, almoney" + QString(transfer ? ", cbmoney" : "") + " FROM " + m_lines
                              + " WHERE lsh = :lsh ORDER BY ord");
        prepared("lock", "SELECT storeno, matno, num, price, alMoney FROM mat_kc WHERE storeno IN (:s1, :s2) AND matno IN "
                         "(SELECT Matno FROM " + m_lines + " WHERE lsh = :lsh) ORDER BY storeno, matno" + db::dialect::forUpdate());
        prepared("stock", "UPDATE mat_kc SET num = CAST(v.c2 AS numeric), price = CAST(v.c3 AS numeric), "
                          "alMoney = CAST(v.c4 AS numeric) FROM " + db::rowListTable(":rows", 5) + " v WHERE mat_kc.storeno = "
                              + db::listCode("v.c0") + " AND mat_kc.matno = " + db::listCode("v.c1"));
        if (transfer)
            prepared("record", "UPDATE " + m_lines + " SET cbmoney = CAST(v.c1 AS numeric) FROM " + db::rowListTable(":rows", 2)
                               + " v WHERE " + m_lines + ".ord = CAST(v.c0 AS bigint)");
        prepared("kept", "INSERT INTO Mat_KCundo(lsh, srctable, sllx, storeno, matno, body) SELECT :lsh, :t, :d, v.c0, v.c1, "
                         "CASE WHEN v.n = 0 THEN :b ELSE '' END FROM " + db::rowListTable(":rows", 2) + " v");
        // What other documents kept of their postings holds only while nothing else moves their
        // rows: every posting drops what was kept of each other document with a kept line on a row
        // it moves, as the engine's posting does.
        prepared("forget", "DELETE FROM Mat_KCundo WHERE NOT (lsh = :lsh AND srctable = :t) AND (lsh, srctable) IN "
                           "(SELECT x.lsh, x.srctable FROM Mat_KCundo x JOIN " + db::rowListTable(":rows", 2)
                               + " v ON x.storeno = " + db::listCode("v.c0") + " AND x.matno = " + db::listCode("v.c1") + ")");
        prepared("payable", "INSERT INTO sup_imoney(lsh, Ys_lsh, sup_no, sup_name, inmoney, yhmoney, salemoney, fyMoney, QK, "
                            "pay_no, pay_name, orderdate, man, man_na, mandate, checkman, checkman_na, checkdate, bank, "
                            "bankcard, remarks, flag, mark, stype) VALUES (:lsh, :lsh2, 'S1', '供应商', 0, 0, :sale, 0, 0, '', "
                            "'', :od, 'Admin', '系统管理员', :md, :cm, :cmna, :cd, '', '', '进货', '1', '1', '0')");
        prepared("unpayable", "DELETE FROM sup_imoney WHERE lsh = :lsh AND Ys_lsh = :lsh2 AND mark = '1'");
        prepared("log", "INSERT INTO T_Operlog(Emp_code, Emp_name, Oper, Formname, dt, man, mandt, orderdate, lsh) "
                        "VALUES (:e, :en, '反审核', '商品调拨单', getdate(), :man, :mandt, :od, :lsh)");
    }

    void save(int n)
    {
        const QString lsh = "BY" + QString::number(100000000 + n);
        const goodsdoc::GoodsTotals sums = goodsdoc::totals(g_lines);
        db::Transaction t;
        run("number", {{"d", "BENCH"}, {"n", n}, {"k", "BENCH"}});
        db::Params goods{{"store", "01"}};
        for (int i = 0; i < kLines; ++i) goods.insert("g" + QString::number(i), g_lines[i].matno);
        int found = 0;
        QSqlQuery& g = exec("goods", goods);
        while (g.next()) ++found;
        g.finish();
        if (found != kLines) throw db::DbError(db::DbError::Other, "goods missing");
        db::Params head{{"lsh", lsh}, {"od", db::dateText(QDate::currentDate())}, {"sno", "01"}, {"sname", "总仓"},
                        {"rem", "补货"}, {"hjsl", sums.qty.toVariant()}, {"hjje", sums.amount.toVariant()},
                        {"hjlsje", sums.gross.toVariant()}, {"man", "Admin"}, {"manna", "系统管理员"}};
        if (g_kind == DocKind::Transfer) head.insert("rno", "02"), head.insert("rname", "分仓");
        if (g_kind == DocKind::Receipt) head.insert("sup", "S1"), head.insert("supna", "供应商");
        run("head", head);
        // Each line's key comes back, as the window needs it for the next edit.
        for (const goodsdoc::GoodsLine& l : g_lines)
            run("line", {{"lsh", lsh}, {"matno", l.matno}, {"matname", l.matname}, {"zunit", l.zunit}, {"unit", l.unit},
                         {"hsl", l.hsl.toVariant()}, {"price", l.price.toVariant()}, {"disc", l.discount.toVariant()},
                         {"num", l.num.toVariant()}, {"hsnum", l.hsnum().toVariant()}, {"zk", l.zkMoney().toVariant()},
                         {"almoney", l.almoney().toVariant()}});
        t.commit();
    }

    void audit(const QString& lsh)
    {
        db::Transaction t;
        const QString cd = db::dateTimeText(QDateTime::currentDateTime());
        QSqlQuery& c = exec("claim", {{"cm", "Admin"}, {"cmna", "系统管理员"}, {"cd", cd}, {"lsh", lsh}});
        if (!c.next() || c.value(3).toInt() > 0) throw db::DbError(db::DbError::Other, "not claimed");
        const QVariant hjje = c.value(2);
        c.finish();
        if (g_kind == DocKind::Receipt)
            run("payable", {{"lsh", lsh}, {"lsh2", lsh}, {"sale", hjje}, {"od", db::dateText(QDate::currentDate())},
                            {"md", db::dateText(QDate::currentDate())}, {"cm", "Admin"}, {"cmna", "系统管理员"},
                            {"cd", db::dateText(QDate::currentDate())}});
        if (g_kind != DocKind::Stocktake) move(lsh, true);
        t.commit();
    }

    void unAudit(const QString& lsh)
    {
        db::Transaction t;
        QSqlQuery& c = exec("release", {{"lsh", lsh}});
        if (!c.next() || c.value(3).toInt() > 0) throw db::DbError(db::DbError::Other, "not released");
        c.finish();
        if (g_kind != DocKind::Stocktake) move(lsh, false);
        if (g_kind == DocKind::Receipt) run("unpayable", {{"lsh", lsh}, {"lsh2", lsh}});
        if (g_kind == DocKind::Transfer)
            run("log", {{"e", "Admin"}, {"en", "系统管理员"}, {"man", "Admin"}, {"mandt", db::dateText(QDate::currentDate())},
                        {"od", db::dateText(QDate::currentDate())}, {"lsh", lsh}});
        t.commit();
    }

    void takeBackRecords(const QString& lsh)
    {
        const db::Params p{{"l", lsh}, {"t", m_lines}};
        db::execute("delete from Mat_KCTZdt where lsh in (select lsh from Mat_KCTZmt where srclsh = :l and srctable = :t)", p);
        db::execute("delete from Mat_KCTZmt where srclsh = :l and srctable = :t", p);
    }

private:
    struct Row {
        QString store, matno;
        Fixed num, price, amount;
    };

    static void checked(Fixed f)
    {
        if (!f.fitsColumn() || !f.storable()) throw db::DbError(db::DbError::Figure, "beyond its column");
    }

    // The document's stock moved, rows locked in code order and written by one statement: a
    // receipt adds its lines' amounts, a transfer moves the out warehouse's cost (its audit
    // records it on the lines; its un-audit moves that back and keeps what it did).
    void move(const QString& lsh, bool audit)
    {
        struct Item {
            Fixed qty, amount, recorded;
            qint64 ord = 0;
        };
        std::map<QString, Item> items;
        QSqlQuery& l = exec("lines", {{"lsh", lsh}});
        while (l.next()) {
            Item& it = items[l.value(1).toString()];
            it.ord = l.value(0).toLongLong();
            it.qty += Fixed::fromVariant(l.value(2));
            it.amount += Fixed::fromVariant(l.value(3));
            if (g_kind == DocKind::Transfer) it.recorded += Fixed::fromVariant(l.value(4));
        }
        l.finish();
        std::map<QString, Row> out, in;
        QSqlQuery& q = exec("lock", {{"s1", "01"}, {"s2", g_kind == DocKind::Transfer ? "02" : "01"}, {"lsh", lsh}});
        while (q.next()) {
            Row r{q.value(0).toString(), q.value(1).toString(), Fixed::fromVariant(q.value(2)),
                  Fixed::fromVariant(q.value(3)), Fixed::fromVariant(q.value(4))};
            (r.store == "01" ? out : in)[r.matno] = r;
        }
        q.finish();
        const auto priced = [](Row& r) {
            if (r.num > Fixed()) r.price = r.amount / r.num;
            checked(r.num);
            checked(r.amount);
            checked(r.price);
        };
        QList<QStringList> rows, records;
        for (auto& [m, it] : items) {
            Row& o = out[m];
            if (g_kind == DocKind::Receipt) {
                o.num += audit ? it.qty : -it.qty;
                o.amount += audit ? it.amount : -it.amount;
                priced(o);
            } else {
                Row& i = in[m];
                const Fixed value = audit ? (it.qty * o.price).rounded(2) : it.recorded;
                Row& give = audit ? o : i;
                Row& take = audit ? i : o;
                give.num -= it.qty;
                give.amount -= value;
                take.num += it.qty;
                take.amount += value;
                priced(give);
                priced(take);
                if (audit) records << QStringList{QString::number(it.ord), value.toString(4)};
                rows << QStringList{i.store, m, i.num.toString(4), i.price.toString(4), i.amount.toString(4)};
            }
            rows << QStringList{o.store, m, o.num.toString(4), o.price.toString(4), o.amount.toString(4)};
        }
        run("stock", {{"rows", db::rowList(rows)}});
        if (!records.isEmpty()) run("record", {{"rows", db::rowList(records)}});
        QList<QStringList> keys;
        for (const QStringList& r : rows) keys << QStringList{r[0], r[1]};
        run("forget", {{"lsh", lsh}, {"t", m_lines}, {"rows", db::rowList(keys)}});
        if (!audit)
            run("kept", {{"lsh", lsh}, {"t", m_lines}, {"d", g_kind == DocKind::Transfer ? 1 : -1},
                         {"rows", db::rowList(keys)}, {"b", db::rowList(rows).toString()}});
    }

    QSqlQuery& exec(const char* name, const db::Params& params)
    {
        QSqlQuery& q = m_q.at(name);
        for (auto it = params.begin(); it != params.end(); ++it) q.bindValue(':' + it.key(), it.value());
        if (!q.exec()) throw db::DbError(db::DbError::Other, q.lastError().text());
        return q;
    }
    void run(const char* name, const db::Params& params) { exec(name, params).finish(); }
    std::map<std::string, QSqlQuery> m_q;
    QString m_head, m_lines;
};

Bare* g_bare = nullptr;

void BM_BareSave(benchmark::State& state)
{
    static int n = 0;
    for (auto _ : state) g_bare->save(++n);
}

void BM_BareAudit(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QString lsh = savedDoc();
        state.ResumeTiming();
        g_bare->audit(lsh);
    }
}

void BM_BareUnAudit(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QString lsh = savedDoc();
        if (!engineStep(lsh, true).ok()) state.SkipWithError("audit refused");
        state.ResumeTiming();
        g_bare->unAudit(lsh);
        // The engine's audit above filed stock value adjustments under the document where it
        // filled empty rows; its un-audit takes them back, the bare one writes none. Taken back
        // here, untimed, so that the runs after this one find the rows as the program leaves
        // them, not records under a document no longer audited.
        state.PauseTiming();
        g_bare->takeBackRecords(lsh);
        state.ResumeTiming();
    }
}

// A saved transfer shown in the window, as the browse buttons and an opener show it.
void BM_Open(benchmark::State& state)
{
    TfrmMat_YK w;
    w.resize(1300, 700);
    w.show();
    QCoreApplication::processEvents();
    const QString lsh = savedDoc();
    for (auto _ : state) {
        w.ShowDocument(lsh);
        QCoreApplication::processEvents();
    }
    if (w.document().lines.size() != kLines) state.SkipWithError("lines missing");
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (r.aggregate_name == "median") {
                m_median[r.run_name.function_name] = r.GetAdjustedRealTime();
                m_cpu[r.run_name.function_name] = r.GetAdjustedCPUTime();
            }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const char* step : {"save", "audit", "un-audit"}) {
            const auto a = m_median.find(std::string(step) + " (engine)"), b = m_median.find(std::string(step) + " (bare SQL)");
            // The time of this process alone as well: on a busy machine it wavers less than the
            // clock (on PostgreSQL it leaves out the server's share).
            const double ca = m_cpu[std::string(step) + " (engine)"], cb = m_cpu[std::string(step) + " (bare SQL)"];
            if (a != m_median.end() && b != m_median.end() && b->second > 0)
                std::printf("%-9s engine %.2f ms, bare SQL %.2f ms, ratio %.2f (client CPU %.2f / %.2f ms, %.2f)\n",
                            step, a->second, b->second, a->second / b->second, ca, cb, cb > 0 ? ca / cb : 0.0);
        }
        if (const auto o = m_median.find("open in the window"); o != m_median.end())
            std::printf("open a %d-line transfer in the window: %.1f ms (median)\n", kLines, o->second);
    }

private:
    std::map<std::string, double> m_median, m_cpu;
};

}

int main(int argc, char** argv)
{
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--goods=", 8) == 0) g_goods = std::atoi(argv[i] + 8);
        else if (std::strncmp(argv[i], "--lines=", 8) == 0) kLines = std::max(1, std::atoi(argv[i] + 8));
        else if (std::strcmp(argv[i], "--doc=receipt") == 0) g_kind = DocKind::Receipt;
        else if (std::strcmp(argv[i], "--doc=stocktake") == 0) g_kind = DocKind::Stocktake;
        else if (std::strcmp(argv[i], "--doc=transfer") == 0) g_kind = DocKind::Transfer;
        else if (std::strncmp(argv[i], "--reps=", 7) == 0) g_reps = std::max(1, std::atoi(argv[i] + 7));
        else args.push_back(argv[i]);
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The repetitions of the engine and of its anchor take turns, so that a change of the
    // machine's load over the run weighs on both sides alike.
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    g_goods = std::max(g_goods, 2 * kLines + 2);
    int n = int(args.size());
    QApplication app(n, args.data());
    benchmark::Initialize(&n, args.data());

    qrtest::freshDatabaseAsAdmin();
    qrtest::ScriptedAnswerer answers;
    QElapsedTimer fill;
    fill.start();
    bench::generateGoods(g_goods);
    seed();
    qInfo("%s: %d goods written in %.1f s; a %s of %d lines", qrtest::onPostgres() ? "PostgreSQL" : "SQLite", g_goods,
          double(fill.elapsed()) / 1000.0,
          g_kind == DocKind::Transfer ? "transfer" : g_kind == DocKind::Receipt ? "receipt" : "stocktake", kLines);
    auto bare = std::make_unique<Bare>();
    g_bare = bare.get();

    bench::timedCalls(benchmark::RegisterBenchmark("save (engine)", BM_Save), g_reps);
    bench::timedCalls(benchmark::RegisterBenchmark("save (bare SQL)", BM_BareSave), g_reps);
    bench::timedCalls(benchmark::RegisterBenchmark("audit (engine)", BM_Audit), g_reps);
    bench::timedCalls(benchmark::RegisterBenchmark("audit (bare SQL)", BM_BareAudit), g_reps);
    bench::timedCalls(benchmark::RegisterBenchmark("un-audit (engine)", BM_UnAudit), g_reps);
    bench::timedCalls(benchmark::RegisterBenchmark("un-audit (bare SQL)", BM_BareUnAudit), g_reps);
    if (g_kind == DocKind::Transfer) bench::timedCalls(benchmark::RegisterBenchmark("open in the window", BM_Open), g_reps);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (!answers.shown.isEmpty()) qWarning("message shown: %s", qPrintable(answers.lastText()));
    bare.reset();
    qrtest::dropFreshDatabase();
    return 0;
}
