/*
 * Drives the warehouse window the way a user would and checks both what it shows and what ends up
 * in basestore. Before each test, init resets the database and adds two types, 01 and 02. A test
 * inserts its warehouses first, then builds a StoreWindow and works through its helpers: choose a
 * type, click a tool button, type into a field. Tests that save put a ScriptedAnswerer in place
 * before the window, so an empty shown list proves that the save raised no message.
 */
#include "tests/common/TestHarness.h"
#include "tests/common/WindowDriver.h"
#include "basedata/ufrmStore.h"
#include "platform/ui/ResultGrid.h"
#include "core/UMyUtils.h"
#include "core/WindowRegistry.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>
#include <memory>

// What the warehouse window adds to its family (tst_categoryrecords): the types' list, the
// proposal, the kind of warehouse and the founding date.
namespace {

// Owns one window for the length of a test. Where a ScriptedAnswerer is declared before it, the
// window is destroyed first, so the answerer outlives it.
struct StoreWindow {
    std::unique_ptr<TfrmStore> w;
    StoreWindow()
    {
        // The name must yield a TfrmStore: the cast gives null for any other class, and the next
        // lines dereference w.
        w.reset(qobject_cast<TfrmStore*>(core::createWindow("TfrmStore")));
        w->resize(1000, 560);
        w->show();
    }
    ResultGrid* grid() const { return w->findChild<ResultGrid*>("DBGridEh1"); }
    void click(const char* name) const { qrtest::clickTool(w.get(), name); }
    void chooseType(const QString& code) const
    {
        QTreeWidgetItem* root = w->TreeView1->topLevelItem(0);
        QTreeWidgetItem* node = root;
        // The closing bracket is part of the match, so 01 finds "[01]" but would not find "[011]".
        // Only direct children of the root are searched, and an unknown code leaves the root
        // selected, which lists no warehouse.
        for (int i = 0; i < root->childCount(); ++i)
            if (root->child(i)->text(0).startsWith("[" + code + "]")) node = root->child(i);
        w->TreeView1->setCurrentItem(node);
    }
    void type(QWidget* e, const QString& text) const
    {
        e->setFocus();
        // Selecting first makes the typed keys replace the old text; without it they would be
        // added to what the field already holds.
        if (auto* le = qobject_cast<QLineEdit*>(e)) le->selectAll();
        qrtest::typeKeys(e, text);
    }
};

}

class TestStore : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qrtest::freshDatabaseAsAdmin();
        db::execute("insert into basestoreLb(Lb,Lbname,ParentId) values('01','门店',''),('02','总仓','')");
    }

    void treeChoosesTheList()
    {
        db::execute("insert into basestore(StoreNo,StoreName,Lb) values('001','一店','01'),('002','二店','01'),"
                    "('100','总仓','02')");
        StoreWindow win;
        QCOMPARE(win.w->windowTitle(), QString("仓库维护"));
        QCOMPARE(win.w->EditMode, QString("浏览"));
        QCOMPARE(win.w->TreeView1->topLevelItem(0)->childCount(), 2);
        QCOMPARE(win.grid()->rowCount(), 0);   // the root matches no warehouse
        win.chooseType("01");
        QCOMPARE(win.grid()->rowCount(), 2);
        QCOMPARE(win.w->DBEdit3->text(), QString("001"));
        QCOMPARE(win.w->Edit1->text(), QString("门店"));
        win.chooseType("02");
        QCOMPARE(win.w->DBEdit4->text(), QString("总仓"));
    }

    void addProposesAndSaves_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("empty") << QStringList() << "001";
        // The next code is the highest numeric one plus one, padded to three digits: 009 gives
        // 010. A1 sorts after 009 as text, so this row also shows that codes with letters are
        // passed over.
        QTest::newRow("after 009") << QStringList{"001", "009", "A1"} << "010";
    }
    void addProposesAndSaves()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, proposed);
        // These warehouses belong to type 02 while the new one is added under 01, so the proposal
        // has to count codes across types.
        for (const QString& c : existing)
            db::execute("insert into basestore(StoreNo,StoreName,Lb) values(:c,:c,'02')", {{"c", c}});
        qrtest::ScriptedAnswerer a;
        StoreWindow win;
        win.chooseType("01");
        win.w->findChild<QCheckBox*>("CheckBox1")->setChecked(true);
        win.click("SpeedButtonAdd");
        QCOMPARE(win.w->EditMode, QString("增加"));
        QCOMPARE(win.w->DBEdit3->text(), proposed);
        QCOMPARE(win.w->wwDBLookupCombo1->currentText(), QString("01"));
        QVERIFY(win.w->RadioButton1->isChecked());
        // The tree is locked while adding, so the type taken from it cannot change under the
        // unsaved record.
        QVERIFY(!win.w->TreeView1->isEnabled());
        win.type(win.w->DBEdit4, "东门店");
        win.type(win.w->DBEdit6, "张三");
        win.w->wwDBDateTimePicker1->setDate(QDate(2020, 5, 6));
        win.w->RadioButton2->setChecked(true);
        win.w->wwCheckBox1->setChecked(true);
        win.click("SpeedButtonSave");
        QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join('|')));
        QCOMPARE(win.w->EditMode, QString("浏览"));
        // Lb comes from the chosen node, flag 2 from the second radio button and static 1 from the
        // ticked box. The test never enters crdate; the save fills it with the server's current
        // date.
        QVERIFY(db::exists("select 1 from basestore where StoreNo=:c and StoreName='东门店' and Manager='张三' "
                           "and Lb='01' and cldate='2020-05-06' and flag='2' and static='1' and crdate=:d",
                           {{"c", proposed}, {"d", db::dateText(db::serverNow().date())}}));
        QCOMPARE(db::text(win.grid()->value("StoreNo")), proposed);
        // Adding leaves no log row, in contrast to editing below.
        QCOMPARE(qrtest::allLogRows(), 0);
    }

    void editWritesOneLogRow()
    {
        // Each stored value differs from what a new record starts with, so the checks on the
        // controls prove that they were loaded from the row.
        db::execute("insert into basestore(StoreNo,StoreName,Lb,flag,static,cldate) values('A01','老店','01','2','1','2019-01-02')");
        qrtest::ScriptedAnswerer a;
        StoreWindow win;
        win.chooseType("01");
        QVERIFY(win.w->RadioButton2->isChecked());
        QVERIFY(win.w->wwCheckBox1->isChecked());
        QCOMPARE(win.w->wwDBDateTimePicker1->date(), QDate(2019, 1, 2));
        win.click("SpeedButtonEdit");
        QCOMPARE(win.w->EditMode, QString("修改"));
        QVERIFY(win.w->DBEdit3->isReadOnly());
        win.type(win.w->DBEdit4, "新店");
        win.w->wwCheckBox1->setChecked(false);
        win.click("SpeedButtonSave");
        QVERIFY(a.shown.isEmpty());
        // Only the name and the box were touched; flag and cldate must come through the save
        // unchanged.
        QVERIFY(db::exists("select 1 from basestore where StoreNo='A01' and StoreName='新店' and static='0' and flag='2' "
                           "and cldate='2019-01-02'"));
        // The total and the filtered count are both one, so the single row written is the one for
        // this window and this code.
        QCOMPARE(qrtest::allLogRows(), 1);
        QCOMPARE(qrtest::logRows("修改", "仓库维护", "A01"), 1);
    }

    void screenshot()
    {
        // The variable both switches this test on and names the target folder, which must already
        // exist because saving a pixmap creates no folders.
        if (!qEnvironmentVariableIsSet("QR_SCREENSHOTS")) QSKIP("screenshots on request");
        db::execute("insert into basestore(StoreNo,StoreName,Lb,Manager,Address,flag,static,cldate) values"
                    "('001','东门店','01','张三','东大街1号','1','0','2018-03-01'),"
                    "('002','西门店','01','李四','西大街8号','1','0','2019-07-15'),"
                    "('003','南门店','01','王五','南环路12号','1','1','')");
        StoreWindow win;
        win.chooseType("01");
        win.grid()->setCurrentRow(1);
        // Runs the event loop briefly so that pending layout and paint events are handled before
        // the picture is taken.
        QTest::qWait(50);
        win.w->grab().save(qEnvironmentVariable("QR_SCREENSHOTS") + "/TfrmStore.png");
    }
};

QR_TEST_MAIN(TestStore)
#include "tst_store.moc"
