/*
 * Checks which cards the card query and the birthday reminder select, how month steps treat the
 * ends of months, and how the two windows react to their buttons. The statement tests build a
 * db::Stmt from criteria or dates and run it through cardsOf(); the window tests create a form by
 * class name, fill its boxes and click. What they share is the database, which init() makes afresh
 * and fills before a test body runs. The birthday tests put further cards or a setting on top of
 * that, so card V1 can turn up in their lists too.
 */
#include "tests/common/Shop.h"
#include "tests/common/TestHarness.h"
#include "tests/common/WindowDriver.h"
#include "vip/CardQuery.h"
#include "vip/UfrmVIP_Birthday.h"
#include "vip/UfrmVip_CardQ.h"
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QToolButton>

// The card query and the birthday reminder with its month and day arithmetic.
namespace {

namespace bd = vip::birthday;

// Sites S01; categories L1, L2. Cards: V1 (discount 88, born 1980-03-31) and V2 issued VIP cards
// of S01, V3 lost, V4 stopped, C1 an issued cash card, M1 made only, R1 replaced (L2).
void fixture()
{
    qrtest::Shop()
        .site({.code = "S01", .name = "一店"})
        .cardCategory({.lb = "L1", .name = "金卡"})
        .cardCategory({.lb = "L2", .name = "银卡"})
        .card({.cardId = "V1", .cdNo = "101", .cdName = "张三", .tel = "13800000001", .balance = Fixed(50),
               .points = Fixed(30), .site = "S01"})
        .card({.cardId = "V2", .cdNo = "102", .cdName = "李四", .tel = "13800000002", .site = "S01"})
        .card({.cardId = "V3", .status = "3", .cdNo = "103"})
        .card({.cardId = "V4", .status = "4", .cdNo = "104"})
        .card({.cardId = "C1", .stype = "3", .cdNo = "105"})
        .card({.cardId = "M1", .status = "0"})
        .card({.cardId = "R1", .lb = "L2", .status = "5", .cdNo = "106"});
    // Runs after the builder, as the update needs V1's row to exist. The two values make V1 the
    // single hit of the discount row (88 lies in 80 to 89) and of the birth date row.
    db::execute("update Vip_Cardinfo set birthday = :b, Discount = 88 where card_id = 'V1'", {{"b", "1980-03-31"}});
}

// Runs the statement with its own parameters and keeps the order of the rows. The callers compare
// whole lists, so a wrong sort order fails a test just as a missing card does.
QStringList cardsOf(const db::Stmt& s)
{
    QStringList out;
    for (const QSqlRecord& r : db::records(s.sql, s.params)) out << db::text(r.value("card_id"));
    return out;
}

// The name must be that of a window of class W, because the result of the cast is used at once.
// The caller owns the window, which goes when the pointer leaves the test.
template <class W>
std::unique_ptr<W> open(const char* className)
{
    std::unique_ptr<W> w(qobject_cast<W*>(core::createWindow(QString::fromLatin1(className))));
    w->resize(1200, 700);
    w->show();
    return w;
}

// Does nothing in a normal run. QR_SCREENSHOTS holds the target directory, and the short wait lets
// pending paint events run before the window is grabbed.
void shot(QWidget* w, const QString& name)
{
    if (!qEnvironmentVariableIsSet("QR_SCREENSHOTS")) return;
    QTest::qWait(50);
    w->grab().save(QDir(qEnvironmentVariable("QR_SCREENSHOTS")).filePath(name + ".png"));
}

}

class TestCardQuery : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and again before each data row, so a row can
    // change cards without touching the next one. The database comes first, since the fixture
    // writes into it.
    void init()
    {
        qrtest::freshDatabaseAsAdmin();
        fixture();
    }

    // The card query lists every card but those only made, by its criteria.
    void cardQuery_data()
    {
        // The first column is a keyword that cardQuery() turns into a criterion; the empty keyword
        // of the first row matches none of them and leaves the criteria at their defaults. The
        // expected cards stand in card number order.
        QTest::addColumn<QString>("what");
        QTest::addColumn<QStringList>("cards");
        QTest::newRow("all") << "" << QStringList({"C1", "R1", "V1", "V2", "V3", "V4"});
        QTest::newRow("lost") << "status3" << QStringList({"V3"});
        QTest::newRow("cash") << "kind3" << QStringList({"C1"});
        // The criterion is typed as a small "v" and still has to find the cards with a capital V.
        QTest::newRow("number start") << "card" << QStringList({"V1", "V2", "V3", "V4"});
        // The apostrophe has to reach the database as part of the value. If it ended a string in
        // the SQL, the statement would fail instead of finding no card.
        QTest::newRow("name start, a quote") << "name" << QStringList();
        QTest::newRow("site") << "site" << QStringList({"V1", "V2"});
        QTest::newRow("category") << "lb" << QStringList({"R1"});
        QTest::newRow("discount") << "zk" << QStringList({"V1"});
        QTest::newRow("birth days") << "birth" << QStringList({"V1"});
    }
    void cardQuery()
    {
        QFETCH(QString, what);
        QFETCH(QStringList, cards);
        vip::cardquery::Criteria c;
        if (what == "status3") c.status = 3;
        if (what == "kind3") c.kind = 3;
        if (what == "card") c.cardStart = "v";
        if (what == "name") c.nameStart = "张'";
        if (what == "site") c.site = "S01";
        if (what == "lb") c.lb = "L2";
        if (what == "zk") c = {.zkLow = "80", .zkHigh = "89"};
        // Both ends are the same day, so V1 is found only if the range includes its two bounds.
        if (what == "birth") c = {.birthFrom = QDate(1980, 3, 31), .birthTo = QDate(1980, 3, 31)};
        QCOMPARE(cardsOf(vip::cardquery::statement(c)), cards);
    }

    // The month buttons keep to a month's last day and cross the year.
    void monthSteps_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("before");
        QTest::addColumn<QDate>("after");
        // A step that would land past the end of a month falls back to its last day: 31 March has
        // no counterpart in February or April 2026, which gives the 28th and the 30th.
        QTest::newRow("31 March") << QDate(2026, 3, 31) << QDate(2026, 2, 28) << QDate(2026, 4, 30);
        QTest::newRow("31 March, leap year") << QDate(2024, 3, 31) << QDate(2024, 2, 29) << QDate(2024, 4, 30);
        QTest::newRow("29 February") << QDate(2024, 2, 29) << QDate(2024, 1, 29) << QDate(2024, 3, 29);
        QTest::newRow("December") << QDate(2026, 12, 15) << QDate(2026, 11, 15) << QDate(2027, 1, 15);
        QTest::newRow("31 January") << QDate(2027, 1, 31) << QDate(2026, 12, 31) << QDate(2027, 2, 28);
    }
    void monthSteps()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, before);
        QFETCH(QDate, after);
        QCOMPARE(bd::monthBefore(from), before);
        QCOMPARE(bd::monthAfter(from), after);
    }

    // Birthdays by range, day and month: over the year's end, on 28 February of a year without
    // the 29th, at a month's end; only issued VIP cards with a birth date.
    void birthdays_data()
    {
        // The keyword chooses between bd::range, bd::day and bd::month. The last two take one
        // date, so their rows leave the second date null.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("cards");
        // The list follows the range and not the calendar: 31 December comes before 1 January,
        // although 01-01 is the smaller month and day.
        QTest::newRow("over the year's end") << "range" << QDate(2026, 12, 25) << QDate(2027, 1, 5)
                                             << QStringList({"B1231", "B0101"});
        QTest::newRow("within a month") << "range" << QDate(2026, 2, 28) << QDate(2026, 3, 1)
                                        << QStringList({"B0228", "B0229", "B0301"});
        // From 10 January to 10 January covers the whole year, so B0101 belongs in it. The order
        // here is that of the calendar, starting at 1 January and not at the range's first day.
        QTest::newRow("a year or more") << "range" << QDate(2026, 1, 10) << QDate(2027, 1, 10)
                                        << QStringList({"B0101", "B0228", "B0229", "B0301", "V1", "B1231"});
        // B0229 is expected ahead of B0228, here and in the February row, so these lists are
        // sorted neither by card number nor by the day in the month.
        QTest::newRow("28 Feb, no 29th") << "day" << QDate(2026, 2, 28) << QDate() << QStringList({"B0229", "B0228"});
        QTest::newRow("28 Feb, leap year") << "day" << QDate(2028, 2, 28) << QDate() << QStringList({"B0228"});
        QTest::newRow("month's last day") << "day" << QDate(2026, 3, 31) << QDate() << QStringList({"V1"});
        QTest::newRow("February") << "month" << QDate(2026, 2, 1) << QDate() << QStringList({"B0229", "B0228"});
        QTest::newRow("January") << "month" << QDate(2027, 1, 31) << QDate() << QStringList({"B0101"});
    }
    void birthdays()
    {
        QFETCH(QString, kind);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, cards);
        qrtest::Shop shop;
        // X1 and X2 share the birthday 1 March with B0301, but X1 is a cash card and X2 is lost.
        // They would show up in the two ranges that contain that day if the statement dropped its
        // test of kind or status.
        for (auto [id, day] : {std::pair{"B1231", "1970-12-31"}, std::pair{"B0101", "1990-01-01"},
                               std::pair{"B0228", "1985-02-28"}, std::pair{"B0229", "1984-02-29"},
                               std::pair{"B0301", "1975-03-01"}, std::pair{"X1", "1975-03-01"},
                               std::pair{"X2", "1975-03-01"}}) {
            const QString card = QString::fromLatin1(id);
            shop.card({.cardId = card, .stype = card == "X1" ? "3" : "1", .status = card == "X2" ? "3" : "2"});
            db::execute("update Vip_Cardinfo set birthday = :b where card_id = :c", {{"b", QString::fromLatin1(day)}, {"c", card}});
        }
        const db::Stmt s = kind == "range" ? bd::range(from, to) : kind == "day" ? bd::day(from) : bd::month(from);
        QCOMPARE(cardsOf(s), cards);
    }

    // The days ahead come from Vip_set; the range check; the window's buttons walk from the day
    // the window opened.
    void birthdayWindow()
    {
        // Without a row in Vip_set the answer is 7. The row with 3 goes in before the window is
        // opened, and the window is then expected to hold 3.
        QCOMPARE(bd::aheadDays(), 7);
        // A true result means the range is refused. Equal dates pass, so a range of one day is
        // allowed.
        QVERIFY(bd::checkRange(QDate(2026, 1, 2), QDate(2026, 1, 1)));
        QVERIFY(!bd::checkRange(QDate(2026, 1, 2), QDate(2026, 1, 2)));
        db::execute("insert into Vip_set(code, istrue, num) values('vip_sj', '1', 3)");
        auto w = open<TfrmVIP_Birthday>("TfrmVIP_Birthday");
        QCOMPARE(w->AheadDays, 3);
        const QDate today = db::serverNow().date();
        QTest::mouseClick(w->BtnSpecial, Qt::LeftButton);
        QCOMPARE(w->DTPTo->date(), today.addDays(3));
        QTest::mouseClick(w->BtnNextMonth, Qt::LeftButton);
        QTest::mouseClick(w->BtnNextMonth, Qt::LeftButton);
        // Two single steps are not the same as one step of two months. From 31 January 2027 the
        // first click gives 28 February and the second 28 March, while addMonths(2) would give 31
        // March.
        QCOMPARE(w->Edit1, today.addMonths(1).addMonths(1));
        QTest::mouseClick(w->BtnDay, Qt::LeftButton);
        QCOMPARE(w->Edit1, today);
        w->DTPFrom->setDate(today.addDays(1));
        w->DTPTo->setDate(today);
        // Has to exist before the click, as it takes the place of the user when the message comes
        // up and records its text.
        qrtest::ScriptedAnswerer a;
        qrtest::clickTool(w.get(), "BtnQuery");
        QCOMPARE(a.texts(), QStringList{QStringLiteral("开始日期不能大于结束日期！")});
        w->DTPFrom->setDate(QDate(2026, 3, 1));
        w->DTPTo->setDate(QDate(2026, 3, 31));
        qrtest::clickTool(w.get(), "BtnQuery");
        // V1, born on 31 March, is the one fixture card with a birth date. The grid gives the
        // birthday as month and day, without the year.
        QCOMPARE(w->grid()->rowCount(), 1);
        QCOMPARE(db::text(w->grid()->value(0, "birthday")), QStringLiteral("03-31"));
        shot(w.get(), "birthday");
    }

    // The card query window: criteria from its boxes, 清空 keeps kind and status.
    void cardQueryWindow()
    {
        auto w = open<TfrmVip_CardQ>("TfrmVip_CardQ");
        // Typing the site number has to bring up its name, which shows that the lookup ran before
        // the query is clicked. Of the fixture's cards just V1 and V2 belong to S01, hence the two
        // rows below.
        qrtest::retype(w->EdtDept_no, "S01");
        QCOMPARE(w->EdtDept_name->text(), QStringLiteral("一店"));
        w->cmbb_stype->setCurrentIndex(1);
        qrtest::clickTool(w.get(), "BtnQuery");
        QCOMPARE(w->grid()->rowCount(), 2);
        shot(w.get(), "card_query");
        qrtest::clickTool(w.get(), "BtnClear");
        QCOMPARE(w->EdtDept_no->text(), QString());
        QCOMPARE(w->cmbb_stype->currentIndex(), 1);
    }
};

QR_TEST_MAIN(TestCardQuery)
#include "tst_cardquery.moc"
