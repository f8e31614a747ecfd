#include "../common/TestHarness.h"
#include "platform/devices/CashDrawer.h"
#include "platform/devices/TextReceipt.h"
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

// Text receipts and the cash drawer.
class TestDevices : public QObject {
    Q_OBJECT

    // A sale receipt's goods block: name, quantity, price, amount.
    static devices::Receipt goodsReceipt()
    {
        devices::Receipt r;
        r.columns = {{.width = 12}, {.width = 4, .alignRight = true}, {.width = 6, .alignRight = true},
                     {.width = 7, .alignRight = true}};
        r.lines = {{.cells = {"        欢迎光临"}, .pointSize = 14},
                   {.cells = {"名称", "数量", "单价", "金额"}},
                   {.cells = {"可口可乐", "2", "3.50", "7.00"}},
                   {.cells = {"Milk 1L", "1", "12.80", "12.80"}},
                   {.cells = {"康师傅红烧牛肉面", "10", "4.5", "45.00"}},
                   {.cells = {"----------------------------"}}};
        return r;
    }

    // A whole sale receipt as the cash desk lays it out, sizes and all.
    static devices::Receipt saleReceipt()
    {
        devices::Receipt r;
        r.columns = {{.width = 11}, {.width = 4, .alignRight = true}, {.width = 4, .alignRight = true}};
        r.lines = {{.cells = {"        欢迎光临"}, .pointSize = 14},
                   {.cells = {"启睿超市"}, .pointSize = 14},
                   {.cells = {"        一号收银台(补打)"}, .pointSize = 12},
                   {.cells = {" 流 水 号: XS2612120001 人数1"}},
                   {.cells = {" 结账时间: 2026-12-12 19:30"}},
                   {.cells = {"----------------------------"}},
                   {.cells = {" 名  称  数 量  单 价  金 额"}},
                   {.cells = {" 可口可乐"}},
                   {.cells = {"", "2", "3.5", "7.00"}},
                   {.cells = {" 康师傅红烧牛肉面"}},
                   {.cells = {"", "10", "4.5", "45.00"}},
                   {.cells = {"----------------------------"}},
                   {.cells = {" 实    收 100.00 本单 52.00"}},
                   {.cells = {" 找    回 48.00"}},
                   {.cells = {"---谢谢惠顾！欢迎下次光临！---"}},
                   {.cells = {"地址：长江路1号"}},
                   {.cells = {" "}}};
        return r;
    }

private slots:
    // Columns line up on the display widths of a fixed-pitch receipt font, Chinese counting two;
    // a text wider than its column pushes on rather than being cut.
    void receiptColumnsAlign()
    {
        const QStringList lines = devices::receiptLines(goodsReceipt());
        QCOMPARE(lines.size(), 6);
        QCOMPARE(lines[0], QString("        欢迎光临"));
        QCOMPARE(lines[1], QString("名称         数量   单价    金额"));
        QCOMPARE(lines[2], QString("可口可乐        2   3.50    7.00"));
        QCOMPARE(lines[3], QString("Milk 1L         1  12.80   12.80"));
        QCOMPARE(lines[4], QString("康师傅红烧牛肉面   10    4.5   45.00"));
        // The amounts end in one place on every line that fits its columns.
        for (int i = 1; i <= 3; ++i) QCOMPARE(devices::displayWidth(lines[i]), 12 + 1 + 4 + 1 + 6 + 1 + 7);
        QCOMPARE(devices::displayWidth("康师傅 ab"), 9);
        QCOMPARE(devices::receiptText(goodsReceipt()).count('\n'), 5);
    }

    // A left column that ends a line gets no trailing blanks; cells beyond the columns stand as
    // they are, one blank apart.
    void receiptLooseCells()
    {
        devices::Receipt r;
        r.columns = {{.width = 6}};
        r.lines = {{.cells = {"实收", "20.00"}}, {.cells = {"a", "b", "c"}}, {.cells = {}}};
        QCOMPARE(devices::receiptLines(r), (QStringList{"实收   20.00", "a      b c", ""}));
    }

    // The sale receipt's goods line: the name on a line of its own, then twelve blanks and
    // quantity and price right-aligned in at least four places, then the amount.
    void saleReceiptGoodsLine()
    {
        devices::Receipt r;
        r.columns = {{.width = 11}, {.width = 4, .alignRight = true}, {.width = 4, .alignRight = true}};
        r.lines = {{.cells = {" 雪碧"}}, {.cells = {"", "2", "3.5", "7.00"}}, {.cells = {"", "12.5", "128.00", "1600.00"}}};
        QCOMPARE(devices::receiptLines(r),
                 (QStringList{" 雪碧", "               2  3.5 7.00", "            12.5 128.00 1600.00"}));
    }

    // The receipt printed to a PDF file: one page per copy, text really drawn.
    void printsToPdf()
    {
        QTemporaryDir dir;
        const QString pdf = dir.filePath("receipt.pdf");
        devices::Receipt r = saleReceipt();
        r.copies = 2;
        devices::TextPrinter(devices::PrinterTarget{.pdfFile = pdf}).print(r);
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(bytes.startsWith("%PDF"));
        QCOMPARE(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), 2);
        const QString shots = qEnvironmentVariable("QR_SCREENSHOTS");
        if (!shots.isEmpty()) {
            QFile::remove(QDir(shots).filePath("receipt.pdf"));
            QFile::copy(pdf, QDir(shots).filePath("receipt.pdf"));
        }
    }

    // Every way a print can fail says why, and never pretends to have printed.
    void printFailuresReport()
    {
        const devices::Receipt r = goodsReceipt();
        QVERIFY_THROWS_EXCEPTION(devices::DeviceError,
                                 devices::TextPrinter({.pdfFile = "/nonexistent-folder/receipt.pdf"}).print(r));
        QVERIFY_THROWS_EXCEPTION(devices::DeviceError,
                                 devices::TextPrinter({.printerName = "no such printer 小票"}).print(r));
    }

    void drawerPulse()
    {
        QTemporaryDir dir;
        const QString port = dir.filePath("lp0");
        {
            QFile f(port);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        devices::kickCashDrawer(port);
        devices::kickCashDrawer(port);
        QFile f(port);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray::fromHex("1b70003cff1b70003cff"));
        devices::kickCashDrawer("/dev/null");
    }

    void drawerFailuresReport_data()
    {
        QTest::addColumn<QString>("port");
        QTest::newRow("missing port is not made a file") << QString("/nonexistent-folder/lp0");
        QTest::newRow("a folder") << QDir::tempPath();
        QTest::newRow("empty setting") << QString("  ");
    }
    void drawerFailuresReport()
    {
        QFETCH(QString, port);
        try {
            devices::kickCashDrawer(port);
            QFAIL("no failure reported");
        } catch (const devices::DeviceError& e) {
            QVERIFY(e.message().contains(port));
        }
        QVERIFY(!QFile::exists("/nonexistent-folder/lp0"));
    }

    // The settings of this computer, with the drawer on /dev/lp0 unless set.
    void deviceSettings()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("SysData.ini");
        QCOMPARE(devices::readDeviceSettings(file).drawerPort, QString("/dev/lp0"));
        QVERIFY(devices::readDeviceSettings(file).printer.printerName.isEmpty());
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[INPUTPORT]\nDrawerPort= /dev/usb/lp1 \nTicketPrinter=POS-80\nTicketPdf=/tmp/r.pdf\n");
        f.close();
        const devices::DeviceSettings s = devices::readDeviceSettings(file);
        QCOMPARE(s.drawerPort, QString("/dev/usb/lp1"));
        QCOMPARE(s.printer.printerName, QString("POS-80"));
        QCOMPARE(s.printer.pdfFile, QString("/tmp/r.pdf"));
    }
};

QR_TEST_MAIN(TestDevices)
#include "tst_devices.moc"
