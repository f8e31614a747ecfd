/*
 * Calls the functions for making, issuing, blocking, replacing, deleting and finding cards
 * directly, without windows, and checks both the returned message and the rows written. Forms are
 * filled with text as an operator would type it. make() returns either a record number or a
 * refusal, act() a result with a flag and a message, and issue(), update(), replace() and remove()
 * an optional refusal, so a leading "!" there means success. Each test begins with the seeded
 * categories and no cards; makeCard() then puts a card straight into the status a test needs,
 * without going through make() and issue().
 */
#include "tests/common/TestHarness.h"
#include "tests/common/Shop.h"
#include "tests/common/WindowDriver.h"
#include "vip/VipCards.h"
#include "vip/VipLb.h"
#include "core/CardPassword.h"
#include "core/Session.h"
#include "db/procedures/Numbering.h"
#include "db/procedures/VipCards.h"

namespace cards = vip::cards;
using proc::CardAction;

namespace {

// Category G1 "金卡" (12 months) and G2 "银卡"; G3 is named "金卡" too but asks more points.
void seedCategories()
{
    // G1 and G3 share name, discount and months and differ only in the starting points, which
    // lostUnblockedReplaced() uses to show that an equal name doesn't make two grades the same. G2
    // with 0 months serves the cards that never expire.
    qrtest::Shop()
        .cardCategory({.lb = "G1", .name = "金卡", .discount = Fixed(95), .beginJf = Fixed(), .months = 12})
        .cardCategory({.lb = "G2", .name = "银卡", .discount = Fixed(98), .beginJf = Fixed(), .months = 0})
        .cardCategory({.lb = "G3", .name = "金卡", .discount = Fixed(95), .beginJf = Fixed(500), .months = 12})
        .site({.code = "S01", .name = "一店"});
}

// The length is that of the whole card number including the prefix: "VIP" with length 8 leaves
// five digits, so serial 1 becomes VIP00001. All values are passed as text because the checks on
// bad input are part of what is tested.
cards::MakeForm batch(const QString& prefix, const QString& length, const QString& first, const QString& last)
{
    return {.batch = true, .lb = "G1", .prefix = prefix, .length = length, .first = first, .last = last};
}

// The status moves through digits the tests below rely on: 0 made, 1 placed at a shop, 2 issued, 3
// lost, 4 stopped and 5 replaced.
QString statusOf(const QString& card)
{
    return db::text(db::scalar("select static from Vip_Cardinfo where card_id = :c", {{"c", card}}));
}

int count(const QString& sql) { return db::scalar(sql).toInt(); }

// Inserts a VIP card with only number, category, kind and status. Holder, shop, password and
// balance stay unset, so a test that needs them has to issue the card or update the row.
void makeCard(const QString& id, const QString& status, const QString& lb = "G1")
{
    db::execute("insert into Vip_Cardinfo(card_id, Lb, stype, static) values(:c, :lb, '1', :s)",
                {{"c", id}, {"lb", lb}, {"s", status}});
}

// A form that passes every check of issue(). Tests spoil one field at a time, so the refusal they
// get can only come from that field. The mobile number is a parameter because two cards can't
// share one.
cards::IssueForm holder(const QString& card, const QString& tel)
{
    return {.cardId = card, .kind = "1", .siteName = "一店", .site = "S01", .cdName = "张三", .tel = tel,
            .birthday = "1990-05-01", .beginDt = "2026-12-12", .endDt = "2027-12-12", .months = 12};
}

}

// Slots ending in _data fill the table for the test of the same name, and init() runs before each
// row of it.
class TestVipCards : public QObject {
    Q_OBJECT
private slots:
    // Nothing carries over between tests, so counts over the whole card table can be compared with
    // exact numbers.
    void init()
    {
        qrtest::freshDatabaseAsAdmin();
        seedCategories();
    }

    // A batch VIP00001-VIP00003 in one go; its first card is shown afterwards; an overlapping
    // batch writes nothing at all.
    void batchIsAllOrNothing()
    {
        // Serials 1 to 3 fill the five digits behind the prefix and make VIP00001, VIP00002 and
        // VIP00003.
        const auto made = cards::make(batch("VIP", "8", "1", "3"));
        QVERIFY(std::holds_alternative<int>(made));
        // The returned number is the ord of the first card of the batch, which byOrd() turns back
        // into its record.
        QCOMPARE(db::text(cards::byOrd(std::get<int>(made)).value("card_id")), QString("VIP00001"));
        // The discount of 95 isn't in the form; it comes from category G1.
        QCOMPARE(count("select count(*) from Vip_Cardinfo where static = '0' and Discount = 95 and Lb = 'G1'"), 3);
        QVERIFY(db::exists("select 1 from Vip_Cardinfo where card_id = 'VIP00003' and initje = 0 and state = '0'"));

        // Serials 3 to 6 collide only at VIP00003. The other three numbers are free and must still
        // not be written, so the count stays at 3.
        const auto again = cards::make(batch("VIP", "8", "3", "6"));
        QVERIFY(std::holds_alternative<core::Refusal>(again));
        QCOMPARE(std::get<core::Refusal>(again).message, QString("批量制单中存在编码重复，不能存盘！"));
        QCOMPARE(count("select count(*) from Vip_Cardinfo"), 3);
    }

    // The last serial an int holds ends the batch: the range is made serial by serial.
    void batchEndsAtTheLargestSerial()
    {
        // 2147483647 is the largest 32-bit int, so a counter stepped past the last serial would
        // overflow. The prefix and ten digits fill the length of 11 exactly.
        const auto made = cards::make(batch("U", "11", "2147483645", "2147483647"));
        QVERIFY(std::holds_alternative<int>(made));
        QCOMPARE(qrtest::rowsText("select card_id from Vip_Cardinfo order by card_id"),
                 (QStringList{"U2147483645", "U2147483646", "U2147483647"}));
    }

    void batchNumbersChecked_data()
    {
        QTest::addColumn<QString>("length");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("message");
        QTest::newRow("no length") << "" << "1" << "3" << "卡位数为空，不能存盘！";
        // Length 5 minus the three characters of the prefix leaves two digits, too few for 123.
        QTest::newRow("first too wide") << "5" << "123" << "124" << "起始编号数超出，不能存盘！";
        QTest::newRow("last too wide") << "5" << "1" << "123" << "终止编号数超出，不能存盘！";
        QTest::newRow("backwards") << "8" << "5" << "3" << "终止编号不能小于起始编号！";
        // This serial is also too wide for the eight digits left, so the expected message shows
        // that the int range is checked before the width.
        QTest::newRow("last beyond an int") << "11" << "1" << "2147483648" << "终止编号不能大于2147483647，不能存盘！";
        // The first serial is out of range, too wide and larger than the last one. The range is
        // what gets reported.
        QTest::newRow("first beyond an int") << "12" << "9999999999" << "1" << "起始编号不能大于2147483647，不能存盘！";
        QTest::newRow("length beyond an int") << "99999999999" << "1" << "2" << "卡位数不能大于2147483647，不能存盘！";
        // 31 is the first length above the limit of 30 characters for a card number.
        QTest::newRow("length beyond the card number") << "31" << "1" << "2" << "卡位数不能大于30，不能存盘！";
    }
    void batchNumbersChecked()
    {
        QFETCH(QString, length);
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, message);
        const auto made = cards::make(batch("VIP", length, first, last));
        QVERIFY(std::holds_alternative<core::Refusal>(made));
        QCOMPARE(std::get<core::Refusal>(made).message, message);
        // Each refusal has to come before the first insert.
        QCOMPARE(count("select count(*) from Vip_Cardinfo"), 0);
    }

    // A cash card keeps its typed amount and state "1"; a VIP card never has one.
    void singleCardKinds()
    {
        cards::make({.cardId = "C1", .lb = "G1", .kind = "3", .amount = "50.5"});
        // The typed 50 is dropped for a VIP card and the row holds 0, without a refusal.
        cards::make({.cardId = "V1", .lb = "G1", .kind = "1", .amount = "50"});
        QVERIFY(db::exists("select 1 from Vip_Cardinfo where card_id = 'C1' and initje = 50.5 and state = '1' and stype = '3'"));
        QVERIFY(db::exists("select 1 from Vip_Cardinfo where card_id = 'V1' and initje = 0 and state = '0'"));
        // Card numbers are compared without regard to case, so "c1" counts as a duplicate of "C1".
        const auto dup = cards::make({.cardId = "c1", .lb = "G1"});
        QCOMPARE(std::get<core::Refusal>(dup).message, QString("编码重复，不能存盘！"));
    }

    // An edit changes category and amount but never the number.
    void editKeepsTheNumber()
    {
        // std::get throws if make() returned a refusal, so the test can't go on with a record that
        // wasn't made.
        const int ord = std::get<int>(cards::make({.cardId = "C1", .lb = "G1", .kind = "2", .amount = "10"}));
        // The form carries a different card number, which is ignored: the row is found by ord and
        // keeps C1 while category and amount change.
        QVERIFY(!cards::update(ord, {.cardId = "OTHER", .lb = "G2", .kind = "2", .amount = "20"}, "VIP制卡"));
        QVERIFY(db::exists("select 1 from Vip_Cardinfo where ord = :o and card_id = 'C1' and Lb = 'G2' and initje = 20",
                           {{"o", ord}}));
        // The sum over both numbers asks for exactly one log row and leaves open which of the two
        // numbers it names.
        QCOMPARE(qrtest::logRows("修改", "VIP制卡", "OTHER") + qrtest::logRows("修改", "VIP制卡", "C1"), 1);
    }

    // Issue with holder and password; the chooser finds the card by a part of its mobile number.
    void issueAndFindByMobile()
    {
        cards::make(batch("VIP", "8", "1", "3"));
        // A VIP card is made with an initial amount of 0. Setting 30 here makes it visible that
        // the issue copies this amount into the balance.
        db::execute("update Vip_Cardinfo set initje = 30 where card_id = 'VIP00002'");
        cards::IssueForm f = holder("VIP00002", "13812345678");
        f.withPassword = true;
        f.pwd1 = f.pwd2 = "2468";
        QVERIFY(!cards::issue(f));
        const QSqlRecord c = db::records("select * from Vip_Cardinfo where card_id = 'VIP00002'").value(0);
        QCOMPARE(db::text(c.value("static")), QString("2"));
        QCOMPARE(Fixed::fromVariant(c.value("Cardvalue")), Fixed(30));
        QCOMPARE(db::text(c.value("counterno")), QString("S01"));
        QVERIFY(!db::text(c.value("cd_no")).isEmpty());
        QCOMPARE(db::text(c.value("Pwdflag")), QString("1"));
        // The password must not be readable in the column it is stored in; the checks below go
        // through check() instead of comparing the column.
        QVERIFY(!db::text(c.value("Card_pwd")).contains("2468"));
        QVERIFY(core::cardpwd::check("VIP00002", "2468"));
        QVERIFY(!core::cardpwd::check("VIP00002", "2469"));
        // A card without a password passes with an empty entry, whereas an unknown card fails with
        // the same entry.
        QVERIFY(core::cardpwd::check("VIP00001", ""));     // no password asked
        QVERIFY(!core::cardpwd::check("NOCARD", ""));

        // "3812" stands in the middle of 13812345678, so the filter finds any part of the number
        // and not only its beginning.
        const db::Stmt s = cards::chooserList({.tel = "3812"});
        const QList<QSqlRecord> found = db::records(s.sql, s.params);
        QCOMPARE(found.size(), 1);
        QCOMPARE(db::text(found[0].value("card_id")), QString("VIP00002"));
        // % and _ typed into the filter are characters, not wildcards: no mobile number holds them.
        for (const QString& typed : {QString("%"), QString("_"), QString("3_12")}) {
            // Taken as a pattern, "3_12" would match the "3812" of the issued card, so an empty
            // result proves that the underscore is treated literally.
            const db::Stmt w = cards::chooserList({.tel = typed});
            QVERIFY2(db::records(w.sql, w.params).isEmpty(), qPrintable(typed));
        }
        // Issued only: the same number again is refused and changes nothing.
        QCOMPARE(cards::issue(holder("VIP00002", "139"))->message, QString("卡不存在 或者 已开卡！"));
        // The card itself could be issued, so only the mobile number held by VIP00002 stands in
        // the way.
        QCOMPARE(cards::issue(holder("VIP00001", "13812345678"))->message, QString("手机号已重复！"));
    }

    // A date that is no date is refused with the name of its field.
    void issueNamesTheBadDate()
    {
        cards::make(batch("VIP", "8", "1", "3"));
        // The first value chooses the date to spoil, the second is the refusal expected for it.
        // The other two dates stay valid in each round.
        for (const auto& [field, message] : {std::pair{"birthday", "出生日期格式不正确！"}, std::pair{"begin", "发卡日期格式不正确！"},
                                             std::pair{"end", "有效日期格式不正确！"}}) {
            cards::IssueForm f = holder("VIP00002", "13812345678");
            // A reference to the chosen member, so the assignment below changes the form itself.
            QString& date = QString(field) == "birthday" ? f.birthday : QString(field) == "begin" ? f.beginDt : f.endDt;
            // The text has the right shape but names a day that February doesn't have, so checking
            // the pattern alone would let it through.
            date = "2026-02-30";
            QCOMPARE(cards::issue(f)->message, QString(message));
        }
        // After three refused attempts the card still has status 0 and could be issued.
        QVERIFY(db::exists("select 1 from Vip_Cardinfo where card_id = 'VIP00002' and static = '0'"));
    }

    // Data of an earlier issue (a balance) is never overwritten by the initial amount.
    void issueKeepsAnEarlierBalance()
    {
        // The balance of 55 differs from the initial amount of 10, so the result tells which of
        // the two the issue kept. In issueAndFindByMobile() there is no balance yet and the
        // initial amount is taken.
        db::execute("insert into Vip_Cardinfo(card_id, Lb, stype, static, initje, Cardvalue, mandate) "
                    "values('OLD', 'G1', '1', '1', 10, 55, '2025-01-01 10:00:00')");
        QVERIFY(!cards::issue(holder("OLD", "137")));
        QCOMPARE(Fixed::fromVariant(db::scalar("select Cardvalue from Vip_Cardinfo where card_id = 'OLD'")), Fixed(55));
    }

    // A card placed at one shop and issued at another keeps the shop it was placed at; one
    // without a shop takes the issuing one.
    void issueKeepsThePlacedShop()
    {
        // P1 already belongs to S09 while the form names S01; P2 has no shop. The same form values
        // therefore lead to two different results.
        db::execute("insert into Vip_Cardinfo(card_id, Lb, stype, static, counterno) values('P1', 'G1', '1', '1', 'S09')");
        makeCard("P2", "0");
        QVERIFY(!cards::issue(holder("P1", "131")));
        QVERIFY(!cards::issue(holder("P2", "132")));
        QCOMPARE(db::text(db::scalar("select counterno from Vip_Cardinfo where card_id = 'P1'")), QString("S09"));
        QCOMPARE(db::text(db::scalar("select counterno from Vip_Cardinfo where card_id = 'P2'")), QString("S01"));
        // Each issue gives its own member number.
        QCOMPARE(count("select count(distinct cd_no) from Vip_Cardinfo where cd_no is not null"), 2);
    }

    void issueRefusals_data()
    {
        // The first column is a key that issueRefusals() uses to pick the field to clear, or the
        // two passwords to make different; it isn't a column of the card table.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("message");
        QTest::newRow("no site") << "site" << "办卡地不为空！";
        QTest::newRow("no name") << "name" << "会员名称不为空！";
        QTest::newRow("no mobile") << "tel" << "手机不为空！";
        QTest::newRow("no birthday") << "birthday" << "生日日期不为空！";
        QTest::newRow("no end") << "end" << "有效日期不为空！";
        QTest::newRow("passwords differ") << "pwd" << "密码不一致！";
    }
    void issueRefusals()
    {
        QFETCH(QString, field);
        QFETCH(QString, message);
        makeCard("K1", "0");
        cards::IssueForm f = holder("K1", "135");
        if (field == "site") f.siteName.clear();
        if (field == "name") f.cdName.clear();
        if (field == "tel") f.tel.clear();
        if (field == "birthday") f.birthday.clear();
        if (field == "end") f.endDt.clear();
        // Password entries are compared only as part of a form that asks for a password, so the
        // flag is set along with the two different values.
        if (field == "pwd") {
            f.withPassword = true;
            f.pwd1 = "1";
            f.pwd2 = "2";
        }
        QCOMPARE(cards::issue(f)->message, message);
        // A refused issue leaves the card in the made status.
        QCOMPARE(statusOf("K1"), QString("0"));
    }

    // A category of 0 months gives a card without a last day: it never expires.
    void zeroMonthsNeverExpire()
    {
        makeCard("K2", "0", "G2");
        cards::IssueForm f = holder("K2", "136");
        // An empty last day is refused for the twelve months in holder(), as the "no end" row
        // shows. With 0 months it is allowed and stored as NULL.
        f.endDt.clear();
        f.months = 0;
        QVERIFY(!cards::issue(f));
        QVERIFY(db::scalar("select EndDt from Vip_Cardinfo where card_id = 'K2'").isNull());
        const auto c = cards::active("K2");
        // The card is tested for presence before it is dereferenced, since active() may find none.
        QVERIFY(c && !cards::expired(*c));
        // With a past date in the same card expired() turns true, so the false result above comes
        // from the missing date.
        db::execute("update Vip_Cardinfo set EndDt = '2000-01-01' where card_id = 'K2'");
        QVERIFY(cards::expired(*cards::active("K2")));
    }

    // Each action from each status: only the status it expects lets it change the card and
    // write one log row; otherwise nothing at all is written.
    void actionFromStatus_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");     // empty: refused
        // Each rule names the single status an action starts from and the one it leads to; lose
        // and unblock are opposites, as are stop and enable.
        const struct { CardAction a; const char* name; const char* from; const char* to; } rules[] = {
            {CardAction::Lose, "lose", "2", "3"}, {CardAction::Stop, "stop", "2", "4"},
            {CardAction::Unblock, "unblock", "3", "2"}, {CardAction::Enable, "enable", "4", "2"}};
        // Four actions times six statuses give 24 rows, of which four are allowed. "lose from 2"
        // expects 3, while "lose from 4" gets an empty string and so expects a refusal.
        for (const auto& r : rules)
            for (const char* s : {"0", "1", "2", "3", "4", "5"})
                QTest::addRow("%s from %s", r.name, s)
                    << int(r.a) << QString(s) << (QString(s) == r.from ? QString(r.to) : QString());
    }
    void actionFromStatus()
    {
        QFETCH(int, action);
        QFETCH(QString, before);
        QFETCH(QString, after);
        makeCard("A1", before);
        const cards::ActionResult r =
            cards::act(CardAction(action), "A1", "7", "S01", "一店", "2026-12-12");
        // An empty expected status means refused, so the flag, the card and the log are checked by
        // the same lines for both outcomes.
        QCOMPARE(r.done, !after.isEmpty());
        QCOMPARE(statusOf("A1"), after.isEmpty() ? before : after);
        QCOMPARE(count("select count(*) from Vip_cardinfoLog"), after.isEmpty() ? 0 : 1);
        if (after.isEmpty()) {
            QCOMPARE(r.message, QString("该卡状态已被改变，未做任何操作，请重新读卡！"));
            return;
        }
        // The message is built from the action's name in the rule table, so renaming an action
        // there needs no change here.
        QCOMPARE(r.message, proc::cardActionRule(CardAction(action)).name + " 成功！");
        const QSqlRecord log = db::records("select * from Vip_cardinfoLog").value(0);
        // The log keeps the status the card has after the action, not the one it had before.
        QCOMPARE(db::text(log.value("OperStype")), after);
        QCOMPARE(db::text(log.value("OperCounterno")), QString("S01"));
        QCOMPARE(db::toDate(log.value("OperTime")), QDate(2026, 12, 12));
        QCOMPARE(db::text(log.value("man")), QString("Admin"));
    }

    // Two log rows never share a number.
    void logNumbersDiffer()
    {
        // The card starts as issued so that losing it and unblocking it can both succeed, each
        // leaving one log row.
        makeCard("A1", "2");
        QVERIFY(cards::act(CardAction::Lose, "A1", "", "", "", "2026-12-12").done);
        QVERIFY(cards::act(CardAction::Unblock, "A1", "", "", "", "2026-12-12").done);
        QCOMPARE(count("select count(distinct lsh) from Vip_cardinfoLog"), 2);
        // Without a site the log row names none.
        QCOMPARE(count("select count(*) from Vip_cardinfoLog where OperCounterno = '' and OperCountername = ''"), 2);
    }

    // Lost, unblocked, lost again and replaced: the member, money, points and history go to
    // the new number; the old card is left at status 5 with nothing.
    void lostUnblockedReplaced()
    {
        makeCard("OLD1", "0");
        cards::IssueForm f = holder("OLD1", "13900000001");
        f.withPassword = true;
        f.pwd1 = f.pwd2 = "135";
        QVERIFY(!cards::issue(f));
        // Each amount gets a different value, so a mix-up between columns would show after the
        // move. BeginDt is set to NULL to check that an empty date arrives empty on the new card.
        db::execute("update Vip_Cardinfo set Cardvalue = 120.5, TotalJF = 300, ReturnJF = 100, SJjf = 200, InitJF = 5, "
                    "BeginDt = NULL where card_id = 'OLD1'");
        // One row in each of three tables refers to the old number; all of them have to name the
        // new card after the replacement.
        db::execute("insert into Vip_Cz(lsh, Card_id, Add_je) values('CZ1', 'OLD1', 100)");
        db::execute("insert into vip_jzmt(lsh, Card_id) values('JZ1', 'OLD1')");
        db::execute("insert into vip_JFHGMT(lsh, Card_id) values('HG1', 'OLD1')");
        // The retail table is included only when it is known, so the test works with and without
        // it.
        const bool retail = proc::isKnownTable("mat_xchumt");   // the retail bills, once they exist
        if (retail) qrtest::referTo("mat_xchumt", "card_id", "OLD1");
        // Lost, unblocked and lost again leaves the card at status 3 with three log rows, and
        // those rows stay with the old number.
        QVERIFY(cards::act(CardAction::Lose, "OLD1", "", "", "", "2026-12-12").done);
        QVERIFY(cards::act(CardAction::Unblock, "OLD1", "", "", "", "2026-12-12").done);
        QVERIFY(cards::act(CardAction::Lose, "OLD1", "", "", "", "2026-12-12").done);
        // Both candidates have a status that could be issued. NEW3 is in G3, whose name equals
        // that of G1, so its refusal comes from the grade and not from the name.
        makeCard("NEW1", "1");
        makeCard("NEW3", "0", "G3");

        QCOMPARE(cards::replace("OLD1", "NEW3")->message, QString("非同等级卡无法补卡，请先输入！"));
        QCOMPARE(cards::replace("OLD1", "NOPE")->message, QString("卡号不存在或者已失效，请先输入！"));
        QCOMPARE(cards::replace("OLD1", "")->message, QString("新卡为空，请先输入！"));
        // After three refused replacements the old card is still lost and can be replaced by a
        // suitable one.
        QCOMPARE(statusOf("OLD1"), QString("3"));

        QVERIFY(!cards::replace("OLD1", "NEW1"));
        const QSqlRecord n = db::records("select * from Vip_Cardinfo where card_id = 'NEW1'").value(0);
        QCOMPARE(db::text(n.value("static")), QString("2"));
        // The new card remembers the number it replaced.
        QCOMPARE(db::text(n.value("lsCard_id")), QString("OLD1"));
        QCOMPARE(db::text(n.value("cd_name")), QString("张三"));
        QCOMPARE(db::text(n.value("tel")), QString("13900000001"));
        QCOMPARE(Fixed::fromVariant(n.value("Cardvalue")), Fixed::fromString("120.5"));
        QCOMPARE(Fixed::fromVariant(n.value("SJjf")), Fixed(200));
        QCOMPARE(Fixed::fromVariant(n.value("TotalJF")), Fixed(300));
        QVERIFY(n.value("BeginDt").isNull());
        QCOMPARE(db::toDate(n.value("EndDt")), QDate(2027, 12, 12));
        // The holder's password works under the new number and an empty entry doesn't, so the
        // replacement is no way around the password.
        QVERIFY(core::cardpwd::check("NEW1", "135"));
        QVERIFY(!core::cardpwd::check("NEW1", ""));
        for (const char* t : {"Vip_Cz", "vip_jzmt", "vip_JFHGMT"})
            QCOMPARE(db::scalar(QString("select Card_id from %1").arg(t)).toString(), QString("NEW1"));
        if (retail) QCOMPARE(db::scalar("select card_id from mat_xchumt").toString(), QString("NEW1"));

        const QSqlRecord o = db::records("select * from Vip_Cardinfo where card_id = 'OLD1'").value(0);
        QCOMPARE(db::text(o.value("static")), QString("5"));
        // Every amount is zero on the old card, so money and points aren't counted twice after
        // being moved.
        for (const char* c : {"Cardvalue", "TotalJF", "ReturnJF", "SJjf", "InitJF"})
            QVERIFY2(Fixed::fromVariant(o.value(c)).isZero(), c);
        // The old card keeps its status log; the history of money went to the new number.
        QCOMPARE(count("select count(*) from Vip_cardinfoLog where Card_id = 'OLD1'"), 3);
        // Replaced cards are never offered again.
        QVERIFY(!cards::blocked("OLD1"));
        // Status 5 is final for this purpose: the old card is reported as invalid before the new
        // one could be used again.
        QCOMPARE(cards::replace("OLD1", "NEW1")->message, QString("卡号不存在或者已失效，请先输入！"));
    }

    // A lost voucher or cash card is replaced by a made or placed card of its own kind and
    // grade, as a VIP card is; a card of another kind is no replacement for it.
    void lostVoucherAndCashCardsAreReplaced_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("voucher") << "2";
        QTest::newRow("cash card") << "3";
        QTest::newRow("VIP card") << "1";
    }
    void lostVoucherAndCashCardsAreReplaced()
    {
        QFETCH(QString, kind);
        // Picks a kind that differs from the one under test: a cash card for the VIP row, a VIP
        // card for the other two.
        const QString other = kind == "1" ? "3" : "1";
        // Puts all cards in category G1, so that kind and status are the only differences. Only
        // the issued card, status 2, gets the balance of 66.6.
        const auto card = [](const QString& id, const QString& k, const QString& status) {
            db::execute("insert into Vip_Cardinfo(card_id, Lb, stype, static, cd_no, cd_name, Cardvalue) "
                        "values(:c, 'G1', :k, :s, '101', '张三', :v)",
                        {{"c", id}, {"k", k}, {"s", status}, {"v", status == "2" ? 66.6 : 0.0}});
        };
        card("OLD", kind, "2");
        card("SAME", kind, "0");
        // OTHER has a status that would be accepted, which leaves the kind as the reason for its
        // refusal.
        card("OTHER", other, "1");
        QVERIFY(cards::act(CardAction::Lose, "OLD", "101", "", "", "2026-12-12").done);
        // The candidate check and replace() have to agree: SAME is accepted by both, OTHER by
        // neither.
        QVERIFY(cards::replacementCandidate("SAME", kind));
        QVERIFY(!cards::replacementCandidate("OTHER", kind));
        QCOMPARE(cards::replace("OLD", "OTHER")->message, QString("卡号不存在或者已失效，请先输入！"));
        QCOMPARE(statusOf("OLD"), QString("3"));
        QVERIFY(!cards::replace("OLD", "SAME"));
        QCOMPARE(statusOf("OLD"), QString("5"));
        QCOMPARE(statusOf("SAME"), QString("2"));
        // The new card starts with nothing, so the 66.6 found here was moved from the lost one.
        QCOMPARE(Fixed::fromVariant(db::scalar("select Cardvalue from Vip_Cardinfo where card_id = 'SAME'")),
                 Fixed::fromString("66.6"));
        QCOMPARE(db::text(db::scalar("select lsCard_id from Vip_Cardinfo where card_id = 'SAME'")), QString("OLD"));
    }

    // A card in use stays: issued, with balance or points, or named by any history.
    void deleteOnlyUnusedCards_data()
    {
        // Each setup is a statement run after the card D1 is made. The updates need no condition
        // because D1 is the only card.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("made") << "" << true;
        QTest::newRow("placed") << "update Vip_Cardinfo set static = '1'" << true;
        QTest::newRow("issued") << "update Vip_Cardinfo set static = '2'" << false;
        QTest::newRow("replaced") << "update Vip_Cardinfo set static = '5'" << false;
        // The card is still in the made status here, so the balance of 1 alone is enough to keep
        // it.
        QTest::newRow("balance") << "update Vip_Cardinfo set Cardvalue = 1" << false;
        QTest::newRow("points") << "update Vip_Cardinfo set SJjf = 1" << false;
        // One history row naming the card blocks the deletion even though the card has neither
        // balance nor points.
        QTest::newRow("recharge") << "insert into Vip_Cz(lsh, Card_id) values('X', 'D1')" << false;
        QTest::newRow("status log") << "insert into Vip_cardinfoLog(lsh, Card_id) values('X', 'D1')" << false;
        QTest::newRow("checkout bill") << "insert into vip_jzmt(lsh, Card_id) values('X', 'D1')" << false;
    }
    void deleteOnlyUnusedCards()
    {
        QFETCH(QString, setup);
        QFETCH(bool, allowed);
        makeCard("D1", "0");
        if (!setup.isEmpty()) db::execute(setup);
        const auto r = cards::remove("D1", "VIP制卡");
        QCOMPARE(!r.has_value(), allowed);
        QCOMPARE(count("select count(*) from Vip_Cardinfo"), allowed ? 0 : 1);
        // The log row is written only when the card was really deleted.
        QCOMPARE(qrtest::logRows("删除", "VIP制卡", "D1"), allowed ? 1 : 0);
    }

    // A category's numbers: discount 0 to 100, rates and upgrade points numbers, months whole.
    void categoryNumbers_data()
    {
        QTest::addColumn<QStringList>("values");   // zk, avgjf, avgje_jf, avgje_je, BeginJf, DTnum
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("avgje");
        QTest::addColumn<QStringList>("stored");
        // Empty fields get defaults: discount 100 and 0 elsewhere. The 100 for the points of the
        // rate is typed here, since that field may not be empty.
        QTest::newRow("defaults") << QStringList{"", "", "100", "", "", ""} << "" << "0"
                                  << QStringList{"100", "0", "100", "0", "0", "0"};
        // The rate is the amount per point: 3 for every 200 points gives 3 / 200 = 0.015.
        QTest::newRow("rate") << QStringList{"90", "1", "200", "3", "10", "12"} << "" << "0.015"
                              << QStringList{"90", "1", "200", "3", "10", "12"};
        // A typed 0 for the points can't be divided by. It is stored as 100 and the amount is set
        // to 0, so the rate is 0; an empty field is refused instead, as the next row shows.
        QTest::newRow("zero points") << QStringList{"", "1", "0", "5", "", ""} << "" << "0"
                                     << QStringList{"100", "1", "100", "0", "0", "0"};
        QTest::newRow("no points") << QStringList{"", "1", "", "1", "", ""} << "每多少积分 多少金额 不能为空,请输入积分"
                                   << "" << QStringList{};
        QTest::newRow("discount over") << QStringList{"101", "1", "100", "1", "", ""} << "折扣必须是0到100之间的数！" << ""
                                       << QStringList{};
        QTest::newRow("discount text") << QStringList{"九五", "1", "100", "1", "", ""} << "折扣必须是0到100之间的数！"
                                       << "" << QStringList{};
        QTest::newRow("negative rate") << QStringList{"", "-1", "100", "1", "", ""} << "请输入不小于0的数！" << ""
                                       << QStringList{};
        QTest::newRow("half month") << QStringList{"", "1", "100", "1", "", "1.5"} << "有效月数必须是不小于0的整数！"
                                    << "" << QStringList{};
    }
    void categoryNumbers()
    {
        QFETCH(QStringList, values);
        QFETCH(QString, refusal);
        QFETCH(QString, avgje);
        QFETCH(QStringList, stored);
        QStringList v{"L9", "普卡"};
        v << values << "";
        QString rate;
        const auto r = vip::lb::normalise(v, &rate);
        QCOMPARE(r ? r->message : QString(), refusal);
        // Refused values go no further, so the empty lists in those rows are never compared.
        if (r) return;
        QCOMPARE(rate, avgje);
        // normalise() changes the list in place; the six values starting at the discount are
        // compared with what should be stored.
        QCOMPARE(v.mid(vip::lb::Zk, 6), stored);
        const codetable::CodeTable table(vip::lb::desc());
        db::runInTransaction(vip::lb::saveStatements(table, core::EditState::Insert, v, rate));
        // Compared as numbers, so trailing zeros in the stored value make no difference.
        QCOMPARE(Fixed::fromVariant(db::scalar("select avgje from Vip_Lb where Lb = 'L9'")), Fixed::fromString(avgje));
        QCOMPARE(db::text(db::scalar("select ParentID from Vip_Lb where Lb = 'L9'")), QString());
    }

    void validUntil()
    {
        // The day is cut to the last one of the target month: 29 February 2028 plus 12 months ends
        // on 28 February 2029, as 2029 has no 29th.
        QCOMPARE(vip::lb::validUntil(QDate(2028, 2, 29), 12), QDate(2029, 2, 28));
        QCOMPARE(vip::lb::validUntil(QDate(2026, 1, 31), 1), QDate(2026, 2, 28));
        // 0 months give an invalid date, which stands for a card without a last day.
        QVERIFY(!vip::lb::validUntil(QDate(2026, 1, 31), 0).isValid());
    }

    // The find criteria: "to" keeps the cards made late on its day; every value bound.
    void findFilterBounds()
    {
        // F1 was made at 23:59 and F2 at midnight one minute later, so they lie on either side of
        // the end of 1 March.
        db::execute("insert into Vip_Cardinfo(card_id, Lb, stype, static, Crdate, Discount) values"
                    "('F1','G1','1','0','2026-03-01 23:59:00',90),('F2','G1','2','0','2026-03-02 00:00:00',80),"
                    "('X1','G2','1','0','2026-02-28 12:00:00',100)");
        const auto found = [](const cards::MakeFind& f) {
            const db::Stmt s = cards::madeFound(cards::makeFindFilter(f));
            QStringList out;
            for (const QSqlRecord& r : db::records(s.sql, s.params)) out << db::text(r.value("card_id"));
            return out;
        };
        // The whole of 1 March counts, so F1 is included, while F2 at 00:00 of the next day is
        // already outside.
        QCOMPARE(found({.to = QDate(2026, 3, 1)}), (QStringList{"F1", "X1"}));
        QCOMPARE(found({.from = QDate(2026, 3, 1), .to = QDate(2026, 3, 1)}), (QStringList{"F1"}));
        // The start of the number is matched without regard to case.
        QCOMPARE(found({.cardStart = "f"}), (QStringList{"F1", "F2"}));
        // The number range includes both ends: F2 and X1 are the limits and are both found.
        QCOMPARE(found({.first = "F2", .last = "X1"}), (QStringList{"F2", "X1"}));
        QCOMPARE(found({.zkLow = "85", .zkHigh = "95"}), (QStringList{"F1"}));
        QCOMPARE(found({.kind = 2}), (QStringList{"F2"}));
        QCOMPARE(found({.lb = "G2"}), (QStringList{"X1"}));
        // The text is compared as the beginning of a card number. No card starts that way, so
        // nothing is found, where a condition joined into the statement would have returned all
        // three.
        QCOMPARE(found({.cardStart = "' or 1=1 --"}), QStringList{});
    }

    // The site a card window starts with: the operator's one shop, none for several or for Admin.
    void operatorSitePreset()
    {
        // op1 has two shops but under different syscodes, so only S01 counts. op2 has two under
        // the same one, and Admin has exactly one and still gets none.
        db::execute("insert into Oper_Counter(syscode, Emp_Code, CounterNO) values('1','op1','S01'),('2','op1','S02'),"
                    "('1','op2','S01'),('1','op2','S03'),('1','Admin','S01')");
        // Admin is the operator logged in by init().
        QCOMPARE(cards::operatorSite(), QString());
        qrtest::loginAs("op1");
        QCOMPARE(cards::operatorSite(), QString("S01"));
        qrtest::loginAs("op2");
        QCOMPARE(cards::operatorSite(), QString());
    }

    // The chooser: issued cards only unless asked for lost and stopped ones too; never 0, 1, 5.
    void chooserStatuses()
    {
        // One card for each status, named after it, so the resulting list reads directly as the
        // statuses that were let through.
        for (const char* s : {"0", "1", "2", "3", "4", "5"}) makeCard(QString("S%1").arg(s), s);
        const auto listed = [](const QString& mode) {
            const db::Stmt s = cards::chooserList({.statusMode = mode});
            QStringList out;
            for (const QSqlRecord& r : db::records(s.sql, s.params)) out << db::text(r.value("card_id"));
            return out;
        };
        // No mode and mode "0" mean the same, issued cards only; mode "1" adds statuses 3 and 4.
        QCOMPARE(listed(""), (QStringList{"S2"}));
        QCOMPARE(listed("0"), (QStringList{"S2"}));
        QCOMPARE(listed("1"), (QStringList{"S2", "S3", "S4"}));
    }
};

QR_TEST_MAIN(TestVipCards)
#include "tst_vipcards.moc"
