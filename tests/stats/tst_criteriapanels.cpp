/*
 * Opens every registered window, keeps those built on TQueryForm and measures the widgets on each
 * visible criteria page against the scroll area's viewport. Misfits are collected as text while
 * the loop goes on, so a single run reports all of them. Sizes only mean something once a page is
 * shown and laid out, which is why events are settled after show() and after each page change.
 */
#include "../common/TestHarness.h"
#include "../common/WindowDriver.h"
#include "core/UMyUtils.h"
#include "core/WindowRegistry.h"
#include "families/query/QueryForm.h"
#include <QScrollArea>
#include <QTabWidget>

// The criteria panel of every query and statistics window on a 1366×768 screen: each criterion
// whole, none cut at the panel's edge or squeezed below what it needs to show.
class TestCriteriaPanels : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qrtest::freshDatabase();
        ResetUnitStart();
        qrtest::loginAs("Admin");
    }

    void everyCriterionWhole()
    {
        qrtest::ScriptedAnswerer answers;
        int panels = 0;
        QStringList cut;
        for (const QString& cls : core::registeredWindows()) {
            std::unique_ptr<QWidget> w(core::createWindow(cls, nullptr));
            auto* form = qobject_cast<TQueryForm*>(w.get());
            // The cast also gives null when no window was created, so both cases are passed over.
            // The unique_ptr deletes the window on every way out of the loop body.
            if (!form) continue;
            // What a maximised child keeps of 1366×768 beside the menu tree.
            w->resize(1366 - 200, 768 - 110);
            w->show();
            qrtest::settle();
            auto* scroll = w->findChild<QScrollArea*>("CriteriaScroll");
            QVERIFY2(scroll, qPrintable(cls));
            QWidget* viewport = scroll->viewport();
            ++panels;
            for (int page = 0; page < form->PageControl1->count(); ++page) {
                if (!form->PageControl1->isTabVisible(page)) continue;
                form->PageControl1->setCurrentIndex(page);
                qrtest::settle();
                QWidget* sheet = form->PageControl1->widget(page);
                for (QWidget* c : sheet->findChildren<QWidget*>()) {
                    // Hidden criteria are left out, as are widgets whose parent has no layout,
                    // such as the inner parts of a compound control.
                    if (!c->isVisibleTo(sheet) || c->parentWidget() == nullptr || !c->parentWidget()->layout()) continue;
                    // The right edge is converted to viewport coordinates: one at 905 in a
                    // viewport 900 wide counts as cut.
                    const int right = c->mapTo(viewport, QPoint(c->width(), 0)).x();
                    const bool squeezed = c->width() < c->minimumSizeHint().width();
                    if (right > viewport->width() || squeezed)
                        cut << QStringLiteral("%1/%2 %3 (%4 of %5 px, ends at %6 of %7)")
                                   .arg(cls, form->PageControl1->tabText(page), c->objectName().isEmpty()
                                                                                     ? QString(c->metaObject()->className())
                                                                                     : c->objectName())
                                   .arg(c->width())
                                   .arg(c->minimumSizeHint().width())
                                   .arg(right)
                                   .arg(viewport->width());
                }
            }
        }
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
        // Without a lower bound the test would also pass if no query window had been opened at
        // all.
        QVERIFY(panels > 20);
    }
};

QR_TEST_MAIN(TestCriteriaPanels)
#include "tst_criteriapanels.moc"
