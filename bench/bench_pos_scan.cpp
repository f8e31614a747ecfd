// Scan benchmark of the retail desk: a barcode typed into the shown window and Enter, the path
// the cashier runs (barcode look-up, the goods' base-unit row, the line added or raised, the
// totals and the stock line), over a fresh database of 200 000 goods and 400 000 barcodes on
// the engine the tests use (SQLite; PostgreSQL when QR_TEST_PG names a server). Each
// repetition times one scan; a new bill begins every 40 scans. The report gives the median and
// the 95th percentile.
//
//   bench_pos_scan [--goods=N] [google benchmark options]
#include "bench/GoodsData.h"
#include "bench/Timing.h"
#include "core/Session.h"
#include "core/WindowRegistry.h"
#include "pos/UfrmMat_XchuPos.h"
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
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!answers.shown.isEmpty()) qWarning("message shown: %s", qPrintable(answers.lastText()));
    g_window->hide();
    return 0;
}
