#include "tests/common/TestHarness.h"
#include "tests/common/Shop.h"
#include "tests/common/WindowDriver.h"
#include "vip/CardPanel.h"
#include "vip/RechargeStats.h"
#include "vip/UfrmVip_CZ.h"
#include "vip/UfrmVip_CzTJ.h"
#include "vip/UfrmVip_CardinfoQ.h"
#include "vip/VipRecharge.h"
#include "core/Session.h"
#include "platform/db/Paths.h"
#include "platform/db/PlainIni.h"
#include "platform/office/ExcelExport.h"
#include "platform/office/XlsxReader.h"
#include "platform/ui/ResultGrid.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMutex>
#include <QSet>
#include <QToolButton>
#include <atomic>

namespace rc = vip::recharge;
namespace st = vip::rechargestats;

namespace {

// Sites S01 (shop) and S02; pay methods 01 and 02; category G1. Cards: V1 issued with 50.00 and
// 30 points, V2 lost, V3 stopped, V4 replaced, V5 made only, C1 an issued cash card.
void seed()
{
    qrtest::Shop shop;
    shop.payMethod("01", "现金")
        .payMethod("02", "银行卡")
        .site({.code = "S01", .name = "一店"})
        .site({.code = "S02", .name = "二店", .stype = "2"})
        .cardCategory({.lb = "G1", .name = "金卡", .discount = Fixed(95), .months = 12})
        .cardCategory({.lb = "G2", .name = "银卡", .discount = Fixed(98), .months = 0});
    const auto card = [&](const QString& id, const QString& status, const QString& kind, const QString& cdNo) {
        shop.card({.cardId = id, .lb = "G1", .stype = kind, .status = status, .cdNo = cdNo, .cdName = "张三",
                   .balance = Fixed(50), .points = Fixed(30), .site = "S01", .endDt = "2099-12-31"});
    };
    card("V1", "2", "1", "101");
    card("V2", "3", "1", "102");
    card("V3", "4", "1", "103");
    card("V4", "5", "1", "104");
    card("V5", "0", "1", "");
    card("C1", "2", "3", "105");
}

QString today() { return db::dateText(db::serverNow().date()); }

rc::Recharge recharge(const QString& card, const QString& amount, const QString& gift)
{
    return {.cardId = card, .cdNo = "101", .site = "S01", .siteName = "一店", .operTime = today(), .payNo = "01",
            .payName = "现金", .amount = rc::amountOf(amount), .gift = rc::amountOf(gift), .man = "Admin",
            .manName = "系统管理员"};
}

Fixed balance(const QString& card)
{
    return Fixed::fromVariant(db::scalar("select Cardvalue from Vip_Cardinfo where card_id = :c", {{"c", card}}));
}

int rows(const QString& sql) { return db::scalar(sql).toInt(); }

void writeTicketSettings(const QString& num, const QString& pdf)
{
    ini::PlainIni s(paths::inBin(core::session().UserPath.SysSetIni));
    s.write("Pos_print", "BT", "启睿超市");
    s.write("Pos_print", "Address", "人民路1号");
    s.write("Pos_print", "tel", "0571-1234567");
    s.write("Pos_print", "Num", num);
    s.save();
    ini::PlainIni d(paths::inBin(core::session().UserPath.SysDataIni));
    d.write("INPUTPORT", "TicketPdf", pdf);
    d.save();
}

// Recharges of three cards over three days; V1 and C1 belong to member 101 and 105.
void seedRecharges()
{
    const auto add = [](const QString& lsh, const QString& card, const QString& cdNo, const QString& day,
                        const QString& pay, const QString& payName, int amount, int gift, const QString& mandate) {
        db::execute("insert into Vip_Cz(lsh, Card_id, cd_no, OperCounterno, OperCountername, OperTime, Pay_no, Pay_na, "
                    "Add_je, ZSje, man, man_na, mandate, flag) values(:l, :c, :no, 'S02', '二店', :d, :p, :pn, :a, :g, "
                    "'Admin', '系统管理员', :m, '1')",
                    {{"l", lsh}, {"c", card}, {"no", cdNo}, {"d", day}, {"p", pay}, {"pn", payName}, {"a", amount},
                     {"g", gift}, {"m", mandate}});
    };
    add("CZ1", "V1", "101", "2026-03-01", "01", "现金", 100, 10, "2026-03-01 09:00:00");
    add("CZ2", "V1", "101", "2026-03-02", "01", "现金", 200, 0, "2026-03-02 23:59:00");
    add("CZ3", "V1", "101", "2026-03-02", "02", "银行卡", 50, 5, "2026-03-02 10:00:00");
    add("CZ4", "C1", "105", "2026-03-03", "01", "现金", 70, 0, "2026-03-03 08:00:00");
    add("CZ5", "V11", "111", "2026-03-02", "02", "银行卡", 30, 3, "2026-03-02 12:00:00");
    db::execute("insert into Vip_Cardinfo(card_id, Lb, stype, static, cd_no, counterno) "
                "values('V11', 'G2', '1', '2', '111', 'S02')");
}

// The result of a statement, a line per row: its columns joined by "|", amounts as "0.00".
QStringList resultOf(const db::Stmt& s)
{
    QStringList out;
    for (const QSqlRecord& r : db::records(s.sql, s.params)) {
        QStringList cells;
        for (int i = 0; i < r.count(); ++i) {
            const QString name = r.fieldName(i).toLower();
            if (name == "add_je" || name == "zsje") cells << Fixed::fromVariant(r.value(i)).format("0.00");
            else if (name == "opertime") cells << db::dateText(db::toDate(r.value(i)));
            else if (name == "card_id" || name == "pay_na") cells << db::text(r.value(i));
        }
        out << cells.join('|');
    }
    return out;
}

// The statement of the recharge statistics for what its boxes hold, through its own criteria.
db::Stmt statementFor(const QHash<QString, query::Value>& values, bool detail)
{
    const stats::Report r = st::report();
    stats::State s{.detail = detail, .values = values};
    if (detail) s.on.insert("CheckBox1");
    for (const query::Criterion& c : r.criteria) s.criteria &= query::fragment(c, values.value(c.box));
    return stats::statement(r, s);
}

template <class W>
std::unique_ptr<W> open(const char* className)
{
    std::unique_ptr<W> w(qobject_cast<W*>(core::createWindow(QString::fromLatin1(className))));
    w->resize(1100, 680);
    w->show();
    QApplication::setActiveWindow(w.get());
    (void)QTest::qWaitForWindowActive(w.get());
    return w;
}

void shot(QWidget* w, const QString& name)
{
    if (!qEnvironmentVariableIsSet("QR_SCREENSHOTS")) return;
    QTest::qWait(50);
    w->grab().save(QDir(qEnvironmentVariable("QR_SCREENSHOTS")).filePath(name + ".png"));
}

// Reads a card as the cashier does: the number, Enter.
void readCard(TfrmVip_CZ* w, const QString& card)
{
    qrtest::retype(w->Edt_kah, card);
    QTest::keyClick(w->Edt_kah, Qt::Key_Return);
}

// The cashier's inputs after a card read: pay method, Enter, amount, Enter, gift, Enter, site.
void fillRecharge(TfrmVip_CZ* w, const QString& pay, const QString& amount, const QString& gift, const QString& site)
{
    // Enter moves on; after a refusal the clerk is still in the box and clicks the next one.
    auto next = [](QWidget* from, QWidget* to) {
        QTest::keyClick(from, Qt::Key_Return);
        if (!to->hasFocus()) QTest::mouseClick(to, Qt::LeftButton);
        QVERIFY(to->hasFocus());
    };
    w->DBlcPayno->setFocus();
    w->DBlcPayno->setCurrentIndex(w->DBlcPayno->findData(pay));
    QTest::keyClick(w->DBlcPayno, Qt::Key_Return);
    QVERIFY(w->Edt_addje->hasFocus());
    qrtest::typeKeys(w->Edt_addje, amount);
    next(w->Edt_addje, w->Edt_zsje);
    qrtest::typeKeys(w->Edt_zsje, gift);
    next(w->Edt_zsje, w->EdtDept_no);
    w->EdtDept_no->selectAll();
    qrtest::typeKeys(w->EdtDept_no, site);
}

}

class TestRecharge : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qrtest::freshDatabaseAsAdmin();
        seed();
    }

    // 100 + 20 onto a card of 50.00: the balance is 170.00, one numbered row records what was
    // read inside the transaction.
    void rechargeAddsAmountAndGift()
    {
        const rc::Saved s = rc::save(recharge("V1", "100", "20"));
        QCOMPARE(int(s.outcome), int(rc::Outcome::Done));
        QCOMPARE(balance("V1"), Fixed(170));
        QCOMPARE(s.before, Fixed(50));
        QCOMPARE(s.after, Fixed(170));
        QCOMPARE(rows("select count(*) from Vip_Cz"), 1);
        const QSqlRecord r = db::records("select * from Vip_Cz").first();
        QCOMPARE(db::text(r.value("lsh")), s.lsh);
        QVERIFY(s.lsh.startsWith("CZ"));
        QCOMPARE(Fixed::fromVariant(r.value("KyJE")), Fixed(50));
        QCOMPARE(Fixed::fromVariant(r.value("KyJF")), Fixed(30));
        QCOMPARE(Fixed::fromVariant(r.value("Add_je")), Fixed(100));
        QCOMPARE(Fixed::fromVariant(r.value("ZSje")), Fixed(20));
        QCOMPARE(db::dateText(db::toDate(r.value("OperTime"))), today());
        QCOMPARE(db::text(r.value("cd_no")) + db::text(r.value("OperCounterno")) + db::text(r.value("Pay_no"))
                     + db::text(r.value("flag")) + db::text(r.value("man")),
                 QString("101S01011Admin"));
        QVERIFY(s.mandate.isValid());

        // Points and status stay; a gift alone raises the balance too.
        QVERIFY(rc::save(recharge("V1", "0", "50")).outcome == rc::Outcome::Done);
        QCOMPARE(balance("V1"), Fixed(220));
        QVERIFY(db::exists("select 1 from Vip_Cardinfo where card_id = 'V1' and static = '2' and SJjf = 30"));
        QCOMPARE(rows("select count(distinct lsh) from Vip_Cz"), 2);
    }

    // Refused recharges write nothing: no money, no row; a closed day spends no number either.
    void refusedRechargeWritesNothing_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<bool>("closeDay");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("message");
        const QString changed = "该卡状态已被改变，未做任何操作，请重新读卡！";
        QTest::newRow("day carried over") << "V1" << true << int(rc::Outcome::DayClosed)
                                          << "该柜台-日期 已经日结转,不能再 充值";
        QTest::newRow("lost") << "V2" << false << int(rc::Outcome::CardChanged) << changed;
        QTest::newRow("stopped") << "V3" << false << int(rc::Outcome::CardChanged) << changed;
        QTest::newRow("replaced") << "V4" << false << int(rc::Outcome::CardChanged) << changed;
        QTest::newRow("never issued") << "V5" << false << int(rc::Outcome::CardChanged) << changed;
        QTest::newRow("no such card") << "NONE" << false << int(rc::Outcome::CardChanged) << changed;
    }
    void refusedRechargeWritesNothing()
    {
        QFETCH(QString, card);
        QFETCH(bool, closeDay);
        QFETCH(int, outcome);
        QFETCH(QString, message);
        if (closeDay)
            db::execute("insert into basecounter_jzday(lsh, orderdate, counterno, countername, flag) "
                        "values('BJ1', :d, 'S01', '一店', '0')",
                        {{"d", today()}});
        const rc::Saved s = rc::save(recharge(card, "100", "20"));
        QCOMPARE(int(s.outcome), outcome);
        QCOMPARE(rc::refusal(s.outcome).message, message);
        QCOMPARE(rows("select count(*) from Vip_Cz"), 0);
        QCOMPARE(rows("select count(*) from Vip_Cardinfo where Cardvalue <> 50"), 0);
        if (closeDay) QCOMPARE(rows("select count(*) from Sys_CodeNo where instr = 'CZSTOR'"), 0);
    }

    // Another site's closed day, or another day of this site, does not stop the recharge.
    void onlyTheSameSiteAndDayIsClosed()
    {
        db::execute("insert into basecounter_jzday(lsh, orderdate, counterno, flag) values('BJ1', :d, 'S02', '1'), "
                    "('BJ2', '2020-01-01', 'S01', '1')",
                    {{"d", today()}});
        QVERIFY(!rc::dayClosed("S01", today()));
        QVERIFY(rc::dayClosed("S01", "2020-01-01"));
        QVERIFY(rc::save(recharge("V1", "10", "")).outcome == rc::Outcome::Done);
        QCOMPARE(balance("V1"), Fixed(60));
    }

    // A number a recharge already holds (the counter set back) is passed over, never used twice.
    void takenNumberWritesNothing()
    {
        const rc::Saved first = rc::save(recharge("V1", "10", ""));
        // The counter set back, as after a change of the server's clock: the number the first
        // recharge holds is passed over, never handed out twice.
        db::execute("update Sys_CodeNo set curno = curno - 1 where instr = 'CZSTOR'");
        const rc::Saved again = rc::save(recharge("V1", "10", ""));
        QCOMPARE(int(again.outcome), int(rc::Outcome::Done));
        QCOMPARE(rc::refusal(rc::Outcome::NumberTaken).caption, QString("提示"));
        QCOMPARE(balance("V1"), Fixed(70));
        QCOMPARE(rows("select count(*) from Vip_Cz"), 2);
        QVERIFY(!first.lsh.isEmpty() && again.lsh != first.lsh);
    }

    // A recharge that would take the balance past what it holds is refused naming the figures
    // typed, not the column, on either engine; nothing is written.
    void balanceBeyondNamesWhatWasTyped_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("gift");
        QTest::addColumn<QString>("named");
        QTest::newRow("amount") << "99999999999999.99" << "" << "充值金额 99999999999999.99 超出范围";
        QTest::newRow("amount and gift") << "99999999999990" << "10" << "充值金额 99999999999990.00、赠送金额 10.00 超出范围";
    }
    void balanceBeyondNamesWhatWasTyped()
    {
        QFETCH(QString, amount);
        QFETCH(QString, gift);
        QFETCH(QString, named);
        const Fixed before = balance("V1");
        QString said;
        try {
            rc::save(recharge("V1", amount, gift));
        } catch (const db::DbError& e) {
            QCOMPARE(e.kind(), db::DbError::Figure);
            said = e.message();
        }
        QVERIFY2(said.contains(named) && !said.contains("Cardvalue"), qPrintable(said));
        QCOMPARE(balance("V1"), before);
        QCOMPARE(rows("select count(*) from Vip_Cz"), 0);
    }

    // The window's checks, in their order; only emptiness counts, zero passes.
    void checksInOrder_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("pay");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("field");
        QTest::newRow("no card") << "" << "" << "" << "" << "请输入卡号" << int(rc::FCard);
        QTest::newRow("no pay") << "V1" << " " << "10" << "一店" << "结算方式不为空！" << int(rc::FPay);
        QTest::newRow("no amount") << "V1" << "现金" << "" << "" << "充值金额不为空！" << int(rc::FAmount);
        QTest::newRow("no site") << "V1" << "现金" << "0" << "" << "充值地不为空！" << int(rc::FSite);
        QTest::newRow("zero passes") << "V1" << "现金" << "0" << "一店" << "" << -1;
        QTest::newRow("a lone minus passes as 0") << "V1" << "现金" << "-" << "一店" << "" << -1;
        QTest::newRow("fifteen whole places") << "V1" << "现金" << "100000000000000" << "一店"
                                             << "充值金额不是有效的金额！" << int(rc::FAmount);
        QTest::newRow("fourteen pass") << "V1" << "现金" << "-99999999999999.99" << "一店" << "" << -1;
    }
    void checksInOrder()
    {
        QFETCH(QString, card);
        QFETCH(QString, pay);
        QFETCH(QString, amount);
        QFETCH(QString, site);
        QFETCH(QString, message);
        QFETCH(int, field);
        const auto r = rc::check({.cardId = card, .payName = pay, .amount = amount, .siteName = site});
        QCOMPARE(r ? r->message : QString(), message);
        QCOMPARE(r ? r->field : -1, field);
    }

    void amountsTyped()
    {
        QCOMPARE(rc::amountOf("12.35"), Fixed::fromRaw(123500));
        QCOMPARE(rc::amountOf(" -5 "), Fixed(-5));
        QCOMPARE(rc::amountOf("abc"), Fixed());
        QCOMPARE(rc::amountOf(""), Fixed());
    }

    // Only issued cards are read; a cash card is one of them.
    void cardsRead()
    {
        QVERIFY(rc::card("V1"));
        QVERIFY(rc::card("c1"));
        for (const char* id : {"V2", "V3", "V4", "V5", "NONE", ""}) QVERIFY2(!rc::card(id), id);
        QCOMPARE(rc::businessDay(*rc::card("V1")), today());
    }

    // The receipt's lines as printed, on a fixed recharge.
    void receiptLines()
    {
        const rc::TicketSettings s{.title = "启睿超市", .address = "人民路1号", .tel = "0571-1234567", .copies = "2"};
        rc::Ticket t{.cardId = "V1", .memberName = "张三", .category = "金卡", .amount = Fixed(100),
                     .gift = Fixed::fromRaw(205000), .date = QDateTime(QDate(2026, 3, 1), QTime(9, 5, 30)),
                     .cashier = "系统管理员", .clock = "09:06"};
        const devices::Receipt r = rc::ticketReceipt(s, t);
        const QStringList expected{"        欢迎光临",
                                   "启睿超市",
                                   "        充值小票",
                                   " ",
                                   "会员卡号:   V1",
                                   "会员姓名：  张三",
                                   "会员类 型:金卡",
                                   "充值金额:100.00",
                                   "赠送金额:20.50",
                                   "充值日期:2026-03-01 09:05",
                                   "收 银 员:系统管理员",
                                   " ",
                                   "客户签名:   ",
                                   "--------09:06---------",
                                   "地址：人民路1号",
                                   "电话：0571-1234567",
                                   " "};
        QCOMPARE(devices::receiptLines(r), expected);
        QCOMPARE(r.fontFamily, QString("宋体"));
        QList<int> sizes;
        for (const devices::ReceiptLine& l : r.lines) sizes << l.pointSize;
        QCOMPARE(sizes, QList<int>(14, 10) + QList<int>(3, 9));

        t.reprint = true;
        QCOMPARE(devices::receiptLines(rc::ticketReceipt(s, t)).at(2), QString("        充值小票(补打)"));
        // No title set: an empty line stands in its place.
        QCOMPARE(devices::receiptLines(rc::ticketReceipt({}, t)).at(1), QString());
    }

    // The settings decide: not set up, copies that are no number, none, or printed to a file.
    void printTicketFollowsSettings()
    {
        const rc::Ticket t{.cardId = "V1", .amount = Fixed(1), .date = QDateTime::currentDateTime()};
        rc::Printed p = rc::printTicket(t);     // no Sys_set.ini
        QVERIFY(!p.failed);
        QCOMPARE(p.message, QString("没有设置小票打印！"));

        const QString pdf = QDir(qrtest::programDir()).filePath("ticket.pdf");
        writeTicketSettings("", pdf);
        QCOMPARE(rc::printTicket(t).message, QString("没有设置小票打印！"));
        writeTicketSettings("x", pdf);
        p = rc::printTicket(t);
        QVERIFY(p.failed);
        QVERIFY(p.message.contains("x"));
        writeTicketSettings("0", pdf);
        p = rc::printTicket(t);
        QVERIFY(!p.failed && p.message.isEmpty());
        QVERIFY(!QFileInfo::exists(pdf));
        writeTicketSettings("2", pdf);
        p = rc::printTicket(t);
        QVERIFY2(!p.failed && p.message.isEmpty(), qPrintable(p.message));
        QVERIFY(QFileInfo(pdf).size() > 0);
        // The printer's failure comes back to be shown.
        writeTicketSettings("1", "/nonexistent-folder/ticket.pdf");
        p = rc::printTicket(t);
        QVERIFY(p.failed);
        QVERIFY(!p.message.isEmpty());
    }

    // Detail and summary over three days; each "to" day is taken whole.
    void statistics_data()
    {
        QTest::addColumn<QString>("memberNo");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("pay");
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("category");
        QTest::addColumn<bool>("detail");
        QTest::addColumn<QStringList>("result");
        const QDate d1(2026, 3, 1), d2(2026, 3, 2), d3(2026, 3, 3);
        QTest::newRow("all in order of day")
            << "" << "" << QDate() << QDate() << "" << "" << "" << true
            << QStringList{"V1|2026-03-01|现金|100.00|10.00", "V1|2026-03-02|现金|200.00|0.00",
                           "V1|2026-03-02|银行卡|50.00|5.00", "V11|2026-03-02|银行卡|30.00|3.00",
                           "C1|2026-03-03|现金|70.00|0.00"};
        QTest::newRow("one day, its late recharge too")
            << "" << "" << d2 << d2 << "" << "" << "" << true
            << QStringList{"V1|2026-03-02|现金|200.00|0.00", "V1|2026-03-02|银行卡|50.00|5.00",
                           "V11|2026-03-02|银行卡|30.00|3.00"};
        QTest::newRow("from only") << "" << "" << d3 << QDate() << "" << "" << "" << true
                                   << QStringList{"C1|2026-03-03|现金|70.00|0.00"};
        QTest::newRow("to only") << "" << "" << QDate() << d1 << "" << "" << "" << true
                                 << QStringList{"V1|2026-03-01|现金|100.00|10.00"};
        QTest::newRow("card start") << "" << "V1" << QDate() << QDate() << "" << "" << "" << false
                                    << QStringList{"V1|现金|300.00|10.00", "V1|银行卡|50.00|5.00",
                                                   "V11|银行卡|30.00|3.00"};
        QTest::newRow("member replaces the card") << "105" << "V1" << QDate() << QDate() << "" << "" << "" << false
                                                  << QStringList{"C1|现金|70.00|0.00"};
        QTest::newRow("pay method, summed") << "" << "" << QDate() << QDate() << "02" << "" << "" << false
                                            << QStringList{"V1|银行卡|50.00|5.00", "V11|银行卡|30.00|3.00"};
        QTest::newRow("the card's own site") << "" << "" << QDate() << QDate() << "" << "S02" << "" << false
                                             << QStringList{"V11|银行卡|30.00|3.00"};
        QTest::newRow("category") << "" << "" << d1 << d2 << "" << "" << "G1" << false
                                  << QStringList{"V1|现金|300.00|10.00", "V1|银行卡|50.00|5.00"};
        QTest::newRow("a quote is only a character") << "" << "V1' or '1'='1" << QDate() << QDate() << "" << ""
                                                     << "" << true << QStringList{};
    }
    void statistics()
    {
        QFETCH(QString, memberNo);
        QFETCH(QString, card);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, pay);
        QFETCH(QString, site);
        QFETCH(QString, category);
        QFETCH(bool, detail);
        QFETCH(QStringList, result);
        seedRecharges();
        const db::Stmt s = statementFor({{"Edt_cdno", {.text = memberNo}},
                                         {"Edt_kh", {.text = card}},
                                         {"DTPBegin", {.from = from, .to = to}},
                                         {"Edt_payno", {.text = pay}},
                                         {"Edt_counterno", {.text = site}},
                                         {"Edt_lb", {.text = category}}},
                                        detail);
        QCOMPARE(resultOf(s), result);
    }

    // Enter in the card number finds the member of a VIP or voucher card, not of a cash card.
    void memberLookup()
    {
        const auto m = st::member("v1");
        QVERIFY(m);
        QCOMPARE(m->no + m->name, QString("101张三"));
        QVERIFY(!st::member("C1"));
        QVERIFY(!st::member("NONE"));
        QCOMPARE(st::categoryName("G1"), QString("金卡"));
    }

    // Eight desks recharge one card a hundred times each by 1.00: every cent arrives once, and
    // each row records the balance it really found.
    void concurrentRecharges()
    {
        if (!qrtest::onPostgres()) QSKIP("several desks need the PostgreSQL round");
        constexpr int Desks = 8, Each = 100;
        std::atomic<int> failures{0};
        QStringList errors;
        QMutex errorsLock;
        const rc::Recharge one = recharge("V1", "1.00", "");  // the day read here: the desks use their own connections
        failures += qrtest::runDesks(Desks, [&](int, QSqlDatabase& c) {
            for (int i = 0; i < Each; ++i) {
                try {
                    if (rc::save(c, one).outcome != rc::Outcome::Done) ++failures;
                } catch (const db::DbError& e) {
                    ++failures;
                    QMutexLocker l(&errorsLock);
                    errors << e.message();
                }
            }
        });
        QVERIFY2(failures.load() == 0, qPrintable(errors.join('\n')));
        QCOMPARE(balance("V1"), Fixed(50 + Desks * Each));
        QCOMPARE(rows("select count(*) from Vip_Cz"), Desks * Each);
        QCOMPARE(rows("select count(distinct lsh) from Vip_Cz"), Desks * Each);
        // The balances before are 50 .. 849, each once.
        QSet<qint64> before;
        for (const QSqlRecord& r : db::records("select KyJE from Vip_Cz")) before << Fixed::fromVariant(r.value(0)).raw();
        QCOMPARE(before.size(), Desks * Each);
        QCOMPARE(Fixed::fromVariant(db::scalar("select min(KyJE) from Vip_Cz")), Fixed(50));
        QCOMPARE(Fixed::fromVariant(db::scalar("select max(KyJE) from Vip_Cz")), Fixed(49 + Desks * Each));
    }

    // ---- the recharge window -----------------------------------------------------------------

    // A recharge as the cashier makes it; afterwards the card is gone from the window, pay method
    // and site stay, and a second press finds no card.
    void windowRechargesAndClears()
    {
        const QString pdf = QDir(qrtest::programDir()).filePath("ticket.pdf");
        writeTicketSettings("1", pdf);
        auto w = open<TfrmVip_CZ>("TfrmVip_CZ");
        qrtest::ScriptedAnswerer a;
        readCard(w.get(), "V1");
        QCOMPARE(w->Panel->Edt_cardid->text(), QString("V1"));
        QCOMPARE(w->Panel->Edt_cardvalue->text(), QString("50.00"));
        QCOMPARE(w->operTime(), today());
        QVERIFY(w->DBlcPayno->hasFocus());
        fillRecharge(w.get(), "01", "100", "20", "S01");
        QCOMPARE(w->Edt_payna->text(), QString("现金"));
        QCOMPARE(w->EdtDept_name->text(), QString("一店"));
        shot(w.get(), "TfrmVip_CZ");
        if (qEnvironmentVariableIsSet("QR_SCREENSHOTS"))
            writeTicketSettings("1", QDir(qEnvironmentVariable("QR_SCREENSHOTS")).filePath("recharge-receipt.pdf"));
        qrtest::clickTool(w.get(), "SpeedButtonAdd");
        QCOMPARE(a.texts(), QStringList{"充值成功！"});
        QCOMPARE(balance("V1"), Fixed(170));
        QCOMPARE(rows("select count(*) from Vip_Cz where Card_id = 'V1' and Add_je = 100 and ZSje = 20 "
                      "and OperCounterno = 'S01' and Pay_na = '现金'"),
                 1);
        if (!qEnvironmentVariableIsSet("QR_SCREENSHOTS")) QVERIFY(QFileInfo(pdf).size() > 0);
        for (QLineEdit* e : {w->Edt_kah, w->Panel->Edt_cardid, w->Panel->Edt_cardvalue, w->Edt_addje, w->Edt_zsje})
            QVERIFY2(e->text().isEmpty(), qPrintable(e->objectName()));
        QCOMPARE(w->DBGridEh1->rowCount(), 0);
        QCOMPARE(w->Edt_payna->text(), QString("现金"));
        QCOMPARE(w->EdtDept_no->text(), QString("S01"));
        QCOMPARE(w->Panel->Edt_man->text(), QString("Admin"));

        a.clear();
        qrtest::clickTool(w.get(), "SpeedButtonAdd");
        QCOMPARE(a.texts(), QStringList{"请输入卡号"});
        QCOMPARE(rows("select count(*) from Vip_Cz"), 1);

        // The history of the card, newest first, after the next read.
        readCard(w.get(), "V1");
        QCOMPARE(w->DBGridEh1->rowCount(), 1);
        QCOMPARE(Fixed::fromVariant(w->DBGridEh1->value(0, "Add_je")), Fixed(100));
        shot(w.get(), "TfrmVip_CZ-history");
    }

    // The minus sign and the balance. A cashier of level "1" cannot type "-": "-80" is refused
    // aloud where the entry ends and the box holds what it held. Admin and a cashier of level "2" can, yet no recharge takes 50.00 below zero; a
    // number of twenty digits is refused, never written as 0.
    void windowMinusSignAndBalance_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("level");     // Oper_Fhlx of the operator, "" none
        QTest::addColumn<QString>("amount");    // typed as keys
        QTest::addColumn<QString>("gift");
        QTest::addColumn<QString>("shown");     // what the amount box holds then
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("balance");
        const QStringList done{"充值成功！"};
        const QStringList below{"充值后卡余额不能小于0，未做任何操作！"};
        const QString noMinus = QStringLiteral("不能输入负数！");
        const QString empty = QStringLiteral("充值金额不为空！");
        QTest::newRow("cashier, minus refused") << "c1" << "" << "-80" << "" << "" << QStringList{noMinus, empty}
                                                << "50.00";
        QTest::newRow("cashier level 1, gift too") << "c1" << "1" << "-80" << "-5" << ""
                                                   << QStringList{noMinus, noMinus, empty} << "50.00";
        QTest::newRow("full width, as a Chinese input mode types") << "Admin" << "" << QStringLiteral("1０0")
                                                                   << QStringLiteral("5。5") << "100" << done << "155.50";
        QTest::newRow("cashier level 2, below zero") << "c1" << "2" << "-80" << "" << "-80" << below << "50.00";
        QTest::newRow("cashier level 2, down to zero") << "c1" << "2" << "-49.99" << "-0.01" << "-49.99" << done << "0.00";
        QTest::newRow("admin, below zero") << "ADMIN" << "" << "-80" << "" << "-80" << below << "50.00";
        QTest::newRow("admin, gift takes it below") << "Admin" << "" << "10" << "-60.01" << "10" << below << "50.00";
        QTest::newRow("admin, lowers") << "Admin" << "" << "-30" << "" << "-30" << done << "20.00";
        // Refused where the entry ends, the box as it was (empty).
        QTest::newRow("twenty digits") << "c1" << "" << "99999999999999999999" << "" << ""
                                       << QStringList{"\"99999999999999999999\" 数值超出范围,请重新输入！", empty}
                                       << "50.00";
        QTest::newRow("twenty-digit gift") << "Admin" << "" << "1" << "12345678901234567890" << "1"
                                           << QStringList{"\"12345678901234567890\" 数值超出范围,请重新输入！", done[0]}
                                           << "51.00";
    }
    void windowMinusSignAndBalance()
    {
        QFETCH(QString, op);
        QFETCH(QString, level);
        QFETCH(QString, amount);
        QFETCH(QString, gift);
        QFETCH(QString, shown);
        QFETCH(QStringList, messages);
        QFETCH(QString, balance);
        writeTicketSettings("", "");
        db::execute("insert into Operator(syscode, Emp_Code, SN, AddNo) select '1', 'c1', SN, '1' from Modules "
                    "where Frm_ID = 'TfrmVip_CZ'");
        db::execute("insert into Oper_Counter(Emp_Code, CounterNO, Syscode) values('c1','S01','1')");
        if (!level.isEmpty())
            db::execute("insert into Oper_Fhlx(syscode, Emp_Code, Fhlx) values('1', :e, :l)", {{"e", op}, {"l", level}});
        qrtest::loginAs(op);
        // As the main window sets it after the login.
        core::session().Switches.FhlxLevel = level == "2" ? "2" : "1";
        auto w = open<TfrmVip_CZ>("TfrmVip_CZ");
        qrtest::ScriptedAnswerer a;
        readCard(w.get(), "V1");
        fillRecharge(w.get(), "01", amount, gift, "S01");
        QCOMPARE(w->Edt_addje->text(), shown);
        qrtest::clickTool(w.get(), "SpeedButtonAdd");
        QStringList texts = a.texts();
        texts.removeAll(QStringLiteral("没有设置小票打印！"));
        QCOMPARE(texts, messages);
        QCOMPARE(::balance("V1").format("0.00"), balance);
        QCOMPARE(rows("select count(*) from Vip_Cz"), messages.contains("充值成功！") ? 1 : 0);
        QVERIFY(::balance("V1") >= Fixed());
    }

    // An amount typed and left open while another window has the keyboard is judged when 充值 is
    // clicked in this window, exactly as when it is active: a scan or no number is refused aloud
    // and nothing is credited; a figure is taken as the box reads it.
    void windowJudgesTheAmountWhileNotActive_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("said");      // the first message, or its start
        QTest::addColumn<QString>("balance");
        QTest::newRow("scan") << "6901234567892" << "\"6901234567892\" 不是有效的数字" << "50.00";
        QTest::newRow("lone point") << "." << "\".\" 不是有效的数字,请重新输入！" << "50.00";
        QTest::newRow("twenty digits") << "99999999999999999999" << "\"99999999999999999999\" 数值超出范围,请重新输入！"
                                       << "50.00";
        QTest::newRow("decimal comma") << "12,5" << "充值成功！" << "62.50";
        QTest::newRow("full width") << QStringLiteral("９．９９") << "充值成功！" << "59.99";
    }
    void windowJudgesTheAmountWhileNotActive()
    {
        QFETCH(QString, typed);
        QFETCH(QString, said);
        QFETCH(QString, balance);
        writeTicketSettings("", "");
        auto w = open<TfrmVip_CZ>("TfrmVip_CZ");
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        qrtest::ScriptedAnswerer a;
        readCard(w.get(), "V1");
        fillRecharge(w.get(), "01", "", "", "S01");
        w->Edt_addje->setFocus();
        qrtest::typeKeys(w->Edt_addje, typed);
        const auto other = qrtest::anotherWindowActive();
        QVERIFY(other);
        QCOMPARE(w->focusWidget(), w->Edt_addje);
        a.clear();
        qrtest::clickTool(w.get(), "SpeedButtonAdd");
        qrtest::settle();
        QStringList texts = a.texts();
        texts.removeAll(QStringLiteral("没有设置小票打印！"));
        QVERIFY2(!texts.isEmpty() && texts[0].startsWith(said), qPrintable(texts.join('|')));
        QCOMPARE(::balance("V1").format("0.00"), balance);
        QCOMPARE(rows("select count(*) from Vip_Cz"), said == QStringLiteral("充值成功！") ? 1 : 0);
    }

    // The rule holds in the transaction too, whoever calls it: a recharge that would leave the
    // card below zero writes nothing; one that leaves exactly zero is saved.
    void rechargeNeverTakesTheBalanceBelowZero()
    {
        QCOMPARE(int(rc::save(recharge("V1", "-50.01", "")).outcome), int(rc::Outcome::BelowZero));
        QCOMPARE(int(rc::save(recharge("V1", "10", "-60.01")).outcome), int(rc::Outcome::BelowZero));
        QCOMPARE(balance("V1"), Fixed(50));
        QCOMPARE(rows("select count(*) from Vip_Cz"), 0);
        QCOMPARE(int(rc::save(recharge("V2", "-80", "")).outcome), int(rc::Outcome::CardChanged));   // lost
        const rc::Saved s = rc::save(recharge("V1", "-50", ""));
        QCOMPARE(int(s.outcome), int(rc::Outcome::Done));
        QCOMPARE(s.after, Fixed());
        QCOMPARE(balance("V1"), Fixed());
    }

    // What the printer does never keeps the recharge from being final: its failure or the
    // missing set-up is shown, then the success, and the fields are emptied all the same.
    void windowReceiptOutcomes_data()
    {
        QTest::addColumn<QString>("num");
        QTest::addColumn<QString>("pdf");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("first");
        QTest::newRow("printer fails") << "1" << "/nonexistent-folder/ticket.pdf" << int(ui::Icon::Error) << "";
        QTest::newRow("not set up") << "" << "" << int(ui::Icon::Info) << "没有设置小票打印！";
    }
    void windowReceiptOutcomes()
    {
        QFETCH(QString, num);
        QFETCH(QString, pdf);
        QFETCH(int, icon);
        QFETCH(QString, first);
        writeTicketSettings(num, pdf);
        auto w = open<TfrmVip_CZ>("TfrmVip_CZ");
        qrtest::ScriptedAnswerer a;
        readCard(w.get(), "V1");
        fillRecharge(w.get(), "02", "10", "", "S01");
        qrtest::clickTool(w.get(), "SpeedButtonAdd");
        QCOMPARE(a.shown.size(), 2);
        QCOMPARE(int(a.shown[0].icon), icon);
        if (!first.isEmpty()) QCOMPARE(a.shown[0].text, first);
        else QVERIFY(!a.shown[0].text.isEmpty());
        QCOMPARE(a.shown[1].text, QString("充值成功！"));
        QVERIFY(w->Panel->Edt_cardid->text().isEmpty());
        QVERIFY(w->Edt_addje->text().isEmpty());
        a.clear();
        qrtest::clickTool(w.get(), "SpeedButtonAdd");
        QCOMPARE(a.texts(), QStringList{"请输入卡号"});
        QCOMPARE(balance("V1"), Fixed(60));
        QCOMPARE(rows("select count(*) from Vip_Cz"), 1);
    }

    // The card or the day changed after the card was read: the cashier is told, nothing is
    // written, no success is claimed, and the fields stay for another try.
    void windowRefusesWhatChangedMeanwhile_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("message");
        QTest::newRow("card lost at another desk")
            << "update Vip_Cardinfo set static = '3' where card_id = 'V1'" << "该卡状态已被改变，未做任何操作，请重新读卡！";
        QTest::newRow("day carried over")
            << "insert into basecounter_jzday(lsh, orderdate, counterno, flag) values('BJ1', :d, 'S01', '1')"
            << "该柜台-日期 已经日结转,不能再 充值";
    }
    void windowRefusesWhatChangedMeanwhile()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QString, message);
        writeTicketSettings("1", QDir(qrtest::programDir()).filePath("ticket.pdf"));
        auto w = open<TfrmVip_CZ>("TfrmVip_CZ");
        qrtest::ScriptedAnswerer a;
        readCard(w.get(), "V1");
        fillRecharge(w.get(), "01", "100", "20", "S01");
        db::execute(meanwhile, meanwhile.contains(":d") ? db::Params{{"d", today()}} : db::Params{});
        qrtest::clickTool(w.get(), "SpeedButtonAdd");
        QCOMPARE(a.texts(), QStringList{message});
        QCOMPARE(balance("V1"), Fixed(50));
        QCOMPARE(rows("select count(*) from Vip_Cz"), 0);
        QCOMPARE(w->Panel->Edt_cardid->text(), QString("V1"));
        QCOMPARE(w->Edt_addje->text(), QString("100"));
    }

    // Reading a card: only issued cards within their validity; the last valid day still counts.
    void windowReadsCards_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<int>("endInDays");     // from today; 1000: as seeded
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << "" << 1000 << "请输入卡号";
        QTest::newRow("lost") << "V2" << 1000 << "卡不存在或者已失效！";
        QTest::newRow("made only") << "V5" << 1000 << "卡不存在或者已失效！";
        QTest::newRow("ended yesterday") << "V1" << -1 << "卡有效日期已过！";
        QTest::newRow("ends today") << "V1" << 0 << "";
        QTest::newRow("cash card") << "C1" << 1000 << "";
    }
    void windowReadsCards()
    {
        QFETCH(QString, card);
        QFETCH(int, endInDays);
        QFETCH(QString, message);
        if (endInDays != 1000)
            db::execute("update Vip_Cardinfo set EndDt = :d where card_id = :c",
                        {{"d", db::dateText(db::serverNow().date().addDays(endInDays))}, {"c", card}});
        auto w = open<TfrmVip_CZ>("TfrmVip_CZ");
        qrtest::ScriptedAnswerer a;
        readCard(w.get(), card);
        QCOMPARE(a.texts(), message.isEmpty() ? QStringList{} : QStringList{message});
        QCOMPARE(w->Panel->Edt_cardid->text(), message.isEmpty() ? card : QString());
        QCOMPARE(w->operTime().isEmpty(), !message.isEmpty());
    }

    // A card number typed in a Chinese input mode is the card it stands for.
    void windowReadsAFullWidthCard()
    {
        auto w = open<TfrmVip_CZ>("TfrmVip_CZ");
        qrtest::ScriptedAnswerer a;
        readCard(w.get(), QStringLiteral("Ｖ１"));
        QCOMPARE(a.texts(), QStringList{});
        QCOMPARE(w->Edt_kah->text(), QString("V1"));
        QCOMPARE(w->Panel->Edt_cardid->text(), QString("V1"));
    }

    // The card the box shows is the card credited: a number typed over a card read (without
    // Enter) takes that card off the panel, and 充值 reads the number again, or refuses.
    void windowCreditsTheCardShown_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("said");
        QTest::addColumn<QString>("v1");
        QTest::addColumn<QString>("c1");
        QTest::newRow("another card") << "C1" << QStringList{"充值成功！"} << "50" << "150";
        QTest::newRow("a lost card") << "V2" << QStringList{"卡不存在或者已失效！"} << "50" << "50";
        QTest::newRow("the same card typed again") << "V1" << QStringList{"充值成功！"} << "150" << "50";
        QTest::newRow("emptied") << "" << QStringList{"请输入卡号"} << "50" << "50";
    }
    void windowCreditsTheCardShown()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, said);
        QFETCH(QString, v1);
        QFETCH(QString, c1);
        auto w = open<TfrmVip_CZ>("TfrmVip_CZ");
        qrtest::ScriptedAnswerer a;
        readCard(w.get(), "V1");
        fillRecharge(w.get(), "01", "100", "", "S01");
        qrtest::retype(w->Edt_kah, typed);
        if (typed.isEmpty()) QTest::keyClick(w->Edt_kah, Qt::Key_Backspace);
        if (!typed.isEmpty()) QVERIFY(w->Panel->Edt_cardid->text().isEmpty());
        a.clear();
        qrtest::clickTool(w.get(), "SpeedButtonAdd");
        // A recharge done also says whether a receipt was printed.
        if (said == QStringList{"充值成功！"}) QCOMPARE(a.lastText(), said.last());
        else QCOMPARE(a.texts(), said);
        QCOMPARE(balance("V1"), Fixed::fromString(v1));
        QCOMPARE(balance("C1"), Fixed::fromString(c1));
        QCOMPARE(rows("select count(*) from Vip_Cz"), said == QStringList{"充值成功！"} ? 1 : 0);
    }

    // A card refused after another was shown leaves nothing to recharge.
    void windowRefusedReadDropsTheCardShown()
    {
        auto w = open<TfrmVip_CZ>("TfrmVip_CZ");
        qrtest::ScriptedAnswerer a;
        readCard(w.get(), "V1");
        fillRecharge(w.get(), "01", "100", "", "S01");
        readCard(w.get(), "V2");
        QVERIFY(w->Panel->Edt_cardid->text().isEmpty());
        QCOMPARE(w->DBGridEh1->rowCount(), 0);
        qrtest::clickTool(w.get(), "SpeedButtonAdd");
        QCOMPARE(a.texts(), (QStringList{"卡不存在或者已失效！", "请输入卡号"}));
        QCOMPARE(rows("select count(*) from Vip_Cz"), 0);
    }

    // The recharge site starts as the operator's one site; with several, or for Admin, empty.
    void windowPresetsTheOperatorsSite_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("site");
        QTest::newRow("one site") << "E1" << "S01";
        QTest::newRow("two sites") << "E2" << "";
        QTest::newRow("Admin") << "Admin" << "";
    }
    void windowPresetsTheOperatorsSite()
    {
        QFETCH(QString, op);
        QFETCH(QString, site);
        db::execute("insert into Oper_Counter(Emp_Code, CounterNO, Syscode) values('E1','S01','1'),('E2','S01','1'),"
                    "('E2','S02','1')");
        qrtest::loginAs(op);
        auto w = std::make_unique<TfrmVip_CZ>();     // its rights are not the point here
        QCOMPARE(w->EdtDept_no->text(), site);
        QCOMPARE(w->EdtDept_name->text(), site.isEmpty() ? QString() : QString("一店"));
        QCOMPARE(w->Panel->Edt_man->text(), op);
    }

    // "打印" reprints the chosen history row; without a card shown it does nothing.
    void windowReprintsAHistoryRow()
    {
        const QString pdf = QDir(qrtest::programDir()).filePath("reprint.pdf");
        writeTicketSettings("1", pdf);
        QVERIFY(rc::save(recharge("V1", "30", "3")).outcome == rc::Outcome::Done);
        QVERIFY(rc::save(recharge("V1", "40", "")).outcome == rc::Outcome::Done);
        auto w = open<TfrmVip_CZ>("TfrmVip_CZ");
        qrtest::ScriptedAnswerer a;
        qrtest::clickTool(w.get(), "ToolButton2");
        QVERIFY(!QFileInfo::exists(pdf));
        readCard(w.get(), "V1");
        QCOMPARE(w->DBGridEh1->rowCount(), 2);
        QCOMPARE(Fixed::fromVariant(w->DBGridEh1->value(0, "Add_je")), Fixed(40));     // newest first
        w->DBGridEh1->setCurrentRow(1);
        qrtest::clickTool(w.get(), "ToolButton2");
        QVERIFY(a.texts().isEmpty());
        QVERIFY(QFileInfo(pdf).size() > 0);
    }

    // ---- the statistics window ---------------------------------------------------------------

    // One day, in detail and summed; the detail columns go with the summary.
    void statisticsWindow()
    {
        seedRecharges();
        auto w = open<TfrmVip_CzTJ>("TfrmVip_CzTJ");
        qrtest::ScriptedAnswerer a;
        w->DTPBegin->setDate(QDate(2026, 3, 2));
        w->DTPEnd->setDate(QDate(2026, 3, 2));
        qrtest::clickTool(w.get(), "BtnQuery");
        ResultGrid* g = w->grid();
        QCOMPARE(g->rowCount(), 3);
        QVERIFY(g->isColumnVisible(g->columnOf("OperTime")));
        QCOMPARE(Fixed::fromVariant(g->footerValue(g->columnOf("Add_je"))), Fixed(280));
        shot(w.get(), "TfrmVip_CzTJ");

        w->CheckBox1->setChecked(false);
        qrtest::typeKeysInto(w->Edt_payno, "01");
        QCOMPARE(w->Edt_payna->text(), QString("现金"));
        qrtest::clickTool(w.get(), "BtnQuery");
        QCOMPARE(g->rowCount(), 1);
        QCOMPARE(db::text(g->value(0, "card_id")), QString("V1"));
        for (const char* f : {"OperTime", "man_na", "mandate", "OperCountername"})
            QVERIFY2(!g->isColumnVisible(g->columnOf(f)), f);

        // 清空 keeps the choice of detail.
        qrtest::clickTool(w.get(), "BtnClear");
        QVERIFY(w->Edt_payno->text().isEmpty() && w->DTPBegin->date() == w->DTPBegin->minimumDate());
        QVERIFY(!w->CheckBox1->isChecked());
        qrtest::clickTool(w.get(), "BtnQuery");
        QCOMPARE(g->rowCount(), 4);
        QVERIFY(a.texts().isEmpty());
    }

    // With the start criteria the list sums what the recharges hold, and the summary gives the
    // same totals; under 卡号 the count of the rows of either list.
    void statisticsTotals()
    {
        seedRecharges();
        db::execute("insert into Vip_Cz(lsh, Card_id, cd_no, OperTime, Pay_no, Pay_na, Add_je, ZSje, man_na, mandate, "
                    "flag) values('CZ6', 'V1', '101', '2026-03-03', '01', '现金', 9.99, 0.01, '系统管理员', "
                    "'2026-03-03 10:00:00', '1')");
        const auto direct = [](const char* column) {
            return Fixed::fromVariant(db::scalar(QStringLiteral("select sum(%1) from Vip_Cz").arg(column)));
        };
        auto w = open<TfrmVip_CzTJ>("TfrmVip_CzTJ");
        qrtest::ScriptedAnswerer a;
        ResultGrid* g = w->grid();
        QVERIFY(w->CheckBox1->isChecked());
        struct Want {
            int rows;
            bool detail;
        };
        for (const Want want : {Want{6, true}, Want{4, false}}) {
            if (w->CheckBox1->isChecked() != want.detail)
                QTest::mouseClick(w->CheckBox1, Qt::LeftButton, {}, QPoint(5, w->CheckBox1->height() / 2));
            qrtest::clickTool(w.get(), "BtnQuery");
            QCOMPARE(g->rowCount(), want.rows);
            QCOMPARE(Fixed::fromVariant(g->footerValue(g->columnOf("Add_je"))), direct("Add_je"));
            QCOMPARE(Fixed::fromVariant(g->footerValue(g->columnOf("ZSje"))), direct("ZSje"));
            QCOMPARE(g->footerText(g->columnOf("card_id")), QStringLiteral("记录数:%1").arg(want.rows));
            QCOMPARE(g->isColumnVisible(g->columnOf("mandate")), want.detail);
        }
        // C1 first; then V1 in cash: 100 + 200 + 9.99 and 10 + 0.01.
        QCOMPARE(qrtest::columnTexts(g, "card_id"), (QStringList{"C1", "V1", "V1", "V11"}));
        QCOMPARE(Fixed::fromVariant(g->value(1, "Add_je")), Fixed::fromString("309.99"));
        QCOMPARE(Fixed::fromVariant(g->value(1, "ZSje")), Fixed::fromString("10.01"));
        QVERIFY(a.texts().isEmpty());
    }

    // The frame as this window has it: its status line, 主表导出 under 导出 writing what the grid
    // shows with the card numbers as text, and 保存 and 载入 that keep nothing.
    void statisticsExport()
    {
        seedRecharges();
        auto w = open<TfrmVip_CzTJ>("TfrmVip_CzTJ");
        qrtest::ScriptedAnswerer a;
        QCOMPARE(w->findChild<QLabel*>("StatusBar1")->text(),
                 QStringLiteral("  卡号回车 可显示 \"卡会员 - 历史充值记录\" "));
        for (const char* b : {"Sbtn_Save", "Sbtn_Load"}) QVERIFY(!w->findChild<QToolButton*>(b)->isEnabled());
        w->CheckBox1->setChecked(false);
        qrtest::clickTool(w.get(), "BtnQuery");
        const QString path = qrtest::programDir() + "/recharges.xlsx";
        office::setOpenHook([](const QString&) { return true; });
        a.files << path;
        QVERIFY(w->N1 && w->N1->isEnabled());
        w->N1->trigger();
        office::setOpenHook({});
        office::XlsxBook book;
        QVERIFY(office::readXlsx(path, book));
        QStringList cells;
        for (int r = 0; r < book.sheets[0].rowCount; ++r)
            for (int c = 0; c < book.sheets[0].columnCount; ++c) cells << book.sheets[0].text(r, c);
        QVERIFY2(cells.contains(QStringLiteral("充值金额")) && cells.contains("V11"), qPrintable(cells.join(',')));
        QVERIFY(!cells.contains(QStringLiteral("操作员")));
    }

    // The card's site limits by the operator's sites too: one of his gives its cards' recharges,
    // another gives none; without a site every recharge counts.
    void statisticsSiteScope_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<int>("rows");
        QTest::newRow("none") << "" << 5;
        QTest::newRow("his own") << "S01" << 4;
        QTest::newRow("not his") << "S02" << 0;
    }
    void statisticsSiteScope()
    {
        QFETCH(QString, site);
        QFETCH(int, rows);
        seedRecharges();
        db::execute("insert into Operator(syscode, Emp_Code, SN) select '1', 'c1', SN from Modules "
                    "where Frm_ID = 'TfrmVip_CzTJ'");
        db::execute("insert into Oper_Counter(Emp_Code, CounterNO, Syscode) values('c1','S01','1')");
        qrtest::loginAs("c1");
        auto w = open<TfrmVip_CzTJ>("TfrmVip_CzTJ");
        qrtest::ScriptedAnswerer a;
        qrtest::typeKeysInto(w->Edt_counterno, site);
        QCOMPARE(w->Edt_countername->text().isEmpty(), site != "S01");
        qrtest::clickTool(w.get(), "BtnQuery");
        QCOMPARE(w->grid()->rowCount(), rows);
        QVERIFY(a.texts().isEmpty());
    }

    // Enter in the card number shows its member, whose cards then all count; Backspace lets go.
    void statisticsMemberByCard()
    {
        seedRecharges();
        auto w = open<TfrmVip_CzTJ>("TfrmVip_CzTJ");
        qrtest::ScriptedAnswerer a;
        QTest::keyClick(w->Edt_kh, Qt::Key_Return);
        qrtest::typeKeysInto(w->Edt_kh, "C1");
        QTest::keyClick(w->Edt_kh, Qt::Key_Return);
        QCOMPARE(a.texts(), (QStringList{"请输入正在使用卡号！", "卡不存在！"}));
        w->Edt_kh->clear();
        qrtest::typeKeysInto(w->Edt_kh, "V1");
        QTest::keyClick(w->Edt_kh, Qt::Key_Return);
        QCOMPARE(w->Edt_cdname->text(), QString("张三"));
        QCOMPARE(w->Edt_cdno->text(), QString("101"));
        qrtest::clickTool(w.get(), "BtnQuery");
        QCOMPARE(w->grid()->rowCount(), 3);     // V11 starts with V1 but is not the member's
        QTest::keyClick(w->Edt_kh, Qt::Key_Backspace);
        QVERIFY(w->Edt_cdno->text().isEmpty() && w->Edt_cdname->text().isEmpty());
        qrtest::clickTool(w.get(), "BtnQuery");
        QCOMPARE(w->grid()->rowCount(), 4);     // "V" now: V1 and V11
    }

    // A card picked with a double click brings its member from the chooser's row: the cash card
    // C1, which Enter refuses, keeps member 105 as V1 keeps 101, and the query lists the
    // member's recharges.
    void statisticsMemberOfAPickedCard_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("member");
        QTest::addColumn<QStringList>("recharges");
        QTest::newRow("cash card") << "C1" << "105" << QStringList{"C1|70"};
        QTest::newRow("member card") << "V1" << "101" << QStringList{"V1|100", "V1|200", "V1|50"};
    }
    void statisticsMemberOfAPickedCard()
    {
        QFETCH(QString, card);
        QFETCH(QString, member);
        QFETCH(QStringList, recharges);
        seedRecharges();
        auto w = open<TfrmVip_CzTJ>("TfrmVip_CzTJ");
        qrtest::ScriptedAnswerer a;
        a.dialogs << [&](QDialog* d) {
            auto* q = qobject_cast<TfrmVip_CardinfoQ*>(d);
            if (!q) return int(QDialog::Rejected);
            q->show();
            qrtest::typeKeysInto(q->Edt_code, card);
            ResultGrid* g = q->grid();
            for (int r = 0; r < g->rowCount(); ++r)
                if (db::text(g->value(r, "card_id")) == card) qrtest::doubleClick(g, g->model()->index(r, 1));
            return q->result();
        };
        QTest::mouseDClick(w->Edt_kh, Qt::LeftButton);
        QCOMPARE(w->Edt_kh->text(), card);
        QCOMPARE(w->Edt_cdno->text(), member);
        QCOMPARE(w->Edt_cdname->text(), QStringLiteral("张三"));
        qrtest::clickTool(w.get(), "BtnQuery");
        QStringList got;
        for (int r = 0; r < w->grid()->rowCount(); ++r)
            got << db::text(w->grid()->value(r, "card_id")) + "|" + Fixed::fromVariant(w->grid()->value(r, "Add_je")).format("0");
        got.sort();
        QCOMPARE(got, recharges);
        QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join('|')));
    }

    // Characters typed in the card chooser's list go to 编 码 and narrow the list as typing
    // there does; Backspace takes the last one back; Enter picks the current card.
    void cardChooserTypingNarrows()
    {
        seedRecharges();
        TfrmVip_CardinfoQ q;
        q.ChooseMode = QStringLiteral("all");
        const auto listed = [&] {
            QStringList ids = qrtest::columnTexts(q.grid(), "card_id");
            ids.sort();
            return ids;
        };
        qrtest::runModal(&q, [&] {
            QCOMPARE(q.grid()->rowCount(), 0);
            QTest::keyClicks(q.grid(), "v1");
            QCOMPARE(q.Edt_code->text(), QString("v1"));
            QCOMPARE(listed(), (QStringList{"V1", "V11"}));
            QTest::keyClicks(q.grid(), "1");
            QCOMPARE(listed(), QStringList{"V11"});
            QTest::keyClick(q.grid(), Qt::Key_Backspace);
            QCOMPARE(listed(), (QStringList{"V1", "V11"}));
            QTest::keyClick(q.grid(), Qt::Key_Backspace);
            QTest::keyClick(q.grid(), Qt::Key_Backspace);
            QTest::keyClicks(q.grid(), "C");
            QCOMPARE(listed(), QStringList{"C1"});
            QTest::keyClick(q.grid(), Qt::Key_Return);
        });
        QVERIFY(q.Picked);
        QCOMPARE(q.Edit1->text(), QString("C1"));
        QCOMPARE(q.Edit2->text(), QString("105"));
    }
};

QR_TEST_MAIN(TestRecharge)
#include "tst_recharge.moc"
