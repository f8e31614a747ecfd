/*
 * Drives the operator windows by clicks and typed text and compares the outcome with the table
 * rows, the messages shown and what the operator can then open. init() supplies employees,
 * categories and goods; each test makes the operator accounts it needs, through the maintenance
 * window or by SQL. open() creates a window by class name and returns it shown and laid out. A
 * ScriptedAnswerer must exist before the click that raises a message, and it keeps collecting
 * texts until clear() is called.
 */
#include "admin/DeptOperatorList.h"
#include "admin/Rights.h"
#include "admin/UfrmUser_Oper.h"
#include "admin/UfrmUser_TtnOper.h"
#include "admin/UfrmUser_add.h"
#include "core/WindowRegistry.h"
#include "core/powerCK.h"
#include "platform/db/Password.h"
#include "platform/db/Paths.h"
#include "shell/FrmMainLogic.h"
#include "tests/common/WindowDriver.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QHeaderView>
#include <QToolButton>
#include <QTreeWidget>
#include <memory>

using namespace qrtest;

// The three operator windows driven as a shop owner would, checked against the rows.
class TestOperatorWindows : public QObject {
    Q_OBJECT

    static QString snOf(const QString& caption)
    {
        return db::text(db::scalar("select SN from Modules where Frm_Name=:c", {{"c", caption}}));
    }
    static QString storedHash(const QString& code)
    {
        return db::text(db::scalar("select Emp_Pwd from Dict_Employee where Emp_Code=:c", {{"c", code}}));
    }
    // Gives null if createWindow refuses the class, so tests check the result. open<QWidget>
    // serves where the window's own type is not needed. The fixed size and settle() give the
    // layout time to finish before anything is clicked.
    template <class W>
    static std::unique_ptr<W> open(const QString& cls)
    {
        std::unique_ptr<W> w(qobject_cast<W*>(core::createWindow(cls)));
        if (w) {
            w->resize(1100, 640);
            w->show();
            settle();
        }
        return w;
    }
    static void shoot(QWidget* w, const QString& name)
    {
        // Pictures are taken only if QR_SCREENSHOTS names a folder; the checks run the same
        // without it.
        const QString dir = qEnvironmentVariable("QR_SCREENSHOTS");
        if (dir.isEmpty()) return;
        QDir().mkpath(dir);
        w->grab().save(QDir(dir).filePath(name + ".png"));
    }
    // Returns void because a failing QVERIFY2 leaves with a plain return. Setting the state also
    // fires the tree's change signal, as a click would.
    static void tickNode(QTreeWidget* t, const QString& code)
    {
        QTreeWidgetItem* n = nodeOf(t, code);
        QVERIFY2(n, qPrintable(code));
        n->setCheckState(0, Qt::Checked);   // the box as a click leaves it
    }
    // Column 2 holds the SN. Cells without an item are skipped, and -1 means the entry is not in
    // the grid.
    static int rowOf(QTableWidget* g, const QString& sn)
    {
        for (int r = 0; r < g->rowCount(); ++r)
            if (g->item(r, 2) && g->item(r, 2)->text() == sn) return r;
        return -1;
    }
    // Adds an operator from an employee in the maintenance window, as typed at the desk.
    static void addOperator(TfrmUser_add* w, const QString& code, const QString& password)
    {
        clickTool(w, "SpeedButtonAdd");
        QVERIFY(w->DBEdit1->isEnabled());
        w->DBEdit1->setCurrentIndex(w->DBEdit1->findText(code));
        // For a code that is not offered findText gives -1 and the box is left without a choice;
        // this stops before such a record is saved.
        QCOMPARE(w->DBEdit1->currentText(), code);
        retype(w->Edt_pwd, password);
        clickTool(w, "SpeedButtonSave");
    }

private slots:
    void init()
    {
        freshDatabaseAsAdmin();
        db::execute("insert into baseDept(Dept_no,Dept_Name,Parentid) values('D1','门店部','')");
        for (const char* e : {"0002", "0003"})
            db::execute("insert into BaseEmployee(Emp_code,Emp_name,Dept_no,static) values(:c,:n,'D1','0')",
                        {{"c", QString(e)}, {"n", QStringLiteral("店员") + e}});
        db::execute("insert into BaseEmployee(Emp_code,Emp_name,Dept_no,static) values('0009','离职','D1','1')");
        for (const char* c : {"01", "02"})
            db::execute("insert into baseMats_lb(codeno,codename,parentid) values(:c,:c,'')", {{"c", QString(c)}});
        // One article in each category, so the goods that come back tell which categories a filter
        // let through.
        db::execute("insert into BaseMats(Matno,Matname,xiaolb) values('G1','饮料一','01'),('G2','食品二','02')");
    }

    void maintenanceKeepsPasswordsHidden()
    {
        ScriptedAnswerer a;   // every question answered "yes"
        auto w = open<TfrmUser_add>("TfrmUser_add");
        QVERIFY(w);
        clickTool(w.get(), "SpeedButtonAdd");
        // Active employees without an account; the departed one is not offered.
        QCOMPARE(w->DBEdit1->count(), 2);
        QCOMPARE(w->DBEdit1->findText("0009"), -1);
        clickTool(w.get(), "SpeedButtonCancel");
        addOperator(w.get(), "0002", "pw2");
        QVERIFY(pwd::verify(storedHash("0002"), "pw2"));
        // Only a code and a password were entered, so the department and the name must come from
        // the employee record.
        QCOMPARE(db::text(db::scalar("select Dept_No from Dict_Employee where Emp_Code='0002'")), QString("D1"));
        QCOMPARE(w->DBEdit2->text(), QStringLiteral("店员0002"));
        QVERIFY(w->Edt_pwd->text().isEmpty());   // no stored password is shown

        // An edit with an empty box keeps the password; the stop box is saved.
        clickTool(w.get(), "SpeedButtonEdit");
        QVERIFY(w->Edt_pwd->text().isEmpty());
        w->Ckb_static->setChecked(true);
        clickTool(w.get(), "SpeedButtonSave");
        QVERIFY(pwd::verify(storedHash("0002"), "pw2"));
        QCOMPARE(db::text(db::scalar("select static from Dict_Employee where Emp_Code='0002'")), QString("1"));

        // 初始: the reset password, its message and log row; the box stays empty.
        a.clear();
        clickTool(w.get(), "ToolButtonInit");
        QCOMPARE(a.texts(), QStringList{"初始化成功！"});
        QVERIFY(pwd::verify(storedHash("0002"), "123"));
        QVERIFY(w->Edt_pwd->text().isEmpty());
        QCOMPARE(logRows("初始密码", "操作员维护", "0002"), 1);

        // Leaving while editing is refused.
        clickTool(w.get(), "SpeedButtonEdit");
        a.clear();
        // close() returns false when the window refuses. The edit is then ended by Cancel, since
        // the deletes below need the window out of its edit state.
        QVERIFY(!w->close());
        QCOMPARE(a.texts(), QStringList{"您还没保存，不能退出！"});
        a.answers << ui::Answer::Yes;
        clickTool(w.get(), "SpeedButtonCancel");

        // Admin is never deleted, nothing is asked.
        auto* list = w->findChild<ResultGrid*>("DBGridEh1");
        // Delete acts on the current row of the list, so the operator has to be located first.
        list->locate("Emp_Code", "Admin");
        a.clear();
        clickTool(w.get(), "SpeedButtonDelete");
        QVERIFY(a.texts().isEmpty());
        QVERIFY(db::exists("select 1 from Dict_Employee where Emp_Code='Admin'"));

        // A delete takes the scope rows along.
        db::execute("insert into Oper_matlb(syscode,Emp_Code,LbNO) values('1','0002','01')");
        list->locate("Emp_Code", "0002");
        a.answers << ui::Answer::Yes;
        clickTool(w.get(), "SpeedButtonDelete");
        QVERIFY(!db::exists("select 1 from Dict_Employee where Emp_Code='0002'"));
        QVERIFY(!db::exists("select 1 from Oper_matlb where Emp_Code='0002'"));
    }

    // A new shop: Admin makes 0002 from an employee, grants two entries and one category and
    // takes 删除 from one entry; 0002 then works with exactly that.
    void aNewOperatorGetsExactlyWhatWasGranted()
    {
        const QString fee = snOf("费用维护"), remark = snOf("备注说明");
        {
            // Each window lives in a block of its own and is gone before the next one opens, so
            // the next must read its state from the database.
            auto w = open<TfrmUser_add>("TfrmUser_add");
            addOperator(w.get(), "0002", "pw2");
            shoot(w.get(), "TfrmUser_add");
        }
        {
            auto w = open<TfrmUser_Oper>("TfrmUser_Oper");
            QVERIFY(w);
            clickNode(w->operators->TreeView1, "D1");
            // A click on a department lists its operators and makes the first one current.
            QCOMPARE(w->operators->currentOperator(), QString("0002"));
            tickNode(w->fcTreeView1, fee);
            tickNode(w->fcTreeView1, remark);
            tickNode(w->TreeView_kf, "01");
            // Two ticked entries leave their group half ticked, because others in it are not
            // ticked.
            QCOMPARE(nodeOf(w->fcTreeView1, fee)->parent()->checkState(0), Qt::PartiallyChecked);
            ScriptedAnswerer a;
            QTest::mouseClick(w->BitBtnSave, Qt::LeftButton);
            QCOMPARE(a.texts(), QStringList{"保存成功!！"});
            a.clear();
            QTest::mouseClick(w->BitBtnSave, Qt::LeftButton);   // again: nothing to save
            QCOMPARE(a.texts(), QStringList{admin::rights::NothingChanged});
            w->PageControl1->setCurrentIndex(0);
            w->fcTreeView1->expandAll();
            shoot(w.get(), "TfrmUser_Oper");
        }
        // One row for each ticked entry; the half-ticked group above them gets none.
        QCOMPARE(db::scalar("select count(*) from Operator where Emp_Code='0002'").toInt(), 2);
        {
            auto w = open<TfrmUser_TtnOper>("TfrmUser_TtnOper");
            QVERIFY(w);
            clickNode(w->operators->TreeView1, "D1");
            QCOMPARE(w->stringGrid1->rowCount(), 2);
            const int row = rowOf(w->stringGrid1, fee);
            QCOMPARE(w->stringGrid1->item(row, 6)->text(), QString("√"));
            // Column 6 shows DelNO, which the entry received by default. The first double click
            // clears it; the second lands on a name and must not put it back.
            doubleClick(w->stringGrid1, w->stringGrid1->model()->index(row, 6));
            doubleClick(w->stringGrid1, w->stringGrid1->model()->index(row, 3));   // a name: no tick
            QVERIFY(w->stringGrid1->item(row, 6)->text().isEmpty());
            ScriptedAnswerer a;
            QTest::mouseClick(w->BitBtnSave, Qt::LeftButton);
            QCOMPARE(a.texts(), QStringList{"保存成功!！"});
            // At 1366 x 768 every visible title of the rights grid shows whole.
            w->resize(1366, 700);
            // The new size reaches the columns through events, so these are processed before the
            // widths are measured.
            QCoreApplication::processEvents();
            const QHeaderView* head = w->stringGrid1->horizontalHeader();
            const QFontMetrics fm(head->font());
            for (int c = 0; c < w->stringGrid1->columnCount(); ++c) {
                if (w->stringGrid1->isColumnHidden(c)) continue;
                const QString title = w->stringGrid1->horizontalHeaderItem(c)->text();
                QVERIFY2(head->sectionSize(c) >= fm.horizontalAdvance(title) + 8, qPrintable(title));
            }
            shoot(w.get(), "TfrmUser_TtnOper");
        }

        loginAs("0002");
        QVERIFY(pwd::verify(core::session().CurrUser.Emp_Pwd, "pw2"));
        // The menu: the two entries under their group and folder, nothing else.
        const QList<shell::MenuNode> menu = shell::loadMenu("0002");
        // One group with one folder: the menu keeps only the branches that lead to a granted
        // entry.
        QCOMPARE(menu.size(), 1);
        QCOMPARE(menu[0].children.size(), 1);
        QStringList entries;
        for (const shell::MenuNode& n : menu[0].children[0].children) entries << n.caption;
        QCOMPARE(entries, QStringList({"费用维护", "备注说明"}));
        auto feeWindow = open<QWidget>("TfrmBaseFy");
        QVERIFY(feeWindow);
        QVERIFY(!feeWindow->findChild<QToolButton*>("SpeedButtonDelete")->isEnabled());
        QVERIFY(feeWindow->findChild<QToolButton*>("SpeedButtonAdd")->isEnabled());
        auto remarkWindow = open<QWidget>("TfrmBaseRemark");
        QVERIFY(remarkWindow);
        QVERIFY(remarkWindow->findChild<QToolButton*>("SpeedButtonDelete")->isEnabled());
        // createWindow refuses these by itself, so a missing menu entry is not the only thing that
        // keeps them shut.
        for (const char* refused : {"TfrmBaseJies", "TfrmUser_add", "TfrmStore"})
            QVERIFY2(!core::createWindow(refused), refused);

        // The condition comes with its own parameters, and both must go into the query. Category
        // 01 was granted and 02 was not, so G1 is found and G2 is not.
        const SqlFragment scope = GetDataPower("matlb", "a.xiaolb");
        QStringList goods;
        for (const QSqlRecord& r : db::records("select Matno from BaseMats a where " + scope.condition(), scope.params))
            goods << r.value(0).toString();
        QCOMPARE(goods, QStringList{"G1"});
    }

    // The button-rights grid: defaults, copy and paste, the keys.
    void buttonRightsGrid()
    {
        for (const char* e : {"0002", "0003"})
            db::execute("insert into Dict_Employee(Emp_Code,Emp_Name,Dept_No,static,counterno) values(:c,:c,'D1','0','')",
                        {{"c", QString(e)}});
        const QString fee = snOf("费用维护"), remark = snOf("备注说明");
        loginAs("Admin");
        // Done as Admin, so nothing is cut. The save creates the Operator rows with default
        // rights, which the update below then changes.
        admin::rights::saveScope("0002", {.menu = {fee, remark}});
        admin::rights::saveScope("0003", {.menu = {fee}});
        // AddNo off and TallyNo on are both the opposite of the defaults, so pasted values cannot
        // be mistaken for those 0003 already has.
        db::execute("update Operator set AddNo='0', TallyNo='1' where Emp_Code='0002' and SN=:s", {{"s", fee}});

        auto w = open<TfrmUser_TtnOper>("TfrmUser_TtnOper");
        clickNode(w->operators->TreeView1, "D1");
        QCOMPARE(w->operators->currentOperator(), QString("0002"));
        w->operators->copyAction->trigger();
        // A copy waits for its paste: the action stays off until pasteAction has run.
        QVERIFY(!w->operators->copyAction->isEnabled());
        w->operators->DBGridEh1->setCurrentRow(1);   // 0003
        w->operators->pasteAction->trigger();
        QVERIFY(w->operators->copyAction->isEnabled());
        QCOMPARE(w->stringGrid1->rowCount(), 1);    // entries 0003 lacks are not added
        QVERIFY(w->stringGrid1->item(0, 4)->text().isEmpty());          // 增加 from 0002
        // Grid columns do not follow the rights string at a fixed distance: AddNo, character 0, is
        // in column 4, but TallyNo, character 10, is in column 10.
        QCOMPARE(w->stringGrid1->item(0, 10)->text(), QString("√"));    // 记账 from 0002
        ScriptedAnswerer a;
        QTest::mouseClick(w->BitBtnSave, Qt::LeftButton);
        // The two columns are joined in SQL, so 01 means AddNo '0' and TallyNo '1'.
        QCOMPARE(db::text(db::scalar("select AddNo||TallyNo from Operator where Emp_Code='0003'")), QString("01"));

        // The button puts the defaults into the grid; the click on save that follows carries them
        // to the table, where loadButtons finds them.
        QTest::mouseClick(w->BitBtnDefault, Qt::LeftButton);
        QCOMPARE(w->stringGrid1->item(0, 4)->text(), QString("√"));
        QVERIFY(w->stringGrid1->item(0, 10)->text().isEmpty());
        QTest::mouseClick(w->BitBtnSave, Qt::LeftButton);
        QCOMPARE(admin::rights::loadButtons("0003")[0].rights, admin::rights::defaultRights(core::session().SwitchStr));

        QCOMPARE(w->statusText(), QString("注：F2切换回车方向,当前方向为：向右"));
        QTest::keyClick(w->stringGrid1, Qt::Key_F2);
        QCOMPARE(w->statusText(), QString("注：F2切换回车方向,当前方向为：向下"));
    }

    // The rights grid opens with the widths saved for it; the four columns that are never shown
    // stay hidden whatever was saved for them.
    void buttonRightsGridRestoresItsWidths()
    {
        QStringList widths;
        // Each column gets a different width, 90 + c, so column 10 gets 100; column 3 gets 211.
        // Widths applied one column off would therefore show.
        for (int c = 0; c < 18; ++c) widths << QString::number(c == 3 ? 211 : 90 + c);
        QFile ini(paths::inBin("Gridswidth.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(("[TFRMUSER_TTNOPER]\nColcount=18\nColwidths=" + widths.join(',') + "\n").toUtf8());
        // Closing writes out the buffered text, so the file is complete before the window reads
        // it.
        ini.close();
        auto w = open<TfrmUser_TtnOper>("TfrmUser_TtnOper");
        QVERIFY(w);
        QCOMPARE(w->stringGrid1->columnWidth(3), 211);
        QCOMPARE(w->stringGrid1->columnWidth(10), 100);
        // The saved widths for these were 90, 103, 104 and 105, none of them zero, and still must
        // not bring the columns back.
        for (int c : {0, 13, 14, 15}) QVERIFY2(w->stringGrid1->isColumnHidden(c), qPrintable(QString::number(c)));
    }

    // An operator other than Admin sees his own department and cannot hand out more than he has.
    void aDepartmentHeadGrantsOnlyWhatHeHolds()
    {
        db::execute("insert into baseDept(Dept_no,Dept_Name,Parentid) values('D2','仓库部','')");
        // Only the first element names std::pair: the list takes its type from that one, and the
        // other braces are converted to it.
        for (const auto& [e, d] : {std::pair{"0002", "D1"}, {"0003", "D1"}, {"0004", "D2"}})
            db::execute("insert into Dict_Employee(Emp_Code,Emp_Name,Dept_No,static,counterno) values(:c,:c,:d,'0','')",
                        {{"c", QString(e)}, {"d", QString(d)}});
        const QString oper = snOf("操作员权限"), fee = snOf("费用维护"), remark = snOf("备注说明");
        // Saved while Admin is logged in. The first entry lets 0002 open the rights window at all;
        // fee and category 01 are what he can pass on.
        admin::rights::saveScope("0002", {.menu = {oper, fee}, .categories = {"01"}});
        loginAs("0002");
        auto w = open<TfrmUser_Oper>("TfrmUser_Oper");
        QVERIFY(w);
        QTreeWidgetItem* root = w->operators->TreeView1->topLevelItem(0);
        // D2 exists and has an operator, yet it is not in the tree.
        QCOMPARE(root->childCount(), 1);
        QCOMPARE(NodeCode(root->child(0)), QString("D1"));
        QVERIFY(nodeOf(w->fcTreeView1, remark)->isDisabled());
        QVERIFY(!nodeOf(w->fcTreeView1, fee)->isDisabled());
        QVERIFY(nodeOf(w->TreeView_kf, "02")->isDisabled());

        clickNode(w->operators->TreeView1, "D1");
        ScriptedAnswerer a;
        // The click on D1 made the first operator current, and that is 0002.
        QTest::mouseClick(w->BitBtnSave, Qt::LeftButton);   // himself
        QCOMPARE(a.texts(), QStringList{admin::rights::NotYours});
        w->operators->DBGridEh1->locate("emp_code", "0003");
        tickNode(w->fcTreeView1, fee);
        // Set from code, because a disabled node cannot be ticked by a click. The save must check
        // the rights again and not rely on the tree.
        nodeOf(w->TreeView_kf, "02")->setCheckState(0, Qt::Checked);
        a.clear();
        QTest::mouseClick(w->BitBtnSave, Qt::LeftButton);
        // The message is the usual one although category 02 was left out: what the granter does
        // not hold is dropped without a word, and fee is still saved.
        QCOMPARE(a.texts(), QStringList{"保存成功!！"});
        QCOMPARE(admin::rights::loadScope("0003").menu, QStringList{fee});
        QVERIFY(admin::rights::loadScope("0003").categories.isEmpty());
    }
};

QR_TEST_MAIN(TestOperatorWindows)
#include "tst_operatorwindows.moc"
