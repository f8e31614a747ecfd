/*
 * Drives the party change-log window through its own boxes and tool buttons and checks which log
 * rows the grid then shows. Before a test the database is made afresh and fixture() fills it;
 * Opened creates the window, the test fills in criteria and clicks BtnQuery, and shown() turns the
 * grid into short strings to compare. The criteria cases form a table of a fill function, typed
 * texts and expected rows, run by one test body. Further tests cover name lookup, the pickers,
 * clearing, hiding the panel and the Excel export. The expected rows rest on the fixture's exact
 * data, so a change there shifts them.
 */
#include "families/query/CodesBox.h"
#include "platform/db/Like.h"
#include "tests/common/TestHarness.h"
#include "tests/common/WindowDriver.h"
#include "core/WindowRegistry.h"
#include "families/chooser/TreeChooser.h"
#include "parties/UfrmBaseCustomerLog.h"
#include "platform/office/ExcelExport.h"
#include "platform/office/XlsxReader.h"
#include "platform/ui/ResultGrid.h"
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <functional>
#include <memory>

// The change-log query of the parties: what a person fills into the criteria panel selects the
// right log rows, every typed value reaches the database bound, and the result keeps the rows
// of deleted parties and of codes that no longer name anything.
namespace {

using Window = TfrmBaseCustomerLog;
using Fill = std::function<void(Window*)>;

// Inserts one party with Stype '4'. The keys of more are used both as column names in the
// statement text and as placeholder names, so they must be real columns of BaseCounter; the values
// are bound, which lets a name like O'Brien 店 through unescaped.
void addParty(const QString& no, const QString& name, const db::Params& more)
{
    QStringList cols{"CounterNo", "CounterName", "Stype"}, marks{":c", ":n", "'4'"};
    db::Params p{{"c", no}, {"n", name}};
    for (auto it = more.cbegin(); it != more.cend(); ++it) {
        cols << it.key();
        marks << ":" + it.key();
        p.insert(it.key(), it.value());
    }
    db::execute("insert into BaseCounter(" + cols.join(',') + ") values(" + marks.join(',') + ")", p);
}

// Inserts one log row, built like addParty's. Operator Admin is logged as 系统管理员 and any other code
// as 李四, so a new operator in the fixture would need its own name here.
void addLog(const QString& no, const QString& emp, const QString& dt, const db::Params& more = {})
{
    QStringList cols{"CounterNo", "Emp_code", "Emp_name", "Oper", "Formname", "dt"};
    QStringList marks{":c", ":e", ":en", ":o", "'会员维护'", ":dt"};
    db::Params p{{"c", no}, {"e", emp}, {"en", emp == "Admin" ? QStringLiteral("系统管理员") : QStringLiteral("李四")},
                 {"o", more.contains("Oper") ? more.value("Oper") : QStringLiteral("修改")}, {"dt", dt}};
    for (auto it = more.cbegin(); it != more.cend(); ++it) {
        // Oper already has its column and its value, taken from more or defaulting to 修改; adding
        // it again would name the column twice in the insert.
        if (it.key() == "Oper") continue;
        cols << it.key();
        marks << ":" + it.key();
        p.insert(it.key(), it.value());
    }
    db::execute("insert into baseCounterLog(" + cols.join(',') + ") values(" + marks.join(',') + ")", p);
}

// Two areas, two types, a level, a set meal; two stored members and one deleted party whose
// area, type and level codes name nothing any more; their change log.
void fixture()
{
    db::execute("insert into basequyu(CodeNo, CodeName) values('01', '城东'), ('02', '城西'), ('03', '城北')");
    db::execute("insert into basecounterlb(lb, lbname) values('L1', '家庭'), ('L2', '企业')");
    db::execute("insert into baseCounterLevel(lev, levName) values('V1', '金卡')");
    db::execute("insert into BaseSetMealMb(mbno, mbname, matno) values('M1', '早餐', 'X1')");
    db::execute("insert into dict_employee(Emp_Code, Emp_Name) values('0002', '李四')");
    // p1 and p2 differ in each criterion under test: area, type, expiry, phone, address and
    // Static. That way a criterion that matches one party leaves the other out.
    const db::Params p1{{"Quyu", "01"}, {"Lb", "L1"}, {"D_Level", "V1"}, {"Edate", "2026-12-31"},
                        {"Address", "O'Brien路1号"}, {"Tel", "13800001111"}, {"setMealno", "M1"},
                        {"setMealName", "早餐"}, {"Static", "0"}};
    const db::Params p2{{"Quyu", "02"}, {"Lb", "L2"}, {"Edate", "2026-06-30"}, {"Address", "人民路"},
                        {"Tel", "13900002222"}, {"Static", "1"}};
    addParty("0000001", "O'Brien 店", p1);
    addParty("0000002", "张三", p2);
    // Each party gets seven day rows, with psIs 1 only on its delivery days: 2 and 4 for 0000001,
    // 3 for 0000002. These days are stored here and not in the log rows.
    for (int d = 1; d <= 7; ++d) {
        db::execute("insert into basecounter_psDate(counterno, psDay, psIs) values('0000001', :d, :i)",
                    {{"d", d}, {"i", d == 2 || d == 4 ? 1 : 0}});
        db::execute("insert into basecounter_psDate(counterno, psDay, psIs) values('0000002', :d, :i)",
                    {{"d", d}, {"i", d == 3 ? 1 : 0}});
    }
    // The log rows repeat the party's columns under the same names, so the party's map is copied
    // and only CounterName added.
    db::Params l1 = p1;
    l1.insert("CounterName", "O'Brien 店");
    db::Params l2 = p2;
    l2.insert("CounterName", "张三");
    addLog("0000001", "Admin", "2026-03-01 09:00:00", l1);
    // The two changes of 2 March lie at 08:00:00 and 23:59:59 so that a day limit has to cover the
    // day up to its last second.
    addLog("0000001", "0002", "2026-03-02 08:00:00", l1);
    addLog("0000001", "0002", "2026-03-02 23:59:59", l1);
    addLog("0000002", "Admin", "2026-03-03 10:00:00", l2);
    // 0000003 is never put into BaseCounter, and 99, LX and VX are in none of the code tables, so
    // only this log row can supply its name.
    addLog("0000003", "Admin", "2026-03-02 12:00:00",
           {{"CounterName", "旧会员"}, {"Quyu", "99"}, {"Lb", "LX"}, {"D_Level", "VX"}, {"Static", "0"}});
    // The delete row carries no area, type, expiry or Static, so a criterion on one of these
    // leaves it out.
    addLog("0000003", "Admin", "2026-03-04 07:30:00", {{"Oper", "删除"}});
}

// "counterno dd hh:mm" of every row the grid shows, in its order.
QStringList shown(const ResultGrid* g)
{
    QStringList out;
    for (int r = 0; r < g->rowCount(); ++r)
        out << db::text(g->value(r, "counterno")) + " "
                   + db::toDateTime(g->value(r, "dt")).toString("dd hh:mm");
    return out;
}

void typeText(QLineEdit* e, const QString& text) { qrtest::retype(e, text); }

void setDate(QDateEdit* d, const QDate& day) { d->setDate(day); }

// Owns the window and destroys it at the end of the test. The window is shown at once because a
// child such as Panel1 reports isVisible() only when its parents are visible too.
struct Opened {
    std::unique_ptr<Window> w;
    Opened()
    {
        w.reset(qobject_cast<Window*>(core::createWindow("TfrmBaseCustomerLog")));
        w->resize(1200, 600);
        w->show();
    }
    ResultGrid* grid() const { return w->grid(); }
};

}

class TestCustomerLog : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and before each data row, so no case sees what
    // an earlier one wrote.
    void init()
    {
        qrtest::freshDatabaseAsAdmin();
        fixture();
    }

    void opensAsAnMdiWindowByItsName()
    {
        QVERIFY(core::isRegistered("TfrmBaseCustomerLog"));
        QCOMPARE(int(core::windowKind("TfrmBaseCustomerLog")), int(core::WindowKind::Mdi));
        Opened o;
        QCOMPARE(o.w->windowTitle(), QStringLiteral("会员维护日志"));
        QCOMPARE(o.grid()->frozenColumns(), 4);
    }

    // Each row gives the function that fills the boxes, the typed texts that must not turn up in
    // the SQL, and the expected rows in grid order: party ascending, then newest change first.
    void criteriaSelectTheirRows_data()
    {
        QTest::addColumn<Fill>("fill");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QStringList>("rows");
        const QStringList all{"0000001 02 23:59", "0000001 02 08:00", "0000001 01 09:00", "0000002 03 10:00",
                              "0000003 04 07:30", "0000003 02 12:00"};
        QTest::newRow("nothing: the whole log, newest first per party") << Fill() << QStringList() << all;
        QTest::newRow("operator") << Fill([](Window* w) { typeText(w->Edt_man, "0002"); }) << QStringList{"0002"}
                                  << QStringList{"0000001 02 23:59", "0000001 02 08:00"};
        // 9999 is no employee in the fixture, and a code that resolves to nobody is dropped
        // instead of giving an empty result, so the whole log comes back.
        QTest::newRow("operator that names nobody sets no limit")
            << Fill([](Window* w) { typeText(w->Edt_man, "9999"); }) << QStringList() << all;
        // With both ends on 2 March the rows of 08:00, 12:00 and 23:59 must all appear; an upper
        // limit at midnight at the start of that day would lose them.
        QTest::newRow("one change day, whatever the time") << Fill([](Window* w) {
            setDate(w->DTPmandate, {2026, 3, 2});
            setDate(w->DTPmandate2, {2026, 3, 2});
        }) << QStringList() << QStringList{"0000001 02 23:59", "0000001 02 08:00", "0000003 02 12:00"};
        QTest::newRow("change days from") << Fill([](Window* w) { setDate(w->DTPmandate, {2026, 3, 3}); })
                                          << QStringList() << QStringList{"0000002 03 10:00", "0000003 04 07:30"};
        // 0000001 expires on 2026-12-31 and stays; 0000002 expires on 2026-06-30, one day too
        // early; the rows of 0000003 have no expiry date and drop out.
        QTest::newRow("expiry on or after") << Fill([](Window* w) { setDate(w->DTPorderdate, {2026, 7, 1}); })
                                            << QStringList()
                                            << QStringList{"0000001 02 23:59", "0000001 02 08:00", "0000001 01 09:00"};
        QTest::newRow("member") << Fill([](Window* w) { typeText(w->EdtCust_no, "0000002"); })
                                << QStringList{"0000002"} << QStringList{"0000002 03 10:00"};
        // The first four rows of the full list are the three of 0000001 (area 01) and the one of
        // 0000002 (area 02). 0000003 was logged with 99 or with no area.
        QTest::newRow("two areas") << Fill([](Window* w) { w->Edt_quyu->setCodes({"01", "02"}); }) << QStringList()
                                   << all.mid(0, 4);
        QTest::newRow("one type") << Fill([](Window* w) { w->Edtzg_lb->setCodes({"L2"}); }) << QStringList()
                                  << QStringList{"0000002 03 10:00"};
        // The match may lie inside the number: 13900002222 contains 0002, while 13800001111 does
        // not.
        QTest::newRow("part of a phone number") << Fill([](Window* w) { typeText(w->Edt_tel, "0002"); })
                                                << QStringList{"0002"} << QStringList{"0000002 03 10:00"};
        QTest::newRow("a quote in the address finds it")
            << Fill([](Window* w) { typeText(w->Edt_address, "O'Brien"); }) << QStringList{"O'Brien"}
            << all.mid(0, 3);
        // The lower-case m1 has to find the stored M1, both when the code is looked up and when
        // the log rows are selected.
        QTest::newRow("set meal with its name") << Fill([](Window* w) { typeText(w->Edt_SetMealNo, "m1"); })
                                                << QStringList{"m1"} << all.mid(0, 3);
        QTest::newRow("set meal code that names none sets no limit")
            << Fill([](Window* w) { typeText(w->Edt_SetMealNo, "ZZ"); }) << QStringList() << all;
        // The day box holds the stored number, which is one above the weekday's: 星期三 is 4. Only
        // 0000001 has psIs 1 on day 4, and its three log rows follow from that.
        QTest::newRow("delivery on Wednesday") << Fill([](Window* w) {
            w->Edt_psDate->setText("星期三");
            w->Edt_psDay->setText("4");
        }) << QStringList() << all.mid(0, 3);
        // Index 2 stands for Static 1 and index 1 for Static 0; index 0 sets no limit. The delete
        // row has no Static, so it is missing from the "in use" case below as well.
        QTest::newRow("stopped") << Fill([](Window* w) { w->cbbStatic->setCurrentIndex(2); }) << QStringList()
                                 << QStringList{"0000002 03 10:00"};
        QTest::newRow("in use") << Fill([](Window* w) { w->cbbStatic->setCurrentIndex(1); }) << QStringList()
                                << QStringList{"0000001 02 23:59", "0000001 02 08:00", "0000001 01 09:00",
                                               "0000003 02 12:00"};
        // The criteria narrow each other. The day alone would also let in 0000003 at 12:00, and
        // the area alone the change of 1 March; together they leave the two changes by 0002.
        QTest::newRow("several at once") << Fill([](Window* w) {
            typeText(w->Edt_man, "0002");
            setDate(w->DTPmandate, {2026, 3, 2});
            setDate(w->DTPmandate2, {2026, 3, 2});
            w->Edt_quyu->setCodes({"01"});
            typeText(w->Edt_tel, "1111");
            typeText(w->Edt_address, "O'Brien");
            w->cbbStatic->setCurrentIndex(1);
        }) << QStringList{"0002", "1111", "O'Brien"} << QStringList{"0000001 02 23:59", "0000001 02 08:00"};
    }

    void criteriaSelectTheirRows()
    {
        QFETCH(Fill, fill);
        QFETCH(QStringList, typed);
        QFETCH(QStringList, rows);
        Opened o;
        // The first case passes an empty Fill, and calling an empty std::function throws.
        if (fill) fill(o.w.get());
        qrtest::ScriptedAnswerer a;
        qrtest::clickTool(o.w.get(), "BtnQuery");
        QCOMPARE(a.texts(), QStringList());
        QCOMPARE(shown(o.grid()), rows);
        QVERIFY(o.w->PanelWait->isHidden());
        // Every typed value travels as a bound value, never in the text of the statement.
        const db::Stmt s = customerlog::statement(o.w->criteria());
        // The one fixed literal is the LIKE escape character.
        const QString fixedText = QString(s.sql).remove(db::likeEscape());
        // With the escape literal removed, a quote still in the text would mean that a value was
        // written into the statement, as a pasted O'Brien would be.
        QVERIFY2(!fixedText.contains('\''), qPrintable(s.sql));
        for (const QString& t : typed) QVERIFY2(!s.sql.contains(t), qPrintable(t));
    }

    // Row 0 is the newest change of 0000001, whose codes all resolve. Row 5 is the save of
    // 0000003, which must stay in the result although its codes resolve to nothing.
    void namesComeFromTheCodeTablesAndMissingOnesStayEmpty()
    {
        Opened o;
        qrtest::clickTool(o.w.get(), "BtnQuery");
        ResultGrid* g = o.grid();
        QCOMPARE(g->value(0, "quyu_na").toString(), QStringLiteral("城东"));
        QCOMPARE(g->value(0, "Lb_na").toString(), QStringLiteral("家庭"));
        QCOMPARE(g->value(0, "D_level_na").toString(), QStringLiteral("金卡"));
        QCOMPARE(g->value(0, "Emp_Name").toString(), QStringLiteral("李四"));
        const int deleted = 5;   // 0000003's save, before its delete
        QCOMPARE(db::text(g->value(deleted, "countername")), QStringLiteral("旧会员"));
        for (const char* f : {"quyu_na", "Lb_na", "D_level_na"}) QCOMPARE(db::text(g->value(deleted, f)), QString());
        QCOMPARE(g->footerText(g->columnOf("counterno")), QStringLiteral("记录数:6"));
        // The time of a change reads alike on both engines.
        QCOMPARE(g->model()->index(0, g->columnOf("dt")).data().toString(), QStringLiteral("2026-03-02 23:59:59"));
    }

    // The name boxes must follow while the code is typed, without a query. The log still holds 旧会员
    // for 0000003, so its empty name at the end shows that the lookup goes to the stored parties
    // and not to the log.
    void namesFollowTheTypedCodes()
    {
        Opened o;
        typeText(o.w->EdtCust_no, "0000001");
        typeText(o.w->Edt_SetMealNo, "M1");
        typeText(o.w->Edt_man, "0002");
        QCOMPARE(o.w->Edtcust_name->text(), QStringLiteral("O'Brien 店"));
        QCOMPARE(o.w->Edt_SetMealName->text(), QStringLiteral("早餐"));
        QCOMPARE(o.w->Edt_manName->text(), QStringLiteral("李四"));
        typeText(o.w->EdtCust_no, "0000003");   // deleted: no name
        QCOMPARE(o.w->Edtcust_name->text(), QString());
    }

    // The pickers: two areas from the area multi-chooser, days from the weekday chooser;
    // Backspace empties a picked list.
    void pickersFillTheBoxes()
    {
        Opened o;
        qrtest::ScriptedAnswerer a;
        // The answers are queued before the double clicks that open the dialogs, in the order of
        // opening: first the area chooser, then the weekday chooser.
        a.dialogs << [](QDialog* d) {
            auto* q = qobject_cast<TMultiTreeChooser*>(d);
            // Should another dialog turn up, it is rejected here, and the comparison of the codes
            // below fails instead of a null pointer being used.
            if (!q) return int(QDialog::Rejected);
            d->show();
            for (const char* code : {"01", "02"}) {
                QTreeWidgetItem* n = qrtest::nodeOf(q->TreeView1, code);
                if (n) q->TreeView1DblClick(n);
            }
            q->BitBtn5Click();
            return d->result();
        };
        a.dialogs << [](QDialog* d) {
            d->show();
            auto* days = d->findChild<QTableWidget*>("StringGrid2");
            if (days)
                for (int day : {1, 3}) qrtest::doubleClick(days, days->model()->index(day, 1));
            QTest::mouseClick(d->findChild<QPushButton*>("BitBtn1"), Qt::LeftButton);
            return d->result();
        };
        QTest::mouseDClick(o.w->Edt_quyu, Qt::LeftButton);
        QCOMPARE(o.w->Edt_quyu->codes(), (QStringList{"01", "02"}));
        QTest::mouseDClick(o.w->Edt_psDate, Qt::LeftButton);
        QCOMPARE(o.w->Edt_psDate->text(), QStringLiteral("星期一,星期三"));
        // Blanks are removed first, so the check depends on the numbers and their order and not on
        // the spacing between them.
        QCOMPARE(o.w->Edt_psDay->text().remove(' '), QStringLiteral("2,4"));

        qrtest::clickTool(o.w.get(), "BtnQuery");
        // The areas 01 and 02 admit four rows; the days 2 and 4 then drop 0000002, which has its
        // delivery on day 3 only.
        QCOMPARE(shown(o.grid()), (QStringList{"0000001 02 23:59", "0000001 02 08:00", "0000001 01 09:00"}));

        o.w->Edt_psDate->setFocus();
        // A single Backspace must empty the whole list, not delete one character, and must empty
        // the day numbers along with the day names; numbers left behind would not match the empty
        // name box.
        QTest::keyClick(o.w->Edt_psDate, Qt::Key_Backspace);
        QCOMPARE(o.w->Edt_psDate->text(), QString());
        QCOMPARE(o.w->Edt_psDay->text(), QString());
        o.w->Edt_quyu->setFocus();
        QTest::keyClick(o.w->Edt_quyu, Qt::Key_Backspace);
        QCOMPARE(o.w->Edt_quyu->text(), QString());
    }

    // Sets each kind of criterion first, so that a box the clear button forgets shows up either by
    // its own content or by a row count below 6 at the end.
    void clearEmptiesEveryCriterion()
    {
        Opened o;
        typeText(o.w->Edt_man, "0002");
        typeText(o.w->EdtCust_no, "0000001");
        typeText(o.w->Edt_tel, "1");
        typeText(o.w->Edt_address, "路");
        typeText(o.w->Edt_SetMealNo, "M1");
        o.w->Edt_quyu->setCodes({"01"});
        o.w->Edtzg_lb->setCodes({"L1"});
        o.w->Edt_psDate->setText("星期一");
        o.w->Edt_psDay->setText("2");
        o.w->cbbStatic->setCurrentIndex(2);
        for (QDateEdit* d : {o.w->DTPorderdate, o.w->DTPmandate, o.w->DTPmandate2}) setDate(d, {2026, 3, 2});
        qrtest::clickTool(o.w.get(), "BtnClear");
        for (QLineEdit* e : o.w->findChildren<QLineEdit*>())
            if (e->objectName().startsWith("Ed")) QVERIFY2(e->text().isEmpty(), qPrintable(e->objectName()));
        QCOMPARE(o.w->cbbStatic->currentIndex(), 0);
        // A QDateEdit has no empty state to look at, so the cleared dates are checked through the
        // criteria, where an invalid date means no limit.
        const customerlog::Criteria c = o.w->criteria();
        QVERIFY(!c.changedFrom.isValid() && !c.changedTo.isValid() && !c.expiresFrom.isValid());
        qrtest::clickTool(o.w.get(), "BtnQuery");
        QCOMPARE(o.grid()->rowCount(), 6);
    }

    void hideAndShowTheCriteria()
    {
        Opened o;
        qrtest::clickTool(o.w.get(), "BtnHide");
        QVERIFY(o.w->Panel1->isHidden());
        qrtest::clickTool(o.w.get(), "BtnCond");
        QVERIFY(o.w->Panel1->isVisible());
    }

    void exportWritesWhatTheGridShows()
    {
        QString opened;
        // Stands in for opening the finished file: the comma expression stores the path and then
        // returns true.
        office::setOpenHook([&](const QString& p) { return opened = p, true; });
        qrtest::ScriptedAnswerer a;
        // One path is enough for two export clicks, since the first, on an empty grid, must not
        // ask for a file.
        a.files << qrtest::programDir() + "/log.xlsx";
        Opened o;
        qrtest::clickTool(o.w.get(), "BtnExport");   // nothing queried yet: nothing asked or written
        QCOMPARE(a.dialogTitles, QStringList());
        QVERIFY(opened.isEmpty());
        typeText(o.w->EdtCust_no, "0000001");
        qrtest::clickTool(o.w.get(), "BtnQuery");
        qrtest::clickTool(o.w.get(), "BtnExport");
        // The hook writes into a local variable of this function, so it is taken out once the
        // export has run.
        office::setOpenHook({});
        QCOMPARE(opened, qrtest::programDir() + "/log.xlsx");
        office::XlsxBook book;
        QVERIFY(office::readXlsx(opened, book));
        const office::XlsxSheet& s = book.sheets.first();
        QString all;
        // The bar after each cell keeps neighbouring texts from running together, so a count of 3
        // means one party number for each of the three log rows. 操作员 shows that the headings are
        // written too.
        for (int r = 0; r < s.rowCount; ++r)
            for (int c = 0; c < s.columnCount; ++c) all += s.text(r, c) + "|";
        QCOMPARE(all.count(QStringLiteral("0000001")), 3);
        QVERIFY(all.contains(QStringLiteral("操作员")));
        QVERIFY(all.contains(QStringLiteral("O'Brien 店")));
    }

    void screenshot()
    {
        // QR_SCREENSHOTS holds the folder for the picture; when it is not set, the test is
        // reported as skipped.
        if (!qEnvironmentVariableIsSet("QR_SCREENSHOTS")) QSKIP("screenshots on request");
        Opened o;
        o.w->resize(1280, 640);
        qrtest::clickTool(o.w.get(), "BtnQuery");
        qrtest::settle();
        o.w->grab().save(QDir(qEnvironmentVariable("QR_SCREENSHOTS")).filePath("TfrmBaseCustomerLog.png"));
    }
};

// A class with Q_OBJECT in a .cpp file needs moc's output included after its definition, hence the
// include that follows.
QR_TEST_MAIN(TestCustomerLog)
#include "tst_customerlog.moc"
