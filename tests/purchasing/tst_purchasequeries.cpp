#include "../common/Shop.h"
#include "../common/QueryDriver.h"
#include "core/powerCK.h"
#include "families/query/QueryForm.h"
#include "purchasing/PurchaseLookups.h"
#include "purchasing/UfrmMat_CgwrQ.h"
#include "purchasing/UfrmMat_RK.h"
#include <QCheckBox>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>

// The four purchasing queries and the open-order list, driven as a buyer uses them: the start
// values, the state boxes, the supplier or the requester with the name looked up, the goods on
// the lines, the delivery dates, the operator's own documents without AQueryNo, the document
// window at a double-clicked number and the queries reached by 查找; the list offers only
// audited orders with an open line and a new receipt takes one through it.
namespace {

struct Case {
    QString cls;
    int kind;                       // purchasing::Kind
    QString document;               // the window a double-click opens
    QString menuCaption;            // the document's entry: the query works with its rights
    QString partyBox, partyCode;    // a code criterion, the code of party B as typed
    QString partyNameBox, partyName;
};

const purchasing::KindInfo& info(const Case& c) { return purchasing::kindInfo(purchasing::Kind(c.kind)); }

// Two suppliers, two warehouses, two departments with a requester each, an operator U2 and
// goods G1 可乐 and G2 雪碧.
void seed()
{
    qrtest::Shop()
        .store("01", "总仓")
        .store("02", "分仓")
        .goods({.matno = "G1", .name = "可乐", .unit = "个", .units = {{.unit = "个", .cgprice = Fixed(8)}}})
        .goods({.matno = "G2", .name = "雪碧", .unit = "瓶", .units = {{.unit = "瓶", .cgprice = Fixed(3)}}});
    db::execute("insert into baseSupplier(SupplierNo, SupplierName, static, discount) "
                "values('P1','甲商行','0',0.95),('P2','乙商行','0',0.9)");
    db::execute("insert into baseDept(Dept_no, Dept_Name) values('D1','采购部'),('D2','行政部')");
    db::execute("insert into BaseEmployee(Emp_code, Emp_name, Dept_no, static) values('E1','李四','D1','0'),"
                "('E2','王五','D2','0')");
    db::execute("insert into dict_employee(Emp_Code, Emp_Name, Dept_No) values('U2','店员乙','')");
}

// The same four documents in each kind's tables, party A (P1 in 01; D1 and E1) or B (P2 in 02;
// D2 and E2), due seven days after their date:
//   X001 yesterday, audited, by Admin, A, two lines of G1
//   X002 two days ago, held, by U2, B, a line of G2
//   X003 thirty days ago, audited, by U2, A, a line of G2
//   X004 today, audited, by U2, B, a line of G1 and one of G2
void seedDocuments(const Case& c)
{
    const QDate today = QDate::currentDate();
    struct Doc {
        const char* lsh;
        int daysAgo;
        const char* flag;
        const char* man;
        bool b;
        QStringList goods;
    };
    const QList<Doc> docs{{"X001", 1, "1", "Admin", false, {"G1", "G1"}},
                          {"X002", 2, "0", "U2", true, {"G2"}},
                          {"X003", 30, "1", "U2", false, {"G2"}},
                          {"X004", 0, "1", "U2", true, {"G1", "G2"}}};
    const bool request = purchasing::Kind(c.kind) == purchasing::Kind::Request;
    for (const Doc& d : docs) {
        const QDate day = today.addDays(-d.daysAgo);
        db::execute("insert into " + info(c).headTable
                        + "(lsh, orderdate, man, man_na, flag, hjsl, hjje, hjlsje, storeno, storename, ghdate) "
                          "values(:l, :d, :m, :m, :f, 1.5, 9.99, 12.5, :s, :sn, :due)",
                    {{"l", d.lsh}, {"d", db::dateText(day)}, {"m", d.man}, {"f", d.flag}, {"s", d.b ? "02" : "01"},
                     {"sn", d.b ? "分仓" : "总仓"}, {"due", db::dateText(day.addDays(7))}});
        if (!request)
            db::execute("update " + info(c).headTable + " set sup_no = :sup, sup_name = :supna where lsh = :l",
                        {{"sup", d.b ? "P2" : "P1"}, {"supna", d.b ? "乙商行" : "甲商行"}, {"l", d.lsh}});
        if (request)
            db::execute("update Mat_Sqmt set jhdate = :due, Dept_no = :dept, Dept_name = :deptna, sqno = :sq, "
                        "sqname = :sqna where lsh = :l",
                        {{"due", db::dateText(day.addDays(7))}, {"dept", d.b ? "D2" : "D1"},
                         {"deptna", d.b ? "行政部" : "采购部"}, {"sq", d.b ? "E2" : "E1"},
                         {"sqna", d.b ? "王五" : "李四"}, {"l", d.lsh}});
        for (const QString& g : d.goods)
            db::execute("insert into " + info(c).lineTable
                            + "(lsh, Matno, Matname, Unit, price, num, almoney) values(:l, :g, :n, '个', 9.99, 1.5, 14.99)",
                        {{"l", d.lsh}, {"g", g}, {"n", g == "G1" ? "可乐" : "雪碧"}});
    }
}

using qrtest::clickRow;
using qrtest::listed;

} // namespace

Q_DECLARE_METATYPE(Case)

class TestPurchaseQueries : public QObject {
    Q_OBJECT

    std::unique_ptr<TQueryForm> open(const QString& cls) { return qrtest::openQuery(cls); }

private slots:
    void init()
    {
        core::resetSession();
        const QString why = qrtest::freshDatabaseWith(seed);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        qrtest::loginAs("Admin", QStringLiteral("采购员"));
    }
    void cleanup() { core::session().host = nullptr; }

    void queries_data()
    {
        QTest::addColumn<Case>("c");
        QTest::newRow("receipt") << Case{"TfrmMat_RkQuery", int(purchasing::Kind::Receipt), "TfrmMat_RK", "商品入库单",
                                         "Edt_Supno", "p2", "Edt_Supname", "乙商行"};
        QTest::newRow("return") << Case{"TfrmMat_THQuery", int(purchasing::Kind::Return), "TfrmMat_TH", "商品退货单",
                                        "Edt_Supno", "p2", "Edt_Supname", "乙商行"};
        QTest::newRow("request") << Case{"TfrmMat_SQQuery", int(purchasing::Kind::Request), "TfrmMat_SQ", "商品申请单",
                                         "Edt_sqno", "e2", "Edt_sqname", "王五"};
        QTest::newRow("order") << Case{"TfrmMat_CgQuery", int(purchasing::Kind::Order), "TfrmMat_Cg", "商品订单",
                                       "Edt_Supno", "p2", "Edt_Supname", "乙商行"};
    }

    // The first search lists the audited documents of the last week; 清空 takes the date away;
    // the state boxes; the party's code with its name; goods held by a line.
    void criteria_data() { queries_data(); }
    void criteria()
    {
        QFETCH(Case, c);
        seedDocuments(c);
        auto w = open(c.cls);
        QVERIFY(w);
        qrtest::ScriptedAnswerer a;
        QCOMPARE(w->windowTitle(), w->queryDesc().caption);
        QVERIFY(w->box<QCheckBox>("ckb1")->isChecked() && !w->box<QCheckBox>("ckb2")->isChecked());
        QCOMPARE(w->box<QDateEdit>("DTPorderdate")->date(), QDate::currentDate().addDays(-7));
        QCOMPARE(w->grid()->rowCount(), 0);

        qrtest::clickTool(w.get(), "BtnQuery");
        QCOMPARE(listed(w.get()), (QStringList{"X004", "X001"}));
        qrtest::clickTool(w.get(), "BtnClear");
        qrtest::clickTool(w.get(), "BtnQuery");
        QCOMPARE(listed(w.get()), (QStringList{"X004", "X003", "X001"}));
        w->box<QCheckBox>("ckb1")->setChecked(false);
        w->box<QCheckBox>("ckb2")->setChecked(true);
        qrtest::clickTool(w.get(), "BtnQuery");
        QCOMPARE(listed(w.get()), QStringList{"X002"});
        w->box<QCheckBox>("ckb2")->setChecked(false);       // neither: every state

        QLineEdit* party = w->box<QLineEdit>(c.partyBox);
        QVERIFY(party);
        qrtest::typeKeysInto(party, c.partyCode);
        QCOMPARE(w->box<QLineEdit>(c.partyNameBox)->text(), c.partyName);
        qrtest::clickTool(w.get(), "BtnQuery");
        QCOMPARE(listed(w.get()), (QStringList{"X004", "X002"}));
        party->clear();

        QLineEdit* goods = w->box<QLineEdit>("EdtMatno");
        qrtest::typeKeysInto(goods, "g1");
        QTest::keyClick(goods, Qt::Key_Return);
        QCOMPARE(listed(w.get()), (QStringList{"X004", "X001"}));   // X001 once for its two lines
        QCOMPARE(a.texts(), QStringList{});
    }

    // The order and the request also find by delivery date; the request by department too.
    void dueDates_data()
    {
        QTest::addColumn<Case>("c");
        QTest::newRow("request") << Case{"TfrmMat_SQQuery", int(purchasing::Kind::Request), "TfrmMat_SQ", "商品申请单"};
        QTest::newRow("order") << Case{"TfrmMat_CgQuery", int(purchasing::Kind::Order), "TfrmMat_Cg", "商品订单"};
    }
    void dueDates()
    {
        QFETCH(Case, c);
        seedDocuments(c);
        auto w = open(c.cls);
        qrtest::clickTool(w.get(), "BtnClear");
        w->box<QCheckBox>("ckb1")->setChecked(false);
        // Due: X004 in 7 days, X001 in 6, X002 in 5, X003 23 days ago.
        w->box<QDateEdit>("DtpGHDate")->setDate(QDate::currentDate().addDays(5));
        w->box<QDateEdit>("DtpGHDate2")->setDate(QDate::currentDate().addDays(6));
        qrtest::clickTool(w.get(), "BtnQuery");
        QCOMPARE(listed(w.get()), (QStringList{"X002", "X001"}));
        qrtest::clickTool(w.get(), "BtnClear");
        QVERIFY(w->box<QDateEdit>("DtpGHDate")->date() == w->box<QDateEdit>("DtpGHDate")->minimumDate());
        if (purchasing::Kind(c.kind) == purchasing::Kind::Request) {
            qrtest::typeKeysInto(w->box<QLineEdit>("Edt_Deptno"), "D1");
            QCOMPARE(w->box<QLineEdit>("Edt_Deptname")->text(), QStringLiteral("采购部"));
            qrtest::clickTool(w.get(), "BtnQuery");
            QCOMPARE(listed(w.get()), (QStringList{"X003", "X001"}));
        }
    }

    // Without AQueryNo on the document an operator finds only what he made, whatever 录入人
    // says; with it, or as "admin" in any letter case, every document.
    void scope_data() { queries_data(); }
    void scope()
    {
        QFETCH(Case, c);
        seedDocuments(c);
        const QString sn = MenuEntrySn(c.menuCaption, "商品管理");
        QVERIFY(!sn.isEmpty());
        db::execute("insert into Operator(syscode, Emp_Code, SN, PrintNo) values('1','U2',:sn,'1')", {{"sn", sn}});
        auto run = [&](const QString& maker) {
            auto w = open(c.cls);
            qrtest::clickTool(w.get(), "BtnClear");
            w->box<QCheckBox>("ckb1")->setChecked(false);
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

    // 查找 of the document window opens its query; a click shows a document's lines (a request
    // without prices); a double-click opens the document window at that number.
    void findAndOpen_data() { queries_data(); }
    void findAndOpen()
    {
        QFETCH(Case, c);
        seedDocuments(c);
        qrtest::RecordingHost host;
        core::session().host = &host;
        qrtest::ScriptedAnswerer a;
        {
            std::unique_ptr<GoodsDocForm> doc(qobject_cast<GoodsDocForm*>(core::createWindow(c.document)));
            QVERIFY(doc);
            doc->setAttribute(Qt::WA_DeleteOnClose, false);
            doc->openAtNumber("X001", true);
            doc->show();
            qrtest::clickTool(doc.get(), "SpeedButtonFind");
            QCOMPARE(host.asked, QStringList{c.cls});
        }
        host.asked.clear();
        auto w = open(c.cls);
        qrtest::clickTool(w.get(), "BtnClear");
        qrtest::clickTool(w.get(), "BtnQuery");
        clickRow(w->grid(), 2);     // X001
        ResultGrid* lines = w->lineGrid();
        QCOMPARE(qrtest::columnTexts(lines, "Matno"), (QStringList{"G1", "G1"}));
        const bool prices = purchasing::Kind(c.kind) != purchasing::Kind::Request;
        QCOMPARE(!lines->isColumnHidden(lines->columnOf("alMoney")), prices);
        QCOMPARE(Fixed::fromVariant(lines->footerValue(lines->columnOf("alMoney"))), Fixed::fromString("29.98"));
        qrtest::doubleClick(w->grid(), w->grid()->model()->index(1, 1));
        QCOMPARE(host.asked, QStringList{c.document});
        QCOMPARE(host.doc.shown, QStringList{"X003"});
        QCOMPARE(a.texts(), QStringList{});
    }

    // The order list offers only audited orders with an open line, finds by the order's
    // criteria (a goods code held by a closed line counts while the order has an open one),
    // shows only the open lines and picks nothing before a search.
    void openOrderList()
    {
        const QStringList orders = makeOrders();
        std::unique_ptr<TQueryForm> w(new TfrmMat_CgwrQ);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(1300, 760);
        w->show();
        QVERIFY(!w->box<QCheckBox>("ckb1")->isVisibleTo(w.get()));
        QString picked;
        w->pickNumber([&](const QString& lsh) { picked = lsh; });
        w->HeaderDblClick(0);
        QVERIFY(picked.isEmpty());

        qrtest::clickTool(w.get(), "BtnQuery");
        QCOMPARE(listed(w.get()), QStringList{orders[0]});          // the old one falls before the week
        qrtest::clickTool(w.get(), "BtnClear");
        qrtest::clickTool(w.get(), "BtnQuery");
        QCOMPARE(listed(w.get()), (QStringList{orders[3], orders[0]}));
        clickRow(w->grid(), 1);
        QCOMPARE(qrtest::columnTexts(w->lineGrid(), "Matno"), QStringList{"G1"});

        qrtest::typeKeysInto(w->box<QLineEdit>("EdtMatno"), "G2");
        QTest::keyClick(w->box<QLineEdit>("EdtMatno"), Qt::Key_Return);
        QCOMPARE(listed(w.get()), QStringList{orders[0]});
        w->box<QLineEdit>("EdtMatno")->clear();
        qrtest::typeKeysInto(w->box<QLineEdit>("Edt_Supno"), "P1");
        QCOMPARE(w->box<QLineEdit>("Edt_Supname")->text(), QStringLiteral("甲商行"));
        qrtest::clickTool(w.get(), "BtnQuery");
        QCOMPARE(listed(w.get()), QStringList{orders[3]});
        qrtest::doubleClick(w->grid(), w->grid()->model()->index(0, 1));
        QCOMPARE(picked, orders[3]);
    }

    // A new receipt takes an order through the list opened on its order number: the order's
    // supplier, warehouse, remark and 总折扣 (not the supplier's), its open line at 1.5 × 9.99;
    // saved and audited it carries the order's number. An edited receipt opens no list.
    void receiptTakesAnOrder()
    {
        const QStringList orders = makeOrders();
        qrtest::ScriptedAnswerer a;
        QStringList inList, linesInList;
        a.dialogs << [&](QDialog* dlg) {
            dlg->show();
            auto* list = dlg->findChild<TQueryForm*>();
            qrtest::clickTool(list, "BtnQuery");
            inList = listed(list);
            clickRow(list->grid(), 0);
            linesInList = qrtest::columnTexts(list->lineGrid(), "Matno");
            qrtest::doubleClick(list->grid(), list->grid()->model()->index(0, 1));
            return dlg->result();
        };
        std::unique_ptr<TfrmMat_RK> x(new TfrmMat_RK);
        x->setAttribute(Qt::WA_DeleteOnClose, false);
        x->show();
        qrtest::settle();
        QVERIFY(x->Edt_yslsh->isVisible());
        QTest::mouseDClick(x->Edt_yslsh, Qt::LeftButton);
        qrtest::settle();
        QCOMPARE(a.dialogTitles, QStringList{"采购订单列表"});
        QCOMPARE(inList, QStringList{orders[0]});
        QCOMPARE(linesInList, QStringList{"G1"});
        QCOMPARE(x->Edt_yslsh->text(), orders[0]);
        QCOMPARE(x->nameEdit("sup_no")->text(), QStringLiteral("乙商行"));
        QCOMPARE(x->nameEdit("storeno")->text(), QStringLiteral("分仓"));
        QCOMPARE(x->Edtremark->text(), QStringLiteral("急用"));
        QCOMPARE(x->Edt_zdiscount->text(), QString());      // the order's, not the supplier's 90
        QCOMPARE(x->AdvstGrid1->text(0, "almoney"), QStringLiteral("14.99"));

        qrtest::clickTool(x.get(), "SpeedButtonSave");
        QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join(",")));
        const QString lsh = x->document().head.lsh;
        QCOMPARE(qrtest::rowsText("select yslsh, sup_no, storename, remarks, zdiscount, hjsl, hjje from Mat_RKmt"),
                 QStringList{orders[0] + "|P2|分仓|急用|0.00|1.50|14.99"});
        QCOMPARE(qrtest::rowsText("select Matno, Unit, price, num, almoney from Mat_RKdt"),
                 QStringList{"G1|个|9.99|1.50|14.99"});
        qrtest::clickTool(x.get(), "SpeedButtonCheck");
        QCOMPARE(a.lastText(), QStringLiteral("该单据审核成功"));
        QCOMPARE(qrtest::rowsText("select num from mat_kc where storeno = '02' and matno = 'G1'"), QStringList{"1.50"});
        QCOMPARE(qrtest::rowsText("select salemoney from sup_imoney where Ys_lsh = '" + lsh + "'"), QStringList{"14.99"});

        // Browsing and editing keep the number: no list.
        QTest::mouseDClick(x->Edt_yslsh, Qt::LeftButton);
        QCOMPARE(a.dialogTitles.size(), 1);
        QCOMPARE(x->Edt_yslsh->text(), orders[0]);
    }

    // An order un-audited by another desk while the list showed it is refused, the receipt left
    // as it was; 关闭 takes nothing.
    void orderNoLongerAudited()
    {
        const QStringList orders = makeOrders();
        qrtest::ScriptedAnswerer a;
        a.dialogs << [&](QDialog* dlg) {
            dlg->show();
            auto* list = dlg->findChild<TQueryForm*>();
            qrtest::clickTool(list, "BtnQuery");
            db::execute("update Mat_CGmt set flag = '0' where lsh = :l", {{"l", orders[0]}});
            qrtest::doubleClick(list->grid(), list->grid()->model()->index(0, 1));
            return dlg->result();
        };
        a.dialogs << [&](QDialog* dlg) {
            dlg->show();
            auto* list = dlg->findChild<TQueryForm*>();
            qrtest::clickTool(list, "BtnClear");
            qrtest::clickTool(list, "BtnQuery");
            qrtest::clickTool(list, "BtnClose");
            return dlg->result();
        };
        std::unique_ptr<TfrmMat_RK> x(new TfrmMat_RK);
        x->setAttribute(Qt::WA_DeleteOnClose, false);
        x->show();
        qrtest::settle();
        QTest::mouseDClick(x->Edt_yslsh, Qt::LeftButton);
        QCOMPARE(a.texts(), QStringList{"该采购订单未审核,不能载入！"});
        QTest::mouseDClick(x->Edt_yslsh, Qt::LeftButton);
        QCOMPARE(a.dialogTitles.size(), 2);
        QCOMPARE(x->Edt_yslsh->text(), QString());
        QCOMPARE(x->nameEdit("sup_no")->text(), QString());
        QVERIFY(!x->document().lines.value(0).hasCode());
    }

    // The order list with an order's open lines, the receipt query and a receipt filled from
    // an order, for a person to look at (QR_SCREENSHOTS names a folder).
    void screenshots()
    {
        const QString dir = qEnvironmentVariable("QR_SCREENSHOTS");
        if (dir.isEmpty()) QSKIP("screenshots on request");
        const QStringList orders = makeOrders();
        qrtest::ScriptedAnswerer a;
        a.dialogs << [&](QDialog* dlg) {
            dlg->resize(1300, 700);
            dlg->show();
            auto* list = dlg->findChild<TQueryForm*>();
            qrtest::clickTool(list, "BtnClear");
            qrtest::clickTool(list, "BtnQuery");
            clickRow(list->grid(), 1);
            dlg->grab().save(dir + "/TfrmMat_CgwrQ.png");
            qrtest::doubleClick(list->grid(), list->grid()->model()->index(1, 1));
            return dlg->result();
        };
        std::unique_ptr<TfrmMat_RK> x(new TfrmMat_RK);
        x->setAttribute(Qt::WA_DeleteOnClose, false);
        x->resize(1300, 700);
        x->show();
        qrtest::settle();
        QTest::mouseDClick(x->Edt_yslsh, Qt::LeftButton);
        qrtest::settle();
        x->grab().save(dir + "/TfrmMat_RK_fromOrder.png");
        qrtest::clickTool(x.get(), "SpeedButtonSave");
        auto w = open("TfrmMat_RkQuery");
        w->box<QCheckBox>("ckb2")->setChecked(true);
        qrtest::clickTool(w.get(), "BtnQuery");
        clickRow(w->grid(), 0);
        w->grab().save(dir + "/TfrmMat_RkQuery.png");
    }

private:
    // O1 today from P2 into 02, audited: G1 1.5 × 9.99 open and G2 closed; O2 today, held; O3
    // today from P1, audited, both lines closed; O4 thirty days ago from P1, audited, G1 open.
    QStringList makeOrders()
    {
        using purchasing::Kind;
        auto order = [](const QString& sup, const QString& supName, const QString& store, const QString& storeName,
                        int daysAgo, bool audit, bool closeAll) {
            purchasing::PurchaseDoc d = purchasing::newDoc(Kind::Order);
            d.orderdate = QDate::currentDate().addDays(-daysAgo);
            d.supNo = sup, d.supName = supName, d.storeno = store, d.storename = storeName;
            d.remarks = QStringLiteral("急用");
            d.lines = {goodsdoc::GoodsLine{.matno = "G1", .matname = "可乐", .zunit = "个", .unit = "个",
                                           .hsl = Fixed(1), .price = Fixed::fromString("9.99"),
                                           .num = Fixed::fromString("1.5")},
                       goodsdoc::GoodsLine{.matno = "G2", .matname = "雪碧", .zunit = "瓶", .unit = "瓶",
                                           .hsl = Fixed(1), .price = Fixed(3), .num = Fixed(2)}};
            if (!purchasing::saveDoc(Kind::Order, d).ok()) return QString();
            if (audit && !purchasing::auditDoc(Kind::Order, d.lsh).ok()) return QString();
            db::execute(closeAll ? "update Mat_CGdt set flag = '2' where lsh = :l"
                                 : "update Mat_CGdt set flag = '2' where lsh = :l and Matno = 'G2'",
                        {{"l", d.lsh}});
            return d.lsh;
        };
        const QStringList out{order("P2", "乙商行", "02", "分仓", 0, true, false),
                              order("P2", "乙商行", "02", "分仓", 0, false, false),
                              order("P1", "甲商行", "01", "总仓", 0, true, true),
                              order("P1", "甲商行", "01", "总仓", 30, true, false)};
        if (out.contains(QString())) qFatal("orders not made");
        db::execute("delete from Mat_CGdt where lsh = :l and Matno = 'G2'", {{"l", out[3]}});
        return out;
    }
};

QR_TEST_MAIN(TestPurchaseQueries)
#include "tst_purchasequeries.moc"
