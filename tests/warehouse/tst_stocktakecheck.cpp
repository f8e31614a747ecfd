#include "StockFixture.h"
#include "warehouse/StocktakeCheck.h"
#include <QSqlRecord>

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

    // Which goods are reconciled: a partial count looks only at goods some partial count of the
    // day lists (two counts add up); a full count also shows unlisted stock as lost. Counts of 1.5
    // stay 1.5. The carry-over ending on the count's day is not the opening; goods without a
    // stock row in the warehouse are left out.
    void partialAndFull()
    {
        carriedOver("J0", "01", QDate(2012, 1, 1), QDate(2012, 1, 31), {{"G1", "100", "250"}});
        carriedOver("J1", "01", QDate(2012, 2, 1), QDate(2012, 2, 28), {{"G1", "7", "17.5"}});
        doc(Doc::Receipt, "RK1", QDate(2012, 2, 1), "01", {{"G1", "10", "25"}, {"G2", "4", "8"}, {"G3", "2", "14"}});
        doc(Doc::Stocktake, "PD1", QDate(2012, 2, 28), "01", {{"G1", "50"}});
        doc(Doc::Stocktake, "PD2", QDate(2012, 2, 28), "01", {{"G1", "59.5"}});
        doc(Doc::Stocktake, "PD3", QDate(2012, 2, 28), "01", {{"G2", "9"}}, "0");   // not audited
        db::execute("insert into mat_kc(storeno, matno, num, price) values('01','G1',110,2.5),('01','G2',4,2)");
        QCOMPARE(linesText(warehouse::stocktakeDifferences("01", QDate(2012, 2, 28), true)),
                 QStringList{"G1 -0.5000 2.5000 -1.2500"});
        QCOMPARE(linesText(warehouse::stocktakeDifferences("01", QDate(2012, 2, 28), false)),
                 (QStringList{"G1 -0.5000 2.5000 -1.2500", "G2 -4.0000 2.0000 -8.0000"}));
    }
};

QR_TEST_MAIN(TestStocktakeCheck)
#include "tst_stocktakecheck.moc"
