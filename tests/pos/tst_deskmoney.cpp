#include "../common/TestHarness.h"
#include "../common/Shop.h"
#include "../common/WindowDriver.h"
#include "tests/pos/DeskDriver.h"
#include "core/Session.h"
#include "pos/PosDesk.h"
#include "pos/RetailEntry.h"
#include "pos/RetailReceipt.h"
#include "pos/UFrmVip_JZ_Zfjs.h"
#include "pos/UfrmMat_XchuPos.h"
#include <QTreeWidgetItem>
#include <memory>

// Money at the retail desk with the program's start-up settings: what the cashier sees is what
// is charged, stored, posted to the ledger and printed, to the cent, through hold, take-back,
// un-audit and settling again; quantities keep their places.
namespace {

// Site S01 with warehouse 01. G1 咖啡 at 9.99 (7 in stock worth 100), G2 面包 at 1.25 (3000
// worth 100), G3 牛奶 at 20.99 (50 worth 700). Card V1 (discount 90, 50 points).
void seed()
{
    auto fx = [](const char* t) { return Fixed::fromString(t); };
    qrtest::Shop()
        .site({.code = "S01", .name = "一店", .storeNo = "01"})
        .store("01", "总仓")
        .goods({.matno = "G1", .name = "咖啡", .unit = "杯",
                .units = {{.unit = "杯", .barcode = "6901", .cgprice = Fixed(5), .xsprice = fx("9.99")}}})
        .goods({.matno = "G2", .name = "面包", .unit = "个",
                .units = {{.unit = "个", .barcode = "6902", .cgprice = fx("0.5"), .xsprice = fx("1.25")}}})
        .goods({.matno = "G3", .name = "牛奶", .unit = "盒",
                .units = {{.unit = "盒", .barcode = "6903", .cgprice = Fixed(14), .xsprice = fx("20.99")}}})
        .stock({.store = "01", .matno = "G1", .num = Fixed(7), .price = fx("14.2857"), .amount = Fixed(100)})
        .stock({.store = "01", .matno = "G2", .num = Fixed(3000), .price = fx("0.0333"), .amount = Fixed(100)})
        .stock({.store = "01", .matno = "G3", .num = Fixed(50), .price = Fixed(14), .amount = Fixed(700)})
        .cardCategory({.lb = "L1", .name = "金卡"})
        .card({.cardId = "V1", .cdNo = "101", .cdName = "张三", .tel = "13912345678", .discount = Fixed(90),
               .balance = Fixed(200), .points = Fixed(50)});
}

Fixed money(const QString& sql, const db::Params& p = {}) { return Fixed::fromVariant(db::scalar(sql, p)); }
QString cents(const QString& sql, const db::Params& p = {}) { return money(sql, p).toString(2); }

// The payment dialog confirmed with this much cash; due gets the amount it showed.
std::function<int(QDialog*)> payWith(const QString& cash, QString* due = nullptr)
{
    return [cash, due](QDialog* d) {
        auto* pay = qobject_cast<TFrmVip_JZ_Zfjs*>(d);
        if (!pay) return int(QDialog::Rejected);
        if (due) *due = pay->EdtYS->text();
        pay->EdtZ_XJ->setText(cash);
        pay->Picked = true;
        pay->PrintMark.clear();
        return int(QDialog::Accepted);
    };
}

}

class TestDeskMoney : public QObject {
    Q_OBJECT
    std::unique_ptr<qrtest::RetailDesk> desk;
    qrtest::ScriptedAnswerer* answers = nullptr;

    TfrmMat_XchuPos* w() const { return desk->w.get(); }
    void open()
    {
        core::session().Switches.SdfsFlag = "0";
        desk = std::make_unique<qrtest::RetailDesk>();
    }
    // Typed into a line cell as the cashier types it.
    void type(int row, const QString& field, const QString& text)
    {
        w()->AdvstGrid1->setCurrent(row, field);
        w()->AdvstGrid1->setText(row, field, text);
        qrtest::settle();
    }
    QString receiptText(const QString& lsh) const
    {
        const auto loaded = pos::entry::loadBill(lsh);
        if (!loaded) return {};
        return devices::receiptLines(pos::retailReceipt(loaded->bill, pos::ticketLook(), loaded->checkDate, 1,
                                                        QDateTime::currentDateTime()))
            .join('\n');
    }
    QString onlyBill() const { return db::text(db::scalar("select lsh from mat_xchumt")); }

private slots:
    void init()
    {
        qrtest::freshDatabaseAsAdmin();
        // The session as the program sets it at start-up, display formats included.
        core::applyStartupSettings();
        try {
            seed();
        } catch (const db::DbError& e) {
            QFAIL(qPrintable(e.message()));
        }
        answers = new qrtest::ScriptedAnswerer;
    }
    void cleanup()
    {
        if (desk) desk->w->hide();
        desk.reset();
        delete answers;
        answers = nullptr;
        core::applyStartupSettings();
    }

    // 9.99 + 1.25 × 2 in cash: 12.49 on screen, in the dialog, on the bill, in the ledger and on
    // the receipt; un-audited and settled again, still 12.49. The display formats only show the
    // money: with formats that drop places the desk still charges the cent.
    void cashSaleToTheCent_data()
    {
        QTest::addColumn<QString>("moneyFmt");
        QTest::addColumn<QString>("priceFmt");
        QTest::newRow("start-up formats") << QString() << QString();
        QTest::newRow("formats that drop places") << "0.#" << "0.#";
    }
    void cashSaleToTheCent()
    {
        QFETCH(QString, moneyFmt);
        QFETCH(QString, priceFmt);
        if (!moneyFmt.isEmpty()) core::session().SysSet.MoneyFmt = moneyFmt;
        if (!priceFmt.isEmpty()) core::session().SysSet.PriceFmt = priceFmt;
        open();
        desk->scan("6901");
        desk->scan("6902");
        desk->scan("6902");
        QCOMPARE(desk->lines(), QStringList({"G1×1", "G2×2"}));
        QCOMPARE(w()->TotalAmount.toString(2), QString("12.49"));
        QString due;
        answers->dialogs << payWith("20", &due);
        desk->key(Qt::Key_F2);
        QCOMPARE(due, QString("12.49"));
        const QString lsh = onlyBill();
        auto checkCharged = [&] {
            QCOMPARE(cents("select hjje from mat_xchumt"), QString("12.49"));
            QCOMPARE(cents("select fkMoney from mat_xchumt"), QString("12.49"));
            QCOMPARE(cents("select paidM from mat_xchumt"), QString("12.49"));
            QCOMPARE(cents("select zhM from mat_xchumt"), QString("7.51"));
            QCOMPARE(cents("select sum(almoney) from mat_xchudt"), QString("12.49"));
            QCOMPARE(db::scalar("select count(*) from cust_imoney").toInt(), 1);
            QCOMPARE(cents("select inmoney from cust_imoney"), QString("12.49"));
            QCOMPARE(cents("select salemoney from cust_imoney"), QString("12.49"));
        };
        checkCharged();
        if (moneyFmt.isEmpty()) QVERIFY2(receiptText(lsh).contains("本单 12.49"), qPrintable(receiptText(lsh)));

        // Called back, un-audited, taken back as held and settled again.
        w()->LoadBill(lsh);
        QVERIFY(w()->audited());
        answers->answers << ui::Answer::Yes << ui::Answer::Ok;
        QTest::keyClick(w()->EdtBarcode, Qt::Key_U, Qt::AltModifier);
        qrtest::settle();
        QCOMPARE(db::text(db::scalar("select flag from mat_xchumt")), QString("0"));
        QCOMPARE(db::scalar("select count(*) from cust_imoney").toInt(), 0);
        QTest::keyClick(w()->EdtBarcode, Qt::Key_Q, Qt::ControlModifier);
        qrtest::settle();
        QCOMPARE(w()->Edt_lsh->text(), lsh);
        QCOMPARE(w()->TotalAmount.toString(2), QString("12.49"));
        answers->dialogs << payWith("20", &due);
        desk->key(Qt::Key_F2);
        QCOMPARE(due, QString("12.49"));
        QCOMPARE(db::text(db::scalar("select flag from mat_xchumt")), QString("1"));
        checkCharged();
        // The stock the sale took came back exactly before it was taken again.
        QCOMPARE(cents("select alMoney from mat_kc where matno = 'G1'"), QString("85.71"));
    }

    // A held bill of 30.98 comes back as 30.98 and is settled for 30.98.
    void heldBillComesBackToTheCent()
    {
        open();
        desk->scan("6901");
        desk->scan("6903");
        QCOMPARE(w()->TotalAmount.toString(2), QString("30.98"));
        answers->answers << ui::Answer::Ok;
        desk->key(Qt::Key_F3);
        QCOMPARE(cents("select hjje from mat_xchumt where flag = '0'"), QString("30.98"));
        QCOMPARE(w()->TotalAmount, Fixed());
        QTest::keyClick(w()->EdtBarcode, Qt::Key_Q, Qt::ControlModifier);
        qrtest::settle();
        QCOMPARE(w()->TotalAmount.toString(2), QString("30.98"));
        QCOMPARE(w()->AdvstGrid1->footerText("almoney"), QString("30.98"));
        QString due;
        answers->dialogs << payWith("30.98", &due);
        desk->key(Qt::Key_F2);
        QCOMPARE(due, QString("30.98"));
        QCOMPARE(cents("select fkMoney from mat_xchumt"), QString("30.98"));
        QCOMPARE(cents("select paidM from mat_xchumt"), QString("30.98"));
        QCOMPARE(cents("select zhM from mat_xchumt"), QString("0.00"));
    }

    // 1.5 pieces stay 1.5 on screen, on the bill and on the receipt; the amount is rounded once.
    void quantityKeepsItsPlaces()
    {
        open();
        desk->scan("6902");
        type(0, "num", "1.5");
        QCOMPARE(w()->AdvstGrid1->text(0, "num"), QString("1.5"));
        QCOMPARE(w()->AdvstGrid1->text(0, "almoney"), QString("1.88"));
        answers->dialogs << payWith("2");
        desk->key(Qt::Key_F2);
        QCOMPARE(money("select num from mat_xchudt"), Fixed::fromString("1.5"));
        QCOMPARE(cents("select almoney from mat_xchudt"), QString("1.88"));
        const QString text = receiptText(onlyBill());
        QVERIFY2(text.contains(" 1.5 ") && text.contains("1.88"), qPrintable(text));
        QCOMPARE(money("select num from mat_kc where matno = 'G2'"), Fixed(2998) + Fixed::fromString("0.5"));
    }

    // A typed line amount is stored as typed, even where no four-place price gives it back.
    void typedAmountStoredAsTyped()
    {
        open();
        desk->scan("6902");
        type(0, "num", "2999");
        type(0, "almoney", "100");
        QCOMPARE(w()->TotalAmount.toString(2), QString("100.00"));
        answers->answers << ui::Answer::Ok;
        desk->key(Qt::Key_F3);
        QCOMPARE(cents("select almoney from mat_xchudt"), QString("100.00"));
        QCOMPARE(cents("select zkMoney from mat_xchudt"), QString("100.00"));
        QCOMPARE(cents("select hjje from mat_xchumt"), QString("100.00"));
        QTest::keyClick(w()->EdtBarcode, Qt::Key_Q, Qt::ControlModifier);
        qrtest::settle();
        QCOMPARE(w()->AdvstGrid1->text(0, "almoney"), QString("100.00"));
        QCOMPARE(w()->TotalAmount.toString(2), QString("100.00"));
    }

    // A number the program cannot hold is refused with a message, never taken as 0 silently:
    // the line keeps the price it had.
    void numberBeyondRangeRefused()
    {
        open();
        desk->scan("6901");
        answers->clear();
        type(0, "price", "123456789012345678");
        QCOMPARE(answers->lastText(), QStringLiteral("\"123456789012345678\" 数值超出范围,请重新输入！"));
        QCOMPARE(w()->AdvstGrid1->text(0, "price"), QString("9.99"));
        QCOMPARE(w()->TotalAmount.toString(2), QString("9.99"));
    }

    // A failed scan leaves no barcode behind for the next one.
    void failedScanClearsTheField()
    {
        open();
        desk->scan("0000");
        QCOMPARE(answers->lastText(), QString("条形码不存在?"));
        QCOMPARE(w()->EdtBarcode->text(), QString());
        desk->scan("6901");
        QCOMPARE(desk->lines(), QStringList({"G1×1"}));
    }

    // The card's discount re-prices only when it differs, and a discount typed on a line is not
    // overwritten without the cashier's word.
    void cardDiscountAsksBeforeOverwritingALine_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("firstLine");
        QTest::newRow("keep the typed discount") << int(ui::Answer::No) << "80";
        QTest::newRow("take the card's") << int(ui::Answer::Yes) << "90";
    }
    void cardDiscountAsksBeforeOverwritingALine()
    {
        QFETCH(int, answer);
        QFETCH(QString, firstLine);
        open();
        desk->scan("6901");
        desk->scan("6903");
        type(0, "discount", "80");
        answers->clear();
        answers->answers << ui::Answer(answer);
        desk->typeAndEnter(w()->Edt_Card_id, "V1");
        QCOMPARE(answers->shown.size(), 1);
        QCOMPARE(answers->shown.first().caption, QString("询问框"));
        QCOMPARE(w()->AdvstGrid1->text(0, "discount"), firstLine);
        QCOMPARE(w()->AdvstGrid1->text(1, "discount"), QString("90"));
        // At settlement the card's discount is the bill's already: nothing is re-priced or asked.
        answers->clear();
        const Fixed total = w()->TotalAmount;
        QString due;
        answers->dialogs << payWith("100", &due);
        desk->key(Qt::Key_F2);
        QCOMPARE(due, total.toString(2));
        for (const ui::Shown& s : answers->shown) QVERIFY(s.caption != QLatin1String("询问框"));
        QCOMPARE(money("select discount from mat_xchudt where matno = 'G1'").format("0.##"), firstLine);
    }

    // A card's discount with decimals is applied as it stands, never as the whole number shown.
    void cardDiscountWithDecimals()
    {
        db::execute("update Vip_Cardinfo set Discount = 95.5 where card_id = 'V1'");
        open();
        desk->scan("6903");
        desk->typeAndEnter(w()->Edt_Card_id, "V1");
        QCOMPARE(w()->Edt_zdiscount->text(), QString("95.5"));
        QCOMPARE(w()->TotalAmount.toString(2), QString("20.05"));
        QString due;
        answers->dialogs << payWith("20.05", &due);
        desk->key(Qt::Key_F2);
        QCOMPARE(due, QString("20.05"));
        QCOMPARE(cents("select fkMoney from mat_xchumt where flag = '1'"), QString("20.05"));
        QCOMPARE(money("select zdiscount from mat_xchumt"), Fixed::fromString("95.5"));
    }

    // A return on a card never drives its points below zero; an un-audit that cannot take its
    // points back says so.
    void cardPointsNeverBelowZero()
    {
        pos::Bill b;
        b.orderdate = QDate::currentDate();
        b.storeNo = "01";
        b.storeName = "总仓";
        b.custNo = "S01";
        b.custName = "一店";
        b.cardId = "V1";
        b.xfjf = Fixed(-60);   // the return takes back 60 points, the card has 50
        pos::BillLine l;
        l.matno = "G1";
        l.matname = "咖啡";
        l.unit = l.zunit = "杯";
        l.price = Fixed::fromString("9.99");
        l.num = Fixed(-6);
        b.lines << l;
        b.tenders.cash = Fixed();
        QVERIFY(pos::saveBill(b, "Pos零售").ok());
        const pos::Result r = pos::auditBill(b.lsh);
        QVERIFY(!r.ok());
        QVERIFY2(r.message.contains("积分不能小于零"), qPrintable(r.message));
        QCOMPARE(money("select SJjf from Vip_Cardinfo where card_id = 'V1'"), Fixed(50));
        QCOMPARE(money("select num from mat_kc where matno = 'G1'"), Fixed(7));
        QCOMPARE(db::text(db::scalar("select flag from mat_xchumt")), QString("0"));
    }
};

QR_TEST_MAIN(TestDeskMoney)
#include "tst_deskmoney.moc"
