#include "tests/common/TestHarness.h"
#include "tests/common/WindowDriver.h"
#include "parties/UfrmBCounterQ_Gz.h"
#include "core/InUse.h"
#include "core/Session.h"
#include "core/WindowRegistry.h"
#include "platform/ui/ResultGrid.h"
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <memory>

namespace {

// Areas A > A1 and B; on-account rows of every kind and both flags, one stopped customer of each
// customer kind. op1 may see G01 and K02 only. BaseCounter holds a site of the same code as an
// on-account customer, which no list may show.
void seedCustomers()
{
    db::execute("insert into basequyu(CodeNo,CodeName,ParentID) values('A','城东',''),('A1','东一','A'),('B','城西','')");
    struct Row {
        const char *code, *name, *stype, *flag, *stat, *area;
    };
    const Row rows[] = {
        {"G01", "一号", "1", "0", "0", "A"},   {"G02", "二号", "2", "1", "0", "A1"}, {"G03", "三号", "3", "0", "0", "B"},
        {"G04", "四号", "4", "1", "0", "A"},   {"K01", "甲客户", "4", "0", "0", "A"}, {"K02", "乙客户", "5", "0", "0", "A1"},
        {"K03", "丙客户", "5", "1", "0", "B"}, {"K08", "停客户", "4", "0", "1", "A"}, {"K09", "停公司", "5", "0", "1", "B"},
    };
    for (const Row& r : rows)
        db::execute("insert into baseCounter_gz(CounterNo,CounterName,Stype,flag,Static,Quyu) values(:c,:n,:s,:f,:st,:q)",
                    {{"c", r.code}, {"n", r.name}, {"s", r.stype}, {"f", r.flag}, {"st", r.stat}, {"q", r.area}});
    db::execute("insert into BaseCounter(CounterNo,CounterName,Stype,Static,Quyu) values('S01','店','4','0','A')");
    db::execute("insert into Oper_Counter(syscode,Emp_Code,CounterNO) values('1','op1','G01'),('1','op1','K02')");
}

QStringList codes(const ResultGrid* g) { return qrtest::columnTexts(g, "counterno"); }

using qrtest::typeKeysInto;

// Lists every area: a character typed and taken back.
void listAll(TCategoryListChooser* q)
{
    typeKeysInto(q->Edt_code, "x");
    QTest::keyClick(q->Edt_code, Qt::Key_Backspace);
}

}

class TestGzChooser : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qrtest::freshDatabaseAsAdmin();
        seedCustomers();
    }

    // Every KindMode and ChooseMode for the super user and for op1: stopped rows never, the kind
    // modes only the rows the operator's site scope grants, the customer modes never limited
    // and replacing the kind mode; a KindMode outside the table lists nothing.
    void modes_data()
    {
        QTest::addColumn<QString>("oper");
        QTest::addColumn<QString>("kindMode");
        QTest::addColumn<QString>("chooseMode");
        QTest::addColumn<QStringList>("listed");
        const QStringList flag0{"G01", "G03", "K01", "K02"};
        QTest::newRow("empty") << "Admin" << "" << "" << flag0;
        QTest::newRow("gs_1234") << "Admin" << "gs_1234" << "" << flag0;
        QTest::newRow("gs_123") << "Admin" << "gs_123" << "" << QStringList{"G01", "G03"};
        QTest::newRow("gs_2") << "Admin" << "gs_2" << "" << QStringList{};
        QTest::newRow("gs_3") << "Admin" << "gs_3" << "" << QStringList{"G03"};
        QTest::newRow("gs_4") << "Admin" << "gs_4" << "" << QStringList{"K01"};
        QTest::newRow("bsc_123") << "Admin" << "bsc_123" << "" << QStringList{"G02"};
        QTest::newRow("bsc_1234") << "Admin" << "bsc_1234" << "" << QStringList{"G02", "G04", "K03"};
        QTest::newRow("bsc_2") << "Admin" << "bsc_2" << "" << QStringList{"G02"};
        QTest::newRow("bsc_3") << "Admin" << "bsc_3" << "" << QStringList{};
        QTest::newRow("bsc_4") << "Admin" << "bsc_4" << "" << QStringList{"G04"};
        QTest::newRow("1") << "Admin" << "1" << "" << QStringList{"G01"};
        QTest::newRow("12") << "Admin" << "12" << "" << QStringList{"G01", "G02"};
        QTest::newRow("123") << "Admin" << "123" << "" << QStringList{"G01", "G02", "G03"};
        QTest::newRow("124") << "Admin" << "124" << "" << QStringList{"G01", "G02", "G04", "K01"};
        QTest::newRow("4") << "Admin" << "4" << "" << QStringList{"G04", "K01"};
        QTest::newRow("1234") << "Admin" << "1234" << "" << QStringList{"G01", "G02", "G03", "G04", "K01", "K02", "K03"};
        QTest::newRow("1234 op1") << "op1" << "1234" << "" << QStringList{"G01", "K02"};
        QTest::newRow("empty op1") << "op1" << "" << "" << QStringList{"G01", "K02"};
        QTest::newRow("case counts") << "Admin" << "GS_4" << "" << QStringList{};
        QTest::newRow("unknown") << "Admin" << "gs_12" << "" << QStringList{};
        QTest::newRow("customer op1") << "op1" << "" << "customer" << QStringList{"G04", "K01"};
        QTest::newRow("customer_Fkkh op1") << "op1" << "" << "customer_Fkkh" << QStringList{"K02", "K03"};
        QTest::newRow("customer_Fk op1") << "op1" << "" << "customer_Fk" << QStringList{"G04", "K01", "K02", "K03"};
        QTest::newRow("CUSTOMER_FK over a kind mode") << "op1" << "bsc_2" << "CUSTOMER_FK"
                                                      << QStringList{"G04", "K01", "K02", "K03"};
        QTest::newRow("other ChooseMode") << "Admin" << "gs_4" << "customer_cd" << QStringList{"K01"};
    }
    void modes()
    {
        QFETCH(QString, oper);
        QFETCH(QString, kindMode);
        QFETCH(QString, chooseMode);
        QFETCH(QStringList, listed);
        qrtest::loginAs(oper);
        // As the point-of-sale and receivables windows reach it: by name, fields as properties.
        std::unique_ptr<QWidget> w(core::createWindow("TfrmBCounterQ_Gz"));
        auto* q = qobject_cast<TCategoryListChooser*>(w.get());
        QVERIFY(q);
        QVERIFY(q->setProperty("KindMode", kindMode));
        QVERIFY(q->setProperty("ChooseMode", chooseMode));
        QStringList messages;
        qrtest::runModal(q, [&] {
            QCOMPARE(q->grid()->rowCount(), 0);
            listAll(q);
            QCOMPARE(codes(q->grid()), listed);
            // A stopped customer stays out even when its code is typed in full.
            typeKeysInto(q->Edt_code, "K08");
            QCOMPARE(q->grid()->rowCount(), 0);
            QTest::keyClick(q->Edt_code, Qt::Key_Escape);
        }, &messages);
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join('|')));
        QCOMPARE(q->Picked, quint8(0));
    }

    // The callers' mode: the area tree narrows to exactly one area, the root empties the list,
    // typing lists every area again; the texts are parts of code and name, a quote only text.
    void areasAndFilters()
    {
        TfrmBCounterQ_Gz q;
        q.setProperty("CustomerMode", "customer_Fk");
        QCOMPARE(q.ChooseMode, QString("customer_Fk"));
        QTreeWidgetItem* root = q.TreeView1->topLevelItem(0);
        QCOMPARE(root->text(0), QString("【区域】"));
        QVERIFY(root->isExpanded() && !root->child(0)->isExpanded());
        qrtest::runModal(&q, [&] {
            qrtest::clickNode(q.TreeView1, "A");
            QCOMPARE(codes(q.grid()), (QStringList{"G04", "K01"}));
            qrtest::clickNode(q.TreeView1, "A1");
            QCOMPARE(codes(q.grid()), QStringList{"K02"});
            qrtest::clickNode(q.TreeView1, "");
            QCOMPARE(q.grid()->rowCount(), 0);
            qrtest::clickNode(q.TreeView1, "B");
            typeKeysInto(q.Edtname, "客户");
            QCOMPARE(codes(q.grid()), (QStringList{"K01", "K02", "K03"}));
            typeKeysInto(q.Edt_code, "2");
            QCOMPARE(codes(q.grid()), QStringList{"K02"});
            typeKeysInto(q.Edt_code, "'");
            QCOMPARE(q.grid()->rowCount(), 0);
            QTest::keyClick(&q, Qt::Key_Escape);
        });
        QCOMPARE(q.Picked, quint8(0));
    }

    // Titles: the customer modes "挂单客户选择", the others the site label and "选择".
    void captions()
    {
        core::session().Switches.CashDeskName = QStringLiteral("收银台");
        const QList<std::pair<QString, QString>> cases{{"customer", "挂单客户选择"},
                                                       {"Customer_Fk", "挂单客户选择"},
                                                       {"customer_Fkkh", "收银台选择"},
                                                       {"", "收银台选择"}};
        for (const auto& [mode, caption] : cases) {
            TfrmBCounterQ_Gz q;
            q.ChooseMode = mode;
            qrtest::runModal(&q, [&] { QTest::keyClick(&q, Qt::Key_Escape); });
            QCOMPARE(q.windowTitle(), caption);
        }
        core::session().Switches.CashDeskName.clear();
    }

    // Enter and a double-click return the current code; arrow keys move first; "确定" on an empty
    // list sets Picked with an empty Edit1.
    void picking()
    {
        TfrmBCounterQ_Gz enter;
        enter.ChooseMode = "customer_Fk";
        qrtest::runModal(&enter, [&] {
            typeKeysInto(enter.Edt_code, "K");
            enter.grid()->setFocus();
            QTest::keyClick(enter.grid(), Qt::Key_Down);
            QTest::keyClick(enter.grid(), Qt::Key_Return);
        });
        QCOMPARE(enter.Picked, quint8(1));
        QCOMPARE(enter.Edit1->text(), QString("K02"));

        TfrmBCounterQ_Gz dbl;
        dbl.ChooseMode = "customer_Fk";
        qrtest::runModal(&dbl, [&] {
            typeKeysInto(dbl.Edtname, "丙");
            qrtest::doubleClick(dbl.grid(), dbl.grid()->model()->index(0, 1));
        });
        QCOMPARE(dbl.Picked, quint8(1));
        QCOMPARE(dbl.Edit1->text(), QString("K03"));

        TfrmBCounterQ_Gz empty;
        empty.ChooseMode = "customer_Fk";
        qrtest::runModal(&empty, [&] { QTest::mouseClick(empty.findChild<QPushButton*>("BitBtn5"), Qt::LeftButton); });
        QCOMPARE(empty.Picked, quint8(1));
        QVERIFY(empty.Edit1->text().isEmpty());
    }

    // p_delCounter_gz: a customer named by a bill on account or an on-account receipt is in use,
    // in each table of the list; a party's own uses (a recharge taken at a site) do not count.
    void deletionCheck_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("inUse");
        for (const inuse::Ref& r : inuse::listed(inuse::Kind::GzCustomer))
            QTest::newRow(r.table) << QString(r.table) << QString(r.column) << "1";
        QTest::newRow("a party's use") << "Vip_Cz" << "OperCounterno" << "0";
    }
    void deletionCheck()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, inUse);
        QString bRet;
        proc::p_delCounter_gz("K01", bRet);
        QCOMPARE(bRet, QString("0"));
        qrtest::referTo(table, column, "K01");
        proc::p_delCounter_gz("K01", bRet);
        QCOMPARE(bRet, inUse);
        proc::p_delCounter_gz("K02", bRet);
        QCOMPARE(bRet, QString("0"));
    }

    void screenshot()
    {
        if (!qEnvironmentVariableIsSet("QR_SCREENSHOTS")) QSKIP("screenshots on request");
        TfrmBCounterQ_Gz q;
        q.ChooseMode = "customer_Fk";
        qrtest::runModal(&q, [&] {
            q.TreeView1->expandAll();
            typeKeysInto(q.Edtname, "客户");
            QTest::qWait(50);
            q.grab().save(QDir(qEnvironmentVariable("QR_SCREENSHOTS")).filePath("TfrmBCounterQ_Gz.png"));
            QTest::keyClick(&q, Qt::Key_Escape);
        });
    }
};

QR_TEST_MAIN(TestGzChooser)

#include "tst_gzchooser.moc"
