#include "../common/TestHarness.h"
#include "../common/WindowDriver.h"
#include "core/Session.h"
#include "basedata/UfrmBaseJies.h"
#include "pos/DayCarryOver.h"
#include "pos/UfrmBaseCounter_JzDay.h"
#include "pos/UfrmBaseCounter_JzDayMx.h"
#include "platform/ui/ResultGrid.h"
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// The cash of a site-day from recharges, both bill kinds and deposit slips over three days: the
// figures by day and by period with the opening balance, every figure's detail ending on the
// row's cash balance, posting and un-posting, and the window a cashier drives.
namespace {

using namespace pos::daycarry;

const QDate D1(2026, 3, 1), D2(2026, 3, 2), D3(2026, 3, 3);

void recharge(const QString& lsh, const QString& site, const QDate& d, const QString& add, const QString& bonus,
              const QString& flag = "1")
{
    db::execute("insert into Vip_Cz(lsh, Card_id, OperCounterno, OperTime, Add_je, ZSje, flag, man_na) "
                "values(:l, 'V1', :s, :d, :a, :z, :f, '小李')",
                {{"l", lsh}, {"s", site}, {"d", db::dateText(d)}, {"a", add}, {"z", bonus}, {"f", flag}});
}

void checkout(const QString& lsh, const QString& site, const QDate& d, const QString& total, const QString& cash,
              const QString& bank, const QString& flag = "1")
{
    db::execute("insert into vip_jzmt(lsh, counterno, orderdate, totalM, paidM, hyCardM, flag, man_na) "
                "values(:l, :s, :d, :t, :p, :b, :f, '小李')",
                {{"l", lsh}, {"s", site}, {"d", db::dateText(d)}, {"t", total}, {"p", cash}, {"b", bank}, {"f", flag}});
}

void retail(const QString& lsh, const QString& site, const QDate& d, const QString& total, const QString& mark)
{
    db::execute("insert into mat_xchumt(lsh, custno, orderdate, totalM, paidM, flag, mark, man_na) "
                "values(:l, :s, :d, :t, :t, '1', :m, '小李')",
                {{"l", lsh}, {"s", site}, {"d", db::dateText(d)}, {"t", total}, {"m", mark}});
}

void deposit(const QString& lsh, const QString& site, const QDate& d, const QString& amount)
{
    db::execute("insert into basecounter_zzd(lsh, counterno, orderdate, zc, zrc, flag, man_na) "
                "values(:l, :s, :d, :a, :n, '1', '小李')",
                {{"l", lsh}, {"s", site}, {"d", db::dateText(d)}, {"a", amount}, {"n", "-" + amount}});
}

// S01: D1 recharge 100 (+10), checkout 30 (cash 20, bank 10); D2 recharge 50, retail 15.5,
// deposit 120; D3 checkout 9.99 cash. S02: D1 deposit 5. Not counted: an unaudited recharge and
// checkout bill, and a sales note (mark 0) of the same table as the retail bills.
void seed()
{
    db::execute("insert into BaseCounter(CounterNo, CounterName, Stype) values('S01','一店','1'),('S02','二店','1')");
    recharge("CZ1", "S01", D1, "100", "10");
    recharge("CZ2", "S01", D2, "50", "0");
    recharge("CZ3", "S01", D2, "999", "0", "0");
    checkout("JZ1", "S01", D1, "30", "20", "10");
    checkout("JZ2", "S01", D3, "9.99", "9.99", "0");
    checkout("JZ3", "S01", D3, "500", "500", "0", "0");
    retail("LS1", "S01", D2, "15.5", "3");
    retail("XC1", "S01", D2, "777", "0");
    deposit("CK1", "S01", D2, "120");
    deposit("CK2", "S02", D1, "5");
}

QString figuresOf(const Row& r)
{
    QStringList out{r.site, r.day.isValid() ? db::dateText(r.day) : QString(), r.opening.toString(2)};
    for (const QString& f : {"czM", "zsM", "totalM", "paidM", "hyCardM", "zrcM"}) out << r.figures.value(f).toString(2);
    out << r.balance.toString(2);
    return out.join('|');
}

// What a column of the grid shows, row by row.
// The window on the screen with the site typed in, as a cashier starts it.
bool showAtSite(TfrmBaseCounter_JzDay& w, const QString& site)
{
    w.resize(1280, 640);
    w.show();
    if (!QTest::qWaitForWindowExposed(&w)) return false;
    qrtest::retype(qrtest::find<QLineEdit>(&w, "EdtCust_no"), site);
    return true;
}

QStringList shown(const ResultGrid* g, const QString& field)
{
    QStringList out;
    for (int r = 0; r < g->rowCount(); ++r) out << g->model()->index(r, g->columnOf(field)).data().toString();
    return out;
}

QStringList all(const Criteria& c)
{
    QStringList out;
    for (const Row& r : carryOver(c)) out << figuresOf(r);
    return out;
}

}

class TestDayCarryOver : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qrtest::freshDatabaseAsAdmin();
        seed();
    }

    // site|day|opening|czM|zsM|totalM|paidM|hyCardM|zrcM|cash balance
    void figuresByDayAndPeriod()
    {
        QCOMPARE(all({.byDay = true}),
                 (QStringList{"S01|2026-03-01|0.00|100.00|10.00|30.00|20.00|10.00|0.00|120.00",
                              "S01|2026-03-02|0.00|50.00|0.00|15.50|15.50|0.00|120.00|-54.50",
                              "S01|2026-03-03|0.00|0.00|0.00|9.99|9.99|0.00|0.00|9.99",
                              "S02|2026-03-01|0.00|0.00|0.00|0.00|0.00|0.00|5.00|-5.00"}));
        // 现金结余 = 期初额 + 实收 + 现金 − 存款额; S02 has only its opening.
        QCOMPARE(all({.from = D2, .to = D3, .byDay = false}),
                 (QStringList{"S01||120.00|50.00|0.00|25.49|25.49|0.00|120.00|75.49",
                              "S02||-5.00|0.00|0.00|0.00|0.00|0.00|0.00|-5.00"}));
        // Without a start there is no opening.
        QCOMPARE(all({.site = "S01", .byDay = false}),
                 QStringList{"S01||0.00|150.00|10.00|55.49|45.49|10.00|120.00|75.49"});
    }

    // For every row and every figure, the detail behind it sums to the figure, and behind the
    // cash balance its running balance ends on it.
    void detailAgreesWithEveryRow_data()
    {
        QTest::addColumn<bool>("byDay");
        QTest::addColumn<QDate>("from");
        QTest::newRow("by day") << true << QDate();
        QTest::newRow("period from D2") << false << D2;
        QTest::newRow("whole period") << false << QDate();
    }
    void detailAgreesWithEveryRow()
    {
        QFETCH(bool, byDay);
        QFETCH(QDate, from);
        const Criteria c{.from = from, .byDay = byDay};
        const QList<Row> rows = carryOver(c);
        QVERIFY(!rows.isEmpty());
        for (const Row& r : rows) {
            const QList<ledger::DetailRow> cash = detail(c, r.site, r.day, "alM");
            QVERIFY(!cash.isEmpty());
            QCOMPARE(cash.last().balance.toString(2), r.balance.toString(2));
            for (const QString& f : figures()) {
                Fixed sum;
                for (const ledger::DetailRow& d : detail(c, r.site, r.day, f)) sum += d.figures.value(f);
                QCOMPARE(sum.toString(2) + ' ' + f, r.figures.value(f).toString(2) + ' ' + f);
            }
        }
    }

    void detailListsTheKindsOfTheFigure()
    {
        const Criteria period{.from = D2, .byDay = false};
        auto kinds = [&](const QString& figure) {
            QStringList out;
            for (const ledger::DetailRow& d : detail(period, "S01", {}, figure))
                out << db::dateText(d.day) + ' ' + d.kind + ' ' + d.number + ' ' + d.balance.toString(2);
            return out;
        };
        QCOMPARE(kinds("alM"), (QStringList{"2026-03-01 期初数据  100.00", "2026-03-01 期初数据  120.00",
                                            "2026-03-02 Vip充值 CZ2 170.00", "2026-03-02 pos零售 LS1 185.50",
                                            "2026-03-02 存款单 CK1 65.50", "2026-03-03 pos收银 JZ2 75.49"}));
        QCOMPARE(kinds("gzM"), (QStringList{"2026-03-02 pos零售 LS1 15.50", "2026-03-03 pos收银 JZ2 25.49"}));
        QCOMPARE(kinds("zrcM"), QStringList{"2026-03-02 存款单 CK1 -120.00"});
        QCOMPARE(kinds("czM"), QStringList{"2026-03-02 Vip充值 CZ2 50.00"});
        // By day: the row's day only, no opening rows.
        QCOMPARE(detail({.byDay = true}, "S01", D2, "alM").size(), 3);
    }

    void postingAndItsFilters()
    {
        QCOMPARE(post("S01", "一店", D2), PostResult::Posted);
        QCOMPARE(qrtest::rowsText("select counterno, orderdate, man from basecounter_jzday where flag = '1'"),
                 QStringList{"S01|2026-03-02|Admin"});
        QVERIFY(db::text(db::scalar("select lsh from basecounter_jzday")).startsWith("BJ"));
        QCOMPARE(post("S01", "一店", D2), PostResult::AlreadyPosted);
        QCOMPARE(db::scalar("select count(*) from basecounter_jzday").toInt(), 1);

        auto days = [](bool posted, bool unposted) {
            QStringList out;
            for (const Row& r : carryOver({.site = "S01", .byDay = true, .posted = posted, .unposted = unposted}))
                out << db::dateText(r.day) + (r.posted ? "+" : "-");
            return out;
        };
        QCOMPARE(days(true, false), QStringList{"2026-03-02+"});
        QCOMPARE(days(false, true), (QStringList{"2026-03-01-", "2026-03-03-"}));
        QCOMPARE(days(true, true), (QStringList{"2026-03-01-", "2026-03-02+", "2026-03-03-"}));
        QCOMPARE(days(false, false), days(true, true));

        QVERIFY(unpost("S01", D2));
        QVERIFY(!unpost("S01", D2));
        QVERIFY(!isPosted("S01", D2));
    }

    void daySlipLeavesZeroTendersOff()
    {
        const Row r = carryOver({.site = "S01", .from = D1, .to = D1, .byDay = true}).first();
        QStringList texts;
        for (const SlipLine& l : daySlip(r, "启睿超市", QDateTime(QDate(2026, 3, 1), QTime(21, 5))))
            texts << QString::number(l.size) + ':' + l.text;
        QCOMPARE(texts, (QStringList{"14:         启睿超市", "12:   一店 2026-03-01", "10: 充  值: 实收 100.00",
                                     "9:         赠送 10.00", "10: 营业额: 总销售 30.00", "9:         现  金 20.00",
                                     "9:         银行卡 10.00", "10: 存款额: 0.00", "10: 打印日期: 2026-03-01 21:05",
                                     "10: 签名栏: "}));
    }

    // The cashier's road: the site and the dates, 查询, 记账 on a day, a double click on its cash
    // balance for the documents, and a double click on 已记 to take the posting back.
    void windowPostsAndDrillsDown()
    {
        TfrmBaseCounter_JzDay w;
        w.show();
        // What the cash balance means stands under the window.
        auto* status = qrtest::find<QLabel>(&w, "StatusBar1");
        QVERIFY(status && status->isVisible());
        QCOMPARE(status->text(), QStringLiteral("结余金额(到截止日期的金额)=期初+现金充值+现金-存款(现金充值：结算方式标为现金的充值)"));
        qrtest::retype(qrtest::find<QLineEdit>(&w, "EdtCust_no"), "S01");
        QCOMPARE(qrtest::find<QLineEdit>(&w, "Edtcust_name")->text(), QString("一店"));
        qrtest::clickTool(&w, "BtnQuery");
        ResultGrid* g = w.grid();
        QCOMPARE(shown(g, "orderdate"), (QStringList{"2026-03-01", "2026-03-02", "2026-03-03"}));
        QCOMPARE(shown(g, "alM"), (QStringList{"120", "-54.5", "9.99"}));
        QCOMPARE(shown(g, "zrcM"), (QStringList{"", "120", ""}));
        QCOMPARE(g->footerText(g->columnOf("countername")), QString("合计: 3"));

        qrtest::ScriptedAnswerer a;
        auto* post = qrtest::find<QPushButton>(&w, "BtnPost1");
        QVERIFY(post);
        post->click();
        QCOMPARE(a.texts(), (QStringList{" 是否确认要审核该单据", "该场地-日期 记账成功"}));
        QVERIFY(isPosted("S01", D2));
        QCOMPARE(shown(g, "CFlag"), (QStringList{"", "已记", ""}));

        w.AdvstGrid1DblClickCell(1, g->columnOf("alM"));
        QVERIFY(w.detailWindow());
        ResultGrid* d = w.detailWindow()->grid();
        QCOMPARE(qrtest::columnTexts(d, "Lsh"), (QStringList{"CZ2", "LS1", "CK1"}));
        QCOMPARE(d->footerText(d->columnOf("Alm")), QString("-54.5"));
        QCOMPARE(d->footerText(d->columnOf("Lb")), QString("3"));

        a.clear();
        w.AdvstGrid1DblClickCell(1, g->columnOf("CFlag"));
        QCOMPARE(a.texts(), (QStringList{"是否 确认 反审核 该场地-日结转！！", "该场地-日结转 反审核 成功!"}));
        QVERIFY(!isPosted("S01", D2));
        QVERIFY(qrtest::find<QPushButton>(&w, "BtnPost1"));
    }

    // A recharge paid by a method other than cash counts in 实收 but never reaches the drawer,
    // as a bill's bank-card tender does not: S03 takes 100.00 of it by the method of the row and
    // 47.32 in cash on D3. The cashier types the site (and a start for a period), 查询, and
    // double-clicks 现金结余 for the documents behind it, whose balance ends on the same figure.
    // A recharge that names no method (made before one was recorded) still counts as cash.
    void rechargeByTransferLeavesTheCash_data()
    {
        QTest::addColumn<QString>("pay");       // method of the 100.00
        QTest::addColumn<QString>("from");      // typed start; empty: by day
        QTest::addColumn<QString>("opening");   // 期初额, 实收 and 现金结余 as shown
        QTest::addColumn<QString>("received");
        QTest::addColumn<QString>("cash");
        QTest::newRow("转账, the day") << "转账" << "" << "" << "147.32" << "47.32";
        QTest::newRow("转账, a period from the next day") << "转账" << "20260304" << "47.32" << "" << "47.32";
        QTest::newRow("转账, a period from the day") << "转账" << "20260303" << "" << "147.32" << "47.32";
        QTest::newRow("现金, the day") << "现金" << "" << "" << "147.32" << "147.32";
        QTest::newRow("现金, a period from the next day") << "现金" << "20260304" << "147.32" << "" << "147.32";
        QTest::newRow("no method, the day") << "" << "" << "" << "147.32" << "147.32";
    }
    void rechargeByTransferLeavesTheCash()
    {
        QFETCH(QString, pay);
        QFETCH(QString, from);
        QFETCH(QString, opening);
        QFETCH(QString, received);
        QFETCH(QString, cash);
        db::execute("insert into BaseCounter(CounterNo, CounterName, Stype) values('S03','三店','1')");
        db::execute("insert into baseJies(CodeNo, CodeName, IsCash) values('J0','现金','1'),('J1','转账','0')");
        const QString payNo = pay.isEmpty() ? QString() : pay == "现金" ? "J0" : "J1";
        db::execute("insert into Vip_Cz(lsh, Card_id, OperCounterno, OperTime, Pay_no, Pay_na, Add_je, ZSje, flag, man_na) "
                    "values('CZ7', 'V1', 'S03', :d, :no, :na, 100, 0, '1', '小李'), "
                    "('CZ8', 'V2', 'S03', :d, 'J0', '现金', 47.32, 0, '1', '小李')",
                    {{"d", db::dateText(D3)}, {"no", payNo}, {"na", pay}});

        TfrmBaseCounter_JzDay w;
        qrtest::ScriptedAnswerer a;
        QVERIFY(showAtSite(w, "S03"));
        if (!from.isEmpty()) {
            QTest::mouseClick(w.ckb_orderdate, Qt::LeftButton, {}, QPoint(5, w.ckb_orderdate->height() / 2));
            QVERIFY(!w.ckb_orderdate->isChecked());
            auto* start = qrtest::find<QDateEdit>(&w, "DTPorderdate");
            qrtest::retypeDate(start, from);
            QTest::keyClick(start, Qt::Key_Tab);
        }
        qrtest::clickTool(&w, "BtnQuery");
        QVERIFY2(a.texts().isEmpty(), qPrintable(a.texts().join('\n')));
        ResultGrid* g = w.grid();
        QCOMPARE(shown(g, "counterno"), QStringList{"S03"});
        if (!from.isEmpty()) QCOMPARE(shown(g, "qcM"), QStringList{opening});
        QCOMPARE(shown(g, "czM"), QStringList{received});
        QCOMPARE(shown(g, "alM"), QStringList{cash});
        QCOMPARE(g->footerText(g->columnOf("alM")), cash);

        const QModelIndex balance = g->model()->index(0, g->columnOf("alM"));
        g->scrollTo(balance);
        qrtest::doubleClick(g, balance);
        QVERIFY(w.detailWindow());
        ResultGrid* d = w.detailWindow()->grid();
        QCOMPARE(d->footerText(d->columnOf("Alm")), cash);
    }

    // Cash is what the clerk marked as cash in 结算方式, however the method is spelt: 人民币
    // ticked there counts, 現金 and a 现金 left unticked do not, a recharge naming no method
    // counts as it always did. The ticks are given in the window as a clerk gives them.
    void cashIsTheMarkedMethod()
    {
        {
            TfrmBaseJies jies;
            jies.resize(900, 500);
            jies.show();
            QVERIFY(QTest::qWaitForWindowExposed(&jies));
            qrtest::ScriptedAnswerer a;
            const struct {
                const char *code, *name;
                bool cash;
            } methods[] = {{"J1", "人民币", true}, {"J2", "現金", false}, {"J3", "现金", false}, {"J4", "转账", false}};
            for (const auto& m : methods) {
                qrtest::clickTool(&jies, "SpeedButtonAdd");
                qrtest::retype(qrtest::find<QLineEdit>(&jies, "DBEdit1"), m.code);
                qrtest::retype(qrtest::find<QLineEdit>(&jies, "DBEdit2"), m.name);
                auto* mark = qrtest::find<QCheckBox>(&jies, "DBCheckBox1");
                QVERIFY(mark && mark->isEnabled() && !mark->isChecked());
                if (m.cash) QTest::mouseClick(mark, Qt::LeftButton, {}, QPoint(5, mark->height() / 2));
                qrtest::clickTool(&jies, "SpeedButtonSave");
            }
            QVERIFY2(a.texts().isEmpty(), qPrintable(a.texts().join('\n')));
        }
        QCOMPARE(qrtest::rowsText("select CodeNo, CodeName from baseJies where IsCash = '1' order by CodeNo"),
                 QStringList{"J1|人民币"});
        QCOMPARE(db::scalar("select count(*) from baseJies where IsCash = '0'").toInt(), 3);

        db::execute("insert into BaseCounter(CounterNo, CounterName, Stype) values('S03','三店','1')");
        db::execute("insert into Vip_Cz(lsh, Card_id, OperCounterno, OperTime, Pay_no, Pay_na, Add_je, ZSje, flag, man_na) "
                    "values('CM1', 'V1', 'S03', :d, 'J1', '人民币', 9.99, 0, '1', '小李'), "
                    "('CM2', 'V1', 'S03', :d, 'J2', '現金', 100, 0, '1', '小李'), "
                    "('CM3', 'V1', 'S03', :d, 'J3', '现金', 20, 0, '1', '小李'), "
                    "('CM4', 'V1', 'S03', :d, 'J4', '转账', 300, 0, '1', '小李'), "
                    "('CM5', 'V1', 'S03', :d, '', '', 0.01, 0, '1', '小李')",
                    {{"d", db::dateText(D3)}});
        TfrmBaseCounter_JzDay w;
        qrtest::ScriptedAnswerer a;
        QVERIFY(showAtSite(w, "S03"));
        qrtest::clickTool(&w, "BtnQuery");
        QVERIFY2(a.texts().isEmpty(), qPrintable(a.texts().join('\n')));
        ResultGrid* g = w.grid();
        QCOMPARE(shown(g, "czM"), QStringList{"430"});
        QCOMPARE(shown(g, "alM"), QStringList{"10"});
    }
};

QR_TEST_MAIN(TestDayCarryOver)
#include "tst_daycarryover.moc"
