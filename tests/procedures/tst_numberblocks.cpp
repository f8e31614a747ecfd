#include "../common/TestHarness.h"
#include "../common/Shop.h"
#include "core/Session.h"
#include "db/procedures/Numbering.h"
#include "pos/RetailBill.h"
#include <QRegularExpression>

// A desk's block of the day's document numbers: taken from the counter ahead in a transaction of
// its own (PostgreSQL), handed out in order; a bill that is not written gives its number back to
// the next one, a number found in use is never handed out again. SQLite draws each number in
// its bill's transaction.
namespace {

QString day() { return QDate::currentDate().toString("yyMMdd"); }
QString number(int n) { return "XS" + day() + QString("%1").arg(n, 5, 10, QChar('0')); }

pos::Bill bill(Fixed qty)
{
    pos::Bill b{.orderdate = QDate::currentDate(), .storeNo = "01", .storeName = "总仓", .custNo = "S01",
                .custName = "一店", .man = "E1", .manName = "收银员"};
    b.lines = {pos::BillLine{.matno = "G1", .matname = "可乐", .zunit = "个", .unit = "个",
                             .price = Fixed::fromString("9.99"), .num = qty, .cbprice = Fixed(2)}};
    b.tenders.cash = Fixed(100);
    return b;
}

// Settles a bill; its number, and whether the audit went through.
std::pair<QString, bool> settle(Fixed qty)
{
    pos::Bill b = bill(qty);
    const pos::SavedAndAudited r = pos::saveAndAuditBill(b, QStringLiteral("Pos零售"));
    if (!r.saved.ok()) return {r.saved.message, false};
    return {b.lsh, r.audited.ok()};
}

int counter() { return db::scalar("select curno from Sys_CodeNo where instr = 'XSSTOR'").toInt(); }

}

class TestNumberBlocks : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qrtest::freshDatabase();
        db::ConnSettings s = db::settings();
        s.numberBlock = 20;
        QString err;
        QVERIFY2(db::open(s, &err), qPrintable(err));
        qrtest::Shop()
            .site({.code = "S01", .name = "一店", .storeNo = "01"})
            .store("01", "总仓")
            .goods({.matno = "G1", .name = "可乐", .unit = "个",
                    .units = {{.unit = "个", .barcode = "6901", .xsprice = Fixed::fromString("9.99")}}})
            .stock({.store = "01", .matno = "G1", .num = Fixed(10), .price = Fixed(2), .amount = Fixed(20)});
        core::setOperator(TCurrUser{.Emp_Code = "E1", .Emp_Name = "收银员"});
    }

    // In order and in their form, with no gap where a bill was not written: a refused audit
    // (stock short) keeps its bill held under the number, the next bill takes the next one.
    void numbersInOrderWithoutGaps()
    {
        QCOMPARE(settle(Fixed(1)), std::make_pair(number(1), true));
        QCOMPARE(settle(Fixed(50)), std::make_pair(number(2), false));   // held: stock short
        QCOMPARE(settle(Fixed::fromString("1.5")), std::make_pair(number(3), true));
        const QRegularExpression form("^XS[0-9]{11}$");
        for (const QVariant& n : {db::scalar("select max(lsh) from mat_xchumt"), db::scalar("select min(lsh) from mat_xchumt")})
            QVERIFY(form.match(n.toString()).hasMatch());
        // PostgreSQL: the block was taken ahead; SQLite: one number per bill.
        QCOMPARE(counter(), qrtest::onPostgres() ? 20 : 3);
    }

    // A number a bill already holds (planted, or the counter set back) is never handed out twice:
    // a draw passes over it, and one taken ahead refuses that bill once.
    void numberInUseIsDropped()
    {
        QCOMPARE(settle(Fixed(1)).first, number(1));
        db::execute("insert into mat_xchumt(lsh, orderdate, storeno, custno, custname, flag, mark) "
                    "values(:l, getdate(), '01', 'S01', '一店', '1', '3')",
                    {{"l", number(2)}});
        // Drawn in the bill's transaction: a number a bill holds is passed over.
        if (!qrtest::onPostgres()) {
            QCOMPARE(settle(Fixed(1)).first, number(3));
            return;
        }
        // Taken ahead in the desk's block: that save is refused in words that say what holds the
        // number; the rest of the block goes, and the next draw passes over what the bills hold.
        QCOMPARE(settle(Fixed(1)).first, proc::numberHeld());
        QCOMPARE(settle(Fixed(1)).first, number(21));
        QCOMPARE(counter(), 40);
    }
};

QR_TEST_MAIN(TestNumberBlocks)
#include "tst_numberblocks.moc"
