// The receivables analysis with its default criteria (every audited row, members under their
// settlement customer, no period) over 10 000 members and one million ledger rows: the ledger
// family's summary (sales::receivables::receivablesLedger + ledger::summary) against the same
// grouped statement run bare and read into the same figures, and that statement grouped on the
// caseless key itself. On the engine the tests use
// (SQLite; PostgreSQL when QR_TEST_PG names a server). Each repetition times one call; the
// report gives medians, the 95th percentile and the ratio of the medians. Target: under 2 s.
//
//   bench_receivables [--members=N] [--rows=N] [--reps=N] [google benchmark options]
#include "bench/Timing.h"
#include "core/Session.h"
#include "families/ledger/Ledger.h"
#include "sales/ReceivablesAnalysis.h"
#include "tests/common/TestHarness.h"
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <benchmark/benchmark.h>
#include <cstring>

namespace {

int g_members = 10000;
int g_rows = 1000000;
int g_reps = 10;
bool g_explain = false;

// Members M100001.. (every tenth billed to one of the settlement customers K100001..), and the
// ledger rows spread over them and over a year: all four kinds, a fiftieth advance payments, a
// fortieth unaudited, amounts that do not divide evenly.
void seed()
{
    const int customers = std::max(1, g_members / 100);
    db::Transaction t;
    db::execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :k) "
                "INSERT INTO BaseCounter(CounterNo, CounterName, Stype, Fkno, discount) "
                "SELECT 'K' || CAST(100000 + i AS TEXT), '结算' || CAST(i AS TEXT), '5', '', 95 FROM n",
                {{"k", customers}});
    db::execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :m) "
                "INSERT INTO BaseCounter(CounterNo, CounterName, Stype, Fkno, discount) "
                "SELECT 'M' || CAST(100000 + i AS TEXT), '会员' || CAST(i AS TEXT), '4', "
                "CASE WHEN i % 10 = 0 THEN 'K' || CAST(100000 + (i / 10) % :k + 1 AS TEXT) ELSE '' END, 100 FROM n",
                {{"m", g_members}, {"k", customers}});
    db::execute("CREATE TABLE bench_days(i INTEGER, day DATE)");
    for (int d = 0; d < 365; ++d)
        db::execute("INSERT INTO bench_days(i, day) VALUES(:i, :d)", {{"i", d}, {"d", db::dateText(QDate(2025, 1, 1).addDays(d))}});
    db::execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :r) "
                "INSERT INTO cust_imoney(lsh, cust_no, orderdate, mark, salemoney, fymoney, yhmoney, inmoney, stype, flag) "
                "SELECT 'L' || CAST(n.i AS TEXT), 'M' || CAST(100000 + n.i % :m + 1 AS TEXT), d.day, CAST(n.i % 4 AS TEXT), "
                "CASE WHEN n.i % 4 = 1 THEN (n.i % 997) / 100.0 ELSE 0 END, CASE WHEN n.i % 7 = 0 THEN 1.5 ELSE 0 END, "
                "CASE WHEN n.i % 11 = 0 THEN 0.99 ELSE 0 END, CASE WHEN n.i % 4 = 0 THEN (n.i % 331) / 3.0 ELSE 0 END, "
                "CASE WHEN n.i % 50 = 0 THEN '1' ELSE '0' END, CASE WHEN n.i % 40 = 0 THEN '0' ELSE '1' END "
                "FROM n JOIN bench_days d ON d.i = n.i % 365",
                {{"r", g_rows}, {"m", g_members}});
    db::execute("DROP TABLE bench_days");
    t.commit();
    db::execute("ANALYZE");
}

struct Totals {
    int rows = 0;
    Fixed closing;
};
Totals g_ledger, g_bare;

void BM_Ledger(benchmark::State& state)
{
    const ledger::Ledger l = sales::receivables::receivablesLedger(sales::receivables::Book::Customers, true);
    for (auto _ : state) {
        const QList<ledger::SummaryRow> rows = ledger::summary(l, {}, false, true);
        g_ledger = {};
        for (const ledger::SummaryRow& r : rows) {
            g_ledger.closing += r.closing();
            ++g_ledger.rows;
        }
    }
}

// The statement the summary runs, written out, and its rows read into the same figures; and
// the same grouped on the caseless key itself, which sorts by folding both sides of every
// comparison (what the summary did before it grouped on the folded text).
const char* kRows =
    "SELECT CASE WHEN COALESCE(b.Fkno, '') = '' THEN b.counterno ELSE c.counterno END AS k, "
    "CASE WHEN COALESCE(b.Fkno, '') = '' THEN b.countername ELSE c.countername END AS n, "
    "CASE WHEN COALESCE(b.Fkno, '') = '' THEN COALESCE(b.discount, 100) ELSE COALESCE(c.discount, 100) END AS dc, "
    "a.salemoney AS s, a.fymoney AS f, a.yhmoney AS y, a.inmoney AS i, "
    "a.salemoney + a.fymoney - a.yhmoney - a.inmoney AS bal "
    "FROM cust_imoney a JOIN BaseCounter b ON b.counterno = a.cust_no LEFT JOIN BaseCounter c ON c.counterno = b.Fkno "
    "WHERE a.flag = '1' AND COALESCE(a.stype, '') NOT IN ('1', '2')";
const QString kBare = "SELECT MAX(k), MAX(n), SUM(s), SUM(f), SUM(y), SUM(i), SUM(bal), MAX(dc) FROM (" + QString(kRows) +
                      ") t GROUP BY lower(" + db::dialect::castText("k") + ") ORDER BY lower(" +
                      db::dialect::castText("k") + ")";
const QString kBareCaseless = "SELECT k, MAX(n), SUM(s), SUM(f), SUM(y), SUM(i), SUM(bal), MAX(dc) FROM (" +
                              QString(kRows) + ") t GROUP BY k ORDER BY k";

void bare(benchmark::State& state, const QString& sql)
{
    for (auto _ : state) {
        QSqlQuery q(db::connection());
        q.setForwardOnly(true);
        if (!q.exec(sql)) {
            state.SkipWithError(qPrintable(q.lastError().text()));
            return;
        }
        g_bare = {};
        QList<ledger::SummaryRow> rows;
        while (q.next()) {
            ledger::SummaryRow r{.key = q.value(0).toString(), .name = q.value(1).toString()};
            for (int c = 2; c < 6; ++c) r.figures.insert(QString::number(c), Fixed::fromVariant(q.value(c)));
            r.movement = Fixed::fromVariant(q.value(6));
            r.attributes << q.value(7);
            g_bare.closing += r.closing();
            ++g_bare.rows;
            rows << r;
        }
    }
}

void BM_Bare(benchmark::State& state) { bare(state, kBare); }
void BM_BareCaseless(benchmark::State& state) { bare(state, kBareCaseless); }

}
int main(int argc, char** argv)
{
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--members=", 10) == 0) g_members = std::max(10, std::atoi(argv[i] + 10));
        else if (std::strncmp(argv[i], "--rows=", 7) == 0) g_rows = std::max(1, std::atoi(argv[i] + 7));
        else if (std::strncmp(argv[i], "--reps=", 7) == 0) g_reps = std::max(1, std::atoi(argv[i] + 7));
        else if (std::strcmp(argv[i], "--explain") == 0) g_explain = true;
        else args.push_back(argv[i]);
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int n = int(args.size());
    QApplication app(n, args.data());
    benchmark::Initialize(&n, args.data());

    qrtest::freshDatabase();
    core::resetSession();
    core::applyStartupSettings();
    QElapsedTimer fill;
    fill.start();
    seed();
    qInfo("%s: %d members, %d ledger rows written in %.1f s", qrtest::onPostgres() ? "PostgreSQL" : "SQLite", g_members,
          g_rows, double(fill.elapsed()) / 1000.0);

    if (g_explain) {
        // How the engine runs the statement, to see where the time goes.
        QSqlQuery q(db::connection());
        q.exec(QString(qrtest::onPostgres() ? "EXPLAIN (ANALYZE, BUFFERS) " : "EXPLAIN QUERY PLAN ") + kBare);
        while (q.next()) {
            QStringList cells;
            for (int c = 0; c < q.record().count(); ++c) cells << q.value(c).toString();
            std::printf("%s\n", qPrintable(cells.join(' ')));
        }
    }
    bench::timedCalls(benchmark::RegisterBenchmark("receivables analysis (ledger)", BM_Ledger), g_reps);
    bench::timedCalls(benchmark::RegisterBenchmark("grouped statement (bare)", BM_Bare), g_reps);
    bench::timedCalls(benchmark::RegisterBenchmark("grouped on the caseless key (bare)", BM_BareCaseless), g_reps);
    bench::RatioReporter reporter(
        std::vector<std::pair<std::string, std::string>>{{"receivables analysis (ledger)", "grouped statement (bare)"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("keys: ledger %d, bare %d; sum of closing balances: ledger %s, bare %s\n", g_ledger.rows, g_bare.rows,
                qPrintable(g_ledger.closing.toString(2)), qPrintable(g_bare.closing.toString(2)));
    return g_ledger.rows == g_bare.rows && g_ledger.closing == g_bare.closing ? 0 : 1;
}
