/*
 * Tests the bill queries of the retail and the checkout desk on one seeded set of bills. The
 * criteria tests run the head statement directly and compare the bill numbers it lists, in order.
 * The window tests reach the same data through buttons, typed dates and cell clicks, and read the
 * bill grid, the line grid below a chosen bill and their footers. Further tests cover the column
 * dialog, an operator's site scope and the way from the retail desk to its query. Each test, and
 * each row of a data table, starts from a freshly seeded database.
 */
#include "../common/TestHarness.h"
#include "../common/QueryDriver.h"
#include "../common/WindowDriver.h"
#include "core/Session.h"
#include "core/WindowRegistry.h"
#include "db/schema/MenuTable.h"
#include "platform/ui/ResultGrid.h"
#include "pos/PosBillQuery.h"
#include "pos/UfrmMat_XchuPos.h"
#include "pos/UfrmMat_xchuPosQry.h"
#include "pos/UfrmVip_JzQry.h"
#include <QCheckBox>
#include <QDateEdit>
#include <QLayout>
#include <QLineEdit>
#include <QTableWidget>
#include <QToolButton>

// Criteria travels through the test data table as a column, which needs it known to Qt's meta-type
// system. The macro belongs at global scope, so it stands before the unnamed namespace.
Q_DECLARE_METATYPE(pos::billquery::Criteria)

// The bill queries of the two cash desks: which bills each criterion lists (audit time to the
// minute, the states, the site replacing the operator's scope, the goods on the lines), and the
// window's road: menu, 查询, the payment split in the footer, a click for the lines.
namespace {

using pos::billquery::Criteria;
using pos::billquery::Desk;

// Sites S1 (area A1) and S2 (area A2); card C1. Retail bills: R1 audited at 18:00:59 with the
// card, R2 unaudited at S2, R5 audited a second after R1's minute with a card that has no row,
// R3 a sales note, R4 of a site that does not exist. Checkout bills J1 (audited) and J2.
void seed()
{
    db::execute("insert into BaseCounter(CounterNo, CounterName, Stype, Quyu) values('S1','一号台','1','A1'),"
                "('S2','二号台','2','A2')");
    db::execute("insert into Vip_Cardinfo(card_id, cd_name, tel) values('C1','张三','13900001111')");
    db::execute("insert into basemats(matno, matname, xiaolb, gg, unit) values('G1','牛奶','01','250ml','盒'),"
                "('G2','面包','02','大','个')");
    db::execute("insert into xm_info(xm_no, xm_name, lb) values('X1','洗车','L1'),('X2','打蜡','L2')");
    struct Bill {
        QString lsh, site, card, flag, mark, checkdate, total, cash, bank;
        QString goods, num, price, amount;
    };
    // Each bill differs from R1 in what one criterion looks at, so a wrong filter shows up as a
    // particular number in the list. The amounts agree within a bill: for R1, 1.5 at 6.66 is 9.99,
    // paid as 5 in paidM and 4.99 in hyCardM.
    for (const Bill& b : QList<Bill>{
             {"R1", "S1", "C1", "1", "3", "2026-05-01 18:00:59", "9.99", "5", "4.99", "G1", "1.5", "6.66", "9.99"},
             {"R2", "S2", "", "0", "3", "", "20", "20", "0", "G2", "2", "10", "20"},
             {"R3", "S1", "", "1", "1", "2026-05-01 10:00:00", "7", "7", "0", "G1", "1", "7", "7"},
             {"R4", "SX", "", "1", "3", "2026-05-01 10:00:00", "8", "8", "0", "G1", "1", "8", "8"},
             {"R5", "S1", "CX", "1", "3", "2026-05-01 18:01:00", "0.01", "0.01", "0", "G2", "1", "0.01", "0.01"},
         }) {
        // An empty audit time is bound as NULL, not as empty text, so an unaudited bill has no
        // time for a date bound to match.
        db::execute("insert into mat_xchumt(lsh, custno, Card_id, flag, mark, checkdate, totalM, paidM, hyCardM, hjsl) "
                    "values(:l, :s, :c, :f, :m, :d, :t, :p, :h, :n)",
                    {{"l", b.lsh}, {"s", b.site}, {"c", b.card}, {"f", b.flag}, {"m", b.mark},
                     {"d", b.checkdate.isEmpty() ? QVariant() : QVariant(b.checkdate)}, {"t", b.total}, {"p", b.cash},
                     {"h", b.bank}, {"n", b.num}});
        db::execute("insert into mat_xchudt(lsh, Matno, num, price, almoney) values(:l, :g, :n, :p, :a)",
                    {{"l", b.lsh}, {"g", b.goods}, {"n", b.num}, {"p", b.price}, {"a", b.amount}});
    }
    // J1 has lines from two categories, 19.99 and 10.01, which add up to its total of 30; the
    // payment splits the same way into 10.01 and 19.99. J2 is unaudited and has a single line of
    // X2.
    db::execute("insert into vip_jzmt(lsh, counterno, Card_id, flag, checkdate, totalM, paidM, cardM) values"
                "('J1','S1','C1','1','2026-05-02 09:00:00',30,10.01,19.99),('J2','S2','','0',NULL,15,15,0)");
    db::execute("insert into Vip_JZDt(lsh, XM_no, XM_name, dj, num, alMoney) values('J1','X1','洗车',19.99,1,19.99),"
                "('J1','X2','打蜡',10.01,1,10.01),('J2','X2','打蜡',15,1,15)");
}

// Runs the head statement and keeps the bill numbers in the order delivered, so sorting is checked
// along with filtering, and a bill listed twice would fail the comparison.
QStringList numbers(Desk d, const Criteria& c)
{
    const db::Stmt s = pos::billquery::heads(d, c);
    QStringList out;
    for (const QSqlRecord& r : db::records(s.sql, s.params)) out << db::text(r.value("lsh"));
    return out;
}

// A click as a person makes it on a cell.
void click(ResultGrid* g, int row, int column)
{
    // Item views take mouse events on their viewport, and visualRect gives the cell in viewport
    // coordinates, so the click goes there and not to the grid widget.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(row, column)).center());
}

// Reads the text the cell displays, with the column found by field name, so the checks hold when
// columns change places.
QString cell(ResultGrid* g, int row, const QString& field) { return g->model()->index(row, g->columnOf(field)).data().toString(); }

}

class TestPosBillQueries : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qrtest::freshDatabaseAsAdmin();
        seed();
    }

    void retailCriteria_data()
    {
        QTest::addColumn<Criteria>("criteria");
        QTest::addColumn<QStringList>("numbers");
        const QDate day(2026, 5, 1);
        // A default Criteria means audited bills only. R3 drops out for its mark and R4 because SX
        // has no row in BaseCounter, though both are audited.
        QTest::newRow("start: audited, newest first, no sales note or unknown site")
            << Criteria{} << QStringList{"R5", "R1"};
        QTest::newRow("both states") << Criteria{.unaudited = true} << QStringList{"R5", "R2", "R1"};
        // Unticking both states restricts nothing: the result equals that of ticking both. R2 has
        // no audit time and still stands between R5 and R1, so the expected order runs down the
        // bill numbers.
        QTest::newRow("neither state") << Criteria{.audited = false} << QStringList{"R5", "R2", "R1"};
        QTest::newRow("unaudited only") << Criteria{.audited = false, .unaudited = true} << QStringList{"R2"};
        // The bound is a minute, not an instant: 18:00 lets in R1 at 18:00:59 and stops R5 at
        // 18:01:00. R2 is missing although unaudited bills are asked for, since it has no audit
        // time to compare.
        QTest::newRow("to 18:00 takes 18:00:59")
            << Criteria{.unaudited = true, .to = QDateTime(day, QTime(18, 0))} << QStringList{"R1"};
        QTest::newRow("from 18:01") << Criteria{.unaudited = true, .from = QDateTime(day, QTime(18, 1))} << QStringList{"R5"};
        QTest::newRow("audit day excludes the unaudited")
            << Criteria{.unaudited = true, .checkedFrom = day, .checkedTo = day} << QStringList{"R5", "R1"};
        QTest::newRow("site") << Criteria{.unaudited = true, .site = "S2"} << QStringList{"R2"};
        // S2 lies in area A2, so applying the area A1 as well would leave the list empty.
        QTest::newRow("a site named ignores the areas")
            << Criteria{.unaudited = true, .site = "S2", .areas = {"A1"}} << QStringList{"R2"};
        QTest::newRow("areas") << Criteria{.unaudited = true, .areas = {"A2"}} << QStringList{"R2"};
        // The card number is matched as a part of the text: 1 is found in C1 but not in R5's CX.
        QTest::newRow("card anywhere") << Criteria{.card = "1"} << QStringList{"R1"};
        QTest::newRow("holder's phone") << Criteria{.tel = "0001"} << QStringList{"R1"};
        // G2 belongs to category 02. If category 01 were applied too, nothing would be listed, so
        // the two bills show that a known goods number switches the category off.
        QTest::newRow("goods found: category ignored")
            << Criteria{.unaudited = true, .goods = "G2", .categories = {"01"}} << QStringList{"R5", "R2"};
        // G9 is not among the goods, so it does not filter and category 01 decides. That leaves
        // R1, as R3 and R4 also sell G1 but are kept out for other reasons.
        QTest::newRow("goods not found: category counts")
            << Criteria{.unaudited = true, .goods = "G9", .categories = {"01"}} << QStringList{"R1"};
        // No seeded specification contains a percent sign, so the list is empty; taken as a LIKE
        // wildcard it would match them all.
        QTest::newRow("specification, % only a character") << Criteria{.gg = "%"} << QStringList{};
        QTest::newRow("unit") << Criteria{.unaudited = true, .unit = "个"} << QStringList{"R5", "R2"};
    }
    void retailCriteria()
    {
        QFETCH(Criteria, criteria);
        QFETCH(QStringList, numbers);
        // QFETCH declares a local variable called numbers that hides the function, hence the
        // leading colons.
        QCOMPARE(::numbers(Desk::Retail, criteria), numbers);
    }

    void checkoutCriteria()
    {
        QCOMPARE(numbers(Desk::Checkout, {.unaudited = true}), (QStringList{"J2", "J1"}));
        QCOMPARE(numbers(Desk::Checkout, {.unaudited = true, .goods = "X1"}), QStringList{"J1"});
        // One matching line is enough: J1 is listed for its X2 line although X1 is of L1, and it
        // comes up once.
        QCOMPARE(numbers(Desk::Checkout, {.unaudited = true, .categories = {"L2"}}), (QStringList{"J2", "J1"}));
        QCOMPARE(pos::billquery::goodsName(Desk::Checkout, "X1"), QString("洗车"));
    }

    // An operator sees his own sites; a site typed is searched all the same, though it shows no name.
    void siteScope()
    {
        // The assignment gives op1 site S2 alone. Without a site the list shrinks to R2, while
        // naming S1 replaces that scope and brings R5 and R1.
        db::execute("insert into Oper_Counter(syscode, Emp_Code, CounterNO) values('1','op1','S2')");
        qrtest::loginAs("op1");
        QCOMPARE(numbers(Desk::Retail, {.unaudited = true}), QStringList{"R2"});
        QCOMPARE(numbers(Desk::Retail, {.unaudited = true, .site = "S1"}), (QStringList{"R5", "R1"}));
        QCOMPARE(pos::billquery::siteName("S1"), QString());
        QCOMPARE(pos::billquery::siteName("S2"), QString("二号台"));
    }

    void retailWindow()
    {
        const menu::MenuEntry* e = menu::resolveMenu(QStringLiteral("Pos零售查询"), QStringLiteral("收银管理"));
        QVERIFY(e);
        std::unique_ptr<QWidget> made(core::createWindow(e->className));
        auto* w = qobject_cast<TfrmMat_xchuPosQry*>(made.get());
        QVERIFY(w);
        w->show();
        qrtest::clickTool(w, "BtnQuery");
        ResultGrid* g = w->grid();
        QCOMPARE(qrtest::columnTexts(g, "lsh"), (QStringList{"R5", "R1"}));
        QCOMPARE(cell(g, 1, "card_id"), QString("C1"));
        QCOMPARE(cell(g, 0, "card_id"), QString());     // its card has no row
        QCOMPARE(cell(g, 1, "Flag_na"), QString("√"));
        // The footers sum the two listed bills: 9.99 and 0.01 make 10, and paidM has 5 and 0.01,
        // making 5.01.
        QCOMPARE(g->footerText(g->columnOf("totalM")), QString("10"));
        QCOMPARE(g->footerText(g->columnOf("hyCardM")), QString("4.99"));
        QCOMPARE(g->footerText(g->columnOf("paidM")), QString("5.01"));
        // The lines come on a click, not on moving the cursor.
        QVERIFY(w->lineGrid()->rowCount() == 0);
        g->setCurrentRow(1);
        QCOMPARE(w->lineGrid()->rowCount(), 0);
        click(g, 1, g->columnOf("lsh"));
        ResultGrid* l = w->lineGrid();
        QCOMPARE(qrtest::columnTexts(l, "MatNo"), QStringList{"G1"});
        QCOMPARE(l->footerText(l->columnOf("alMoney")), QString("9.99"));
        // 未审 as well, then 清空 back to audited only.
        qrtest::find<QCheckBox>(w, "ckb2")->setChecked(true);
        qrtest::clickTool(w, "BtnQuery");
        QCOMPARE(g->rowCount(), 3);
        // A new query empties the line grid, so lines of the bill clicked earlier do not stay
        // beside a new list.
        QCOMPARE(w->lineGrid()->rowCount(), 0);
        qrtest::clickTool(w, "BtnClear");
        QVERIFY(!qrtest::find<QCheckBox>(w, "ckb2")->isChecked());
        w->ckb_Mx->click();
        QVERIFY(!w->ckb_cardid->isEnabled());
    }

    // The audit time typed as a clerk does: a day alone in both bounds covers the whole day, the
    // upper bound's minute typed cuts the bills after it.
    void retailWindowTypedTimes_data()
    {
        // The rows cover the forms a date can be typed in: eight digits for a day, twelve digits
        // down to the minute, and the form with separators. An empty text means that the box is
        // left untouched.
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QStringList>("bills");
        QTest::newRow("one day") << "20260501" << "20260501" << QStringList{"R5", "R1"};
        QTest::newRow("to 18:00") << "20260501" << "2026-05-01 18:00" << QStringList{"R1"};
        QTest::newRow("from 18:01") << "202605011801" << "" << QStringList{"R5"};
        QTest::newRow("the day before") << "20260430" << "20260430" << QStringList{};
    }
    void retailWindowTypedTimes()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QStringList, bills);
        qrtest::ScriptedAnswerer a;
        std::unique_ptr<QWidget> made(core::createWindow("TfrmMat_xchuPosQry"));
        auto* w = qobject_cast<TfrmMat_xchuPosQry*>(made.get());
        QVERIFY(w);
        w->show();
        w->activateWindow();
        // Keyboard focus takes effect only in an active window, so the test waits for activation
        // before it focuses the boxes and types.
        QVERIFY(QTest::qWaitForWindowActive(w));
        for (const auto& [box, keys] : {std::pair{w->DTPorderdate, from}, std::pair{w->DTPorderDate2, to}}) {
            if (keys.isEmpty()) continue;
            box->setFocus(Qt::TabFocusReason);
            QTest::keyClicks(box, keys);
            // Return finishes the entry before the next box or the query button is used.
            QTest::keyClick(box, Qt::Key_Return);
        }
        qrtest::clickTool(w, "BtnQuery");
        QCOMPARE(qrtest::columnTexts(w->grid(), "lsh"), bills);
        // None of the typed forms may raise a message, so the answerer must have recorded no text.
        QCOMPARE(a.texts(), QStringList{});
    }

    // 保存 offers every column of the line grid to show or hide; what is unticked is hidden.
    // 载入 is on the bar between 保存 and 清空, and does nothing.
    void lineColumnsDialog_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::newRow("Pos零售查询") << "TfrmMat_xchuPosQry";
        QTest::newRow("Pos收银查询") << "TfrmVip_JzQry";
    }
    void lineColumnsDialog()
    {
        QFETCH(QString, cls);
        std::unique_ptr<TQueryForm> w(qobject_cast<TQueryForm*>(core::createWindow(cls)));
        QVERIFY(w);
        w->show();
        qrtest::ScriptedAnswerer a;
        ResultGrid* l = w->lineGrid();
        QStringList listed;
        // The handler is queued before the button is clicked, because it has to answer the dialog
        // while that click is still being processed. It collects the names from column 1 of the
        // list and unticks row 1, whose check box sits in column 0.
        a.dialogs << [&](QDialog* d) {
            auto* t = d->findChild<QTableWidget*>("ColumnList");
            for (int r = 0; r < t->rowCount(); ++r) listed << t->item(r, 1)->text();
            t->item(1, 0)->setCheckState(Qt::Unchecked);
            return int(QDialog::Accepted);
        };
        qrtest::clickTool(w.get(), "Sbtn_Save");
        QCOMPARE(a.dialogTitles, QStringList{"列过滤"});
        QCOMPARE(listed.size(), l->columnCount());
        // List row 1 stands for grid column 1. The bill grid is checked too, since the dialog must
        // change the line grid alone.
        QVERIFY(!l->isColumnVisible(1));
        QVERIFY(w->grid()->isColumnVisible(1));
        // The titles of the first dialog are cleared so that the next check sees only what 载入
        // might open.
        a.dialogTitles.clear();
        qrtest::clickTool(w.get(), "Sbtn_Load");
        QVERIFY(a.dialogTitles.isEmpty() && a.shown.isEmpty());
        QStringList bar;
        QLayout* lay = w->findChild<QWidget*>("ToolBar1")->layout();
        // The layout gives the buttons in their order on the bar. Hidden ones are skipped and
        // captions trimmed, so the list holds what a user sees.
        for (int i = 0; i < lay->count(); ++i)
            if (auto* b = qobject_cast<QToolButton*>(lay->itemAt(i)->widget()); b && !b->isHidden()) bar << b->text().trimmed();
        QCOMPARE(bar, (QStringList{"查询", "保存", "载入", "清空", "隐藏"}));
    }

    // 查找 of the retail desk opens the retail query maximised, or brings the open one forward.
    void retailDeskFindsItsBills()
    {
        qrtest::MdiHost host;
        host.area.show();
        core::session().host = &host;
        std::unique_ptr<QWidget> desk(core::createWindow("TfrmMat_XchuPos"));
        QVERIFY(desk);
        auto* find = desk->findChild<QToolButton*>("SpeedButtonFind");
        QVERIFY(find);
        find->click();
        QCOMPARE(host.area.subWindowList().size(), 1);
        QMdiSubWindow* sub = host.area.subWindowList().first();
        QVERIFY(qobject_cast<TfrmMat_xchuPosQry*>(sub->widget()));
        QVERIFY(sub->isMaximized());
        // The query is taken out of its maximised state and covered by another subwindow, so the
        // second click has to activate and maximise it again. Two subwindows afterwards, the query
        // and the blank one, prove that no second query was opened.
        sub->showNormal();
        host.area.addSubWindow(new QWidget)->show();
        find->click();
        QCOMPARE(host.area.subWindowList().size(), 2);
        QCOMPARE(host.area.activeSubWindow(), sub);
        QVERIFY(sub->isMaximized());
        core::session().host = nullptr;
    }

    void checkoutWindow()
    {
        QCOMPARE(menu::resolveMenu(QStringLiteral("Pos收银查询"), QStringLiteral("收银管理"))->className,
                 QString("TfrmVip_JzQry"));
        TfrmVip_JzQry w;
        w.show();
        qrtest::clickTool(&w, "BtnQuery");
        ResultGrid* g = w.grid();
        // The window starts with audited bills only, so J2 is not listed.
        QCOMPARE(qrtest::columnTexts(g, "lsh"), QStringList{"J1"});
        QCOMPARE(cell(g, 0, "CardM"), QString("19.99"));
        click(g, 0, 1);
        ResultGrid* l = w.lineGrid();
        QCOMPARE(qrtest::columnTexts(l, "xm_No"), (QStringList{"X1", "X2"}));
        // The footer adds the two lines, 19.99 and 10.01, and shows two decimals even for a whole
        // amount, unlike the total in the retail bill grid, which reads 10.
        QCOMPARE(l->footerText(l->columnOf("alMoney")), QString("30.00"));
    }
};

QR_TEST_MAIN(TestPosBillQueries)
#include "tst_posbillqueries.moc"
