/*
 * Drives the operator and employee chooser and the operation-log query window through their real
 * widgets against a test database. Each test starts from a fresh database, one shared staff
 * fixture and a blank session user, so expected lists can be literals. Modal dialogs are answered
 * by callbacks queued beforehand: a callback gets the dialog, works its controls and returns the
 * result, so it must be queued before the action that opens the dialog. Tests of the log's
 * contents write entries first, then set criteria, run the query and compare grid rows.
 */
#include "tests/common/TestHarness.h"
#include "tests/common/WindowDriver.h"
#include "platform/office/ExcelExport.h"
#include "platform/office/XlsxReader.h"
#include "platform/ui/ResultGrid.h"
#include "core/OperLog.h"
#include "core/UMyUtils.h"
#include "admin/UfrmBUserQ.h"
#include "admin/UfrmTLogoperQ.h"
#include "core/WindowRegistry.h"
#include <QDateEdit>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Departments 001 (with 00101 below it) and 002; employees in and out of service; accounts
// besides Admin: a cashier and a disabled operator.
void staff()
{
    // An empty third value makes a department top level. The chooser puts its own root node above
    // these, so 00101 ends up on the third level of the tree.
    const QList<QStringList> depts{{"001", "总部", ""}, {"00101", "财务部", "001"}, {"002", "门店", ""}};
    for (const auto& d : depts)
        db::execute("insert into baseDept(Dept_no,Dept_Name,Parentid) values(:c,:n,:p)",
                    {{"c", d[0]}, {"n", d[1]}, {"p", d[2]}});
    // The values are code, name, job number, department and static. static 1 marks E02 as
    // departed, so department 002 shows only E04 unless departed employees are asked for.
    const QList<QStringList> emps{{"E01", "张三", "G01", "00101", "0"},
                                  {"E02", "李四", "", "002", "1"},
                                  {"E03", "王五", "G03", "001", "0"},
                                  {"E04", "赵六", "", "002", "0"}};
    for (const auto& e : emps)
        db::execute("insert into BaseEmployee(Emp_code,Emp_name,gh,Dept_no,static) values(:c,:n,:g,:d,:s)",
                    {{"c", e[0]}, {"n", e[1]}, {"g", e[2]}, {"d", e[3]}, {"s", e[4]}});
    // Admin is not inserted because the fresh database already holds it; that is why two inserts
    // here give three operators in the chooser.
    const QList<QStringList> accounts{{"U01", "收银员甲", "002", "0", "S01"}, {"U02", "停用员", "001", "1", ""}};
    for (const auto& a : accounts)
        db::execute("insert into dict_employee(Emp_Code,Emp_Name,Dept_No,static,counterno) values(:c,:n,:d,:s,:k)",
                    {{"c", a[0]}, {"n", a[1]}, {"d", a[2]}, {"s", a[3]}, {"k", a[4]}});
}

// Reads one column of the chooser's grid in display order, so a comparison checks sorting as well
// as filtering. Operator and employee lists both expose Emp_code, which lets one helper serve both
// modes.
QStringList codes(QWidget* chooser, const QString& field = "Emp_code")
{
    auto* grid = chooser->findChild<ResultGrid*>("wwDBGrid1");
    QStringList l;
    for (int r = 0; r < grid->rowCount(); ++r) l << db::text(grid->value(r, field));
    return l;
}

// Searches every level for the exact caption, brackets included. value(0) yields a null pointer
// when nothing matches, where indexing an empty list would be invalid.
QTreeWidgetItem* node(QTreeWidget* tree, const QString& text)
{
    const auto hits = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return hits.value(0);
}

}

// The private slots are the tests. Qt Test calls init before each test function and again before
// each data row, so no row sees what another one wrote.
class TestOperQ : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qrtest::freshDatabase();
        staff();
        // The session outlives a single test; without this the user of an earlier login would
        // still be current in the next one.
        core::session().CurrUser = {};
    }

    // What a caller reads after the chooser: the operator code, the employee code or the job
    // number, by mode; filters, the department tree and the departed employees.
    void chooserReturnsTheCodeOfItsMode_data()
    {
        // mode and all configure the chooser, typed goes into a filter box, listed is the expected
        // grid content and read is the code handed back.
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("all");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("read");
        QTest::newRow("operators, cashier and disabled too") << "" << "" << "" << QStringList{"Admin", "U01", "U02"} << "Admin";
        // Lower-case u0 finds U01 and U02, so the filter ignores case. Nobody moves the selection,
        // so the first listed row is the one returned.
        QTest::newRow("operator by code filter") << "" << "" << "u0" << QStringList{"U01", "U02"} << "U01";
        QTest::newRow("employees in service") << "employee" << "" << "" << QStringList{"E01", "E03", "E04"} << "E01";
        // The upper-case mode must work like the lower-case one; all = 1 brings in E02, whose
        // static is 1.
        QTest::newRow("also departed") << "EMPLOYEE" << "1" << "" << QStringList{"E01", "E02", "E03", "E04"} << "E01";
        // The filter matches inside the job number: 3 is found in G03 but not in G01. The answer
        // is then the job number G03, not the employee code E03.
        QTest::newRow("job number") << "employee_gh" << "" << "3" << QStringList{"E03"} << "G03";
        QTest::newRow("apostrophe is just text") << "employee" << "" << "O'B" << QStringList{} << "";
    }
    void chooserReturnsTheCodeOfItsMode()
    {
        QFETCH(QString, mode);
        QFETCH(QString, all);
        QFETCH(QString, typed);
        QFETCH(QStringList, listed);
        QFETCH(QString, read);
        qrtest::ScriptedAnswerer answers;
        QStringList seen;
        QString caption;
        answers.dialogs << [&](QDialog* d) {
            d->show();
            caption = d->windowTitle();
            auto* code = d->findChild<QLineEdit*>("Edtcode");
            auto* gh = d->findChild<QLineEdit*>("Edtgh");
            // Only the job number mode types into Edtgh; the other modes filter by code. Without a
            // filter text neither box is touched.
            if (!typed.isEmpty()) qrtest::typeInto(mode.endsWith("_gh") ? gh : code, typed);
            seen = codes(d);
            QTest::mouseClick(d->findChild<QPushButton*>("BitBtn5"), Qt::LeftButton);
            return d->result();
        };
        TfrmBUserQ chooser;
        chooser.ChooseMode = mode;
        chooser.AllEmployees = all;
        QCOMPARE(ui::execDialog(&chooser), int(QDialog::Accepted));
        // The checks stand outside the callback because a failing QCOMPARE executes a plain
        // return, which does not compile in a lambda that returns int.
        QCOMPARE(seen, listed);
        QCOMPARE(caption, mode.isEmpty() ? QString("操作员选择") : QString("员工选择"));
        // This holds for the apostrophe row too: confirming an empty list still counts as picked,
        // only with an empty code.
        QCOMPARE(chooser.Picked, quint8(1));
        QCOMPARE(chooser.Edit1->text(), read);
        QCOMPARE(chooser.pickedCode(), read);
        QVERIFY(answers.shown.isEmpty());
    }

    void chooserDepartmentTreeAndCancel()
    {
        qrtest::ScriptedAnswerer answers;
        answers.dialogs << [&](QDialog* d) {
            d->show();
            auto* tree = d->findChild<QTreeWidget*>("TreeView1");
            auto* grid = d->findChild<ResultGrid*>("wwDBGrid1");
            // Three levels, fully expanded.
            QTreeWidgetItem* fin = node(tree, "[00101]财务部");
            // Each failed step returns its own negative number. Rejected is 0, so the comparison
            // after execDialog fails and its actual value tells which step went wrong.
            if (!fin || !fin->parent()->isExpanded()) return -1;
            // Emitting the signal directly reaches the handler without having to work out where
            // the item is on screen.
            tree->itemClicked(node(tree, "[002]门店"), 0);
            if (codes(d) != QStringList{"E04"}) return -2;
            tree->itemClicked(tree->topLevelItem(0), 0);     // the root matches no department
            if (grid->rowCount() != 0) return -3;
            d->findChild<QLineEdit*>("Edtname")->setText("赵");
            if (codes(d) != QStringList{"E04"}) return -4;   // typing lists every department again
            d->findChild<QLineEdit*>("Edtname")->clear();
            // With the name filter empty again three employees are listed, so row 1 exists. Escape
            // must leave Picked at 0 although a row is current.
            grid->setCurrentRow(1);
            QTest::keyClick(grid, Qt::Key_Escape);
            return d->result();
        };
        TfrmBUserQ chooser;
        chooser.ChooseMode = "employee";
        QCOMPARE(ui::execDialog(&chooser), int(QDialog::Rejected));
        QCOMPARE(chooser.Picked, quint8(0));
        QCOMPARE(chooser.pickedCode(), QString());
    }

    // Without a mode the operators are listed as Admin, U01, U02, so row 1 is U01. Return in the
    // grid has to accept the dialog just as the button does.
    void chooserEnterPicksTheCurrentRow()
    {
        qrtest::ScriptedAnswerer answers;
        answers.dialogs << [&](QDialog* d) {
            d->show();
            auto* grid = d->findChild<ResultGrid*>("wwDBGrid1");
            grid->setCurrentRow(1);
            QTest::keyClick(grid, Qt::Key_Return);
            return d->result();
        };
        TfrmBUserQ chooser;
        ui::execDialog(&chooser);
        QCOMPARE(chooser.pickedCode(), QString("U01"));
    }

    // The query lists base-data rows (no maker) and document rows, newest first; the operator
    // criterion is the document's maker, not who changed it; the number criterion its lsh.
    void logQueryCriteria()
    {
        qrtest::loginAs("Admin", QStringLiteral("管理员"));
        // The blanks around the number are deliberate: the grid is expected to show 0001, so the
        // stored number is trimmed.
        db::runInTransaction({operlog::record("修改", "商品维护", " 0001 ")});
        qrtest::loginAs("U02", QStringLiteral("停用员"));
        // Logged in as U02 but made by U01, so operator and maker differ and the criterion can be
        // shown to follow the maker.
        db::runInTransaction({operlog::document("删除", "商品入库单", "RK0001", "U01", "2026-01-05", "2026-01-04")});
        db::runInTransaction({operlog::document("修改", "商品入库单", "RK0002", "NOBODY", "2026-01-06", "2026-01-06")});

        TfrmTLogoperQ w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        FIND(ResultGrid, grid, &w, "DBGridEh2");
        FIND(QToolButton, query, &w, "BtnQuery");
        FIND(QToolButton, clear, &w, "BtnClear");
        FIND(QLineEdit, man, &w, "Edtman");
        FIND(QLineEdit, manName, &w, "Edtman_name");
        FIND(QLineEdit, lsh, &w, "Edt_lsh");
        FIND(QComboBox, oper, &w, "wwCB_oper");
        FIND(QDateEdit, from, &w, "DTPorderdate");
        FIND(QDateEdit, to, &w, "DTPorderDate2");

        // Joins number and operation of each row, so one comparison covers content, order and row
        // count. It reads the grid afresh on each call.
        auto listed = [&] {
            QStringList l;
            for (int r = 0; r < grid->rowCount(); ++r)
                l << db::text(grid->value(r, "lsh")) + "/" + db::text(grid->value(r, "Oper"));
            return l;
        };
        QCOMPARE(oper->count(), 3);   // the empty entry, 修改, 删除

        QTest::mouseClick(query, Qt::LeftButton);
        QCOMPARE(listed(), (QStringList{"RK0002/修改", "RK0001/删除", "0001/修改"}));
        QCOMPARE(db::text(grid->value(2, "Emp_name")), QString("管理员"));
        QCOMPARE(db::text(grid->value(2, "Formname")), QString("商品维护"));
        QCOMPARE(db::text(grid->value(1, "Manname")), QString("收银员甲"));
        QCOMPARE(db::text(grid->value(0, "Manname")), QString());   // a maker without account
        QVERIFY(grid->footerText(0).contains("3"));

        // The lower-case code is resolved to the account's name while typing, even though that
        // account is disabled.
        qrtest::typeInto(man, "u02");
        QCOMPARE(manName->text(), QString("停用员"));
        QTest::mouseClick(query, Qt::LeftButton);
        QCOMPARE(listed(), QStringList());      // U02 changed both documents and made neither
        qrtest::retype(man, "u01");
        QCOMPARE(manName->text(), QString("收银员甲"));
        QTest::mouseClick(query, Qt::LeftButton);
        QCOMPARE(listed(), QStringList{"RK0001/删除"});   // made by U01, changed by U02

        // The maker criterion u01 is still set, so both criteria apply together. Return in the
        // number field runs the query without the button.
        qrtest::typeInto(lsh, "rk0001");
        QTest::keyClick(lsh, Qt::Key_Return);
        QCOMPARE(listed(), QStringList{"RK0001/删除"});

        QTest::mouseClick(clear, Qt::LeftButton);
        QCOMPARE(man->text(), QString());
        QCOMPARE(manName->text(), QString());
        // 0001 can only come back if the clear button also emptied the number field and the maker,
        // since that row has no maker.
        oper->setCurrentText("修改");
        QTest::mouseClick(query, Qt::LeftButton);
        QCOMPARE(listed(), (QStringList{"RK0002/修改", "0001/修改"}));

        QTest::mouseClick(clear, Qt::LeftButton);
        const QDate today = db::serverNow().date();
        // The entries were logged moments ago, so finding them with both dates on today shows that
        // the end date counts as a whole day. Three rows also show that the operation filter was
        // cleared.
        from->setDate(today);
        to->setDate(today);
        QTest::mouseClick(query, Qt::LeftButton);
        QCOMPARE(grid->rowCount(), 3);
        from->setDate(today.addDays(1));
        QTest::mouseClick(query, Qt::LeftButton);
        QCOMPARE(grid->rowCount(), 0);   // from after to
    }

    // Puts an apostrophe into both the maker and the number, when the entry is written and when it
    // is searched for. The query must find the row without showing a message.
    void logQueryMakerOperatorAndApostrophe()
    {
        qrtest::loginAs("O'Neil", QStringLiteral("奥"));
        db::runInTransaction({operlog::document("删除", "备注维护", "A'1", "O'Neil", "2026-01-05", "2026-01-04")});
        TfrmTLogoperQ w;
        w.show();
        FIND(ResultGrid, grid, &w, "DBGridEh2");
        FIND(QLineEdit, man, &w, "Edtman");
        FIND(QLineEdit, lsh, &w, "Edt_lsh");
        FIND(QLineEdit, form, &w, "Edtfrmname");
        // Created before the query so that a message box would be recorded in shown instead of
        // blocking the test.
        qrtest::ScriptedAnswerer answers;
        man->setText("O'Neil");
        lsh->setText("A'1");
        form->setText("备注维护");
        QTest::keyClick(form, Qt::Key_Return);
        QVERIFY2(answers.shown.isEmpty(), qPrintable(answers.lastText()));
        QCOMPARE(grid->rowCount(), 1);
    }

    // A double click on the operator field opens the chooser. Two answers are queued because the
    // field is double-clicked twice, first to pick and then to cancel.
    void operatorFieldUsesTheChooser()
    {
        TfrmTLogoperQ w;
        w.show();
        FIND(QLineEdit, man, &w, "Edtman");
        FIND(QLineEdit, manName, &w, "Edtman_name");
        qrtest::ScriptedAnswerer answers;
        answers.dialogs << [](QDialog* d) {
            d->show();
            auto* grid = d->findChild<ResultGrid*>("wwDBGrid1");
            // Rows are Admin, U01, U02, so row 2 is U02; the window must then fill in the matching
            // name by itself.
            grid->setCurrentRow(2);
            QTest::mouseClick(d->findChild<QPushButton*>("BitBtn5"), Qt::LeftButton);
            return d->result();
        };
        answers.dialogs << [](QDialog* d) { return int(QDialog::Rejected); };
        QTest::mouseDClick(man, Qt::LeftButton);
        QCOMPARE(answers.dialogTitles.value(0), QString("操作员选择"));
        QCOMPARE(man->text(), QString("U02"));
        QCOMPARE(manName->text(), QString("停用员"));
        QTest::mouseDClick(man, Qt::LeftButton);   // cancelled: the field keeps its code
        QCOMPARE(man->text(), QString("U02"));
    }

    void exportOnlyAfterAQuery()
    {
        qrtest::loginAs("Admin", QStringLiteral("管理员"));
        db::runInTransaction({operlog::record("修改", "商品维护", "0007")});
        QStringList opened;
        // Takes the place of opening the exported file and records its path. The hook refers to
        // the local list, so it is removed before that list goes out of scope.
        office::setOpenHook([&](const QString& p) {
            opened << p;
            return true;
        });
        QVERIFY(core::isRegistered("TfrmTLogoperQ"));
        qrtest::ScriptedAnswerer answers;
        answers.files << qrtest::programDir() + "/log.xlsx";
        QScopedPointer<QWidget> w(core::createWindow("TfrmTLogoperQ"));
        w->show();
        FIND(QToolButton, exportButton, w.data(), "BtnExport");
        QTest::mouseClick(exportButton, Qt::LeftButton);
        // Before the first query the button does nothing: no file is opened and no dialog asks for
        // a name, so the queued file name is still there for the second click.
        QVERIFY(opened.isEmpty());
        QVERIFY(answers.dialogTitles.isEmpty());
        QTest::mouseClick(w->findChild<QToolButton*>("BtnQuery"), Qt::LeftButton);
        QTest::mouseClick(exportButton, Qt::LeftButton);
        office::setOpenHook({});
        QCOMPARE(opened.size(), 1);
        office::XlsxBook book;
        QVERIFY(office::readXlsx(opened[0], book));
        // Row 0 holds the captions and row 1 the single log entry; columns count from 0.
        const office::XlsxSheet& s = book.sheets[0];
        QCOMPARE(s.text(0, 1), QString("操作员"));
        QCOMPARE(s.text(1, 1), QString("管理员"));
        QCOMPARE(s.value(1, 5), QVariant("0007"));   // codes keep their zeros
        QFile::remove(opened[0]);
    }
};

// The class with Q_OBJECT is defined in this source file, so the generated moc code has to be
// included after it.
QR_TEST_MAIN(TestOperQ)
#include "tst_operq.moc"
