#include "../common/Shop.h"
#include "../common/QueryDriver.h"
#include "basedata/UfrmBMatDuoQ.h"
#include "core/powerCK.h"
#include "families/query/QueryForm.h"
#include "sales/UfrmMat_Xchu.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>

// The delivery note and member return queries driven as a clerk uses them: the audit and tally
// boxes together, the member, the people and the payment method with their names, goods on the
// lines, the retail bills in the same table never listed, the operator's own notes without
// AQueryNo, the document at a double-clicked number. And the note's goods chooser narrowed to
// what its member bought.
namespace {

struct Case {
    QString cls;
    QString head, lines;
    QString document;
    QString menuCaption;
    QString caption;
};

// Members M1 王五 and M2 赵六; E1 李四 in service, E9 老刘 gone; operator U2; two payment
// methods; G1 可乐, G2 雪碧 and G3 芬达 of 饮料, kept in 01.
void seed()
{
    qrtest::Shop()
        .store("01", "总仓")
        .goods({.matno = "G1", .name = "可乐", .unit = "个", .units = {{.unit = "个", .xsprice = Fixed(3)}}})
        .goods({.matno = "G2", .name = "雪碧", .unit = "个", .units = {{.unit = "个", .xsprice = Fixed(4)}}})
        .goods({.matno = "G3", .name = "芬达", .unit = "个", .units = {{.unit = "个", .xsprice = Fixed(5)}}})
        .stock({.store = "01", .matno = "G1", .num = Fixed(10), .price = Fixed(2), .amount = Fixed(20)})
        .stock({.store = "01", .matno = "G2", .num = Fixed(10), .price = Fixed(2), .amount = Fixed(20)})
        .stock({.store = "01", .matno = "G3", .num = Fixed(10), .price = Fixed(2), .amount = Fixed(20)});
    db::execute("insert into BaseCounter(CounterNo, CounterName, Stype, D_level) values('M1','王五','4',''),"
                "('M2','赵六','4','')");
    db::execute("insert into BaseEmployee(Emp_code, Emp_name, Dept_no, static) values('E1','李四','','0'),"
                "('E9','老刘','','1')");
    db::execute("insert into dict_employee(Emp_Code, Emp_Name, Dept_No) values('U2','店员乙','')");
    db::execute("insert into BasePayMent(codeno, codename) values('1','现金'),('2','转账')");
    db::execute("insert into baseMats_lb(codeno, codename) values('01','饮料')");
}

// In each query's tables, with a retail bill (mark '3') beside them that no search may list:
//   X001 yesterday, audited and tallied, by Admin, M1, 现金, delivered by E1 for E9, lines G1 G1
//   X002 two days ago, held, by U2, M2, 转账, G2
//   X003 thirty days ago, audited, by U2, M1, 现金, G2
//   X004 today, audited, by U2, M2, 转账, G1 and G2
//   R001 today, audited retail bill, M1, G1
void seedDocuments(const Case& c)
{
    const QDate today = QDate::currentDate();
    struct Doc {
        const char* lsh;
        int daysAgo;
        const char *flag, *tflag, *man, *cust, *payment, *mark;
        QStringList goods;
    };
    const QList<Doc> docs{{"X001", 1, "1", "1", "Admin", "M1", "现金", "0", {"G1", "G1"}},
                          {"X002", 2, "0", "0", "U2", "M2", "转账", "0", {"G2"}},
                          {"X003", 30, "1", "0", "U2", "M1", "现金", "0", {"G2"}},
                          {"X004", 0, "1", "0", "U2", "M2", "转账", "0", {"G1", "G2"}},
                          {"R001", 0, "1", "0", "Admin", "M1", "现金", "3", {"G1"}}};
    for (const Doc& d : docs) {
        db::execute("insert into " + c.head
                        + "(lsh, orderdate, storeno, storename, man, man_na, flag, tflag, mark, custno, custname, "
                          "payment, hjsl, hjje, hjlsje) values(:l, :d, '01', '总仓', :m, :m, :f, :t, :mark, :c, :cn, "
                          ":p, 1.5, 9.99, 12.5)",
                    {{"l", d.lsh}, {"d", db::dateText(today.addDays(-d.daysAgo))}, {"m", d.man}, {"f", d.flag},
                     {"t", d.tflag}, {"mark", d.mark}, {"c", d.cust},
                     {"cn", QString(d.cust) == "M1" ? "王五" : "赵六"}, {"p", d.payment}});
        for (const QString& g : d.goods)
            db::execute("insert into " + c.lines + "(lsh, Matno, Matname, Unit, price, num, almoney) "
                                                   "values(:l, :g, :n, '个', 9.99, 1.5, 14.99)",
                        {{"l", d.lsh}, {"g", g}, {"n", g == "G1" ? "可乐" : "雪碧"}});
    }
    db::execute("update " + c.head + " set LLno = 'E1', LLname = '李四', flno = 'E9', flname = '老刘' where lsh = 'X001'");
}

Case noteCase() { return {"TfrmMat_XchuQuery", "mat_xchumt", "mat_xchudt", "TfrmMat_Xchu", "销售出库单", "销售出库单查询"}; }

using qrtest::clickRow;
using qrtest::listed;

} // namespace

Q_DECLARE_METATYPE(Case)

class TestSaleQueries : public QObject {
    Q_OBJECT

    std::unique_ptr<TQueryForm> open(const Case& c) { return qrtest::openQuery(c.cls); }

private slots:
    void init()
    {
        core::resetSession();
        const QString why = qrtest::freshDatabaseWith(seed);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        qrtest::loginAs("Admin", QStringLiteral("销售员"));
    }
    void cleanup() { core::session().host = nullptr; }

    void queries_data()
    {
        QTest::addColumn<Case>("c");
        QTest::newRow("delivery note") << noteCase();
        QTest::newRow("member return") << Case{"TfrmMat_XthQuery", "Mat_Xthmt", "Mat_Xthdt", "TfrmMat_Xth", "客户退货单",
                                                "客户退货单查询"};
    }

    // The first search lists the audited, untallied documents of the last week; then every
    // setting of the four state boxes over all dates: "未审" alone asks no tally box.
    void stateAndTally_data() { queries_data(); }
    void stateAndTally()
    {
        QFETCH(Case, c);
        seedDocuments(c);
        auto w = open(c);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), c.caption);
        qrtest::ScriptedAnswerer a;
        QCheckBox *audited = w->box<QCheckBox>("ckb1"), *held = w->box<QCheckBox>("ckb2");
        auto* tallied = w->findChild<QCheckBox*>("ckb3");
        auto* untallied = w->findChild<QCheckBox*>("ckb4");
        QVERIFY(tallied && untallied);
        QVERIFY(audited->isChecked() && !held->isChecked() && !tallied->isChecked() && untallied->isChecked());
        qrtest::clickTool(w.get(), "BtnQuery");
        QCOMPARE(listed(w.get()), QStringList{"X004"});

        qrtest::clickTool(w.get(), "BtnClear");
        QVERIFY(audited->isChecked() && !held->isChecked() && !tallied->isChecked() && !untallied->isChecked());
        struct Boxes {
            bool audited, held, tallied, untallied;
            QStringList found;
        };
        const QList<Boxes> table{{true, false, false, false, {"X004", "X003", "X001"}},
                                 {true, false, false, true, {"X004", "X003"}},
                                 {true, false, true, false, {"X001"}},
                                 {false, true, true, false, {"X002"}},
                                 {false, true, false, true, {"X002"}},
                                 {true, true, true, false, {"X001"}},
                                 {false, false, false, true, {"X004", "X003", "X002"}},
                                 {true, true, true, true, {"X004", "X003", "X002", "X001"}}};
        for (const Boxes& b : table) {
            audited->setChecked(b.audited);
            held->setChecked(b.held);
            tallied->setChecked(b.tallied);
            untallied->setChecked(b.untallied);
            qrtest::clickTool(w.get(), "BtnQuery");
            QCOMPARE(listed(w.get()), b.found);
        }
        QCOMPARE(a.texts(), QStringList{});
    }

    // The member, the people on the second page, the payment method by name and the goods on
    // the lines, each with its name looked up where it has one.
    void criteria_data() { queries_data(); }
    void criteria()
    {
        QFETCH(Case, c);
        seedDocuments(c);
        auto w = open(c);
        qrtest::ScriptedAnswerer a;
        qrtest::clickTool(w.get(), "BtnClear");

        qrtest::typeKeysInto(w->box<QLineEdit>("Edt_custno"), "m1");
        QCOMPARE(w->box<QLineEdit>("Edt_Custname")->text(), QStringLiteral("王五"));
        qrtest::clickTool(w.get(), "BtnQuery");
        QCOMPARE(listed(w.get()), (QStringList{"X003", "X001"}));
        w->box<QLineEdit>("Edt_custno")->clear();
        QCOMPARE(w->box<QLineEdit>("Edt_Custname")->text(), QString());

        qrtest::typeKeysInto(w->box<QLineEdit>("Edt_flno"), "E9");
        QCOMPARE(w->box<QLineEdit>("Edt_flname")->text(), QStringLiteral("老刘"));     // gone, still named
        qrtest::typeKeysInto(w->box<QLineEdit>("Edt_LLno"), "E1");
        QCOMPARE(w->box<QLineEdit>("Edt_LLname")->text(), QStringLiteral("李四"));
        qrtest::clickTool(w.get(), "BtnQuery");
        QCOMPARE(listed(w.get()), QStringList{"X001"});
        w->box<QLineEdit>("Edt_flno")->clear();
        w->box<QLineEdit>("Edt_LLno")->clear();

        QComboBox* payment = w->box<QComboBox>("Edt_PayMent");
        QCOMPARE(payment->count(), 2);
        payment->setCurrentText(QStringLiteral("转账"));
        qrtest::clickTool(w.get(), "BtnQuery");
        QCOMPARE(listed(w.get()), QStringList{"X004"});
        payment->setCurrentText(QString());

        QLineEdit* goods = w->box<QLineEdit>("EdtMatno");
        qrtest::typeKeysInto(goods, "G2");
        QTest::keyClick(goods, Qt::Key_Return);
        QCOMPARE(listed(w.get()), (QStringList{"X004", "X003"}));
        goods->clear();
        w->box<QCheckBox>("ckb1")->setChecked(false);
        qrtest::clickTool(w.get(), "BtnQuery");
        QCOMPARE(listed(w.get()), (QStringList{"X004", "X003", "X002", "X001"}));    // never the retail bill
        QCOMPARE(a.texts(), QStringList{});
    }

    // Without AQueryNo an operator finds only his own documents; a double-click opens the
    // document window at the number, a click shows its lines.
    void scopeAndOpening_data() { queries_data(); }
    void scopeAndOpening()
    {
        QFETCH(Case, c);
        seedDocuments(c);
        const QString sn = MenuEntrySn(c.menuCaption, "销售管理");
        QVERIFY(!sn.isEmpty());
        db::execute("insert into Operator(syscode, Emp_Code, SN, PrintNo) values('1','U2',:sn,'1')", {{"sn", sn}});
        qrtest::loginAs("U2");
        qrtest::RecordingHost host;
        core::session().host = &host;
        auto w = open(c);
        qrtest::clickTool(w.get(), "BtnClear");
        w->box<QCheckBox>("ckb1")->setChecked(false);
        w->box<QLineEdit>("Edtman")->setText("Admin");
        qrtest::clickTool(w.get(), "BtnQuery");
        QCOMPARE(listed(w.get()), QStringList{});
        w->box<QLineEdit>("Edtman")->clear();
        qrtest::clickTool(w.get(), "BtnQuery");
        QCOMPARE(listed(w.get()), (QStringList{"X004", "X003", "X002"}));
        ResultGrid* heads = w->grid();
        QTest::mouseClick(heads->viewport(), Qt::LeftButton, {}, heads->visualRect(heads->model()->index(0, 2)).center());
        QCOMPARE(qrtest::columnTexts(w->lineGrid(), "Matno"), (QStringList{"G1", "G2"}));
        qrtest::doubleClick(heads, heads->model()->index(1, 2));
        QCOMPARE(host.asked, QStringList{c.document});
        QCOMPARE(host.doc.shown, QStringList{"X003"});
    }

    // The note query after a search, a note's lines shown, for a person to look at.
    void screenshot()
    {
        const QString dir = qEnvironmentVariable("QR_SCREENSHOTS");
        if (dir.isEmpty()) QSKIP("screenshots on request");
        const Case c = noteCase();
        seedDocuments(c);
        auto w = open(c);
        qrtest::clickTool(w.get(), "BtnClear");
        w->box<QCheckBox>("ckb2")->setChecked(true);
        qrtest::clickTool(w.get(), "BtnQuery");
        clickRow(w->grid(), 0, 2);
        w->grab().save(dir + "/TfrmMat_XchuQuery.png");
    }

    // On a note with a member the goods chooser opens with "客户二次筛选" ticked: only the goods
    // the member bought on audited notes (not on a held one nor on a retail bill); unticked, all.
    void goodsChooserNarrowedToTheMember()
    {
        const Case c = noteCase();
        seedDocuments(c);
        db::execute("insert into mat_xchudt(lsh, Matno, Matname, Unit, num) values('X002', 'G3', '芬达', '个', 1),"
                    "('R001', 'G3', '芬达', '个', 1)");
        db::execute("update mat_xchumt set custno = 'M2' where lsh = 'R001'");
        qrtest::ScriptedAnswerer a;
        QStringList narrowed, all;
        bool ticked = false;
        a.dialogs << [&](QDialog* dlg) {
            auto* q = qobject_cast<TfrmBMatDuoQ*>(dlg);
            if (!q) return int(QDialog::Rejected);
            dlg->show();
            qrtest::settle();
            ticked = q->ckb1->isVisible() && q->ckb1->isChecked();
            qrtest::typeKeysInto(q->Edt_Matno, "G");
            narrowed = qrtest::columnTexts(q->grid(), "Matno");
            QTest::mouseClick(q->ckb1, Qt::LeftButton);
            all = qrtest::columnTexts(q->grid(), "Matno");
            return int(QDialog::Rejected);
        };
        std::unique_ptr<TfrmMat_Xchu> x(new TfrmMat_Xchu);
        x->setAttribute(Qt::WA_DeleteOnClose, false);
        x->resize(1300, 700);
        x->show();
        qrtest::settle();
        // The shop's only warehouse is already there; the clerk types over it.
        x->codeEdit("storeno")->clear();
        qrtest::typeKeysInto(x->codeEdit("storeno"), "01");
        qrtest::typeKeysInto(x->codeEdit("custno"), "M2");
        LineGrid* g = x->AdvstGrid1;
        const QModelIndex cell = g->model()->index(0, g->columnOf("Matno"));
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(cell).center());
        qrtest::settle();
        QVERIFY(ticked);
        QCOMPARE(narrowed, (QStringList{"G1", "G2"}));      // X004's; G3 only held or sold at the desk
        QCOMPARE(all, (QStringList{"G1", "G2", "G3"}));
    }
};

QR_TEST_MAIN(TestSaleQueries)
#include "tst_salequeries.moc"
