/*
 * Checks the arithmetic of goods lines on values built in memory: each case makes one or more
 * lines, calls a goodsdoc function or a method of the line, and compares exact decimal results.
 * Figures are written as strings and turned into Fixed by fx(), so no binary rounding enters.
 * Pricing, unit change and typed amounts alter a line in place, and its amount and base quantity
 * are then read back from it. Amounts are rounded to the cent with halves going away from zero,
 * which decides many of the expected figures.
 */
#include "../common/TestHarness.h"
#include "families/goodsdoc/GoodsLine.h"
#include "families/goodsdoc/LineMath.h"
#include <stdexcept>

// The arithmetic of a back-office goods-document line: amounts, base quantities, sale-price
// pricing with the stock's cost as discount, unit changes, typed amounts and the totals.
namespace {

using goodsdoc::GoodsLine;
using goodsdoc::UnitPrice;

// Turns a figure of a data row into a Fixed. A malformed one ends the whole program through
// qFatal, so a typing slip can't pass as some other number.
Fixed fx(const QString& s)
{
    bool ok = false;
    const Fixed f = Fixed::fromString(s, &ok);
    if (!ok) qFatal("bad number %s", qPrintable(s));
    return f;
}

// Builds a valid line of G1 whose unit is 个 whatever the rate. The order is rate, price, discount,
// quantity, while lineAmount() and checkedLineAmount() take price, quantity, discount; a swap
// compiles unnoticed, as the arguments share one type.
GoodsLine goods(const QString& hsl, const QString& price, const QString& disc, const QString& num)
{
    return GoodsLine{.matno = "G1", .matname = "可乐", .zunit = "个", .unit = "个", .hsl = fx(hsl),
                     .price = fx(price), .discount = fx(disc), .num = fx(num)};
}

// Stands for goods without a stock row.
std::optional<Fixed> none() { return std::nullopt; }

} // namespace

class TestGoodsLines : public QObject {
    Q_OBJECT
private slots:
    void amountAndBaseQuantity_data()
    {
        QTest::addColumn<QString>("hsl");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("disc");
        QTest::addColumn<QString>("num");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("hsnum");
        // 9.99 × 1.5 = 14.985, which becomes 14.99.
        QTest::newRow("half a cent rounds away from zero") << "1" << "9.99" << "100" << "1.5" << "14.99" << "1.5";
        QTest::newRow("discount 70") << "1" << "10" << "70" << "3" << "21" << "3";
        // 0.3333 × 3 = 0.9999, which becomes 1.00; a price cut to cents beforehand would give
        // 0.99. The base quantity is 3 × 24 = 72.
        QTest::newRow("below the cent exact before rounding") << "24" << "0.3333" << "100" << "3" << "1" << "72";
        // The half goes away from zero on this side too, so a line and its reversal cancel out:
        // 14.99 and -14.99.
        QTest::newRow("negative quantity") << "1" << "9.99" << "100" << "-1.5" << "-14.99" << "-1.5";
        // The line costs nothing but still moves 2 × 12 = 24 base units. Typing an amount treats a
        // discount of 0 differently, see typedAmount_data().
        QTest::newRow("discount 0") << "12" << "9.99" << "0" << "2" << "0" << "24";
        // The rate has no part in the amount: 5 × 2 = 10 stands although the base quantity is 0.
        QTest::newRow("rate 0 gives no base quantity") << "0" << "5" << "100" << "2" << "10" << "0";
        // 1.15 × 3.3 = 3.795, and 95 % of that is 3.60525, so 3.61. The base quantity is 3.3 × 0.5
        // = 1.65.
        QTest::newRow("fractional rate and discount") << "0.5" << "1.15" << "95" << "3.3" << "3.61" << "1.65";
    }
    void amountAndBaseQuantity()
    {
        QFETCH(QString, hsl);
        QFETCH(QString, price);
        QFETCH(QString, disc);
        QFETCH(QString, num);
        QFETCH(QString, amount);
        QFETCH(QString, hsnum);
        const GoodsLine l = goods(hsl, price, disc, num);
        // No amount has been typed into this line, so the two figures must agree.
        QCOMPARE(l.zkMoney(), fx(amount));
        QCOMPARE(l.almoney(), fx(amount));
        QCOMPARE(l.hsnum(), fx(hsnum));
    }

    // 单价 the sale price of the unit; 折扣% the cost (stock price × rate, else the purchase
    // price) in whole per cent of it; 100 without a sale price.
    // What a line's columns keep (fourteen whole places) is worked out exactly: a line whose
    // amount, at its discount or at full price, or whose base quantity would leave them is
    // refused by the column check, and the arithmetic refuses such an amount rather than wrap.
    void columnCheckAndRefusedAmounts_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("num");
        QTest::addColumn<QString>("disc");
        QTest::addColumn<QString>("hsl");
        QTest::addColumn<QString>("amount");      // empty: refused
        QTest::addColumn<bool>("fits");
        QTest::newRow("the largest amount") << "99999999999999.99" << "1" << "100" << "1" << "99999999999999.99" << true;
        // The half cent carries it to 100000000000000.00, which has fifteen whole digits.
        QTest::newRow("half a cent rounds it beyond") << "99999999999999.995" << "1" << "100" << "1" << "" << false;
        // 33 × 99999999999999 = 3299999999999967, sixteen digits where fourteen fit.
        QTest::newRow("a fourteen-digit count at 33, once wrapped")
            << "33" << "99999999999999" << "100" << "1" << "" << false;
        QTest::newRow("beyond even 128 bits") << "99999999999999" << "99999999999999" << "99999999999999" << "1" << ""
                                              << false;
        // The product still has fourteen whole digits, so the limit holds alike for negative
        // amounts.
        QTest::newRow("negative, the largest") << "-9999999999999.9" << "10" << "100" << "1" << "-99999999999999.00"
                                               << true;
        // At 1 % the amount is 5000000000000, but at full price it is 500000000000000, fifteen
        // digits. So the amount can be worked out while the line is still refused.
        QTest::newRow("fits at 1 %, not at full price") << "5000000000000" << "100" << "1" << "1" << "5000000000000.00"
                                                        << false;
        // The amount is small, but the base quantity 10000000000 × 10000 = 100000000000000 has
        // fifteen digits.
        QTest::newRow("base quantity beyond") << "0.01" << "10000000000" << "100" << "10000" << "100000000.00" << false;
    }
    void columnCheckAndRefusedAmounts()
    {
        QFETCH(QString, price);
        QFETCH(QString, num);
        QFETCH(QString, disc);
        QFETCH(QString, hsl);
        QFETCH(QString, amount);
        QFETCH(bool, fits);
        // An amount is refused in two ways: checkedLineAmount() returns no value, lineAmount()
        // throws std::overflow_error. Both are held to the same rows.
        const std::optional<Fixed> got = goodsdoc::checkedLineAmount(fx(price), fx(num), fx(disc));
        // Compared as text with two decimals, so the amount column has to be written with them.
        QCOMPARE(got ? got->toString(2) : QString(), amount);
        QCOMPARE(goodsdoc::lineFitsColumns(fx(price), fx(num), fx(disc), fx(hsl), std::nullopt), fits);
        if (amount.isEmpty()) QVERIFY_THROWS_EXCEPTION(std::overflow_error, goodsdoc::lineAmount(fx(price), fx(num), fx(disc)));
    }

    void salePricePricing_data()
    {
        QTest::addColumn<QString>("hsl");
        QTest::addColumn<QString>("cg");
        QTest::addColumn<QString>("xs");
        QTest::addColumn<QString>("stock");     // empty: no stock row
        QTest::addColumn<QString>("disc");
        // 8 / 12.5 = 64 %.
        QTest::newRow("purchase price without stock row") << "1" << "8" << "12.5" << "" << "64";
        // 7.3333 / 12.5 = 58.67 %, so 59; the purchase price would have given 64.
        QTest::newRow("stock cost wins, rounded to a whole per cent") << "1" << "8" << "12.5" << "7.3333" << "59";
        // 4.04 / 8 = 50.5 %, so 51.
        QTest::newRow("half per cent rounds up") << "1" << "0" << "8" << "4.04" << "51";
        // The stock cost is per base unit and is multiplied by the rate first: 8 × 24 = 192, and
        // 192 / 240 = 80 %. The purchase price 150 is already that of the 箱.
        QTest::newRow("stock cost of the unit") << "24" << "150" << "240" << "8" << "80";
        // With a sale price of 0 there is nothing to divide by.
        QTest::newRow("no sale price") << "1" << "8" << "0" << "7" << "100";
    }
    void salePricePricing()
    {
        QFETCH(QString, hsl);
        QFETCH(QString, cg);
        QFETCH(QString, xs);
        QFETCH(QString, stock);
        QFETCH(QString, disc);
        // Starts in another unit and at price 0, so the checks below show what priceAtSale() wrote
        // over it.
        GoodsLine l = goods("1", "0", "100", "2");
        goodsdoc::priceAtSale(l, UnitPrice{.unit = "箱", .hsl = fx(hsl), .cgprice = fx(cg), .xsprice = fx(xs)},
                              stock.isEmpty() ? none() : std::optional<Fixed>(fx(stock)));
        QCOMPARE(l.unit, QString("箱"));
        QCOMPARE(l.hsl, fx(hsl));
        QCOMPARE(l.price, fx(xs));
        QCOMPARE(l.discount, fx(disc));
    }

    // A change of unit keeps the quantity in base units; a unit with rate 0 never divides.
    void unitChangeKeepsBaseQuantity()
    {
        // 48 个 at 24 to the 箱 become 2 箱. The cost 8 × 24 = 192 is 80 % of 240, so the amount is 2
        // × 240 × 0.8 = 384.
        GoodsLine l = goods("1", "12.5", "100", "48");
        goodsdoc::changeUnit(l, UnitPrice{.unit = "箱", .hsl = Fixed(24), .xsprice = Fixed(240)}, Fixed(8));
        QCOMPARE(l.num, Fixed(2));
        QCOMPARE(l.hsnum(), Fixed(48));
        QCOMPARE(l.discount, Fixed(80));
        QCOMPARE(l.almoney(), fx("384"));

        // With rate 0 there is nothing to convert by, so the quantity 5 stays as it is and the
        // base quantity is 5 × 0 = 0.
        GoodsLine z = goods("1", "12.5", "100", "5");
        goodsdoc::changeUnit(z, UnitPrice{.unit = "包", .hsl = Fixed(0), .xsprice = Fixed(3)}, none());
        QCOMPARE(z.num, Fixed(5));
        QCOMPARE(z.hsnum(), Fixed(0));
    }

    void typedAmount_data()
    {
        QTest::addColumn<QString>("disc");
        QTest::addColumn<QString>("num");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("price");     // 单价 after the typed amount
        QTest::addColumn<QString>("discAfter");
        QTest::addColumn<QString>("amount");    // 金额 after
        // The price is worked back from the amount through quantity and discount: 21 / (3 × 0.7) =
        // 10.
        QTest::newRow("price follows the amount") << "70" << "3" << "0" << "21" << "10" << "70" << "21";
        // 10 / 3 is held as 3.3333, and three times that is 9.9999, yet the line has to show the
        // typed 10.
        QTest::newRow("amount kept where four places cannot give it back")
            << "100" << "3" << "0" << "10" << "3.3333" << "100" << "10";
        // A discount of 0 would leave nothing to divide by, so the header's 80 goes into the line:
        // 16 / (2 × 0.8) = 10.
        QTest::newRow("zero discount takes the header's") << "0" << "2" << "80" << "16" << "10" << "80" << "16";
        // Neither line nor header has a discount, so 100 is put in and the price is 10 / 4 = 2.5.
        QTest::newRow("zero discount and no header: 100") << "0" << "4" << "0" << "10" << "2.5" << "100" << "10";
        // Without a quantity no price can be worked out: the starting price 5 stays and the typed
        // 50 is not kept.
        QTest::newRow("quantity 0 changes nothing") << "100" << "0" << "0" << "50" << "5" << "100" << "0";
    }
    void typedAmount()
    {
        QFETCH(QString, disc);
        QFETCH(QString, num);
        QFETCH(QString, header);
        QFETCH(QString, typed);
        QFETCH(QString, price);
        QFETCH(QString, discAfter);
        QFETCH(QString, amount);
        GoodsLine l = goods("1", "5", disc, num);
        goodsdoc::typeAmount(l, fx(typed), fx(header));
        QCOMPARE(l.price, fx(price));
        QCOMPARE(l.discount, fx(discAfter));
        QCOMPARE(l.almoney(), fx(amount));
        // Another quantity gives the computed amount again.
        if (!l.num.isZero()) {
            // In the row with price 3.3333, one piece then comes to 3.33 and the typed 10 is gone.
            l.setNum(Fixed(1));
            QCOMPARE(l.almoney(), goodsdoc::lineAmount(l.price, Fixed(1), l.discount));
        }
    }

    // 总折扣 for the lines with a code; totals over the lines with code and name.
    void headerDiscountAndTotals()
    {
        // Two whole lines, one with a code but no name, and an empty one. The discount reaches the
        // first three, the totals take the first two.
        QList<GoodsLine> lines{goods("1", "10", "100", "3"), goods("24", "9.99", "100", "1.5"),
                               GoodsLine{.matno = "X9", .price = Fixed(1), .num = Fixed(7)}, GoodsLine{}};
        goodsdoc::setAllDiscounts(lines, fx("70"));
        QCOMPARE(lines[0].almoney(), Fixed(21));
        QCOMPARE(lines[1].almoney(), fx("10.49"));     // 10.4895
        QCOMPARE(lines[2].discount, Fixed(70));
        QCOMPARE(lines[3].discount, Fixed(100));
        const goodsdoc::GoodsTotals t = goodsdoc::totals(lines);
        // 3 + 1.5; the 7 of X9 stays out because that line has no name.
        QCOMPARE(t.qty, fx("4.5"));
        QCOMPARE(t.amount, fx("31.49"));
        QCOMPARE(t.gross, fx("44.99"));                // 30 + 14.985 → 14.99
    }

    void lineChecks_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        // The name tried here is a single blank, which counts as empty.
        QTest::newRow("no name") << 0 << "第2行与品名为空,不能保存!" << "Matno";
        QTest::newRow("no unit") << 1 << "第2行与单位为空,不能保存!" << "Unit";
        QTest::newRow("rate 0") << 2 << "第2行与换算率不能为0或空,不能保存!" << "hsl";
        QTest::newRow("a line without code is not checked") << 3 << "" << "";
    }
    void lineChecks()
    {
        QFETCH(int, which);
        QFETCH(QString, message);
        QFETCH(QString, field);
        // Each case spoils one thing in an otherwise good line, so the message can come from one
        // check alone.
        GoodsLine bad = goods("1", "1", "100", "1");
        if (which == 0) bad.matname = " ";
        if (which == 1) bad.unit.clear();
        if (which == 2) bad.hsl = Fixed(0);
        if (which == 3) bad = GoodsLine{.matname = "x"};
        // The spoilt line stands second of four. The message counts from 1 and says 第2行, while row
        // counts from 0 and is 1. Without a fault there is no result, and both texts compare as
        // empty; the blank last line raises none either.
        const auto p = goodsdoc::checkLines({goods("1", "1", "100", "1"), bad, goods("1", "1", "100", "1"), GoodsLine{}});
        QCOMPARE(p ? p->message : QString(), message);
        QCOMPARE(p ? p->field : QString(), field);
        if (p) QCOMPARE(p->row, 1);
    }
};

QR_TEST_MAIN(TestGoodsLines)
#include "tst_goodslines.moc"
