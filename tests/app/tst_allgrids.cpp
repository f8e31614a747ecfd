#include "tests/common/TestHarness.h"
#include "tests/common/WindowDriver.h"
#include "platform/ui/LineGrid.h"
#include "platform/ui/ResultGrid.h"
#include "shell/UFrmMain.h"
#include "core/UMyUtils.h"
#include "core/WindowRegistry.h"
#include <QMdiSubWindow>

// Every grid of every window of the program, with 0 to 40 rows at window heights from 150 to
// 900 pixels, must finish its layout: a grid that lays itself out without end freezes the program.
class TestAllGrids : public QObject {
    Q_OBJECT
    int m_gridRows = 0, m_grids = 0, m_countRows = 0, m_counts = 0;

    static bool settles(ui::detail::GridViewBase* g)
    {
        for (int round = 0; round < 3; ++round) QCoreApplication::processEvents();
        const int before = g->layoutPasses();
        for (int round = 0; round < 3; ++round) QCoreApplication::processEvents();
        return g->layoutPasses() == before;
    }

    static void fill(ui::detail::GridViewBase* g, int rows)
    {
        if (auto* line = qobject_cast<LineGrid*>(g)) {
            line->setLineCount(std::max(1, rows));
        } else if (auto* result = qobject_cast<ResultGrid*>(g)) {
            QList<QVariantList> data;
            for (int r = 0; r < rows; ++r) {
                QVariantList row;
                for (int c = 0; c < result->columnCount(); ++c) row << QStringLiteral("%1").arg(r);
                data << row;
            }
            result->setRows(data);
        }
    }

    // The windows of this run: QR_GRID_SLICE=k/n walks the windows k, k+n, k+2n ... of the
    // program's list, so that CTest runs the slices side by side, each far inside its time.
    static QStringList windows()
    {
        const QStringList all = core::registeredWindows();
        const QString slice = qEnvironmentVariable("QR_GRID_SLICE");
        if (slice.isEmpty()) return all;
        const int k = slice.section(u'/', 0, 0).toInt(), n = std::max(1, slice.section(u'/', 1, 1).toInt());
        QStringList out;
        for (qsizetype i = 0; i < all.size(); ++i)
            if (i % n == k) out << all.at(i);
        return out;
    }

    // One row per window, so that each walk stays far inside the time a test function is given
    // even on two slow cores.
    static void eachWindow()
    {
        QTest::addColumn<QString>("cls");
        for (const QString& cls : windows()) QTest::newRow(qPrintable(cls)) << cls;
    }

    // A row only opens its window: one database for each test function, not for each row.
    qrtest::DatabasePerFunction m_db;

private slots:
    void init()
    {
        m_db.begin();
        // What a row may change outside the database: the session, made again as at a login.
        ResetUnitStart();
        qrtest::loginAs("Admin");
    }

    void cleanup() { m_db.end(); }

    void everyGridSettles_data() { eachWindow(); }
    void everyGridSettles()
    {
        QFETCH(QString, cls);
        ++m_gridRows;
        qrtest::ScriptedAnswerer answers;
        TFrmMain main;
        main.resize(1200, 960);
        main.show();
        QWidget* w = core::createWindow(cls, nullptr);
        QVERIFY2(w, "the window was not made");
        std::unique_ptr<QWidget> owner(w);
        w->show();
        const auto found = w->findChildren<ui::detail::GridViewBase*>();
        // Said by the row itself, so that a walk over nothing shows in any run, whole or not.
        if (found.isEmpty()) QSKIP("no grid in this window");
        w->setUpdatesEnabled(false);
        for (ui::detail::GridViewBase* g : found) {
            ++m_grids;
            for (int rows = 0; rows <= 40; ++rows) {
                fill(g, rows);
                for (int h = 150; h <= 900; h += rows % 5 == 0 ? 1 : 7) {
                    w->resize(std::max(w->width(), 400), h);
                    if (!settles(g))
                        QFAIL(qPrintable(QStringLiteral("%1/%2: no rest at %3 rows, height %4")
                                             .arg(cls, g->objectName()).arg(rows).arg(h)));
                }
            }
        }
    }

    // Every footer that counts the rows shows the count whole in its cell, however narrow the
    // column the window gives it (a 40-pixel 序号 included).
    void everyFooterCountReadable_data() { eachWindow(); }
    void everyFooterCountReadable()
    {
        QFETCH(QString, cls);
        ++m_countRows;
        qrtest::ScriptedAnswerer answers;
        std::unique_ptr<QWidget> w(core::createWindow(cls, nullptr));
        QVERIFY2(w, "the window was not made");
        w->resize(1366, 768);
        w->show();
        const int countsBefore = m_counts;
        for (ResultGrid* g : w->findChildren<ResultGrid*>()) {
            auto* strip = g->findChild<QWidget*>("GridFooter", Qt::FindDirectChildrenOnly);
            if (!strip || !strip->isVisibleTo(g)) continue;
            fill(g, 120);
            for (int c = 0; c < g->columnCount(); ++c) {
                if (g->column(c).footer != GridColumn::Count || !g->isColumnVisible(c) || g->columnWidth(c) == 0)
                    continue;
                ++m_counts;
                const QString text = g->footerText(c);
                const QString where = QStringLiteral("%1/%2 column %3: \"%4\" in %5 px")
                                          .arg(cls, g->objectName(), g->column(c).title, text)
                                          .arg(g->columnWidth(c));
                QVERIFY2(text.endsWith(QStringLiteral("120")), qPrintable(where));
                QVERIFY2(strip->fontMetrics().horizontalAdvance(text) <= g->columnWidth(c) - 6, qPrintable(where));
            }
        }
        if (m_counts == countsBefore) QSKIP("no counting footer in this window");
    }

    // The walks found something to walk (when run whole).
    void cleanupTestCase()
    {
        const int windows = int(TestAllGrids::windows().size());
        qInfo("%d grids, %d counts, %d databases", m_grids, m_counts, m_db.made());
        if (m_gridRows == windows) QVERIFY(m_grids > 0);
        if (m_countRows == windows) QVERIFY(m_counts > 0);
    }

    // Every window as it opens on a fresh shop, one picture each, to look at after a change.
    void everyWindowPicture()
    {
        const QString dir = qEnvironmentVariable("QR_SHOTS_DIR");
        if (dir.isEmpty()) QSKIP("QR_SHOTS_DIR not set");
        qrtest::ScriptedAnswerer answers;
        int saved = 0;
        for (const QString& cls : core::registeredWindows()) {
            std::unique_ptr<QWidget> w(core::createWindow(cls, nullptr));
            if (!w) continue;
            w->show();
            qrtest::settle();
            QVERIFY(w->grab().save(dir + "/" + cls + ".png"));
            ++saved;
        }
        qInfo("%d windows", saved);
    }
};

QR_TEST_MAIN(TestAllGrids)
#include "tst_allgrids.moc"
