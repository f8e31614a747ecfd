#include "../common/TestHarness.h"
#include "../common/QueryDriver.h"
#include "../common/WindowDriver.h"
#include "core/WindowHost.h"
#include "core/powerCK.h"
#include "platform/office/ExcelExport.h"
#include "platform/office/XlsxReader.h"
#include "families/query/QueryForm.h"
#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

// The five document queries of the warehouse, each driven as a person uses it: the start values,
// the state boxes, a code with its name looked up, goods on the lines, a number with % and _ as
// characters, the operator's own documents only without AQueryNo, the lines of a clicked header
// (not of one reached by the keys), the document window at a double-clicked number, and the
// exports of both lists.
namespace {

struct Case {
    QString cls;
    QString head, lines;
    QString document;           // the window a double-click opens
    QString documentCaption;    // its menu caption: the rights of the query are its document's
};

// The same four documents in each query's tables:
//   X001 yesterday, audited, by Admin in 01, two lines of G1
//   X002 two days ago, held, by U2 in 02, a line of G2
//   X003 thirty days ago, audited, by U2 in 01, a line of G2
//   X004 today, audited, by U2 in 02, a line of G1 and one of G2
void seedDocuments(const Case& c)
{
    const QDate today = QDate::currentDate();
    struct Doc {
        const char* lsh;
        int daysAgo;
        const char* flag;
        const char* man;
        const char* store;
        QStringList goods;
    };
    const QList<Doc> docs{{"X001", 1, "1", "Admin", "01", {"G1", "G1"}},
                          {"X002", 2, "0", "U2", "02", {"G2"}},
                          {"X003", 30, "1", "U2", "01", {"G2"}},
                          {"X004", 0, "1", "U2", "02", {"G1", "G2"}}};
    for (const Doc& d : docs) {
        db::execute("insert into " + c.head + "(lsh, orderdate, storeno, storename, man, man_na, flag, hjsl, hjje, hjlsje) "
                    "values(:l, :d, :s, :sn, :m, :m, :f, 1.5, 9.99, 12.5)",
                    {{"l", d.lsh}, {"d", db::dateText(today.addDays(-d.daysAgo))}, {"s", d.store},
                     {"sn", d.store == QLatin1String("01") ? "总仓" : "分仓"}, {"m", d.man}, {"f", d.flag}});
        for (const QString& g : d.goods)
            db::execute("insert into " + c.lines + "(lsh, Matno, Matname, Unit, num, almoney) values(:l, :g, :n, '个', 1.5, 9.99)",
                        {{"l", d.lsh}, {"g", g}, {"n", g == "G1" ? "可乐" : "雪碧"}});
    }
}

void seed()
{
    db::execute("insert into basestore(StoreNo, StoreName) values('01','总仓'),('02','分仓')");
    db::execute("insert into dict_employee(Emp_Code, Emp_Name, Dept_No) values('U2','店员乙','')");
    db::execute("insert into baseDept(Dept_no, Dept_Name) values('D1','仓储部')");
    db::execute("insert into BaseEmployee(Emp_code, Emp_name, Dept_no, static) values('E1','张三','D1','0')");
}

using Host = qrtest::RecordingHost;
using qrtest::clickRow;
using qrtest::listed;

} // namespace

Q_DECLARE_METATYPE(Case)

class TestDocQueries : public QObject {
    Q_OBJECT

    std::unique_ptr<TQueryForm> open(const Case& c)
    {
        std::unique_ptr<TQueryForm> w(qobject_cast<TQueryForm*>(core::createWindow(c.cls)));
        if (w) {
            w->setAttribute(Qt::WA_DeleteOnClose, false);
            w->resize(1300, 760);
            w->show();
        }
        return w;
    }

private slots:
    void init()
    {
        qrtest::freshDatabaseAsAdmin();
        seed();
    }
    void cleanup() { core::session().host = nullptr; }

    void queries_data()
    {
        QTest::addColumn<Case>("c");
        QTest::newRow("transfer") << Case{"TfrmMat_YKQuery", "Mat_YKmt", "Mat_YKdt", "TfrmMat_YK", "商品调拨单"};
        QTest::newRow("profit and loss") << Case{"TfrmMat_SYQuery", "Mat_SYmt", "Mat_SYdt", "TfrmMat_SY", "商品损益单"};
        QTest::newRow("stocktake") << Case{"TfrmMat_PDQuery", "Mat_PDmt", "Mat_PDdt", "TfrmMat_PD", "商品盘点单"};
        QTest::newRow("requisition") << Case{"TfrmMat_LLQuery", "Mat_LLmt", "Mat_LLdt", "TfrmMat_LL", "商品领料单"};
        QTest::newRow("material return") << Case{"TfrmMat_TLQuery", "Mat_TLmt", "Mat_TLdt", "TfrmMat_TL", "商品退料单"};
    }

    // Start values, the state boxes, 清空, a warehouse with its name, goods on the lines and a
    // number typed with a wildcard character.
    void criteria_data() { queries_data(); }
    void criteria()
    {
        QFETCH(Case, c);
        seedDocuments(c);
        auto w = open(c);
        QVERIFY(w);
        qrtest::ScriptedAnswerer a;
        FIND(QCheckBox, audited, w.get(), "ckb1");
        FIND(QCheckBox, held, w.get(), "ckb2");
        FIND(QDateEdit, from, w.get(), "DTPorderdate");
        QVERIFY(audited->isChecked() && !held->isChecked());
        QCOMPARE(from->date(), QDate::currentDate().addDays(-7));
        QCOMPARE(w->grid()->rowCount(), 0);     // nothing until 查询

        qrtest::clickTool(w.get(), "BtnQuery");
        QCOMPARE(listed(w.get()), (QStringList{"X004", "X001"}));

        qrtest::clickTool(w.get(), "BtnClear");
        QVERIFY(w->box<QDateEdit>("DTPorderdate")->date() == w->box<QDateEdit>("DTPorderdate")->minimumDate());
        qrtest::clickTool(w.get(), "BtnQuery");
        QCOMPARE(listed(w.get()), (QStringList{"X004", "X003", "X001"}));
        audited->setChecked(false);
        qrtest::clickTool(w.get(), "BtnQuery");
        QCOMPARE(listed(w.get()), (QStringList{"X004", "X003", "X002", "X001"}));     // neither: all
        held->setChecked(true);
        qrtest::clickTool(w.get(), "BtnQuery");
        QCOMPARE(listed(w.get()), QStringList{"X002"});
        audited->setChecked(true);
        qrtest::clickTool(w.get(), "BtnQuery");
        QCOMPARE(w->grid()->rowCount(), 4);                                             // both: all

        FIND(QLineEdit, store, w.get(), "Edt_storeno");
        FIND(QLineEdit, storeName, w.get(), "Edt_storename");
        qrtest::typeKeysInto(store, "02");
        QCOMPARE(storeName->text(), QString("分仓"));
        qrtest::clickTool(w.get(), "BtnQuery");
        QCOMPARE(listed(w.get()), (QStringList{"X004", "X002"}));
        store->clear();
        QCOMPARE(storeName->text(), QString());

        FIND(QLineEdit, goods, w.get(), "EdtMatno");
        qrtest::typeKeysInto(goods, "g1");
        QTest::keyClick(goods, Qt::Key_Return);
        QCOMPARE(listed(w.get()), (QStringList{"X004", "X001"}));   // X001 once for its two lines
        goods->clear();
        FIND(QLineEdit, goodsName, w.get(), "EdtMatName");
        qrtest::typeKeysInto(goodsName, "雪%");
        QTest::keyClick(goodsName, Qt::Key_Return);
        QCOMPARE(listed(w.get()), QStringList{});
        goodsName->clear();
        qrtest::typeKeysInto(goodsName, "雪碧");
        QTest::keyClick(goodsName, Qt::Key_Return);
        QCOMPARE(listed(w.get()), (QStringList{"X004", "X003", "X002"}));
        goodsName->clear();

        FIND(QLineEdit, number, w.get(), "Edt_lsh");
        qrtest::typeKeysInto(number, "X00_");
        QTest::keyClick(number, Qt::Key_Return);
        QCOMPARE(listed(w.get()), QStringList{});
        number->clear();
        qrtest::typeKeysInto(number, "x003");
        QTest::keyClick(number, Qt::Key_Return);
        QCOMPARE(listed(w.get()), QStringList{"X003"});
        number->clear();

        FIND(QLineEdit, man, w.get(), "Edtman");
        FIND(QLineEdit, manName, w.get(), "Edtman_name");
        qrtest::typeKeysInto(man, "u2");
        QCOMPARE(manName->text(), QString("店员乙"));
        qrtest::clickTool(w.get(), "BtnQuery");
        QCOMPARE(listed(w.get()), (QStringList{"X004", "X003", "X002"}));
        QCOMPARE(a.texts(), QStringList{});
    }

    // Without AQueryNo on the document an operator sees only what he made, whatever 录入人 says;
    // with it, or as "admin" in any letter case, every document.
    void scope_data() { queries_data(); }
    void scope()
    {
        QFETCH(Case, c);
        seedDocuments(c);
        const QString sn = MenuEntrySn(c.documentCaption, "商品管理");
        QVERIFY(!sn.isEmpty());
        db::execute("insert into Operator(syscode, Emp_Code, SN, PrintNo) values('1','U2',:sn,'1')", {{"sn", sn}});
        auto run = [&](const QString& maker) {
            auto w = open(c);
            w->box<QCheckBox>("ckb1")->setChecked(false);
            w->box<QDateEdit>("DTPorderdate")->setDate(w->box<QDateEdit>("DTPorderdate")->minimumDate());
            w->box<QLineEdit>("Edtman")->setText(maker);
            qrtest::clickTool(w.get(), "BtnQuery");
            return listed(w.get());
        };
        qrtest::loginAs("U2");
        QCOMPARE(run({}), (QStringList{"X004", "X003", "X002"}));
        QCOMPARE(run("Admin"), QStringList{});
        db::execute("update Operator set AQueryNo = '1' where Emp_Code = 'U2'");
        QCOMPARE(run({}).size(), 4);
        qrtest::loginAs("ADMIN");
        QCOMPARE(run({}).size(), 4);
    }

    // A click on a header shows its lines, the keys do not; a double-click opens the document
    // window at the number unless it is being edited; the strip hides and shows the lines; both
    // lists export.
    void linesOpeningAndExport_data() { queries_data(); }
    void linesOpeningAndExport()
    {
        QFETCH(Case, c);
        seedDocuments(c);
        Host host;
        core::session().host = &host;
        auto w = open(c);
        qrtest::ScriptedAnswerer a;
        qrtest::clickTool(w.get(), "BtnClear");
        w->box<QCheckBox>("ckb1")->setChecked(false);
        qrtest::clickTool(w.get(), "BtnQuery");
        ResultGrid* heads = w->grid();
        ResultGrid* lines = w->lineGrid();
        QVERIFY(lines);
        QCOMPARE(heads->objectName(), QString("DBGridEh1"));
        QCOMPARE(lines->objectName(), QString("DBGridEh2"));

        clickRow(heads, 3);     // X001
        QCOMPARE(qrtest::columnTexts(lines, "Matno"), (QStringList{"G1", "G1"}));
        QCOMPARE(Fixed::fromVariant(lines->footerValue(lines->columnOf("alMoney"))), Fixed::fromString("19.98"));
        heads->setFocus();
        QTest::keyClick(heads, Qt::Key_Up);
        QCOMPARE(heads->currentRow(), 2);
        QCOMPARE(lines->rowCount(), 2);             // still X001's

        qrtest::doubleClick(heads, heads->model()->index(0, 1));
        QCOMPARE(host.asked, QStringList{c.document});
        QCOMPARE(host.doc.shown, QStringList{"X004"});
        host.doc.busy = true;
        qrtest::doubleClick(heads, heads->model()->index(1, 1));
        QCOMPARE(host.asked.size(), 2);
        QCOMPARE(host.doc.shown, QStringList{"X004"});  // an edited document is not replaced

        QVERIFY(lines->isVisibleTo(w.get()));
        QTest::mouseDClick(w->Panel6, Qt::LeftButton);
        QVERIFY(!lines->isVisibleTo(w.get()));
        QTest::mouseDClick(w->Panel6, Qt::LeftButton);
        QVERIFY(lines->isVisibleTo(w.get()));

        clickRow(heads, 3);
        QStringList opened;
        office::setOpenHook([&](const QString& p) {
            opened << p;
            return true;
        });
        a.files << qrtest::programDir() + "/heads.xlsx" << qrtest::programDir() + "/lines.xlsx";
        w->N1->trigger();
        w->N2->trigger();
        office::setOpenHook({});
        QCOMPARE(opened.size(), 2);
        office::XlsxBook book;
        QVERIFY(office::readXlsx(opened[1], book));
        // The lines of the last clicked document, with their goods codes.
        QStringList cells;
        for (const QVariant& v : book.sheets.value(0).cells) cells << v.toString();
        QCOMPARE(cells.count("G1"), 2);
    }

    // The requisition and the return also find by department and by the employee, each with
    // its name looked up.
    void departmentAndEmployee_data()
    {
        QTest::addColumn<Case>("c");
        QTest::newRow("requisition") << Case{"TfrmMat_LLQuery", "Mat_LLmt", "Mat_LLdt", "TfrmMat_LL", "商品领料单"};
        QTest::newRow("material return") << Case{"TfrmMat_TLQuery", "Mat_TLmt", "Mat_TLdt", "TfrmMat_TL", "商品退料单"};
    }
    void departmentAndEmployee()
    {
        QFETCH(Case, c);
        seedDocuments(c);
        db::execute("update " + c.head + " set Dept_no = 'D1', Dept_name = '仓储部', LLno = 'E1', LLname = '张三' "
                    "where lsh in ('X002', 'X003')");
        auto w = open(c);
        qrtest::clickTool(w.get(), "BtnClear");
        qrtest::typeKeysInto(w->box<QLineEdit>("Edt_LLno"), "E1");
        QCOMPARE(w->box<QLineEdit>("Edt_LLname")->text(), QString("张三"));
        qrtest::clickTool(w.get(), "BtnQuery");
        QCOMPARE(listed(w.get()), QStringList{"X003"});
        w->box<QCheckBox>("ckb1")->setChecked(false);
        w->box<QLineEdit>("Edt_LLno")->clear();
        qrtest::typeKeysInto(w->box<QLineEdit>("Edt_Deptno"), "D1");
        QCOMPARE(w->box<QLineEdit>("Edt_Deptname")->text(), QString("仓储部"));
        qrtest::clickTool(w.get(), "BtnQuery");
        QCOMPARE(listed(w.get()), (QStringList{"X003", "X002"}));
    }

    // The transfer query with lines shown, for a person to look at.
    void screenshot()
    {
        const Case c{"TfrmMat_YKQuery", "Mat_YKmt", "Mat_YKdt", "TfrmMat_YK", "商品调拨单"};
        seedDocuments(c);
        auto w = open(c);
        qrtest::clickTool(w.get(), "BtnClear");
        qrtest::clickTool(w.get(), "BtnQuery");
        clickRow(w->grid(), 0);
        QCOMPARE(w->lineGrid()->rowCount(), 2);
        const QString dir = qEnvironmentVariable("QR_SCREENSHOTS");
        if (!dir.isEmpty()) w->grab().save(QDir(dir).filePath("TfrmMat_YKQuery.png"));
    }
};

QR_TEST_MAIN(TestDocQueries)
#include "tst_docqueries.moc"
