// A transfer of 200 lines between two warehouses: its save, audit and un-audit through the
// document engine (warehouse::saveTransfer, auditTransfer, unAuditTransfer) against the same
// rows written by bare SQL in one transaction each — the number counter, the check that every
// line's goods are in the operator's scope and stocked in the out warehouse, the header and the
// 200 lines with their keys back; the claim of the header with its month-lock count, the lines, the stock rows of both
// warehouses locked in code order and the 400 rows written; the release, the same stock and the
// log row — prepared once, every value bound. Then the time the transfer window takes to show
// such a document. On the engine the tests use (SQLite; PostgreSQL when QR_TEST_PG names a
// server). Each repetition times one call, the repetitions of all steps in random turns; the
// report gives medians, the 95th percentile and the ratios of the medians.
//
//   bench_transfer [--goods=N] [--reps=N] [google benchmark options]
#include "bench/GoodsData.h"
#include "bench/Timing.h"
#include "core/Session.h"
#include "tests/common/TestHarness.h"
#include "tests/common/WindowDriver.h"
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
constexpr int kLines = 200;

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

warehouse::Transfer transfer()
{
    warehouse::Transfer t{.orderdate = QDate::currentDate(), .storeRno = "02", .storeRname = "分仓", .storeno = "01",
                          .storename = "总仓", .man = "Admin", .manName = "系统管理员", .remarks = "补货"};
    t.lines = g_lines;
    return t;
}

QString savedTransfer()
{
    warehouse::Transfer t = transfer();
    if (!warehouse::saveTransfer(t).ok()) qFatal("save refused");
    return t.lsh;
}

void BM_Save(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        warehouse::Transfer t = transfer();
        state.ResumeTiming();
        const goodsdoc::Result r = warehouse::saveTransfer(t);
        if (!r.ok()) state.SkipWithError(qPrintable("refused: " + r.message));
    }
}

void BM_Audit(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QString lsh = savedTransfer();
        state.ResumeTiming();
        const goodsdoc::Result r = warehouse::auditTransfer(lsh);
        if (!r.ok()) state.SkipWithError(qPrintable("refused: " + r.message));
    }
}

void BM_UnAudit(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QString lsh = savedTransfer();
        if (!warehouse::auditTransfer(lsh).ok()) state.SkipWithError("audit refused");
        state.ResumeTiming();
        const goodsdoc::Result r = warehouse::unAuditTransfer(lsh);
        if (!r.ok()) state.SkipWithError(qPrintable("refused: " + r.message));
    }
}

// The same rows by hand: one transaction, one statement text per kind, prepared once.
class Bare {
public:
    Bare()
    {
        auto prepared = [this](const char* name, const QString& sql) {
            QSqlQuery q(db::connection());
            if (!q.prepare(sql)) throw db::DbError(db::DbError::Other, q.lastError().text());
            m_q.emplace(name, q);
        };
        prepared("number", "UPDATE Sys_CodeNo SET curday = :d, curno = :n WHERE instr = :k");
        QStringList marks;
        for (int i = 0; i < kLines; ++i) marks << ":g" + QString::number(i);
        prepared("goods", "SELECT a.Matno FROM baseMats a JOIN baseMats_Unit c ON c.matno = a.matno WHERE c.mark = '0' "
                          "AND a.Matno IN (" + marks.join(", ") + ") AND EXISTS (SELECT 1 FROM mat_kc e "
                          "WHERE e.matno = a.matno AND e.storeno = :store)");
        prepared("head", "INSERT INTO Mat_YKmt(lsh, orderdate, storeRno, storeRname, storeno, storename, remarks, hjsl, "
                         "hjje, yslsh, zdiscount, hjlsje, man, man_na, mandate, isprint, flag, mark, state, tflag, tmark) "
                         "VALUES (:lsh, :od, :rno, :rname, :sno, :sname, :rem, :hjsl, :hjje, '', 0, :hjlsje, :man, "
                         ":manna, getdate(), 0, '0', '0', '0', '0', '0')");
        prepared("line", "INSERT INTO Mat_YKdt(lsh, Matno, Matname, GG, Colorid, zUnit, Unit, hsl, price, discount, num, "
                         "hsnum, zkMoney, almoney, remark, flag) VALUES (:lsh, :matno, :matname, '', '', :zunit, :unit, "
                         ":hsl, :price, :disc, :num, :hsnum, :zk, :almoney, '', '0') RETURNING ord");
        const QString lockCount = "(SELECT COUNT(*) FROM Mat_jzmt WHERE EndDate >= Mat_YKmt.orderdate AND StoreNo IN "
                                  "(Mat_YKmt.storeno, Mat_YKmt.storeRno))";
        prepared("claim", "UPDATE Mat_YKmt SET flag = '1', checkman = :cm, checkman_na = :cmna, checkdate = :cd "
                          "WHERE lsh = :lsh AND flag = '0' RETURNING storeno, storeRno, " + lockCount);
        prepared("release", "UPDATE Mat_YKmt SET flag = '0', checkman = '', checkman_na = '', checkdate = NULL "
                            "WHERE lsh = :lsh AND flag = '1' RETURNING storeno, storeRno, " + lockCount);
        prepared("lines", "SELECT Matno, hsnum, almoney FROM Mat_YKdt WHERE lsh = :lsh");
        prepared("lock", "SELECT matno, num, price, alMoney FROM mat_kc WHERE storeno = :s AND matno IN "
                         "(SELECT Matno FROM Mat_YKdt WHERE lsh = :lsh) ORDER BY matno" + db::dialect::forUpdate());
        prepared("stock", "UPDATE mat_kc SET num = :n, price = :p, alMoney = :a WHERE storeno = :s AND matno = :m");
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
        run("head", {{"lsh", lsh}, {"od", db::dateText(QDate::currentDate())}, {"rno", "02"}, {"rname", "分仓"},
                     {"sno", "01"}, {"sname", "总仓"}, {"rem", "补货"}, {"hjsl", sums.qty.toVariant()},
                     {"hjje", sums.amount.toVariant()}, {"hjlsje", sums.gross.toVariant()}, {"man", "Admin"},
                     {"manna", "系统管理员"}});
        // Each line's key comes back, as the window needs it for the next edit.
        for (const goodsdoc::GoodsLine& l : g_lines)
            run("line", {{"lsh", lsh}, {"matno", l.matno}, {"matname", l.matname}, {"zunit", l.zunit}, {"unit", l.unit},
                         {"hsl", l.hsl.toVariant()}, {"price", l.price.toVariant()}, {"disc", l.discount.toVariant()},
                         {"num", l.num.toVariant()}, {"hsnum", l.hsnum().toVariant()}, {"zk", l.zkMoney().toVariant()},
                         {"almoney", l.almoney().toVariant()}});
        t.commit();
    }

    // The stock of the transfer moved from `from` to `to`, rows locked in code order.
    void move(const QString& lsh, const QString& from, const QString& to)
    {
        std::map<QString, Fixed> qty;
        QSqlQuery& l = exec("lines", {{"lsh", lsh}});
        while (l.next()) qty[l.value(0).toString()] += Fixed::fromVariant(l.value(1));
        l.finish();
        struct Row {
            Fixed num, price, amount;
        };
        std::map<QString, Row> out, in;
        for (const QString& store : {QStringLiteral("01"), QStringLiteral("02")}) {
            QSqlQuery& q = exec("lock", {{"s", store}, {"lsh", lsh}});
            auto& rows = store == from ? out : in;
            while (q.next())
                rows[q.value(0).toString()] = Row{Fixed::fromVariant(q.value(1)), Fixed::fromVariant(q.value(2)),
                                                  Fixed::fromVariant(q.value(3))};
            q.finish();
        }
        for (const auto& [m, n] : qty) {
            Row& o = out[m];
            Row& i = in[m];
            const Fixed value = n * o.price;
            o.num -= n;
            o.amount -= value;
            i.num += n;
            i.amount += value;
            if (!i.num.isZero()) i.price = i.amount / i.num;
            run("stock", {{"n", o.num.toVariant()}, {"p", o.price.toVariant()}, {"a", o.amount.toVariant()}, {"s", from}, {"m", m}});
            run("stock", {{"n", i.num.toVariant()}, {"p", i.price.toVariant()}, {"a", i.amount.toVariant()}, {"s", to}, {"m", m}});
        }
    }

    void audit(const QString& lsh)
    {
        db::Transaction t;
        QSqlQuery& c = exec("claim", {{"cm", "Admin"}, {"cmna", "系统管理员"},
                                      {"cd", db::dateTimeText(QDateTime::currentDateTime())}, {"lsh", lsh}});
        if (!c.next() || c.value(2).toInt() > 0) throw db::DbError(db::DbError::Other, "not claimed");
        c.finish();
        move(lsh, "01", "02");
        t.commit();
    }

    void unAudit(const QString& lsh)
    {
        db::Transaction t;
        QSqlQuery& c = exec("release", {{"lsh", lsh}});
        if (!c.next() || c.value(2).toInt() > 0) throw db::DbError(db::DbError::Other, "not released");
        c.finish();
        move(lsh, "02", "01");
        run("log", {{"e", "Admin"}, {"en", "系统管理员"}, {"man", "Admin"}, {"mandt", db::dateText(QDate::currentDate())},
                    {"od", db::dateText(QDate::currentDate())}, {"lsh", lsh}});
        t.commit();
    }

private:
    QSqlQuery& exec(const char* name, const db::Params& params)
    {
        QSqlQuery& q = m_q.at(name);
        for (auto it = params.begin(); it != params.end(); ++it) q.bindValue(':' + it.key(), it.value());
        if (!q.exec()) throw db::DbError(db::DbError::Other, q.lastError().text());
        return q;
    }
    void run(const char* name, const db::Params& params) { exec(name, params).finish(); }
    std::map<std::string, QSqlQuery> m_q;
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
        const QString lsh = savedTransfer();
        state.ResumeTiming();
        g_bare->audit(lsh);
    }
}

void BM_BareUnAudit(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QString lsh = savedTransfer();
        if (!warehouse::auditTransfer(lsh).ok()) state.SkipWithError("audit refused");
        state.ResumeTiming();
        g_bare->unAudit(lsh);
    }
}

// A saved 200-line transfer shown in the window, as the browse buttons and an opener show it.
void BM_Open(benchmark::State& state)
{
    TfrmMat_YK w;
    w.resize(1300, 700);
    w.show();
    QCoreApplication::processEvents();
    const QString lsh = savedTransfer();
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
        if (std::strncmp(argv[i], "--goods=", 8) == 0) g_goods = std::max(2 * kLines + 2, std::atoi(argv[i] + 8));
        else if (std::strncmp(argv[i], "--reps=", 7) == 0) g_reps = std::max(1, std::atoi(argv[i] + 7));
        else args.push_back(argv[i]);
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The repetitions of the engine and of its anchor take turns, so that a change of the
    // machine's load over the run weighs on both sides alike.
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int n = int(args.size());
    QApplication app(n, args.data());
    benchmark::Initialize(&n, args.data());

    qrtest::freshDatabaseAsAdmin();
    qrtest::ScriptedAnswerer answers;
    QElapsedTimer fill;
    fill.start();
    bench::generateGoods(g_goods);
    seed();
    qInfo("%s: %d goods written in %.1f s", qrtest::onPostgres() ? "PostgreSQL" : "SQLite", g_goods,
          double(fill.elapsed()) / 1000.0);
    auto bare = std::make_unique<Bare>();
    g_bare = bare.get();

    bench::timedCalls(benchmark::RegisterBenchmark("save (engine)", BM_Save), g_reps);
    bench::timedCalls(benchmark::RegisterBenchmark("save (bare SQL)", BM_BareSave), g_reps);
    bench::timedCalls(benchmark::RegisterBenchmark("audit (engine)", BM_Audit), g_reps);
    bench::timedCalls(benchmark::RegisterBenchmark("audit (bare SQL)", BM_BareAudit), g_reps);
    bench::timedCalls(benchmark::RegisterBenchmark("un-audit (engine)", BM_UnAudit), g_reps);
    bench::timedCalls(benchmark::RegisterBenchmark("un-audit (bare SQL)", BM_BareUnAudit), g_reps);
    bench::timedCalls(benchmark::RegisterBenchmark("open in the window", BM_Open), g_reps);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (!answers.shown.isEmpty()) qWarning("message shown: %s", qPrintable(answers.lastText()));
    bare.reset();
    qrtest::dropFreshDatabase();
    return 0;
}
