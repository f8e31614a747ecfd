// The goods window "商品维护" over a small and a large catalogue: the time from its creation until
// it is shown with its category tree and the first page of its list, then the time a category
// and a search take, at each size in one run. Beside them, in the same run, what the window did
// before: the tree by one query per node and the whole catalogue read into the list. On the
// engine the tests use (SQLite; PostgreSQL when QR_TEST_PG names a server); fresh data for each
// size (bench::generateGoods: 1 000 categories on three levels).
//
//   bench_goods_window [--sizes=20000,2000000] [--reps=N] [--keep=PATH]
#include "basedata/Goods.h"
#include "basedata/UfrmBaseMats.h"
#include "bench/GoodsData.h"
#include "bench/Timing.h"
#include "core/Session.h"
#include "families/tree/TreeHelpers.h"
#include "platform/ui/ResultGrid.h"
#include "tests/common/TestHarness.h"
#include "tests/common/WindowDriver.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <cstring>
#include <functional>

namespace {

int g_reps = 20;
QList<int> g_sizes{20000, 2000000};
QString g_keep;     // SQLite: a copy of each size's database is written there (<path>.<size>.db)

struct Figure {
    double median = 0, p95 = 0;
};

// Milliseconds of each call; a call that does not find what it should ends the run.
Figure timed(int reps, const std::function<void()>& call)
{
    std::vector<double> ms;
    for (int i = 0; i < reps; ++i) {
        QElapsedTimer t;
        t.start();
        call();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return Figure{bench::percentile(ms, 0.5), bench::percentile(ms, 0.95)};
}

// The same, where the call times the part that counts itself.
Figure timedPart(int reps, const std::function<double()>& call)
{
    std::vector<double> ms;
    for (int i = 0; i < reps; ++i) ms.push_back(call());
    return Figure{bench::percentile(ms, 0.5), bench::percentile(ms, 0.95)};
}

int nodes(QTreeWidget* tree)
{
    int n = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) ++n;
    return n;
}

void check(bool ok, const char* what)
{
    if (!ok) qFatal("%s", what);
}

void print(int size, const char* what, const Figure& f)
{
    std::printf("%9d goods  %-46s median %8.2f ms   p95 %8.2f ms\n", size, what, f.median, f.p95);
    std::fflush(stdout);
}

void measure(int size)
{
    qrtest::freshDatabaseAsAdmin();
    // Writing two million goods takes the server longer than a desk's statement may.
    if (qrtest::onPostgres()) db::execute("select set_config('statement_timeout', '0', false)");
    QElapsedTimer fill;
    fill.start();
    bench::generateGoods(size);
    std::printf("%s: %d goods written in %.1f s\n", qrtest::onPostgres() ? "PostgreSQL" : "SQLite", size,
                double(fill.elapsed()) / 1000.0);

    // The window as a person opens it: created, shown and painted.
    print(size, "open (tree and first page of the list)", timed(g_reps, [] {
              TfrmBaseMats w;
              w.resize(1280, 720);
              w.show();
              QCoreApplication::processEvents();
              check(nodes(w.TreeView1) == 1 + 10 + 100 + 1000, "the tree is not whole");
              check(w.findChild<ResultGrid*>("DBGridEh1")->rowCount() > 0, "the list is empty");
          }));

    TfrmBaseMats w;
    w.resize(1280, 720);
    w.show();
    QCoreApplication::processEvents();
    auto* list = w.findChild<ResultGrid*>("DBGridEh1");
    QTreeWidgetItem* leaf = qrtest::nodeOf(w.TreeView1, "L3_4_5");
    QTreeWidgetItem* top = qrtest::nodeOf(w.TreeView1, "L7");
    check(leaf && top, "category nodes not found");
    // From the other node to this one, until its first page is shown.
    const auto choose = [&](QTreeWidgetItem* node, QTreeWidgetItem* from) {
        return [&w, list, node, from] {
            w.TreeView1->setCurrentItem(from);
            QCoreApplication::processEvents();
            QElapsedTimer t;
            t.start();
            w.TreeView1->setCurrentItem(node);
            QCoreApplication::processEvents();
            check(list->rowCount() > 0, "the category lists nothing");
            return double(t.nsecsElapsed()) / 1e6;
        };
    };
    print(size, "choose a third-level category (1/1000 of all)", timedPart(g_reps, choose(leaf, top)));
    print(size, "choose a first-level category (1/10 of all)", timedPart(g_reps, choose(top, leaf)));
    int n = 0;
    w.TreeView1->setCurrentItem(w.TreeView1->topLevelItem(0));
    print(size, "search by a code (whole catalogue)", timed(g_reps, [&] {
              qrtest::retype(w.Edtcode, QString::number(1000000 + 7 * (1 + n++ % 9)));
              QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
              QCoreApplication::processEvents();
              check(list->rowCount() > 0, "the search finds nothing");
          }));

    // As it was: a query per node, and every item read into the list.
    print(size, "before: tree by a query per node", timed(std::min(g_reps, 5), [] {
              QTreeWidget tree;
              auto* root = new QTreeWidgetItem(&tree, {QStringLiteral("【商品类别】")});
              FillTree(&tree, root, QString(), "codeno", "codename", "Parentid", "baseMats_lb", 3, QString());
              check(nodes(&tree) == 1 + 10 + 100 + 1000, "the tree is not whole");
          }));
    print(size, "before: the whole catalogue into the list", timed(std::min(g_reps, 3), [size] {
              ResultGrid grid;
              grid.setColumns({{.field = "Matno"}, {.field = "Matname"}});
              const db::Stmt s = basedata::goods::listStatement(QString());
              grid.load(s.sql, s.params);
              check(grid.rowCount() == size, "the list is not whole");
          }));
    if (!g_keep.isEmpty() && !qrtest::onPostgres()) {
        const QString file = g_keep + "." + QString::number(size) + ".db";
        QFile::remove(file);
        db::execute("VACUUM INTO :f", {{"f", file}});
    }
}

}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--keep=", 7) == 0) g_keep = QString::fromLocal8Bit(argv[i] + 7);
        if (std::strncmp(argv[i], "--reps=", 7) == 0) g_reps = std::max(1, std::atoi(argv[i] + 7));
        if (std::strncmp(argv[i], "--sizes=", 8) == 0) {
            g_sizes.clear();
            for (const QString& s : QString::fromLatin1(argv[i] + 8).split(','))
                if (s.toInt() > 0) g_sizes << s.toInt();
        }
    }
    QApplication app(argc, argv);
    core::applyStartupSettings();
    qrtest::ScriptedAnswerer answers;   // a message box would wait for a person
    for (int size : g_sizes) measure(size);
    qrtest::dropFreshDatabase();
    if (!answers.shown.isEmpty()) qWarning("message shown: %s", qPrintable(answers.lastText()));
    return 0;
}
