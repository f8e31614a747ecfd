#pragma once
#include "core/Session.h"
#include "core/WindowRegistry.h"
#include "db/schema/Schema.h"
#include "families/tree/TreeHelpers.h"
#include "platform/db/Db.h"
#include "platform/ui/LineGrid.h"
#include "platform/ui/LookupDrop.h"
#include "platform/ui/ResultGrid.h"
#include "tests/common/TestHarness.h"
#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QSqlField>
#include <QSqlRecord>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <functional>
#include <memory>

// The one window driver of the tests: the operator through the Session, keys as a person types
// them, clicks on tool buttons, trees by code, and the rows that make a code "in use".
namespace qrtest {

// The operator of the session, as a login sets it.
inline void loginAs(const QString& code, const QString& name = {})
{
    TCurrUser u;
    u.Emp_Code = code;
    u.Emp_Name = name.isEmpty() ? code : name;
    u.Emp_Pwd = db::text(db::scalar("select Emp_Pwd from dict_employee where Emp_Code=:c", {{"c", code}}));
    core::setOperator(u);
}

// A login as at the desk: the code, Enter, the password, Enter.
template <class LoginWindow>
void typeLogin(LoginWindow& dlg, const QString& code, const QString& password)
{
    dlg.EdUser->setFocus();
    dlg.EdUser->selectAll();
    QTest::keyClicks(dlg.EdUser, code);
    QTest::keyClick(dlg.EdUser, Qt::Key_Return);
    dlg.Edpassword->setFocus();
    QTest::keyClicks(dlg.Edpassword, password);
    QTest::keyClick(dlg.Edpassword, Qt::Key_Return);
}


inline void referTo(const QString& table, const QString& column, const QString& value)
{
    QSqlRecord rec = db::connection().record(table.toLower());
    if (rec.indexOf(column) < 0) {
        db::execute(schema::expand("create table " + table + " (" + column + " {TEXT})", db::engine()));
        rec = db::connection().record(table.toLower());
    }
    // The real table may want more: every required column without a default gets a value.
    static int serial = 0;
    QStringList cols{column}, marks{":v"};
    db::Params p{{"v", value}};
    for (int i = 0; i < rec.count(); ++i) {
        const QSqlField f = rec.field(i);
        if (f.name().compare(column, Qt::CaseInsensitive) == 0 || f.name().compare("ord", Qt::CaseInsensitive) == 0
            || f.requiredStatus() != QSqlField::Required || !f.defaultValue().toString().isEmpty()
            || f.isAutoValue())
            continue;
        const QString key = "r" + QString::number(i);
        const int t = f.metaType().id();
        QVariant v = QStringLiteral("R%1").arg(++serial);
        if (t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::Double) v = 0;
        else if (t == QMetaType::QDate || t == QMetaType::QDateTime) v = QStringLiteral("2020-01-01");
        cols << f.name();
        marks << ":" + key;
        p.insert(key, v);
    }
    db::execute("insert into " + table + "(" + cols.join(',') + ") values(" + marks.join(',') + ")", p);
}

inline int logRows(const QString& oper, const QString& form, const QString& key)
{
    return db::scalar("select count(*) from T_Operlog where Oper=:o and Formname=:f and lsh=:k",
                      {{"o", oper}, {"f", form}, {"k", key}})
        .toInt();
}

// Types text as keys; characters beyond ASCII arrive as key events that carry only their text,
// as an input method delivers them.
inline void typeKeys(QWidget* w, const QString& text)
{
    for (const QChar ch : text) {
        if (ch.unicode() < 128) {
            QTest::keyClick(w, ch.toLatin1());
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
        QApplication::sendEvent(w, &release);
    }
}

// Keys typed faster than the window answers, as a quick clerk or a scanner types: each key
// goes to whatever holds the focus when it arrives, and between two keys the window gets one
// pass over what it had queued (what that pass queues waits behind the next key, as it does
// when the keys are already waiting). "\r" is Enter, "\t" Tab.
inline void typeAhead(QWidget* window, const QString& keys)
{
    for (const QChar ch : keys) {
        QWidget* to = QApplication::focusWidget();
        if (!to || to->window() != window->window()) to = window;
        if (ch == u'\r') QTest::keyClick(to, Qt::Key_Return);
        else if (ch == u'\t') QTest::keyClick(to, Qt::Key_Tab);
        else typeKeys(to, QString(ch));
        QCoreApplication::sendPostedEvents();
    }
}

// Focuses the edit and types text into it as keys (see typeKeys).
inline void typeKeysInto(QWidget* w, const QString& text)
{
    w->setFocus();
    typeKeys(w, text);
}

// The texts of one column of a result grid, row by row.
inline QStringList columnTexts(const ResultGrid* g, const QString& field)
{
    QStringList out;
    for (int r = 0; r < g->rowCount(); ++r) out << db::text(g->value(r, field));
    return out;
}

// A double-click as a person makes it: the first click selects, the second opens.
inline void doubleClick(QAbstractItemView* view, const QModelIndex& index)
{
    const QPoint at = view->visualRect(index).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
}

// Whether a cell's text is painted red: the view's area of the cell grabbed as shown on screen
// and its pixels read (black or grey text never gives a red pixel).
inline bool paintedRed(QAbstractItemView* view, const QModelIndex& index)
{
    const QImage img = view->viewport()->grab(view->visualRect(index)).toImage();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.red() > 150 && c.green() < 90 && c.blue() < 90) return true;
        }
    return false;
}

// The keys of the rows painted red, read in the grid and in its frozen columns, with nothing
// selected; a row red in only one of them reads "key?".
inline QStringList redRows(ResultGrid* g, const QString& keyField, const QString& cellField)
{
    g->selectionModel()->clear();
    auto* frozen = g->findChild<QTableView*>("FrozenColumns");
    QStringList out;
    for (int r = 0; r < g->rowCount(); ++r) {
        const bool shown = paintedRed(g, g->model()->index(r, g->columnOf(cellField)));
        const bool left = frozen && paintedRed(frozen, g->model()->index(r, 0));
        if (shown || left) out << db::text(g->value(r, keyField)) + (shown == left ? "" : "?");
    }
    out.sort();
    return out;
}

// A click on a column title, where a person clicks it.
inline void clickTitle(QHeaderView* header, int section)
{
    const int x = header->sectionViewportPosition(section) + header->sectionSize(section) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
}

// Clicks a tool-bar button of a window; it must be there and enabled.
inline void clickTool(QWidget* window, const QString& name)
{
    auto* b = window->findChild<QToolButton*>(name);
    QVERIFY2(b && b->isEnabled(), qPrintable(name));
    QTest::mouseClick(b, Qt::LeftButton);
}

// A fresh database with an operator logged in, whose code and name the log rows carry.
inline void freshDatabaseAsAdmin()
{
    core::resetSession();
    qrtest::freshDatabase();
    loginAs("Admin", QStringLiteral("系统管理员"));
}

inline int allLogRows() { return db::scalar("select count(*) from T_Operlog").toInt(); }



// The node that holds code (caseless), or nullptr.
inline QTreeWidgetItem* nodeOf(QTreeWidget* tree, const QString& code)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (NodeCode(*it).compare(code, Qt::CaseInsensitive) == 0) return *it;
    return nullptr;
}

// Replaces the edit's text key by key; characters without a key of their own (Chinese) come
// as typed text, as an input method delivers them.
inline void retype(QLineEdit* e, const QString& text)
{
    e->setFocus();
    e->selectAll();
    typeKeys(e, text);
}

// Types into a date box as a clerk who clicked into it and selected its whole date (nothing to
// select in an empty one): the typing replaces the date.
inline void retypeDate(QDateTimeEdit* box, const QString& keys)
{
    box->setFocus(Qt::MouseFocusReason);
    box->findChild<QLineEdit*>()->selectAll();
    QTest::keyClicks(box, keys);
}

// The events a step leaves behind: an in-place editor commits after its key was handled, and
// a window may answer that later still.
inline void settle()
{
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// The focus steps away from w and comes back as a clerk's does: its context menu opened and
// closed with Escape (a widget without a menu of its own gets none).
inline void contextMenuAndBack(QWidget* w)
{
    QContextMenuEvent open(QContextMenuEvent::Keyboard, QPoint(4, 4), w->mapToGlobal(QPoint(4, 4)));
    QCoreApplication::sendEvent(w, &open);
    settle();
    if (QWidget* menu = QApplication::activePopupWidget()) {
        QTest::keyClick(menu, Qt::Key_Escape);
        settle();
    }
}

// Another window of the desktop shown and active (the keyboard there); nullptr when it did not
// become active.
inline std::unique_ptr<QWidget> anotherWindowActive()
{
    auto other = std::make_unique<QWidget>();
    other->resize(120, 80);
    other->show();
    other->activateWindow();
    if (!QTest::qWaitForWindowActive(other.get())) return {};
    return other;
}

// Another window of the desktop activated, then window again.
inline void otherWindowAndBack(QWidget* window)
{
    const auto other = anotherWindowActive();
    window->activateWindow();
    (void)QTest::qWaitForWindowActive(window);
    settle();
}

// The open in-place editor of a grid, or nullptr.
inline QLineEdit* gridEditor(QAbstractItemView* g)
{
    for (QLineEdit* e : g->viewport()->findChildren<QLineEdit*>())
        if (e->isVisible()) return e;
    return nullptr;
}

// The editor opened on a line-grid cell, its text selected, and text typed into it; left open.
// Nothing when the cell opens none.
inline QLineEdit* typeOpen(LineGrid* g, int line, const QString& field, const QString& text)
{
    g->setFocus();
    g->setCurrent(line, field);
    g->edit(g->currentIndex());
    QLineEdit* e = gridEditor(g);
    if (!e) return nullptr;
    e->selectAll();
    typeKeys(e, text);
    return e;
}

// Types into a line-grid cell as a person does: F2 opens the editor (an editor open elsewhere
// is left with Escape), the text replaces the cell's, Enter commits and moves on.
inline void typeCell(LineGrid* g, int line, const QString& field, const QString& text)
{
    if (QLineEdit* open = gridEditor(g); open && (g->currentLine() != line || g->currentField() != field))
        QTest::keyClick(open, Qt::Key_Escape);
    g->setFocus();
    g->setCurrent(line, field);
    if (!gridEditor(g)) QTest::keyClick(g, Qt::Key_F2);
    QLineEdit* e = gridEditor(g);
    QVERIFY2(e, qPrintable("no editor in " + field));
    e->selectAll();
    if (text.isEmpty()) QTest::keyClick(e, Qt::Key_Backspace);
    typeKeys(e, text);
    QTest::keyClick(e, Qt::Key_Return);
    settle();
}

// The same in a goods-document grid, where F2 switches the Enter direction: the editor is
// opened on the cell, and one the commit opened on the next cell is left with Escape.
inline void typeDocCell(LineGrid* g, int line, const QString& field, const QString& text)
{
    if (QLineEdit* open = gridEditor(g)) QTest::keyClick(open, Qt::Key_Escape);
    g->setFocus();
    g->setCurrent(line, field);
    g->edit(g->currentIndex());
    QLineEdit* e = gridEditor(g);
    QVERIFY2(e, qPrintable("no editor in " + field));
    e->selectAll();
    typeKeys(e, text);
    QTest::keyClick(e, Qt::Key_Return);
    settle();
    if (QLineEdit* next = gridEditor(g)) QTest::keyClick(next, Qt::Key_Escape);
}

// A goods line's quantity typed and Enter, which opens the next cell (金额) with what it computed;
// that cell is then left as a clerk leaves it: "enter", "tab", "click" (on the line's 备注), or
// "type:<text>" and Enter. Nothing stays open afterwards.
inline void quantityThenAmount(LineGrid* g, int line, const QString& qty, const QString& leave)
{
    if (QLineEdit* open = gridEditor(g)) QTest::keyClick(open, Qt::Key_Escape);
    g->setFocus();
    g->setCurrent(line, "num");
    g->edit(g->currentIndex());
    QLineEdit* e = gridEditor(g);
    QVERIFY2(e, "no editor in num");
    e->selectAll();
    typeKeys(e, qty);
    QTest::keyClick(e, Qt::Key_Return);
    settle();
    QLineEdit* amount = gridEditor(g);
    QVERIFY2(amount && g->currentField() == QLatin1String("almoney"), qPrintable("Enter led to " + g->currentField()));
    QCOMPARE(amount->text(), g->text(line, "almoney"));
    if (leave == QLatin1String("enter")) {
        QTest::keyClick(amount, Qt::Key_Return);
    } else if (leave == QLatin1String("tab")) {
        QTest::keyClick(amount, Qt::Key_Tab);
    } else if (leave == QLatin1String("click")) {
        const QModelIndex at = g->model()->index(line, g->columnOf("remark"));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(at).center());
    } else if (leave.startsWith(QLatin1String("type:"))) {
        amount->selectAll();
        typeKeys(amount, leave.mid(5));
        QTest::keyClick(amount, Qt::Key_Return);
    }
    settle();
    if (QLineEdit* next = gridEditor(g)) QTest::keyClick(next, Qt::Key_Escape);
    settle();
}

// Shows a modal dialog as its caller would (through ui::execDialog); act drives it while it
// is open. The texts of the message boxes it showed go to messages.
inline int runModal(QDialog* d, const std::function<void()>& act, QStringList* messages = nullptr)
{
    ScriptedAnswerer a;
    a.dialogs << [&](QDialog* dlg) {
        dlg->show();
        act();
        return dlg->result();
    };
    const int result = ui::execDialog(d);
    if (messages) *messages = a.texts();
    return result;
}

// Clicks the node that holds code (the root: an empty code) as a person does.
inline void clickNode(QTreeWidget* t, const QString& code)
{
    QTreeWidgetItem* n = nodeOf(t, code);
    QVERIFY2(n, qPrintable(code));
    t->scrollToItem(n);
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualItemRect(n).center());
}

// The drop-down button of a code box's look-up list, as the box shows it.
inline QToolButton* dropButton(QLineEdit* box)
{
    const ui::LookupDrop* drop = ui::LookupDrop::of(box);
    if (!drop) return nullptr;
    for (QToolButton* b : box->findChildren<QToolButton*>())
        if (b->defaultAction() == drop->button()) return b;
    return nullptr;
}

// Drops a code box's look-up list down and takes the row of code: with the keys (F4, Home,
// Down, Enter) or with the mouse (the drop-down button, then a click on the row).
inline void pickFromList(QLineEdit* box, const QString& code, bool mouse)
{
    box->window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(box->window()));
    box->setFocus();
    QCoreApplication::processEvents();
    ui::LookupDrop* drop = ui::LookupDrop::of(box);
    QVERIFY2(drop, qPrintable(box->objectName()));
    if (mouse) {
        QToolButton* button = dropButton(box);
        QVERIFY(button && button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
    } else {
        QTest::keyClick(box, Qt::Key_F4);
    }
    QTreeWidget* list = drop->list();
    QVERIFY(list && list->isVisible());
    int row = -1;
    for (int i = 0; i < list->topLevelItemCount() && row < 0; ++i)
        if (list->topLevelItem(i)->text(0) == code) row = i;
    QVERIFY2(row >= 0, qPrintable(code));
    if (mouse) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->topLevelItem(row)).center());
    } else {
        QTest::keyClick(list, Qt::Key_Home);
        for (int i = 0; i < row; ++i) QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
    }
    QVERIFY(!drop->isOpen());
}

// The codes a code box's look-up list offers when it is dropped down.
inline QStringList listedCodes(QLineEdit* box)
{
    QStringList out;
    ui::LookupDrop* drop = ui::LookupDrop::of(box);
    if (!drop) return out;
    drop->open();
    if (QTreeWidget* list = drop->list())
        for (int i = 0; i < list->topLevelItemCount(); ++i) out << list->topLevelItem(i)->text(0);
    drop->close();
    return out;
}

// A window opened by its class name as the menu opens it, shown, active and settled; the test
// owns it.
inline std::unique_ptr<QWidget> openWindow(const char* cls)
{
    std::unique_ptr<QWidget> w(core::createWindow(QString::fromLatin1(cls), nullptr));
    if (!w) return w;
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->resize(1300, 760);
    w->show();
    w->activateWindow();
    (void)QTest::qWaitForWindowActive(w.get());
    qrtest::settle();
    return w;
}

// A window of the template family opened by its class name as the menu opens it, with the
// parts its tests drive: the list, the line grid and the tool buttons.
template <class W>
struct TemplateWindow {
    std::unique_ptr<W> w;
    TemplateWindow(const char* className, int width)
    {
        w.reset(qobject_cast<W*>(core::createWindow(QString::fromLatin1(className))));
        w->resize(width, 560);
        w->show();
    }
    LineGrid* grid() const { return w->AdvstGrid1; }
    ResultGrid* list() const { return w->template findChild<ResultGrid*>("DBGridEh1"); }
    void click(const char* name) const { clickTool(w.get(), name); }
    void typeCell(int line, const QString& field, const QString& text) const
    {
        qrtest::typeCell(grid(), line, field, text);
    }
};

}
