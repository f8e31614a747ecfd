#pragma once
#include "core/WindowHost.h"
#include "core/WindowRegistry.h"
#include "families/query/QueryForm.h"
#include "platform/ui/ResultGrid.h"
#include "tests/common/WindowDriver.h"
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QWidget>
#include <memory>

// What the tests of the query windows share: a main window that hands out the document window
// a double-click asks for and records the numbers it was asked to show, the numbers a query
// lists, and a click on a result row as a person makes it.
namespace qrtest {

struct RecordingDocument : QWidget, core::NumberedWindow {
    bool busy = false;
    QStringList shown;
    bool editing() const override { return busy; }
    void showNumber(const QString& lsh) override { shown << lsh; }
};

struct RecordingHost : core::WindowHost {
    QStringList asked;
    RecordingDocument doc;
    QWidget* showMdiForm(const QString& className) override
    {
        asked << className;
        return &doc;
    }
    QWidget* setChildForm(const QString&) override { return nullptr; }
    bool childFound() const override { return true; }
    void childClosing(QWidget*) override {}
    void refreshBorder() override {}
    void setRedraw(bool) override {}
    void closeBusinessWindows() override {}
};

// A main window of MDI children as the program's: one window per class, an open one brought to
// the front.
struct MdiHost : core::WindowHost {
    QMdiArea area;
    bool found = false;
    QWidget* showMdiForm(const QString& className) override
    {
        for (QMdiSubWindow* s : area.subWindowList())
            if (className == QLatin1String(s->widget()->metaObject()->className())) {
                found = true;
                area.setActiveSubWindow(s);
                return s->widget();
            }
        found = false;
        QWidget* w = core::createWindow(className);
        if (!w) return nullptr;
        area.addSubWindow(w)->show();
        return w;
    }
    QWidget* setChildForm(const QString&) override { return nullptr; }
    bool childFound() const override { return found; }
    void childClosing(QWidget*) override {}
    void refreshBorder() override {}
    void setRedraw(bool) override {}
    void closeBusinessWindows() override {}
};

// A query window by its class name as 查找 opens it, shown and kept by the test.
inline std::unique_ptr<TQueryForm> openQuery(const QString& cls)
{
    std::unique_ptr<TQueryForm> w(qobject_cast<TQueryForm*>(core::createWindow(cls)));
    if (w) {
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(1300, 760);
        w->show();
    }
    return w;
}

inline QStringList listed(const TQueryForm* w) { return columnTexts(w->grid(), "lsh"); }

inline void clickRow(ResultGrid* g, int row, int column = 1)
{
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(row, column)).center());
}

}
