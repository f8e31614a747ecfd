#include "tests/common/TestHarness.h"
#include "tests/common/WindowDriver.h"
#include "basedata/UfrmBPartQ.h"
#include "basedata/UfrmListChoosers.h"
#include "basedata/ufrmBstoreQ.h"
#include "platform/ui/ResultGrid.h"
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>

namespace {

// Shows the chooser as its caller would, lets the script act on it, and returns the result.
int runChooser(QDialog* d, const std::function<void(QDialog*)>& act)
{
    qrtest::ScriptedAnswerer a;
    a.dialogs << [&](QDialog* dlg) {
        dlg->show();
        act(dlg);
        return dlg->result();
    };
    return ui::execDialog(d);
}

void clickButton(QDialog* d, const char* name)
{
    auto* b = d->findChild<QPushButton*>(name);
    QVERIFY2(b, name);
    QTest::mouseClick(b, Qt::LeftButton);
}

void typeInto(QLineEdit* e, const QString& text)
{
    e->setFocus();
    qrtest::typeKeys(e, text);
}

QStringList column(const ResultGrid* g, const QString& field)
{
    QStringList out;
    for (int r = 0; r < g->rowCount(); ++r) out << db::text(g->value(r, field));
    return out;
}

}

class TestChoosers : public QObject {
    Q_OBJECT
private slots:
    void init() { qrtest::freshDatabase(); }

    void remarkChooserReturnsTheText()
    {
        db::execute("insert into baseRemark(CodeNo,CodeName) values('01','加急'),('02','轻放'),('10','加急轻放')");
        TfrmBRemarkQ q;
        runChooser(&q, [&](QDialog*) {
            QCOMPARE(column(q.grid(), "codeno"), (QStringList{"01", "02", "10"}));
            typeInto(q.Edtname, "轻放");
            QCOMPARE(column(q.grid(), "codeno"), (QStringList{"02", "10"}));
            typeInto(q.Edtcode, "1");
            QCOMPARE(column(q.grid(), "codeno"), QStringList{"10"});
            QTest::keyClick(q.grid(), Qt::Key_Return);
        });
        QCOMPARE(q.Picked, quint8(1));
        QCOMPARE(q.Edit1->text(), QString("加急轻放"));
    }

    // Confirming an empty list sets Picked with an empty Edit1, which callers treat as no pick;
    // cancelling leaves Picked at 0.
    void emptyListAndCancel()
    {
        TfrmBRemarkQ q;
        runChooser(&q, [](QDialog* d) { clickButton(d, "BitBtn5"); });
        QCOMPARE(q.Picked, quint8(1));
        QVERIFY(q.Edit1->text().isEmpty());

        db::execute("insert into baseRemark(CodeNo,CodeName) values('01','加急')");
        TfrmBRemarkQ q2;
        runChooser(&q2, [](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); });
        QCOMPARE(q2.Picked, quint8(0));
        QVERIFY(q2.Edit1->text().isEmpty());
    }

    void itemChooserInUseOnly_data()
    {
        QTest::addColumn<bool>("inUseOnly");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("all") << false << QStringList{"H100", "H200", "K100"};
        QTest::newRow("in use") << true << QStringList{"H100", "K100"};
    }
    void itemChooserInUseOnly()
    {
        QFETCH(bool, inUseOnly);
        QFETCH(QStringList, items);
        db::execute("insert into basesizes(group_id,static) values('H100','0'),('H100','0'),('H200','1'),('K100','0')");
        TfrmBHHQ q;
        q.InUseOnly = inUseOnly;
        runChooser(&q, [&](QDialog* d) {
            QCOMPARE(column(q.grid(), "item"), items);
            typeInto(q.Edtcode, "100");
            q.grid()->setCurrentRow(q.grid()->rowCount() - 1);
            clickButton(d, "BitBtn5");
        });
        QCOMPARE(q.Edit1->text(), QString("K100"));
        QVERIFY(!q.Edtname->isVisible());
    }

    // It opens on the numbers taken since the server's date minus 14 days; callers also read hh.
    void productionNumbersOfTheLastTwoWeeks()
    {
        const QDate today = db::serverNow().date();
        db::Params p{{"old", today.addDays(-15)}, {"edge", today.addDays(-14)}, {"new", today.addDays(-1)}};
        db::execute("insert into basesghmt(sgh,hh,orderdate,hjsl,flag) values('S1','H1',:old,10,'1'),"
                    "('S2','H2',:edge,20,'1'),('S3','H3',:new,30,'1'),('S4','H4',:new,40,'0')",
                    p);
        TfrmBSghQ q;
        runChooser(&q, [&](QDialog* d) {
            QCOMPARE(q.DTPOrderDate->date(), today.addDays(-14));
            QCOMPARE(column(q.grid(), "sgh"), (QStringList{"S2", "S3"}));
            q.DTPOrderDate->setDate(today.addDays(-30));
            QCOMPARE(column(q.grid(), "sgh"), (QStringList{"S1", "S2", "S3"}));
            typeInto(q.Edthh, "3");
            clickButton(d, "BitBtn5");
        });
        QCOMPARE(q.Picked, quint8(1));
        QCOMPARE(q.Edit1->text(), QString("S3"));
        QCOMPARE(db::text(q.value("hh")), QString("H3"));
    }

    // Typing lists the fee items whose code begins with the text.
    void feeChooserMatchesTheStart()
    {
        db::execute("insert into basefy(FyNo,FyName) values('01','运费'),('011','装卸费'),('101','杂费')");
        TFrmBaseFyQ q;
        runChooser(&q, [&](QDialog* d) {
            QCOMPARE(q.grid()->rowCount(), 3);
            typeInto(q.edtItem, "01");
            QCOMPARE(column(q.grid(), "FyNo"), (QStringList{"01", "011"}));
            q.grid()->setCurrentRow(1);
            QCOMPARE(q.Edit1->text(), QString("011"));   // follows the current row
            clickButton(d, "Button1");
        });
        QCOMPARE(q.Picked, quint8(1));
        QCOMPARE(q.Edit1->text(), QString("011"));

        TFrmBaseFyQ none;
        runChooser(&none, [&](QDialog* d) {
            typeInto(none.edtItem, "9");
            clickButton(d, "Button1");
        });
        QCOMPARE(none.Picked, quint8(0));
    }

    void seasonsAsQuotedList_data()
    {
        QTest::addColumn<QList<int>>("ticked");
        QTest::addColumn<QString>("result");
        QTest::newRow("none") << QList<int>{} << QString();
        QTest::newRow("spring autumn") << QList<int>{2, 0} << "'春季','秋季'";
        QTest::newRow("all") << QList<int>{3, 1, 0, 2} << "'春季','夏季','秋季','冬季'";
        QTest::newRow("toggled off") << QList<int>{1, 1} << QString();
    }
    void seasonsAsQuotedList()
    {
        QFETCH(QList<int>, ticked);
        QFETCH(QString, result);
        TFrmBseasonQ q;
        runChooser(&q, [&](QDialog* d) {
            for (int row : ticked) qrtest::doubleClick(q.StringGrid2, q.StringGrid2->model()->index(row, 1));
            clickButton(d, "BitBtn1");
        });
        QCOMPARE(q.Edit1->text(), result);
    }

    void partChooserOnUnits()
    {
        db::execute("insert into BaseUnit(codeno,codename,status) values('001','个','0'),('002','箱','0'),"
                    "('003','旧箱','1'),('004','盒','0')");
        TfrmBPartQ q;
        q.ChooseTitle = " 单位选择 ";
        q.TableName = "BaseUnit";
        q.CodeField = "codeno";
        q.NameField = "codename";
        q.ExtraWhere = SqlFragment("status = :st", {{"st", "0"}});
        q.Edtname->setText("箱");
        runChooser(&q, [&](QDialog* d) {
            QCOMPARE(d->windowTitle(), QString("单位选择"));
            QCOMPARE(column(q.grid(), "codeno"), QStringList{"002"});
            q.Edtname->clear();
            QCOMPARE(column(q.grid(), "codeno"), (QStringList{"001", "002", "004"}));
            typeInto(q.Edtcode, "0'4");   // a quote is data, not SQL
            QCOMPARE(q.grid()->rowCount(), 0);
            clickButton(d, "BitBtn5");    // nothing to pick: stays open
            QVERIFY(d->isVisible());
            q.Edtcode->clear();
            typeInto(q.Edtcode, "4");
            qrtest::doubleClick(q.grid(), q.grid()->model()->index(0, 0));
        });
        QCOMPARE(q.Picked, quint8(1));
        QCOMPARE(q.Edit1->text(), QString("004"));
        QCOMPARE(db::text(q.value("codename")), QString("盒"));
    }

    void partChooserWithoutNamesListsNothing()
    {
        TfrmBPartQ q;
        q.TableName = "BaseUnit";
        q.CodeField = "codeno";
        qrtest::ScriptedAnswerer a;
        a.dialogs << [&](QDialog* d) {
            d->show();
            QTest::keyClick(d, Qt::Key_Escape);
            return d->result();
        };
        ui::execDialog(&q);
        QCOMPARE(q.grid()->rowCount(), 0);
        QVERIFY(a.shown.isEmpty());
        QCOMPARE(q.Picked, quint8(0));
        QCOMPARE(q.windowTitle(), QString("选择"));
    }

    void storeChooserModes_data()
    {
        QTest::addColumn<QString>("chooseMode");
        QTest::addColumn<QString>("inputMode");
        QTest::addColumn<QStringList>("stores");
        QTest::newRow("all") << "" << "" << QStringList{"C1", "C2", "M1", "X1"};
        QTest::newRow("ck") << "ck" << "" << QStringList{"C1", "C2", "X1"};
        QTest::newRow("mat") << "mat" << "" << QStringList{"M1"};
        QTest::newRow("Mat keeps both") << "Mat" << "" << QStringList{"C1", "C2", "M1", "X1"};
        QTest::newRow("ck Input") << "ck" << "Input" << QStringList{"C1", "X1"};
        QTest::newRow("input lower case") << "" << "input" << QStringList{"C1", "C2", "M1", "X1"};
    }
    void storeChooserModes()
    {
        QFETCH(QString, chooseMode);
        QFETCH(QString, inputMode);
        QFETCH(QStringList, stores);
        db::execute("insert into basestoreLb(Lb,Lbname) values('01','门店'),('02','总仓')");
        db::execute("insert into basestore(StoreNo,StoreName,Lb,flag,static) values('C1','门店仓','01','1','0'),"
                    "('C2','旧门店仓','01','1','1'),('M1','原料仓','02','2','0'),('X1','无类仓','','1','0')");
        TfrmBstoreQ q;
        q.ChooseMode = chooseMode;
        q.InputMode = inputMode;
        runChooser(&q, [&](QDialog* d) {
            QStringList shown = column(q.grid(), "storeno");
            shown.sort();
            QCOMPARE(shown, stores);
            // The tree's root lists the warehouses without a type; a type its own.
            QTreeWidgetItem* root = q.TreeView1->topLevelItem(0);
            QCOMPARE(root->text(0), QString("【仓库类别】"));
            QCOMPARE(root->childCount(), 2);
            QTest::mouseClick(q.TreeView1->viewport(), Qt::LeftButton, {}, q.TreeView1->visualItemRect(root).center());
            QCOMPARE(q.TreeView1->currentItem(), root);
            QCOMPARE(column(q.grid(), "storeno"), stores.contains("X1") ? QStringList{"X1"} : QStringList());
            QTest::mouseClick(q.TreeView1->viewport(), Qt::LeftButton, {},
                              q.TreeView1->visualItemRect(root->child(0)).center());
            QVERIFY(!column(q.grid(), "storeno").contains("M1"));
            typeInto(q.Edtname, "原料");   // typing drops the type
            QCOMPARE(column(q.grid(), "storeno"), chooseMode == "ck" ? QStringList() : QStringList{"M1"});
            clickButton(d, "BitBtn5");
        });
        QCOMPARE(q.Picked, quint8(1));
        QCOMPARE(q.Edit1->text(), chooseMode == "ck" ? QString() : QString("M1"));
    }
};

QR_TEST_MAIN(TestChoosers)
#include "tst_choosers.moc"
