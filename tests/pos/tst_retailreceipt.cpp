#include "../common/TestHarness.h"
#include "../common/Shop.h"
#include "core/Session.h"
#include "platform/db/Paths.h"
#include "platform/db/PlainIni.h"
#include "platform/office/ExcelExport.h"
#include "platform/office/XlsxReader.h"
#include "platform/office/XlsxTemplate.h"
#include "pos/CheckoutReceipt.h"
#include "pos/RetailReceipt.h"
#include <QRegularExpression>
#include <QDir>
#include <QFileInfo>

Q_DECLARE_METATYPE(pos::Bill)

// The customer receipt of the retail bill: its text, its copies and reprint mark, and the print
// count that rises only when the printer took the receipt; the spreadsheet receipts of both
// desks, which share one template layout.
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

// The cash bill with its first line, saved at site S01 (empty number when the save failed).
pos::Bill savedBill()
{
    core::setOperator(TCurrUser{.Emp_Code = "E1", .Emp_Name = "收银员"});
    qrtest::Shop().site({.code = "S01", .name = "一店", .storeNo = "01"}).store("01", "总仓");
    pos::Bill b = cashBill();
    b.lsh.clear();
    b.lines = {line("可乐", Fixed(33), Fixed(1))};
    if (!pos::saveBill(b, "Pos零售").ok()) b.lsh.clear();
    return b;
}

namespace ck = pos::checkout;

ck::Line item(const QString& no, const QString& name, Fixed price, Fixed num)
{
    return ck::Line{.xmNo = no, .xmName = name, .unit = "次", .dj = price, .num = num};
}

// Site S01 "一店" (the name as stored, with blanks): 洗车 2 × 33 and 打蜡 1 × 9.99, paid 80 in
// cash for 4.01 change.
ck::Bill checkoutBill()
{
    ck::Bill b{.orderdate = QDate(2026, 1, 15), .counterNo = "S01", .counterName = " 一店 ", .man = "E1",
               .manName = "收银员"};
    b.lines = {item("A", "洗车", Fixed(33), Fixed(2)), item("B", "打蜡", Fixed::fromString("9.99"), Fixed(1))};
    b.tenders.cash = Fixed(80);
    b.settlement = pos::Settlement{.change = Fixed::fromString("4.01"), .paid = Fixed::fromString("75.99")};
    return b;
}

office::XlsxBook bookOf(const QString& path)
{
    office::XlsxBook book;
    office::readXlsx(path, book);
    return book;
}

// The sale template the build wrote, put beside this test's program.
const QString kTemplate = QStringLiteral(QR_TEMPLATE_DIR "/销售单.xlsx");
void installTemplate()
{
    QFile::remove(paths::inProgram("销售单.xlsx"));
    QVERIFY(QFile::copy(kTemplate, paths::inProgram("销售单.xlsx")));
}

office::XlsxSheet sheetOf(const QString& path) { return bookOf(path).sheets.value(0); }

office::XlsxSheet templateSheet(const QString& name)
{
    for (const office::XlsxSheet& s : bookOf(kTemplate).sheets)
        if (s.name == name) return s;
    return {};
}

}

class TestRetailReceipt : public QObject {
    Q_OBJECT
    QStringList m_printed, m_opened;    // the filled copies sent to the printer or shown
    bool m_printFails = false;

    pos::TicketPrinted printCheckout(const ck::Bill& b, int count, const QString& mode = "PrintOut")
    {
        return ck::printTicket(b, pos::TicketFacts{.checkDate = "2026-01-15 10:20", .printCount = count}, mode,
                               pos::TicketOptions{.printExcel = "1"});
    }

private slots:
    void initTestCase()
    {
        office::setPrintHook([this](const QString& path, QString* error) {
            if (m_printFails) {
                *error = QStringLiteral("创建Excel对象失败！请确认已经安装EXCEL!");
                return false;
            }
            m_printed << path;
            return true;
        });
        office::setOpenHook([this](const QString& path) {
            m_opened << path;
            return true;
        });
    }
    void cleanupTestCase()
    {
        office::setPrintHook({});
        office::setOpenHook({});
    }
    void cleanup()
    {
        for (const QString& copy : m_printed + m_opened) QFile::remove(copy);
    }
    void init()
    {
        qrtest::freshDatabase();
        m_printed.clear();
        m_opened.clear();
        m_printFails = false;
    }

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
        const pos::Bill b = savedBill();
        QVERIFY(!b.lsh.isEmpty());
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

    // The spreadsheet receipt of each kind of bill with one and with three lines: the cells
    // filled, the rows hidden by kind, the line block repeated and, on account, the receipt twice.
    void spreadsheetForms_data()
    {
        QTest::addColumn<pos::Bill>("bill");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QList<int>>("hidden");     // rows of the template, before the lines move them
        QTest::addColumn<QString>("a15");           // appended to the template's text
        QTest::addColumn<QString>("a16");           // empty: the template's
        pos::Bill plain3 = cashBill();
        plain3.tenders = pos::Tenders{.cash = Fixed(40), .bankCard = Fixed(3), .concession = Fixed::fromString("0.5")};
        plain3.settlement = {.paid = Fixed(40)};
        QTest::newRow("plain, 1 line") << cashBill() << 1 << QList<int>{10, 11, 12, 13, 14, 15, 16} << "" << "";
        QTest::newRow("plain, 3 lines") << plain3 << 3 << QList<int>{11, 12, 13, 15, 16} << "" << "";
        QTest::newRow("card, 1 line") << storedValueBill() << 1 << QList<int>{9, 10, 11, 13, 14} << "V1"
                                      << " 余额 156.50 积分 54.00";
        QTest::newRow("card, 3 lines") << storedValueBill() << 3 << QList<int>{9, 10, 11, 13, 14} << "V1"
                                       << " 余额 156.50 积分 54.00";
        QTest::newRow("on account, 1 line") << onAccountBill() << 1 << QList<int>{9, 10, 11, 12, 13, 14}
                                            << "挂账客户甲" << "累计欠款 120.50";
        QTest::newRow("on account, 3 lines") << onAccountBill() << 3 << QList<int>{9, 10, 11, 12, 13, 14}
                                             << "挂账客户甲" << "累计欠款 120.50";
    }
    void spreadsheetForms()
    {
        QFETCH(pos::Bill, bill);
        QFETCH(int, lines);
        QFETCH(QList<int>, hidden);
        QFETCH(QString, a15);
        QFETCH(QString, a16);
        installTemplate();
        // 可乐 1 × 33, 雪碧 3 × 3.5, a row without a name, 面包 2 × 4.25
        const QList<pos::BillLine> all{line("可乐", Fixed(33), Fixed(1)), line("雪碧", Fixed::fromString("3.5"), Fixed(3)),
                                       line("", Fixed(), Fixed()), line("面包", Fixed::fromString("4.25"), Fixed(2))};
        bill.lines = lines == 1 ? all.mid(0, 1) : all;
        const QList<QList<double>> figures{{1, 33, 33}, {3, 3.5, 10.5}, {2, 4.25, 8.5}};
        const QStringList names{"可乐", "雪碧", "面包"};

        const pos::TicketOptions options{.printExcel = "1", .look = look()};
        const pos::TicketPrinted p = pos::printTicket(bill, {.checkDate = kCheckDate, .printCount = 0}, "PrintOut", options);
        QVERIFY2(p.ok(), qPrintable(p.message));
        QCOMPARE(m_printed.size(), 1);
        QVERIFY(m_opened.isEmpty());
        office::XlsxBook book;
        QVERIFY(office::readXlsx(m_printed.first(), book));
        QCOMPARE(book.sheets.size(), 1);
        const office::XlsxSheet& s = book.sheets.first();
        QCOMPARE(s.name, QString("Pos零售"));
        const office::XlsxSheet tpl = templateSheet("Pos零售");

        const int off = 2 * (lines - 1);   // the rows the repeated line block adds
        QCOMPARE(s.text(1, 0), QString("一店"));
        QCOMPARE(s.text(2, 1), QString("2026011500001"));
        QCOMPARE(s.text(3, 1), kCheckDate);
        for (int i = 0; i < lines; ++i) {
            QCOMPARE(s.text(5 + 2 * i, 0), names[i]);
            QVERIFY(!s.has(6 + 2 * i, 0));
            for (int c = 0; c < 3; ++c) QCOMPARE(s.value(6 + 2 * i, 1 + c).toDouble(), figures[i][c]);
        }
        QCOMPARE(s.value(7 + off, 2).toDouble(), lines == 1 ? 33.0 : 52.0);
        const pos::Tenders& t = bill.tenders;
        const QList<Fixed> tenders{bill.settlement.paid, t.bankCard, t.online, t.storedValue, t.pointsMoney, t.concession};
        for (int i = 0; i < 6; ++i) QCOMPARE(s.value(8 + off + i, 2).toDouble(), tenders[i].toDouble());
        QCOMPARE(s.text(14 + off, 0), tpl.text(14, 0) + a15);
        QCOMPARE(s.text(15 + off, 0), a16.isEmpty() ? tpl.text(15, 0) : a16);
        QVERIFY(s.text(17 + off, 0).startsWith(tpl.text(17, 0)));
        QVERIFY(QRegularExpression("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d$").match(s.text(17 + off, 0)).hasMatch());
        QCOMPARE(s.text(17 + off, 3), tpl.text(17, 3) + "收银员");
        QCOMPARE(s.text(16 + off, 0), tpl.text(16, 0));   // the thanks line moved with the rest

        QSet<int> rows;
        for (int h : hidden) rows << h - 1 + off;
        if (pos::ticketKind(bill) != pos::TicketKind::OnAccount) {
            QCOMPARE(s.hiddenRows, rows);
            QCOMPARE(s.rowCount, 19 + off);
            return;
        }
        // On account: the receipt again, starting two rows below its end.
        const int end = 19 + off;
        for (int h : QSet<int>(rows)) rows << h + end + 1;
        QCOMPARE(s.hiddenRows, rows);
        QCOMPARE(s.rowCount, 2 * end + 1);
        for (auto it = s.cells.cbegin(); it != s.cells.cend(); ++it)
            if (it.key().first < end) QCOMPARE(s.value(it.key().first + end + 1, it.key().second), it.value());
        QCOMPARE(s.merges.size() % 2, 0);
        for (const office::XlsxRange& m : s.merges)
            if (m.lastRow < end)
                QVERIFY(s.merges.contains(office::XlsxRange{m.firstRow + end + 1, m.firstCol, m.lastRow + end + 1, m.lastCol}));
    }

    // The spreadsheet receipt counts like the text one: the reprint mark from the second print,
    // a preview shown and counted, a failure told and not counted.
    void spreadsheetCountsAndReprints()
    {
        installTemplate();
        const pos::Bill b = savedBill();
        const pos::TicketOptions options{.printExcel = "1", .look = look()};
        pos::TicketPrinted p = pos::printTicket(b, {.checkDate = kCheckDate, .printCount = 0}, "PrintOut", options);
        QVERIFY2(p.ok(), qPrintable(p.message));
        QCOMPARE(p.printCount, 1);
        QCOMPARE(isprint(b.lsh), 1);
        QCOMPARE(sheetOf(m_printed.value(0)).text(1, 0), QString("一店"));

        p = pos::printTicket(b, {.checkDate = kCheckDate, .printCount = 1}, "preview", options);
        QVERIFY2(p.ok(), qPrintable(p.message));
        QCOMPARE(m_printed.size(), 1);
        QCOMPARE(m_opened.size(), 1);
        QCOMPARE(sheetOf(m_opened.value(0)).text(1, 0), QString("一店(补打)"));
        QCOMPARE(isprint(b.lsh), 2);

        // No office program to print with: the cashier is told, the count stays.
        m_printFails = true;
        p = pos::printTicket(b, {.checkDate = kCheckDate, .printCount = 2}, "PrintOut", options);
        QVERIFY(!p.ok());
        QCOMPARE(p.message, QString("创建Excel对象失败！请确认已经安装EXCEL!"));
        QCOMPARE(p.printCount, 2);
        QCOMPARE(isprint(b.lsh), 2);
        m_printFails = false;

        // No template beside the program: told, nothing printed, nothing counted.
        QVERIFY(QFile::remove(paths::inProgram("销售单.xlsx")));
        const qsizetype printed = m_printed.size();
        p = pos::printTicket(b, {.checkDate = kCheckDate, .printCount = 2}, "PrintOut", options);
        QVERIFY(!p.ok());
        QVERIFY2(p.message.contains("找不到模板文件") && p.message.contains("销售单.xlsx"), qPrintable(p.message));
        QCOMPARE(m_printed.size(), printed);
        QCOMPARE(isprint(b.lsh), 2);

        // PrintExcel "0" keeps the text receipt, also on a preview.
        const QString pdf = QDir(qrtest::programDir()).filePath("receipt.pdf");
        const pos::TicketOptions text{.printExcel = " 0 ", .look = look(), .target = devices::PrinterTarget{.pdfFile = pdf}};
        p = pos::printTicket(b, {.checkDate = kCheckDate, .printCount = 2}, "PreView", text);
        QVERIFY2(p.ok(), qPrintable(p.message));
        QVERIFY(QFileInfo(pdf).size() > 0);
        QCOMPARE(m_opened.size(), 1);
        QCOMPARE(m_printed.size(), printed);
        QCOMPARE(isprint(b.lsh), 3);
    }

    // The checkout desk's sheet "小票打印": a card bill: only that sheet, the figures, the card lines and the
    // tender rows of zero amounts hidden.
    void checkoutCardBill()
    {
        installTemplate();
        ck::Bill b = checkoutBill();
        b.lsh = " VJ1 ";
        b.cardId = "V1";
        b.kyje = Fixed(200);
        b.kyjf = Fixed(50);
        b.xfjf = Fixed(7);
        b.tenders = pos::Tenders{.cash = Fixed(20), .storedValue = Fixed(60), .pointsMoney = Fixed(1),
                                 .pointsReturned = Fixed(2)};
        b.settlement = pos::Settlement{.change = Fixed::fromString("5.01"), .paid = Fixed::fromString("14.99")};
        QVERIFY(printCheckout(b, 0).ok());
        const office::XlsxBook book = bookOf(m_printed.value(0));
        QCOMPARE(book.sheets.size(), 1);
        const office::XlsxSheet& s = book.sheets.first();
        QCOMPARE(s.name, QString("小票打印"));
        QCOMPARE(s.text(1, 0), QString("一店"));
        QCOMPARE(s.text(2, 1), QString("VJ1"));
        QCOMPARE(s.text(3, 1), QString("2026-01-15 10:20"));
        QCOMPARE(s.text(5, 0), QString("洗车"));
        QCOMPARE(s.value(6, 1).toDouble(), 2.0);
        QCOMPARE(s.value(6, 3).toDouble(), 66.0);
        QCOMPARE(s.text(7, 0), QString("打蜡"));
        QCOMPARE(s.value(8, 2).toDouble(), 9.99);
        QCOMPARE(s.value(9, 2).toDouble(), 75.99);            // C8 after one more line pair
        QCOMPARE(s.value(10, 2).toDouble(), 14.99);           // cash part
        QCOMPARE(s.value(13, 2).toDouble(), 60.0);            // stored value
        QVERIFY(s.text(16, 0).endsWith("V1"));
        QCOMPARE(s.text(17, 0), QString(" 余额 140.00 积分 55.00"));
        QCOMPARE(s.text(19, 3).endsWith("收银员"), true);
        QCOMPARE(s.hiddenRows, (QSet<int>{11, 12, 15}));      // bank, online, concession
    }

    // A checkout bill on account stands twice: 2n + 17 rows, again two rows below.
    void checkoutOnAccountTwice()
    {
        installTemplate();
        ck::Bill b = checkoutBill();
        b.tenders = pos::Tenders{.onAccount = Fixed::fromString("75.99")};
        b.settlement = {};
        b.gzNo = "K1";
        b.gzName = "挂账客户甲";
        b.gzLjqk = Fixed::fromString("85.99");
        QVERIFY(printCheckout(b, 0).ok());
        const office::XlsxSheet s = bookOf(m_printed.value(0)).sheets.value(0);
        const int end = 2 * 2 + 17;
        QVERIFY(s.text(16, 0).endsWith("挂账客户甲"));
        QCOMPARE(s.text(17, 0), QString("累计欠款 85.99"));
        QCOMPARE(s.rowCount, 2 * end + 1);
        for (int r = 0; r < end; ++r)
            for (int c = 0; c < 4; ++c) QCOMPARE(s.value(r + end + 1, c), s.value(r, c));
        QSet<int> hidden;
        for (int r = 10; r <= 15; ++r) hidden << r << r + end + 1;
        QCOMPARE(s.hiddenRows, hidden);
    }

    // A stored checkout bill: counted after each print, "(补打)" from the second; a preview is shown.
    void checkoutCountsAndReprints()
    {
        installTemplate();
        core::setOperator(TCurrUser{.Emp_Code = "E1", .Emp_Name = "收银员"});
        ck::Bill b = checkoutBill();
        b.lines = {item("A", "洗车", Fixed(33), Fixed(1))};
        QVERIFY(ck::saveBill(b).ok());
        pos::TicketPrinted p = printCheckout(b, 0);
        QVERIFY2(p.ok(), qPrintable(p.message));
        QCOMPARE(p.printCount, 1);
        const office::XlsxSheet first = bookOf(m_printed.value(0)).sheets.value(0);
        QCOMPARE(first.text(1, 0), QString("一店"));
        QCOMPARE(first.rowCount, 19);
        QCOMPARE(first.hiddenRows, (QSet<int>{9, 10, 11, 12, 13, 14, 15}));

        p = printCheckout(b, 1, "PreView");
        QCOMPARE(p.printCount, 2);
        QCOMPARE(m_opened.size(), 1);
        QCOMPARE(bookOf(m_opened.value(0)).sheets.value(0).text(1, 0), QString("一店(补打)"));
        QCOMPARE(db::scalar("select isprint from Vip_JZMt where lsh = :l", {{"l", b.lsh}}).toInt(), 2);
        QCOMPARE(ck::loadBill(b.lsh)->isprint, 2);

        QVERIFY(QFile::remove(paths::inProgram("销售单.xlsx")));
        p = printCheckout(b, 2);
        QVERIFY(!p.ok());
        QVERIFY(p.message.contains("找不到模板文件"));
        QCOMPARE(ck::loadBill(b.lsh)->isprint, 2);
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
