#include "tests/common/TestHarness.h"
#include "platform/ui/LineGrid.h"
#include "platform/ui/ResultGrid.h"
#include <QElapsedTimer>
#include <QScrollBar>
#include <QVBoxLayout>

// A grid must lay itself out a bounded number of times after a resize, whatever its row count
// and height: a footer that fed the scroll bar and back once froze the program.
namespace {

QList<GridColumn> columns()
{
    return {
        {.field = "code", .title = "编码", .width = 80, .footer = GridColumn::Count},
        {.field = "name", .title = "商品|名称", .width = 160},
        {.field = "qty", .title = "商品|数量", .kind = GridColumn::Number, .decimals = 2, .footer = GridColumn::Sum},
    };
}

// Lets queued layout work run; true when the grid stopped laying itself out.
bool settles(ui::detail::GridViewBase* g)
{
    for (int round = 0; round < 4; ++round) QCoreApplication::processEvents();
    const int before = g->layoutPasses();
    for (int round = 0; round < 4; ++round) QCoreApplication::processEvents();
    return g->layoutPasses() == before;
}

struct Case {
    const char* name;
    bool line;       // LineGrid, else ResultGrid
    bool footer;
    int frozen;
    int width;
};

const Case kCases[] = {
    {.name = "result with footer", .line = false, .footer = true, .frozen = 0, .width = 500},
    {.name = "result with footer, narrow", .line = false, .footer = true, .frozen = 0, .width = 200},
    {.name = "result with footer and frozen column", .line = false, .footer = true, .frozen = 1, .width = 300},
    {.name = "result without footer", .line = false, .footer = false, .frozen = 0, .width = 500},
    {.name = "line grid with footer", .line = true, .footer = true, .frozen = 0, .width = 500},
    {.name = "line grid with footer, narrow", .line = true, .footer = true, .frozen = 0, .width = 200},
    {.name = "line grid without footer", .line = true, .footer = false, .frozen = 0, .width = 500},
};

} // namespace

class TestGridLayout : public QObject {
    Q_OBJECT
private slots:
    // Every row count from 0 to 40 at every height from 150 to 900 pixels.
    void layoutComesToRest_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < int(std::size(kCases)); ++i) QTest::newRow(kCases[i].name) << i;
    }
    void layoutComesToRest()
    {
        QFETCH(int, index);
        const Case& c = kCases[index];
        QWidget host;
        auto* lay = new QVBoxLayout(&host);
        lay->setContentsMargins(0, 0, 0, 0);
        ui::detail::GridViewBase* grid = nullptr;
        ResultGrid* result = nullptr;
        LineGrid* line = nullptr;
        if (c.line) {
            grid = line = new LineGrid(&host);
            line->setColumns(columns());
        } else {
            grid = result = new ResultGrid(&host);
            result->setColumns(columns());
            result->setFrozenColumns(c.frozen);
        }
        grid->setFooterVisible(c.footer);
        lay->addWidget(grid);
        host.resize(c.width, 150);
        host.show();
        // Painting is not what is tested; without it the 30,000 layouts take seconds.
        host.setUpdatesEnabled(false);
        QElapsedTimer clock;
        clock.start();
        for (int rows = 0; rows <= 40; ++rows) {
            if (line) line->setLineCount(std::max(1, rows));
            else result->setRows(QList<QVariantList>(rows, QVariantList{"A", "名称", 1}));
            // Rising and falling, one pixel at a time, so every height is met from both sides.
            const int from = rows % 2 ? 900 : 150, to = rows % 2 ? 150 : 900, step = rows % 2 ? -1 : 1;
            for (int h = from;; h += step) {
                host.resize(c.width, h);
                if (!settles(grid))
                    QFAIL(qPrintable(QStringLiteral("layout does not come to rest: %1 rows, height %2").arg(rows).arg(h)));
                if (h == to) break;
            }
        }
        // The last row can be scrolled into view above the footer.
        if (result && result->rowCount() > 0) {
            result->setCurrentRow(result->rowCount() - 1);
            QCoreApplication::processEvents();
            const QRect last = grid->visualRect(grid->model()->index(result->rowCount() - 1, 1));
            QVERIFY(last.bottom() <= grid->viewport()->height());
        }
        QVERIFY2(clock.elapsed() < 120000, "layout is too slow");
    }

    // The footer sits under the last visible row, inside the frame, and the vertical range
    // leaves room for it.
    void footerBelowRows()
    {
        QWidget host;
        auto* lay = new QVBoxLayout(&host);
        auto* g = new ResultGrid(&host);
        lay->addWidget(g);
        g->setColumns(columns());
        g->setFooterVisible(true);
        g->setRows(QList<QVariantList>(30, QVariantList{"A", "名称", 2}));
        host.resize(400, 300);
        host.show();
        QVERIFY(settles(g));
        auto* footer = g->findChild<QWidget*>("GridFooter");
        QVERIFY(footer && footer->isVisible());
        QCOMPARE(footer->geometry().top(), g->viewport()->geometry().bottom() + 1);
        QVERIFY(g->verticalScrollBar()->isVisible());
        QCOMPARE(g->verticalScrollBar()->maximum(),
                 g->verticalHeader()->length() - g->viewport()->height());
        QCOMPARE(g->footerText(2), QStringLiteral("60.00"));
    }
};

QR_TEST_MAIN(TestGridLayout)
#include "tst_gridlayout.moc"
