// Look-up benchmark of the goods: the barcode look-up of the documents (core::GetMatByBarcode,
// with and without a warehouse) and the first page of the goods choosers for a two-character
// filter, over a fresh database of 200 000 goods and 400 000 barcodes on the engine the tests
// use (SQLite; PostgreSQL when QR_TEST_PG names a server). Each repetition times one call;
// the report gives the median and the 95th percentile of the repetitions.
//
//   bench_goods [--goods=N] [google benchmark options]
#include "basedata/UfrmBMatDuoQ.h"
#include "basedata/UfrmBaseMats.h"
#include "basedata/UfrmBMatsQ.h"
#include "bench/GoodsData.h"
#include "bench/Timing.h"
#include "core/DocServices.h"
#include "core/Session.h"
#include "platform/ui/ResultGrid.h"
#include "tests/common/TestHarness.h"
#include "tests/common/WindowDriver.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTreeWidget>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstring>

namespace {

int g_goods = 200000;

using bench::timedCalls;

int randomItem() { return 1 + int(QRandomGenerator::global()->bounded(g_goods)); }

void BM_GetMatByBarcode(benchmark::State& state)
{
    for (auto _ : state) {
        const int i = randomItem();
        const QString code = i % 2 ? bench::baseBarcode(i) : bench::boxBarcode(i);
        QString matNo, unit;
        if (!core::GetMatByBarcode(code, QString(), matNo, unit) || matNo != bench::goodsCode(i))
            state.SkipWithError("barcode not found");
    }
}

void BM_GetMatByBarcodeInStore(benchmark::State& state)
{
    for (auto _ : state) {
        const int i = 2 * (1 + int(QRandomGenerator::global()->bounded(g_goods / 2)));   // stocked in "01"
        QString matNo, unit;
        if (!core::GetMatByBarcode(bench::baseBarcode(i), QStringLiteral("01"), matNo, unit))
            state.SkipWithError("barcode not found in the warehouse");
    }
}

// Two characters typed into a shown chooser: the list runs again and shows its first page.
// Filters "10".."99" stand in codes and names all over the table; the others in none, so
// the whole table is read for them: with letters ("x1".."x9") and without ("零1".."零9").
enum class Filter { Digits, NoMatchLetters, NoMatchChinese };

template <class Chooser>
void firstPage(benchmark::State& state, const char* mode, Filter kind)
{
    const bool matching = kind == Filter::Digits;
    Chooser q;
    q.ChooseMode = QString::fromLatin1(mode);
    q.KcStoreNo = QStringLiteral("01");
    q.show();
    QCoreApplication::processEvents();
    int n = 0;
    for (auto _ : state) {
        const QString filter = kind == Filter::Digits           ? QString::number(10 + n++ % 90)
                               : kind == Filter::NoMatchLetters ? "x" + QString::number(1 + n++ % 9)
                                                                : QStringLiteral("零") + QString::number(1 + n++ % 9);
        state.PauseTiming();
        q.Edt_Matno->blockSignals(true);
        q.Edt_Matno->clear();
        q.Edt_Matno->blockSignals(false);
        state.ResumeTiming();
        q.Edt_Matno->setText(filter);
        QCoreApplication::processEvents();   // painted
        if ((q.grid()->rowCount() == 0) == matching) state.SkipWithError("unexpected first page");
    }
}

void BM_BMatsQFirstPage(benchmark::State& state) { firstPage<TfrmBMatsQ>(state, "all", Filter::Digits); }
void BM_BMatsQNoMatchLetters(benchmark::State& state) { firstPage<TfrmBMatsQ>(state, "all", Filter::NoMatchLetters); }
void BM_BMatsQNoMatchChinese(benchmark::State& state) { firstPage<TfrmBMatsQ>(state, "all", Filter::NoMatchChinese); }
void BM_BMatDuoQFirstPageKcMatlb(benchmark::State& state) { firstPage<TfrmBMatDuoQ>(state, "Kc_matlb", Filter::Digits); }

// The goods window shows a category of 5 000 items: from another category's node to that one,
// until the first page of its list is read and painted.
void BM_GoodsWindowCategory(benchmark::State& state)
{
    TfrmBaseMats w;
    w.resize(1280, 720);
    w.show();
    QCoreApplication::processEvents();
    auto* tree = w.findChild<QTreeWidget*>("TreeView1");
    QTreeWidgetItem* big = tree ? qrtest::nodeOf(tree, "BIG") : nullptr;
    QTreeWidgetItem* small = tree ? qrtest::nodeOf(tree, "L1_1_1") : nullptr;
    if (!big || !small) {
        state.SkipWithError("category nodes not found");
        return;
    }
    auto* list = w.findChild<ResultGrid*>("DBGridEh1");
    for (auto _ : state) {
        state.PauseTiming();
        tree->setCurrentItem(small);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        tree->setCurrentItem(big);
        w.repaint();
        QCoreApplication::processEvents();
        if (list && list->rowCount() < 500) state.SkipWithError("the category's items are not listed");
    }
}

// The offscreen platform's notes about window sizes say nothing about the figures.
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
    core::setOperator(admin);
    qrtest::ScriptedAnswerer answers;   // a message box would wait for a person
    QElapsedTimer fill;
    fill.start();
    bench::generateGoods(g_goods);
    bench::generateBigCategory(5000);
    qInfo("%s: %d goods, %d barcodes written in %.1f s", qrtest::onPostgres() ? "PostgreSQL" : "SQLite", g_goods,
          2 * g_goods, double(fill.elapsed()) / 1000.0);

    timedCalls(benchmark::RegisterBenchmark("GetMatByBarcode", BM_GetMatByBarcode), 2000);
    timedCalls(benchmark::RegisterBenchmark("GetMatByBarcode/store", BM_GetMatByBarcodeInStore), 2000);
    timedCalls(benchmark::RegisterBenchmark("TfrmBMatsQ/first page", BM_BMatsQFirstPage), 200);
    timedCalls(benchmark::RegisterBenchmark("TfrmBMatsQ/no match, letters", BM_BMatsQNoMatchLetters), 100);
    timedCalls(benchmark::RegisterBenchmark("TfrmBMatsQ/no match, Chinese", BM_BMatsQNoMatchChinese), 100);
    timedCalls(benchmark::RegisterBenchmark("TfrmBMatDuoQ Kc_matlb/first page", BM_BMatDuoQFirstPageKcMatlb), 200);
    timedCalls(benchmark::RegisterBenchmark("TfrmBaseMats/category of 5000", BM_GoodsWindowCategory), 30);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!answers.shown.isEmpty()) qWarning("message shown: %s", qPrintable(answers.lastText()));
    return 0;
}
