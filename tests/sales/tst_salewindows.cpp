#include "../common/Shop.h"
#include "../common/WindowDriver.h"
#include "platform/db/Paths.h"
#include "platform/office/ExcelExport.h"
#include "platform/office/XlsxTemplate.h"
#include <QFile>
#include "sales/UfrmMat_Xchu.h"
#include "sales/UfrmMat_Xth.h"
#include "warehouse/UfrmMat_kcCheck.h"
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QScopeGuard>

Q_DECLARE_METATYPE(sales::SaleKind)

// The delivery note and the member return driven as a sales clerk drives them: a level-B
// member priced at his wholesale price, 1.5 pieces at 9.99, the methods, 送货人 and his
// department, the amounts, the question about a price below cost, save, audit, 记账 and
// un-audit; the rows they leave behind.
namespace {

const Fixed p999 = Fixed::fromString("9.99");

// Warehouse 01 keeps G1 (sale price 12.50, level B 9.99; 100 at a cost of 7.3333) and G2 (sale
// price 4.00; 1 at 3). G3 is kept nowhere. Member M1 of level B with a remark, member M2 without
// level. Employee E1 of department D1.
void seed()
{
    qrtest::Shop()
        .store("01", "总仓")
        .goods({.matno = "G1", .name = "可乐", .unit = "个",
                .units = {{.unit = "个", .barcode = "6901", .cgprice = Fixed(8), .xsprice = Fixed::fromString("12.5")}}})
        .goods({.matno = "G2", .name = "雪碧", .unit = "个", .units = {{.unit = "个", .cgprice = Fixed(2), .xsprice = Fixed(4)}}})
        .goods({.matno = "G3", .name = "芬达", .unit = "个", .units = {{.unit = "个", .xsprice = Fixed(5)}}})
        .stock({.store = "01", .matno = "G1", .num = Fixed(100), .price = Fixed::fromString("7.3333"),
                .amount = Fixed::fromString("733.33")})
        .stock({.store = "01", .matno = "G2", .num = Fixed(1), .price = Fixed(3), .amount = Fixed(3)});
    db::execute("update BaseMats_Unit set pfprice2 = 9.99 where matno = 'G1'");
    db::execute("insert into BaseCounter(CounterNo, CounterName, Stype, D_level, Remark) values"
                "('M1','王五','4','B','送到后门'),('M2','赵六','4','','')");
    db::execute("insert into baseDept(Dept_no, Dept_Name) values('D1','销售部')");
    db::execute("insert into BaseEmployee(Emp_code, Emp_name, Dept_no, static) values('E1','李四','D1','0')");
    db::execute("insert into BasePayMent(codeno, codename) values('1','现金'),('2','转账')");
    db::execute("insert into BaseDelivery(codeno, codename) values('1','纸箱')");
}

Fixed stock(const QString& matno)
{
    return Fixed::fromVariant(
        db::scalar("select coalesce(sum(num), 0) from mat_kc where storeno = '01' and matno = :m", {{"m", matno}}));
}

using qrtest::typeDocCell;

template <class W>
struct Window {
    std::unique_ptr<W> w{new W};
    Window()
    {
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(1300, 700);
        w->show();
        qrtest::settle();
    }
    LineGrid* grid() const { return w->AdvstGrid1; }
    const goodsdoc::GoodsLine& line(int i) const { return w->document().lines.at(i); }
    void code(const QString& column, const QString& text)
    {
        w->codeEdit(column)->clear();
        qrtest::typeKeysInto(w->codeEdit(column), text);
        qrtest::settle();
    }
    void type(QLineEdit* e, const QString& text)
    {
        e->clear();
        qrtest::typeKeysInto(e, text);
    }
    void click(const char* name) { qrtest::clickTool(w.get(), name); }
};

QString head(const QString& table, const QString& columns)
{
    return qrtest::rowsText("select " + columns + " from " + table).join(" / ");
}

// The print template beside the program; the filled copies handed over are collected in opened.
bool catchPrints(QStringList& opened)
{
    office::setOpenHook([&opened](const QString& p) {
        opened << p;
        return true;
    });
    QFile::remove(paths::inProgram("Quon_print.xlsx"));
    return QFile::copy(QStringLiteral(QR_TEMPLATE_DIR "/Quon_print.xlsx"), paths::inProgram("Quon_print.xlsx"));
}

using sales::SaleKind;

// Either window of a kind, shown as the clerk opens it.
std::unique_ptr<SaleDocForm> openSale(SaleKind kind)
{
    std::unique_ptr<SaleDocForm> w(kind == SaleKind::DeliveryNote ? static_cast<SaleDocForm*>(new TfrmMat_Xchu)
                                                                  : static_cast<SaleDocForm*>(new TfrmMat_Xth));
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->resize(1300, 700);
    w->show();
    qrtest::settle();
    return w;
}

void typeCode(SaleDocForm* w, const QString& column, const QString& text)
{
    w->codeEdit(column)->clear();
    qrtest::typeKeysInto(w->codeEdit(column), text);
    qrtest::settle();
}

// A saved document for M1 of the lines' goods and quantities, typed into the window.
QString saveLines(SaleDocForm* w, const QList<std::pair<QString, QString>>& lines)
{
    typeCode(w, "custno", "M1");
    for (int i = 0; i < lines.size(); ++i) {
        typeDocCell(w->AdvstGrid1, i, "Matno", lines[i].first);
        typeDocCell(w->AdvstGrid1, i, "num", lines[i].second);
    }
    qrtest::clickTool(w, "SpeedButtonSave");
    return w->document().head.lsh;
}

void kinds()
{
    QTest::addColumn<SaleKind>("kind");
    QTest::newRow("note") << SaleKind::DeliveryNote;
    QTest::newRow("return") << SaleKind::MemberReturn;
}

} // namespace

class TestSaleWindows : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        core::resetSession();
        const QString why = qrtest::freshDatabaseWith(seed);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        qrtest::loginAs("Admin", QStringLiteral("销售员"));
    }

    // The clerk's road on a note: a new note at opening in the one warehouse, the member with
    // his remark and level price, 1.5 at 9.99, the methods, the deliverer's department, save,
    // audit, 记账 once, un-audit.
    void noteRoad()
    {
        qrtest::ScriptedAnswerer a;
        Window<TfrmMat_Xchu> x;
        QCOMPARE(x.w->windowTitle(), QStringLiteral("销售出库单"));
        QCOMPARE(x.w->EditMode, QStringLiteral("增加"));
        QVERIFY(!x.w->SpeedButtonTally->isEnabled());
        QVERIFY(!x.w->SpeedButtonCopy->isVisible());
        x.code("storeno", "01");
        typeDocCell(x.grid(), 0, "Matno", "G1");
        QCOMPARE(x.line(0).price, Fixed::fromString("12.5"));     // no member yet: the sale price
        x.code("custno", "M1");
        QCOMPARE(x.w->nameEdit("custno")->text(), QStringLiteral("王五"));
        QCOMPARE(x.w->Edtremark->text(), QStringLiteral("送到后门"));
        QCOMPARE(x.line(0).price, p999);                           // level B, priced again
        typeDocCell(x.grid(), 0, "num", "1.5");
        QCOMPARE(x.grid()->text(0, "almoney"), QStringLiteral("14.99"));
        x.w->Edt_PayMent->setCurrentText(QStringLiteral("转账"));
        x.w->Edt_delivery->setCurrentText(QStringLiteral("纸箱"));
        x.code("LLno", "E1");
        QCOMPARE(x.w->nameEdit("LLno")->text(), QStringLiteral("李四"));
        QCOMPARE(x.w->Edt_Deptname->text(), QStringLiteral("销售部"));
        x.type(x.w->Edt_FkMoney, "10");
        x.type(x.w->Edt_yhMoney, "0.99");
        x.type(x.w->Edthh, "团购");

        x.click("SpeedButtonSave");
        QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join(",")));
        const QString lsh = x.w->document().head.lsh;
        QVERIFY(lsh.startsWith("Xc"));
        QCOMPARE(head("mat_xchumt", "mark, flag, custno, custname, remarks, payment, delivery, LLno, Dept_no, "
                                    "Dept_name, fkMoney, yhMoney, hh, hjsl, hjje"),
                 QStringLiteral("0.00|0.00|M1|王五|送到后门|转账|纸箱|E1|D1|销售部|10.00|0.99|团购|1.50|14.99"));
        QCOMPARE(head("mat_xchudt", "Matno, Unit, price, num, almoney, cbprice"),
                 QStringLiteral("G1|个|9.99|1.50|14.99|7.33"));

        x.click("SpeedButtonCheck");
        QCOMPARE(a.texts(), (QStringList{"是否确认要审核该单据", "该单据审核成功"}));
        QCOMPARE(stock("G1"), Fixed::fromString("98.5"));
        QVERIFY(x.w->SpeedButtonTally->isEnabled());
        a.clear();
        x.click("SpeedButtonTally");
        QCOMPARE(a.texts(), (QStringList{"是否确认要 记账 该单据", "该单据 记账 成功"}));
        QCOMPARE(head("cust_imoney", "Ys_lsh, mark, cust_no, inmoney, yhmoney, salemoney"),
                 lsh + "|1.00|M1|10.00|0.99|14.99");
        QVERIFY(!x.w->SpeedButtonTally->isEnabled());
        QVERIFY(x.w->SpeedButtonUnCheck->isEnabled());

        a.clear();
        x.click("SpeedButtonUnCheck");
        QCOMPARE(a.texts().value(0), QStringLiteral("是否确认要反审核该单据"));
        QCOMPARE(head("cust_imoney", "count(*)"), QStringLiteral("0.00"));
        QCOMPARE(head("mat_xchumt", "flag, tflag"), QStringLiteral("0.00|0.00"));
        QCOMPARE(stock("G1"), Fixed(100));
        QVERIFY(!x.w->SpeedButtonTally->isEnabled());
    }

    // A line below cost asks once, listing the line; No keeps the note unsaved, Yes saves it.
    void belowCostQuestion()
    {
        qrtest::ScriptedAnswerer a;
        Window<TfrmMat_Xchu> x;
        x.code("storeno", "01");
        x.code("custno", "M2");
        typeDocCell(x.grid(), 0, "Matno", "G1");
        typeDocCell(x.grid(), 0, "num", "2");
        typeDocCell(x.grid(), 0, "price", "7.3");
        a.answers = {ui::Answer::No};
        x.click("SpeedButtonSave");
        QCOMPARE(a.texts(), (QStringList{"下面的物品 销售价 小于 成本价,是否允许通过?\r\n 第1行 G1 可乐\r\n"}));
        QCOMPARE(x.w->EditMode, QStringLiteral("增加"));
        QCOMPARE(head("mat_xchumt", "count(*)"), QStringLiteral("0.00"));
        a.clear();
        x.click("SpeedButtonSave");
        QCOMPARE(a.texts().size(), 1);
        QCOMPARE(head("mat_xchudt", "price, almoney"), QStringLiteral("7.30|14.60"));
    }

    // A member without level leaves the prices; an amount that is no number is refused.
    void memberWithoutLevelAndBadAmount()
    {
        qrtest::ScriptedAnswerer a;
        Window<TfrmMat_Xchu> x;
        x.code("storeno", "01");
        x.code("custno", "M1");
        typeDocCell(x.grid(), 0, "Matno", "G1");
        QCOMPARE(x.line(0).price, p999);
        x.code("custno", "M2");
        QCOMPARE(x.line(0).price, p999);
        QCOMPARE(x.w->Edtremark->text(), QString());
        x.w->Edt_FkMoney->setText("1.2.3");
        x.click("SpeedButtonSave");
        QCOMPARE(a.lastText(), QStringLiteral("到款额不是有效的金额,请重新输入"));
        QCOMPARE(head("mat_xchumt", "count(*)"), QStringLiteral("0.00"));
    }

    // The return: its caption, goods only from a warehouse that keeps them, stock in on the audit
    // and a negative ledger row on its tally.
    void returnRoad()
    {
        qrtest::ScriptedAnswerer a;
        Window<TfrmMat_Xth> x;
        QCOMPARE(x.w->windowTitle(), QStringLiteral("客户退货单"));
        x.code("storeno", "01");
        x.code("custno", "M1");
        typeDocCell(x.grid(), 0, "Matno", "G3");
        QVERIFY(!x.line(0).hasGoods());
        typeDocCell(x.grid(), 0, "Matno", "G1");
        QCOMPARE(x.line(0).price, p999);
        typeDocCell(x.grid(), 0, "num", "2");
        x.type(x.w->Edt_FkMoney, "5");
        x.click("SpeedButtonSave");
        QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join(",")));
        x.click("SpeedButtonCheck");
        QCOMPARE(stock("G1"), Fixed(102));
        a.clear();
        x.click("SpeedButtonTally");
        QCOMPARE(head("cust_imoney", "mark, inmoney, salemoney"), QStringLiteral("2.00|-5.00|-19.98"));
        QCOMPARE(a.texts(), (QStringList{"是否确认要 记账 该单据", "该单据 记账 成功"}));
    }

    // Browsing keeps to the notes: the retail bills in the same table are passed over.
    void browsingPassesRetailBills()
    {
        qrtest::ScriptedAnswerer a;
        Window<TfrmMat_Xchu> x;
        auto saveOne = [&] {
            if (x.w->EditMode != QStringLiteral("增加")) x.click("SpeedButtonAdd");
            x.code("storeno", "01");
            x.code("custno", "M1");
            typeDocCell(x.grid(), 0, "Matno", "G1");
            typeDocCell(x.grid(), 0, "num", "1");
            x.click("SpeedButtonSave");
            return x.w->document().head.lsh;
        };
        const QString first = saveOne();
        db::execute("insert into mat_xchumt(lsh, orderdate, storeno, custno, custname, flag, mark) "
                    "values('XS1', '2026-01-15', '01', 'M1', '王五', '0', '3')");
        const QString second = saveOne();
        db::execute("insert into mat_xchumt(lsh, orderdate, storeno, custno, custname, flag, mark) "
                    "values('XS2', '2026-01-15', '01', 'M1', '王五', '0', '3')");
        QCOMPARE(x.w->Edt_lsh->text(), second);
        x.click("SpeedButtonUp");
        QCOMPARE(x.w->Edt_lsh->text(), first);
        x.click("SpeedButtonNext");
        QCOMPARE(x.w->Edt_lsh->text(), second);
        x.click("SpeedButtonFirst");
        QCOMPARE(x.w->Edt_lsh->text(), first);
        x.click("SpeedButtonLast");
        QCOMPARE(x.w->Edt_lsh->text(), second);
        QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join(",")));
    }

    // The note's print: "(草稿)" until audited, the member, number, 项目, date and the methods in
    // the header, the shown columns as lines; a preview counts, an export does not.
    void notePrint()
    {
        qrtest::ScriptedAnswerer a;
        QStringList opened;
        QVERIFY(catchPrints(opened));
        Window<TfrmMat_Xchu> x;
        x.code("storeno", "01");
        x.code("custno", "M1");
        typeDocCell(x.grid(), 0, "Matno", "G1");
        typeDocCell(x.grid(), 0, "num", "1.5");
        x.w->Edt_PayMent->setCurrentText(QStringLiteral("现金"));
        x.type(x.w->Edthh, "团购");
        x.click("SpeedButtonSave");
        const QString lsh = x.w->document().head.lsh;
        auto sheet = [&](int row, int col) {
            office::XlsxTemplate t;
            if (!t.open(opened.last(), QStringLiteral("销售出库"))) return QStringLiteral("?") + t.error();
            return t.text(row, col);
        };
        x.w->PrintDocument("Preview");
        QCOMPARE(sheet(2, 1), QStringLiteral("销售出库单(草稿)"));
        QCOMPARE(sheet(3, 3), QStringLiteral("王五"));
        QCOMPARE(sheet(3, 6), lsh);
        QCOMPARE(sheet(3, 9), QStringLiteral("现金"));
        QCOMPARE(sheet(4, 3), QStringLiteral("团购"));
        QCOMPARE(sheet(4, 6), QDate::currentDate().toString("yyyy-MM-dd"));
        QCOMPARE(sheet(5, 2), QStringLiteral("物料编号"));
        QCOMPARE(sheet(6, 2), QStringLiteral("G1"));
        QCOMPARE(sheet(6, 5), QStringLiteral("9.99"));
        QCOMPARE(sheet(6, 7), QStringLiteral("14.99"));
        QCOMPARE(db::scalar("select isprint from mat_xchumt where lsh = :l", {{"l", lsh}}).toInt(), 1);
        x.w->PrintDocument("Out");
        QCOMPARE(db::scalar("select isprint from mat_xchumt where lsh = :l", {{"l", lsh}}).toInt(), 1);
        x.click("SpeedButtonCheck");
        x.w->PrintDocument("Preview");
        QCOMPARE(sheet(2, 1), QStringLiteral("销售出库单"));
        office::setOpenHook({});
    }

    // The print by material: one row per goods and price whatever the lines' remarks, the
    // category in front, sums to the cent, the member's telephone and address, the total in
    // words under the total row; a line whose goods have no category is left out. A preview
    // counts, an export does not.
    void materialPrint()
    {
        qrtest::ScriptedAnswerer a;
        QStringList opened;
        QVERIFY(catchPrints(opened));
        db::execute("insert into baseMats_lb(codeno, codename) values('01','饮料'),('02','零食')");
        db::execute("update BaseMats set xiaolb = '02' where Matno = 'G2'");
        db::execute("update BaseMats set xiaolb = '99' where Matno = 'G3'");
        db::execute("update BaseCounter set tel = '13800000000', address = '东街1号' where CounterNo = 'M1'");
        qrtest::Shop().stock({.store = "01", .matno = "G3", .num = Fixed(5), .price = Fixed(2), .amount = Fixed(10)});
        sales::SaleDoc d{.orderdate = QDate(2026, 3, 5), .storeNo = "01", .storeName = QStringLiteral("总仓"),
                         .custNo = "M1", .custName = QStringLiteral("王五")};
        auto line = [](const char* matno, const char* price, const char* num, const char* remark) {
            return goodsdoc::GoodsLine{.matno = matno, .matname = QStringLiteral("x"), .zunit = QStringLiteral("个"),
                                       .unit = QStringLiteral("个"), .hsl = Fixed(1), .price = Fixed::fromString(price),
                                       .num = Fixed::fromString(num), .remark = QString::fromUtf8(remark)};
        };
        d.lines = {line("G1", "9.99", "1.5", ""), line("G2", "3.33", "1", ""), line("G1", "9.99", "2", "赠"),
                   line("G1", "12.5", "1", ""), line("G3", "5", "1", "")};
        QVERIFY(sales::saveSale(sales::SaleKind::DeliveryNote, d).ok());
        Window<TfrmMat_Xchu> x;
        QVERIFY(x.w->openAtNumber(d.lsh, true));
        auto sheet = [&](int row, int col) {
            office::XlsxTemplate t;
            if (!t.open(opened.last(), QStringLiteral("销售出库2"))) return QStringLiteral("?") + t.error();
            return t.text(row, col);
        };
        auto row = [&](int r) {
            QStringList cells;
            for (int c = 1; c <= 6; ++c) cells << sheet(r, c);
            return cells.join("|");
        };
        x.w->findChild<QAction*>("N_MatPreview")->trigger();
        QCOMPARE(opened.size(), 1);
        QCOMPARE(sheet(1, 6), "NO:" + d.lsh);
        QCOMPARE(sheet(2, 1), QStringLiteral("销售出库单(草稿)"));
        QCOMPARE(sheet(3, 1), QStringLiteral("2026年3月5日"));
        QCOMPARE(sheet(4, 2), QStringLiteral("王五"));
        QCOMPARE(sheet(4, 4), QStringLiteral("13800000000"));
        QCOMPARE(sheet(5, 2), QStringLiteral("东街1号"));
        QCOMPARE(row(6), QStringLiteral("材质|品名|规格|数量|单价|金额"));
        QCOMPARE(row(7), QStringLiteral("饮料|可乐||3.5|9.99|34.97"));       // 14.99 + 19.98
        QCOMPARE(row(8), QStringLiteral("饮料|可乐||1|12.5|12.50"));
        QCOMPARE(row(9), QStringLiteral("零食|雪碧||1|3.33|3.33"));
        QCOMPARE(row(10), QStringLiteral("合计:|3||5.5||50.80"));
        QCOMPARE(sheet(11, 1), QStringLiteral("合计金额(大写): 伍拾元捌角整"));
        QCOMPARE(db::scalar("select isprint from mat_xchumt where lsh = :l", {{"l", d.lsh}}).toInt(), 1);
        QCOMPARE(x.w->Edtisprint->text(), QStringLiteral("1"));
        x.w->findChild<QAction*>("N_MatOut")->trigger();
        QCOMPARE(opened.size(), 2);
        QCOMPARE(db::scalar("select isprint from mat_xchumt where lsh = :l", {{"l", d.lsh}}).toInt(), 1);
        x.click("SpeedButtonCheck");
        x.w->findChild<QAction*>("N_MatPreview")->trigger();
        QCOMPARE(sheet(2, 1), QStringLiteral("销售出库单"));
        QVERIFY2(a.texts().size() == 2, qPrintable(a.texts().join(",")));     // the audit's question and answer
        office::setOpenHook({});
    }

    // 金额 reached by Enter after the quantity shows what the line computed; leaving it untouched
    // (Enter, Tab, a click elsewhere, or typing what it showed) keeps 单价 at the level price, so
    // 3 pieces later are 29.97. Only a typed, different amount sets 单价, and not on 数量 0.
    void passingThroughAmount_data()
    {
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("leave");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("amountAt3");
        QTest::newRow("Enter through") << "1.5" << "enter" << "9.99" << "14.99" << "29.97";
        QTest::newRow("Tab") << "1.5" << "tab" << "9.99" << "14.99" << "29.97";
        QTest::newRow("click away") << "1.5" << "click" << "9.99" << "14.99" << "29.97";
        QTest::newRow("same amount typed") << "1.5" << "type:14.99" << "9.99" << "14.99" << "29.97";
        QTest::newRow("amount typed") << "4" << "type:20" << "5" << "20.00" << "15.00";
        QTest::newRow("amount typed on 0") << "0" << "type:5" << "9.99" << "0.00" << "29.97";
    }
    void passingThroughAmount()
    {
        QFETCH(QString, qty);
        QFETCH(QString, leave);
        QFETCH(QString, price);
        QFETCH(QString, amount);
        QFETCH(QString, amountAt3);
        qrtest::ScriptedAnswerer a;
        Window<TfrmMat_Xchu> x;
        x.code("storeno", "01");
        x.code("custno", "M1");
        typeDocCell(x.grid(), 0, "Matno", "G1");
        QCOMPARE(x.line(0).price, p999);
        qrtest::quantityThenAmount(x.grid(), 0, qty, leave);
        QCOMPARE(x.line(0).price, Fixed::fromString(price));
        QCOMPARE(x.grid()->text(0, "almoney"), amount);
        typeDocCell(x.grid(), 0, "num", "3");
        QCOMPARE(x.grid()->text(0, "almoney"), amountAt3);
        x.click("SpeedButtonSave");
        QCOMPARE(Fixed::fromVariant(db::scalar("select price from mat_xchudt")), Fixed::fromString(price));
        QCOMPARE(Fixed::fromVariant(db::scalar("select almoney from mat_xchudt")), Fixed::fromString(amountAt3));
    }

    // The return takes the same grid: Enter through 金额 keeps 单价, and a typed amount sets it.
    void returnPassesThroughAmount()
    {
        qrtest::ScriptedAnswerer a;
        Window<TfrmMat_Xth> x;
        x.code("storeno", "01");
        x.code("custno", "M1");
        typeDocCell(x.grid(), 0, "Matno", "G1");
        qrtest::quantityThenAmount(x.grid(), 0, "1.5", "enter");
        QCOMPARE(x.line(0).price, p999);
        QCOMPARE(x.grid()->text(0, "almoney"), QStringLiteral("14.99"));
        typeDocCell(x.grid(), 1, "Matno", "G2");
        qrtest::quantityThenAmount(x.grid(), 1, "4", "type:10");
        QCOMPARE(x.line(1).price, Fixed::fromString("2.5"));
        x.click("SpeedButtonSave");
        QCOMPARE(qrtest::rowsText("select matno, num, almoney from mat_xthdt order by matno"),
                 (QStringList{"G1|1.50|14.99", "G2|4.00|10.00"}));
        QCOMPARE(Fixed::fromVariant(db::scalar("select price from mat_xthdt where matno = 'G1'")), p999);
    }

    // A new document takes the only active warehouse and goes on to the member; with two it
    // waits in the warehouse code. 增加 after a cancel does the same as the opening.
    void newDocumentTakesTheOnlyWarehouse_data()
    {
        QTest::addColumn<SaleKind>("kind");
        QTest::addColumn<QString>("more");      // further warehouses
        QTest::addColumn<QString>("store");
        QTest::addColumn<QString>("focus");
        QTest::newRow("note, one") << SaleKind::DeliveryNote << "" << "01" << "Edt_Custno";
        QTest::newRow("note, one and a stopped one") << SaleKind::DeliveryNote << "('02','旧仓','1')" << "01" << "Edt_Custno";
        QTest::newRow("note, two") << SaleKind::DeliveryNote << "('02','分仓','0')" << "" << "Edt_storeno";
        QTest::newRow("return, one") << SaleKind::MemberReturn << "" << "01" << "Edt_Custno";
        QTest::newRow("return, two") << SaleKind::MemberReturn << "('02','分仓','0')" << "" << "Edt_storeno";
    }
    void newDocumentTakesTheOnlyWarehouse()
    {
        QFETCH(SaleKind, kind);
        QFETCH(QString, more);
        QFETCH(QString, store);
        QFETCH(QString, focus);
        if (!more.isEmpty()) db::execute("insert into basestore(storeno, storename, static) values" + more);
        qrtest::ScriptedAnswerer a;
        auto w = openSale(kind);
        for (int pass = 0; pass < 2; ++pass) {
            QCOMPARE(w->EditMode, QStringLiteral("增加"));
            QCOMPARE(w->codeEdit("storeno")->text(), store);
            QCOMPARE(w->nameEdit("storeno")->text(), store.isEmpty() ? QString() : QStringLiteral("总仓"));
            QVERIFY(w->focusWidget());
            QCOMPARE(w->focusWidget()->objectName(), focus);
            qrtest::clickTool(w.get(), "SpeedButtonCancel");
            qrtest::clickTool(w.get(), "SpeedButtonAdd");
        }
        if (store.isEmpty()) return;
        // The warehouse taken is the document's: a save needs nothing more of it.
        QVERIFY(!saveLines(w.get(), {{"G1", "1"}}).isEmpty());
        // Read as text: the harness's row text would show the code "01" as a number.
        QCOMPARE(db::text(db::scalar("select storeno from " + sales::saleHeadTable(kind))), QStringLiteral("01"));
        QCOMPARE(head(sales::saleHeadTable(kind), "storename"), QStringLiteral("总仓"));
        QVERIFY2(a.texts().size() == 2, qPrintable(a.texts().join(",")));     // the two cancels asked
    }

    // The return keeps a typed 摘要 whatever the member; the note takes the member's remark, and
    // an unknown member empties it.
    void memberChangeAndTheRemark_data()
    {
        QTest::addColumn<SaleKind>("kind");
        QTest::addColumn<QString>("afterM1");
        QTest::addColumn<QString>("afterUnknown");
        QTest::newRow("note") << SaleKind::DeliveryNote << "送到后门" << "";
        QTest::newRow("return") << SaleKind::MemberReturn << "退回破损" << "退回破损";
    }
    void memberChangeAndTheRemark()
    {
        QFETCH(SaleKind, kind);
        QFETCH(QString, afterM1);
        QFETCH(QString, afterUnknown);
        qrtest::ScriptedAnswerer a;
        auto w = openSale(kind);
        typeDocCell(w->AdvstGrid1, 0, "Matno", "G1");
        typeDocCell(w->AdvstGrid1, 0, "num", "1");
        qrtest::typeKeysInto(w->Edtremark, QStringLiteral("退回破损"));
        typeCode(w.get(), "custno", "M1");
        QCOMPARE(w->Edtremark->text(), afterM1);
        QCOMPARE(w->nameEdit("custno")->text(), QStringLiteral("王五"));
        QCOMPARE(w->document().lines.at(0).price, p999);     // level B
        typeCode(w.get(), "custno", "M9");
        QCOMPARE(w->Edtremark->text(), afterUnknown);
        QCOMPARE(w->nameEdit("custno")->text(), QString());
        typeCode(w.get(), "custno", "M1");
        qrtest::clickTool(w.get(), "SpeedButtonSave");
        QCOMPARE(head(sales::saleHeadTable(kind), "remarks"), afterM1);
    }

    // F1 in the lines previews what the audit (a note takes stock out, a return brings it in) or
    // the un-audit would do to the warehouse; while editing it does nothing, F5 never does, and
    // no quantity dialog opens.
    void stockPreviewOnF1_data() { kinds(); }
    void stockPreviewOnF1()
    {
        QFETCH(SaleKind, kind);
        const bool note = kind == SaleKind::DeliveryNote;
        qrtest::ScriptedAnswerer a;
        auto w = openSale(kind);
        const QString lsh = saveLines(w.get(), {{"G1", "1.5"}});
        QVERIFY(!lsh.isEmpty());
        QStringList seen;
        auto record = [&](QDialog* d) {
            if (auto* c = qobject_cast<TfrmMat_kcCheck*>(d))
                seen << c->PreviewSql.params.value("sp_sign1").toString() + " " + c->PreviewSql.params.value("sp_lsh").toString();
            else seen << d->windowTitle();
            return int(QDialog::Rejected);
        };
        a.dialogs = {record, record, record, record};
        auto press = [&](Qt::Key k) {
            w->AdvstGrid1->setFocus();
            w->AdvstGrid1->setCurrent(0, "num");
            QTest::keyClick(w->AdvstGrid1, k);
            qrtest::settle();
        };
        press(Qt::Key_F1);
        press(Qt::Key_F5);
        qrtest::clickTool(w.get(), "SpeedButtonCheck");
        press(Qt::Key_F1);
        press(Qt::Key_F5);
        qrtest::clickTool(w.get(), "SpeedButtonAdd");
        typeDocCell(w->AdvstGrid1, 0, "Matno", "G1");
        press(Qt::Key_F1);
        const QString before = note ? "-1" : "1", after = note ? "1" : "-1";
        QCOMPARE(seen, (QStringList{before + " " + lsh, after + " " + lsh}));
        for (const ui::Shown& m : a.shown) QVERIFY2(m.caption != QStringLiteral("修改数量"), qPrintable(m.text));
        QCOMPARE(w->document().lines.at(0).num, Fixed());
    }

    // The print of either document: one line per goods with the quantities and amounts summed,
    // the total in words and in figures under the total row, the people two rows below; the
    // window shows its stored lines again. A sheet that cannot be shown leaves the summary.
    void printSumsTheGoods_data() { kinds(); }
    void printSumsTheGoods()
    {
        QFETCH(SaleKind, kind);
        qrtest::ScriptedAnswerer a;
        QStringList opened;
        QVERIFY(catchPrints(opened));
        // A fresh shop lets the same goods stand on several lines and prints them summed.
        core::session().Switches.SdfsFlag = "1";
        const auto restore = qScopeGuard([] { core::session().Switches.SdfsFlag = "0"; });
        db::execute("insert into BaseEmployee(Emp_code, Emp_name, Dept_no, static) values('E2','周七','D1','0')");
        auto w = openSale(kind);
        typeCode(w.get(), "flno", "E2");
        typeCode(w.get(), "LLno", "E1");
        const QString lsh = saveLines(w.get(), {{"G1", "1.5"}, {"G2", "1"}, {"G1", "2"}});
        QVERIFY(!lsh.isEmpty());
        QCOMPARE(w->document().lines.size(), 3);
        auto sheet = [&](int row, int col) {
            office::XlsxTemplate t;
            if (!t.open(opened.last(), QStringLiteral("销售出库"))) return QStringLiteral("?") + t.error();
            return t.text(row, col);
        };
        auto row = [&](int r) {
            QStringList cells;
            for (int c = 1; c <= 9; ++c) cells << sheet(r, c).trimmed();
            return cells.join("|");
        };
        qrtest::clickTool(w.get(), "SpeedButtonExcel");
        QCOMPARE(opened.size(), 1);
        QCOMPARE(sheet(2, 1), sales::saleCaption(kind) + QStringLiteral("(草稿)"));
        QCOMPARE(row(5), QStringLiteral("序号|%1|品名|单位|单价|数量|金额|备注|")
                             .arg(kind == SaleKind::DeliveryNote ? QStringLiteral("物料编号") : QStringLiteral("商品编号")));
        QCOMPARE(row(6), QStringLiteral("1|G1|可乐|个|9.99|3.5|34.97||"));          // 14.99 + 19.98
        QCOMPARE(row(7), QStringLiteral("2|G2|雪碧|个|4|1|4.00||"));
        QCOMPARE(row(8), QStringLiteral("合计:||2|||4.5|38.97||"));
        QCOMPARE(sheet(9, 3), QStringLiteral("叁拾捌元玖角柒分整"));
        QCOMPARE(sheet(9, 8), QStringLiteral("38.97"));
        QCOMPARE(sheet(11, 2), QStringLiteral("制单人：销售员").leftJustified(20) + QStringLiteral("跟单人：周七").leftJustified(20)
                                   + QStringLiteral("送货人：李四").leftJustified(20));
        QCOMPARE(sheet(10, 2), QString());
        // Back in the stored lines, each with its key.
        QCOMPARE(w->linesView(), goodsdoc::LinesView::Stored);
        QCOMPARE(w->document().lines.size(), 3);
        QVERIFY(w->document().lines.at(2).ord > 0);

        office::setOpenHook([&opened](const QString& p) {
            opened << p;
            return false;
        });
        w->PrintDocument("Preview");
        QCOMPARE(w->linesView(), goodsdoc::LinesView::Summary);
        QCOMPARE(w->document().lines.size(), 2);
        QCOMPARE(db::scalar("select isprint from " + sales::saleHeadTable(kind) + " where lsh = :l", {{"l", lsh}}).toInt(), 0);
        office::setOpenHook({});
    }

    // 刷新 brings the methods added since the window opened; the shown document keeps its own.
    void refreshReadsTheMethodsAgain()
    {
        qrtest::ScriptedAnswerer a;
        auto w = openSale(SaleKind::DeliveryNote);
        w->Edt_PayMent->setCurrentText(QStringLiteral("转账"));
        w->Edt_delivery->setCurrentText(QStringLiteral("纸箱"));
        const QString lsh = saveLines(w.get(), {{"G1", "1"}});
        db::execute("insert into BasePayMent(codeno, codename) values('3','月结')");
        db::execute("insert into BaseDelivery(codeno, codename) values('2','泡沫箱')");
        auto items = [](QComboBox* c) {
            QStringList out;
            for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
            return out.join(",");
        };
        QCOMPARE(items(w->Edt_PayMent), QStringLiteral(",现金,转账"));
        qrtest::clickTool(w.get(), "SpeedButtonRefresh");
        QCOMPARE(items(w->Edt_PayMent), QStringLiteral(",现金,转账,月结"));
        QCOMPARE(items(w->Edt_delivery), QStringLiteral(",纸箱,泡沫箱"));
        QCOMPARE(w->Edt_PayMent->currentText(), QStringLiteral("转账"));
        QCOMPARE(w->Edt_delivery->currentText(), QStringLiteral("纸箱"));
        QCOMPARE(w->document().head.lsh, lsh);
        qrtest::clickTool(w.get(), "SpeedButtonEdit");
        w->Edt_PayMent->setCurrentText(QStringLiteral("月结"));
        qrtest::clickTool(w.get(), "SpeedButtonSave");
        QCOMPARE(head("mat_xchumt", "payment, delivery"), QStringLiteral("月结|纸箱"));
    }
};

QR_TEST_MAIN(TestSaleWindows)
#include "tst_salewindows.moc"
