#include "../common/TestHarness.h"
#include "../common/WindowDriver.h"
#include "core/WindowRegistry.h"
#include "families/query/CriteriaBoxes.h"
#include "db/schema/MenuTable.h"
#include "platform/db/Paths.h"
#include "platform/office/ExcelExport.h"
#include "platform/office/XlsxReader.h"
#include "platform/office/XlsxTemplate.h"
#include "platform/ui/ResultGrid.h"
#include "sales/FreshReports.h"
#include "sales/UfrmMat_crkxslr.h"
#include "sales/UfrmMat_hyps.h"
#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QHeaderView>
#include <QTableView>
#include <QTreeWidget>

// The fresh-goods reports over audited bills of every kind: the delivery list with the packs
// counted per pack weight and its prints per area and whole; the in/out/sales statistics by
// type, by payer and by bill with gifts and a missing payer; their windows from the menu.
namespace {

using namespace sales::fresh;

const QDate Today = QDate::currentDate();

// Members M1 (billed to K1) in 东区, M2 in 西区, M3 billed to a payer that does not exist.
// B1: 4斤 packs at 20 and a gift of 2.5斤 packs; B2 (a sales note): 8斤 packs at 9.99; B3: a
// line without pack weight; B4 unaudited.
void seed()
{
    db::execute("insert into basequyu(CodeNo, CodeName) values('A1','东区'),('A2','西区')");
    db::execute("insert into basecounterlb(lb, lbname) values('L1','普通'),('L2','白金')");
    db::execute("insert into BaseCounter(CounterNo, CounterName, Stype, Fkno, Quyu, Lb, Address, Tel) values"
                "('K1','结算甲','5','','A1','L1','总部','0571'),('M1','会员一','4','K1','A1','L1','北京路1号','139'),"
                "('M2','会员二','4','','A2','L2','上海路2号','138'),('M3','会员三','4','KX','A1','L1','杭州路3号','137')");
    db::execute("insert into basemats(matno, matname, xiaolb) values('G1','青菜','01'),('G2','萝卜','02')");
    struct Line {
        QString bill, goods, hsl, num, hsnum, price, cbprice, amount;
    };
    const QList<std::tuple<QString, QString, QString, QString>> bills{
        {"B1", "M1", "1", "3"}, {"B2", "M2", "1", "0"}, {"B3", "M3", "1", "3"}, {"B4", "M1", "0", "3"}};
    for (const auto& [lsh, cust, flag, mark] : bills)
        db::execute("insert into mat_xchumt(lsh, custno, custname, flag, mark, orderdate, remarks) "
                    "values(:l, :c, :c, :f, :m, :d, '早送')",
                    {{"l", lsh}, {"c", cust}, {"f", flag}, {"m", mark}, {"d", db::dateText(Today)}});
    for (const Line& l : QList<Line>{{"B1", "G1", "4", "3", "12", "20", "3", "60"},
                                     {"B1", "G2", "2.5", "2", "5", "0", "1.99", "0"},
                                     {"B2", "G1", "8", "1.5", "12", "9.99", "0.5", "14.99"},
                                     {"B3", "G1", "0", "1", "3", "5", "1", "5"},
                                     {"B4", "G1", "4", "9", "36", "20", "3", "180"}})
        db::execute("insert into mat_xchudt(lsh, Matno, matname, hsl, num, hsnum, price, cbprice, almoney) "
                    "values(:l, :g, (select matname from basemats where matno = :g), :h, :n, :s, :p, :c, :a)",
                    {{"l", l.bill}, {"g", l.goods}, {"h", l.hsl}, {"n", l.num}, {"s", l.hsnum}, {"p", l.price},
                     {"c", l.cbprice}, {"a", l.amount}});
}

// customer|type|hsl|packs|sold weight|sales|cost of sales|given weight|gift cost|margin
QStringList salesText(const QList<SalesRow>& rows)
{
    QStringList out;
    for (const SalesRow& r : rows) {
        QStringList f{r.counterno, r.lbname, r.hsl.format("0.##"), r.price.format("0.##")};
        for (const char* n : {"num", "num_xs", "money_xs", "money_cb", "num_zs", "money_zs", "profit"})
            f << r.figures.value(n).format("0.####");
        out << f.join('|');
    }
    return out;
}

// Drags the right edge of a column title by dx pixels, as a person widens a column.
void dragTitleEdge(QHeaderView* header, int section, int dx)
{
    const int x = header->sectionViewportPosition(section) + header->sectionSize(section) - 1;
    const int y = header->height() / 2;
    QWidget* vp = header->viewport();
    QTest::mousePress(vp, Qt::LeftButton, {}, QPoint(x, y));
    for (int step = 1; step <= 4; ++step) QTest::mouseMove(vp, QPoint(x + dx * step / 4, y));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(x + dx, y));
}

office::XlsxSheet sheetOf(const QString& path)
{
    office::XlsxBook b;
    if (!office::readXlsx(path, b) || b.sheets.isEmpty()) return {};
    return b.sheets.first();
}

}

class TestFreshReports : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qrtest::freshDatabaseAsAdmin();
        seed();
        QFile::remove(paths::inProgram("Quon_print.xlsx"));
        QVERIFY(QFile::copy(QStringLiteral(QR_TEMPLATE_DIR "/Quon_print.xlsx"), paths::inProgram("Quon_print.xlsx")));
        office::setPrintHook([](const QString&, QString*) { return true; });
        office::setOpenHook([](const QString&) { return true; });
    }
    void cleanup()
    {
        office::setPrintHook({});
        office::setOpenHook({});
    }

    void deliveryLinesAndPacks()
    {
        const QList<DeliveryLine> lines = deliveryLines({});
        QStringList got;
        for (const DeliveryLine& l : lines)
            got << l.lsh + ' ' + weightText(l.hsl) + ' ' + l.zprice.format("0.##") + ' ' + l.quyuName;
        QCOMPARE(got, (QStringList{"B1 4 5 东区", "B1 2.5 0 东区", "B2 8 1.25 西区", "B3  0 东区"}));
        // Lightest first, a line without weight under an empty one.
        QCOMPARE(packCounts(lines), QString("斤装1份,2.5斤装2份,4斤装3份,8斤装1.5份"));
        QCOMPARE(packCounts({}), QString("斤装0份"));
        // Lists narrow on the party and the goods.
        QCOMPARE(deliveryLines({.areas = {"A2"}}).size(), 1);
        QCOMPARE(deliveryLines({.goods = "G2", .categories = {"02"}}).size(), 1);
        QCOMPARE(deliveryLines({.goods = "G2", .categories = {"01"}}).size(), 0);
        QCOMPARE(deliveryLines({.goods = "G9", .categories = {"01"}}).size(), 3);
    }

    void salesModes()
    {
        // By type: the sale lines' weight and revenue, the gift's cost, the margin of all lines.
        QCOMPARE(salesText(salesRows({}, Mode::ByType)),
                 (QStringList{"|普通|0|0|6|15|65|39|5|9.95|16.05", "|白金|0|0|1.5|12|14.99|6|0|0|8.99"}));
        // By payer: M1 under K1, M3's payer missing: an empty code.
        QCOMPARE(salesText(salesRows({}, Mode::ByPayer)),
                 (QStringList{"|普通|0|0|1|3|5|3|0|0|2", "K1|普通|2.5|0|2|0|0|0|5|9.95|-9.95",
                              "K1|普通|4|5|3|12|60|36|0|0|24", "M2|白金|8|1.25|1.5|12|14.99|6|0|0|8.99"}));
        // A member named stands for everyone billed to its payer.
        QCOMPARE(salesRows({.customer = "M1", .payer = "K1"}, Mode::Detail).size(), 2);
        QCOMPARE(salesRows({.customer = "M2"}, Mode::Detail).first().lsh, QString("B2"));
    }

    // 打印 makes a sheet per area with its own total; 整单 one list with the pack counts.
    void deliveryWindowAndPrints()
    {
        QCOMPARE(menu::resolveMenu(QStringLiteral("会员配送"), QStringLiteral("销售管理"))->className, QString("TfrmMat_hyps"));
        std::unique_ptr<QWidget> made(core::createWindow("TfrmMat_hyps"));
        auto* w = qobject_cast<TfrmMat_hyps*>(made.get());
        QVERIFY(w);
        w->show();
        // Today in both order dates: B1..B3 today.
        QCOMPARE(criteria::dateOf(qrtest::find<QDateEdit>(w, "DTPorderDate2")), Today);
        qrtest::clickTool(w, "BtnQuery");
        ResultGrid* g = w->grid();
        QCOMPARE(g->rowCount(), 4);
        QCOMPARE(g->footerText(g->columnOf("orderdate")), QString("斤装1份,2.5斤装2份,4斤装3份,8斤装1.5份"));
        QCOMPARE(g->footerText(g->columnOf("alMoney")), QString("79.99"));
        QCOMPARE(g->model()->index(1, g->columnOf("hsl")).data().toString(), QString("2.5"));
        QCOMPARE(g->model()->index(3, g->columnOf("hsl")).data().toString(), QString());

        const QStringList areas = w->PrintByArea(false);
        QCOMPARE(areas.size(), 2);
        const office::XlsxSheet east = sheetOf(areas[0]);
        QVERIFY(east.text(1, 0).startsWith("鲜蔬需求总订单   从" + db::dateText(Today)));
        QCOMPARE(east.text(3, 1), QString("青菜"));
        QCOMPARE(east.text(5, 0), QString("3"));        // B3, third of 东区
        QCOMPARE(east.text(6, 1), QString("合计:"));
        QCOMPARE(east.text(6, 3), QString("6"));
        QCOMPARE(east.text(6, 5), QString(" 4斤装3份 8斤装0份 散装3份"));
        QVERIFY(east.text(7, 9).startsWith("打印时间："));
        const office::XlsxSheet west = sheetOf(areas[1]);
        QCOMPARE(west.text(4, 5), QString(" 4斤装0份 8斤装1.5份 散装0份"));

        const QStringList whole = w->PrintWholeList(true);
        QCOMPARE(whole.size(), 1);
        const office::XlsxSheet all = sheetOf(whole[0]);
        QCOMPARE(all.text(7, 4), QString("32"));
        QCOMPARE(all.text(7, 5), QString("斤装1份,2.5斤装2份,4斤装3份,8斤装1.5份"));
    }

    void salesWindowAndPrint()
    {
        QCOMPARE(menu::resolveMenu(QStringLiteral("出入库销售利润表"), QStringLiteral("销售管理"))->className,
                 QString("TfrmMat_crkxslr"));
        TfrmMat_crkxslr w;
        w.show();
        qrtest::clickTool(&w, "BtnQuery");
        ResultGrid* g = w.grid();
        QCOMPARE(g->rowCount(), 4);
        QVERIFY(!g->isColumnVisible(g->columnOf("Lsh")));
        QCOMPARE(g->footerText(g->columnOf("profit")), QString("25.04"));
        // 显示明细 locks 客户 checked; unchecking frees it.
        w.ckb_Mx->click();
        QVERIFY(w.ckb_cust->isChecked() && !w.ckb_cust->isEnabled());
        qrtest::retype(qrtest::find<QLineEdit>(&w, "Edt_custno"), "M1");
        QCOMPARE(w.Edt_CustFkNo->text(), QString("K1"));
        qrtest::clickTool(&w, "BtnQuery");
        QCOMPARE(qrtest::columnTexts(g, "Lsh"), (QStringList{"B1", "B1"}));
        QVERIFY(g->isColumnVisible(g->columnOf("Lsh")));
        w.ckb_Mx->click();
        QVERIFY(w.ckb_cust->isEnabled());
        w.ckb_cust->click();
        QCOMPARE(w.mode(), Mode::ByType);
        qrtest::find<QLineEdit>(&w, "Edt_custno")->clear();
        qrtest::clickTool(&w, "BtnQuery");
        QCOMPARE(qrtest::columnTexts(g, "Lbname"), (QStringList{"普通", "白金"}));
        const QString path = w.PrintReport(false);
        QVERIFY(!path.isEmpty());
        const office::XlsxSheet s = sheetOf(path);
        QVERIFY(s.text(1, 0).startsWith("鲜蔬销售单   从"));
        QCOMPARE(s.text(4, 4), QString("普通"));
        QCOMPARE(s.text(5, 4), QString("白金"));
        QCOMPARE(s.text(6, 2), QString("合计:"));
        QCOMPARE(s.text(6, 18), QString("25.04"));
    }

    // A frozen title widened with the mouse widens the list's column too: the frozen part and the
    // part that scrolls stay side by side, 名称 whole; the count under 序号 stays readable at
    // either width.
    void frozenTitleWidensTheList_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<int>("frozen");
        QTest::newRow("会员配送表") << "TfrmMat_hyps" << 4;
        QTest::newRow("出入库销售统计表") << "TfrmMat_crkxslr" << 2;
    }
    void frozenTitleWidensTheList()
    {
        QFETCH(QString, cls);
        QFETCH(int, frozen);
        std::unique_ptr<QWidget> w(core::createWindow(cls));
        QVERIFY(w);
        w->resize(1366, 768);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        qrtest::clickTool(w.get(), "BtnQuery");
        auto* g = qrtest::find<ResultGrid>(w.get(), "AdvstGrid1");
        auto* part = g->findChild<QTableView*>("FrozenColumns");
        QVERIFY(part && part->isVisible());
        QCOMPARE(g->rowCount(), 4);
        const int no = g->columnOf("no");
        auto* strip = g->findChild<QWidget*>("GridFooter");
        const auto countReadable = [&] {
            const QString text = g->footerText(no);
            return text.endsWith('4') && strip->fontMetrics().horizontalAdvance(text) <= g->columnWidth(no) - 6;
        };
        QVERIFY2(countReadable(), qPrintable(g->footerText(no)));
        const int before = g->columnWidth(no);
        dragTitleEdge(part->horizontalHeader(), no, 60);
        qrtest::settle();
        QCOMPARE(g->columnWidth(no), before + 60);
        int width = 0, last = -1;
        for (int c = 0; c < frozen; ++c)
            if (g->isColumnVisible(c)) {
                width += g->columnWidth(c);
                last = c;
            }
        QCOMPARE(part->width(), width);
        QCOMPARE(part->columnWidth(last), g->columnWidth(last));
        QVERIFY(part->columnViewportPosition(last) + part->columnWidth(last) <= part->viewport()->width());
        int first = frozen;
        while (!g->isColumnVisible(first)) ++first;
        QCOMPARE(g->columnViewportPosition(first), width);
        QVERIFY2(countReadable(), qPrintable(g->footerText(no)));
    }

    // 导出 of either report writes the caption and the period title of its print above the grid.
    // Both number their own rows: the grid's columns go out as they are, one 序号, the footer
    // line the grid's own.
    void exportCarriesTheTitles_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<int>("titleRows");
        QTest::addColumn<QString>("second");   // the grid's second shown column
        QTest::newRow("会员配送表") << "TfrmMat_hyps" << "会员配送表" << "鲜蔬需求总订单" << 1 << "名称";
        QTest::newRow("出入库销售统计表") << "TfrmMat_crkxslr" << "出入库销售统计表" << "鲜蔬销售单" << 2 << "配送地址";
    }
    void exportCarriesTheTitles()
    {
        QFETCH(QString, cls);
        QFETCH(QString, caption);
        QFETCH(QString, heading);
        QFETCH(int, titleRows);
        QFETCH(QString, second);
        std::unique_ptr<QWidget> w(core::createWindow(cls));
        QVERIFY(w);
        w->show();
        // No start date: its place keeps eleven blanks.
        criteria::clearDate(qrtest::find<QDateEdit>(w.get(), "DTPorderdate"));
        qrtest::clickTool(w.get(), "BtnQuery");
        const int rows = w->findChild<ResultGrid*>("AdvstGrid1")->rowCount();
        QVERIFY(rows > 0);
        qrtest::ScriptedAnswerer a;
        const QString path = qrtest::programDir() + "/export.xlsx";
        a.files << path;
        qrtest::clickTool(w.get(), "BtnExport");
        const office::XlsxSheet s = sheetOf(path);
        QCOMPARE(s.text(0, 0), caption);
        QCOMPARE(s.text(1, 0), heading + "   从" + QString(11, ' ') + "  到  " + db::dateText(Today));
        QCOMPARE(s.text(2, 0), QStringLiteral("序号"));
        QVERIFY(s.merges.contains(office::XlsxRange{0, 0, 0, s.columnCount - 1}));
        QVERIFY(s.merges.contains(office::XlsxRange{1, 0, 1, s.columnCount - 1}));
        // Titles, rows and the footer line follow.
        const ResultGrid* g = w->findChild<ResultGrid*>("AdvstGrid1");
        int serials = 0;
        for (int c = 0; c < s.columnCount; ++c) serials += s.text(2, c) == QStringLiteral("序号");
        QCOMPARE(serials, 1);
        QCOMPARE(s.text(2, 1), second);
        const int top = 2 + titleRows;
        QCOMPARE(s.rowCount, top + rows + 1);
        for (int r = 0; r < rows; ++r) QCOMPARE(s.value(top + r, 0).toDouble(), double(r + 1));
        QCOMPARE(s.text(s.rowCount - 1, 0), g->footerValue(g->columnOf("no")).toString());
    }

    // The customer box of the statistics and of the customer balances lists members and
    // settlement customers; the delivery list's members only. The pick and its name land in the box.
    void customerChoosers_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("nameBox");
        QTest::addColumn<QString>("listed");
        QTest::newRow("出入库销售统计表") << "TfrmMat_crkxslr" << "Edt_custno" << "Edt_Custname" << "K1 M1 M3";
        QTest::newRow("客户余额查询") << "TfrmMat_hyye_Fk" << "EdtCust_no" << "Edtcust_name" << "K1 M1 M3";
        QTest::newRow("会员配送表") << "TfrmMat_hyps" << "Edt_custno" << "Edt_Custname" << "M1 M3";
    }
    void customerChoosers()
    {
        QFETCH(QString, cls);
        QFETCH(QString, box);
        QFETCH(QString, nameBox);
        QFETCH(QString, listed);
        std::unique_ptr<QWidget> w(core::createWindow(cls));
        QVERIFY(w);
        w->show();
        qrtest::ScriptedAnswerer a;
        QStringList seen;
        a.dialogs << [&](QDialog* d) {
            d->show();
            qrtest::settle();
            qrtest::clickNode(d->findChild<QTreeWidget*>("TreeView1"), "A1");     // 东区
            auto* list = d->findChild<ResultGrid*>("wwDBGrid1");
            seen = qrtest::columnTexts(list, "counterno");
            if (seen.isEmpty()) return int(QDialog::Rejected);
            const int row = int(seen.indexOf(seen.last()));
            qrtest::doubleClick(list, list->model()->index(row, 0));
            return d->result();
        };
        auto* code = qrtest::find<QLineEdit>(w.get(), box);
        QTest::mouseDClick(code, Qt::LeftButton);
        QCOMPARE(seen.join(' '), listed);
        QCOMPARE(code->text(), QStringLiteral("M3"));
        QCOMPARE(qrtest::find<QLineEdit>(w.get(), nameBox)->text(), QStringLiteral("会员三"));
    }

    // Enter in 显示明细 searches, as Enter in the other criteria does.
    void enterInDetailSearches()
    {
        TfrmMat_crkxslr w;
        w.show();
        QCOMPARE(w.grid()->rowCount(), 0);
        w.ckb_Mx->setFocus();
        QTest::keyClick(w.ckb_Mx, Qt::Key_Space);
        QTest::keyClick(w.ckb_Mx, Qt::Key_Return);
        QVERIFY(w.ckb_Mx->isChecked());
        QCOMPARE(qrtest::columnTexts(w.grid(), "Lsh"), (QStringList{"B1", "B1", "B2", "B3"}));
    }
};

QR_TEST_MAIN(TestFreshReports)
#include "tst_freshreports.moc"
