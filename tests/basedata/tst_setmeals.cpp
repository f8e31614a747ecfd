/*
 * Tests set-meal templates on two levels: the calculations and save checks called directly, and
 * the window driven by typed keys and clicks. What a test types goes into the line grid, a save
 * writes it to BaseSetMealMb with one row per goods line, and the helpers read those rows back as
 * text for comparison. Each test, and each row of a data-driven test, starts from a fresh database
 * holding the same three goods, so typing a goods code has known names, units and prices to fill
 * in. A scripted answerer takes the operator's place: it records the messages shown and supplies
 * the answers to questions.
 */
#include "tests/common/TestHarness.h"
#include "tests/common/WindowDriver.h"
#include "basedata/SetMeals.h"
#include "basedata/UfrmBSetMealMbQ.h"
#include "basedata/UfrmBaseSetMealMb.h"
#include "core/Pickers.h"
#include "core/WindowRegistry.h"
#include "platform/ui/LineGrid.h"
#include "platform/ui/ResultGrid.h"
#include <QCheckBox>
#include <QLineEdit>
#include <QScopeGuard>
#include <memory>

namespace sm = basedata::setmeals;

// Set-meal templates: line amounts to the cent and totals over the stored amounts; the window
// adds, refuses, edits and deletes as the operator sees it; the template chooser.
namespace {

// Drives the template window by line and field name. Tests construct it after their seeding, so
// the templates they put into the database are there when it opens.
struct Window : qrtest::TemplateWindow<TfrmBaseSetMealMb> {
    Window() : TemplateWindow("TfrmBaseSetMealMb", 1100) {}
    // Goods code and quantity of a line; a new line is opened when needed.
    void typeLine(int line, const QString& matno, const QString& num) const
    {
        if (grid()->lineCount() <= line) grid()->setLineCount(line + 1);
        // The code goes in before the quantity because it fills the line's price and discount,
        // from which the quantity then gives the amount. M01 with 3 gives 3 × 3.3333, shown as
        // 10.00.
        typeCell(line, "matno", matno);
        typeCell(line, "num", num);
    }
};

void seedGoods()
{
    db::execute("insert into baseMats_lb(CodeNo,CodeName,ParentID) values('01','食品',''),('02','日用','')");
    // M01 costs 3.5 here but 3.3333 in BaseMats_Unit below. The difference shows which price a
    // line takes: the tests expect 3.3333, the xsprice of the unit.
    db::execute("insert into BaseMats(Matno,Matname,xiaolb,gg,unit,price) values"
                "('M01','牛奶','01','250ml','盒',3.5),('M02','面包','01','','个',6),('S01','香皂','02','','块',4.8)");
    // 3.3333 has more places than a cent, so M01's amounts need rounding. The cgprice is the
    // figure that comes back as cbprice in a saved row, 2.1 for M01.
    db::execute("insert into BaseMats_Unit(matno,unit,hsl,cgprice,xsprice,mark) values"
                "('M01','盒',1,2.1,3.3333,'0'),('M02','个',1,4,6,'0'),('S01','块',1,3,4.8,'0')");
}

// Writes one row per goods code, each repeating the template's code, name and status, as the table
// has no separate header row. Each row has quantity 1, price 2, discount 100 and amount 2. The
// goods code also serves as the goods name.
void seedTemplate(const QString& code, const QString& name, const QStringList& matnos, const QString& status = "0")
{
    // The rows bypass the save and its checks, so a test can set up states such as a stopped
    // template without going through the window.
    for (const QString& m : matnos)
        db::execute("insert into BaseSetMealMb(flag,mbno,mbname,mbremark,mbstatus,matno,matname,zunit,unit,hsl,price,"
                    "discount,num,hsnum,zkmoney,almoney) values('0',:c,:n,'',:s,:m,:m,'个','个',1,2,100,1,1,2,2)",
                    {{"c", code}, {"n", name}, {"s", status}, {"m", m}});
}

// The rows of a template as "matno/num/price/discount/amount" in their order.
QStringList rows(const QString& code)
{
    QStringList out;
    for (const QSqlRecord& r : db::records("select matno,num,price,discount,almoney,zkmoney from BaseSetMealMb "
                                           "where mbno=:c order by ord",
                                           {{"c", code}})) {
        // Up to four decimals without trailing zeros, so an amount of 9.00 reads "9" and a price
        // of 3.3333 stays whole. Expected texts have to be written the same way.
        auto f = [&](int i) { return Fixed::fromVariant(r.value(i)).format("0.####"); };
        out << db::text(r.value(0)) + "/" + f(1) + "/" + f(2) + "/" + f(3) + "/" + f(4);
    }
    return out;
}

// Every number of a template's rows, as stored.
QString stored(const QString& code)
{
    // One text per row, its fields parted by spaces and the rows by "|". The field order is code,
    // hsl, price, discount, num, hsnum, zkmoney, almoney, cbprice, so "M01 1 9.99 95 1.5 1.5 14.24
    // 14.24 2.1" has price 9.99, discount 95 and cbprice 2.1.
    QStringList out;
    for (const QSqlRecord& r : db::records("select matno,hsl,price,discount,num,hsnum,zkmoney,almoney,cbprice "
                                           "from BaseSetMealMb where mbno=:c order by ord",
                                           {{"c", code}})) {
        // The code is text and is taken as it is; the loop below starts at 1 because the remaining
        // columns are numbers.
        QStringList f{db::text(r.value(0))};
        for (int i = 1; i < r.count(); ++i) f << Fixed::fromVariant(r.value(i)).format("0.####");
        out << f.join(' ');
    }
    return out.join('|');
}

// Builds a line with only the fields the save checks look at. The quantity, price and amounts keep
// their defaults, so a case that passes shows that the checks don't ask for them.
sm::Line line(const QString& matno, const QString& name, const QString& unit, const QString& hsl, const QVariant& ord = {})
{
    return {.ord = ord, .matno = matno, .matname = name, .unit = unit, .hsl = sm::number(hsl)};
}

}

// Lets the save-check table carry a whole list of lines as one column, since Qt Test stores column
// values by their meta type. It has to stand at global scope and ahead of the tests that use it.
Q_DECLARE_METATYPE(QList<sm::Line>)

class TestSetMeals : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // Qt Test calls this before each test function and before each data row. The goods must
        // come after the fresh database, which would otherwise not hold them. With no template
        // seeded, the window proposes 001 as its first code, and several tests rely on that.
        qrtest::freshDatabaseAsAdmin();
        seedGoods();
    }

    // price × discount × quantity / 100 to the cent, half away from zero.
    void lineAmount_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("num");
        QTest::addColumn<QString>("amount");
        QTest::newRow("3 × 10 at 90%") << "10" << "90" << "3" << "27.00";
        QTest::newRow("no discount") << "3.3333" << "100" << "3" << "10.00";
        QTest::newRow("half cent rounds up") << "0.125" << "100" << "1" << "0.13";
        QTest::newRow("third of a cent") << "3.3333" << "100" << "1" << "3.33";
        QTest::newRow("discount 0") << "10" << "0" << "5" << "0.00";
        // Half away from zero also holds below zero: -1.005 becomes -1.01, not -1.00.
        QTest::newRow("returned quantity") << "1.005" << "100" << "-1" << "-1.01";
        // 0.33 × 15 × 0.1 / 100 is 0.00495, which rounds to 0.00. Rounding to three places first
        // would give 0.005 and then 0.01, so the product must be rounded in a single step.
        QTest::newRow("rounded once: 0.00495") << "0.33" << "15" << "0.1" << "0.00";
    }
    void lineAmount()
    {
        // Numbers travel as text and go through sm::number, which keeps binary floating point out
        // of the expected values.
        QFETCH(QString, price);
        QFETCH(QString, discount);
        QFETCH(QString, num);
        QFETCH(QString, amount);
        QCOMPARE(sm::lineAmount(sm::number(price), sm::number(discount), sm::number(num)).toString(2), amount);
    }

    // An amount gives back a price, except where it would be divided by 0.
    void priceForAmountRefusesZero()
    {
        // The reverse of the line amount: 30 × 100 / (90 × 3) = 11.1111, kept to more places than
        // a cent.
        QCOMPARE(sm::priceForAmount(Fixed(30), Fixed(90), Fixed(3))->format("0.####"), QString("11.1111"));
        // An empty result stands for "no price can be worked out", so callers must test it before
        // using the value. A discount of 0 and a quantity of 0 both lead to it.
        QVERIFY(!sm::priceForAmount(Fixed(30), Fixed(0), Fixed(3)));
        QVERIFY(!sm::priceForAmount(Fixed(30), Fixed(90), Fixed(0)));
        // 24 divided by a rate of 12 gives 2; a rate of 0 gives no result, as with the price.
        QCOMPARE(sm::numForRate(Fixed(24), Fixed(12))->format("0.####"), QString("2"));
        QVERIFY(!sm::numForRate(Fixed(24), Fixed(0)));
    }

    // Totals add the cent amounts of the lines with a goods code, never more precise texts.
    void totalsAddStoredAmounts()
    {
        QList<sm::Line> lines;
        // The last entry has no goods code. Its quantity 9 and amount 99 would stand out in either
        // total if the line were counted.
        for (const auto& [matno, num, amount] : {std::tuple{"A", "3", "10.004"}, {"B", "1", "3.335"}, {"C", "2", "0.001"},
                                                 {"", "9", "99"}}) {
            sm::Line l{.matno = matno, .hsl = Fixed(1), .num = sm::number(num), .zkmoney = sm::number(amount),
                       .almoney = sm::number(amount)};
            lines << l;
        }
        const sm::Totals t = sm::totals(lines);
        // Three lines, not four, and 3 + 1 + 2 = 6 pieces: the line without goods adds nothing.
        QCOMPARE(t.lines, 3);
        QCOMPARE(t.num.format("0.####"), QString("6"));
        QCOMPARE(t.almoney.toString(2), QString("13.34"));   // 10.00 + 3.34 + 0.00
        QCOMPARE(t.zkmoney, t.almoney);
        // What the save stores sums to the same figure.
        Window win;   // a session for the statements
        // The same lines are saved, including the one without goods. A stored sum of 13.34 means
        // its 99 did not reach the table either, so the footer and the database agree.
        sm::Header h{.Mbno = "009", .Mbname = "x"};
        sm::save(h, lines, {});
        QCOMPARE(Fixed::fromVariant(db::scalar("select sum(almoney) from BaseSetMealMb where mbno='009'")).toString(2),
                 QString("13.34"));
    }

    // The checks of a save in their order: each case fails only the check it names.
    void saveChecks_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QList<sm::Line>>("lines");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("atLine");
        QTest::addColumn<QString>("lineField");
        // A line that passes the line checks, used where the case is about the header, so that
        // nothing else can be the cause of a refusal.
        const QList<sm::Line> good{line("M01", "牛奶", "盒", "1")};
        // A single space counts as empty, for the code here and for the name in the next case.
        QTest::newRow("no code") << " " << "x" << good << "编码不能为空,请输入编码" << -1 << "";
        QTest::newRow("no name") << "009" << " " << good << "名称不能为空,请输入名称" << -1 << "";
        QTest::newRow("no goods name") << "009" << "x" << QList<sm::Line>({line("", "", "", ""), line("X9", "", "", "")})
                                       << "第2行与品名为空, 不能保存!" << 1 << "matno";
        QTest::newRow("no unit") << "009" << "x" << QList<sm::Line>({line("M01", "牛奶", " ", "1")})
                                 << "第1行与单位为空, 不能保存!" << 0 << "unit";
        QTest::newRow("zero rate") << "009" << "x" << QList<sm::Line>({line("M01", "牛奶", "盒", "0")})
                                   << "第1行与换算率不能为0或空, 不能保存!" << 0 << "hsl";
        // Codes are compared without regard to case or outer spaces, so "m01" and " M01 " are the
        // same goods. The message names both lines, 1 and 3, and the position returned is the
        // later one, index 2.
        QTest::newRow("same goods and unit, any case")
            << "009" << "x" << QList<sm::Line>({line("m01", "牛奶", "盒", "1"), line("M02", "面包", "个", "1"), line(" M01 ", "牛奶", "盒", "1")})
            << "第1行与3行 商品编码-采购单位重复,请重新输入!" << 2 << "matno";
        QTest::newRow("no goods") << "009" << "x" << QList<sm::Line>({line("", "", "", "")})
                                  << "商品不能都为空! 最好是1个及1个以上!" << -1 << "";
        QTest::newRow("code taken") << "001" << "x" << good << "编码不能为重复,请输入唯一编码" << -1 << "";
        // An empty message means the save is allowed. The key for duplicates is goods and unit
        // together, so M01 may appear once by 盒 and once by 箱.
        QTest::newRow("same goods in another unit") << "009" << "x"
                                                    << QList<sm::Line>({line("M01", "牛奶", "盒", "1"), line("M01", "牛奶", "箱", "12")})
                                                    << "" << -1 << "";
    }
    void saveChecks()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QList<sm::Line>, lines);
        QFETCH(QString, message);
        QFETCH(int, atLine);
        QFETCH(QString, lineField);
        // Takes the code 001 for every case. Only "code taken" uses it; the other cases use 009 or
        // a blank code, so this template doesn't affect them.
        seedTemplate("001", "已有", {"M01"});
        sm::Header h{.Mbno = code, .Mbname = name};
        const auto r = sm::checkSave(core::EditState::Insert, h, lines);
        QCOMPARE(r ? r->refusal.message : QString(), message);
        // An allowed save has no refusal to read a line or field from, so the position is checked
        // only for refused ones.
        if (!r) return;
        QCOMPARE(r->line, atLine);
        QCOMPARE(r->lineField, lineField);
        // The uniqueness check belongs to adding. The same header passes in the Edit state, where
        // the code is expected to be in the table already because it is the template's own.
        if (message.startsWith("编码不能为重复")) QVERIFY(!sm::checkSave(core::EditState::Edit, h, lines));
    }

    // Add: the proposed code, goods filled from the code, amounts to the cent, a typed amount
    // giving the price back; saved in grid order with no log row.
    void addFillsAndSaves()
    {
        seedTemplate("007", "旧", {"M02"});
        // Declared before the window so that it is destroyed after it, and can take any message
        // shown while the window lives.
        qrtest::ScriptedAnswerer a;
        Window win;
        QCOMPARE(win.w->windowTitle(), QString("套餐组模板"));
        QVERIFY(!win.w->ckb_Status->isVisible());
        // The unit column is hidden, yet the line still carries a unit, filled in from the goods
        // code and checked further down. It must stay filled, since a save refuses a line with a
        // blank unit.
        QVERIFY(win.grid()->isColumnHidden(win.grid()->columnOf("unit")));
        win.click("SpeedButtonAdd");
        QCOMPARE(win.w->EditMode, QString("goInsert"));
        // With 007 as the highest code in the table, the next one keeps its leading zeros: 008.
        QCOMPARE(win.w->Edt_Mbno->text(), QString("008"));
        qrtest::retype(win.w->Edt_Mbname, "早餐");
        // Typed in lower case, the code still finds the goods, and the saved row holds it as M01.
        win.typeLine(0, "m01", "3");
        QCOMPARE(win.grid()->text(0, "matname"), QString("牛奶"));
        QCOMPARE(win.grid()->text(0, "unit"), QString("盒"));
        QCOMPARE(win.grid()->text(0, "discount"), QString("100"));
        QCOMPARE(win.grid()->text(0, "almoney"), QString("10.00"));   // 3 × 3.3333
        win.typeCell(0, "discount", "90");
        // 3 × 3.3333 × 90% = 8.99991, rounded to 9.00. It is worked out from the price, not from
        // the 10.00 shown before.
        QCOMPARE(win.grid()->text(0, "zkmoney"), QString("9.00"));
        win.typeLine(1, "M02", "2");
        // A typed amount works backwards into the price: 10 × 100 / (100 × 2) = 5, replacing the 6
        // that the goods code had filled in.
        win.typeCell(1, "almoney", "10");
        QCOMPARE(win.grid()->text(1, "price"), QString("5"));
        QCOMPARE(win.grid()->footerText("almoney"), QString("19.00"));
        win.click("SpeedButtonSave");
        // A save that goes through shows no message. Checking this first makes a failure print the
        // message that was shown rather than just a difference in the rows.
        QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join('|')));
        QCOMPARE(win.w->EditMode, QString("goBrowse"));
        QCOMPARE(rows("008"), (QStringList{"M01/3/3.3333/90/9", "M02/2/5/100/10"}));
        // After the save the list stands on the new template, not on 007, which was there before.
        QCOMPARE(db::text(win.list()->value("mbno")), QString("008"));
        QCOMPARE(qrtest::allLogRows(), 0);
    }

    // A typed code another line has is emptied with its message; unknown goods empty the line.
    void typedCodes()
    {
        qrtest::ScriptedAnswerer a;
        Window win;
        win.click("SpeedButtonAdd");
        win.typeLine(0, "M01", "1");
        win.grid()->setLineCount(2);
        win.typeCell(1, "matno", "m01 ");
        QCOMPARE(a.texts(), QStringList{"该 商品编号-采购单位 已存在,请输入下一条数据"});
        QCOMPARE(win.grid()->text(1, "matno"), QString());
        QCOMPARE(win.grid()->currentLine(), 0);
        win.typeCell(1, "matno", "NOPE");
        QCOMPARE(win.grid()->text(1, "matname"), QString());
        QCOMPARE(win.grid()->text(1, "price"), QString());
    }

    // A typed amount on a line with discount 0 is refused: the line keeps its own amount.
    void amountWithZeroDiscountRefused()
    {
        qrtest::ScriptedAnswerer a;
        Window win;
        win.click("SpeedButtonAdd");
        win.typeLine(0, "M02", "2");
        // Discount 0 brings the amount to 0.00. From then on no price gives an amount of 10, so
        // the typed amount is refused and the price stays at 6.
        win.typeCell(0, "discount", "0");
        win.typeCell(0, "almoney", "10");
        QCOMPARE(a.texts(), QStringList{"折扣为0,不能由金额计算单价"});
        QCOMPARE(win.grid()->text(0, "price"), QString("6"));
        QCOMPARE(win.grid()->text(0, "almoney"), QString("0.00"));
    }

    // A price and a quantity typed into their cells reach the saved row exactly, the amount
    // rounded once; text a number cell cannot take is refused and the line keeps its value.
    void typedNumbersReachTheRow()
    {
        qrtest::ScriptedAnswerer a;
        Window win;
        win.click("SpeedButtonAdd");
        qrtest::retype(win.w->Edt_Mbname, "早餐");
        win.typeLine(0, "M01", "1.5");
        win.typeCell(0, "price", "9.99");
        win.typeCell(0, "discount", "95");
        QCOMPARE(win.grid()->text(0, "almoney"), QString("14.24"));   // 9.99 × 95% × 1.5 = 14.23575
        QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join('|')));
        for (const char* field : {"price", "discount", "num", "almoney"})
            for (const QString typed : {"123456789012345", "-"}) {
                // Emptied on each pass, so that the comparison below sees exactly the one message
                // of this cell and this text.
                a.clear();
                win.typeCell(0, field, typed);
                // The two texts fail for different reasons: a lone minus is not a number at all,
                // while the fifteen digits are one but too large for the cell.
                const QString why = typed == "-" ? QStringLiteral("不是有效的数字") : QStringLiteral("数值超出范围");
                QCOMPARE(a.texts(), QStringList{"\"" + typed + "\" " + why + ",请重新输入！"});
            }
        // Eight refused entries later the line still has its values, and the footer shows that the
        // total wasn't touched either.
        QCOMPARE(win.grid()->text(0, "price"), QString("9.99"));
        QCOMPARE(win.grid()->text(0, "num"), QString("1.5"));
        QCOMPARE(win.grid()->footerText("almoney"), QString("14.24"));
        a.clear();
        win.click("SpeedButtonSave");
        QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join('|')));
        // hsnum equals num because the unit's rate is 1. cbprice 2.1 comes from the cgprice of
        // M01's unit, not from anything typed.
        QCOMPARE(stored("001"), QString("M01 1 9.99 95 1.5 1.5 14.24 14.24 2.1"));
    }

    // A price is never negative and a discount lies within 0-100: anything else is refused aloud
    // and the line keeps its value, never a minus dropped to take the number's size.
    void pricesAndDiscountsInTheirRange_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        const QString noMinus = QStringLiteral("不能输入负数！");
        QTest::newRow("price -5") << "price" << "-5" << noMinus;
        // The full-width minus and digit that an input method produces must be read as -5 and
        // refused like the plain form, not taken as 5.
        QTest::newRow("price －５, as an input mode types") << "price" << QStringLiteral("－５") << noMinus;
        QTest::newRow("discount -5") << "discount" << "-5" << noMinus;
        QTest::newRow("discount 150") << "discount" << "150" << QStringLiteral("折扣必须是0到100之间的数！");
        // The upper limit itself is allowed. The empty message marks this as the accepted case,
        // and the checks below choose their expected values by it.
        QTest::newRow("discount 100 taken") << "discount" << "100" << "";
    }
    void pricesAndDiscountsInTheirRange()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        qrtest::ScriptedAnswerer a;
        Window win;
        win.click("SpeedButtonAdd");
        qrtest::retype(win.w->Edt_Mbname, "早餐");
        win.typeLine(0, "M01", "1.5");
        win.typeCell(0, "price", "9.99");
        win.typeCell(0, "discount", "95");
        // Drops anything recorded while the line was being set up, so that only the answer to the
        // entry under test is compared.
        a.clear();
        win.typeCell(0, field, typed);
        QCOMPARE(a.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(win.grid()->text(0, "price"), QString("9.99"));
        QCOMPARE(win.grid()->text(0, "discount"), message.isEmpty() ? typed : QString("95"));
        a.clear();
        win.click("SpeedButtonSave");
        QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join('|')));
        // The saved amounts follow the discount that was kept: 9.99 × 1.5 = 14.985 becomes 14.99
        // at 100, and 14.23575 becomes 14.24 at 95.
        QCOMPARE(stored("001"), message.isEmpty() ? QString("M01 1 9.99 100 1.5 1.5 14.99 14.99 2.1")
                                                  : QString("M01 1 9.99 95 1.5 1.5 14.24 14.24 2.1"));
    }

    // The goods multi-chooser, reached by its request type from a double click on a code cell,
    // fills the lines from that one on; a pick another line holds stops there with its message.
    void pickedGoodsFillTheLines()
    {
        const auto real = core::providedPicker<core::GoodsMultiPick>();
        // The chooser is registered for the whole program and the one below refers to local
        // variables of this test. The guard puts the former one back even when a failed comparison
        // returns early; otherwise later tests would call into variables that are gone.
        auto restore = qScopeGuard([real] { core::providePicker<core::GoodsMultiPick>(real); });
        QList<core::GoodsMultiPick> asked;
        QList<QStringList> picks{{"m02", "S01"}, {"M01", "s01"}};
        core::providePicker<core::GoodsMultiPick>([&](const core::GoodsMultiPick& r, QWidget*) {
            asked << r;
            const QStringList codes = picks.takeFirst();
            return std::optional<core::Picked>(core::Picked{.code = codes.first(), .codes = codes});
        });
        qrtest::ScriptedAnswerer a;
        Window win;
        win.click("SpeedButtonAdd");
        qrtest::retype(win.w->Edt_Mbname, "早餐");
        win.typeLine(0, "M01", "3");
        // An editor still open on a cell would receive the double click's input, so Escape closes
        // it first. The line must exist before its cell can be clicked, and settling lets the
        // chooser's result reach the grid.
        const auto pickAt = [&](int line) {
            if (QLineEdit* open = qrtest::gridEditor(win.grid())) QTest::keyClick(open, Qt::Key_Escape);
            if (win.grid()->lineCount() <= line) win.grid()->setLineCount(line + 1);
            qrtest::doubleClick(win.grid(), win.grid()->model()->index(line, win.grid()->columnOf("matno")));
            qrtest::settle();
        };
        pickAt(1);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].mode, QString("all"));
        QCOMPARE(win.grid()->lineCount(), 3);
        QCOMPARE(win.grid()->text(1, "matno"), QString("M02"));
        QCOMPARE(win.grid()->text(2, "matname"), QString("香皂"));
        QCOMPARE(win.grid()->text(2, "discount"), QString("100"));
        QCOMPARE(win.grid()->currentField(), QString("price"));
        QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join('|')));
        win.typeCell(1, "num", "1.5");
        pickAt(2);
        QCOMPARE(a.texts(), QStringList{"\"材料编码\"M01与第1行重复"});
        QCOMPARE(win.grid()->currentLine(), 0);
        a.clear();
        win.click("SpeedButtonSave");
        QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join('|')));
        // S01 never got a quantity and is saved with 0 and an amount of 0: a quantity isn't
        // required for a save.
        QCOMPARE(rows("001"), (QStringList{"M01/3/3.3333/100/10", "M02/1.5/6/100/9", "S01/0/4.8/100/0"}));
    }

    // Enter on a code cell: a typed code that names goods moves on; an unknown one, or a line
    // without goods, opens the goods chooser with the code typed. Enter on 备注 turns a remark
    // code into its text; a code that names none stays.
    void enterOnCodeAndRemark()
    {
        const auto real = core::providedPicker<core::GoodsMultiPick>();
        // Needed for the same reason as in the test before: the chooser below writes to this
        // test's local lists.
        auto restore = qScopeGuard([real] { core::providePicker<core::GoodsMultiPick>(real); });
        QStringList asked;
        QList<QStringList> picks{{"M02"}, {"S01"}};
        core::providePicker<core::GoodsMultiPick>([&](const core::GoodsMultiPick& r, QWidget*) {
            asked << r.text;
            const QStringList codes = picks.takeFirst();
            return std::optional<core::Picked>(core::Picked{.code = codes.first(), .codes = codes});
        });
        db::execute("insert into baseremark(codeno, codename) values('01','少糖')");
        qrtest::ScriptedAnswerer a;
        Window win;
        win.click("SpeedButtonAdd");
        win.typeCell(0, "matno", "M01");
        QCOMPARE(asked, QStringList{});
        QCOMPARE(win.grid()->text(0, "matname"), QStringLiteral("牛奶"));
        win.grid()->setLineCount(2);
        // "M0" is only the start of known codes and names no goods itself, so it goes to the
        // chooser as search text. The pick M02 then replaces what was typed.
        win.typeCell(1, "matno", "M0");
        QCOMPARE(asked, QStringList{"M0"});
        QCOMPARE(win.grid()->text(1, "matname"), QStringLiteral("面包"));
        if (QLineEdit* open = qrtest::gridEditor(win.grid())) QTest::keyClick(open, Qt::Key_Escape);
        win.grid()->setLineCount(3);
        win.grid()->setFocus();
        // Enter is pressed on an empty cell without typing, so the request carries an empty text.
        win.grid()->setCurrent(2, "matno");
        QTest::keyClick(win.grid(), Qt::Key_Return);
        qrtest::settle();
        QCOMPARE(asked, (QStringList{"M0", ""}));
        QCOMPARE(win.grid()->text(2, "matname"), QStringLiteral("香皂"));
        win.typeCell(0, "remark", "01");
        QCOMPARE(win.grid()->text(0, "remark"), QStringLiteral("少糖"));
        // No remark has the code 09, so it stays as the operator's own text and no message
        // appears.
        win.typeCell(1, "remark", "09");
        QCOMPARE(win.grid()->text(1, "remark"), QStringLiteral("09"));
        QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join('|')));
    }

    // Every save check's message reaches the operator, nothing is written, the state stays.
    void refusedSaves()
    {
        seedTemplate("001", "已有", {"M01"});
        qrtest::ScriptedAnswerer a;
        Window win;
        win.click("SpeedButtonAdd");
        // Clears the proposed code, since otherwise the check for an empty code would have nothing
        // to refuse.
        win.w->Edt_Mbno->clear();
        win.click("SpeedButtonSave");
        // 001 is already taken, but this save is refused for the missing name and the next one for
        // the missing goods. The uniqueness check comes last, so its message appears only once the
        // rest is in order.
        qrtest::retype(win.w->Edt_Mbno, "001");
        win.click("SpeedButtonSave");
        qrtest::retype(win.w->Edt_Mbname, "组");
        win.click("SpeedButtonSave");
        win.typeLine(0, "M01", "1");
        win.click("SpeedButtonSave");
        QCOMPARE(a.texts(), (QStringList{"编码不能为空,请输入编码", "名称不能为空,请输入名称",
                                         "商品不能都为空! 最好是1个及1个以上!", "编码不能为重复,请输入唯一编码"}));
        QCOMPARE(win.w->EditMode, QString("goInsert"));
        // The single row is the seeded one; four refused saves added nothing.
        QCOMPARE(db::scalar("select count(*) from BaseSetMealMb").toInt(), 1);
    }

    // Editing rewrites the header on every row, updates a line, deletes a removed line with the
    // save, and writes no log row.
    void editRewritesTheTemplate()
    {
        seedTemplate("001", "旧名", {"M01", "M02", "S01"});
        qrtest::ScriptedAnswerer a;
        Window win;
        QCOMPARE(win.grid()->lineCount(), 3);
        win.click("SpeedButtonEdit");
        QCOMPARE(win.w->EditMode, QString("goEditor"));
        // The code ties a template's rows together, so it can't be changed while editing.
        QVERIFY(win.w->Edt_Mbno->isReadOnly());
        qrtest::retype(win.w->Edt_Mbname, "新名");
        win.typeCell(0, "num", "4");
        win.grid()->setFocus();
        win.grid()->setCurrent(2, "matno");
        // Delete takes the line out of the grid at once; its row in the table goes with the save.
        QTest::keyClick(win.grid(), Qt::Key_Delete);
        QCOMPARE(win.grid()->lineCount(), 2);
        win.click("SpeedButtonSave");
        QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join('|')));
        QCOMPARE(rows("001"), (QStringList{"M01/4/2/100/8", "M02/1/2/100/2"}));
        // Both remaining rows carry the new name, including M02, whose line wasn't touched. A row
        // left with the old name would give the template two names.
        QCOMPARE(db::scalar("select count(*) from BaseSetMealMb where mbname='新名'").toInt(), 2);
        // The list shows one entry per template, however many rows it has.
        QCOMPARE(win.list()->rowCount(), 1);
        QCOMPARE(qrtest::allLogRows(), 0);
    }

    // A template saved without touching its lines keeps every stored number, whatever the
    // display formats show of it (a discount with a half, amounts and prices beyond the shown
    // places); a line computed again keeps the exact values it computed.
    void savingKeepsTheStoredNumbers_data()
    {
        QTest::addColumn<QString>("moneyFmt");
        QTest::addColumn<int>("moneyDec");
        // -1 leaves the session's formats alone. The other case shows money with one decimal, so
        // an amount read back from its displayed text would lose its cents.
        QTest::newRow("start-up formats") << QString() << -1;
        QTest::newRow("money to the jiao") << "0.#" << 1;
    }
    void savingKeepsTheStoredNumbers()
    {
        QFETCH(QString, moneyFmt);
        QFETCH(int, moneyDec);
        if (moneyDec >= 0) {
            core::session().SysSet.MoneyFmt = moneyFmt;
            core::session().SysSet.MoneyDec = moneyDec;
        }
        // 18.95 is deliberately not what the line gives when computed: 12.6316 × 95.5% × 1.5 =
        // 18.094767, or 18.09. A save that worked out untouched lines again would therefore change
        // the row and fail the comparison.
        db::execute("insert into BaseSetMealMb(flag,mbno,mbname,mbremark,mbstatus,matno,matname,zunit,unit,hsl,price,"
                    "discount,num,hsnum,zkmoney,almoney,cbprice) values"
                    "('0','001','套','','0','M01','牛奶','盒','盒',1,12.6316,95.5,1.5,1.5,18.95,18.95,2.3457),"
                    "('0','001','套','','0','M02','面包','个','个',1,9.99,100,1,1,9.99,9.99,4)");
        const QString before = stored("001");
        qrtest::ScriptedAnswerer a;
        Window win;
        win.click("SpeedButtonEdit");
        qrtest::retype(win.w->Edt_Mbname, "新名");
        win.click("SpeedButtonSave");
        QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join('|')));
        QCOMPARE(stored("001"), before);
        // Fixes the starting text itself, so that the comparison above can't pass on two equally
        // wrong readings.
        QCOMPARE(before, QString("M01 1 12.6316 95.5 1.5 1.5 18.95 18.95 2.3457|M02 1 9.99 100 1 1 9.99 9.99 4"));

        // Loaded again, a new quantity is computed from the stored price and discount.
        win.click("SpeedButtonEdit");
        // Only this line is computed again: 9.99 × 1.5 = 14.985, stored as 14.99. The first line
        // keeps its 18.95 although the same save writes it.
        win.typeCell(1, "num", "1.5");
        win.click("SpeedButtonSave");
        QCOMPARE(stored("001"), QString("M01 1 12.6316 95.5 1.5 1.5 18.95 18.95 2.3457|M02 1 9.99 100 1.5 1.5 14.99 14.99 4"));
    }

    // Deleting asks, removes every row with one log row; without a template 修改 and 删除 say so.
    void deleteTemplate()
    {
        seedTemplate("001", "甲", {"M01"});
        seedTemplate("002", "乙", {"M01", "M02"});
        qrtest::ScriptedAnswerer a;
        Window win;
        win.list()->setCurrentRow(1);
        QCOMPARE(win.w->Edt_Mbno->text(), QString("002"));
        // One answer for the first question only. The second click finds none waiting, and there
        // the deletion goes ahead.
        a.answers << ui::Answer::No;
        win.click("SpeedButtonDelete");
        QCOMPARE(rows("002").size(), 2);
        win.click("SpeedButtonDelete");
        QCOMPARE(rows("002"), QStringList());
        QCOMPARE(rows("001").size(), 1);
        // The template had two rows, but its deletion is logged once, under its code.
        QCOMPARE(qrtest::logRows("删除", "套餐组模板", "002"), 1);
        QCOMPARE(qrtest::allLogRows(), 1);
        // After the deletion no template is selected although 001 still exists, which is why the
        // two clicks below are refused.
        QVERIFY(win.w->Edt_Mbno->text().isEmpty());
        a.clear();
        win.click("SpeedButtonEdit");
        win.click("SpeedButtonDelete");
        QCOMPARE(a.texts(), (QStringList{"没有选中相应的套餐组,不能修改套餐组信息", "没有选中相应的套餐组,不能删除套餐组信息"}));
    }

    // The chooser lists stopped templates until a filter is typed, and returns code and name.
    void chooserReturnsThePick()
    {
        seedTemplate("001", "早餐", {"M01", "M02"});
        seedTemplate("002", "停用早餐", {"M01"}, "1");
        seedTemplate("010", "早餐二", {"M02"});
        // The window is created by its registered name, as the program does it; the cast then
        // confirms that the name leads to the expected class. The pointer owns the window to the
        // end of the test.
        std::unique_ptr<QWidget> w(core::createWindow("TfrmBSetMealMbQ"));
        auto* q = qobject_cast<TfrmBSetMealMbQ*>(w.get());
        QVERIFY(q);
        qrtest::ScriptedAnswerer a;
        QStringList first, typed;
        // Runs in place of waiting for an operator once the dialog is opened, and its return value
        // is the dialog's result.
        a.dialogs << [&](QDialog* d) {
            d->show();
            auto codes = [&] {
                QStringList out;
                for (int r = 0; r < q->grid()->rowCount(); ++r) out << db::text(q->grid()->value(r, "mbno"));
                return out;
            };
            first = codes();
            qrtest::retype(q->Edtname, "早餐");
            // The name of 002 contains the typed text too, but its status is 1, so typing a filter
            // drops it.
            typed = codes();
            // Row 1 of the filtered list is 010; before filtering it was 002.
            q->grid()->setCurrentRow(1);
            QTest::keyClick(q->grid(), Qt::Key_Return);
            return d->result();
        };
        ui::execDialog(q);
        QCOMPARE(a.dialogTitles, QStringList{"套餐组模板选择"});
        QCOMPARE(first, (QStringList{"001", "002", "010"}));
        QCOMPARE(typed, (QStringList{"001", "010"}));
        // The caller reads the choice from these members after the dialog has closed, so they must
        // keep their values until then.
        QCOMPARE(q->Picked, quint8(1));
        QCOMPARE(q->Edit1->text(), QString("010"));
        QCOMPARE(q->Edit2->text(), QString("早餐二"));
    }

    void screenshot()
    {
        // The variable both switches the test on and names the folder for the picture; without it
        // the test is reported as skipped.
        if (!qEnvironmentVariableIsSet("QR_SCREENSHOTS")) QSKIP("screenshots on request");
        qrtest::ScriptedAnswerer a;
        seedTemplate("001", "午餐", {"M02"});
        Window win;
        win.click("SpeedButtonAdd");
        qrtest::retype(win.w->Edt_Mbname, "早餐套餐");
        qrtest::retype(win.w->Edt_MbRemark, "每周配送");
        win.typeLine(0, "M01", "3");
        win.typeCell(0, "discount", "90");
        win.typeLine(1, "M02", "2");
        win.typeLine(2, "S01", "1");
        win.click("SpeedButtonSave");
        // Gives the window a moment to handle pending events after the save, so that the picture
        // shows the saved state.
        QTest::qWait(50);
        win.w->grab().save(qEnvironmentVariable("QR_SCREENSHOTS") + "/TfrmBaseSetMealMb.png");
    }
};

QR_TEST_MAIN(TestSetMeals)
#include "tst_setmeals.moc"
