#include "../common/TestHarness.h"
#include "core/Session.h"
#include "platform/db/Paths.h"
#include "platform/db/PlainIni.h"
#include "pos/RetailReceipt.h"
#include <QDir>
#include <QFileInfo>

Q_DECLARE_METATYPE(pos::Bill)

// The customer receipt of the retail bill: its text, its copies and reprint mark, and the print
// count that rises only when the printer took the receipt.
namespace {

const QDateTime kPrinted(QDate(2026, 1, 15), QTime(10, 31, 20));
const QString kCheckDate = QStringLiteral("2026-01-15 10:30:00");

pos::TicketLook look(const QString& num = QStringLiteral("1"))
{
    return pos::TicketLook{.header = {.title = "启睿超市", .address = "人民路1号", .tel = "0571-1234567", .copies = num}};
}

pos::BillLine line(const QString& name, Fixed price, Fixed num)
{
    return pos::BillLine{.matno = name.isEmpty() ? QString() : "G" + name, .matname = name, .zunit = "个",
                         .unit = "个", .price = price, .num = num};
}

// Site S01 from warehouse 01: 可乐 1 × 33 and 雪碧 3 × 3.5 (43.50), an empty grid row, paid 50 in
// cash for 6.50 change.
pos::Bill cashBill()
{
    pos::Bill b{.lsh = "2026011500001", .orderdate = QDate(2026, 1, 15), .storeNo = "01", .storeName = "总仓",
                .custNo = "S01", .custName = "一店", .man = "E1", .manName = "收银员", .renCi = 2};
    b.lines = {line("可乐", Fixed(33), Fixed(1)), line("雪碧", Fixed::fromString("3.5"), Fixed(3)), line("", Fixed(), Fixed())};
    b.tenders.cash = Fixed(50);
    b.settlement = {.change = Fixed::fromString("6.5"), .paid = Fixed::fromString("43.5")};
    return b;
}

// The cash bill paid wholly from card V1 (balance 200, 50 points, 4 points earned).
pos::Bill storedValueBill()
{
    pos::Bill b = cashBill();
    b.cardId = "V1";
    b.kyje = Fixed(200);
    b.kyjf = Fixed(50);
    b.xfjf = Fixed(4);
    b.tenders = pos::Tenders{.storedValue = Fixed::fromString("43.5")};
    b.settlement = {};
    return b;
}

pos::Bill onAccountBill()
{
    pos::Bill b = cashBill();
    b.cardId = "V1";                // kept by the bill, yet the on-account form wins
    b.tenders = pos::Tenders{.onAccount = Fixed::fromString("43.5")};
    b.settlement = {};
    b.gzNo = "K1";
    b.gzName = "挂账客户甲";
    b.gzLjqk = Fixed::fromString("120.5");
    return b;
}

QStringList text(const pos::Bill& b, int count = 1, const QString& num = "1")
{
    return devices::receiptLines(pos::retailReceipt(b, look(num), kCheckDate, count, kPrinted));
}

// The lines between the second dashes and the thanks: totals and tenders.
QStringList tenderLines(const QStringList& all)
{
    const QString dashes(28, '-');
    const int from = int(all.lastIndexOf(dashes)) + 1;
    const int to = int(all.indexOf("---谢谢惠顾！欢迎下次光临！---"));
    return all.mid(from, to - from);
}

int isprint(const QString& lsh)
{
    return db::scalar("select isprint from mat_xchumt where lsh = :l", {{"l", lsh}}).toInt();
}

void writeTicketPdf(const QString& pdf)
{
    ini::PlainIni d(paths::inBin(core::session().UserPath.SysDataIni));
    d.write("INPUTPORT", "TicketPdf", pdf);
    d.save();
}

}

class TestRetailReceipt : public QObject {
    Q_OBJECT
private slots:
    void init() { qrtest::freshDatabase(); }

    // The whole receipt of a plain cash bill, line by line.
    void cashReceipt()
    {
        const QString figures(12, ' ');
        const QStringList expected{
            "        欢迎光临",
            "启睿超市",
            "        一店",
            " 流 水 号: 2026011500001 人数2",
            " 结账时间: 2026-01-15 10:30:00",
            QString(28, '-'),
            " 名  称  数 量  单 价  金 额",
            " 可乐",
            figures + "   1   33 33",
            " 雪碧",
            figures + "   3  3.5 10.5",
            QString(28, '-'),
            " 实    收 50 本单 43.5",
            " 找    回 6.5",
            " 现    金 43.5",
            "---谢谢惠顾！欢迎下次光临！---",
            " 打印日期: 2026-01-15 10:31",
            " 收银人:收银员",
            " 签名栏: ",
            "地址：人民路1号",
            "电话：0571-1234567",
            " ",
        };
        QCOMPARE(text(cashBill()), expected);
        const devices::Receipt r = pos::retailReceipt(cashBill(), look(), kCheckDate, 1, kPrinted);
        QCOMPARE(r.lines.first().pointSize, 14);
        QCOMPARE(r.lines.at(2).pointSize, 12);
        QCOMPARE(r.lines.last().pointSize, 9);
        QCOMPARE(r.fontFamily, QString("宋体"));
    }

    // Long Chinese names stand on their own line; the figures start at the same column whatever
    // the name, a figure wider than its four places pushes the rest on.
    void figuresAlign()
    {
        pos::Bill b = cashBill();
        b.lines = {line("特级进口纯牛奶二百五十毫升装", Fixed::fromString("12.85"), Fixed(2)),
                   line("盐", Fixed::fromString("1.5"), Fixed(10)),
                   line("大米", Fixed(5), Fixed::fromString("1234.5"))};
        const QStringList all = text(b);
        const int first = int(all.indexOf(" 特级进口纯牛奶二百五十毫升装"));
        QVERIFY(first > 0);
        QCOMPARE(all.at(first + 1), QString(12, ' ') + "   2 12.85 25.7");
        QCOMPARE(all.at(first + 2), " 盐");
        QCOMPARE(all.at(first + 3), QString(12, ' ') + "  10  1.5 15");
        QCOMPARE(all.at(first + 4), " 大米");
        QCOMPARE(all.at(first + 5), QString(12, ' ') + "1234.5    5 6172.5");
        QCOMPARE(devices::displayWidth(all.at(first)), 1 + 2 * 14);
    }

    // What follows the totals for each kind of bill.
    void tenders_data()
    {
        QTest::addColumn<pos::Bill>("bill");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("cash with change")
            << cashBill() << QStringList{" 实    收 50 本单 43.5", " 找    回 6.5", " 现    金 43.5"};
        pos::Bill exact = cashBill();
        exact.tenders = pos::Tenders{.cash = Fixed(40), .bankCard = Fixed(3), .concession = Fixed::fromString("0.5")};
        exact.settlement = {.paid = Fixed(40)};
        QTest::newRow("no change, bank card and concession")
            << exact << QStringList{" 实    收 40 本单 43.5", " 现    金 40", " 银 行 卡 3", " 优    惠 0.5"};
        QTest::newRow("card paid from stored value only")
            << storedValueBill()
            << QStringList{" 实    收 0 本单 43.5", " 会 员 卡 43.5", " V1", " 余额 156.50 积分 54.00"};
        pos::Bill mixed = storedValueBill();
        mixed.tenders = pos::Tenders{.cash = Fixed(20), .online = Fixed(10), .storedValue = Fixed(10),
                                     .pointsMoney = Fixed(2), .pointsReturned = Fixed(20),
                                     .concession = Fixed::fromString("1.5")};
        mixed.settlement = {.paid = Fixed(20)};
        QTest::newRow("card with every tender")
            << mixed
            << QStringList{" 实    收 20 本单 43.5", " 现    金 20",  " 网上支付 10", " 会 员 卡 10", " 积分返现 2",
                           " 优    惠 1.5",          " V1",           " 余额 190.00 积分 34.00"};
        QTest::newRow("on account, card kept")
            << onAccountBill() << QStringList{" 实    收 0 本单 43.5", " 挂账客户甲", " 累计欠款 120.50"};
    }
    void tenders()
    {
        QFETCH(pos::Bill, bill);
        QFETCH(QStringList, lines);
        QCOMPARE(tenderLines(text(bill)), lines);
    }

    void copies_data()
    {
        QTest::addColumn<pos::Bill>("bill");
        QTest::addColumn<QString>("num");
        QTest::addColumn<int>("copies");
        QTest::newRow("cash, Num 1") << cashBill() << "1" << 1;
        QTest::newRow("cash, Num 3") << cashBill() << "3" << 3;
        QTest::newRow("cash, Num empty") << cashBill() << "" << 1;
        QTest::newRow("cash, Num 0") << cashBill() << "0" << 1;
        QTest::newRow("card, Num 2") << storedValueBill() << "2" << 2;
        QTest::newRow("on account, Num 1") << onAccountBill() << "1" << 2;
        QTest::newRow("on account, Num x") << onAccountBill() << "x" << 2;
        QTest::newRow("on account, Num 3") << onAccountBill() << "3" << 3;
    }
    void copies()
    {
        QFETCH(pos::Bill, bill);
        QFETCH(QString, num);
        QFETCH(int, copies);
        QCOMPARE(pos::retailReceipt(bill, look(num), kCheckDate, 1, kPrinted).copies, copies);
    }

    void reprintMark()
    {
        QCOMPARE(text(cashBill(), 1).at(2), "        一店");
        QCOMPARE(text(cashBill(), 2).at(2), "        一店(补打)");
        QCOMPARE(text(cashBill(), 7).at(2), "        一店(补打)");
    }

    void modes()
    {
        QVERIFY(pos::isPreview("PreView"));
        QVERIFY(pos::isPreview("preview"));
        QVERIFY(!pos::isPreview("PrintOut"));
        QVERIFY(!pos::isPreview("printout"));
    }

    // A saved bill printed to the receipt file of SysData.ini: each good print counts once, the
    // second is a reprint; a failed print is told and counts nothing.
    void printCounts()
    {
        core::setOperator(TCurrUser{.Emp_Code = "E1", .Emp_Name = "收银员"});
        db::execute("insert into BaseCounter(CounterNo, CounterName, Stype, qd_no) values('S01','一店','1','01')");
        db::execute("insert into basestore(storeno, storename) values('01','总仓')");
        pos::Bill b = cashBill();
        b.lsh.clear();
        b.lines = {line("可乐", Fixed(33), Fixed(1))};
        QVERIFY(pos::saveBill(b, "Pos零售").ok());
        QCOMPARE(isprint(b.lsh), 0);

        const QString pdf = QDir(qrtest::programDir()).filePath("receipt.pdf");
        writeTicketPdf(pdf);
        const pos::TicketOptions options{.look = look()};
        pos::TicketPrinted p = pos::printTicket(b, {.checkDate = kCheckDate, .printCount = 0}, "PrintOut", options);
        QVERIFY2(p.ok(), qPrintable(p.message));
        QVERIFY(QFileInfo(pdf).size() > 0);
        QCOMPARE(p.printCount, 1);
        QCOMPARE(isprint(b.lsh), 1);

        // The printer fails: the cashier is told, the count stays.
        writeTicketPdf("/nonexistent-folder/receipt.pdf");
        p = pos::printTicket(b, {.checkDate = kCheckDate, .printCount = 1}, "PrintOut", options);
        QVERIFY(!p.ok());
        QVERIFY(p.message.contains("/nonexistent-folder/receipt.pdf"));
        QCOMPARE(p.printCount, 1);
        QCOMPARE(isprint(b.lsh), 1);

        // A preview prints the text receipt too, and counts.
        QFile::remove(pdf);
        writeTicketPdf(pdf);
        p = pos::printTicket(b, {.checkDate = kCheckDate, .printCount = 1}, "PreView", options);
        QVERIFY2(p.ok(), qPrintable(p.message));
        QVERIFY(QFileInfo(pdf).size() > 0);
        QCOMPARE(p.printCount, 2);
        QCOMPARE(isprint(b.lsh), 2);

        // The count belongs to the bill of this site only.
        pos::Bill other = b;
        other.custNo = "S02";
        p = pos::printTicket(other, {.printCount = 2}, "PrintOut", options);
        QVERIFY(p.ok());
        QCOMPARE(isprint(b.lsh), 2);

        // A bill without a number prints uncounted.
        pos::Bill unsaved = cashBill();
        unsaved.lsh.clear();
        p = pos::printTicket(unsaved, {}, "PrintOut", options);
        QVERIFY(p.ok());
        QCOMPARE(p.printCount, 0);
    }

    // Without spreadsheet templates the spreadsheet setting still gets the text receipt, counted.
    void excelSettingPrintsTheTextReceipt()
    {
        const QString pdf = QDir(qrtest::programDir()).filePath("receipt.pdf");
        const pos::TicketOptions options{.printExcel = "1", .look = look(), .target = devices::PrinterTarget{.pdfFile = pdf}};
        const pos::TicketPrinted p = pos::printTicket(cashBill(), {.printCount = 0}, "PreView", options);
        QVERIFY2(p.ok(), qPrintable(p.message));
        QCOMPARE(p.printCount, 1);
        QVERIFY(QFileInfo::exists(pdf));
    }

    // The look of this computer: [Pos_print] of Sys_set.ini and the session's formats.
    void lookFromSettings()
    {
        ini::PlainIni s(paths::inBin(core::session().UserPath.SysSetIni));
        s.write("Pos_print", "BT", "启睿超市");
        s.write("Pos_print", "Address", "人民路1号");
        s.write("Pos_print", "tel", "0571-1234567");
        s.write("Pos_print", "Num", " 3 ");
        s.save();
        const pos::TicketLook l = pos::ticketLook();
        QCOMPARE(l.header.title, QString("启睿超市"));
        QCOMPARE(l.header.address, QString("人民路1号"));
        QCOMPARE(l.header.tel, QString("0571-1234567"));
        QCOMPARE(l.header.copies, QString("3"));
        QCOMPARE(l.moneyFmt, core::session().SysSet.MoneyFmt);
    }
};

QR_TEST_MAIN(TestRetailReceipt)
#include "tst_retailreceipt.moc"
