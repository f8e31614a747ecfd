#pragma once
#include "../common/TestHarness.h"
#include "../common/WindowDriver.h"
#include "core/Pickers.h"
#include "core/WindowRegistry.h"
#include "core/powerCK.h"
#include "families/stats/StatsForm.h"
#include "platform/db/Fixed.h"
#include "platform/ui/ResultGrid.h"
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QTableView>
#include <QDir>
#include <memory>

// What the statistics tests share: rows written as data, the window opened as the menu opens
// it, a clerk with some sites, option boxes clicked, pickers stood in for, screenshots.
namespace statstest {

// A row into a table, every value bound.
inline void row(const QString& table, const QVariantMap& values)
{
    QStringList cols, marks;
    db::Params p;
    int i = 0;
    for (auto it = values.cbegin(); it != values.cend(); ++it, ++i) {
        cols << it.key();
        marks << ":v" + QString::number(i);
        p.insert("v" + QString::number(i), it.value());
    }
    db::execute("insert into " + table + "(" + cols.join(',') + ") values(" + marks.join(',') + ")", p);
}

template <class W = TStatForm>
std::unique_ptr<W> open(const QString& className)
{
    QWidget* w = core::createWindow(className);
    if (!w) qWarning("window %s not registered", qPrintable(className));
    auto* f = qobject_cast<W*>(w);
    if (f) f->setAttribute(Qt::WA_DeleteOnClose, false);
    if (f) f->show();
    return std::unique_ptr<W>(f);
}

// Opens the box's calendar with a click on its button and clicks that day of the month shown.
inline void pickDay(QDateTimeEdit* box, int day)
{
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 6, box->height() / 2));
    QCalendarWidget* cal = box->calendarWidget();
    QVERIFY(QTest::qWaitFor([cal] { return cal->isVisible(); }));
    auto* view = cal->findChild<QTableView*>("qt_calendar_calendarview");
    QVERIFY(view);
    const QAbstractItemModel* m = view->model();
    // The first row holds the weekday names; the days of the months before and after are shown
    // too (never below 22 before, never above 14 after).
    QList<QModelIndex> cells;
    for (int r = 1; r < m->rowCount(); ++r)
        for (int c = 0; c < m->columnCount(); ++c) cells << m->index(r, c);
    if (day > 21) std::reverse(cells.begin(), cells.end());
    for (const QModelIndex& i : cells)
        if (i.data().toInt() == day) {
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(i).center());
            QVERIFY(QTest::qWaitFor([cal] { return !cal->isVisible(); }));
            return;
        }
    QFAIL("no such day shown");
}

// Types into the box as a clerk who reached it by Tab: its first section selected; "\t" moves
// to the next section.
inline void typeDate(QDateTimeEdit* box, const QString& keys)
{
    box->setFocus(Qt::TabFocusReason);
    for (const QChar c : keys) {
        if (c == u'\t') QTest::keyClick(box, Qt::Key_Tab);
        else QTest::keyClick(box, c.toLatin1());
    }
}

inline Fixed footer(const ResultGrid* g, const QString& field)
{
    const int c = g->columnOf(field);
    return c < 0 ? Fixed() : Fixed::fromVariant(g->footerValue(c));
}

// The sums of the footer that differ from the figures their columns' rows hold, added and
// rounded once in the column's format, as "field: footer / rows"; empty when every sum is so.
inline QString unfooted(const ResultGrid* g)
{
    QStringList out;
    for (int c = 0; c < g->columnCount(); ++c) {
        const GridColumn& col = g->column(c);
        if (col.footer != GridColumn::Sum || !g->isColumnVisible(c)) continue;
        Fixed rows;
        for (int r = 0; r < g->rowCount(); ++r) rows += Fixed::fromVariant(g->valueAt(r, c));
        const QString want = col.display(QVariant(rows.toString()));
        if (g->footerText(c) != want) out << col.field + ": " + g->footerText(c) + " / " + want;
    }
    return out.join("; ");
}

inline void shot(QWidget* w, const QString& name)
{
    if (!qEnvironmentVariableIsSet("QR_SCREENSHOTS")) return;
    w->resize(1280, 640);   // as the main window shows it, maximised
    QTest::qWait(50);
    w->grab().save(QDir(qEnvironmentVariable("QR_SCREENSHOTS")).filePath(name + ".png"));
}

// "clerk", holding these sites.
inline void loginClerk(const QStringList& sites)
{
    for (const QString& site : sites)
        db::execute("insert into Oper_Counter(syscode, Emp_Code, CounterNO) values('1', 'clerk', :s)", {{"s", site}});
    db::execute("insert into Dict_Employee(Emp_Code, Emp_Name, Dept_No) values('clerk', '店员', '')");
    // Every entry with printing and the other document rights, but not the cost prices.
    QStringList set;
    const QString rights = "111111001000000";
    for (int i = 0; i < PowerColumns().size(); ++i) set << PowerColumns()[i] + "='" + rights[i] + "'";
    db::execute("insert into Operator(syscode, Emp_Code, SN) select '1', 'clerk', SN from Modules where length(SN) = 7");
    db::execute("update Operator set " + set.join(',') + " where Emp_Code = 'clerk'");
    qrtest::loginAs("clerk");
}

// Replaces a provided picker for the time of a test and puts the provided one back.
template <class Request>
struct StandIn {
    core::Picker<Request> kept = core::providedPicker<Request>();
    explicit StandIn(core::Picker<Request> p) { core::providePicker<Request>(std::move(p)); }
    ~StandIn() { core::providePicker<Request>(kept); }
};

// Ticks or unticks an option box as a click does.
inline void setBox(QCheckBox* b, bool on)
{
    if (b->isChecked() != on) QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, b->height() / 2));
}

}
