/*
 * Exercises the supplier window and the separate supplier chooser against a freshly reset
 * database. Before each test, init logs in and adds categories of which 0101 is nested under 01,
 * so tests can tell a category from its sub-category. Most tests insert suppliers, build a
 * SupplierWindow, choose a category and then read the fields, the grid or the saved row. A
 * ScriptedAnswerer, created before the window, collects messages and plays the user's part in
 * dialogs that the window opens.
 */
#include "tests/common/TestHarness.h"
#include "tests/common/WindowDriver.h"
#include "basedata/ufrmBaseSupplier.h"
#include "basedata/ufrmBsupplierQ.h"
#include "platform/ui/ResultGrid.h"
#include "families/chooser/TreeChooser.h"
#include "families/tree/TreeHelpers.h"
#include "core/UMyUtils.h"
#include "core/WindowRegistry.h"
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <memory>

// What the supplier window adds to its family (tst_categoryrecords): the nested categories, the
// proposal, the category chooser, the kept discount and level, and the supplier chooser.
namespace {

using qrtest::nodeOf;

// Holds the window under test and the user actions on it. The box CheckBox1 is ticked before the
// window is shown, so every test using this helper starts from that state.
struct SupplierWindow {
    std::unique_ptr<TfrmBaseSupplier> w;
    SupplierWindow()
    {
        w.reset(qobject_cast<TfrmBaseSupplier*>(core::createWindow("TfrmBaseSupplier")));
        w->findChild<QCheckBox*>("CheckBox1")->setChecked(true);
        w->resize(1100, 600);
        w->show();
    }
    ResultGrid* grid() const { return w->findChild<ResultGrid*>("DBGridEh1"); }
    void click(const char* name) const
    {
        auto* b = w->findChild<QToolButton*>(name);
        // A disabled button would swallow the click without a trace, so its state is checked
        // first. A failed check returns from this helper only: the test is marked as failed but
        // its next lines still run.
        QVERIFY2(b && b->isEnabled(), name);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    void choose(const QString& code) const
    {
        // An empty code stands for the root. Other codes go through nodeOf, since a nested one
        // such as 0101 is not a direct child of the root.
        QTreeWidgetItem* n = code.isEmpty() ? w->TreeView1->topLevelItem(0) : nodeOf(w->TreeView1, code);
        QVERIFY2(n, qPrintable(code));
        w->TreeView1->setCurrentItem(n);
    }
    void type(QLineEdit* e, const QString& text) const { qrtest::retype(e, text); }
};

}

class TestSupplier : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qrtest::freshDatabase();
        qrtest::loginAs("Admin", QStringLiteral("系统管理员"));
        db::execute("insert into baseSupplierLb(Lb,Lbname,Parentid) values('01','食品',''),('0101','饮料','01'),"
                    "('02','日用','')");
    }

    void treeChoosesTheList()
    {
        // One supplier sits in 01 and two in its sub-category 0101, so a list that included
        // sub-categories would show three rows for 01 instead of one.
        db::execute("insert into baseSupplier(SupplierNo,SupplierName,Lb) values('0001','甲','01'),"
                    "('0002','乙','0101'),('0003','丙','0101')");
        SupplierWindow win;
        QCOMPARE(win.w->windowTitle(), QString("供应商维护"));
        QCOMPARE(win.w->EditMode, QString("浏览"));
        QCOMPARE(win.grid()->rowCount(), 0);
        win.choose("01");   // exactly this category, not its sub-categories
        QCOMPARE(win.grid()->rowCount(), 1);
        win.choose("0101");
        QCOMPARE(win.grid()->rowCount(), 2);
        QCOMPARE(win.w->DBEdit3->text(), QString("0002"));
        QCOMPARE(win.w->Edit1->text(), QString("饮料"));
    }

    void addProposesAndSaves_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("empty") << QStringList() << "0001";
        // Codes have four digits here: the highest, 0009, plus one gives 0010.
        QTest::newRow("after 0009") << QStringList{"0001", "0009"} << "0010";
    }
    void addProposesAndSaves()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, proposed);
        // The existing suppliers are in 02 and the new one goes into 0101, so the proposal cannot
        // be counted per category.
        for (const QString& c : existing)
            db::execute("insert into baseSupplier(SupplierNo,SupplierName,Lb) values(:c,:c,'02')", {{"c", c}});
        qrtest::ScriptedAnswerer a;
        SupplierWindow win;
        win.choose("0101");
        win.click("SpeedButtonAdd");
        QCOMPARE(win.w->EditMode, QString("增加"));
        QCOMPARE(win.w->DBEdit3->text(), proposed);
        QCOMPARE(win.w->wwDBLookupCombo1->currentText(), QString("0101"));
        QCOMPARE(win.w->Edit1->text(), QString("饮料"));
        win.type(win.w->DBEdit4, "东方食品厂");
        win.type(win.w->DBEdit6, "张三");
        win.type(win.w->DBEdit5, "010-1234");
        win.type(win.w->DBEdit9, "6222");
        win.w->wwDBDateTimePicker1->setDate(QDate(2015, 3, 4));
        win.click("SpeedButtonSave");
        QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join('|')));
        QCOMPARE(win.w->EditMode, QString("浏览"));
        // The test sets neither static, discount nor crdate: a new supplier gets 0, 1 and the
        // server's current date.
        QVERIFY(db::exists("select 1 from baseSupplier where SupplierNo=:c and SupplierName='东方食品厂' "
                           "and Manager='张三' and Tel='010-1234' and ZhangHao='6222' and Lb='0101' "
                           "and cldate='2015-03-04' and static='0' and discount=1 and crdate=:d",
                           {{"c", proposed}, {"d", db::dateText(db::serverNow().date())}}));
        // After the save the grid must stand on the new supplier, not on whichever row comes
        // first.
        QCOMPARE(db::text(win.grid()->value("SupplierNo")), proposed);
        QCOMPARE(qrtest::allLogRows(), 0);
    }

    // 供应商编号 keeps fifteen characters: a longer paste is refused aloud and the proposal
    // saved, not the paste cut to its length.
    void codePasteBeyondTheLengthRefused()
    {
        qrtest::ScriptedAnswerer a;
        SupplierWindow win;
        win.choose("0101");
        win.click("SpeedButtonAdd");
        win.w->DBEdit3->setFocus();
        win.w->DBEdit3->selectAll();
        // All digits, so the length is the only thing that tells this text from an ordinary code.
        QApplication::clipboard()->setText(QString(10000, u'8'));
        // The paste goes in as a key press because setText would bypass the field's key handling,
        // where a user's paste arrives.
        QTest::keyClick(win.w->DBEdit3, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(a.texts(), QStringList{"粘贴的内容超过了该项的长度(15个字符),请重新输入！"});
        // The proposal was fully selected, so an accepted or shortened paste would have replaced
        // it; its survival shows that the refusal left the field alone.
        QCOMPARE(win.w->DBEdit3->text(), QString("0001"));
        win.type(win.w->DBEdit4, "东方食品厂");
        // Drops the refusal already checked, so that the next check sees only messages raised by
        // the save.
        a.clear();
        win.click("SpeedButtonSave");
        QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join('|')));
        QCOMPARE(db::scalar("select SupplierNo from baseSupplier").toString(), QString("0001"));
    }

    void categoryFromTheChooser()
    {
        qrtest::ScriptedAnswerer a;
        int depth = -1;
        // Queued before the double click that opens the dialog. It runs in the dialog's place,
        // picks 02 and returns the result the window will see. The depth is carried out by
        // reference and compared later, because QCOMPARE returns without a value and cannot be
        // used in a function that returns int.
        a.dialogs << [&](QDialog* d) {
            auto* c = qobject_cast<TTreeChooser*>(d);
            depth = c->TreeDepth;
            c->show();
            c->TreeView1DblClick(nodeOf(c->TreeView1, "02"));
            return int(QDialog::Accepted);
        };
        SupplierWindow win;
        // No category was chosen in the tree, so the 02 checked below can only have come from the
        // chooser.
        win.click("SpeedButtonAdd");
        // The event goes to the combo box's inner line edit, the child widget that gets the mouse
        // when a user double-clicks the text.
        QTest::mouseDClick(win.w->wwDBLookupCombo1->lineEdit(), Qt::LeftButton);
        QCOMPARE(a.dialogTitles, QStringList{"供应商类别选择"});
        QCOMPARE(depth, 3);
        QCOMPARE(win.w->wwDBLookupCombo1->currentText(), QString("02"));
        QCOMPARE(win.w->Edit1->text(), QString("日用"));
    }

    void editWritesOneLogRowAndKeepsTheRest()
    {
        // The first supplier has a level and a discount of its own, the second has null in both;
        // the two edits below cover these cases in turn.
        db::execute("insert into baseSupplier(SupplierNo,SupplierName,Lb,D_level,discount,static,cldate) "
                    "values('0001','甲','01','A',0.95,'1','2010-01-02'),('0002','乙','01',null,null,'0','')");
        qrtest::ScriptedAnswerer a;
        SupplierWindow win;
        win.choose("01");
        QVERIFY(win.w->wwCheckBox1->isChecked());
        QCOMPARE(win.w->wwDBDateTimePicker1->date(), QDate(2010, 1, 2));
        win.click("SpeedButtonEdit");
        QVERIFY(win.w->DBEdit3->isReadOnly());
        win.type(win.w->DBEdit4, "甲厂");
        win.w->wwCheckBox1->setChecked(false);
        win.click("SpeedButtonSave");
        QVERIFY(a.shown.isEmpty());
        // Level A and discount 0.95 must survive an edit that changes only the name and the box. A
        // save that wrote defaults over them would fail here.
        QVERIFY(db::exists("select 1 from baseSupplier where SupplierNo='0001' and SupplierName='甲厂' and static='0' "
                           "and D_level='A' and discount=0.95 and cldate='2010-01-02'"));
        QCOMPARE(qrtest::allLogRows(), 1);
        QCOMPARE(qrtest::logRows("修改", "供应商维护", "0001"), 1);

        // Saved without changing a field: the null discount of 0002 must still become 1, the same
        // value a new supplier gets.
        win.grid()->locate("SupplierNo", "0002");
        win.click("SpeedButtonEdit");
        win.click("SpeedButtonSave");
        QVERIFY(db::exists("select 1 from baseSupplier where SupplierNo='0002' and discount=1"));
    }

    void chooserListsSuppliersInUse()
    {
        // Supplier 0002 is disabled, which leaves three to list, and 0004 has no category, which
        // the click on the root relies on.
        db::execute("insert into baseSupplier(SupplierNo,SupplierName,Lb,static) values"
                    "('0001','甲食品','01','0'),('0002','乙食品','01','1'),('0003','丙日用','02','0'),"
                    "('0004','丁','','0')");
        qrtest::ScriptedAnswerer a;
        TfrmBsupplierQ q;
        q.show();
        ResultGrid* g = q.grid();
        QCOMPARE(g->rowCount(), 3);   // never a disabled supplier
        // Two names contain this text, but 0002 is disabled, so one row remains: the name filter
        // works on top of the in-use rule.
        q.Edtname->setText("食品");
        QCOMPARE(g->rowCount(), 1);
        // Emptied first so that the counts after the tree clicks depend on the category alone.
        q.Edtname->clear();
        QTreeWidgetItem* root = q.TreeView1->topLevelItem(0);
        // The signal is emitted by hand, as a click would do. The root stands for the empty
        // category, so it lists only 0004 and not all suppliers.
        emit q.TreeView1->itemClicked(root, 0);
        QCOMPARE(g->rowCount(), 1);
        QCOMPARE(db::text(g->value("supplierno")), QString("0004"));
        emit q.TreeView1->itemClicked(nodeOf(q.TreeView1, "02"), 0);
        QCOMPARE(db::text(g->value("supplierno")), QString("0003"));
        // Return in the grid picks the current row: Picked turns to 1 and the supplier's code
        // lands in Edit1, where the caller can read it.
        QTest::keyClick(g, Qt::Key_Return);
        QCOMPARE(q.Picked, quint8(1));
        QCOMPARE(q.Edit1->text(), QString("0003"));
    }

    void screenshot()
    {
        if (!qEnvironmentVariableIsSet("QR_SCREENSHOTS")) QSKIP("screenshots on request");
        // Both suppliers are in 0101, the category chosen below, so the picture shows a filled
        // list.
        db::execute("insert into baseSupplier(SupplierNo,SupplierName,Lb,Manager,Tel,Address,KaifuHang,ZhangHao,cldate)"
                    " values('0001','东方饮料有限公司','0101','张三','010-88776655','北京市朝阳区东路1号','工商银行',"
                    "'6222020200112233','2012-05-01'),('0002','清泉饮品厂','0101','李四','021-66554433',"
                    "'上海市浦东新区8号','建设银行','6227000011112222','2016-09-12')");
        SupplierWindow win;
        win.choose("0101");
        QTest::qWait(50);
        win.w->grab().save(qEnvironmentVariable("QR_SCREENSHOTS") + "/TfrmBaseSupplier.png");
    }
};

// The moc output is included after this because the Q_OBJECT class is declared in a source file,
// not in a header.
QR_TEST_MAIN(TestSupplier)
#include "tst_supplier.moc"
