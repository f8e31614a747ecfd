/*
 * Drives the pos::checkout functions directly, without a window, against a database filled by
 * seed. Small builders supply bills whose tenders and settlement are worked out beforehand, so the
 * tests can compare card balances, ledger rows and receipt text with fixed numbers. The usual path
 * is saveBill, which writes the new number into the bill's lsh, then auditBill with that lsh, then
 * unAuditBill or deleteBill. Where a refusal or a repeat must leave the data alone, a snapshot
 * taken earlier is compared with one taken afterwards.
 */
#include "../common/TestHarness.h"
#include "../common/Shop.h"
#include "core/Session.h"
#include "pos/CheckoutBill.h"
#include "pos/CheckoutEntry.h"
#include "pos/CheckoutReceipt.h"
#include <QSqlRecord>
#include <QTemporaryDir>
#include <atomic>

// The checkout bill of the service-item desk: tiles and discount, check, save, audit, un-audit
// and delete with what they leave on the member card and the on-account ledger, and its receipt.
namespace ck = pos::checkout;

namespace {

// Site S01 (all items offered, the operator's site) with items A (33), B (9.99, special price) and C (0.05); site
// S02 offers only its items with flag 1. Cards: V1 issued with 200.00 and 50 points, V2 lost.
void seed()
{
    // Prices with decimals are given as text, so no binary floating-point value stands between a
    // literal such as 9.99 and its Fixed.
    auto fx = [](const char* t) { return Fixed::fromString(t); };
    // The flags and sort numbers are chosen for siteTilesFromTheSite. S01 has mark 0, so its items
    // appear although their flag is 0; S02 has mark 1, so only its A does. B sorts first with 1,
    // while A and C share 2 and must fall back on their codes, giving B, A, C.
    qrtest::Shop()
        .site({.code = "S01", .name = "一店", .mark = 0})
        .site({.code = "S02", .name = "二店", .mark = 1})
        .serviceItem({.site = "S01", .code = "A", .name = "洗车", .gg = "小", .unit = "次", .price = Fixed(33), .sort = 2, .flag = 0})
        .serviceItem({.site = "S01", .code = "B", .name = "打蜡", .gg = "", .unit = "次", .price = fx("9.99"), .special = 1,
                      .sort = 1, .flag = 0})
        .serviceItem({.site = "S01", .code = "C", .name = "吸尘", .gg = "", .unit = "次", .price = fx("0.05"), .sort = 2,
                      .flag = 0})
        .serviceItem({.site = "S02", .code = "A", .name = "洗车", .gg = "", .unit = "次", .price = Fixed(30), .flag = 1})
        .serviceItem({.site = "S02", .code = "B", .name = "打蜡", .gg = "", .unit = "次", .price = Fixed(9), .flag = 0})
        .card({.cardId = "V1", .cdNo = "101", .cdName = "张三", .balance = Fixed(200), .points = Fixed(50), .site = "S01"})
        .card({.cardId = "V2", .status = "3", .cdNo = "102", .cdName = "李四", .balance = Fixed(200), .points = Fixed(50),
               .site = "S01"});
    // E1 is tied to S01 alone. That is why siteName gives nothing for S02 although the site
    // exists, and why an empty site passed to heldBills stands for S01's bills here.
    db::execute("insert into Oper_Counter(Emp_Code, CounterNO) values('E1','S01')");
    // Both the code and the name matter: audits record E1 as checkman, and auditNeedsAnAuditor
    // shows that an operator without a name is refused.
    core::setOperator(TCurrUser{.Emp_Code = "E1", .Emp_Name = "收银员"});
}

// Gives a line with no ord, so a save treats it as a new row. The amount is not passed in, since
// it follows from dj times num.
ck::Line line(const QString& code, const QString& name, Fixed dj, Fixed num)
{
    return ck::Line{.xmNo = code, .xmName = name, .unit = "次", .dj = dj, .num = num};
}

// Two 洗车 at 33 and one 打蜡 at 9.99: 75.99, paid in cash.
ck::Bill cashBill()
{
    // The fixed date keeps the bill's own day apart from the day of the audit; closedSiteDay
    // closes exactly this day and expects the audit to pass all the same.
    ck::Bill b{.orderdate = QDate(2026, 1, 15), .counterNo = "S01", .counterName = "一店", .man = "E1",
               .manName = "收银员"};
    b.lines = {line("A", "洗车", Fixed(33), Fixed(2)), line("B", "打蜡", Fixed::fromString("9.99"), Fixed(1))};
    // The lines come to 2 × 33 + 9.99 = 75.99, so 80 handed over gives 4.01 change. The paid
    // figure below is the cash kept, 80 − 4.01, not the cash handed over.
    b.tenders.cash = Fixed(80);
    b.settlement = pos::Settlement{.change = Fixed::fromString("4.01"), .paid = Fixed::fromString("75.99")};
    return b;
}

// The cash bill paid 60.00 from card V1, 2 points returned for 1.00, 7 points earned.
ck::Bill cardBill()
{
    ck::Bill b = cashBill();
    b.cardId = "V1";
    b.cdNo = "101";
    b.cdName = "张三";
    // These repeat the card's seeded 200.00 and 50 points as they stand before the bill. The
    // receipt test expects what is left after it: 200 − 60 = 140.00, and 50 − 2 + 7 = 55.00
    // points.
    b.kyje = Fixed(200);
    b.kyjf = Fixed(50);
    b.tenders = pos::Tenders{.cash = Fixed(20), .storedValue = Fixed(60), .pointsMoney = Fixed(1),
                             .pointsReturned = Fixed(2)};
    // The stored value and the returned points cover 61.00 of the 75.99, leaving 14.99 in cash; 20
    // handed over therefore gives 5.01 change. Changing a tender above means working out both of
    // these figures again.
    b.settlement = pos::Settlement{.change = Fixed::fromString("5.01"), .paid = Fixed::fromString("14.99")};
    b.xfjf = Fixed(7);
    return b;
}

// The cash bill put on account of customer K1.
ck::Bill onAccountBill()
{
    ck::Bill b = cashBill();
    b.tenders = pos::Tenders{.onAccount = Fixed::fromString("75.99")};
    // The change and paid amounts inherited from cashBill must be cleared, because the whole 75.99
    // goes on account and no cash is taken.
    b.settlement = {};
    b.gzNo = "K1";
    b.gzName = "挂账客户甲";
    // An earlier debt of 10 plus this bill's 75.99 makes the 85.99 below. Both figures live only
    // on the bill; no ledger row is written for the earlier 10.
    b.gzQljqk = Fixed(10);
    b.gzLjqk = Fixed::fromString("85.99");
    return b;
}

Fixed num(const QString& sql, const db::Params& p = {}) { return Fixed::fromVariant(db::scalar(sql, p)); }
// The table name is joined into the statement because SQL cannot bind a table name as a parameter,
// so pass only literal names, as the tests here do.
int count(const QString& table) { return db::scalar("select count(*) from " + table).toInt(); }

// What an audit may move, as text: cards, the on-account ledger, the bill headers.
QStringList snapshot()
{
    // Each query is ordered by its key, so two snapshots of unchanged data compare equal as plain
    // lists. Bill lines, remarks and T_Operlog are not included; a test that cares about those has
    // to query them itself.
    QStringList out;
    const auto rows = [&](const QString& sql) { out << qrtest::rowsText(sql); };
    rows("select card_id, Cardvalue, ReturnJF, TotalJF, SJjf from Vip_Cardinfo order by card_id");
    rows("select lsh, Ys_lsh, cust_no, cust_name, salemoney, orderdate, checkman, flag, mark from cust_imoney_Gz "
         "order by lsh");
    rows("select lsh, flag, checkman, orderdate from Vip_JZMt order by lsh");
    return out;
}

// The day comes from the database server's clock, as do the dates that the audit tests compare
// with, so a test machine set to another day does not matter.
QString today() { return db::dateText(db::serverNow().date()); }

// Marks one site's day as closed. The row's lsh is built from the site and the day, so closing
// another site or another day gives a different number.
void postDay(const QString& site, const QString& day)
{
    db::execute("insert into basecounter_jzday(lsh, orderdate, counterno, countername, flag) "
                "values(:l, :d, :c, '', '1')",
                {{"l", "BJ" + site + day}, {"d", day}, {"c", site}});
}

ck::Tile tile(const QString& code, const QString& price, bool special = false)
{
    return ck::Tile{.xmNo = code, .xmName = code, .dj = Fixed::fromString(price), .special = special};
}

}

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus _data. Since init renews the database before every one of those runs, no test may count on
// what an earlier one left.
class TestCheckoutBill : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // The helper returns an empty text on success and the reason otherwise. A failed check in
        // init keeps Qt Test from running the test body, so no test works on a half-built
        // database.
        const QString why = qrtest::freshDatabaseWith(seed);
        QVERIFY2(why.isEmpty(), qPrintable(why));
    }

    // ---- tiles and discount ----

    void tilePrice_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<bool>("special");
        QTest::addColumn<bool>("discountOn");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        QTest::newRow("70 % of 33") << "33" << false << true << "70" << "23.10";
        // 9.99 × 0.85 = 8.4915, which rounds down to 8.49; in the next row 0.05 × 0.50 = 0.025
        // lies exactly on the half and goes up to 0.03.
        QTest::newRow("below the cent") << "9.99" << false << true << "85" << "8.49";
        QTest::newRow("half a cent up") << "0.05" << false << true << "50" << "0.03";
        // 1.0055 × 0.90 = 0.90495, which is 0.90 when rounded straight to the cent. Rounding to
        // four places first would give 0.9050 and then 0.91, so this row catches a second rounding
        // step.
        QTest::newRow("rounded once, not through four places") << "1.0055" << false << true << "90" << "0.90";
        QTest::newRow("one decimal percent") << "100" << false << true << "87.5" << "87.50";
        QTest::newRow("empty field is 100") << "12.34" << false << true << "" << "12.34";
        QTest::newRow("not ticked") << "33" << false << false << "70" << "33.00";
        QTest::newRow("special price untouched") << "9.99" << true << true << "70" << "9.99";
    }
    void tilePrice()
    {
        QFETCH(QString, price);
        QFETCH(bool, special);
        QFETCH(bool, discountOn);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        // The optional is dereferenced without a check, so each row's field must be text that
        // discountPercent accepts; refused texts belong in typedPercent_data.
        const Fixed p = ck::tilePrice(tile("X", price, special), discountOn, *ck::discountPercent(field));
        QCOMPARE(p.toString(2), expected);
    }

    // 折扣% as typed: text that is no number, or a number outside 0-100, is no percentage (never
    // 0 %, which would price every line at nothing, nor 100 % in its place).
    void typedPercent_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("percent");     // empty: none
        QTest::newRow("empty") << "" << "100";
        QTest::newRow("whole") << "70" << "70";
        QTest::newRow("decimal") << " 87.5 " << "87.5";
        QTest::newRow("zero") << "0" << "0";
        QTest::newRow("a lone point") << "." << "";
        QTest::newRow("above 100") << "150" << "";
        QTest::newRow("below 0") << "-5" << "";
        // The second character is the letter O, not a zero: the text looks like 70 but is no
        // number.
        QTest::newRow("letters") << "7O" << "";
    }
    void typedPercent()
    {
        QFETCH(QString, field);
        QFETCH(QString, percent);
        const std::optional<Fixed> p = ck::discountPercent(field);
        // A missing percentage becomes an empty string, which keeps it apart from a valid 0, shown
        // as "0".
        QCOMPARE(p ? p->format("0.##") : QString(), percent);
    }

    // Re-pricing the bill: ordinary lines follow the tiles, special-price lines and lines of
    // items no longer among the tiles keep their price; quantities stay, amounts follow.
    void wholeBillDiscount()
    {
        const ck::TilePages tiles = ck::splitTiles({tile("A", "33"), tile("B", "9.99", true), tile("C", "0.05")}, {});
        QList<ck::Line> lines;
        ck::addTile(lines, *tiles.find("A"), false, Fixed(100));
        // The lower-case b is deliberate: it must find the tile B, so the lookup among the tiles
        // ignores case as well.
        ck::addTile(lines, *tiles.find("b"), false, Fixed(100));
        ck::addTile(lines, *tiles.find("C"), false, Fixed(100));
        lines << line("Z", "旧项目", Fixed(5), Fixed(1));
        lines[0].num = Fixed(3);

        // At 70 % the 33 becomes 23.10, and 0.05 becomes 0.035, rounded to 0.04. B keeps 9.99 as a
        // special price and Z keeps 5 because no tile matches it. The total is 69.30 + 9.99 + 0.04
        // + 5.00 = 84.33.
        ck::applyTotalDiscount(lines, tiles, true, *ck::discountPercent("70"));
        QStringList got;
        for (const ck::Line& l : lines) got << l.dj.toString(2) + "x" + l.num.toString(0) + "=" + l.amount().toString(2);
        QCOMPARE(got, QStringList({"23.10x3=69.30", "9.99x1=9.99", "0.04x1=0.04", "5.00x1=5.00"}));
        QCOMPARE(ck::totals(lines).amount.toString(2), QString("84.33"));

        // With the discount off the percentage has no effect and prices come from the tiles again.
        // Working back from the line would not do: 0.04 / 0.70 rounds to 0.06, not 0.05. The total
        // becomes 99.00 + 9.99 + 0.05 + 5.00 = 114.04.
        ck::applyTotalDiscount(lines, tiles, false, *ck::discountPercent("70"));
        QCOMPARE(lines[0].dj, Fixed(33));
        QCOMPARE(lines[2].dj, Fixed::fromString("0.05"));
        QCOMPARE(ck::totals(lines).amount.toString(2), QString("114.04"));
    }

    // A new line reuses the empty last line; a repeated item is found without regard to case.
    void addTileAndRemoveLine()
    {
        ck::Bill b;
        // One line without an item is how a blank bill looks. The first addTile must fill it and
        // return index 0, and only the second appends, returning 1.
        b.lines = {ck::Line{.num = Fixed()}};
        QCOMPARE(ck::addTile(b.lines, tile("A", "33"), true, Fixed(50)), 0);
        QCOMPARE(ck::addTile(b.lines, tile("B", "9.99", true), true, Fixed(50)), 1);
        QCOMPARE(b.lines[0].dj.toString(2), QString("16.50"));
        QCOMPARE(b.lines[1].dj.toString(2), QString("9.99"));
        QCOMPARE(ck::findLine(b.lines, "b"), 1);
        QCOMPARE(ck::findLine(b.lines, "Q"), -1);

        // A line with an ord stands for a row already stored. Taking it out of the list would lose
        // that key, so removeLine puts it in removedOrds, from which the next save knows what to
        // delete.
        b.lines[0].ord = 41;
        ck::removeLine(b, 0);
        QCOMPARE(b.lines.size(), 1);
        QCOMPARE(b.removedOrds, QList<qint64>({41}));
        b.lines[0].ord = 42;
        ck::removeLine(b, 0);   // the only line is emptied, its row goes at the next save
        QCOMPARE(b.lines.size(), 1);
        QVERIFY(!b.lines[0].hasItem());
        // The key stays on the blanked line because the save deletes the stored row of a line that
        // has a key but no item code; resaveHeldBill shows that half.
        QCOMPARE(b.lines[0].ord, qint64(42));
    }

    void tilePages_data()
    {
        QTest::addColumn<int>("items");
        QTest::addColumn<QString>("a2");
        QTest::addColumn<QString>("a3");
        QTest::addColumn<QList<int>>("sizes");
        QTest::newRow("30 fit the first page") << 30 << "30" << "60" << QList<int>{30, 0, 0};
        QTest::newRow("31st to the middle") << 31 << "30" << "60" << QList<int>{30, 1, 0};
        QTest::newRow("61st to the last") << 61 << "30" << "60" << QList<int>{30, 30, 1};
        QTest::newRow("not numbers: defaults") << 61 << "abc" << "" << QList<int>{30, 30, 1};
        // The limits are running item numbers, not page sizes: page one ends at item 2 and page
        // two at item 5, so 7 items split into 2, 3 and 2. The defaults of 30 and 60 work the same
        // way.
        QTest::newRow("own limits") << 7 << "2" << "5" << QList<int>{2, 3, 2};
    }
    void tilePages()
    {
        QFETCH(int, items);
        QFETCH(QString, a2);
        QFETCH(QString, a3);
        QFETCH(QList<int>, sizes);
        QList<ck::Tile> tiles;
        for (int i = 1; i <= items; ++i) tiles << tile(QString::number(i), "1");
        const ck::TilePages p = ck::splitTiles(tiles, ck::pageLimits(a2, a3));
        QCOMPARE((QList<int>{int(p.pages[0].size()), int(p.pages[1].size()), int(p.pages[2].size())}), sizes);
        // The expected count follows from the last page that holds anything, and it is at least 1.
        QCOMPARE(p.pageCount(), sizes[2] ? 3 : sizes[1] ? 2 : 1);
        QCOMPARE(p.pages[0].first().xmNo, QString("1"));
    }

    // A site with mark 0 offers all its items by sort and code, any other site its flagged ones.
    void siteTilesFromTheSite()
    {
        QStringList s01;
        // The site is asked for in lower case on purpose, as its code must match regardless of
        // case. A star in the collected text marks a special price.
        for (const ck::Tile& t : ck::siteTiles("s01")) s01 << t.xmNo + (t.special ? "*" : "") + t.dj.toString(2);
        QCOMPARE(s01, QStringList({"B*9.99", "A33.00", "C0.05"}));
        const QList<ck::Tile> s02 = ck::siteTiles("S02");
        QCOMPARE(s02.size(), 1);
        QCOMPARE(s02[0].xmNo, QString("A"));
        QCOMPARE(ck::siteName("S01"), QString("一店"));
        QCOMPARE(ck::siteName("S09"), QString());
        QCOMPARE(ck::siteName("S02"), QString());   // outside the operator's sites
        QCOMPARE(ck::operatorSite("E1"), QString("S01"));
        QCOMPARE(ck::operatorSite("ADMIN"), QString());
    }

    // ---- check and save ----

    void checkBill_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        QTest::newRow("no site") << "site" << "场地不能为空,请输入数据" << "shopid";
        QTest::newRow("card without member") << "card" << "会员卡不存在,请重新输入数据" << "card";
        QTest::newRow("unknown item") << "name" << "该项目编码不存在，请重新确认？" << "XM_no";
        // This row and the next share one message: a bill whose only line is blank is refused like
        // one with a quantity of 0.
        QTest::newRow("no lines") << "empty" << "寄存酒水 数量不能为0！！！" << "num";
        QTest::newRow("quantity 0") << "qty0" << "寄存酒水 数量不能为0！！！" << "num";
        QTest::newRow("negative quantity") << "qtyneg" << "第2行 打蜡 数量不能为负数！" << "num";
        QTest::newRow("price 0 passes") << "price0" << "" << "";
    }
    void checkBill()
    {
        QFETCH(QString, change);
        QFETCH(QString, message);
        QFETCH(QString, field);
        ck::Bill b = cashBill();
        // The name is cleared while counterNo stays filled in, so an empty name alone is enough
        // for the missing-site message.
        if (change == "site") b.counterName.clear();
        if (change == "card") b.cardId = "V9";
        if (change == "name") b.lines[1].xmName.clear();
        if (change == "empty") b.lines = {ck::Line{}};
        if (change == "qty0") b.lines[1].num = Fixed();
        if (change == "qtyneg") b.lines[1].num = Fixed(-1);
        if (change == "price0") b.lines[1].dj = Fixed();
        const auto p = ck::checkBill(b);
        QCOMPARE(p ? p->message : QString(), message);
        QCOMPARE(p ? p->field : QString(), field);
        const QStringList before = snapshot();
        // saveBill must refuse with the same message as checkBill, so a caller that skips the
        // check gains nothing. The row with price 0 has no message and really saves, hence the
        // comparison of snapshots only for refused rows.
        QCOMPARE(ck::saveBill(b).message, message);
        if (!message.isEmpty()) QCOMPARE(snapshot(), before);
    }

    void saveNewBillsTwice()
    {
        // Two bills with the same content must still become two bills: nothing is merged, and each
        // gets its own number.
        ck::Bill a = cashBill(), b = cashBill();
        QVERIFY(ck::saveBill(a).ok());
        QVERIFY(ck::saveBill(b).ok());
        QVERIFY(!a.lsh.isEmpty());
        QVERIFY(a.lsh != b.lsh);
        QCOMPARE(count("Vip_JZMt"), 2);
        QCOMPARE(count("Vip_JZDt"), 4);
        QCOMPARE(ck::newestBill(), b.lsh);
        // Held bills are listed newest first, so the bill saved second leads, in agreement with
        // newestBill.
        QCOMPARE(ck::heldBills("S01"), QStringList({b.lsh, a.lsh}));
        QCOMPARE(ck::heldBills(""), QStringList({b.lsh, a.lsh}));   // the operator's sites

        const std::optional<ck::Bill> back = ck::loadBill(a.lsh);
        QVERIFY(back.has_value());
        QCOMPARE(back->totalM(), Fixed::fromString("75.99"));
        QCOMPARE(num("select totalM from Vip_JZMt where lsh = :l", {{"l", a.lsh}}), Fixed::fromString("75.99"));
        QCOMPARE(back->settlement.change, Fixed::fromString("4.01"));
        QCOMPARE(back->lines.size(), 2);
        QCOMPARE(back->lines[1].dj, Fixed::fromString("9.99"));
        QVERIFY(back->mandate.isValid());
        QVERIFY(!back->audited);
        QCOMPARE(db::scalar("select flag from Vip_JZMt where lsh = :l", {{"l", a.lsh}}).toString(), QString("0"));
    }

    // A held bill saved again keeps its number, card and holder, loses the removed lines, gains
    // the new ones and writes a "修改" log row.
    void resaveHeldBill()
    {
        ck::Bill b = cardBill();
        QVERIFY(ck::saveBill(b).ok());
        const QString lsh = b.lsh;
        ck::Bill back = *ck::loadBill(lsh);
        QCOMPARE(back.cardId, QString("V1"));
        QCOMPARE(back.cdNo, QString("101"));
        // The loaded lines carry their stored keys, so removing the first one here makes the save
        // delete its row. The result is B, kept from before, followed by the new C at 3 × 0.05 =
        // 0.15.
        ck::removeLine(back, 0);
        back.lines << line("C", "吸尘", Fixed::fromString("0.05"), Fixed(3));
        QVERIFY(ck::saveBill(back).ok());
        QCOMPARE(back.lsh, lsh);
        QCOMPARE(count("Vip_JZMt"), 1);
        const QList<ck::Line> lines = ck::loadBillLines(lsh);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0].xmNo, QString("B"));
        QCOMPARE(lines[1].amount(), Fixed::fromString("0.15"));
        QCOMPARE(db::scalar("select Card_id || '/' || cd_no from Vip_JZMt where lsh = :l", {{"l", lsh}}).toString(),
                 QString("V1/101"));
        QCOMPARE(db::scalar("select count(*) from T_Operlog where Oper = '修改' and lsh = :l and Formname = 'Vip结算'",
                            {{"l", lsh}})
                     .toInt(),
                 1);
        // A saved line whose item code was emptied is deleted by its key.
        ck::Bill again = *ck::loadBill(lsh);
        again.lines[1].xmNo.clear();
        QVERIFY(ck::saveBill(again).ok());
        QCOMPARE(ck::loadBillLines(lsh).size(), 1);
        // The save also drops the blanked line from the bill in memory, so the caller's copy
        // matches what was stored.
        QCOMPARE(again.lines.size(), 1);
        back = again;

        // Audited in between: the save is refused and nothing of it stays.
        QVERIFY(ck::auditBill(lsh).ok());
        // This copy was taken before the audit and still looks held, so the refusal has to come
        // from the state of the stored bill, not from the audited field of the copy.
        back.remarks = "迟到";
        QCOMPARE(ck::saveBill(back).message, QString("该单据已经审核,不能保存"));
        QCOMPARE(db::text(db::scalar("select remarks from Vip_JZMt where lsh = :l", {{"l", lsh}})), QString());
    }

    // ---- audit and un-audit ----

    // The audit charges the card and dates the bill on the audit day; un-audit and a second
    // audit leave the card and the ledger as after one audit.
    void auditUnAuditAudit()
    {
        ck::Bill b = cardBill();
        QVERIFY(ck::saveBill(b).ok());
        QVERIFY(ck::auditBill(b.lsh).ok());
        // The stored value falls by the 60 paid from it, 200 − 60 = 140. The points go 50 − 2
        // returned + 7 earned = 55, while ReturnJF and TotalJF gather the 2 and the 7 separately.
        QCOMPARE(num("select Cardvalue from Vip_Cardinfo where card_id = 'V1'"), Fixed(140));
        QCOMPARE(num("select ReturnJF from Vip_Cardinfo where card_id = 'V1'"), Fixed(2));
        QCOMPARE(num("select TotalJF from Vip_Cardinfo where card_id = 'V1'"), Fixed(7));
        QCOMPARE(num("select SJjf from Vip_Cardinfo where card_id = 'V1'"), Fixed(55));
        const ck::Bill audited = *ck::loadBill(b.lsh);
        QVERIFY(audited.audited);
        QCOMPARE(audited.orderdate, db::serverNow().date());
        QCOMPARE(audited.checkman, QString("E1"));
        // Kept for the comparison at the end. If the un-audit failed to take back ReturnJF or
        // TotalJF, which are not checked right after it, the second audit would count them twice
        // and the snapshots would differ.
        const QStringList once = snapshot();

        QCOMPARE(ck::auditBill(b.lsh).message, QString("该单据已经审核,无需再次审核"));
        QVERIFY(ck::unAuditBill(b.lsh).ok());
        QCOMPARE(num("select Cardvalue from Vip_Cardinfo where card_id = 'V1'"), Fixed(200));
        QCOMPARE(num("select SJjf from Vip_Cardinfo where card_id = 'V1'"), Fixed(50));
        QCOMPARE(db::scalar("select count(*) from T_Operlog where Oper = '反审核' and lsh = :l", {{"l", b.lsh}}).toInt(), 1);
        QCOMPARE(ck::unAuditBill(b.lsh).message, QString("该单据未审核完,不能反审核"));
        QVERIFY(ck::auditBill(b.lsh).ok());
        QCOMPARE(snapshot(), once);
    }

    // The on-account road writes exactly one ledger row, dated on the audit day; the un-audit
    // deletes it.
    void onAccountLedgerRow()
    {
        ck::Bill b = onAccountBill();
        QVERIFY(ck::saveBill(b).ok());
        QVERIFY(ck::auditBill(b.lsh).ok());
        const QList<QSqlRecord> rows = db::records("select lsh, Ys_lsh, cust_no, cust_name, salemoney, orderdate, "
                                                   "checkman, flag, mark, inmoney from cust_imoney_Gz");
        QCOMPARE(rows.size(), 1);
        const QSqlRecord& r = rows[0];
        QCOMPARE(db::text(r.value(0)), b.lsh);
        QCOMPARE(db::text(r.value(1)), b.lsh);
        QCOMPARE(db::text(r.value(2)), QString("K1"));
        QCOMPARE(db::text(r.value(3)), QString("挂账客户甲"));
        QCOMPARE(Fixed::fromVariant(r.value(4)), Fixed::fromString("75.99"));
        QCOMPARE(db::toDate(r.value(5)), db::serverNow().date());
        QCOMPARE(db::text(r.value(6)), QString("E1"));
        QCOMPARE(db::text(r.value(7)) + db::text(r.value(8)), QString("11"));
        QCOMPARE(Fixed::fromVariant(r.value(9)), Fixed());
        // The debt is 75.99, not the 85.99 noted on the bill: it is drawn from the ledger, where
        // the earlier 10 has no row.
        QCOMPARE(pos::onAccountDebt("K1"), Fixed::fromString("75.99"));

        QVERIFY(ck::unAuditBill(b.lsh).ok());
        QCOMPARE(count("cust_imoney_Gz"), 0);
        // A bill without a customer writes none.
        ck::Bill c = cashBill();
        QVERIFY(ck::saveBill(c).ok());
        QVERIFY(ck::auditBill(c.lsh).ok());
        QCOMPARE(count("cust_imoney_Gz"), 0);
    }

    // The closed site-day is the one the audit posts to (today), whatever the bill's own date;
    // the un-audit tests the day the audit posted to.
    void closedSiteDay()
    {
        ck::Bill old = cashBill();   // dated on a day that is closed
        QVERIFY(ck::saveBill(old).ok());
        postDay("S01", "2026-01-15");
        // Passes although the bill's own day is closed, because posting happens on the server's
        // today, which is still open. The audit also moves the bill to that day, so closing today
        // further down blocks its un-audit.
        QVERIFY(ck::auditBill(old.lsh).ok());

        ck::Bill b = cardBill();
        QVERIFY(ck::saveBill(b).ok());
        postDay("S01", today());
        const QStringList before = snapshot();
        QCOMPARE(ck::auditBill(b.lsh).message, QString("该柜台-日期 已经日结转, 不能再消费审核"));
        QCOMPARE(ck::unAuditBill(old.lsh).message, QString("该柜台-日期 已经日结转, 不能再消费反审核"));
        QCOMPARE(snapshot(), before);
        // Neither refusal leaves a log row. The count also covers the saves and the successful
        // audit above, so those write none to T_Operlog either; the un-audit, the re-save and the
        // delete do, as other tests show.
        QCOMPARE(count("T_Operlog"), 0);

        // Another site's closed day does not count.
        ck::Bill other = cashBill();
        other.counterNo = "S02";
        other.counterName = "二店";
        QVERIFY(ck::saveBill(other).ok());
        QVERIFY(ck::auditBill(other.lsh).ok());
    }

    // The card is read again inside the audit: a card lost, emptied or short of points since the
    // bill was saved refuses the audit and nothing moves.
    void cardCheckedInsideTheAudit_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message");
        QTest::newRow("card lost") << "update Vip_Cardinfo set static = '3' where card_id = 'V1'"
                                   << "卡号 不存在！或已失效！";
        QTest::newRow("card gone") << "delete from Vip_Cardinfo where card_id = 'V1'" << "卡号 不存在！或已失效！";
        // One cent below the 60 that the bill takes, so the comparison is tested right at its
        // edge. The figure in brackets in the message is the balance as it stands now, not the 200
        // saved with the bill.
        QTest::newRow("balance short") << "update Vip_Cardinfo set Cardvalue = 59.99 where card_id = 'V1'"
                                       << "会员卡扣额大于卡余额(59.99),无法结算！";
        QTest::newRow("points short") << "update Vip_Cardinfo set SJjf = 1 where card_id = 'V1'"
                                      << "返还积分超出原有积分(1)，请重输";
    }
    void cardCheckedInsideTheAudit()
    {
        QFETCH(QString, change);
        QFETCH(QString, message);
        ck::Bill b = cardBill();
        QVERIFY(ck::saveBill(b).ok());
        db::execute(change);
        const QStringList before = snapshot();
        QCOMPARE(ck::auditBill(b.lsh).message, message);
        QCOMPARE(snapshot(), before);
    }

    // On the settlement road a refused audit leaves the bill saved and held, nothing posted; a
    // number a bill already holds is passed over.
    void settlementRoadRefusals()
    {
        ck::Bill b = cardBill();
        db::execute("update Vip_Cardinfo set Cardvalue = 59.99 where card_id = 'V1'");
        const QStringList cards = qrtest::rowsText("select card_id, Cardvalue, SJjf from Vip_Cardinfo order by card_id");
        // The two steps report separately: saved can be ok while audited carries a refusal. A
        // caller has to look at both, since the bill then exists with its number but is still
        // held.
        const pos::SavedAndAudited r = ck::saveAndAuditBill(b);
        QVERIFY(r.saved.ok());
        QCOMPARE(r.audited.message, QString("会员卡扣额大于卡余额(59.99),无法结算！"));
        QVERIFY(!b.lsh.isEmpty());
        QCOMPARE(db::text(db::scalar("select flag from Vip_JZMt where lsh = :l", {{"l", b.lsh}})), QString("0"));
        QCOMPARE(count("Vip_JZDt"), int(b.lines.size()));
        QCOMPARE(count("cust_imoney_Gz"), 0);
        QCOMPARE(qrtest::rowsText("select card_id, Cardvalue, SJjf from Vip_Cardinfo order by card_id"), cards);

        // A counter set back hands out no number twice: the draw passes over what the bills hold.
        db::execute("update Sys_CodeNo set curno = curno - 1 where instr = 'VJSTOR'");
        // A cash bill without a card, so V1's balance, still too low at this point, has no bearing
        // on it.
        ck::Bill c = cashBill();
        QVERIFY(ck::saveAndAuditBill(c).saved.ok());
        QVERIFY(!c.lsh.isEmpty() && c.lsh != b.lsh);
        QCOMPARE(count("Vip_JZMt"), 2);
    }

    void auditNeedsAnAuditor()
    {
        ck::Bill b = cashBill();
        QVERIFY(ck::saveBill(b).ok());
        core::setOperator(TCurrUser{.Emp_Code = "E1"});
        // The code alone is not enough; with the name missing the audit is refused.
        QVERIFY(!ck::auditBill(b.lsh).ok());
        QCOMPARE(ck::auditBill("").message, QString());
        // The name is put back first so that the next call gets past the auditor check and reaches
        // the one for a bill that does not exist.
        core::setOperator(TCurrUser{.Emp_Code = "E1", .Emp_Name = "收银员"});
        QCOMPARE(ck::auditBill("NOPE").message, QString("该单据不存在,不能审核"));
        QCOMPARE(db::text(db::scalar("select flag from Vip_JZMt")), QString("0"));
    }

    // ---- delete ----

    void deleteOnlyHeldBills()
    {
        ck::Bill held = cashBill(), done = cashBill();
        QVERIFY(ck::saveBill(held).ok());
        QVERIFY(ck::saveBill(done).ok());
        QVERIFY(ck::auditBill(done.lsh).ok());
        QCOMPARE(ck::deleteBill(done.lsh).message, QString("该单据已经审核,不能删除"));
        QVERIFY(ck::deleteBill(held.lsh).ok());
        QCOMPARE(db::scalar("select count(*) from Vip_JZDt where lsh = :l", {{"l", held.lsh}}).toInt(), 0);
        QCOMPARE(count("Vip_JZMt"), 1);
        QCOMPARE(db::scalar("select count(*) from T_Operlog where Oper = '删除' and lsh = :l", {{"l", held.lsh}}).toInt(),
                 1);
        QCOMPARE(ck::deleteBill(held.lsh).message, QString("该单据不存在,不能删除"));
        // The audited bill still exists but is no longer held, so the list is empty once the other
        // one is deleted.
        QCOMPARE(ck::heldBills("S01"), QStringList());
    }

    // ---- several desks ----

    // Two desks audit the same held bill at once: one posts it, the other is refused; the card
    // and the ledger move once.
    void twoDesksAuditOneBill()
    {
        if (!qrtest::onPostgres()) QSKIP("concurrent connections: PostgreSQL round");
        // Five rounds take 5 × 60 = 300 from the card. The seeded 200 would pay for only three,
        // and the fourth would be refused for lack of money instead of for the second desk.
        db::execute("update Vip_Cardinfo set Cardvalue = 1000 where card_id = 'V1'");
        for (int round = 0; round < 5; ++round) {
            ck::Bill b = cardBill();
            b.gzNo = "K1";
            b.gzName = "挂账客户甲";
            // A customer and an amount on account are added to the card bill so that each round
            // moves both the card and the ledger; five rounds must leave five ledger rows.
            b.tenders.onAccount = Fixed(10);
            QVERIFY(ck::saveBill(b).ok());
            const QDateTime now = db::serverNow();
            // The desks run at the same time, so the tallies are atomic, and they are checked only
            // after runDesks has returned.
            std::atomic<int> done{0}, refused{0}, errors{0};
            const int unconnected = qrtest::runDesks(2, [&](int desk, QSqlDatabase& c) {
                try {
                    // Uses the overload that takes a connection, because a Qt database connection
                    // may be used only in the thread that created it. The auditor is passed in
                    // too, so the desks do not depend on the shared operator.
                    const pos::Result r = ck::auditBill(
                        c, b.lsh, pos::Auditor{.code = QString("E%1").arg(desk), .name = "收银员", .at = now});
                    ++(r.ok() ? done : refused);
                } catch (const db::DbError&) {
                    // Counted apart from refusals: losing the race must end in an ordinary refused
                    // Result, and a database error such as a deadlock has to fail the test rather
                    // than pass for one.
                    ++errors;
                }
            });
            QCOMPARE(unconnected, 0);
            QCOMPARE(errors.load(), 0);
            QCOMPARE(done.load(), 1);
            QCOMPARE(refused.load(), 1);
        }
        QCOMPARE(num("select Cardvalue from Vip_Cardinfo where card_id = 'V1'"), Fixed(1000 - 5 * 60));
        QCOMPARE(count("cust_imoney_Gz"), 5);
    }

    // ---- receipt ----

    void receiptOfACardBill()
    {
        ck::Bill b = cardBill();
        b.lsh = "VJ1";
        // Both the name and the figures are too wide for their columns, which shows that they are
        // printed in full and not cut. The line comes to 12345.5 × 10000 = 123455000, and the bill
        // to 123455075.99. The tenders are left as they were, so they no longer add up to the
        // total.
        b.lines << line("C", "一个很长很长很长的项目名称", Fixed::fromString("12345.5"), Fixed(10000));
        pos::TicketLook look;
        look.header.title = "启睿洗车";
        const QStringList text = devices::receiptLines(
            ck::checkoutReceipt(b, look, "2026-01-15 10:20", 1, QDateTime(QDate(2026, 1, 15), QTime(10, 21))));
        // The receipt is made without saving the bill, so everything but the look and the times
        // comes from its fields. Quantities, prices and tenders lose their trailing zeros, as in
        // 33 and 66, while the card's remaining balance and points keep two places.
        const QStringList expected{
            "      启睿洗车",
            "        一店",
            " 流 水 号: VJ1 人数1",
            " 结账时间: 2026-01-15 10:20",
            "----------------------------",
            " 名  称  数 量  单 价  金 额",
            " 洗车",
            "               2   33 66",
            " 打蜡",
            "               1 9.99 9.99",
            " 一个很长很长很长的项目名称",
            "            10000 12345.5 123455000",
            "----------------------------",
            " 实    收 20 本单 123455075.99",
            " 找    回 5.01",
            " 现    金 14.99",
            " 会 员 卡 60",
            " 积分返现 1",
            " V1",
            " 余额 140.00 积分 55.00",
            "---谢谢惠顾！欢迎下次光临！---",
            " 打印日期: 2026-01-15 10:21",
            " 收银人:收银员",
            " 签名栏: "};
        QCOMPARE(text, expected);
    }

    void receiptKinds()
    {
        pos::TicketLook look;
        const QDateTime at(QDate(2026, 1, 15), QTime(10, 21));
        ck::Bill cash = cashBill();
        // The fourth argument is the number of this print: 2 adds the reprint mark after the site
        // name, while the receipts made with 1 carry none.
        devices::Receipt r = ck::checkoutReceipt(cash, look, "", 2, at);
        QStringList text = devices::receiptLines(r);
        QCOMPARE(r.copies, 1);
        QCOMPARE(text[1], QString("        一店(补打)"));
        QVERIFY(text.contains(" 现    金 75.99"));
        QVERIFY(!text.join('\n').contains("会 员 卡"));

        ck::Bill gz = onAccountBill();
        r = ck::checkoutReceipt(gz, look, "", 1, at);
        text = devices::receiptLines(r);
        // A bill on account asks for two copies where the cash bill asks for one, and the cash
        // line is left out because nothing was paid in cash.
        QCOMPARE(r.copies, 2);
        QVERIFY(text.contains(" 挂账客户甲"));
        QVERIFY(text.contains(" 累计欠款 85.99"));
        QVERIFY(!text.join('\n').contains("现    金"));

        // Without lines: the two rules meet.
        ck::Bill empty = cashBill();
        empty.lines.clear();
        text = devices::receiptLines(ck::checkoutReceipt(empty, look, "", 1, at));
        const int head = int(text.indexOf(" 名  称  数 量  单 价  金 额"));
        QCOMPARE(text[head + 1], QString(28, '-'));
    }

    // The count rises only once the printer took the receipt; the second print is a reprint.
    void printCountsOnlySuccessfulPrints()
    {
        QTemporaryDir dir;
        ck::Bill b = cashBill();
        QVERIFY(ck::saveBill(b).ok());
        pos::TicketOptions ok{.target = devices::PrinterTarget{.pdfFile = dir.filePath("r.pdf")}};
        // The folder does not exist, so writing the file fails and gives a print error without
        // needing a real printer.
        pos::TicketOptions bad{.target = devices::PrinterTarget{.pdfFile = "/nonexistent-folder/r.pdf"}};

        pos::TicketPrinted p = ck::printTicket(b, pos::TicketFacts{.printCount = 0}, "PrintOut", bad);
        QVERIFY(!p.ok());
        QVERIFY(!p.message.isEmpty());
        QCOMPARE(p.printCount, 0);
        QCOMPARE(db::scalar("select isprint from Vip_JZMt").toInt(), 0);

        p = ck::printTicket(b, pos::TicketFacts{.printCount = 0}, "PrintOut", ok);
        QVERIFY(p.ok());
        QCOMPARE(p.printCount, 1);
        // The count passed in is the one returned by the print before; the function adds one to it
        // and stores the result in isprint. Printing under "PreView" counts just like "PrintOut".
        p = ck::printTicket(b, pos::TicketFacts{.printCount = p.printCount}, "PreView", ok);
        QCOMPARE(p.printCount, 2);
        QCOMPARE(db::scalar("select isprint from Vip_JZMt").toInt(), 2);
        QCOMPARE(ck::loadBill(b.lsh)->isprint, 2);
    }
};

// The class uses Q_OBJECT inside a source file, so the output of moc has to be included after it;
// without that include its meta-object would be missing at link time.
QR_TEST_MAIN(TestCheckoutBill)
#include "tst_checkoutbill.moc"
