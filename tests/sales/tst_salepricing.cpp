#include "../common/TestHarness.h"
#include "core/Session.h"
#include "sales/SalePricing.h"

// The member pricing of the sales documents: the level's wholesale price, the member's latest
// audited purchase in the unit over it, and the two ways of showing them (price alone, or sale
// price and a discount). One shop, written once; pricing writes nothing.
namespace {

using sales::SaleContext;
using goodsdoc::GoodsLine;

// Warehouse 01 keeps GW and G0, 02 keeps nothing. GW: 个 sells at 40 with the wholesale prices
// 36 / 30 / 24 of the levels A, B, C; 箱 of 10 at 400 / 360 / 300 / 240, the marked sale unit.
// G0: the same sale prices and no wholesale prices. A member per level (A, b, C, none) and per
// history: "same" bought both goods in 个 at 28 less 10 %, "other" in 箱 at 280 less 10 %,
// "none" never.
void seed()
{
    db::execute("insert into basestore(StoreNo, StoreName) values('01','总仓'),('02','分仓')");
    db::execute("insert into baseMats_lb(CodeNo,CodeName,ParentID) values('A','食品','')");
    db::execute("insert into BaseMats(Matno, MatName, gg, unit, xiaolb) values"
                "('GW','可乐','500ml','个','A'),('G0','雪碧','','个','A')");
    db::execute("insert into BaseMats_Unit(matno, unit, hsl, cgprice, xsprice, pfprice, pfprice2, pfprice3, mark, isxs, flag) "
                "values('GW','个',1,20,40,36,30,24,'0','0','0'),('GW','箱',10,200,400,360,300,240,'1','1','0'),"
                "('G0','个',1,20,40,0,0,0,'0','0','0'),('G0','箱',10,200,400,0,0,0,'1','1','0')");
    db::execute("insert into mat_kc(storeno, matno, num, price, alMoney) values"
                "('01','GW',100,18.5,1850),('01','G0',100,19,1900)");
    int n = 0;
    for (const QString level : {"A", "b", "C", ""})
        for (const QString history : {"same", "other", "none"}) {
            const QString code = "M" + (level.isEmpty() ? QString("-") : level) + history;
            db::execute("insert into BaseCounter(CounterNo, CounterName, Stype, D_level, Remark) "
                        "values(:c, :c, '4', :l, '常客')",
                        {{"c", code}, {"l", level}});
            if (history == "none") continue;
            const QString lsh = QString("XC%1").arg(++n);
            db::execute("insert into mat_xchumt(lsh, orderdate, custno, custname, flag, mark) "
                        "values(:l, '2026-01-10', :c, :c, '1', '0')",
                        {{"l", lsh}, {"c", code}});
            const bool same = history == "same";
            db::execute("insert into mat_xchudt(lsh, Matno, Matname, zUnit, Unit, hsl, price, discount, num) values"
                        "(:l, 'GW', '可乐', '个', :u, :h, :p, 90, 1), (:l2, 'G0', '雪碧', '个', :u2, :h2, :p2, 90, 1)",
                        {{"l", lsh}, {"u", same ? "个" : "箱"}, {"h", same ? 1 : 10}, {"p", same ? 28 : 280},
                         {"l2", lsh}, {"u2", same ? "个" : "箱"}, {"h2", same ? 1 : 10}, {"p2", same ? 28 : 280}});
        }
    core::setOperator(TCurrUser{.Emp_Code = "Admin", .Emp_Name = "销售员"});
}

SaleContext context(const QString& member, bool xsDiscount = false, bool useCgUnit = false)
{
    const auto m = sales::memberInfo(member);
    return SaleContext{.storeNo = "01", .custNo = member, .level = m ? m->level : QString(),
                       .xsDiscount = xsDiscount, .useCgUnit = useCgUnit};
}

GoodsLine priced(const QString& code, const SaleContext& c, GoodsLine from = {})
{
    const auto l = sales::priceLine(from, code, c);
    if (!l) qFatal("no goods %s", qPrintable(code));
    return *l;
}

void sale(const QString& lsh, const QString& date, const QString& member, const QString& flag, const QString& mark,
          const QString& price)
{
    db::execute("insert into mat_xchumt(lsh, orderdate, custno, custname, flag, mark) values(:l, :d, :c, :c, :f, :m)",
                {{"l", lsh}, {"d", date}, {"c", member}, {"f", flag}, {"m", mark}});
    db::execute("insert into mat_xchudt(lsh, Matno, Matname, zUnit, Unit, hsl, price, discount, num) "
                "values(:l, 'GW', '可乐', '个', '个', 1, :p, 100, 1)",
                {{"l", lsh}, {"p", price}});
}

} // namespace

class TestSalePricing : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        const QString why = qrtest::freshDatabaseWith(seed);
        QVERIFY2(why.isEmpty(), qPrintable(why));
    }

    // Level × wholesale price × earlier sale × how discounts show: the price and discount an
    // entered code gets.
    void chain_data()
    {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("goods");
        QTest::addColumn<bool>("xsDiscount");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("discount");
        // What the level alone gives GW: the price shown alone, or as a discount on 40.
        const QMap<QString, QPair<QString, QString>> level{
            {"A", {"36", "90"}}, {"b", {"30", "75"}}, {"C", {"24", "60"}}, {"", {"40", "100"}}};
        for (const QString lv : {"A", "b", "C", ""})
            for (const QString goods : {"GW", "G0"})
                for (const QString history : {"same", "other", "none"})
                    for (const bool xs : {false, true}) {
                        const QString member = "M" + (lv.isEmpty() ? QString("-") : lv) + history;
                        QString price, discount;
                        if (history == "same") {
                            // 28 less 10 %: 25.20, or 63 % of 40.
                            price = xs ? "40" : "25.2";
                            discount = xs ? "63" : "100";
                        } else if (goods == "GW") {
                            price = xs ? "40" : level[lv].first;
                            discount = xs ? level[lv].second : "100";
                        } else {
                            price = "40";
                            discount = "100";
                        }
                        QTest::addRow("%s %s %s %s", qPrintable(lv.isEmpty() ? "no level" : lv), qPrintable(goods),
                                      qPrintable(history), xs ? "discount shown" : "price only")
                            << member << goods << xs << price << discount;
                    }
    }
    void chain()
    {
        QFETCH(QString, member);
        QFETCH(QString, goods);
        QFETCH(bool, xsDiscount);
        QFETCH(QString, price);
        QFETCH(QString, discount);
        const GoodsLine l = priced(goods, context(member, xsDiscount));
        QCOMPARE(l.unit, QString("个"));
        QCOMPARE(l.hsl, Fixed(1));
        QCOMPARE(l.price.format("0.####"), price);
        QCOMPARE(l.discount.format("0"), discount);
    }

    // No sale price to divide by: the discount stays 100.
    void zeroSalePrice()
    {
        const sales::UnitPrices u{.unit = "个", .xsprice = Fixed(0), .pfprice = Fixed(5)};
        for (const std::optional<sales::EarlierSale>& e :
             {std::optional<sales::EarlierSale>(), std::optional(sales::EarlierSale{.price = Fixed(3), .discount = Fixed(90)})}) {
            const sales::MemberPrice p = sales::memberPrice("a", u, e, true);
            QCOMPARE(p.price, Fixed(0));
            QCOMPARE(p.discount, Fixed(100));
        }
    }

    // The newest audited sale decides (sale date, then entry), whichever bill it stands on; a held
    // bill and another member's sale do not.
    void latestAuditedSaleWins()
    {
        sale("T1", "2026-02-01", "M-none", "1", "0", "31");
        sale("T2", "2026-02-01", "M-none", "1", "3", "32");     // a retail bill, entered later
        sale("T3", "2026-01-20", "M-none", "1", "0", "33");     // older
        sale("T4", "2026-03-01", "M-none", "0", "0", "34");     // held
        sale("T5", "2026-03-01", "MAnone", "1", "0", "35");     // another member
        QCOMPARE(priced("GW", context("M-none")).price, Fixed(32));
        db::execute("delete from mat_xchudt where lsh like 'T%'");
        db::execute("delete from mat_xchumt where lsh like 'T%'");
        QCOMPARE(priced("GW", context("M-none")).price, Fixed(40));
    }

    // The entered goods: name, base unit, cost of a base unit from the warehouse's stock, else
    // the purchase price; the return takes only goods its warehouse keeps.
    void goodsAndCost()
    {
        GoodsLine kept{.ord = 7, .num = Fixed::fromString("1.5"), .remark = "急"};
        const GoodsLine l = priced(" GW ", context("M-none"), kept);
        QCOMPARE(l.matno, QString("GW"));
        QCOMPARE(l.matname, QString("可乐"));
        QCOMPARE(l.gg, QString("500ml"));
        QCOMPARE(l.zunit, QString("个"));
        QCOMPARE(l.cbprice, Fixed::fromString("18.5"));
        QCOMPARE(l.ord, qint64(7));
        QCOMPARE(l.num, Fixed::fromString("1.5"));
        QCOMPARE(l.remark, QString("急"));
        QCOMPARE(l.almoney(), Fixed(60));

        SaleContext other = context("M-none");
        other.storeNo = "02";
        QCOMPARE(priced("GW", other).cbprice, Fixed(20));
        other.stockedOnly = true;
        QVERIFY(!sales::priceLine({}, "GW", other));
        other.storeNo = "01";
        QVERIFY(sales::priceLine({}, "GW", other));
        QVERIFY(!sales::priceLine({}, "G", context("M-none")));
    }

    // With units in use a new line takes the marked sale unit; another unit keeps the quantity in
    // base units and is priced for itself, the earlier sale in that unit included.
    void unitsInUse()
    {
        const SaleContext c = context("Mbother", false, true);
        GoodsLine l = priced("GW", c);
        QCOMPARE(l.unit, QString("箱"));
        QCOMPARE(l.hsl, Fixed(10));
        QCOMPARE(l.price, Fixed::fromString("252"));         // 280 less 10 %, bought in 箱
        l.setNum(Fixed::fromString("1.5"));
        QVERIFY(sales::changeSaleUnit(l, "个", c));
        QCOMPARE(l.num, Fixed(15));
        QCOMPARE(l.price, Fixed(30));                       // level b in 个
        QCOMPARE(l.almoney(), Fixed(450));
        QVERIFY(!sales::changeSaleUnit(l, "桶", c));
        QCOMPARE(l.unit, QString("个"));
        // Entered again, the line keeps its unit.
        QCOMPARE(priced("GW", c, l).unit, QString("个"));
        QCOMPARE(sales::saleUnits("GW"), QStringList({"个", "箱"}));
    }

    // A new member prices every line again, only when he has a level.
    void memberChange()
    {
        QList<GoodsLine> lines{priced("GW", context("M-none")), GoodsLine{}, priced("G0", context("M-none"))};
        lines[0].setNum(Fixed(2));
        sales::repriceForMember(lines, context("MCnone"));
        QCOMPARE(lines[0].price, Fixed(24));
        QCOMPARE(lines[0].num, Fixed(2));
        QCOMPARE(lines[2].price, Fixed(40));
        QVERIFY(!lines[1].hasCode());
        lines[0].setPrice(Fixed(39));
        sales::repriceForMember(lines, context("M-none"));
        QCOMPARE(lines[0].price, Fixed(39));

        const auto m = sales::memberInfo("Mbnone");
        QVERIFY(m);
        QCOMPARE(m->name, QString("Mbnone"));
        QCOMPARE(m->remark, QString("常客"));
        QCOMPARE(m->level, QString("b"));
        db::execute("update BaseCounter set Stype = '1' where CounterNo = 'Mbnone'");
        QVERIFY(!sales::memberInfo("Mbnone"));
        db::execute("update BaseCounter set Stype = '4' where CounterNo = 'Mbnone'");
    }
};

QR_TEST_MAIN(TestSalePricing)
#include "tst_salepricing.moc"
