#include "StockFixture.h"
#include "../common/WindowDriver.h"
#include "warehouse/StocktakeCheck.h"
#include "warehouse/UfrmMat_PD.h"
#include <QSqlRecord>
#include <QLabel>
#include <QScopeGuard>
#include <QToolButton>
#include <memory>
#include <string_view>

// The stocktake's reconciliation against the book stock and its adjustment into an unaudited
// profit-and-loss document, whose audit brings the books to the count.
namespace {

using namespace stockfx;

QStringList linesText(const QList<warehouse::GoodsLine>& lines)
{
    QStringList out;
    for (const auto& l : lines)
        out << l.matno + " " + l.num.toString() + " " + l.price.toString() + " " + l.almoney().toString();
    return out;
}

warehouse::StocktakeAdjustment adjustment(const QList<warehouse::GoodsLine>& lines)
{
    return {.stocktakeLsh = "PD1", .store = "01", .storeName = QStringLiteral("总仓"), .day = QDate(2012, 2, 28),
            .remarks = QStringLiteral("月末盘点"), .man = "Admin", .manName = QStringLiteral("仓管员"), .lines = lines};
}

// The worked example's books in 01: carried over 10 at January's end, in February a receipt of
// 5, a requisition of 3 and a transfer of 2 in (book 14); an audited full count of 13 on the 28th.
void workedExampleBooks()
{
    carriedOver("J1", "01", QDate(2012, 1, 1), QDate(2012, 1, 31), {{"G1", "10", "25"}});
    doc(Doc::Receipt, "RK1", QDate(2012, 2, 10), "01", {{"G1", "5", "12.5"}});
    doc(Doc::Requisition, "LL1", QDate(2012, 2, 20), "01", {{"G1", "3", "7.5"}});
    doc(Doc::Transfer, "YK1", QDate(2012, 2, 25), "02", {{"G1", "2", "5"}}, "1", "01");
    doc(Doc::Stocktake, "PD1", QDate(2012, 2, 28), "01", {{"G1", "13", "0"}});
    db::execute("update Mat_PDmt set mark = '1', storename = '总仓' where lsh = 'PD1'");
    db::execute("insert into mat_kc(storeno, matno, num, price, alMoney) values('01','G1',14,2.3333,32.67)");
}

// SdfsFlag "1", so that 汇总 and 明细 are shown, until the scope ends.
struct ViewButtonsShown {
    ViewButtonsShown() { core::session().Switches.SdfsFlag = "1"; }
    ~ViewButtonsShown() { core::session().Switches.SdfsFlag = "0"; }
};

// The stocktake window on PD1 at the desk's size.
std::unique_ptr<TfrmMat_PD> openPD1()
{
    auto w = std::make_unique<TfrmMat_PD>();
    w->resize(1366, 768);
    w->show();
    if (!w->openAtNumber("PD1", true)) return {};
    return w;
}

} // namespace

class TestStocktakeCheck : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        const QString why = qrtest::freshDatabaseWith(seed);
        QVERIFY2(why.isEmpty(), qPrintable(why));
    }

    // Carried over 10 at January's end; in February a receipt of 5, a requisition of 3 and a
    // transfer of 2 into the warehouse (an unaudited sale of 4 does not count): book 14. A full
    // count of 13 gives −1 at the stock cost; 调整 writes it unaudited; its audit lowers mat_kc
    // by 1, and 差错 then finds nothing; a second 调整 for that day is refused.
    void workedExample()
    {
        carriedOver("J1", "01", QDate(2012, 1, 1), QDate(2012, 1, 31), {{"G1", "10", "25"}});
        doc(Doc::Receipt, "RK1", QDate(2012, 2, 10), "01", {{"G1", "5", "12.5"}});
        doc(Doc::Requisition, "LL1", QDate(2012, 2, 20), "01", {{"G1", "3", "7.5"}});
        doc(Doc::Transfer, "YK1", QDate(2012, 2, 25), "02", {{"G1", "2", "5"}}, "1", "01");
        doc(Doc::SalesNote, "XS1", QDate(2012, 2, 26), "01", {{"G1", "4", "39.96", "2.5", "9.99"}}, "0");
        doc(Doc::Stocktake, "PD1", QDate(2012, 2, 28), "01", {{"G1", "13", "0"}});
        db::execute("update Mat_PDmt set mark = '1' where lsh = 'PD1'");
        db::execute("insert into mat_kc(storeno, matno, num, price, alMoney) values('01','G1',14,2.3333,32.67)");

        const auto diff = warehouse::stocktakeDifferences("01", QDate(2012, 2, 28), false);
        QCOMPARE(linesText(diff), QStringList{"G1 -1.0000 2.3333 -2.3300"});
        QCOMPARE(diff.first().unit, QStringLiteral("个"));

        QString lsh;
        const goodsdoc::Result r = warehouse::adjustStocktake(adjustment(diff), &lsh);
        QVERIFY2(r.ok(), qPrintable(r.message));
        QVERIFY(lsh.startsWith("MS"));
        QCOMPARE(qrtest::rowsText("select flag, state, sup_no, sup_name, orderdate, yslsh, remarks, hjsl, hjje from Mat_SYmt"),
                 QStringList{"0.00|1.00|pdtz|盘点调整|2012-02-28|PD1|月末盘点|-1.00|-2.33"});   // rowsText shows digits as numbers
        QCOMPARE(qrtest::rowsText("select Matno, num, hsnum, price, almoney from Mat_SYdt"),
                 QStringList{"G1|-1.00|-1.00|2.33|-2.33"});
        QCOMPARE(db::text(db::scalar("select flag from Mat_PDmt")), QStringLiteral("1"));   // the stocktake is as it was

        const goodsdoc::Result again = warehouse::adjustStocktake(adjustment(diff));
        QCOMPARE(again.message, QStringLiteral("该盘点时间已差错调整保存,无法再保存！"));
        QCOMPARE(db::scalar("select count(*) from Mat_SYmt").toInt(), 1);

        QVERIFY(warehouse::auditStoreDoc(warehouse::StoreDocKind::ProfitLoss, lsh).ok());
        QCOMPARE(Fixed::fromVariant(db::scalar("select num from mat_kc where storeno = '01' and matno = 'G1'")), Fixed(13));
        QVERIFY(warehouse::stocktakeDifferences("01", QDate(2012, 2, 28), false).isEmpty());
    }

    // The same through the stocktake window: 差错 shows the difference and offers 调整, which
    // writes the document and shows the counted lines again; after its audit 差错 finds nothing.
    void workedExampleThroughTheWindow()
    {
        workedExampleBooks();

        TfrmMat_PD w;
        w.resize(1366, 768);
        w.show();
        QVERIFY(w.openAtNumber("PD1", true));
        QVERIFY(w.SpeedButtonCha->isEnabled());
        QVERIFY(!w.ToolBtn_tz->isVisible());
        qrtest::ScriptedAnswerer a;
        w.SpeedButtonCha->click();
        qrtest::settle();
        QCOMPARE(a.texts(), QStringList{"差错检查方法：盘点表-帐面库存...... "});
        QCOMPARE(linesText(w.document().lines), QStringList{"G1 -1.0000 2.3333 -2.3300"});
        QVERIFY(w.ToolBtn_tz->isVisible());
        QVERIFY(!w.SpeedButtonCha->isEnabled());

        w.ToolBtn_tz->click();
        qrtest::settle();
        QCOMPARE(qrtest::rowsText("select state, sup_no, orderdate, yslsh, hjsl from Mat_SYmt"),
                 QStringList{"1.00|pdtz|2012-02-28|PD1|-1.00"});
        QVERIFY(!w.ToolBtn_tz->isVisible());
        QCOMPARE(w.document().lines.size(), 1);
        QCOMPARE(w.document().lines.first().num, Fixed(13));

        const QString lsh = db::text(db::scalar("select lsh from Mat_SYmt"));
        QVERIFY(warehouse::auditStoreDoc(warehouse::StoreDocKind::ProfitLoss, lsh).ok());
        a.clear();
        w.ShowDocument("PD1");
        w.SpeedButtonCha->click();
        qrtest::settle();
        QCOMPARE(a.texts(), QStringList{"  对帐结果正确 !  "});
        QVERIFY(!w.ToolBtn_tz->isVisible());
    }

    // 汇总 and 明细 put other lines in the grid than the differences: 调整 goes as soon as either
    // does (明细 does when the summary was shown before 差错). Run again, 差错 offers it; then
    // 调整 writes the difference, whatever was shown before, and its audit brings the books to the
    // count (not to 27). The panel says it is working while 差错 runs and is gone afterwards.
    void adjustmentWritesOnlyTheDifferences()
    {
        const ViewButtonsShown views;   // a fresh database shows 汇总 and 明细
        workedExampleBooks();

        const auto pd = openPD1();
        QVERIFY(pd);
        TfrmMat_PD& w = *pd;
        qrtest::ScriptedAnswerer a;
        // The busy panel is up while the run works.
        ShowCounter shown;
        w.PnlShow->installEventFilter(&shown);
        for (const char* view : {"SpeedButtonSum", "SpeedButtonDetail"}) {
            if (view == std::string_view("SpeedButtonDetail")) qrtest::clickTool(&w, "SpeedButtonSum");
            w.SpeedButtonCha->click();
            qrtest::settle();
            QVERIFY(w.ToolBtn_tz->isVisible());
            qrtest::clickTool(&w, view);
            qrtest::settle();   // the tool bar lays its buttons out from the event loop
            QVERIFY2(!w.ToolBtn_tz->isVisible(), view);
            w.ShowDocument("PD1");
        }
        QCOMPARE(w.PnlShow->text(), QStringLiteral("正在处理数据,请稍等......"));
        QCOMPARE(shown.n, 2);
        QVERIFY(!w.PnlShow->isVisible());

        w.SpeedButtonCha->click();
        qrtest::settle();
        w.ToolBtn_tz->click();
        qrtest::settle();
        QCOMPARE(qrtest::rowsText("select Matno, num, hsnum, price, almoney from Mat_SYdt"),
                 QStringList{"G1|-1.00|-1.00|2.33|-2.33"});
        const QString lsh = db::text(db::scalar("select lsh from Mat_SYmt"));
        QVERIFY(warehouse::auditStoreDoc(warehouse::StoreDocKind::ProfitLoss, lsh).ok());
        QCOMPARE(Fixed::fromVariant(db::scalar("select num from mat_kc where storeno = '01' and matno = 'G1'")), Fixed(13));
    }

    // 汇总 or 明细 that finds its view shown already leaves the differences on screen, and 调整
    // with them; the one that replaces them takes 调整 away. Both ways round: the detail shown
    // before 差错, and the summary.
    void adjustmentStaysWhileTheDifferencesDo()
    {
        const ViewButtonsShown views;
        workedExampleBooks();

        const auto pd = openPD1();
        QVERIFY(pd);
        TfrmMat_PD& w = *pd;
        qrtest::ScriptedAnswerer a;
        const QStringList differences{"G1 -1.0000 2.3333 -2.3300"};
        struct Step {
            const char* before;   // the view shown before 差错; nullptr: the detail, as loaded
            const char* kept;     // pressed after 差错: finds its view shown
            const char* replaced; // pressed then: replaces the differences
        };
        for (const Step& s : {Step{nullptr, "SpeedButtonDetail", "SpeedButtonSum"},
                              Step{"SpeedButtonSum", "SpeedButtonSum", "SpeedButtonDetail"}}) {
            w.ShowDocument("PD1");
            if (s.before) qrtest::clickTool(&w, s.before);
            w.SpeedButtonCha->click();
            qrtest::settle();
            QVERIFY(w.ToolBtn_tz->isVisible());
            qrtest::clickTool(&w, s.kept);
            qrtest::settle();
            QVERIFY2(w.ToolBtn_tz->isVisible(), s.kept);
            QCOMPARE(linesText(w.document().lines), differences);
            qrtest::clickTool(&w, s.replaced);
            qrtest::settle();
            QVERIFY2(!w.ToolBtn_tz->isVisible(), s.replaced);
            QCOMPARE(w.document().lines.value(0).num, Fixed(13));
        }
        QCOMPARE(db::scalar("select count(*) from Mat_SYmt").toInt(), 0);
    }

    // Between 差错 and 调整 the books' lines may meet goods changed by others. G2 is only
    // counted (no audited document names it, so nothing keeps it from being deleted): deleted
    // since, its line is refused and nothing is written; its stock row gone since is not asked
    // for, as the count, not the row, gave the line.
    void adjustmentHoldsItsLinesToGoodsThatStillExist()
    {
        workedExampleBooks();
        doc(Doc::Stocktake, "PD2", QDate(2012, 2, 28), "01", {{"G2", "4", "0"}});
        db::execute("update Mat_PDmt set mark = '1' where lsh = 'PD2'");
        db::execute("insert into mat_kc(storeno, matno, num, price, alMoney) values('01','G2',0,2.5,0)");
        const auto diff = warehouse::stocktakeDifferences("01", QDate(2012, 2, 28), false);
        QCOMPARE(linesText(diff), (QStringList{"G1 -1.0000 2.3333 -2.3300", "G2 4.0000 2.5000 10.0000"}));
        const QList<QSqlRecord> goods = db::records("select MatName, xiaolb, unit from BaseMats where Matno = 'G2'");
        QCOMPARE(goods.size(), 1);

        db::execute("delete from BaseMats where Matno = 'G2'");
        QCOMPARE(warehouse::adjustStocktake(adjustment(diff)).message, QStringLiteral("第2行商品编码不存在,不能保存!"));
        QCOMPARE(db::scalar("select count(*) from Mat_SYmt").toInt() + db::scalar("select count(*) from Mat_SYdt").toInt(), 0);

        db::execute("insert into BaseMats(Matno, MatName, xiaolb, unit) values('g2', :n, :c, :u)",
                    {{"n", goods.first().value(0)}, {"c", goods.first().value(1)}, {"u", goods.first().value(2)}});
        db::execute("delete from mat_kc where storeno = '01' and matno = 'G2'");
        const goodsdoc::Result r = warehouse::adjustStocktake(adjustment(diff));
        QVERIFY2(r.ok(), qPrintable(r.message));
        QCOMPARE(qrtest::rowsText("select Matno, num, almoney from Mat_SYdt order by Matno"),
                 (QStringList{"G1|-1.00|-2.33", "G2|4.00|10.00"}));
    }

    // A clerk limited to category A adjusts a warehouse that also holds B's goods: the
    // differences come from the books and are written whole. His own saves still keep to his
    // categories and to the goods the warehouse stocks, and say which it is.
    void adjustmentIgnoresTheClerksCategories()
    {
        doc(Doc::Receipt, "RK1", QDate(2012, 2, 10), "01", {{"G1", "5", "12.5"}, {"G3", "2", "14"}});
        doc(Doc::Stocktake, "PD1", QDate(2012, 2, 28), "01", {{"G1", "5", "0"}});
        db::execute("update Mat_PDmt set mark = '1' where lsh = 'PD1'");
        db::execute("insert into mat_kc(storeno, matno, num, price, alMoney) values('01','G1',5,2.5,12.5),('01','G3',2,7,14)");
        db::execute("insert into Oper_matlb(Emp_Code, Syscode, lbno) values('C01', '1', 'A')");
        qrtest::loginAs("C01", QStringLiteral("小李"));
        auto back = qScopeGuard([] { core::setOperator(TCurrUser{.Emp_Code = "Admin", .Emp_Name = "仓管员"}); });

        const auto diff = warehouse::stocktakeDifferences("01", QDate(2012, 2, 28), false);
        QCOMPARE(linesText(diff), QStringList{"G3 -2.0000 7.0000 -14.0000"});
        const goodsdoc::Result r = warehouse::adjustStocktake(adjustment(diff));
        QVERIFY2(r.ok(), qPrintable(r.message));
        QCOMPARE(qrtest::rowsText("select Matno, Matname, num, almoney from Mat_SYdt"), QStringList{"G3|毛巾|-2.00|-14.00"});

        struct Case {
            const char* matno;
            const char* name;
            QString refusal;
        };
        for (const Case& c : {Case{"G3", "毛巾", QStringLiteral("第1行商品不在您可用的商品类别内,不能保存!")},
                              Case{"G2", "雪碧", QStringLiteral("第1行商品在该仓库没有库存记录,不能保存!")},
                              Case{"G9", "无", QStringLiteral("第1行商品编码不存在,不能保存!")}}) {
            warehouse::GoodsLine l{.matno = c.matno, .matname = c.name, .zunit = "个", .unit = "个", .hsl = Fixed(1),
                                   .price = Fixed(2)};
            l.setNum(Fixed(-1));
            warehouse::StoreDoc d{.orderdate = QDate(2012, 3, 1), .storeno = "01", .storename = QStringLiteral("总仓"),
                                  .lines = {l}};
            QCOMPARE(warehouse::saveStoreDoc(warehouse::StoreDocKind::ProfitLoss, d).message, c.refusal);
        }
        QCOMPARE(db::scalar("select count(*) from Mat_SYmt").toInt(), 1);
    }

    // Which goods are reconciled: a partial count looks only at goods some partial count of the
    // day lists (two counts add up); a full count also shows unlisted stock as lost. Counts of 1.5
    // stay 1.5. The carry-over ending on the count's day is not the opening; goods without a
    // stock row in the warehouse are left out.
    void partialAndFull()
    {
        // The documents before the carry-overs that close their month.
        doc(Doc::Receipt, "RK1", QDate(2012, 2, 1), "01", {{"G1", "10", "25"}, {"G2", "4", "8"}, {"G3", "2", "14"}});
        doc(Doc::Stocktake, "PD1", QDate(2012, 2, 28), "01", {{"G1", "50"}});
        doc(Doc::Stocktake, "PD2", QDate(2012, 2, 28), "01", {{"G1", "59.5"}});
        doc(Doc::Stocktake, "PD3", QDate(2012, 2, 28), "01", {{"G2", "9"}}, "0");   // not audited
        carriedOver("J0", "01", QDate(2012, 1, 1), QDate(2012, 1, 31), {{"G1", "100", "250"}});
        carriedOver("J1", "01", QDate(2012, 2, 1), QDate(2012, 2, 28), {{"G1", "7", "17.5"}});
        db::execute("insert into mat_kc(storeno, matno, num, price) values('01','G1',110,2.5),('01','G2',4,2)");
        QCOMPARE(linesText(warehouse::stocktakeDifferences("01", QDate(2012, 2, 28), true)),
                 QStringList{"G1 -0.5000 2.5000 -1.2500"});
        QCOMPARE(linesText(warehouse::stocktakeDifferences("01", QDate(2012, 2, 28), false)),
                 (QStringList{"G1 -0.5000 2.5000 -1.2500", "G2 -4.0000 2.0000 -8.0000"}));
    }
};

QR_TEST_MAIN(TestStocktakeCheck)
#include "tst_stocktakecheck.moc"
