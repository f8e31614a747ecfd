#include "tests/common/TestHarness.h"
#include "tests/common/WindowDriver.h"
#include "parties/UfrmBCounterDuoQ.h"
#include "parties/UfrmBCounterQ.h"
#include "core/Session.h"
#include "core/WindowRegistry.h"
#include "platform/ui/LineGrid.h"
#include "platform/ui/ResultGrid.h"
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <memory>

namespace {

// Areas A > A1 and B; sites, members and settlement customers in them, one stopped site and
// one stopped member. op1 may see the sites S01 and S03 only.
void seedParties()
{
    db::execute("insert into basequyu(CodeNo,CodeName,ParentID) values('A','城东',''),('A1','东一','A'),('B','城西','')");
    const QList<QStringList> parties{{"S01", "一店", "1", "0", "A"},   {"S02", "二店", "2", "0", "A1"},
                                     {"S03", "三店", "3", "0", "B"},   {"S09", "旧店", "1", "1", "A"},
                                     {"M01", "张三", "4", "0", "A"},   {"M02", "李四", "4", "0", "A1"},
                                     {"M09", "王五", "4", "1", "A"},   {"K01", "甲公司", "5", "0", "B"}};
    for (const QStringList& p : parties)
        db::execute("insert into BaseCounter(CounterNo,CounterName,Stype,Static,Quyu,D_Level) "
                    "values(:c,:n,:s,:st,:q,'L1')",
                    {{"c", p[0]}, {"n", p[1]}, {"s", p[2]}, {"st", p[3]}, {"q", p[4]}});
    db::execute("insert into Oper_Counter(syscode,Emp_Code,CounterNO) values('1','op1','S01'),('1','op1','S03'),"
                "('2','op1','S02')");
}

QStringList codes(const ResultGrid* g)
{
    QStringList out;
    for (int r = 0; r < g->rowCount(); ++r) out << db::text(g->value(r, "counterno"));
    return out;
}

void typeInto(QLineEdit* e, const QString& text)
{
    e->setFocus();
    qrtest::typeKeys(e, text);
}

// Types a character and takes it back: the whole list of the mode, over every area.
void listAll(TCategoryListChooser* q)
{
    typeInto(q->Edt_code, "x");
    QTest::keyClick(q->Edt_code, Qt::Key_Backspace);
}

}

class TestPartyChoosers : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qrtest::freshDatabaseAsAdmin();
        seedParties();
    }

    // Every mode of both choosers for the super user and for op1: stopped parties never listed,
    // the site modes only the operator's sites (unless "customer_cd"), the member modes never
    // limited; a CustMode replaces the ChooseMode list; unknown modes list nothing.
    void modes_data()
    {
        QTest::addColumn<bool>("multi");
        QTest::addColumn<QString>("oper");
        QTest::addColumn<QString>("chooseMode");
        QTest::addColumn<QString>("custMode");
        QTest::addColumn<QStringList>("listed");
        const QStringList sites{"S01", "S02", "S03"};
        for (bool multi : {false, true}) {
            const char* c = multi ? "multi " : "single ";
            QTest::addRow("%s1", c) << multi << "Admin" << "1" << "" << QStringList{"S01"};
            QTest::addRow("%s123", c) << multi << "Admin" << "123" << "" << sites;
            QTest::addRow("%s123 op1", c) << multi << "op1" << "123" << "" << QStringList{"S01", "S03"};
            QTest::addRow("%s123 customer_cd op1", c) << multi << "op1" << "123" << "Customer_CD" << sites;
            QTest::addRow("%s1234", c) << multi << "Admin" << "1234" << ""
                                       << QStringList{"K01", "M01", "M02", "S01", "S02", "S03"};
            QTest::addRow("%s1234 op1", c) << multi << "op1" << "1234" << "" << QStringList{"S01", "S03"};
            QTest::addRow("%scustomer op1", c) << multi << "op1" << "" << "customer" << QStringList{"M01", "M02"};
            QTest::addRow("%s1234 CUSTOMER op1", c) << multi << "op1" << "1234" << "CUSTOMER" << QStringList{"M01", "M02"};
            QTest::addRow("%scustomer_Fkkh op1", c) << multi << "op1" << "" << "customer_Fkkh" << QStringList{"K01"};
            QTest::addRow("%scustomer_Fk op1", c) << multi << "op1" << "" << "customer_Fk" << QStringList{"K01", "M01", "M02"};
            QTest::addRow("%sunknown", c) << multi << "Admin" << "12" << "" << QStringList{};
        }
    }
    void modes()
    {
        QFETCH(bool, multi);
        QFETCH(QString, oper);
        QFETCH(QString, chooseMode);
        QFETCH(QString, custMode);
        QFETCH(QStringList, listed);
        qrtest::loginAs(oper);
        // As callers in other subsystems reach it: by name, fields through properties.
        std::unique_ptr<QWidget> w(core::createWindow(multi ? "TfrmBCounterDuoQ" : "TfrmBCounterQ"));
        auto* q = qobject_cast<TCategoryListChooser*>(w.get());
        QVERIFY(q);
        QVERIFY(q->setProperty("ChooseMode", chooseMode));
        QVERIFY(q->setProperty("CustMode", custMode));
        QStringList messages;
        qrtest::runModal(q, [&] {
            QCOMPARE(q->grid()->rowCount(), 0);   // nothing until an area is clicked or something typed
            listAll(q);
            QCOMPARE(codes(q->grid()), listed);
            // A stopped party stays out even when its code is typed in full.
            typeInto(q->Edt_code, "S09");
            QCOMPARE(q->grid()->rowCount(), 0);
            QTest::keyClick(q, Qt::Key_Escape);
        }, &messages);
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join('|')));
    }

    // The area tree: "【区域】" over the areas, the first level shown closed; a click on an area
    // lists the parties filed directly under it, the root empties the list, typing lists every
    // area again.
    void areaTree_data()
    {
        QTest::addColumn<bool>("multi");
        QTest::newRow("single") << false;
        QTest::newRow("multi") << true;
    }
    void areaTree()
    {
        QFETCH(bool, multi);
        std::unique_ptr<TCategoryListChooser> q;
        if (multi) q = std::make_unique<TfrmBCounterDuoQ>();
        else q = std::make_unique<TfrmBCounterQ>();
        q->setProperty("ChooseMode", "123");
        QTreeWidgetItem* root = q->TreeView1->topLevelItem(0);
        QCOMPARE(root->text(0), QString("【区域】"));
        QCOMPARE(root->childCount(), 2);
        QCOMPARE(root->child(0)->text(0), QString("[A]城东"));
        QVERIFY(root->isExpanded() && !root->child(0)->isExpanded());
        QVERIFY(qrtest::nodeOf(q->TreeView1, "A1"));
        qrtest::runModal(q.get(), [&] {
            qrtest::clickNode(q->TreeView1, "A");
            QCOMPARE(codes(q->grid()), QStringList{"S01"});     // not S02 of A1, not the stopped S09
            q->TreeView1->expandAll();
            qrtest::clickNode(q->TreeView1, "A1");
            QCOMPARE(codes(q->grid()), QStringList{"S02"});
            qrtest::clickNode(q->TreeView1, QString());
            QCOMPARE(q->grid()->rowCount(), 0);
            qrtest::clickNode(q->TreeView1, "B");
            typeInto(q->Edt_code, "S");
            QCOMPARE(codes(q->grid()), (QStringList{"S01", "S02", "S03"}));
            QTest::keyClick(q.get(), Qt::Key_Escape);
        });
    }

    // The single chooser finds codes and names that contain the typed parts, the multi-chooser
    // only those that begin with them; a quote is data.
    void filters_data()
    {
        QTest::addColumn<bool>("multi");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("single code part") << false << "01" << "" << QStringList{"K01", "M01", "S01"};
        QTest::newRow("multi code part") << true << "01" << "" << QStringList{};
        QTest::newRow("multi code start") << true << "s0" << "" << QStringList{"S01", "S02", "S03"};
        QTest::newRow("single name part") << false << "" << "店" << QStringList{"S01", "S02", "S03"};
        QTest::newRow("multi name part") << true << "" << "店" << QStringList{};
        QTest::newRow("multi name start") << true << "" << "二" << QStringList{"S02"};
        QTest::newRow("both") << false << "S" << "三" << QStringList{"S03"};
        QTest::newRow("single quote") << false << "'" << "" << QStringList{};
        QTest::newRow("multi quote") << true << "" << "'" << QStringList{};
    }
    void filters()
    {
        QFETCH(bool, multi);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QStringList, listed);
        std::unique_ptr<TCategoryListChooser> q;
        if (multi) q = std::make_unique<TfrmBCounterDuoQ>();
        else q = std::make_unique<TfrmBCounterQ>();
        q->setProperty("ChooseMode", "1234");
        QStringList messages;
        qrtest::runModal(q.get(), [&] {
            if (!code.isEmpty()) typeInto(q->Edt_code, code);
            if (!name.isEmpty()) typeInto(q->Edtname, name);
            QCOMPARE(codes(q->grid()), listed);
            QTest::keyClick(q.get(), Qt::Key_Escape);
        }, &messages);
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join('|')));
    }

    // Captions by mode: the member lists read "会员选择" ("客户多项选择" and customer titles in
    // the multi-chooser), the others the site label followed by "选择" / "多项选择".
    void captions()
    {
        core::session().Switches.CashDeskName = QStringLiteral("收银台");
        const QList<std::pair<QString, QString>> single{
            {"customer", "会员选择"}, {"Customer_Fk", "会员选择"}, {"customer_Fkkh", "收银台选择"}, {"", "收银台选择"}};
        for (const auto& [mode, caption] : single) {
            TfrmBCounterQ q;
            q.ChooseMode = "123";
            q.CustMode = mode;
            qrtest::runModal(&q, [&] { QTest::keyClick(&q, Qt::Key_Escape); });
            QCOMPARE(q.windowTitle(), caption);
        }
        TfrmBCounterDuoQ sites;
        sites.ChooseMode = "123";
        qrtest::runModal(&sites, [&] { QTest::keyClick(&sites, Qt::Key_Escape); });
        QCOMPARE(sites.windowTitle(), QString("收银台多项选择"));
        TfrmBCounterDuoQ members;
        members.CustMode = "customer";
        qrtest::runModal(&members, [&] {
            QCOMPARE(members.grid()->model()->headerData(0, Qt::Horizontal).toString(), QString("客户编码"));
            QCOMPARE(members.StringGrid2->model()->headerData(members.StringGrid2->columnOf("Countername"), Qt::Horizontal)
                         .toString(),
                     QString("客户名称"));
            QTest::keyClick(&members, Qt::Key_Escape);
        });
        QCOMPARE(members.windowTitle(), QString("客户多项选择"));
        core::session().Switches.CashDeskName.clear();
    }

    // The single chooser: Enter or a double-click return the current code, "确定" on an empty
    // list sets Picked with an empty Edit1, Esc leaves Picked unset.
    void singlePick()
    {
        TfrmBCounterQ enter;
        enter.ChooseMode = "123";
        qrtest::runModal(&enter, [&] {
            typeInto(enter.Edt_code, "S");
            enter.grid()->setCurrentRow(1);
            enter.grid()->setFocus();
            QTest::keyClick(enter.grid(), Qt::Key_Return);
        });
        QCOMPARE(enter.Picked, quint8(1));
        QCOMPARE(enter.Edit1->text(), QString("S02"));

        TfrmBCounterQ dbl;
        dbl.CustMode = "customer";
        qrtest::runModal(&dbl, [&] {
            typeInto(dbl.Edtname, "李");
            qrtest::doubleClick(dbl.grid(), dbl.grid()->model()->index(0, 1));
        });
        QCOMPARE(dbl.Picked, quint8(1));
        QCOMPARE(dbl.Edit1->text(), QString("M02"));

        TfrmBCounterQ empty;
        empty.ChooseMode = "123";
        qrtest::runModal(&empty, [&] { QTest::mouseClick(empty.findChild<QPushButton*>("BitBtn5"), Qt::LeftButton); });
        QCOMPARE(empty.Picked, quint8(1));
        QVERIFY(empty.Edit1->text().isEmpty());

        TfrmBCounterQ cancelled;
        cancelled.ChooseMode = "123";
        qrtest::runModal(&cancelled, [&] {
            typeInto(cancelled.Edt_code, "S");
            QTest::mouseClick(cancelled.findChild<QPushButton*>("BitBtn6"), Qt::LeftButton);
        });
        QCOMPARE(cancelled.Picked, quint8(0));
        QVERIFY(cancelled.Edit1->text().isEmpty());
    }

    // The pick list: a party once ("该场地/专柜/客户已选择!" the second time), area and level
    // kept out of sight; with BuildLists "1" the confirmation gives the quoted codes and the
    // names; Enter on a party already picked keeps the pick list and confirms.
    void multiPickList_data()
    {
        QTest::addColumn<bool>("byEnter");
        QTest::newRow("确定") << false;
        QTest::newRow("Enter on a picked party") << true;
    }
    void multiPickList()
    {
        QFETCH(bool, byEnter);
        TfrmBCounterDuoQ q;
        q.ChooseMode = "123";
        q.BuildLists = "1";
        QStringList messages;
        qrtest::runModal(&q, [&] {
            QVERIFY(!q.StringGrid2->isColumnHidden(q.StringGrid2->columnOf("counterno")));
            QVERIFY(q.StringGrid2->isColumnHidden(q.StringGrid2->columnOf("Quyu")));
            QVERIFY(q.StringGrid2->isColumnHidden(q.StringGrid2->columnOf("D_Level")));
            typeInto(q.Edt_code, "S");
            QAbstractItemModel* m = q.grid()->model();
            qrtest::doubleClick(q.grid(), m->index(0, 0));      // S01
            qrtest::doubleClick(q.grid(), m->index(0, 0));      // again
            qrtest::doubleClick(q.grid(), m->index(2, 0));      // S03
            QCOMPARE(q.StringGrid2->lineCount(), 2);
            q.grid()->setCurrentRow(2);
            if (byEnter) {
                q.grid()->setFocus();
                QTest::keyClick(q.grid(), Qt::Key_Return);
            } else {
                QTest::mouseClick(q.findChild<QPushButton*>("BitBtn5"), Qt::LeftButton);
            }
        }, &messages);
        QCOMPARE(messages, QStringList{"该场地/专柜/客户已选择!"});
        QCOMPARE(q.Picked, quint8(1));
        QCOMPARE(q.Edit1->text(), QString("S03"));
        QCOMPARE(q.Edit2->text(), QString("'S01','S03'"));
        QCOMPARE(q.Edit3->text(), QString("一店,三店,"));
        const auto picks = q.picks();
        QCOMPARE(picks.size(), 2);
        QCOMPARE(picks[1].value("Countername"), QString("三店"));
        QCOMPARE(picks[1].value("Quyu"), QString("B"));
        QCOMPARE(picks[1].value("D_Level"), QString("L1"));
    }

    // Enter adds a party not yet picked and confirms; a pick row double-clicked goes, the only
    // one is emptied; "确定" on an empty pick list confirms with empty lists; without BuildLists
    // no lists are built; Enter on an empty list closes unconfirmed.
    void multiEnterAndEmpty()
    {
        TfrmBCounterDuoQ enter;
        enter.CustMode = "customer";
        qrtest::runModal(&enter, [&] {
            typeInto(enter.Edt_code, "M");
            qrtest::doubleClick(enter.grid(), enter.grid()->model()->index(0, 0));
            enter.grid()->setCurrentRow(1);
            enter.grid()->setFocus();
            QTest::keyClick(enter.grid(), Qt::Key_Return);
        });
        QCOMPARE(enter.Picked, quint8(1));
        QCOMPARE(enter.picks().size(), 2);
        QCOMPARE(enter.picks()[1].value("counterno"), QString("M02"));
        QVERIFY(enter.Edit2->text().isEmpty() && enter.Edit3->text().isEmpty());

        TfrmBCounterDuoQ empty;
        empty.ChooseMode = "123";
        empty.BuildLists = "1";
        qrtest::runModal(&empty, [&] {
            typeInto(empty.Edt_code, "S");
            qrtest::doubleClick(empty.grid(), empty.grid()->model()->index(0, 0));
            qrtest::doubleClick(empty.StringGrid2, empty.StringGrid2->model()->index(0, 0));
            QCOMPARE(empty.StringGrid2->lineCount(), 1);
            QVERIFY(empty.StringGrid2->lineIsEmpty(0));
            QTest::mouseClick(empty.findChild<QPushButton*>("BitBtn5"), Qt::LeftButton);
        });
        QCOMPARE(empty.Picked, quint8(1));
        QVERIFY(empty.Edit2->text().isEmpty() && empty.Edit3->text().isEmpty());

        TfrmBCounterDuoQ none;
        none.ChooseMode = "123";
        qrtest::runModal(&none, [&] {
            none.grid()->setFocus();
            QTest::keyClick(none.grid(), Qt::Key_Return);
        });
        QCOMPARE(none.Picked, quint8(0));
        QVERIFY(!none.isVisible());
    }
};

QR_TEST_MAIN(TestPartyChoosers)
#include "tst_partychoosers.moc"
