/*
 * Checks two ledgers of money on member cards, one keyed by site and one by card, first through
 * the ledger functions and then through the windows a clerk opens. Each test starts from the same
 * small set of bills, whose amounts differ enough that a wrongly counted bill changes a total. The
 * ledger tests render list rows as text or compare a detail's last running balance with the list.
 * The window tests open by menu caption, set filters, press the query button and only then read
 * the grid, since a filter takes effect with the query.
 */
#include "tests/common/TestHarness.h"
#include "tests/common/WindowDriver.h"
#include "tests/vip/OpenFromMenu.h"
#include "vip/CardLedgers.h"
#include "vip/UfrmVip_HistoryBalance.h"
#include "vip/UfrmVip_SKtj.h"
#include "core/WindowRegistry.h"
#include "core/powerCK.h"
#include "families/query/CodesBox.h"
#include "db/schema/MenuTable.h"
#include "platform/ui/ResultGrid.h"
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QTableView>

// The card income balance per site and the card balance per card over recharges, checkout and
// retail bills and deposit slips on both sides of a period start: the list's figures, and for
// every key and period the detail's last running balance equal to the list's balance.
namespace {

namespace cl = vip::cardledgers;

// The usual period is 10 to 20 May 2026, with one date five days before it and one five days after
// it. Documents on Before feed the opening, those on After must stay out. Moving one of these
// dates can carry documents across a limit and change most expected strings.
const QDate Before(2026, 5, 5), From(2026, 5, 10), To(2026, 5, 20), After(2026, 5, 25);
QDate day(int d) { return QDate(2026, 5, d); }

// The site code is bound to both the number and the name column, so a recharge made at S02 carries
// the name "S02" and not "二店". The balance tests rely on this to tell a name taken from the
// document from one looked up in BaseCounter. A flag of "0" makes an unaudited recharge that the
// ledgers must skip.
void recharge(const QString& lsh, const QString& card, const QString& site, const QDate& d, const QString& add,
              const QString& gift, const QString& flag = "1")
{
    db::execute("insert into Vip_Cz(lsh, Card_id, OperCounterno, OperCountername, OperTime, Add_je, ZSje, flag, man_na) "
                "values(:l, :c, :s, :s, :d, :a, :z, :f, '小李')",
                {{"l", lsh}, {"c", card}, {"s", site}, {"d", db::dateText(d)}, {"a", add}, {"z", gift}, {"f", flag}});
}

// cardM is the amount paid from the card and lowers the balance; back is listed as a figure of its
// own but does not enter the balance. JZ2 with 20.5 and 1.5 therefore takes 20.50 from V2, not
// 19.00.
void checkout(const QString& lsh, const QString& card, const QString& site, const QDate& d, const QString& cardM,
              const QString& back, const QString& flag = "1")
{
    db::execute("insert into vip_jzmt(lsh, card_id, counterno, countername, orderdate, CardM, jffhje, flag, man_na, "
                "checkman_na) values(:l, :c, :s, :s, :d, :m, :j, :f, '小李', '小王')",
                {{"l", lsh}, {"c", card}, {"s", site}, {"d", db::dateText(d)}, {"m", cardM}, {"j", back}, {"f", flag}});
}

// A retail bill lowers the card's balance but has no part in the site's income, so the same row
// must show in one ledger and be missing from the other. There is no flag parameter: each bill
// written here is audited.
void retail(const QString& lsh, const QString& card, const QString& site, const QDate& d, const QString& cardM)
{
    db::execute("insert into mat_xchumt(lsh, card_id, custno, custname, orderdate, CardM, jffhje, flag, mark, man_na, "
                "checkman_na) values(:l, :c, :s, :s, :d, :m, 0, '1', '3', '小李', '小王')",
                {{"l", lsh}, {"c", card}, {"s", site}, {"d", db::dateText(d)}, {"m", cardM}});
}

// The net column is computed from the same two strings as the in and out columns, so the three
// cannot disagree. ZZ3 with 15.25 in and 5 out stores 10.25, ZZ2 with only 80.8 out stores -80.80.
void slip(const QString& lsh, const QString& site, const QDate& d, const QString& in, const QString& out,
          const QString& flag = "1")
{
    db::execute("insert into basecounter_zzd(lsh, counterno, orderdate, zr, zc, zrc, flag, man_na) "
                "values(:l, :s, :d, :i, :o, :n, :f, '小李')",
                {{"l", lsh}, {"s", site}, {"d", db::dateText(d)}, {"i", in}, {"o", out},
                 {"n", (Fixed::fromString(in) - Fixed::fromString(out)).toString(2)}, {"f", flag}});
}

// Sites S01 (area A1) and S02 (A2); V1 and V3 issued at S01, V2 at S02.
void seed()
{
    db::execute("insert into BaseCounter(CounterNo, CounterName, Stype, Quyu) values('S01','一店','1','A1'),"
                "('S02','二店','1','A2')");
    // V3 shares site and category with V1, so a filter on either must return both. It is also the
    // card whose seeded figures are all zero, which the zero filter and the empty-balance rows
    // depend on.
    db::execute("insert into Vip_Cardinfo(card_id, cd_no, cd_name, tel, counterno, lb, stype, static) values"
                "('V1','101','张三','139','S01','G1','1','2'),('V2','102','李四','138','S02','G2','1','2'),"
                "('V3','103','王五','137','S01','G1','1','2')");
    // The gift of 10 separates the ledgers: the site's income opens with 100 from this recharge,
    // while the card's balance opens with 110.
    recharge("CZ1", "V1", "S01", Before, "100", "10");
    recharge("CZ2", "V2", "S01", day(12), "50.5", "0");      // at S01 for a card of S02
    recharge("CZ3", "V1", "S02", day(15), "9.99", "1.01");
    recharge("CZ4", "V1", "S01", After, "1000", "0");
    // Lies after To, so it shows only in periods without an end. The amount is large on purpose of
    // the check: V1 closes at 78.33 for the usual period and at 1078.33 without dates.
    recharge("CZ5", "V1", "S01", day(12), "777", "0", "0");
    // Unaudited and inside the period. If the flag were ignored, both the S01 and the V1 closing
    // would be too high by 777.
    recharge("CZ6", "V3", "S01", day(12), "0", "0");
    // A recharge of zero still counts as a movement: it gives S01 a detail line of 0.00 and makes
    // V3 a card used at S01.
    checkout("JZ1", "V1", "S01", Before, "30.33", "0");
    checkout("JZ2", "V2", "S02", day(12), "20.5", "1.5");
    checkout("JZ3", "V1", "S01", day(13), "500", "0", "0");
    retail("XS1", "V1", "S02", day(14), "12.34");
    // Lies before the period on a card without an earlier recharge, so V2 opens at -5.00. The
    // opening of S01 must not change, because retail bills are no income.
    retail("XS2", "V2", "S01", Before, "5");
    slip("ZZ1", "S01", Before, "200", "0");
    slip("ZZ2", "S01", day(16), "0", "80.8");
    slip("ZZ3", "S02", day(11), "15.25", "5");
    slip("ZZ4", "S02", day(11), "900", "0", "0");
}

// key|opening|figures...|closing
QStringList summaryText(const ledger::Ledger& l, const ledger::Period& p, const SqlFragment& where = {})
{
    // The figures follow the order of l.figures, so the position of a number in the text tells
    // which figure it is. The condition is handed to each source of the ledger alike; the default
    // empty one restricts nothing.
    QStringList out;
    for (const ledger::SummaryRow& r : ledger::summary(l, p, false, true, [&](const ledger::Source&) { return where; })) {
        QStringList f{r.key, r.opening.toString(2)};
        for (const QString& n : l.figures) f << r.figures.value(n).toString(2);
        f << r.closing().toString(2);
        out << f.join('|');
    }
    return out;
}


// Reads the display text through the grid's model, so the result is the formatted value: a balance
// of 25.00 is compared as "25". The row is the position in that model, not a key.
QString cell(ResultGrid* g, int row, const QString& field)
{
    return g->model()->index(row, g->columnOf(field)).data().toString();
}

void shot(QWidget* w, const QString& name)
{
    // Pictures are taken only when the variable names a folder, so an ordinary run writes no
    // files. The short wait lets pending layout and painting finish before the window is grabbed.
    if (!qEnvironmentVariableIsSet("QR_SCREENSHOTS")) return;
    QTest::qWait(50);
    w->grab().save(QDir(qEnvironmentVariable("QR_SCREENSHOTS")).filePath(name + ".png"));
}

}

class TestCardLedgers : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and again before each data row. Bills or
    // operators added by one test, such as the refund in balanceRedRows, therefore never reach the
    // next.
    void init()
    {
        qrtest::freshDatabaseAsAdmin();
        seed();
    }

    // Opening: recharges + slips − checkout card payments before the start; retail bills, unaudited
    // documents and what lies after the end count nowhere; a recharge counts where it was taken.
    void incomePerSite()
    {
        // S01 opens with 100 - 30.33 + 200 = 269.67 and closes at 269.67 + 50.50 - 80.80 = 239.37.
        // S02 has nothing earlier and closes at 9.99 - 20.50 + 15.25 - 5.00 = -0.26. The figures
        // stand in the order recharges, checkout payments, slips in, slips out.
        QCOMPARE(summaryText(cl::incomeLedger(), {From, To}),
                 (QStringList{"S01|269.67|50.50|0.00|0.00|80.80|239.37", "S02|0.00|9.99|20.50|15.25|5.00|-0.26"}));
        // Without a start nothing is brought forward.
        QCOMPARE(summaryText(cl::incomeLedger(), {{}, To}),
                 (QStringList{"S01|0.00|150.50|30.33|200.00|80.80|239.37", "S02|0.00|9.99|20.50|15.25|5.00|-0.26"}));
        // A site with documents before the start only: its opening is its balance.
        QCOMPARE(summaryText(cl::incomeLedger(), {day(17), {}}),
                 (QStringList{"S01|239.37|1000.00|0.00|0.00|0.00|1239.37", "S02|-0.26|0.00|0.00|0.00|0.00|-0.26"}));
        // The condition picks the site through the alias c, which each source of this ledger must
        // offer for the query to run. Outgoing kinds carry negative amounts, so the six lines add
        // up to the closing 239.37.
        const auto rows = ledger::detail(cl::incomeLedger(), {From, To}, {}, true, [](const ledger::Source&) {
            return SqlFragment("c.counterno = 'S01'");
        });
        QStringList kinds;
        for (const auto& r : rows) kinds << r.kind + ":" + r.amount.toString(2);
        // Three opening lines, one per kind, dated the day before the start.
        QCOMPARE(kinds, (QStringList{"期初数据:100.00", "期初数据:-30.33", "期初数据:200.00", "Vip充值:50.50",
                                     "Vip充值:0.00", "转账单:-80.80"}));
        QCOMPARE(rows.first().day, From.addDays(-1));
    }

    // Recharges with their gifts less checkout and retail card payments, per card at its issuing site.
    void balancePerCard()
    {
        // V1 opens with 100 + 10 - 30.33 = 79.67 and closes at 79.67 + 9.99 + 1.01 - 12.34 =
        // 78.33. V2 closes at -5.00 + 50.50 - 20.50 = 25.00; its 1.50 in the last figure is left
        // out of the sum.
        QCOMPARE(summaryText(cl::balanceLedger(), {From, To}),
                 (QStringList{"V1|79.67|9.99|1.01|12.34|0.00|78.33", "V2|-5.00|50.50|0.00|20.50|1.50|25.00",
                              "V3|0.00|0.00|0.00|0.00|0.00|0.00"}));
        QCOMPARE(summaryText(cl::balanceLedger(), {}),
                 (QStringList{"V1|0.00|1109.99|11.01|42.67|0.00|1078.33", "V2|0.00|50.50|0.00|25.50|1.50|25.00",
                              "V3|0.00|0.00|0.00|0.00|0.00|0.00"}));
        const auto rows = ledger::detail(cl::balanceLedger(), {From, To}, {}, true, [](const ledger::Source&) {
            return SqlFragment("b.card_id = 'V1'");
        });
        QStringList lines;
        // The running balance goes from 79.67 to 67.33 with the retail bill of the 14th, then to
        // 78.33 with the recharge of the 15th, whose amount and gift are added in one line.
        for (const auto& r : rows) lines << r.kind + ":" + r.partyName + ":" + r.balance.toString(2);
        // One opening line for all kinds; a line names the site where the document was made.
        QCOMPARE(lines, (QStringList{"期初数据::79.67", "会员卡消费:S02:67.33", "会员卡充值:S02:78.33"}));
    }

    void cardFilters_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<bool>("exact");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("usedAt");
        QTest::addColumn<QStringList>("cards");
        QTest::newRow("part of a number") << "V" << false << "" << "" << "" << QStringList{"V1", "V2", "V3"};
        QTest::newRow("category") << "" << false << "G1" << "" << "" << QStringList{"V1", "V3"};
        QTest::newRow("issuing site") << "" << false << "" << "S02" << "" << QStringList{"V2"};
        // A picked card stands alone: the category no longer narrows.
        QTest::newRow("picked card") << "V2" << true << "G1" << "" << "" << QStringList{"V2"};
        // Moved at S01 in the period: V2's recharge; V1's checkout there is unaudited, CZ4 after.
        QTest::newRow("used at S01") << "" << false << "" << "" << "S01" << QStringList{"V2", "V3"};
        QTest::newRow("used at S02") << "" << false << "" << "" << "S02" << QStringList{"V1", "V2"};
    }

    void cardFilters()
    {
        QFETCH(QString, card);
        QFETCH(bool, exact);
        QFETCH(QString, category);
        QFETCH(QString, site);
        QFETCH(QString, usedAt);
        QFETCH(QStringList, cards);
        // The condition limits which cards are listed, not which of their documents count. It
        // takes the dates itself because "used at" asks for a movement within the period, while
        // the ledger gets the same dates separately.
        const SqlFragment w = cl::cardCondition(
            {.card = card, .exactCard = exact, .category = category, .site = site, .usedAt = usedAt, .from = From, .to = To});
        QStringList keys;
        for (const auto& r : ledger::summary(cl::balanceLedger(), {From, To}, false, true,
                                             [&](const ledger::Source&) { return w; }))
            keys << r.key;
        QCOMPARE(keys, cards);
    }

    void everyDetailEndsOnTheListBalance_data()
    {
        QTest::addColumn<bool>("perCard");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        // Five periods for each of the two ledgers. A null date leaves that side open. Starting on
        // the 28th puts all documents into the opening, so the detail has to reach the balance
        // from its opening lines alone.
        for (bool perCard : {false, true}) {
            const char* n = perCard ? "card" : "site";
            QTest::addRow("%s, period", n) << perCard << From << To;
            QTest::addRow("%s, no start", n) << perCard << QDate() << To;
            QTest::addRow("%s, no end", n) << perCard << day(13) << QDate();
            QTest::addRow("%s, no dates", n) << perCard << QDate() << QDate();
            QTest::addRow("%s, after all", n) << perCard << day(28) << QDate();
        }
    }

    void everyDetailEndsOnTheListBalance()
    {
        QFETCH(bool, perCard);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        const ledger::Ledger l = perCard ? cl::balanceLedger() : cl::incomeLedger();
        const auto rows = ledger::summary(l, {from, to}, false, true);
        QVERIFY(!rows.isEmpty());
        for (const ledger::SummaryRow& r : rows) {
            const SqlFragment one(l.key + " = '" + r.key + "'");
            const auto d = ledger::detail(l, {from, to}, {}, true, [&](const ledger::Source&) { return one; });
            // last() must not be called on an empty list, so this check has to come first. It also
            // demands a detail line for V3, whose balance is zero.
            QVERIFY2(!d.isEmpty(), qPrintable(r.key));
            QCOMPARE(d.last().balance, r.closing());
        }
    }

    // The clerk's road: the menu caption, the dates, an area, 查询, a double click on a site.
    void incomeWindow()
    {
        // Both captions must lead to the same window class, otherwise openFromMenu returns null.
        // The window belongs to w and is destroyed before the next caption is tried, so no filter
        // carries over.
        for (const QString caption : {QStringLiteral("会员卡收入平衡"), QStringLiteral("会员收支平衡")}) {
            auto w = qrtest::openFromMenu<TfrmVip_SKtj>(caption, QStringLiteral("财务管理"));
            QVERIFY(w);
            qrtest::find<QDateEdit>(w.get(), "DTPorderdate")->setDate(From);
            qrtest::find<QDateEdit>(w.get(), "DTPorderDate2")->setDate(To);
            qrtest::clickTool(w.get(), "BtnQuery");
            ResultGrid* g = w->grid();
            QCOMPARE(qrtest::columnTexts(g, "cust_no"), (QStringList{"S01", "S02"}));
            QCOMPARE(cell(g, 0, "qmM"), QString("269.67"));
            QCOMPARE(cell(g, 1, "alM"), QString("-0.26"));
            // The footer adds up the sites: 239.37 - 0.26 = 239.11.
            QCOMPARE(g->footerText(g->columnOf("alM")), QString("239.11"));
            w->DBGridEh2DblClick(0);
            ResultGrid* d = w->detailWindow()->grid();
            // Three opening lines, the two recharges CZ2 and CZ6, and the slip ZZ2.
            QCOMPARE(d->rowCount(), 6);
            QCOMPARE(d->footerText(d->columnOf("Alm")), QString("239.37"));
            w->DBGridEh2DblClick(1);
            // S02 has no earlier documents and thus no opening line; its slip, checkout and
            // recharge follow by date. The grid pointer from the first double click is used again,
            // so the detail window must refill its grid rather than replace it.
            QCOMPARE(qrtest::columnTexts(d, "Lb"), (QStringList{"转账单", "pos收银", "Vip充值"}));
            QCOMPARE(d->footerText(d->columnOf("Alm")), QString("-0.26"));
            // A typed site wins over the area.
            qrtest::find<query::CodesBox>(w.get(), "Edt_quyu")->setCodes({"A1"});
            qrtest::clickTool(w.get(), "BtnQuery");
            QCOMPARE(qrtest::columnTexts(g, "cust_no"), QStringList{"S01"});
            qrtest::retype(qrtest::find<QLineEdit>(w.get(), "EdtCust_no"), "S02");
            QCOMPARE(qrtest::find<QLineEdit>(w.get(), "Edtcust_name")->text(), QString("二店"));
            qrtest::clickTool(w.get(), "BtnQuery");
            QCOMPARE(qrtest::columnTexts(g, "cust_no"), QStringList{"S02"});
        }
    }

    // A clerk of S02 sees only S02, also when typing another site.
    void incomeWithinTheOperatorsSites()
    {
        db::execute("insert into Dict_Employee(Emp_Code, Emp_Name, Dept_No) values('clerk', '店员', '')");
        db::execute("insert into Oper_Counter(syscode, Emp_Code, CounterNO) values('1', 'clerk', 'S02')");
        // Every entry, with the rights other clerks have.
        QStringList set;
        const QString rights = "111111001000000";
        // One digit of the string goes to each column in the order of PowerColumns(), so the
        // string must be at least as long as that list. Changing the order of the columns changes
        // what this clerk may do.
        for (int i = 0; i < PowerColumns().size(); ++i) set << PowerColumns()[i] + "='" + rights[i] + "'";
        db::execute("insert into Operator(syscode, Emp_Code, SN) select '1', 'clerk', SN from Modules where length(SN) = 7");
        db::execute("update Operator set " + set.join(',') + " where Emp_Code = 'clerk'");
        qrtest::loginAs("clerk", QStringLiteral("店员"));
        auto w = qrtest::openFromMenu<TfrmVip_SKtj>(QStringLiteral("会员卡收入平衡"), QStringLiteral("财务管理"));
        QVERIFY(w);
        qrtest::clickTool(w.get(), "BtnQuery");
        QCOMPARE(qrtest::columnTexts(w->grid(), "cust_no"), QStringList{"S02"});
        qrtest::retype(qrtest::find<QLineEdit>(w.get(), "EdtCust_no"), "S01");
        // The name stays empty for a site outside the clerk's own, and the query then returns no
        // rows instead of falling back to S02.
        QCOMPARE(qrtest::find<QLineEdit>(w.get(), "Edtcust_name")->text(), QString());
        qrtest::clickTool(w.get(), "BtnQuery");
        QCOMPARE(w->grid()->rowCount(), 0);
    }

    // A card whose period's card spending is below zero (a refund) is drawn red, also in the
    // frozen column and after a sort; spending above zero is not.
    void balanceRedRows()
    {
        // The refund is the only negative cardM of the period. V2 opens below zero yet must stay
        // uncoloured, which shows that the colour follows the spending and not a balance.
        checkout("JZ9", "V3", "S01", day(12), "-5", "0");
        auto w = qrtest::openFromMenu<TfrmVip_HistoryBalance>(QStringLiteral("会员卡余额"), QStringLiteral("收银管理"));
        QVERIFY(w);
        qrtest::find<QDateEdit>(w.get(), "DTPorderdate")->setDate(From);
        qrtest::find<QDateEdit>(w.get(), "DTPorderDate2")->setDate(To);
        qrtest::clickTool(w.get(), "BtnQuery");
        ResultGrid* g = w->grid();
        QVERIFY(g->findChild<QTableView*>("FrozenColumns"));
        QCOMPARE(qrtest::redRows(g, "cust_no", "cust_name"), QStringList{"V3"});
        // Sorting by this column can move V3 from its third place, so a colour tied to the row
        // number would end up on another card.
        qrtest::clickTitle(g->horizontalHeader(), g->columnOf("cardM"));
        QCOMPARE(qrtest::redRows(g, "cust_no", "cust_name"), QStringList{"V3"});
    }

    void balanceWindow()
    {
        auto w = qrtest::openFromMenu<TfrmVip_HistoryBalance>(QStringLiteral("会员卡余额"), QStringLiteral("收银管理"));
        QVERIFY(w);
        qrtest::find<QDateEdit>(w.get(), "DTPorderdate")->setDate(From);
        qrtest::find<QDateEdit>(w.get(), "DTPorderDate2")->setDate(To);
        qrtest::clickTool(w.get(), "BtnQuery");
        ResultGrid* g = w->grid();
        QCOMPARE(qrtest::columnTexts(g, "cust_no"), (QStringList{"V1", "V2", "V3"}));
        QCOMPARE(cell(g, 0, "countername"), QString("一店"));
        QCOMPARE(cell(g, 1, "alM"), QString("25"));
        // "显示 不全为0" leaves out the card whose figures are all zero.
        w->ckb_zero->setChecked(true);
        qrtest::clickTool(w.get(), "BtnQuery");
        QCOMPARE(qrtest::columnTexts(g, "cust_no"), (QStringList{"V1", "V2"}));
        // Row 0 is V1. The detail has the opening line without a document number, then XS1 of the
        // 14th and CZ3 of the 15th.
        w->DBGridEh2DblClick(0);
        ResultGrid* d = w->detailWindow()->grid();
        QCOMPARE(qrtest::columnTexts(d, "Lsh"), (QStringList{"", "XS1", "CZ3"}));
        QCOMPARE(d->footerText(d->columnOf("Alm")), QString("78.33"));
        QCOMPARE(cell(g, 0, "alM"), QString("78.33"));
        QVERIFY(d->isColumnVisible(d->columnOf("countername")));
        QCOMPARE(qrtest::columnTexts(d, "countername"), (QStringList{"", "S02", "S02"}));
        shot(w.get(), "card-balance");
        w->detailWindow()->resize(1280, 640);
        shot(w->detailWindow(), "card-balance-detail");
        // Enter on a card number: unknown, then a card whose member shows and narrows the list.
        {
            qrtest::ScriptedAnswerer a;
            auto* card = qrtest::find<QLineEdit>(w.get(), "Edt_cardid");
            qrtest::retype(card, "V9");
            QTest::keyClick(card, Qt::Key_Return);
            QCOMPARE(a.texts(), QStringList{"卡不存在！"});
        }
        // Typing alone brings up the member's name here, without Enter. The zero filter is still
        // on, but V2 has figures and stays in the list.
        qrtest::retype(qrtest::find<QLineEdit>(w.get(), "Edt_cardid"), "V2");
        QCOMPARE(qrtest::find<QLineEdit>(w.get(), "Edt_cdname")->text(), QString("李四"));
        qrtest::clickTool(w.get(), "BtnQuery");
        QCOMPARE(qrtest::columnTexts(g, "cust_no"), QStringList{"V2"});
    }
};

QR_TEST_MAIN(TestCardLedgers)
#include "tst_cardledgers.moc"
