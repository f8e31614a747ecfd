// Every statistics window's search with its start criteria over many audited lines: 查询 in
// the window (the statement the frame builds, run and shown in the result grid with its
// footer; on SQLite its lines pre-grouped in memory where the statement allows) against an
// anchor running the same grouped statement bare, as SQLite groups it, and reading every row. The
// lines are spread over ten days, five warehouses, suppliers and sites and 200 goods items, ten
// lines to a document; a tenth more lines are held (not audited) and must not count. On the
// engine the tests use (SQLite; PostgreSQL when QR_TEST_PG names a server).
//
//   bench_stats [--lines=N] [--reps=N] [--print] [--digest] [--keep=FILE] [--reuse=DB] [--untuned]
//               [google benchmark options]
//
// --keep leaves the seeded shop behind: on SQLite a copy in FILE, on PostgreSQL the database
// itself (its name is printed). --reuse=DB times a shop kept so instead of seeding one (the
// file on SQLite, the database's name on PostgreSQL; --lines must match the seeded one).
// --digest prints, after the timings, each window's rows as a digest (numbers to four places),
// to compare what a change to a statement shows.
#include "bench/GoodsData.h"
#include "bench/Timing.h"
#include "core/Session.h"
#include "core/WindowRegistry.h"
#include "families/stats/StatsForm.h"
#include "families/stats/StatsReport.h"
#include "platform/db/Fixed.h"
#include "platform/ui/ResultGrid.h"
#include "tests/common/TestHarness.h"
#include "tests/common/WindowDriver.h"
#include <QApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <benchmark/benchmark.h>
#include <cstring>
#include <memory>
#include <optional>

namespace {

int g_lines = 1000000;
int g_reps = 5;
QString g_keep;      // a copy of the seeded SQLite database; on PostgreSQL: keep the database
QString g_reuse;     // a kept shop to time instead of seeding one
bool g_print = false;   // each member's statement and its values
bool g_digest = false;  // each window's rows as a digest
bool g_untuned = false; // a third run of each statement, without the statistics' settings

QString numbers(int count)
{
    return "with recursive n(i) as (select 1 union all select i + 1 from n where i < " + QString::number(count) + ") ";
}

QString day(int k) { return QStringLiteral("2026-03-%1").arg(k + 1, 2, 10, QChar('0')); }

// `lines` lines of one document kind, ten to a document, in ten daily chunks; a tenth more held.
void documents(const QString& head, const QString& lineTable, const QString& prefix, const QString& headCols,
               const QString& headValues, const QString& lineCols = {}, const QString& lineValues = {})
{
    for (int k = 0; k <= 10; ++k) {
        const bool held = k == 10;
        const int lines = g_lines / 10, heads = lines / 10;
        const QString pre = "'" + prefix + QString::number(k) + "_'";
        db::execute(numbers(heads) + "insert into " + head
                    + "(lsh, orderdate, storeno, storename, flag, checkdate, man, checkman" + headCols + ") select "
                    + pre + " || i, '" + day(k % 10) + "', 'S' || (i % 5), '仓库' || (i % 5), '" + (held ? "0" : "1")
                    + "', '" + day(k % 10) + " 12:00:00', 'Admin', 'Admin'" + headValues + " from n");
        db::execute(numbers(lines) + "insert into " + lineTable
                    + "(lsh, Matno, Matname, zUnit, Unit, hsl, price, discount, num, hsnum, zkMoney, almoney" + lineCols
                    + ") select " + pre + " || ((i - 1) / 10 + 1), 'G' || (1000001 + i % 200), '商品' || (i % 200), "
                      "'个', '个', 1, 9.99, 100, 1 + (i % 7) * 0.5, 1 + (i % 7) * 0.5, 0, "
                      "round((1 + (i % 7) * 0.5) * 9.99, 2)" + lineValues + " from n");
    }
}

void ledger(const QString& table, const QString& party)
{
    for (int k = 0; k <= 10; ++k)
        db::execute(numbers(g_lines / 10) + "insert into " + table + "(lsh, " + party
                    + ", orderdate, salemoney, inmoney, yhmoney, fymoney, flag, mark, stype) select 'L" + QString::number(k)
                    + "_' || i, '" + (party == "sup_no" ? "P" : "M") + "' || (i % 5), '" + day(k % 10)
                    + "', case when i % 3 = 0 then 0 else 44.96 end, case when i % 3 = 0 then 20.01 else 0 end, 0, 0, '"
                    + (k == 10 ? "0" : "1") + "', case when i % 3 = 0 then '0' else '1' end, '0' from n");
}

// Recharges are far fewer than goods lines: a tenth of `lines`, of 1000 cards over ten days, in
// two pay methods. The recharge statistics list every one of them by default.
void recharges()
{
    for (int k = 0; k < 10; ++k)
        db::execute(numbers(g_lines / 100) + "insert into Vip_Cz(lsh, Card_id, cd_no, OperCounterno, OperCountername, "
                    "OperTime, Pay_no, Pay_na, Add_je, ZSje, man, man_na, mandate) select 'CZ" + QString::number(k)
                    + "_' || i, 'V' || (i % 1000), 'H' || (i % 1000), 'C' || (i % 5), '场地C' || (i % 5), '" + day(k)
                    + "', case when i % 2 = 0 then '01' else '02' end, case when i % 2 = 0 then '现金' else '银行卡' end, "
                      "9.99 * (1 + i % 7), case when i % 3 = 0 then 0.01 else 0 end, 'Admin', '系统管理员', '" + day(k)
                    + " 10:00:00' from n");
}

void seed()
{
    bench::generateGoods(200);
    // Each statement commits by itself: one transaction over millions of lines outlasts the wait
    // for its COMMIT.
    for (int i = 0; i < 5; ++i) {
        const QString n = QString::number(i);
        db::execute("insert into basestore(storeno, storename) values(:c, :n)", {{"c", "S" + n}, {"n", "仓库" + n}});
        db::execute("insert into baseSupplier(SupplierNo, SupplierName) values(:c, :n)", {{"c", "P" + n}, {"n", "供应" + n}});
        for (const auto& [code, stype] : {std::pair{"C", "1"}, std::pair{"M", "4"}})
            db::execute("insert into BaseCounter(CounterNo, CounterName, Stype) values(:c, :n, :s)",
                        {{"c", code + n}, {"n", QStringLiteral("场地") + code + n}, {"s", stype}});
        db::execute("insert into baseCounter_gz(CounterNo, CounterName, Stype) values(:c, :n, '5')",
                    {{"c", "M" + n}, {"n", QStringLiteral("挂单") + n}});
    }
    for (int i = 0; i < 20; ++i)
        db::execute("insert into xm_info(xm_no, xm_name, dj) values(:c, :n, 30)",
                    {{"c", "X" + QString::number(i)}, {"n", QStringLiteral("项目") + QString::number(i)}});
    const QString supplier = ", sup_no, sup_name", supplierValues = ", 'P' || (i % 5), '供应' || (i % 5)";
    documents("Mat_CGmt", "Mat_CGdt", "CG", supplier, supplierValues);
    documents("Mat_RKmt", "Mat_RKdt", "RK", supplier, supplierValues);
    documents("Mat_PDmt", "Mat_PDdt", "PD", supplier, supplierValues);
    documents("Mat_Sqmt", "Mat_Sqdt", "SQ", ", Dept_no, Dept_name, sqno, sqname",
              ", 'D' || (i % 5), '部门' || (i % 5), 'E' || (i % 5), '员工' || (i % 5)");
    documents("Mat_LLmt", "Mat_LLdt", "LL", ", Dept_no, Dept_name, LLno, LLname",
              ", 'D' || (i % 5), '部门' || (i % 5), 'E' || (i % 5), '员工' || (i % 5)");
    documents("Mat_YKmt", "Mat_YKdt", "YK", ", storeRno, storeRname", ", 'S' || ((i + 1) % 5), '仓库' || ((i + 1) % 5)");
    documents("mat_xchumt", "mat_xchudt", "XS", ", custno, custname, mark", ", 'M' || (i % 5), '场地M' || (i % 5), '0'",
              ", cbprice", ", 4.3333");
    documents("mat_xchumt", "mat_xchudt", "XR", ", custno, custname, mark, totalM, paidM",
              ", 'C' || (i % 5), '场地C' || (i % 5), '3', 99.9, 99.9", ", cbprice", ", 4.3333");
    for (int k = 0; k <= 10; ++k) {
        const QString pre = "'JZ" + QString::number(k) + "_'";
        db::execute(numbers(g_lines / 100) + "insert into vip_jzmt(lsh, orderdate, checkdate, counterno, flag, totalM, paidM) "
                    "select " + pre + " || i, '" + day(k % 10) + "', '" + day(k % 10) + " 15:00:00', 'C' || (i % 5), '"
                    + (k == 10 ? "0" : "1") + "', 299.7, 299.7 from n");
        db::execute(numbers(g_lines / 10) + "insert into vip_jzdt(lsh, XM_no, num, dj, alMoney) select " + pre
                    + " || ((i - 1) / 10 + 1), 'X' || (i % 20), 1, 29.97, 29.97 from n");
    }
    ledger("sup_imoney", "sup_no");
    ledger("cust_imoney", "cust_no");
    ledger("cust_imoney_Gz", "cust_no");
    recharges();
    // One table at a time: all at once outlasts the statement time limit on a busy server.
    if (!qrtest::onPostgres()) db::execute("ANALYZE");
    else
        for (const char* table : {"Mat_CGmt", "Mat_CGdt", "Mat_RKmt", "Mat_RKdt", "Mat_PDmt", "Mat_PDdt", "Mat_Sqmt",
                                  "Mat_Sqdt", "Mat_LLmt", "Mat_LLdt", "Mat_YKmt", "Mat_YKdt", "mat_xchumt", "mat_xchudt",
                                  "vip_jzmt", "vip_jzdt", "sup_imoney", "cust_imoney", "cust_imoney_Gz", "BaseMats",
                                  "basemats_unit", "basestore", "baseSupplier", "BaseCounter", "baseCounter_gz",
                                  "xm_info", "Vip_Cardinfo", "Vip_Cz"})
            db::execute(QStringLiteral("ANALYZE ") + table);
}

QString rowsDigest(const ResultGrid* g)
{
    QCryptographicHash h(QCryptographicHash::Md5);
    for (int r = 0; r < g->rowCount(); ++r)
        for (int c = 0; c < g->columnCount(); ++c) {
            const QVariant v = g->valueAt(r, c);
            bool number = false;
            v.toString().toDouble(&number);
            h.addData((number ? Fixed::fromVariant(v).toString(4) : db::text(v)).toUtf8() + '|');
        }
    return QString::number(g->rowCount()) + " rows " + QString::fromLatin1(h.result().toHex());
}

struct Member {
    QString cls;
    std::unique_ptr<TStatForm> window;
};

std::vector<Member> g_members;

void BM_Window(benchmark::State& state, TStatForm* w)
{
    for (auto _ : state) {
        w->BtnQueryClick();
        if (w->grid()->rowCount() == 0) throw std::runtime_error("no rows");
    }
}

void BM_Anchor(benchmark::State& state, db::Stmt s, bool tune)
{
    for (auto _ : state) {
        // With the settings the window runs it with.
        std::optional<stats::Tuned> tuned;
        if (tune) tuned.emplace();
        db::Rows q = db::exec(s.sql, s.params);
        int rows = 0;
        const int cols = q.record().count();
        while (q.next()) {
            for (int c = 0; c < cols; ++c) benchmark::DoNotOptimize(q.value(c));
            ++rows;
        }
        if (rows == 0) throw std::runtime_error("no rows");
    }
}

// The same statement read as the driver gives it: no figure passes the program's conversion.
void BM_DriverReading(benchmark::State& state, db::Stmt s)
{
    for (auto _ : state) {
        const stats::Tuned tuned;
        if (bench::readAsDriverGives(s) == 0) throw std::runtime_error("no rows");
    }
}

}

int main(int argc, char** argv)
{
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--lines=", 8) == 0) g_lines = std::max(1000, std::atoi(argv[i] + 8));
        else if (std::strncmp(argv[i], "--reps=", 7) == 0) g_reps = std::max(1, std::atoi(argv[i] + 7));
        else if (std::strncmp(argv[i], "--keep=", 7) == 0) g_keep = QString::fromLocal8Bit(argv[i] + 7);
        else if (std::strncmp(argv[i], "--reuse=", 8) == 0) g_reuse = QString::fromLocal8Bit(argv[i] + 8);
        else if (std::strcmp(argv[i], "--print") == 0) g_print = true;
        else if (std::strcmp(argv[i], "--digest") == 0) g_digest = true;
        else if (std::strcmp(argv[i], "--untuned") == 0) g_untuned = true;
        else args.push_back(argv[i]);
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int n = int(args.size());
    QApplication app(n, args.data());
    benchmark::Initialize(&n, args.data());

    qrtest::freshDatabaseAsAdmin();
    qrtest::ScriptedAnswerer answers;
    if (!g_reuse.isEmpty()) {
        // The session stays Admin's; only the connection moves to the kept shop.
        bench::openKeptShop(g_reuse);
    } else {
        QElapsedTimer fill;
        fill.start();
        seed();
        qInfo("%s: %d audited lines per member written in %.1f s", qrtest::onPostgres() ? "PostgreSQL" : "SQLite",
              g_lines, double(fill.elapsed()) / 1000.0);
    }
    if (!g_keep.isEmpty() && g_reuse.isEmpty()) {
        if (qrtest::onPostgres()) qInfo("kept: %s", qPrintable(db::text(db::scalar("select current_database()"))));
        else db::execute("VACUUM INTO :f", {{"f", g_keep}});
    }

    std::vector<std::pair<std::string, std::string>> pairs;
    for (const char* cls : {"TfrmMat_CGQ", "TfrmMat_RTSQ", "TfrmMat_RKQ", "TfrmMat_sqQ", "TfrmSup_inmoneyQ", "TfrmMat_PDQ",
                            "TfrmMat_TLQ", "TfrmMat_YkQ", "TfrmCust_inmoneyQ", "TfrmCust_inmoneyQ_Gz", "TfrmMat_XsQ",
                            "TfrmMat_xchuPosQ", "TfrmVip_JzQ", "TfrmVip_JzQday", "TfrmVip_CzTJ"}) {
        auto* w = qobject_cast<TStatForm*>(core::createWindow(cls));
        if (!w) qFatal("%s is not a statistics window", cls);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        const std::string name = std::string(cls) + " " + w->windowTitle().toStdString();
        const db::Stmt bare = stats::statement(w->report(), w->state());
        if (g_print) {
            std::printf("%s\n%s\n", name.c_str(), qPrintable(bare.sql));
            for (auto it = bare.params.cbegin(); it != bare.params.cend(); ++it)
                std::printf("  :%s = %s\n", qPrintable(it.key()), qPrintable(it.value().toString()));
        }
        bench::timedCalls(benchmark::RegisterBenchmark((name + " (window)").c_str(), BM_Window, w), g_reps);
        bench::timedCalls(benchmark::RegisterBenchmark((name + " (bare SQL)").c_str(), BM_Anchor, bare, true), g_reps);
        if (g_untuned)
            bench::timedCalls(benchmark::RegisterBenchmark((name + " (bare SQL, untuned)").c_str(), BM_Anchor, bare, false),
                              g_reps);
        pairs.emplace_back(name + " (window)", name + " (bare SQL)");
        if (qrtest::onPostgres()) {
            bench::timedCalls(
                benchmark::RegisterBenchmark((name + " (bare SQL, driver's reading)").c_str(), BM_DriverReading, bare),
                g_reps);
            pairs.emplace_back(name + " (window)", name + " (bare SQL, driver's reading)");
        }
        g_members.push_back({cls, std::unique_ptr<TStatForm>(w)});
    }
    bench::RatioReporter reporter(pairs);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (g_digest)
        for (const Member& m : g_members) {
            m.window->BtnQueryClick();
            std::printf("%s %s\n", qPrintable(m.cls), qPrintable(rowsDigest(m.window->grid())));
        }
    g_members.clear();
    if (!answers.shown.isEmpty()) qWarning("message shown: %s", qPrintable(answers.lastText()));
    // A fresh, empty database in its place: the server does not keep the millions of rows.
    if (!g_reuse.isEmpty()) qrtest::dropFreshDatabase();   // the empty one the session started on
    else if (qrtest::onPostgres() && g_keep.isEmpty()) qrtest::freshDatabase();
    return 0;
}
