#include "tests/common/TestHarness.h"
#include "platform/office/ExcelExport.h"
#include "platform/office/XlsxReader.h"
#include "platform/office/XlsxTemplate.h"
#include "platform/office/Render.h"
#include <QDialog>
#include <QLabel>
#include <QStandardPaths>
#include <QProcess>
#include <pugixml.hpp>
#include <xlsxwriter.h>
#include <zip.h>
#include <QFile>
#include <QTemporaryDir>

// Print templates: one sheet kept, cells filled and appended to, rows hidden and repeated, and
// the copy read back as another program would read it.
namespace {

// The member of a zip file, empty when it is missing.
QByteArray member(const QString& path, const char* name)
{
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!z) return {};
    QByteArray data;
    zip_stat_t st;
    if (zip_stat(z, name, 0, &st) == 0) {
        zip_file_t* f = zip_fopen(z, name, 0);
        data.resize(qsizetype(st.size));
        zip_fread(f, data.data(), st.size);
        zip_fclose(f);
    }
    zip_discard(z);
    return data;
}

office::XlsxSheet readBack(const QString& path)
{
    office::XlsxBook book;
    QString why;
    if (!office::readXlsx(path, book, &why)) qWarning("%s", qPrintable(why));
    return book.sheets.value(0);
}

// Three sheets; "单据" is the one the tests keep:
//   1 标题 (A1:C1 merged)   2 "客户: " (shared string), 5 (styled number)
//   4-5 the block: 名称 (A4:C4 merged, row 4 20 points high) / 1 2 3
//   6 合计   7 footer (A7:B7 merged)   print area A1:C7
void writeFixture(const QString& path)
{
    lxw_workbook* wb = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet* first = workbook_add_worksheet(wb, "首页");
    lxw_worksheet* doc = workbook_add_worksheet(wb, "单据");
    lxw_worksheet* other = workbook_add_worksheet(wb, "其他");
    lxw_format* money = workbook_add_format(wb);
    format_set_num_format(money, "0.00");
    worksheet_write_string(first, 0, 0, "首页内容", nullptr);
    worksheet_write_string(other, 0, 0, "其他内容", nullptr);
    worksheet_print_area(other, 0, 0, 3, 3);
    workbook_define_name(wb, "Customer", "=其他!$A$1");

    worksheet_merge_range(doc, 0, 0, 0, 2, "标题", nullptr);
    worksheet_write_string(doc, 1, 0, "客户: ", nullptr);
    worksheet_write_number(doc, 1, 1, 5, money);
    worksheet_set_row(doc, 3, 20, nullptr);
    worksheet_merge_range(doc, 3, 0, 3, 2, "名称", nullptr);
    worksheet_write_number(doc, 4, 0, 1, nullptr);
    worksheet_write_number(doc, 4, 1, 2, nullptr);
    worksheet_write_number(doc, 4, 2, 3, money);
    worksheet_write_string(doc, 5, 0, "合计", nullptr);
    worksheet_merge_range(doc, 6, 0, 6, 1, "页脚", nullptr);
    worksheet_print_area(doc, 0, 0, 6, 2);
    QVERIFY(workbook_close(wb) == LXW_NO_ERROR);
}

// A row's attribute in the saved sheet (the only sheet left: sheet2.xml of the fixture).
QString rowAttribute(const QString& path, int row, const char* name)
{
    pugi::xml_document doc;
    const QByteArray xml = member(path, "xl/worksheets/sheet2.xml");
    doc.load_buffer(xml.constData(), size_t(xml.size()));
    for (auto r : doc.child("worksheet").child("sheetData").children("row"))
        if (r.attribute("r").as_int() == row) return QString::fromUtf8(r.attribute(name).value());
    return {};
}

QString cellStyle(const QString& path, const char* ref)
{
    pugi::xml_document doc;
    const QByteArray xml = member(path, "xl/worksheets/sheet2.xml");
    doc.load_buffer(xml.constData(), size_t(xml.size()));
    auto c = doc.select_node((std::string("//c[@r='") + ref + "']").c_str()).node();
    return QString::fromUtf8(c.attribute("s").value());
}

}

class TestXlsxTemplate : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_fixture;

    QString file(const QString& name) const { return m_dir.filePath(name); }

    // The fixture with only "单据", changed by `fill`, saved and read back.
    office::XlsxSheet filled(const std::function<void(office::XlsxTemplate&)>& fill, const QString& name = "out.xlsx")
    {
        office::XlsxTemplate t;
        if (!t.open(m_fixture, "单据")) qWarning("%s", qPrintable(t.error()));
        fill(t);
        if (!t.save(file(name))) qWarning("%s", qPrintable(t.error()));
        return readBack(file(name));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_fixture = file("fixture.xlsx");
        writeFixture(m_fixture);
    }
    void cleanup()
    {
        office::setOpenHook({});
        office::setPrintHook({});
    }

    // Only the chosen sheet is left, with its names; the others leave no trace behind.
    void keepsOnlyTheChosenSheet()
    {
        filled([](office::XlsxTemplate&) {});
        const QString out = file("out.xlsx");
        office::XlsxBook book;
        QVERIFY(office::readXlsx(out, book));
        QCOMPARE(book.sheets.size(), 1);
        QCOMPARE(book.sheets[0].name, QString("单据"));
        QCOMPARE(book.sheets[0].text(0, 0), QString("标题"));
        QCOMPARE(book.sheets[0].value(4, 2).toDouble(), 3.0);

        QVERIFY(member(out, "xl/worksheets/sheet1.xml").isEmpty());
        QVERIFY(member(out, "xl/worksheets/sheet3.xml").isEmpty());
        const QString types = QString::fromUtf8(member(out, "[Content_Types].xml"));
        QVERIFY(types.contains("/xl/worksheets/sheet2.xml"));
        QVERIFY(!types.contains("/xl/worksheets/sheet1.xml"));
        QVERIFY(!types.contains("/xl/worksheets/sheet3.xml"));
        const QString rels = QString::fromUtf8(member(out, "xl/_rels/workbook.xml.rels"));
        QVERIFY(!rels.contains("sheet1.xml"));
        QVERIFY(!rels.contains("sheet3.xml"));
        // The kept sheet's print area stays, now as the first sheet's; names of dropped sheets go.
        const QString wb = QString::fromUtf8(member(out, "xl/workbook.xml"));
        QVERIFY(wb.contains("localSheetId=\"0\""));
        QVERIFY(wb.contains("$A$1:$C$7"));
        QVERIFY(!wb.contains("其他"));
        QVERIFY(!wb.contains("Customer"));
        QVERIFY(!wb.contains("localSheetId=\"2\""));
    }

    // Text and numbers replace a cell's value and keep its style; appending reads shared and
    // inline strings alike.
    void cellsAndAppendedText()
    {
        const office::XlsxSheet s = filled([](office::XlsxTemplate& t) {
            QCOMPARE(t.text(2, 1), QString("客户: "));
            t.appendText(2, 1, "张三");
            t.setNumber(2, 2, 12.5);
            t.setText(3, 3, " 余额 10.00");
            t.setNumber(9, 5, -0.25);       // a cell the template does not have
            t.appendText(6, 1, ":");        // appended to a cell of its own row
            t.appendText(12, 1, "新");      // to an empty cell
        });
        QCOMPARE(s.text(1, 0), QString("客户: 张三"));
        QVERIFY(s.isNumber(1, 1));
        QCOMPARE(s.value(1, 1).toDouble(), 12.5);
        QCOMPARE(s.text(2, 2), QString(" 余额 10.00"));
        QCOMPARE(s.value(8, 4).toDouble(), -0.25);
        QCOMPARE(s.text(5, 0), QString("合计:"));
        QCOMPARE(s.text(11, 0), QString("新"));
        const QString out = file("out.xlsx");
        QCOMPARE(cellStyle(out, "B2"), cellStyle(m_fixture, "B2"));
        QVERIFY(!cellStyle(out, "B2").isEmpty());

        // The filled copy opened again as a template: its inline text takes appends too.
        office::XlsxTemplate again;
        QVERIFY2(again.open(out, "单据"), qPrintable(again.error()));
        QCOMPARE(again.text(3, 3), QString(" 余额 10.00"));
        again.appendText(3, 3, " 积分 4.00");
        QVERIFY(again.save(file("again.xlsx")));
        QCOMPARE(readBack(file("again.xlsx")).text(2, 2), QString(" 余额 10.00 积分 4.00"));
    }

    void hiddenRows()
    {
        const office::XlsxSheet s = filled([](office::XlsxTemplate& t) {
            t.hideRow(2);
            t.hideRow(6);
            t.hideRow(20);      // no row there yet
        });
        QCOMPARE(s.hiddenRows, (QSet<int>{1, 5, 19}));
        QCOMPARE(s.text(1, 0), QString("客户: "));   // hidden, not emptied
    }

    // Copies of the block go in at the row asked for; what lay there and below moves down with
    // its merged cells and heights, and the print area grows.
    void copiedBlocks()
    {
        const office::XlsxSheet s = filled([](office::XlsxTemplate& t) {
            t.hideRow(6);
            t.copyRows(4, 5, 6, 2);
            t.setText(6, 1, "第二行");
            t.setNumber(9, 2, 7);
        });
        for (int row : {3, 5, 7}) {
            QCOMPARE(s.value(row + 1, 0).toDouble(), 1.0);
            QCOMPARE(s.value(row + 1, 2).toDouble(), 3.0);
        }
        QCOMPARE(s.text(3, 0), QString("名称"));
        QCOMPARE(s.text(5, 0), QString("第二行"));
        QCOMPARE(s.text(7, 0), QString("名称"));
        QCOMPARE(s.value(8, 1).toDouble(), 7.0);
        QCOMPARE(s.text(9, 0), QString("合计"));
        QCOMPARE(s.text(10, 0), QString("页脚"));
        QCOMPARE(s.rowCount, 11);
        QCOMPARE(s.hiddenRows, QSet<int>{9});
        const QList<office::XlsxRange> merges{{0, 0, 0, 2}, {3, 0, 3, 2}, {5, 0, 5, 2}, {7, 0, 7, 2}, {10, 0, 10, 1}};
        QCOMPARE(s.merges, merges);

        const QString out = file("out.xlsx");
        for (int row : {4, 6, 8}) QCOMPARE(rowAttribute(out, row, "ht"), QString("20"));
        QVERIFY(rowAttribute(out, 5, "ht").isEmpty());
        QVERIFY(QString::fromUtf8(member(out, "xl/workbook.xml")).contains("$A$1:$C$11"));
        QVERIFY(QString::fromUtf8(member(out, "xl/worksheets/sheet2.xml")).contains("<dimension ref=\"A1:C11\""));
    }

    // The whole sheet copied below itself (a second copy of a receipt): merges inside repeat.
    void wholeSheetTwice()
    {
        const office::XlsxSheet s = filled([](office::XlsxTemplate& t) { t.copyRows(1, 7, 9); });
        QCOMPARE(s.text(8, 0), QString("标题"));
        QCOMPARE(s.text(14, 0), QString("页脚"));
        QCOMPARE(s.rowCount, 15);
        QVERIFY(s.merges.contains(office::XlsxRange{8, 0, 8, 2}));
        QVERIFY(s.merges.contains(office::XlsxRange{14, 0, 14, 1}));
        QCOMPARE(s.merges.size(), 6);
    }

    void badTemplates_data()
    {
        QTest::addColumn<QString>("name");      // in the test folder
        QTest::addColumn<QByteArray>("content"); // empty: no file
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing file") << "none.xlsx" << QByteArray() << "单据" << "找不到模板文件";
        QTest::newRow("not a zip") << "text.xlsx" << QByteArray("plain text") << "单据" << "模板文件已损坏";
        QTest::newRow("no such sheet") << "fixture.xlsx" << QByteArray() << "发票" << "中没有工作表“发票”";
    }
    void badTemplates()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, sheet);
        QFETCH(QString, message);
        if (!content.isEmpty()) {
            QFile f(file(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        office::XlsxTemplate t;
        QVERIFY(!t.open(file(name), sheet));
        QVERIFY2(t.error().contains(message), qPrintable(t.error()));
        QVERIFY(!t.isOpen());
        t.setText(1, 1, "x");           // nothing to fill: no crash, nothing saved
        QVERIFY(!t.save(file("never.xlsx")));
        QVERIFY(!QFile::exists(file("never.xlsx")));
    }

    // A zip that is no workbook, and a workbook whose sheet part is gone.
    void damagedWorkbooks()
    {
        int err = 0;
        const QString zipOnly = file("zip-only.xlsx");
        zip_t* z = zip_open(QFile::encodeName(zipOnly).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        static const char hello[] = "hello";
        zip_file_add(z, "readme.txt", zip_source_buffer(z, hello, 5, 0), 0);
        QCOMPARE(zip_close(z), 0);
        office::XlsxTemplate t;
        QVERIFY(!t.open(zipOnly, "单据"));
        QVERIFY(t.error().contains("模板文件已损坏"));

        const QString noSheet = file("no-sheet.xlsx");
        QVERIFY(QFile::copy(m_fixture, noSheet));
        z = zip_open(QFile::encodeName(noSheet).constData(), 0, &err);
        zip_delete(z, zip_name_locate(z, "xl/worksheets/sheet2.xml", 0));
        QCOMPARE(zip_close(z), 0);
        QVERIFY(!t.open(noSheet, "单据"));
        QVERIFY(t.error().contains("模板文件已损坏"));
        QVERIFY(t.open(noSheet, "首页"));   // the other sheets still serve
    }

    void saveToAFolderThatIsNotThere()
    {
        office::XlsxTemplate t;
        QVERIFY(t.open(m_fixture, "单据"));
        QVERIFY(!t.save("/nonexistent-folder/out.xlsx"));
        QVERIFY(t.error().contains("/nonexistent-folder/out.xlsx"));
    }

    void cellNames()
    {
        QCOMPARE(office::cellName(3, 2), QString("B3"));
        QCOMPARE(office::cellName(1, 26), QString("Z1"));
        QCOMPARE(office::cellName(10, 27), QString("AA10"));
        QCOMPARE(office::cellName(7, 703), QString("AAA7"));
    }

    // Printing goes through LibreOffice found on PATH, as a list of arguments; without one the
    // caller is told that no spreadsheet program is there. Nothing is started here.
    void printAndPreview()
    {
        const QByteArray oldPath = qgetenv("PATH");
        QTemporaryDir bin;
        qputenv("PATH", bin.path().toUtf8());
        QVERIFY(office::printCommand("/tmp/a b.xlsx").program.isEmpty());
        QString why;
        QVERIFY(!office::printDocument("/tmp/a b.xlsx", &why));
        QCOMPARE(why, office::noPrinterProgramMessage());
        QVERIFY(why.contains("LibreOffice"));

        QFile soffice(bin.filePath("soffice"));
        QVERIFY(soffice.open(QIODevice::WriteOnly));
        soffice.write("#!/bin/sh\nexit 0\n");
        soffice.close();
        soffice.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const office::PrintCommand cmd = office::printCommand("/tmp/a b.xlsx");
        qputenv("PATH", oldPath);
        QCOMPARE(cmd.program, bin.filePath("soffice"));
        QCOMPARE(cmd.arguments, (QStringList{"--headless", "-p", "/tmp/a b.xlsx"}));

        QStringList printed, opened;
        office::setPrintHook([&](const QString& p, QString*) {
            printed << p;
            return true;
        });
        office::setOpenHook([&](const QString& p) {
            opened << p;
            return false;       // no program for it
        });
        QVERIFY(office::printDocument("x.xlsx"));
        QCOMPARE(printed, QStringList{"x.xlsx"});
        why.clear();
        QVERIFY(!office::previewDocument("y.xlsx", &why));
        QCOMPARE(opened, QStringList{"y.xlsx"});
        QCOMPARE(why, office::noRendererMessage());
    }

    // The filled copy the LibreOffice tests render.
    QString renderCopy()
    {
        filled([](office::XlsxTemplate& t) {
            t.setText(2, 1, "客户: 张三");
            t.setText(5, 1, "9.99");
        }, "render.xlsx");
        return file("render.xlsx");
    }

    // A filled sheet as LibreOffice renders it: the pages carry the sheet's text. Each rendering
    // starts LibreOffice, so the preview below is a test of its own, run beside this one.
    void renderedPagesCarryTheSheet()
    {
        if (office::officeProgram().isEmpty()) QSKIP("LibreOffice is not installed here");
        const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
        if (pdftotext.isEmpty()) QSKIP("pdftotext is not installed here");
        QString pdf, why;
        QVERIFY2(office::renderPdf(renderCopy(), &pdf, &why), qPrintable(why));
        QProcess text;
        text.start(pdftotext, {"-layout", pdf, "-"});
        QVERIFY(text.waitForFinished(30000));
        const QString shown = QString::fromUtf8(text.readAllStandardOutput());
        for (const char* expected : {"标题", "客户: 张三", "9.99", "页脚"})
            QVERIFY2(shown.contains(QString::fromUtf8(expected)), qPrintable(expected + (" not in: " + shown)));
        // The other sheets were dropped from the filled copy: the pages show none of them.
        QVERIFY(!shown.contains("首页内容"));
    }

    // The preview shows those pages in a dialog; nothing is printed unless asked.
    void previewShowsTheRenderedPages()
    {
        if (office::officeProgram().isEmpty()) QSKIP("LibreOffice is not installed here");
        if (QStandardPaths::findExecutable("pdftoppm").isEmpty()) QSKIP("pdftoppm is not installed here");
        const QString copy = renderCopy();
        qrtest::ScriptedAnswerer a;
        int pages = 0;
        a.dialogs << [&](QDialog* d) {
            pages = int(d->findChildren<QLabel*>("Page").size());
            return int(QDialog::Rejected);
        };
        QStringList printed;
        office::setPrintHook([&](const QString& p, QString*) {
            printed << p;
            return true;
        });
        QString why;
        QVERIFY2(office::previewDocument(copy, &why), qPrintable(why));
        QCOMPARE(a.dialogTitles, QStringList{"打印预览"});
        QVERIFY(pages >= 1);
        QVERIFY(printed.isEmpty());
    }

    void filledCopiesDoNotOverwriteEachOther()
    {
        const QString a = office::filledCopyPath("销售单");
        QFile f(a);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        const QString b = office::filledCopyPath("销售单");
        QVERIFY(a != b);
        QVERIFY(QFileInfo(b).fileName().startsWith("销售单-"));
        QVERIFY(b.endsWith(".xlsx"));
        QFile::remove(a);
    }
};

QR_TEST_MAIN(TestXlsxTemplate)
#include "tst_xlsxtemplate.moc"
