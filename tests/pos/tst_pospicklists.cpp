#include "../common/WindowDriver.h"
#include "../common/Shop.h"
#include "core/Session.h"
#include "core/powerCK.h"
#include "pos/UfrmMat_xchuPosQuery.h"
#include "pos/UfrmVip_jzQPos.h"
#include <QDateEdit>
#include <QLabel>

// The F10 pick-lists of the two point-of-sale windows, driven as a cashier does: criteria,
// the date lock, the tree of numbers, F3 and the number handed back on closing.
namespace {

// One member of the family and how its bills are written.
struct Member {
    const char* className;
    bool retail;
    QString rightsId;                   // whose NoCheckNo unlocks the date
};
const Member kRetail{"TfrmMat_xchuPosQuery", true, "frmMat_XchuPos"};
const Member kCheckout{"TfrmVip_jzQPos", false, "frmVip_jzPos"};

QDate today() { return db::serverNow().date(); }

struct Line {
    QString item;
    double num;
    double money;
};

// One bill of a site, daysBack days before today.
void bill(const Member& m, const QString& lsh, const QString& site, int daysBack, const QString& flag,
          QList<Line> lines, const QString& card = {}, const QString& gz = {}, const QString& mark = "3")
{
    const db::Params p{{"lsh", lsh}, {"d", db::dateText(today().addDays(-daysBack))}, {"s", site}, {"f", flag},
                       {"c", card}, {"n", card.isEmpty() ? QString() : QStringLiteral("张三")}, {"g", gz},
                       {"gn", gz.isEmpty() ? QString() : QStringLiteral("挂账") + gz}, {"m", mark}};
    if (m.retail)
        db::execute("insert into mat_xchumt(lsh, orderdate, custno, custname, storeno, storename, Card_id, cd_name, "
                    "gzNo, gzname, flag, mark, man_na, checkman_na) "
                    "values(:lsh, :d, :s, :s, '01', '总仓', :c, :n, :g, :gn, :f, :m, '收银员', '审核人')",
                    p);
    else
        db::execute("insert into Vip_JZMt(lsh, orderdate, counterno, countername, Card_id, cd_name, gzNo, gzname, "
                    "flag, mark, man_na, checkman_na) "
                    "values(:lsh, :d, :s, :s, :c, :n, :g, :gn, :f, :m, '收银员', '审核人')",
                    p);
    for (const Line& l : lines) {
        const db::Params lp{{"lsh", lsh}, {"i", l.item}, {"num", l.num}, {"mo", l.money}};
        if (m.retail)
            db::execute("insert into mat_xchudt(lsh, Matno, Matname, num, hsnum, price, almoney) "
                        "values(:lsh, :i, :i, :num, :num, 1, :mo)",
                        lp);
        else
            db::execute("insert into Vip_JZDt(lsh, XM_no, XM_name, num, dj, alMoney) values(:lsh, :i, :i, :num, 1, :mo)",
                        lp);
    }
}

// Sites S01 and S02 (and member M01, no site); op1 works at S02 only, op2 at S01 and S02, op3
// at S01 and S02 and may un-audit at the point of sale. Card V1 (张三), customers K1 and K2.
// Items I1, I2 exist; IX does not. Bills, by site and age in days:
//   B01 S01 0 audited, card V1, on account K1, two lines       B02 S01 3 audited
//   B03 S01 0 held                                             B04 S02 0 audited
//   B05 S01 0 audited, not a retail bill (mark 0)              B06 S01 0 audited, only item IX
//   B07 S01 5 audited, card V1                                 B08 S01 0 audited, on account K2
//   B09 S01 10 audited, card V1
void seed(const Member& m)
{
    qrtest::Shop()
        .site({.code = "M01", .name = "会员甲", .stype = "4"})
        .site({.code = "S01", .name = "一店"})
        .site({.code = "S02", .name = "二店", .stype = "2"})
        .onAccountCustomer("K1", "挂账甲")
        .onAccountCustomer("K2", "挂账乙", "4")
        .card({.cardId = "V1", .cdNo = "101", .cdName = "张三"});
    if (m.retail)
        db::execute("insert into BaseMats(Matno, MatName, unit, xiaolb) values('I1','可乐','个','01'),('I2','雪碧','个','01')");
    else
        db::execute("insert into xm_info(xm_no, xm_name, dj) values('I1','洗车',20),('I2','打蜡',50)");
    for (const auto& [emp, site] : QList<std::pair<QString, QString>>{
             {"op1", "S02"}, {"op2", "S01"}, {"op2", "S02"}, {"op3", "S01"}, {"op3", "S02"}})
        db::execute("insert into Oper_Counter(syscode, Emp_Code, CounterNO) values('1', :e, :s)", {{"e", emp}, {"s", site}});
    const QString sn = db::text(db::scalar("select min(SN) from Modules where Power_ID = :p", {{"p", m.rightsId}}));
    QVERIFY(!sn.isEmpty());
    QStringList cols = PowerColumns();
    db::execute("insert into Operator(syscode, Emp_Code, SN, " + cols.join(',') + ") values('1', 'op3', :sn, '0','0','0','0','1',"
                    + QStringList(10, "'0'").join(',') + ")",
                {{"sn", sn}});
    QVERIFY(CheckPower("op3", m.rightsId, "NoCheckNo"));

    bill(m, "B01", "S01", 0, "1", {{"I1", 2, 6}, {"I2", 1.5, 4.5}}, "V1", "K1");
    bill(m, "B02", "S01", 3, "1", {{"I1", 1, 3}});
    bill(m, "B03", "S01", 0, "0", {{"I1", 1, 3}});
    bill(m, "B04", "S02", 0, "1", {{"I2", 4, 12}});
    if (m.retail) bill(m, "B05", "S01", 0, "1", {{"I1", 1, 3}}, {}, {}, "0");
    bill(m, "B06", "S01", 0, "1", {{"IX", 1, 3}});
    bill(m, "B07", "S01", 5, "1", {{"I1", 1, 3}}, "V1");
    bill(m, "B08", "S01", 0, "1", {{"I2", 1, 3}}, {}, "K2");
    bill(m, "B09", "S01", 10, "1", {{"I1", 1, 3}}, "V1");
}

void login(const QString& code)
{
    TCurrUser u{.Emp_Code = code, .Emp_Name = code};
    core::setOperator(u);
}

// The window of a member, made as its caller makes it, with the caller's site code, shown.
std::unique_ptr<TPickListForm> open(const Member& m, const QString& shopId = {})
{
    std::unique_ptr<TPickListForm> w(qobject_cast<TPickListForm*>(core::createWindow(m.className)));
    if (!w) return w;
    if (!shopId.isEmpty()) w->Edt_shopid->setText(shopId);
    w->show();
    QApplication::setActiveWindow(w.get());
    qrtest::settle();
    return w;
}

QStringList treeNumbers(const TPickListForm& w)
{
    QStringList out;
    if (QTreeWidgetItem* root = w.TreeView1->topLevelItem(0))
        for (int i = 0; i < root->childCount(); ++i) out << root->child(i)->text(0);
    return out;
}

QString current(const TPickListForm& w)
{
    QTreeWidgetItem* n = w.TreeView1->currentItem();
    return !n ? QStringLiteral("<none>") : n->parent() ? n->text(0) : QStringLiteral("<root>");
}

void key(QWidget* focus, Qt::Key k) { QTest::keyClick(focus, k); qrtest::settle(); }

// Steps the date box one year back with the Down key, as a person does.
void stepDate(QDateEdit* d)
{
    d->setFocus();
    d->setCurrentSection(QDateTimeEdit::YearSection);
    QTest::keyClick(d, Qt::Key_Down);
    qrtest::settle();
}

}

class TestPosPickLists : public QObject {
    Q_OBJECT

    QList<Member> members() const { return {kRetail, kCheckout}; }

private slots:
    void init()
    {
        qrtest::freshDatabase();
        core::resetSession();
        // The session as the program sets it at start-up, display formats included.
        core::applyStartupSettings();
        core::session().Switches.CashDeskLabel = QStringLiteral("收银台：");
    }

    // What the window shows before a query: captions, the grid's columns and the hidden ones.
    void layout()
    {
        for (const Member& m : members()) {
            seed(m);
            login("Admin");
            auto w = open(m);
            QVERIFY(w);
            QCOMPARE(w->size(), QSize(1128, 553));
            QCOMPARE(w->PanelTop->text(), m.retail ? QStringLiteral("Pos零售查询") : QStringLiteral("Vip结账查询"));
            QCOMPARE(w->SiteLabel->objectName(), m.retail ? QStringLiteral("Lbl_shop") : QStringLiteral("Label5"));
            QCOMPARE(w->SiteLabel->text(), m.retail ? QStringLiteral("收银台：") : QStringLiteral("场地："));
            QCOMPARE(w->AdvStringGrid1->columns().size(), m.retail ? 31 : 24);
            const int lshCol = w->AdvStringGrid1->columnOf("Lsh");
            QCOMPARE(lshCol, m.retail ? 19 : 14);
            QVERIFY(w->AdvStringGrid1->isColumnHidden(lshCol));
            QVERIFY(w->AdvStringGrid1->isColumnHidden(0));
            // The purchase-unit columns stay hidden while UseCgUnit is off.
            if (m.retail)
                for (const char* f : {"unit", "hsl", "hsnum"})
                    QVERIFY2(w->AdvStringGrid1->isColumnHidden(w->AdvStringGrid1->columnOf(f)), f);
            QCOMPARE(w->handedBack(), QString());
            QCOMPARE(w->findChild<QToolButton*>("SBtnSearch")->text(), QStringLiteral("查询 F2"));
            w->close();
            qrtest::freshDatabase();
        }
    }

    // The default site and the date lock, per operator: Admin, one site, two sites, the right.
    void defaultsAndDateLock_data()
    {
        QTest::addColumn<bool>("retail");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("site");
        QTest::addColumn<bool>("siteLocked");
        QTest::addColumn<bool>("cardFocus");
        QTest::addColumn<bool>("dateLocked");
        for (bool retail : {true, false}) {
            const char* k = retail ? "retail " : "checkout ";
            auto row = [&](const char* name) { return &QTest::newRow((QByteArray(k) + name).constData()); };
            // Checkout: only an operator with exactly one site gets it, locked.
            if (!retail) {
                *row("admin") << retail << "Admin" << "" << "" << false << false << false;
                *row("one site") << retail << "op1" << "" << "S02" << true << true << true;
                *row("two sites") << retail << "op2" << "" << "" << false << false << true;
                *row("right holder") << retail << "op3" << "" << "" << false << false << false;
                continue;
            }
            // Retail: the caller's site stays while it names a site; else the first site.
            *row("admin first site") << retail << "admin" << "" << "S01" << false << false << false;
            *row("one site") << retail << "op1" << "" << "S02" << true << true << true;
            *row("two sites") << retail << "op2" << "" << "S01" << false << true << true;
            *row("caller's site stays") << retail << "op2" << "S02" << "S02" << false << false << true;
            *row("caller's code names no site") << retail << "op1" << "ZZ9" << "S02" << true << true << true;
            *row("member code is no site") << retail << "op2" << "M01" << "S01" << false << true << true;
            *row("right holder") << retail << "op3" << "" << "S01" << false << true << false;
        }
    }
    void defaultsAndDateLock()
    {
        QFETCH(bool, retail);
        QFETCH(QString, op);
        QFETCH(QString, preset);
        QFETCH(QString, site);
        QFETCH(bool, siteLocked);
        QFETCH(bool, cardFocus);
        QFETCH(bool, dateLocked);
        const Member& m = retail ? kRetail : kCheckout;
        seed(m);
        login(op);
        auto w = open(m, preset);
        QCOMPARE(w->Edt_shopid->text(), site);
        QCOMPARE(w->Edt_shopid->isReadOnly(), siteLocked);
        QCOMPARE(w->DTPorderdate->date(), today());
        QCOMPARE(w->DTPorderdate->isReadOnly(), dateLocked);
        QCOMPARE(QApplication::focusWidget() == w->Edt_Card_id, cardFocus);
        // A locked date does not take keys.
        stepDate(w->DTPorderdate);
        QCOMPARE(w->DTPorderdate->date() == today(), dateLocked);
    }

    // Each criterion narrows the list; every value is bound.
    void criteriaNarrow_data()
    {
        QTest::addColumn<bool>("retail");
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("card");      // typed into Edt_Card_id
        QTest::addColumn<bool>("confirm");      // Enter on the card looks it up
        QTest::addColumn<QString>("gz");
        QTest::addColumn<int>("daysBack");      // earliest date
        QTest::addColumn<QStringList>("bills");
        for (bool retail : {true, false}) {
            const char* k = retail ? "retail " : "checkout ";
            auto row = [&](const char* name) { return &QTest::newRow((QByteArray(k) + name).constData()); };
            *row("site only, 30 days") << retail << "S01" << "" << false << "" << 30
                                      << QStringList{"B01", "B02", "B07", "B08", "B09"};
            *row("other site") << retail << "S02" << "" << false << "" << 30 << QStringList{"B04"};
            *row("today only") << retail << "S01" << "" << false << "" << 0 << QStringList{"B01", "B08"};
            *row("card confirmed") << retail << "S01" << "V1" << true << "" << 30
                                  << QStringList{"B01", "B07", "B09"};
            *row("card reaches 7 days further") << retail << "S01" << "V1" << true << "" << 0
                                               << QStringList{"B01", "B07"};
            *row("unconfirmed card: no card filter, 7 days") << retail << "S01" << "V9" << false << "" << 0
                                                            << QStringList{"B01", "B02", "B07", "B08"};
            *row("on-account customer") << retail << "S01" << "" << false << "K2" << 30 << QStringList{"B08"};
            *row("customer and card") << retail << "S01" << "V1" << true << "K1" << 30 << QStringList{"B01"};
            *row("quote in codes") << retail << "S01" << "" << false << "K1' or '1'='1" << 30
                                   << QStringList{"B01", "B02", "B07", "B08", "B09"};
        }
    }
    void criteriaNarrow()
    {
        QFETCH(bool, retail);
        QFETCH(QString, site);
        QFETCH(QString, card);
        QFETCH(bool, confirm);
        QFETCH(QString, gz);
        QFETCH(int, daysBack);
        QFETCH(QStringList, bills);
        const Member& m = retail ? kRetail : kCheckout;
        seed(m);
        login("Admin");
        qrtest::ScriptedAnswerer a;
        auto w = open(m);
        qrtest::retype(w->Edt_shopid, site);
        w->DTPorderdate->setDate(today().addDays(-daysBack));
        QCOMPARE(w->DTPorderdate->date(), today().addDays(-daysBack));
        qrtest::retype(w->Edt_gzno, gz);
        // A code that names no customer adds no condition.
        QCOMPARE(w->Edt_gzname->text().isEmpty(), gz.isEmpty() || gz.contains('\''));
        qrtest::retype(w->Edt_Card_id, card);
        if (confirm) {
            key(w->Edt_Card_id, Qt::Key_Return);
            QCOMPARE(w->Edt_cd_name->text(), QStringLiteral("张三"));
        }
        key(w->Edt_Card_id, Qt::Key_F2);
        QCOMPARE(a.texts(), QStringList());
        QCOMPARE(treeNumbers(*w), bills);
        QCOMPARE(current(*w), bills.first());
        QCOMPARE(w->handedBack(), bills.first());
    }

    // The shown bill's lines, the footer, F3 cycling through the root, hand-back after Esc.
    void linesStepAndHandBack()
    {
        for (const Member& m : members()) {
            qrtest::freshDatabase();
            seed(m);
            login("op3");
            qrtest::ScriptedAnswerer a;
            auto w = open(m, "S01");
            if (!m.retail) qrtest::retype(w->Edt_shopid, "S01");
            w->DTPorderdate->setDate(today().addDays(-3));
            key(w->Edt_shopid, Qt::Key_F2);
            QCOMPARE(treeNumbers(*w), (QStringList{"B01", "B02", "B08"}));
            LineGrid* g = w->AdvStringGrid1;
            QCOMPARE(g->lineCount(), 2);
            QCOMPARE(g->text(0, "Xh"), QString("1"));
            QCOMPARE(g->text(1, "Xh"), QString("2"));
            QCOMPARE(g->text(1, m.retail ? "matno" : "xm_no"), QString("I2"));
            QCOMPARE(g->text(0, "cd_name"), QStringLiteral("张三"));
            QCOMPARE(g->text(0, "gzname"), QStringLiteral("挂账K1"));
            QCOMPARE(g->text(0, "orderdate"), today().toString("yyyy-MM-dd"));
            QCOMPARE(g->text(1, "Lsh"), QString("B01"));
            QCOMPARE(g->footerText("num"), QString("3.5"));
            QCOMPARE(g->footerText(m.retail ? "hsnum" : "alMoney"), m.retail ? QString("3.5") : QString("10.5"));
            QCOMPARE(g->footerText("Xh"), QString("2"));
            QCOMPARE(g->footerText(m.retail ? "matname" : "xm_name"), QStringLiteral("合计:"));
            // The lines are for reading only.
            g->setFocus();
            g->setCurrent(0, "num");
            key(g, Qt::Key_Delete);
            key(g, Qt::Key_Insert);
            QCOMPARE(g->lineCount(), 2);
            QVERIFY(!(g->model()->flags(g->model()->index(0, g->columnOf("num"))) & Qt::ItemIsEditable));

            // F3 from anywhere: next bill, last bill, root, first again.
            key(w->Edt_Card_id, Qt::Key_F3);
            QCOMPARE(current(*w), QString("B02"));
            QCOMPARE(QApplication::focusWidget(), w->TreeView1);
            QCOMPARE(g->lineCount(), 1);
            QCOMPARE(w->handedBack(), QString("B02"));
            key(w->TreeView1, Qt::Key_F3);
            QCOMPARE(current(*w), QString("B08"));
            key(w->TreeView1, Qt::Key_F3);
            QCOMPARE(current(*w), QString("<root>"));
            QCOMPARE(w->handedBack(), QString());
            QCOMPARE(g->lineCount(), 1);
            key(w->TreeView1, Qt::Key_F3);
            QCOMPARE(current(*w), QString("B01"));
            // Arrow keys in the tree show the bill too.
            key(w->TreeView1, Qt::Key_Down);
            QCOMPARE(w->handedBack(), QString("B02"));
            // F1 goes back to the card; Esc closes and the bill on screen stays for the caller.
            key(w->TreeView1, Qt::Key_F1);
            QCOMPARE(QApplication::focusWidget(), w->Edt_Card_id);
            if (qEnvironmentVariableIsSet("QR_SHOTS"))
                w->grab().save(qEnvironmentVariable("QR_SHOTS") + "/" + m.className + ".png");
            key(w->Edt_Card_id, Qt::Key_Escape);
            QVERIFY(!w->isVisible());
            QCOMPARE(w->handedBack(), QString("B02"));
            QCOMPARE(a.texts(), QStringList());
        }
    }

    // F3 with nothing but the root keeps it; a query that finds nothing hands back nothing.
    void emptyList()
    {
        for (const Member& m : members()) {
            qrtest::freshDatabase();
            seed(m);
            login("op1");
            auto w = open(m);
            QCOMPARE(w->Edt_shopid->text(), QString("S02"));
            qrtest::retype(w->Edt_Card_id, "V1");
            key(w->Edt_Card_id, Qt::Key_Return);
            key(w->Edt_Card_id, Qt::Key_Return);     // confirmed: Enter queries
            QCOMPARE(treeNumbers(*w), QStringList());
            QCOMPARE(current(*w), QString("<root>"));
            key(w->TreeView1, Qt::Key_F3);
            QCOMPARE(current(*w), QString("<root>"));
            QCOMPARE(w->handedBack(), QString());
            key(w->TreeView1, Qt::Key_F6);
            QVERIFY(!w->isVisible());
        }
    }

    // The refusals: a site code that names no site of the operator, a card that is not there.
    void refusals()
    {
        for (const Member& m : members()) {
            qrtest::freshDatabase();
            seed(m);
            login("op2");
            qrtest::ScriptedAnswerer a;
            auto w = open(m);
            qrtest::retype(w->Edt_shopid, "S01");
            key(w->Edt_shopid, Qt::Key_F2);
            QCOMPARE(treeNumbers(*w), (QStringList{"B01", "B08"}));
            // Another operator's site, a member, a code with a quote: no name, and the query refuses.
            for (const QString code : {"S03", "M01", "S01' or '1'='1"}) {
                a.clear();
                qrtest::retype(w->Edt_shopid, code);
                QCOMPARE(w->Edt_shopname->text(), QString());
                key(w->Edt_Card_id, Qt::Key_F2);
                QCOMPARE(a.texts(), QStringList{QStringLiteral("请输入 要取出的 \"正确的\" 柜台编码！！！")});
                QCOMPARE(QApplication::focusWidget(), w->Edt_shopid);
                QCOMPARE(treeNumbers(*w), (QStringList{"B01", "B08"}));    // the list stays
            }
            a.clear();
            qrtest::retype(w->Edt_Card_id, "V9' --");
            key(w->Edt_Card_id, Qt::Key_Return);
            QCOMPARE(a.texts(), QStringList{QStringLiteral("卡号不存在！或已失效！")});
            QCOMPARE(w->Edt_cd_name->text(), QString());
        }
    }

    // A card confirmed and then edited keeps its name; the query filters on the edited number.
    void editedCardKeepsName()
    {
        const Member& m = kRetail;
        seed(m);
        bill(m, "B10", "S01", 0, "1", {{"I1", 1, 3}}, "V2");
        login("Admin");
        auto w = open(m);
        qrtest::retype(w->Edt_Card_id, "V1");
        key(w->Edt_Card_id, Qt::Key_Return);
        QCOMPARE(w->Edt_cd_name->text(), QStringLiteral("张三"));
        qrtest::retype(w->Edt_Card_id, "V2");
        key(w->Edt_Card_id, Qt::Key_Return);
        QCOMPARE(w->Edt_cd_name->text(), QStringLiteral("张三"));
        QCOMPARE(treeNumbers(*w), QStringList{"B10"});
    }

    // The caller's road: the window opened modally with the site code, closed by Esc, and the
    // number of the bill on screen comes back; closing before a query gives nothing.
    void callerProtocol()
    {
        for (const Member& m : members()) {
            qrtest::freshDatabase();
            seed(m);
            login("op2");
            for (bool query : {true, false}) {
                qrtest::ScriptedAnswerer a;
                a.dialogs << [&](QDialog* d) {
                    d->show();
                    auto* w = qobject_cast<TPickListForm*>(d);
                    if (!w) return int(QDialog::Rejected);
                    if (!m.retail) w->Edt_shopid->setText("S01");
                    if (query) {
                        key(w->Edt_Card_id, Qt::Key_F2);
                        key(w->TreeView1, Qt::Key_F3);
                    }
                    key(w->Edt_Card_id, Qt::Key_Escape);
                    return d->result();
                };
                const QString got = m.retail ? TfrmMat_xchuPosQuery::pickBill(nullptr, "S01")
                                             : TfrmVip_jzQPos::pickBill(nullptr);
                QCOMPARE(got, query ? QString("B08") : QString());
            }
        }
    }
};

QR_TEST_MAIN(TestPosPickLists)
#include "tst_pospicklists.moc"
