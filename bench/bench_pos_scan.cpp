// Scan benchmark of the retail desk: a barcode typed into the shown window and Enter, the path
// the cashier runs (barcode look-up, the goods' base-unit row, the line added or raised, the
// totals and the stock line), over a fresh database of 200 000 goods and 400 000 barcodes on
// the engine the tests use (SQLite; PostgreSQL when QR_TEST_PG names a server). Each
// repetition times one scan; a new bill begins every 40 scans. The report gives the median and
// the 95th percentile.
//
// Beside it, the reads of one scan against their anchors in the same run: "scan -> line" (the
// look-ups the desk runs for a scanned barcode: goods, base unit, stock for the line and for the
// stock strip) against one kept join of barcode, base unit and stock; "scan -> line, reads
// prepared per call" is the same sequence as each read was run before (prepared anew, the stock
// read twice); "barcode look-up" against the same statement kept prepared by hand.
//
//   bench_pos_scan [--goods=N] [google benchmark options]
#include "bench/GoodsData.h"
#include "bench/Timing.h"
#include "core/Session.h"
#include "core/WindowRegistry.h"
#include "pos/UfrmMat_XchuPos.h"
#include "pos/RetailEntry.h"
#include "core/powerCK.h"
#include <QSqlError>
#include <map>
#include "tests/common/Shop.h"
#include "tests/common/TestHarness.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTest>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstring>
#include <memory>

namespace {

int g_goods = 200000;

TfrmMat_XchuPos* g_window = nullptr;
int g_scans = 0;

// Every second item is stocked in warehouse "01"; a third of the scans repeat an earlier item.
QString nextBarcode()
{
    static QList<int> recent;
    int i;
    if (!recent.isEmpty() && QRandomGenerator::global()->bounded(3) == 0)
        i = recent.at(int(QRandomGenerator::global()->bounded(int(recent.size()))));
    else {
        i = 1 + int(QRandomGenerator::global()->bounded(g_goods));
        recent << i;
        if (recent.size() > 20) recent.removeFirst();
    }
    return bench::baseBarcode(i);
}

void BM_Scan(benchmark::State& state)
{
    QLineEdit* barcode = g_window->EdtBarcode;
    for (auto _ : state) {
        state.PauseTiming();
        if (++g_scans % 40 == 0) g_window->NewBill();
        const QString code = nextBarcode();
        const Fixed before = g_window->TotalQty;
        barcode->setFocus();
        state.ResumeTiming();
        QTest::keyClicks(barcode, code);
        QTest::keyClick(barcode, Qt::Key_Return);
        if (g_window->TotalQty != before + Fixed(1)) state.SkipWithError("the scan added nothing");
    }
}

QSqlQuery prepared(const QString& sql)
{
    QSqlQuery q(db::connection());
    q.setForwardOnly(true);
    if (!q.prepare(sql)) qFatal("%s", qPrintable(q.lastError().text()));
    return q;
}

void BM_ScanLine(benchmark::State& state)
{
    const SqlFragment scope = GetDataPower("matlb", "a.xiaolb");
    for (auto _ : state) {
        state.PauseTiming();
        const QString code = nextBarcode();
        state.ResumeTiming();
        const pos::entry::BarcodeHit hit = pos::entry::findByBarcode(code, "01", scope);
        const auto line = pos::entry::baseUnitLine(hit.matno, scope);
        const auto forLine = pos::entry::stock(hit.matno, "01");
        const auto forStrip = pos::entry::stock(hit.matno, "01");
        if (!line || hit.kind != pos::entry::BarcodeHit::One) state.SkipWithError("no line");
        benchmark::DoNotOptimize(forLine);
        benchmark::DoNotOptimize(forStrip);
    }
}

// The reads of a scan as each ran before: every statement prepared anew, the stock read twice.
void BM_ScanLineUnkept(benchmark::State& state)
{
    const SqlFragment scope = GetDataPower("matlb", "a.xiaolb");
    for (auto _ : state) {
        state.PauseTiming();
        const QString code = nextBarcode();
        state.ResumeTiming();
        db::Rows b = db::exec("SELECT matno, unit FROM basemats_unit WHERE barcode = :b AND barcode <> '' LIMIT 1",
                               {{"b", code}});
        if (!b.next()) state.SkipWithError("no barcode");
        const QString matno = b.value(0).toString();
        db::Params p = scope.params;
        p.insert("m", matno);
        db::Rows u = db::exec("SELECT a.MatName, a.gg, c.unit, c.hsl, c.cgprice, c.xsprice "
                               "FROM baseMats a JOIN baseMats_Unit c ON c.matno = a.matno "
                               "WHERE a.Matno = :m AND c.mark = '0'" + scope.andClause(), p);
        u.next();
        for (int i = 0; i < 2; ++i) {
            db::Rows k = db::exec("SELECT num, price FROM mat_kc WHERE matno = :m AND storeno = :s ORDER BY ord DESC "
                                   "LIMIT 1", {{"m", matno}, {"s", "01"}});
            k.next();
        }
    }
}

void BM_KeptJoin(benchmark::State& state)
{
    QSqlQuery q = prepared("SELECT u.matno, u.unit, a.MatName, a.gg, b.unit, b.cgprice, b.xsprice, k.num, k.price "
                           "FROM basemats_unit u JOIN baseMats a ON a.matno = u.matno "
                           "LEFT JOIN baseMats_Unit b ON b.matno = u.matno AND b.mark = '0' "
                           "LEFT JOIN mat_kc k ON k.storeno = ? AND k.matno = u.matno "
                           "WHERE u.barcode = ? AND u.barcode <> '' LIMIT 1");
    for (auto _ : state) {
        state.PauseTiming();
        const QString code = nextBarcode();
        state.ResumeTiming();
        q.bindValue(0, QStringLiteral("01"));
        q.bindValue(1, code);
        if (!q.exec() || !q.next()) state.SkipWithError("no row");
        benchmark::DoNotOptimize(q.value(8));
        q.finish();
    }
}

void BM_Barcode(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QString code = nextBarcode();
        state.ResumeTiming();
        if (pos::entry::findByBarcode(code).kind != pos::entry::BarcodeHit::One) state.SkipWithError("no hit");
    }
}

void BM_BarcodeBare(benchmark::State& state)
{
    QSqlQuery q = prepared("SELECT matno, unit FROM basemats_unit WHERE barcode = ? AND barcode <> '' LIMIT 1");
    for (auto _ : state) {
        state.PauseTiming();
        const QString code = nextBarcode();
        state.ResumeTiming();
        q.bindValue(0, code);
        if (!q.exec() || !q.next()) state.SkipWithError("no row");
        benchmark::DoNotOptimize(q.value(1));
        q.finish();
    }
}

// Past audited bills of site S01, numbered from `from`.
void pastBills(int from, int count)
{
    db::Transaction t;
    db::execute("with recursive n(i) as (select " + QString::number(from) + " union all select i + 1 from n where i < "
                + QString::number(from + count - 1)
                + ") insert into mat_xchumt(lsh, orderdate, storeno, storename, custno, custname, hjsl, hjje, man, "
                  "man_na, flag, tflag, mark) select 'XS2512' || (1000000 + i), '2025-12-01', '01', '总仓', 'S01', "
                  "'一店', 1, 2.5, 'Admin', 'Admin', '1', '1', '3' from n");
    t.commit();
    db::execute("ANALYZE");
}

// The median time of the held-bills list of site S01, in milliseconds.
double heldListMs()
{
    std::vector<double> ms;
    for (int i = 0; i < 301; ++i) {
        QElapsedTimer t;
        t.start();
        const QStringList held = pos::entry::heldBills("S01");
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        if (held.size() != 3) qFatal("held bills: %lld", qlonglong(held.size()));
    }
    return bench::percentile(ms, 0.5);
}

// The held-bills list after every settlement, at 2 000 and at 200 000 past bills.
void heldListByHistory()
{
    db::execute("insert into mat_xchumt(lsh, orderdate, storeno, custno, custname, flag, mark) values "
                "('XS2612010001', '2026-12-01', '01', 'S01', '一店', '0', '3'), "
                "('XS2612010002', '2026-12-01', '01', 'S01', '一店', '0', '3'), "
                "('XS2612010003', '2026-12-01', '01', 'S01', '一店', '0', '3')");
    pastBills(1, 2000);
    const double few = heldListMs();
    pastBills(2001, 198000);
    const double many = heldListMs();
    std::printf("held-bills list, median: %.3f ms at 2 000 past bills, %.3f ms at 200 000 (ratio %.2f)\n", few, many,
                many / few);
}

QtMessageHandler g_messages = nullptr;
void quietOffscreen(QtMsgType type, const QMessageLogContext& ctx, const QString& msg)
{
    if (!msg.contains(QLatin1String("propagateSizeHints"))) g_messages(type, ctx, msg);
}

}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    g_messages = qInstallMessageHandler(quietOffscreen);
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--goods=", 8) == 0) g_goods = std::max(2, std::atoi(argv[i] + 8));
        else args.push_back(argv[i]);
    }
    int n = int(args.size());
    QApplication app(n, args.data());
    benchmark::Initialize(&n, args.data());

    qrtest::freshDatabase();
    core::resetSession();
    TCurrUser admin;
    admin.Emp_Code = QStringLiteral("Admin");
    admin.Emp_Name = QStringLiteral("Admin");
    core::setOperator(admin);
    qrtest::ScriptedAnswerer answers;   // a message box would wait for a person
    QElapsedTimer fill;
    fill.start();
    bench::generateGoods(g_goods);
    qrtest::Shop().store("01", "总仓").site({.code = "S01", .name = "一店", .storeNo = "01"});
    qInfo("%s: %d goods, %d barcodes written in %.1f s", qrtest::onPostgres() ? "PostgreSQL" : "SQLite", g_goods,
          2 * g_goods, double(fill.elapsed()) / 1000.0);

    std::unique_ptr<QWidget> w(core::createWindow("TfrmMat_XchuPos"));
    g_window = qobject_cast<TfrmMat_XchuPos*>(w.get());
    if (!g_window) qFatal("the retail window is not registered");
    g_window->show();
    QCoreApplication::processEvents();

    bench::timedCalls(benchmark::RegisterBenchmark("TfrmMat_XchuPos/scan", BM_Scan), 2000);
    bench::timedCalls(benchmark::RegisterBenchmark("scan -> line", BM_ScanLine), 2000);
    bench::timedCalls(benchmark::RegisterBenchmark("scan -> line, reads prepared per call", BM_ScanLineUnkept), 2000);
    bench::timedCalls(benchmark::RegisterBenchmark("one kept join", BM_KeptJoin), 2000);
    bench::timedCalls(benchmark::RegisterBenchmark("barcode look-up", BM_Barcode), 2000);
    bench::timedCalls(benchmark::RegisterBenchmark("barcode, bare SQL", BM_BarcodeBare), 2000);
    bench::RatioReporter reporter({{"scan -> line", "one kept join"},
                                   {"scan -> line, reads prepared per call", "one kept join"},
                                   {"barcode look-up", "barcode, bare SQL"},
                                   {"TfrmMat_XchuPos/scan", "one kept join"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    heldListByHistory();
    benchmark::Shutdown();
    if (!answers.shown.isEmpty()) qWarning("message shown: %s", qPrintable(answers.lastText()));
    g_window->hide();
    return 0;
}
