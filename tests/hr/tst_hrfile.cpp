/*
 * Drives the department, code list and employee windows through their own tool buttons, fields and
 * grids, then reads the tables back by SQL to check what was stored, refused or logged. Tests seed
 * rows by plain SQL through dept(), code() and employee(), and only then open the window or dialog
 * under test. A ScriptedAnswerer gathers the texts shown and plays queued dialogs, so it is set up
 * before the click that raises them. The _data slots feed their rows to the slot of the same name.
 * Nothing carries over between tests, since init() asks for a fresh database each time.
 */
#include "tests/common/TestHarness.h"
#include "tests/common/WindowDriver.h"
#include "core/DeptPicker.h"
#include "hr/Employee.h"
#include "hr/UfrmBaseDept.h"
#include "hr/UfrmBaseEmployee.h"
#include "families/query/CriteriaBoxes.h"
#include "hr/UfrmBaseZW.h"
#include "hr/UfrmBaseZj.h"
#include "hr/UfrmBzjDuoQ.h"
#include "hr/UfrmBzwQ.h"
#include "hr/UfrmDptchoose.h"
#include "platform/ui/LineGrid.h"
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>

// Departments, the HR code lists and the employee file, driven as a person would.
namespace {

using qrtest::clickTool;
using qrtest::nodeOf;
using qrtest::retype;

// The name is built from the code, 001 giving 部001, so a test can foretell texts such as the
// delete question. An empty parent makes a top-level department. Dept_Level is not given here.
void dept(const QString& code, const QString& parent)
{
    db::execute("insert into baseDept(Dept_no,Dept_Name,Parentid,Remark) values(:c,:n,:p,'')",
                {{"c", code}, {"n", "部" + code}, {"p", parent}});
}

// The flag chooses the list the code belongs to: in these tests 0 is the posts, 1 the list of
// TfrmBaseZW, 2 education and 6 certificates. The same code may stand under two flags.
void code(const QString& flag, const QString& c, const QString& name)
{
    db::execute("insert into basecode(code,codename,remark,mark,flag) values(:c,:n,'','0',:f)",
                {{"c", c}, {"n", name}, {"f", flag}});
}

// One bound value fills both gh and Emp_code, so a seeded employee's job number equals the code.
// State "0" is in service and "1" departed, stored in the column named static.
void employee(const QString& code, const QString& dept, const QString& state = "0")
{
    db::execute("insert into BaseEmployee(gh,Emp_code,Emp_name,Dept_no,static) values(:c,:c,:n,:d,:s)",
                {{"c", code}, {"n", "员" + code}, {"d", dept}, {"s", state}});
}

// toInt() turns a null answer into 0, so callers pass queries that yield a single number, such as
// count(*).
int count(const QString& sql, const db::Params& p = {}) { return db::scalar(sql, p).toInt(); }

// The rows as text, cells joined by "|", as stored (codes keep their zeros).
QStringList rows(const QString& sql)
{
    QStringList out;
    // Lines come in the order the database returns them, so a query that can match several rows
    // needs its own "order by" before it is compared with a list.
    for (const QSqlRecord& r : db::records(sql)) {
        QStringList cells;
        // An empty cell still takes its place between the bars: an empty parent and level 0 read
        // as "|0".
        for (int i = 0; i < r.count(); ++i) cells << db::text(r.value(i));
        out << cells.join('|');
    }
    return out;
}

// Types into a record grid on its page, as a person would after choosing the page.
void typeRecord(TfrmBaseEmployee& w, LineGrid* g, int line, const QString& field, const QString& text)
{
    // The grid is itself the page widget, so passing it selects its tab. It has to come first: a
    // widget on a hidden page cannot take the keyboard focus.
    w.PageControl1->setCurrentWidget(g);
    qrtest::typeCell(g, line, field, text);
}

// A screenshot for looking at, where QR_SHOT_DIR names a folder.
void shot(QWidget* w, const QString& name)
{
    // Without the variable nothing is grabbed or written. The result of save() is not looked at,
    // so a folder that does not exist leaves the test's verdict alone.
    if (const QString dir = qEnvironmentVariable("QR_SHOT_DIR"); !dir.isEmpty()) w->grab().save(dir + "/" + name + ".png");
}

QString pngFile(const QString& dir)
{
    // A small picture of a single colour is enough, as the test only asks that the stored bytes
    // load as an image again. The file lives no longer than the folder the caller passes in.
    QImage img(60, 80, QImage::Format_RGB32);
    img.fill(QColor(200, 40, 40));
    const QString path = dir + "/photo.png";
    img.save(path);
    return path;
}

// 增加 in department 01 of the window, shown and active.
bool addInDepartment01(TfrmBaseEmployee& w)
{
    // Typing and focus checks need an active window. When the platform does not activate it in
    // time the helper returns false, and the callers' QVERIFY ends the test there instead of
    // failing later on a lost keystroke.
    w.show();
    w.activateWindow();
    if (!QTest::qWaitForWindowActive(&w)) return false;
    // The department is selected before 增加, because the new card takes its department from the
    // tree's current node.
    w.TreeView1->setCurrentItem(nodeOf(w.TreeView1, "01"));
    clickTool(&w, "SpeedButtonAdd");
    return true;
}

// 增加 in department 01 of the shown window, job number and code N1, name 新人 typed.
bool addNewcomer(TfrmBaseEmployee& w)
{
    // employeeSaveReloadAndSecondEdit ticks this box and finds 0001 filled in. Here it is cleared
    // before 增加 and both numbers are typed, so that tests can look the employee up as N1.
    w.CheckBox1->setChecked(false);
    if (!addInDepartment01(w)) return false;
    // The three fields typed here make a card that saves as it stands, so a test can spoil a
    // single field and know that field is the cause of a refusal.
    retype(w.Edt_gh, "N1");
    retype(w.Edt_code, "N1");
    retype(w.Edt_name, "新人");
    return true;
}

// 增加 in department 01 of the shown window, name 张三, the contract from 2024-01-31 typed.
bool contractFrom20240131(TfrmBaseEmployee& w)
{
    w.resize(1200, 800);
    if (!addInDepartment01(w)) return false;
    retype(w.Edt_name, "张三");
    // The start is a 31st on purpose: 6, 7, 12 and 18 months later are 2024-07-31, 2024-08-31,
    // 2025-01-31 and 2025-07-31, all with the day unchanged, so the expected ends are easy to
    // check by hand.
    qrtest::retypeDate(w.Edt_htbdate, "20240131");
    // Tab leaves the box, so the start date is taken before a test goes on to type the months.
    QTest::keyClick(w.Edt_htbdate, Qt::Key_Tab);
    return true;
}

}

// Qt Test calls the private slots in the order they are declared. A slot with a _data partner runs
// once for each row that partner adds, and QFETCH names and types must match its addColumn calls
// exactly.
class TestHrFile : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test and each data row alike, so counts of rows and log entries start from
    // the same state. The operator is Admin, which is the name a saved employee carries in the man
    // column.
    void init() { qrtest::freshDatabaseAsAdmin(); }

    // ---- departments ----

    void departmentAddPlacesAndKeepsItsFields()
    {
        // A chain three deep, 001 over 002 over 003, gives the selection below a level at which 增加
        // goes beside the department instead of under it.
        dept("001", "");
        dept("002", "001");
        dept("003", "002");
        TfrmBaseDept w;
        w.CheckBox1->setChecked(true);
        w.show();
        // A level-3 department selected: the new one becomes its sibling.
        w.TreeView1->setCurrentItem(nodeOf(w.TreeView1, "003"));
        clickTool(&w, "SpeedButtonAdd");
        // DBEdit3 holds the new number, the next after 003, and DBEdit1 the parent. The parent is
        // 002, the one the selected 003 itself hangs under.
        QCOMPARE(w.DBEdit3->text(), QString("004"));
        QCOMPARE(w.DBEdit1->text(), QString("002"));
        retype(w.DBEdit4, "收银部");
        retype(w.DBEdit5, "张三");
        retype(w.DBEdit6, "8888");
        retype(w.DBEdit2, "收银部全称");
        clickTool(&w, "SpeedButtonSave");
        // Dept_Level counts from 0 at the top: 004 is under 002, which is under 001, hence the 2
        // at the end.
        QCOMPARE(rows("select Dept_no,Dept_Name,Parentid,Manager,TEL,Allname,Dept_Level from baseDept "
                                  "where Dept_no='004'"),
                 QStringList{"004|收银部|002|张三|8888|收银部全称|2"});
        // Adding leaves no log entry at all; the edit further down and the deletion in the next
        // test do leave one.
        QCOMPARE(qrtest::allLogRows(), 0);
        // After saving, the window still shows the department just stored.
        QCOMPARE(w.DBEdit5->text(), QString("张三"));
        // The root selected: a top-level department.
        w.TreeView1->setCurrentItem(w.TreeView1->topLevelItem(0));
        clickTool(&w, "SpeedButtonAdd");
        // No parent, and the manager typed for 004 must not linger in the new record.
        QCOMPARE(w.DBEdit1->text(), QString());
        QCOMPARE(w.DBEdit5->text(), QString());
        retype(w.DBEdit4, "总部");
        clickTool(&w, "SpeedButtonSave");
        // 005 continues the numbering across the whole tree, not within a parent, and its empty
        // Parentid goes with level 0.
        QCOMPARE(rows("select Parentid,Dept_Level from baseDept where Dept_no='005'"), QStringList{"|0"});
        // An edit writes its log row and changes the further fields.
        w.TreeView1->setCurrentItem(nodeOf(w.TreeView1, "004"));
        clickTool(&w, "SpeedButtonEdit");
        retype(w.DBEdit7, "一楼");
        clickTool(&w, "SpeedButtonSave");
        QCOMPARE(db::text(db::scalar("select ADDRESS from baseDept where Dept_no='004'")), QString("一楼"));
        QCOMPARE(qrtest::logRows("修改", "部门信息", "004"), 1);
    }

    void departmentDeleteRefusals_data()
    {
        QTest::addColumn<QString>("employeeState");   // empty: no employee
        QTest::addColumn<bool>("child");
        QTest::addColumn<QString>("message");
        // A case with a child has no employee and the other way round, so each refusal has one
        // possible cause.
        QTest::newRow("children") << "" << true << "该部门有下级部门不能删除！";
        QTest::newRow("employee in service") << "0" << false << "该部门有员工不能删除！";
        // An employee who has left still blocks the deletion, just like one in service.
        QTest::newRow("departed employee") << "1" << false << "该部门有员工不能删除！";
        // The one row that is no refusal: its message is the confirming question, and the
        // department does go.
        QTest::newRow("free") << "" << false << "确定删除“部001”部门吗？";
    }
    void departmentDeleteRefusals()
    {
        QFETCH(QString, employeeState);
        QFETCH(bool, child);
        QFETCH(QString, message);
        dept("001", "");
        if (child) dept("002", "001");
        if (!employeeState.isEmpty()) employee("E1", "001", employeeState);
        TfrmBaseDept w;
        w.show();
        w.TreeView1->setCurrentItem(nodeOf(w.TreeView1, "001"));
        // Nothing is queued, yet the "free" row ends in a deletion, so the answerer's default
        // reply to the question is consent.
        qrtest::ScriptedAnswerer a;
        clickTool(&w, "SpeedButtonDelete");
        // Comparing the whole list also proves that a refusal comes alone, without the confirming
        // question before or after it.
        QCOMPARE(a.texts(), QStringList{message});
        // The expected outcome is read off the message: one that opens with 确定 is the question, so
        // no row is left and one log entry is written; any other text means one row left and no
        // entry.
        const bool deleted = message.startsWith("确定");
        QCOMPARE(count("select count(*) from baseDept where Dept_no='001'"), deleted ? 0 : 1);
        QCOMPARE(qrtest::logRows("删除", "部门信息", "001"), deleted ? 1 : 0);
    }

    void departmentPickerSkipsAndLimits()
    {
        // Two top-level departments, the first with a branch below it, so skipping 001 leaves
        // something to pick.
        dept("001", "");
        dept("002", "001");
        dept("003", "002");
        dept("004", "");
        QStringList shown;
        qrtest::ScriptedAnswerer a;
        // The queued function is handed the dialog in place of a person. What it returns stands as
        // the dialog's result.
        a.dialogs << [&](QDialog* d) {
            auto* c = qobject_cast<TfrmDptchoose*>(d);
            d->show();
            // Walks the whole tree from the root down, collapsed nodes included. The root's code
            // is empty, which is why the expected list begins with "".
            for (QTreeWidgetItemIterator it(c->TreeView1); *it; ++it) shown << NodeCode(*it);
            c->TreeView1->setCurrentItem(nodeOf(c->TreeView1, "004"));
            // Making an item current from code is not a click, so the click handler is called by
            // hand before the button that takes the choice.
            c->TreeView1Click(c->TreeView1->currentItem());
            c->BitBtn5Click();
            // Hands back the result the button's handler set, so the test depends on that handler
            // and does not accept on its own.
            return d->result();
        };
        // Skipping 001 has to remove 002 and 003 as well, since they hang below it.
        const auto picked = core::pickDept({.treeDepth = 2, .skipCode = "001"});
        QCOMPARE(picked, std::optional<QString>("004"));
        // The root, then 004 only: 001 is skipped with its subtree.
        QCOMPARE(shown, (QStringList{"", "004"}));
        // Cancelled: nothing.
        a.dialogs << [](QDialog*) { return int(QDialog::Rejected); };
        // A cancelled pick is an empty optional. That differs from an empty string, which is the
        // code of the tree's root.
        QVERIFY(!core::pickDept());
    }

    // ---- HR code lists ----

    void codeListsKeepToTheirFlag()
    {
        code("0", "001", "经理");     // a post with the same code
        TfrmBaseZW w;
        w.CheckBox1->setChecked(true);
        w.show();
        // Children are found by object name, and findChild gives null when none matches, so
        // renaming a control in the window means changing it here too.
        auto* list = w.findChild<ResultGrid*>("DBGridEh1");
        // The post 001 is in the same table, yet the list is empty, because it shows its own flag
        // and no other.
        QCOMPARE(list->rowCount(), 0);
        clickTool(&w, "SpeedButtonAdd");
        // From here on this local hides the helper code(), so rows of other lists have to be
        // seeded above it.
        auto* code = w.findChild<QLineEdit*>("DBEdit1");
        // Numbering is per list as well: 001 is offered although a post already holds it.
        QCOMPARE(code->text(), QString("001"));
        retype(w.findChild<QLineEdit*>("DBEdit2"), "收银员");
        retype(w.findChild<QLineEdit*>("DBEdit3"), "12");
        w.ckb2->setChecked(true);
        // The second entry is 计件, and it is stored as 1 in the jj column.
        w.ComboBox1->setCurrentIndex(1);
        clickTool(&w, "SpeedButtonSave");
        QCOMPARE(rows("select code,codename,num,state,jj,mark,flag from basecode where flag='1'"),
                 QStringList{"001|收银员|12|1|1|0|1"});
        QCOMPARE(list->rowCount(), 1);
        // Revisiting the row shows the cadre mark and the wage type again.
        w.ckb2->setChecked(false);
        // The tick was cleared by hand just before, so it can come back only from the stored row.
        clickTool(&w, "SpeedButtonRefresh");
        QVERIFY(w.ckb2->isChecked());
        QCOMPARE(w.ComboBox1->currentText(), QString("计件"));
        // A second 001 in the same list is refused; the post 001 is untouched by the delete.
        clickTool(&w, "SpeedButtonAdd");
        retype(code, "001");
        retype(w.findChild<QLineEdit*>("DBEdit2"), "重复");
        // The answerer stays in place for the rest of the test: it first gathers the refusal, then
        // answers what the deletion asks.
        qrtest::ScriptedAnswerer a;
        clickTool(&w, "SpeedButtonSave");
        QCOMPARE(a.texts(), QStringList{"编码不能为重复,请输入唯一编码"});
        a.clear();
        // The refused entry is still open after the failed save. Cancelling leads back to the
        // stored row, which is the one deleted next.
        clickTool(&w, "SpeedButtonCancel");
        clickTool(&w, "SpeedButtonDelete");
        // Two rows had code 001, one in each list, and one is left.
        QCOMPARE(count("select count(*) from basecode where code='001'"), 1);
        QCOMPARE(qrtest::logRows("删除", "工种维护", "001"), 1);
    }

    void codeInUseIsNotDeleted()
    {
        code("6", "01", "健康证");
        // The certificate row alone makes the code count as used: E1 is never entered in
        // BaseEmployee.
        db::execute("insert into baseEmployee_zj(code,zj,zjname) values('E1','01','健康证')");
        TfrmBaseZj w;
        w.show();
        qrtest::ScriptedAnswerer a;
        // No row is selected here; the single code is already current when the window opens.
        clickTool(&w, "SpeedButtonDelete");
        QCOMPARE(a.texts(), QStringList{"该编码正在使用中不能为删除"});
        QCOMPARE(count("select count(*) from basecode where flag='6'"), 1);
    }

    void codeChooserFiltersByContainedTexts()
    {
        // The codes and names overlap so that each filter alone leaves two rows and both together
        // one. The code 010 and its name would pass both filters, so its absence shows that the
        // list keeps to flag 1.
        code("1", "101", "收银员");
        code("1", "201", "理货员");
        code("1", "310", "收货员");
        code("0", "010", "收银主管");   // another list
        TfrmBzwQ c;
        // The function runs while the dialog is open. The dialog object outlives the call, so its
        // fields can be read once it has closed.
        qrtest::runModal(&c, [&] {
            QCOMPARE(qrtest::columnTexts(c.grid(), "code"), (QStringList{"101", "201", "310"}));
            // The text may stand anywhere in the code: 101 and 201 contain 01, 310 does not.
            retype(c.Edtcode, "01");
            QCOMPARE(qrtest::columnTexts(c.grid(), "code"), (QStringList{"101", "201"}));
            // The two filters work together: 收 is in the names of 101 and 310, but 310 has already
            // been dropped by the code filter.
            retype(c.Edtname, "收");
            QCOMPARE(qrtest::columnTexts(c.grid(), "code"), QStringList{"101"});
            c.grid()->setFocus();
            // Return in the grid takes the current row and closes the dialog, as the button does
            // below.
            QTest::keyClick(c.grid(), Qt::Key_Return);
        });
        QCOMPARE(int(c.Picked), 1);
        QCOMPARE(c.Edit1->text(), QString("101"));
        // Nothing listed: taken, with an empty code the caller keeps its field.
        TfrmBzwQ empty;
        qrtest::runModal(&empty, [&] {
            retype(empty.Edtcode, "999");
            empty.findChild<QPushButton*>("BitBtn5")->click();
        });
        QCOMPARE(int(empty.Picked), 1);
        QCOMPARE(empty.Edit1->text(), QString());
    }

    // ---- the employee file ----

    // The contract's end date follows the months the box holds when an entry is taken: a refused
    // entry puts the months back and the end date with them; the months taken by 保存 itself
    // are those the end date is stored with.
    void contractEndFollowsTheMonthsTaken()
    {
        dept("01", "");
        TfrmBaseEmployee w;
        QVERIFY(contractFrom20240131(w));
        retype(w.Edt_htnum, "12");
        QTest::keyClick(w.Edt_htnum, Qt::Key_Tab);
        // 2024-01-31 plus 12 months. Leaving the box is enough to move the date; no save is
        // needed.
        QCOMPARE(w.Edt_htedate->date(), QDate(2025, 1, 31));
        {
            qrtest::ScriptedAnswerer a;
            // Half months are no valid entry: one message, and both fields return to the last
            // entry taken, 12 months and its end date.
            retype(w.Edt_htnum, "1.5");
            QTest::keyClick(w.Edt_htnum, Qt::Key_Tab);
            QCOMPARE(a.texts().size(), 1);
            QCOMPARE(w.Edt_htnum->text(), QString("12"));
            QCOMPARE(w.Edt_htedate->date(), QDate(2025, 1, 31));
        }
        clickTool(&w, "SpeedButtonSave");
        // A return to 浏览 is how these tests tell that a save went through; a refused one stays in
        // its editing mode.
        QCOMPARE(w.EditMode, QString("浏览"));
        QCOMPARE(rows("select htnum from BaseEmployee"), QStringList{"12"});
        QCOMPARE(db::toDate(db::scalar("select htedate from BaseEmployee")), QDate(2025, 1, 31));
        clickTool(&w, "SpeedButtonEdit");
        // No Tab this time, so the box is still being edited when 保存 is clicked. Were the end date
        // not moved by the save itself, 6 months would be stored beside the old 2025-01-31 instead
        // of 2024-07-31.
        retype(w.Edt_htnum, "6");
        clickTool(&w, "SpeedButtonSave");
        QCOMPARE(rows("select htnum from BaseEmployee"), QStringList{"6"});
        QCOMPARE(db::toDate(db::scalar("select htedate from BaseEmployee")), QDate(2024, 7, 31));
    }

    // The months as the box shows them once taken, a point or wide digits in them, are the
    // months stored and the months the end date follows. Months that take the end beyond the
    // dates a box holds are refused at 保存 as a figure too large, nothing saved: the end is
    // never clamped to the last day. Months below nought would end the contract before it
    // begins: refused at 保存 as well; nought months ends it the day it begins.
    void contractMonthsAsShown_data()
    {
        QTest::addColumn<QString>("typed");
        // An empty optional stands for a refusal. Nought is a real value here, so it could not
        // serve as the mark for "none".
        QTest::addColumn<std::optional<int>>("months");
        QTest::addColumn<QString>("said");      // the refusal at 保存, when months is none
        // The message quotes the text exactly as it was typed, sign included.
        const auto tooLarge = [](const QString& t) { return "\"" + t + QStringLiteral("\" 数值超出范围,请重新输入！"); };
        const QString below = QStringLiteral("合同期限不能小于0，不能存盘！");
        QTest::newRow("a point after") << "7." << std::optional<int>(7) << "";
        QTest::newRow("wide digits") << QStringLiteral("１８") << std::optional<int>(18) << "";
        QTest::newRow("wide, a point after") << QStringLiteral("７．") << std::optional<int>(7) << "";
        QTest::newRow("plain") << "6" << std::optional<int>(6) << "";
        QTest::newRow("nought") << "0" << std::optional<int>(0) << "";
        QTest::newRow("a million") << "1000000" << std::optional<int>() << tooLarge("1000000");
        // Far below nought as well as out of range, and the range message is the one that comes,
        // so that check goes before the one for negative months.
        QTest::newRow("a million back") << "-1000000" << std::optional<int>() << tooLarge("-1000000");
        // The end would be 2023-01-31, a perfectly good date, so only the rule against months
        // below nought can refuse it.
        QTest::newRow("a year back") << "-12" << std::optional<int>() << below;
        QTest::newRow("a month back") << "-1" << std::optional<int>() << below;
    }
    void contractMonthsAsShown()
    {
        QFETCH(QString, typed);
        QFETCH(std::optional<int>, months);
        QFETCH(QString, said);
        dept("01", "");
        // Set up before anything is typed, so the lists compared below cover the entry as well as
        // the save.
        qrtest::ScriptedAnswerer a;
        TfrmBaseEmployee w;
        QVERIFY(contractFrom20240131(w));
        retype(w.Edt_htnum, typed);
        // Return takes the entry just as Tab does in the test above.
        QTest::keyClick(w.Edt_htnum, Qt::Key_Return);
        // For accepted months the date has moved before 保存 is clicked.
        if (months) QCOMPARE(w.Edt_htedate->date(), QDate(2024, 1, 31).addMonths(*months));
        clickTool(&w, "SpeedButtonSave");
        if (!months) {
            // One message in all: leaving the box says nothing, the refusal comes with the save.
            QCOMPARE(a.texts(), QStringList{said});
            QCOMPARE(count("select count(*) from BaseEmployee"), 0);
            QCOMPARE(w.EditMode, QString("增加"));
            // The card stays in 增加 and the cursor goes back to the months, ready for correction.
            QCOMPARE(w.focusWidget(), w.Edt_htnum);
            return;
        }
        QCOMPARE(a.texts(), QStringList());
        // Stored as plain digits whatever was typed: the wide "７．" becomes 7.
        QCOMPARE(rows("select htnum from BaseEmployee"), QStringList{QString::number(*months)});
        QCOMPARE(db::toDate(db::scalar("select htedate from BaseEmployee")), QDate(2024, 1, 31).addMonths(*months));
    }

    void employeeSaveReloadAndSecondEdit()
    {
        dept("01", "");
        // The certificates A and B and the education code X have to exist before they are typed,
        // since the card looks up their names.
        code("6", "A", "健康证");
        code("6", "B", "暂住证");
        code("2", "X", "大专");
        TfrmBaseEmployee w;
        w.CheckBox1->setChecked(true);
        w.resize(1200, 800);
        w.show();
        w.TreeView1->setCurrentItem(nodeOf(w.TreeView1, "01"));
        clickTool(&w, "SpeedButtonAdd");
        // The first number in an empty table, four digits wide, and the job number starts out the
        // same as the code.
        QCOMPARE(w.Edt_code->text(), QString("0001"));
        QCOMPARE(w.Edt_gh->text(), QString("0001"));
        QCOMPARE(w.Edt_deptno->text(), QString("01"));
        QCOMPARE(w.Edt_deptname->text(), QString("部01"));
        retype(w.Edt_name, "李四");
        retype(w.Edt_xueli, "X");
        QCOMPARE(w.Edt_xlna->text(), QString("大专"));
        // Months first and start date second, the reverse of the contract tests. The end must
        // follow either field: 2024-01-31 plus 14 months is 2025-03-31.
        retype(w.Edt_htnum, "14");
        qrtest::retypeDate(w.Edt_htbdate, "20240131");
        QTest::keyClick(w.Edt_htbdate, Qt::Key_Tab);
        QCOMPARE(w.Edt_htedate->date(), QDate(2025, 3, 31));
        w.Edt_sex->setCurrentIndex(w.Edt_sex->findText("女"));
        typeRecord(w, w.grids.StrGrid4, 0, "byschool", "一中");
        typeRecord(w, w.grids.StrGrid4, 0, "bykx", "理科");
        typeRecord(w, w.grids.AdvStringGrid2, 0, "zj", "A");
        QCOMPARE(w.grids.AdvStringGrid2->text(0, "zjname"), QString("健康证"));
        // The same certificate again, in other case and with blanks: refused and emptied.
        {
            qrtest::ScriptedAnswerer a;
            // Opens an empty second line for the repeated certificate. After the refusal its code
            // is blank, and the save below stores a single certificate.
            w.grids.AdvStringGrid2->setLineCount(2);
            typeRecord(w, w.grids.AdvStringGrid2, 1, "zj", " a ");
            QCOMPARE(a.texts(), QStringList{"该证件已存在,请输入下一条数据"});
            QCOMPARE(w.grids.AdvStringGrid2->text(1, "zj"), QString());
        }
        // The folder is removed when the test ends, so it is declared here and outlasts the save
        // that needs the picture.
        QTemporaryDir dir;
        QVERIFY(w.setPhotoFile(pngFile(dir.path())));
        clickTool(&w, "SpeedButtonSave");
        QCOMPARE(w.EditMode, QString("浏览"));
        // The rest of the row is filled in by the window: static 0 for in service, and the
        // operator's name in man.
        QCOMPARE(rows("select gh,Emp_code,Emp_name,sex,Dept_no,xueli,htnum,static,man from BaseEmployee"),
                 QStringList{"0001|0001|李四|女|01|X|14|0|Admin"});
        QCOMPARE(db::toDate(db::scalar("select htedate from BaseEmployee")), QDate(2025, 3, 31));
        QCOMPARE(rows("select code,byschool,bykx from baseEmployee_edu"), QStringList{"0001|一中|理科"});
        QCOMPARE(rows("select code,zj,zjname from baseEmployee_zj"), QStringList{"0001|A|健康证"});
        // The photo is stored in the database under the name the employee carries.
        const QString photo = db::text(db::scalar("select photo from BaseEmployee"));
        QVERIFY(!photo.isEmpty());
        QImage stored;
        // loadFromData is true only for bytes that decode as an image, so this goes further than
        // asking whether something was stored.
        QVERIFY(stored.loadFromData(hr::emp::photo(photo)));
        QCOMPARE(w.Edt_photo->text(), photo);
        // Reloaded: the record rows carry their keys.
        QVERIFY(!w.grids.StrGrid4->ord(0).isNull());
        QVERIFY(!w.grids.AdvStringGrid2->ord(0).isNull());

        // A second edit adds a certificate, changes the school and empties nothing twice.
        clickTool(&w, "SpeedButtonEdit");
        // The record tables refer to the employee by this code, so it is fixed once the employee
        // is stored.
        QVERIFY(w.Edt_code->isReadOnly());
        typeRecord(w, w.grids.StrGrid4, 0, "byschool", "二中");
        w.grids.AdvStringGrid2->setLineCount(2);
        typeRecord(w, w.grids.AdvStringGrid2, 1, "zj", "B");
        clickTool(&w, "SpeedButtonSave");
        // A single row with the new school: the old one was changed in place, not joined by a
        // second.
        QCOMPARE(rows("select byschool from baseEmployee_edu"), QStringList{"二中"});
        QCOMPARE(rows("select zj from baseEmployee_zj order by zj"), (QStringList{"A", "B"}));
        QCOMPARE(qrtest::logRows("修改", "员工维护", "0001"), 1);
        // A third save without a change writes no row twice.
        clickTool(&w, "SpeedButtonEdit");
        clickTool(&w, "SpeedButtonSave");
        QCOMPARE(count("select count(*) from baseEmployee_zj"), 2);
        QCOMPARE(count("select count(*) from baseEmployee_edu"), 1);
        // Emptying the school deletes the education row.
        clickTool(&w, "SpeedButtonEdit");
        // byschool is the key column of this grid. The line counts as empty without it, even
        // though 理科 still stands beside it.
        typeRecord(w, w.grids.StrGrid4, 0, "byschool", "");
        clickTool(&w, "SpeedButtonSave");
        QCOMPARE(count("select count(*) from baseEmployee_edu"), 0);
        // Three edits that never touched the picture leave the employee's photo name as it was.
        QCOMPARE(photo, db::text(db::scalar("select photo from BaseEmployee")));
    }

    void employeeSaveRefusals_data()
    {
        // The object name of the field to spoil; the test looks it up with findChild.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("job number") << "Edt_gh" << "" << "工号为空，不能存盘！";
        QTest::newRow("code") << "Edt_code" << "" << "员工编号为空，不能存盘！";
        QTest::newRow("name") << "Edt_name" << "" << "员工名称为空，不能存盘！";
        // A department number that does not exist gets the same message as an empty one.
        QTest::newRow("department") << "Edt_deptno" << "99" << "所属部门为空，不能存盘！";
        QTest::newRow("education") << "Edt_xueli" << "ZZ" << "该学历编号不存在，不能存盘！";
        // Codes are unique among all employees, departed ones included, while job numbers are
        // compared only with those in service. So OLD is refused as a code here and accepted as a
        // job number in the last row.
        QTest::newRow("code taken by a departed employee") << "Edt_code" << "OLD" << "员工编号重复，不能存盘！";
        QTest::newRow("job number in service") << "Edt_gh" << "G1" << "工号重复，不能存盘！";
        QTest::newRow("departed job number") << "Edt_gh" << "OLD" << "";
    }
    void employeeSaveRefusals()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        dept("01", "");
        employee("OLD", "01", "1");
        employee("G1", "01");
        TfrmBaseEmployee w;
        QVERIFY(addNewcomer(w));
        auto* e = w.findChild<QLineEdit*>(field);
        // The field is emptied in either case. An empty value stops there, so that the save meets
        // a blank field.
        e->clear();
        if (!value.isEmpty()) retype(e, value);
        qrtest::ScriptedAnswerer a;
        clickTool(&w, "SpeedButtonSave");
        QCOMPARE(a.texts(), message.isEmpty() ? QStringList{} : QStringList{message});
        // Two employees are seeded, so a refused save leaves 2 and an accepted one makes 3.
        QCOMPARE(count("select count(*) from BaseEmployee"), message.isEmpty() ? 3 : 2);
    }

    // The four dates of the card are the program's date boxes: a date typed is kept and stored, a
    // day that does not exist is refused as it is typed and the box keeps what it held.
    void employeeDatesTyped_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("column");
        // Keys come in different shapes, eight digits or parts with dashes, one-digit months among
        // them.
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("stored");   // empty: refused at entry, the box as before
        QTest::newRow("hire date") << "Edt_Rzdate" << "rzDate" << "20240229" << "2024-02-29";
        // The same day as the row above, but 2023 is not a leap year.
        QTest::newRow("hire date, no such day") << "Edt_Rzdate" << "rzDate" << "20230229" << "";
        QTest::newRow("contract start, month 13") << "Edt_htbdate" << "htbdate" << "2024-13" << "";
        QTest::newRow("contract end") << "Edt_htedate" << "htedate" << "2025-4-30" << "2025-04-30";
        QTest::newRow("contract end, April 31") << "Edt_htedate" << "htedate" << "20250431" << "";
        QTest::newRow("birthday") << "Edt_birthday" << "birthday" << "19900203" << "1990-02-03";
        QTest::newRow("birthday, day 32") << "Edt_birthday" << "birthday" << "1990-02-32" << "";
    }
    void employeeDatesTyped()
    {
        QFETCH(QString, field);
        QFETCH(QString, column);
        QFETCH(QString, keys);
        QFETCH(QString, stored);
        dept("01", "");
        TfrmBaseEmployee w;
        QVERIFY(addNewcomer(w));
        auto* box = w.findChild<QDateEdit*>(field);
        QVERIFY(box);
        // Remembered before typing, so that a refused row can be held against what the box really
        // showed.
        const QDate before = box->date();
        qrtest::ScriptedAnswerer a;
        qrtest::retypeDate(box, keys);
        QTest::keyClick(box, Qt::Key_Tab);
        QCOMPARE(a.texts(), stored.isEmpty() ? QStringList{"输入的日期不存在,请重新输入！"} : QStringList{});
        if (stored.isEmpty()) QCOMPARE(box->date(), before);
        // Empties the list, so the check after the save sees only what the save itself says.
        a.clear();
        clickTool(&w, "SpeedButtonSave");
        // A refused date does not block the save, since the box went back to what it held.
        QCOMPARE(a.texts(), QStringList{});
        const QDate saved = db::toDate(db::scalar("select " + column + " from BaseEmployee where Emp_code = 'N1'"));
        // For a refused row the stored value is compared with what the box stands for; otherwise
        // with the date named in the data row.
        const QDate expected = stored.isEmpty() ? criteria::dateOf(box) : QDate::fromString(stored, "yyyy-MM-dd");
        QCOMPARE(saved, expected);
        // Shown back as stored.
        w.ShowItem(db::text(db::scalar("select ord from BaseEmployee where Emp_code = 'N1'")));
        // The employee is read afresh by its ord key before this, so the box is tested against the
        // database and not against the typing.
        QCOMPARE(criteria::dateOf(box), expected);
    }

    // 增加 starts in 员工工号: what the clerk types first is the job number, and the name stays
    // empty until he moves on to it.
    void employeeAddStartsInTheJobNumber()
    {
        dept("01", "");
        employee("G1", "01");
        TfrmBaseEmployee w;
        w.resize(1200, 800);
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.TreeView1->setCurrentItem(nodeOf(w.TreeView1, "01"));
        clickTool(&w, "SpeedButtonAdd");
        // The focus is read only after settle(), once the window has finished reacting to the
        // button.
        qrtest::settle();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.Edt_gh));
        // The keys go to whatever holds the focus, not to a named field, so a wrong starting field
        // would show up as N7 in the wrong place.
        QTest::keyClicks(QApplication::focusWidget(), "N7");
        QCOMPARE(w.Edt_gh->text(), QString("N7"));
        QCOMPARE(w.Edt_name->text(), QString());
        shot(&w, "employee_added");
    }

    void editRenamesTheOperatorButNotTheCashier()
    {
        dept("D1", "");
        dept("D2", "");
        employee("E1", "D1");
        employee("E2", "D1");
        // The two operator accounts differ only in counterno: empty for E1, a till number for E2,
        // which makes E2 the cashier.
        db::execute("insert into dict_employee(Emp_Code,Emp_Name,Dept_No,counterno) values('E1','旧','D1','')");
        db::execute("insert into dict_employee(Emp_Code,Emp_Name,Dept_No,counterno) values('E2','旧','D1','C01')");
        TfrmBaseEmployee w;
        w.show();
        w.TreeView1->setCurrentItem(nodeOf(w.TreeView1, "D1"));
        for (const QString c : {"E1", "E2"}) {
            // Each saved employee leaves D1 and so drops out of the list; the next one is
            // therefore looked up by code and not by row number.
            QVERIFY(w.DBGridEh1->locate("Emp_code", c));
            QCOMPARE(w.Edt_code->text(), c);
            clickTool(&w, "SpeedButtonEdit");
            retype(w.Edt_name, "新" + c);
            retype(w.Edt_deptno, "D2");
            clickTool(&w, "SpeedButtonSave");
        }
        // Admin is in the fresh database already and is left out. E1's account took the new name
        // and department, E2's kept both old values although the employee record changed.
        QCOMPARE(rows("select Emp_Code,Emp_Name,Dept_No from dict_employee where Emp_Code<>'Admin' order by Emp_Code"),
                 (QStringList{"E1|新E1|D2", "E2|旧|D1"}));
        // An employee with an operator account is not deleted.
        QVERIFY(w.DBGridEh1->rowCount() == 0);
        // Both employees now belong to D2, the cashier too, so E1 has to be sought there.
        w.TreeView1->setCurrentItem(nodeOf(w.TreeView1, "D2"));
        QVERIFY(w.DBGridEh1->locate("Emp_code", "E1"));
        qrtest::ScriptedAnswerer a;
        clickTool(&w, "SpeedButtonDelete");
        // The refusal comes at once, without asking for confirmation first.
        QCOMPARE(a.texts(), QStringList{"该记录已生效，无法删除！"});
    }

    // Browsing, the certificate grid takes no Delete or Insert; a certificate removed while
    // editing and then cancelled is back and survives the next save.
    void recordGridsKeepTheirLinesWhileBrowsing()
    {
        dept("01", "");
        employee("E1", "01");
        db::execute("insert into baseEmployee_zj(code,zj,zjname) values('E1','A','健康证'),('E1','B','暂住证')");
        TfrmBaseEmployee w;
        w.resize(1200, 800);
        w.show();
        w.TreeView1->setCurrentItem(nodeOf(w.TreeView1, "01"));
        LineGrid* g = w.grids.AdvStringGrid2;
        w.PageControl1->setCurrentWidget(g);
        QCOMPARE(g->lineCount(), 2);
        // The footer under the name column counts the certificates, and it follows deletions
        // below.
        QCOMPARE(g->footerText("zjname"), QString("2"));
        g->setFocus();
        g->setCurrent(0, "zj");
        QTest::keyClick(g, Qt::Key_Delete);
        QTest::keyClick(g, Qt::Key_Insert);
        // An ordinary letter would open the cell for typing, so it is tried along with the two
        // keys that change the lines.
        QTest::keyClick(g, Qt::Key_X);
        qrtest::settle();
        QVERIFY(!qrtest::gridEditor(g));
        QCOMPARE(g->lineCount(), 2);
        QCOMPARE(g->text(0, "zj"), QString("A"));

        qrtest::ScriptedAnswerer a;
        clickTool(&w, "SpeedButtonEdit");
        g->setFocus();
        g->setCurrent(0, "zj");
        QTest::keyClick(g, Qt::Key_Delete);
        // The same key that did nothing while browsing removes the line now.
        QCOMPARE(g->lineCount(), 1);
        QCOMPARE(g->footerText("zjname"), QString("1"));
        clickTool(&w, "SpeedButtonCancel");
        QCOMPARE(w.EditMode, QString("浏览"));
        QCOMPARE(g->lineCount(), 2);
        // An edit without changes follows the cancelled one. If the removal were still remembered,
        // this save would delete A from the table.
        clickTool(&w, "SpeedButtonEdit");
        clickTool(&w, "SpeedButtonSave");
        QCOMPARE(w.EditMode, QString("浏览"));
        QCOMPARE(rows("select zj from baseEmployee_zj order by zj"), (QStringList{"A", "B"}));
    }

    // With the mouse alone a record list grows: while editing, a click on the last line, once
    // its key column is filled, opens a line under it; a click on an empty last line opens none,
    // and browsing none at all.
    void clickOnTheLastFilledLineOpensTheNext_data()
    {
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("key");
        // The click goes to a cell beside the key, so the line has to open from any column and not
        // just from the key itself.
        QTest::addColumn<QString>("neighbour");
        QTest::newRow("certificates") << "AdvStringGrid2" << "zj" << "Edate";
        QTest::newRow("education") << "StrGrid4" << "byschool" << "bykx";
        QTest::newRow("work history") << "StrGrid3" << "workname" << "drwork";
        QTest::newRow("family") << "strGrid1" << "qxname" << "ch";
    }
    void clickOnTheLastFilledLineOpensTheNext()
    {
        QFETCH(QString, grid);
        QFETCH(QString, key);
        QFETCH(QString, neighbour);
        dept("01", "");
        employee("E1", "01");
        // B is typed into the key column of whichever grid is tested. For the certificates it must
        // be a known code; in the other three it is plain text.
        code("6", "B", "暂住证");
        db::execute("insert into baseEmployee_zj(code,zj,zjname) values('E1','A','健康证')");
        db::execute("insert into baseEmployee_edu(code,byschool) values('E1','一中')");
        db::execute("insert into baseEmployee_work(code,workname) values('E1','一厂')");
        db::execute("insert into baseEmployee_Home(code,qxname) values('E1','王一')");
        TfrmBaseEmployee w;
        w.resize(1200, 800);
        w.show();
        w.TreeView1->setCurrentItem(nodeOf(w.TreeView1, "01"));
        auto* g = w.findChild<LineGrid*>(grid);
        QVERIFY(g);
        w.PageControl1->setCurrentWidget(g);
        // visualRect is in viewport coordinates, so the click is sent to the viewport and not to
        // the grid.
        auto clickAt = [&](int line, const QString& field) {
            const QRect r = g->visualRect(g->model()->index(line, g->columnOf(field)));
            QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
            qrtest::settle();
        };
        QCOMPARE(g->lineCount(), 1);
        // Still browsing: the line is filled and is the last one, yet no second line opens.
        clickAt(0, neighbour);
        QCOMPARE(g->lineCount(), 1);
        clickTool(&w, "SpeedButtonEdit");
        clickAt(0, neighbour);
        QCOMPARE(g->lineCount(), 2);
        // The new line has no key yet, so clicking it again must not pile up empty lines.
        clickAt(1, neighbour);
        QCOMPARE(g->lineCount(), 2);
        typeRecord(w, g, 1, key, "B");
        clickTool(&w, "SpeedButtonSave");
        QCOMPARE(w.EditMode, QString("浏览"));
        const QString table = grid == "AdvStringGrid2" ? "baseEmployee_zj" : grid == "StrGrid4" ? "baseEmployee_edu"
                              : grid == "StrGrid3"   ? "baseEmployee_work" : "baseEmployee_Home";
        // The seeded row and the one typed into the opened line.
        QCOMPARE(count("select count(*) from " + table + " where code = 'E1'"), 2);
    }

    void deleteTakesTheRecordsAlong()
    {
        dept("01", "");
        employee("E1", "01");
        db::execute("insert into baseEmployee_zj(code,zj,zjname) values('E1','A','健康证')");
        db::execute("insert into baseEmployee_Home(code,qxname) values('E1','父亲')");
        TfrmBaseEmployee w;
        w.show();
        w.TreeView1->setCurrentItem(nodeOf(w.TreeView1, "01"));
        QCOMPARE(w.grids.strGrid1->text(0, "qxname"), QString("父亲"));
        qrtest::ScriptedAnswerer a;
        clickTool(&w, "SpeedButtonDelete");
        // The question names the employee by code, whereas the one for departments uses the name.
        QCOMPARE(a.texts(), QStringList{"确定删除“E1”员工吗？"});
        QCOMPARE(count("select count(*) from BaseEmployee"), 0);
        // Two counts cannot be negative, so a sum of 0 means both tables are empty.
        QCOMPARE(count("select count(*) from baseEmployee_zj") + count("select count(*) from baseEmployee_Home"), 0);
        QCOMPARE(qrtest::logRows("删除", "员工维护", "E1"), 1);
    }

    void listHoldsTheBranchInService()
    {
        dept("1", "");
        dept("11", "1");
        dept("111", "11");
        dept("2", "");
        // A, B and C sit one on each level of the branch under 1. D is in another branch and E has
        // left, and these two must be missing from the list.
        employee("A", "1");
        employee("B", "11");
        employee("C", "111");
        employee("D", "2");
        employee("E", "11", "1");
        TfrmBaseEmployee w;
        w.show();
        w.TreeView1->setCurrentItem(nodeOf(w.TreeView1, "1"));
        QCOMPARE(qrtest::columnTexts(w.DBGridEh1, "Emp_code"), (QStringList{"A", "B", "C"}));
        // The first row becomes current by itself and the card shows it.
        QCOMPARE(w.Edt_code->text(), QString("A"));
        w.TreeView1->setCurrentItem(w.TreeView1->topLevelItem(0));
        // The root lists nobody, not everybody, and the card is emptied with it.
        QCOMPARE(w.DBGridEh1->rowCount(), 0);
        QCOMPARE(w.Edt_code->text(), QString());
        qrtest::ScriptedAnswerer a;
        clickTool(&w, "SpeedButtonEdit");
        QCOMPARE(a.texts(), QStringList{"没有选中相应的员工无法修改信息"});
    }

    void certificatesPickedSeveralAtOnce()
    {
        dept("01", "");
        code("6", "A", "健康证");
        code("6", "B", "暂住证");
        code("6", "C", "上岗资格证");
        TfrmBaseEmployee w;
        w.show();
        w.TreeView1->setCurrentItem(nodeOf(w.TreeView1, "01"));
        clickTool(&w, "SpeedButtonAdd");
        // C already stands on the first line, so the third pick below will collide with it.
        typeRecord(w, w.grids.AdvStringGrid2, 0, "zj", "C");
        qrtest::ScriptedAnswerer a;
        // Picks all three rows, then sets Picked and returns Accepted by hand, because no button
        // of the dialog is clicked.
        a.dialogs << [](QDialog* d) {
            auto* c = qobject_cast<TfrmBzjDuoQ*>(d);
            d->show();
            c->grid()->setCurrentRow(0);
            c->addCurrent(false);
            c->grid()->setCurrentRow(1);
            c->addCurrent(false);
            c->grid()->setCurrentRow(2);
            c->addCurrent(false);
            c->Picked = 1;
            return int(QDialog::Accepted);
        };
        // A double-click on the second line's code: A and B are written, C stops the picks.
        w.grids.AdvStringGrid2->setLineCount(2);
        w.PageControl1->setCurrentWidget(w.grids.AdvStringGrid2);
        const QRect r = w.grids.AdvStringGrid2->visualRect(
            w.grids.AdvStringGrid2->model()->index(1, w.grids.AdvStringGrid2->columnOf("zj")));
        // A double-click on the code cell is what opens the chooser for several certificates.
        QTest::mouseDClick(w.grids.AdvStringGrid2->viewport(), Qt::LeftButton, {}, r.center());
        QCOMPARE(a.texts(), QStringList{"证件C与第1行重复"});
        QCOMPARE(w.grids.AdvStringGrid2->text(1, "zj"), QString("A"));
        QCOMPARE(w.grids.AdvStringGrid2->text(2, "zj"), QString("B"));
        QCOMPARE(w.grids.AdvStringGrid2->text(2, "zjname"), QString("暂住证"));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the output of moc for it has to be
// included here, after the class it describes.
QR_TEST_MAIN(TestHrFile)
#include "tst_hrfile.moc"
