#include "../common/DateKeys.h"
#include "../common/QueryDriver.h"
#include "../common/Shop.h"
#include "../common/WindowDriver.h"
#include "core/DocServices.h"
#include "core/Pickers.h"
#include "core/powerCK.h"
#include "core/WindowRegistry.h"
#include "db/schema/MenuTable.h"
#include "platform/db/Paths.h"
#include "platform/office/ExcelExport.h"
#include "platform/office/XlsxTemplate.h"
#include "purchasing/PurchaseDocForm.h"
#include "purchasing/PurchaseForm.h"
#include "purchasing/PurchaseLookups.h"
#include "purchasing/UfrmMat_Cg.h"
#include "purchasing/UfrmMat_RK.h"
#include "purchasing/UfrmMat_SQ.h"
#include "purchasing/UfrmMat_TH.h"
#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>

// The purchasing windows driven as a buyer drives them: the supplier with its discount, lines
// typed at 9.99 and 1.5 pieces, saved, audited with the stock and the payables row they post,
// un-audited; an audited order taken into a receipt; the menu entries that open them.
namespace {

const Fixed p999 = Fixed::fromString("9.99");

// Warehouse 01 总仓 holds 100 G1 (02 分仓 is out of use); supplier P1 甲商行 gives 95 %; G1 可乐 个
// at 8 in category 01 饮料, G2 雪碧 (no stock) in 02 日用. Requester E1 李四 of 采购部.
void seed()
{
    qrtest::Shop()
        .store("01", "总仓")
        .goods({.matno = "G1", .name = "可乐", .unit = "个",
                .units = {{.unit = "个", .barcode = "6901", .cgprice = Fixed(8), .xsprice = Fixed(12)}}})
        .goods({.matno = "G2", .name = "雪碧", .unit = "瓶", .xiaolb = "02", .units = {{.unit = "瓶", .cgprice = Fixed(3)}}})
        .stock({.store = "01", .matno = "G1", .num = Fixed(100), .price = Fixed(8), .amount = Fixed(800)});
    db::execute("insert into baseSupplier(SupplierNo, SupplierName, static, discount) values('P1','甲商行','0',0.95)");
    db::execute("insert into baseDept(Dept_no, Dept_Name) values('D1','采购部')");
    db::execute("insert into BaseEmployee(Emp_code, Emp_name, Dept_no, static) values('E1','李四','D1','0')");
    db::execute("insert into basestore(StoreNo, StoreName, static) values('02','分仓','1')");
    db::execute("insert into baseMats_lb(CodeNo, CodeName, ParentID) values('01','饮料',''),('02','日用','')");
}

// The characters a printed text takes: a Chinese character two.
int printedWidth(const QString& s)
{
    int w = 0;
    for (QChar c : s) w += c.unicode() >= 0x2E80 ? 2 : 1;
    return w;
}

// The room of a header cell: its column's width and those of the empty cells to its right, into
// which its text runs on.
double headerRoom(const office::XlsxTemplate& t, int row, int col)
{
    double room = 0;
    for (int c = col; c <= 15 && (c == col || t.text(row, c).isEmpty()); ++c)
        room += t.columnWidth(c) > 0 ? t.columnWidth(c) : 8.43;
    return room;
}

// Clerk U2, whose goods categories are 01 only.
void clerkOfDrinks()
{
    db::execute("insert into Oper_matlb(Emp_Code, Syscode, lbno) values('U2', '1', '01')");
    qrtest::loginAs("U2", QStringLiteral("小王"));
}

// Operator U3 with every right on the window's menu entry but 增加.
void withoutAddRight(const QString& entry)
{
    const QString sn = MenuEntrySn(entry, QStringLiteral("商品管理"));
    db::Params p{{"sn", sn}};
    QStringList marks;
    const QString rights = "011111111000000";
    for (int i = 0; i < 15; ++i) {
        marks << ":r" + QString::number(i);
        p.insert("r" + QString::number(i), QString(rights[i]));
    }
    db::execute("insert into Operator(syscode,Emp_Code,SN," + PowerColumns().join(',') + ") values('1','U3',:sn,"
                    + marks.join(',') + ")",
                p);
    qrtest::loginAs("U3", QStringLiteral("小李"));
}

// A saved document of the kind with its lines, made as Admin.
QString savedDoc(purchasing::Kind k, const QList<goodsdoc::GoodsLine>& lines, bool audit = false)
{
    purchasing::PurchaseDoc d = purchasing::newDoc(k);
    d.man = "Admin", d.manName = "管理员";
    d.supNo = "P1", d.supName = "甲商行", d.storeno = "01", d.storename = "总仓";
    d.deptNo = "D1", d.deptName = "采购部", d.sqNo = "E1", d.sqName = "李四";
    d.lines = lines;
    if (!purchasing::saveDoc(k, d).ok()) return {};
    if (audit && !purchasing::auditDoc(k, d.lsh).ok()) return {};
    return d.lsh;
}

goodsdoc::GoodsLine line(const QString& matno, const QString& name, const QString& unit, const QString& num)
{
    return goodsdoc::GoodsLine{.matno = matno, .matname = name, .zunit = unit, .unit = unit, .hsl = Fixed(1),
                               .price = p999, .num = Fixed::fromString(num)};
}

// A date typed into a picker section by section, as the keys do it.
void typeDate(QDateEdit* e, const QDate& d)
{
    e->setFocus();
    const std::pair<QDateTimeEdit::Section, QString> parts[] = {
        {QDateTimeEdit::YearSection, QString::number(d.year())},
        {QDateTimeEdit::MonthSection, QString::asprintf("%02d", d.month())},
        {QDateTimeEdit::DaySection, QString::asprintf("%02d", d.day())}};
    for (const auto& [section, text] : parts) {
        e->setSelectedSection(section);
        QTest::keyClicks(e, text);
    }
    QTest::keyClick(e, Qt::Key_Tab);
    qrtest::settle();
}

// The cell's editor opened on it as a double-click opens it (F2 turns the Enter direction in a
// goods document), the text typed in, Enter.
void typeCell(LineGrid* g, int line, const QString& field, const QString& text)
{
    if (QLineEdit* open = qrtest::gridEditor(g)) QTest::keyClick(open, Qt::Key_Escape);
    g->setFocus();
    g->setCurrent(line, field);
    g->edit(g->currentIndex());
    QLineEdit* e = qrtest::gridEditor(g);
    QVERIFY2(e, qPrintable("no editor in " + field));
    e->selectAll();
    qrtest::typeKeys(e, text);
    QTest::keyClick(e, Qt::Key_Return);
    qrtest::settle();
    if (QLineEdit* next = qrtest::gridEditor(g)) QTest::keyClick(next, Qt::Key_Escape);
}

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
    void code(const QString& column, const QString& text)
    {
        w->codeEdit(column)->clear();
        qrtest::typeKeysInto(w->codeEdit(column), text);
        qrtest::settle();
    }
    void click(const char* name) { qrtest::clickTool(w.get(), name); }
};

QStringList rows(const QString& sql) { return qrtest::rowsText(sql); }

// A document window by its class name as the menu opens it, shown, a new document begun.
template <class T = GoodsDocForm>
std::unique_ptr<T> openForm(const QString& className)
{
    std::unique_ptr<QWidget> w(core::createWindow(className));
    if (!qobject_cast<T*>(w.get())) return {};
    auto* form = static_cast<T*>(w.release());
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    form->resize(1300, 700);
    form->show();
    qrtest::settle();
    return std::unique_ptr<T>(form);
}

// The print template beside the program; the filled copies the prints hand over, collected.
void collectPrints(QStringList& opened)
{
    office::setOpenHook([&opened](const QString& p) {
        opened << p;
        return true;
    });
    QFile::remove(paths::inProgram("Quon_print.xlsx"));
    QFile::copy(QStringLiteral(QR_TEMPLATE_DIR "/Quon_print.xlsx"), paths::inProgram("Quon_print.xlsx"));
}

} // namespace

class TestPurchaseWindows : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        core::resetSession();
        const QString why = qrtest::freshDatabaseWith(seed);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        qrtest::loginAs("Admin", QStringLiteral("采购员"));
    }
    void cleanup()
    {
        office::setOpenHook({});
        core::providePicker<core::SupplierPick>({});
        core::providePicker<core::StorePick>({});
        core::providePicker<core::GoodsMultiPick>({});
    }

    // The supplier's code field opens the supplier chooser, the warehouse's the warehouse chooser.
    void choosersOfTheCodeFields()
    {
        qrtest::ScriptedAnswerer a;
        QStringList asked;
        core::providePicker<core::SupplierPick>([&](const core::SupplierPick&, QWidget*) {
            asked << "supplier";
            return std::optional<core::Picked>(core::Picked{.code = "P1"});
        });
        core::providePicker<core::StorePick>([&](const core::StorePick&, QWidget*) {
            asked << "store";
            return std::optional<core::Picked>(core::Picked{.code = "01"});
        });
        Window<TfrmMat_Cg> x;
        QTest::mouseDClick(x.w->codeEdit("sup_no"), Qt::LeftButton);
        QTest::mouseDClick(x.w->codeEdit("storeno"), Qt::LeftButton);
        qrtest::settle();
        QCOMPARE(asked, (QStringList{"supplier", "store"}));
        QCOMPARE(x.w->nameEdit("sup_no")->text(), QStringLiteral("甲商行"));
        QCOMPARE(x.w->Edt_zdiscount->text(), QStringLiteral("95"));
        QCOMPARE(x.w->nameEdit("storeno")->text(), QStringLiteral("总仓"));
    }

    // The menu entries of 商品管理 open the four windows.
    void menuOpensTheWindows_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("title");
        QTest::newRow("receipt") << "商品入库单" << "商品入库单";
        QTest::newRow("return") << "商品退货单" << "商品退货单";
        QTest::newRow("request") << "商品申请单" << "采购申请单";
        QTest::newRow("order") << "商品订单" << "采购订单";
    }
    void menuOpensTheWindows()
    {
        QFETCH(QString, caption);
        QFETCH(QString, title);
        const menu::MenuEntry* e = menu::resolveMenu(caption, QStringLiteral("商品管理"));
        QVERIFY(e);
        QVERIFY(core::isRegistered(e->className));
        std::unique_ptr<QWidget> w(core::createWindow(e->className));
        auto* form = qobject_cast<GoodsDocForm*>(w.get());
        QVERIFY(form);
        QCOMPARE(form->desc().caption, title);
    }

    // A receipt as a buyer enters it: the only supplier and warehouse proposed, the supplier's
    // discount as 总折扣, a line typed at 9.99 × 1.5, saved and audited: stock in, one payables row
    // of the total; un-audited: both gone.
    void receiptRoad()
    {
        qrtest::ScriptedAnswerer a;
        Window<TfrmMat_RK> x;
        QCOMPARE(x.w->EditMode, QStringLiteral("增加"));
        QCOMPARE(x.w->codeEdit("sup_no")->text(), QStringLiteral("P1"));
        QCOMPARE(x.w->nameEdit("sup_no")->text(), QStringLiteral("甲商行"));
        QCOMPARE(x.w->nameEdit("storeno")->text(), QStringLiteral("总仓"));
        QCOMPARE(x.w->Edt_zdiscount->text(), QStringLiteral("95"));
        typeCell(x.grid(), 0, "Matno", "G1");
        QCOMPARE(x.w->document().lines.at(0).price, Fixed(8));
        QCOMPARE(x.w->document().lines.at(0).discount, Fixed(100));     // discounts not shown
        typeCell(x.grid(), 0, "price", "9.99");
        typeCell(x.grid(), 0, "num", "1.5");
        QCOMPARE(x.grid()->text(0, "almoney"), QStringLiteral("14.99"));
        x.click("SpeedButtonSave");
        QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join(",")));
        const QString lsh = x.w->document().head.lsh;
        QVERIFY(!lsh.isEmpty());
        QCOMPARE(rows("select sup_no, sup_name, storename, hjsl, hjje, zdiscount, flag from Mat_RKmt"),
                 QStringList{"P1|甲商行|总仓|1.50|14.99|95.00|0.00"});

        x.click("SpeedButtonCheck");
        QCOMPARE(a.texts(), (QStringList{"是否确认要审核该单据", "该单据审核成功"}));
        QCOMPARE(rows("select num from mat_kc where storeno = '01' and matno = 'G1'"), QStringList{"101.50"});
        QCOMPARE(rows("select lsh, Ys_lsh, mark, salemoney, sup_no from sup_imoney"),
                 QStringList{lsh + "|" + lsh + "|1.00|14.99|P1"});
        QVERIFY(x.w->StaticText9->isVisible());

        a.clear();
        x.click("SpeedButtonUnCheck");
        QCOMPARE(a.texts().size(), 2);
        QCOMPARE(rows("select num from mat_kc where storeno = '01' and matno = 'G1'"), QStringList{"100.00"});
        QVERIFY(rows("select lsh from sup_imoney").isEmpty());
    }

    // 入库日期 as a clerk types it: after a click right of the shown date (the cursor in the
    // day) or at its start, with Backspace, or pasted with its line end. Each step is a click
    // ("end", or "atN" at character N) or a paste ("paste"), then what is typed or pasted; the
    // date saved is the one typed, on the last days of a month too.
    void receiptDateTypedAnywhere_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QDate>("saved");
        QTest::newRow("right end, eight digits") << QStringList{"end|20261226\t"} << QDate(2026, 12, 26);
        QTest::newRow("right end, with dashes") << QStringList{"end|2026-12-31\t"} << QDate(2026, 12, 31);
        QTest::newRow("on the 31st, February") << QStringList{"end|20270131\t", "end|20270228\t"} << QDate(2027, 2, 28);
        QTest::newRow("on the 31st, April from the year")
            << QStringList{"end|2026-03-31\t", "at0|20260430\t"} << QDate(2026, 4, 30);
        QTest::newRow("on the 29th, the day") << QStringList{"end|20260129\t", "end|5\t"} << QDate(2026, 1, 5);
        QTest::newRow("Backspace after the month") << QStringList{"end|20261214\t", "at7|\b1\t"} << QDate(2026, 11, 14);
        QTest::newRow("pasted with its line end") << QStringList{"paste|2026-12-30\r\n"} << QDate(2026, 12, 30);
    }
    void receiptDateTypedAnywhere()
    {
        QFETCH(QStringList, steps);
        QFETCH(QDate, saved);
        qrtest::ScriptedAnswerer a;
        Window<TfrmMat_RK> x;
        x.w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(x.w.get()));
        for (const QString& step : steps) {
            const QString how = step.section('|', 0, 0);
            const QString keys = step.section('|', 1);
            if (how == "paste") {
                QVERIFY(qrtest::clickIntoDate(x.w->DTPOrderDate));
                qrtest::pasteIntoDate(keys);
            } else {
                QVERIFY(qrtest::clickIntoDate(x.w->DTPOrderDate, how == "end" ? -1 : how.mid(2).toInt()));
                qrtest::typeIntoDate(keys);
            }
        }
        typeCell(x.grid(), 0, "Matno", "G1");
        typeCell(x.grid(), 0, "num", "1.5");
        x.click("SpeedButtonSave");
        QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join(",")));
        QCOMPARE(db::toDate(db::scalar("select orderdate from Mat_RKmt")), saved);
    }

    // The receipt's grid is the note's: Enter through 金额 keeps the typed 9.99 (3 pieces 29.97),
    // a typed amount sets 单价.
    void receiptPassesThroughAmount()
    {
        qrtest::ScriptedAnswerer a;
        Window<TfrmMat_RK> x;
        typeCell(x.grid(), 0, "Matno", "G1");
        typeCell(x.grid(), 0, "price", "9.99");
        qrtest::quantityThenAmount(x.grid(), 0, "1.5", "enter");
        QCOMPARE(x.w->document().lines.at(0).price, p999);
        typeCell(x.grid(), 0, "num", "3");
        QCOMPARE(x.grid()->text(0, "almoney"), QStringLiteral("29.97"));
        typeCell(x.grid(), 1, "Matno", "G2");
        qrtest::quantityThenAmount(x.grid(), 1, "3", "type:10");
        QCOMPARE(x.w->document().lines.at(1).price, Fixed::fromString("3.3333"));
        x.click("SpeedButtonSave");
        QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join(",")));
        QCOMPARE(Fixed::fromVariant(db::scalar("select price from Mat_RKdt where matno = 'G1'")), p999);
        QCOMPARE(rows("select matno, num, almoney from Mat_RKdt order by matno"),
                 (QStringList{"G1|3.00|29.97", "G2|3.00|10.00"}));
    }

    // A return finds only goods its warehouse stocks; its audit posts the negative payable.
    void returnRoad()
    {
        qrtest::ScriptedAnswerer a;
        Window<TfrmMat_TH> x;
        typeCell(x.grid(), 0, "Matno", "G2");
        QVERIFY(x.w->document().lines.at(0).matname.isEmpty());
        typeCell(x.grid(), 0, "Matno", "G1");
        QCOMPARE(x.w->document().lines.at(0).matname, QStringLiteral("可乐"));
        typeCell(x.grid(), 0, "num", "3");
        x.click("SpeedButtonSave");
        QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join(",")));
        x.click("SpeedButtonCheck");
        QCOMPARE(a.lastText(), QStringLiteral("该单据审核成功"));
        QCOMPARE(rows("select num from mat_kc where storeno = '01' and matno = 'G1'"), QStringList{"97.00"});
        QCOMPARE(rows("select mark, salemoney from sup_imoney"), QStringList{"2.00|-24.00"});
    }

    // An order saved in its window is due seven days after its date; audited, a receipt takes it.
    void orderIntoReceipt()
    {
        qrtest::ScriptedAnswerer a;
        QString order;
        {
            Window<TfrmMat_Cg> x;
            QVERIFY(x.w->codeEdit("sup_no")->text().isEmpty());
            x.code("sup_no", "P1");
            x.code("storeno", "01");
            typeCell(x.grid(), 0, "Matno", "G1");
            QCOMPARE(x.w->document().lines.at(0).price, Fixed());     // an order looks up no price
            typeCell(x.grid(), 0, "price", "9.99");
            typeCell(x.grid(), 0, "num", "1.5");
            x.click("SpeedButtonSave");
            QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join(",")));
            order = x.w->document().head.lsh;
            const QDate od = db::toDate(db::scalar("select orderdate from Mat_CGmt"));
            QCOMPARE(db::toDate(db::scalar("select ghdate from Mat_CGmt")), od.addDays(7));
            x.click("SpeedButtonCheck");
            QCOMPARE(a.lastText(), QStringLiteral("该单据审核成功"));
        }
        QVERIFY(rows("select lsh from sup_imoney").isEmpty());
        purchasing::PurchaseDoc r = purchasing::newDoc(purchasing::Kind::Receipt);
        QVERIFY(purchasing::takeOrder(r, order));
        QCOMPARE(r.lines.size(), 1);
        QCOMPARE(r.lines.at(0).almoney(), Fixed::fromString("14.99"));
    }

    // The print fills the kind's sheet: a draft until audited, the supplier or requester, the
    // shown columns and the totals row.
    void printSheets_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("party");
        QTest::addColumn<int>("numberColumn");
        QTest::newRow("receipt") << int(purchasing::Kind::Receipt) << "商品入库2" << "商品入库单(草稿)" << "甲商行" << 6;
        QTest::newRow("return") << int(purchasing::Kind::Return) << "商品入库2" << "商品退货单(草稿)" << "甲商行" << 6;
        QTest::newRow("request") << int(purchasing::Kind::Request) << "商品申请" << "采购申请单(草稿)" << "采购部" << 5;
        QTest::newRow("order") << int(purchasing::Kind::Order) << "商品订单" << "采购订单(草稿)" << "甲商行" << 5;
    }
    void printSheets()
    {
        QFETCH(int, kind);
        QFETCH(QString, sheet);
        QFETCH(QString, title);
        QFETCH(QString, party);
        QFETCH(int, numberColumn);
        qrtest::ScriptedAnswerer a;
        QStringList opened;
        collectPrints(opened);
        const purchasing::Kind k = purchasing::Kind(kind);
        purchasing::PurchaseDoc d = purchasing::newDoc(k);
        d.supNo = "P1", d.supName = "甲商行", d.storeno = "01", d.storename = "总仓";
        d.deptNo = "D1", d.deptName = "采购部", d.sqNo = "E1", d.sqName = "李四", d.hh = "新店开业";
        d.lines = {goodsdoc::GoodsLine{.matno = "G1", .matname = "可乐", .zunit = "个", .unit = "个", .hsl = Fixed(1),
                                       .price = p999, .num = Fixed::fromString("1.5")}};
        QVERIFY(purchasing::saveDoc(k, d).ok());
        std::unique_ptr<QWidget> w(core::createWindow("T" + purchasing::kindInfo(k).frmId));
        auto* form = qobject_cast<GoodsDocForm*>(w.get());
        QVERIFY(form);
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        form->openAtNumber(d.lsh, true);
        form->show();
        qrtest::settle();
        form->PrintDocument("Preview");
        QVERIFY2(!opened.isEmpty(), qPrintable(a.texts().join(",")));
        office::XlsxTemplate t;
        QVERIFY2(t.open(opened.last(), sheet), qPrintable(t.error()));
        QCOMPARE(t.text(2, 1), title);
        QCOMPARE(t.text(3, 3), party);
        QCOMPARE(t.text(3, numberColumn), d.lsh);
        QCOMPARE(t.text(6, 2), QStringLiteral("G1"));
        QCOMPARE(db::scalar("select isprint from " + purchasing::kindInfo(k).headTable).toInt(), 1);
        // Every header text shows whole: none runs into a filled neighbour.
        for (int row : {3, 4})
            for (int col = 1; col <= 15; ++col) {
                const QString text = t.text(row, col);
                if (text.isEmpty()) continue;
                QVERIFY2(printedWidth(text) <= headerRoom(t, row, col),
                         qPrintable(QString("%1 in %2").arg(text, office::cellName(row, col))));
            }
    }

    // A request: the requester brings his department; no price is shown.
    void requestRoad()
    {
        qrtest::ScriptedAnswerer a;
        Window<TfrmMat_SQ> x;
        x.code("sqno", "E1");
        QCOMPARE(x.w->nameEdit("sqno")->text(), QStringLiteral("李四"));
        QCOMPARE(x.w->nameEdit("Dept_no")->text(), QStringLiteral("采购部"));
        QVERIFY(x.grid()->isColumnHidden(x.grid()->columnOf("price")));
        typeCell(x.grid(), 0, "Matno", "G1");
        typeCell(x.grid(), 0, "num", "4");
        x.click("SpeedButtonSave");
        QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join(",")));
        QCOMPARE(rows("select sqno, sqname, Dept_no, Dept_name, hjsl, hjje from Mat_Sqmt"),
                 QStringList{"E1|李四|D1|采购部|4.00|0.00"});
        x.click("SpeedButtonCheck");
        QCOMPARE(rows("select flag from Mat_Sqmt"), QStringList{"1.00"});
    }

    // 交货日期 of the request and the order: 增加 proposes the server date + 7; a change of the
    // document date leaves it; a date typed with the keys is saved, shown again and found by the
    // query's criterion; an emptied picker stops the save on itself.
    void deliveryDate_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("picker");
        QTest::addColumn<QString>("sql");
        QTest::newRow("request") << "TfrmMat_SQ" << "DTPJHDate" << "select jhdate from Mat_Sqmt";
        QTest::newRow("order") << "TfrmMat_Cg" << "DTPGHDate" << "select ghdate from Mat_CGmt";
    }
    void deliveryDate()
    {
        QFETCH(QString, window);
        QFETCH(QString, picker);
        QFETCH(QString, sql);
        qrtest::ScriptedAnswerer a;
        const auto form = openForm<PurchaseDocForm>(window);
        auto* w = form.get();
        QVERIFY(w);
        auto* due = qrtest::find<QDateEdit>(w, picker);
        QVERIFY(due);
        const QDate today = db::serverNow().date();
        QCOMPARE(due->date(), today.addDays(7));
        QVERIFY(!due->isReadOnly());
        typeDate(w->DTPOrderDate, today.addDays(-3));
        QCOMPARE(w->DTPOrderDate->date(), today.addDays(-3));
        QCOMPARE(due->date(), today.addDays(7));
        const QDate agreed(2027, 3, 15);
        typeDate(due, agreed);
        if (w->codeEdit("sqno")) qrtest::retype(w->codeEdit("sqno"), "E1");
        else qrtest::retype(w->codeEdit("sup_no"), "P1"), qrtest::retype(w->codeEdit("storeno"), "01");
        typeCell(w->AdvstGrid1, 0, "Matno", "G1");
        typeCell(w->AdvstGrid1, 0, "num", "4");
        qrtest::clickTool(w, "SpeedButtonSave");
        QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join(",")));
        QCOMPARE(db::toDate(db::scalar(sql)), agreed);
        QVERIFY(due->isReadOnly());
        qrtest::clickTool(w, "SpeedButtonRefresh");
        QCOMPARE(due->date(), agreed);

        // Found by its delivery date in the query.
        {
            auto q = qrtest::openQuery(window + "Query");
            QVERIFY(q);
            qrtest::clickTool(q.get(), "BtnClear");
            q->box<QCheckBox>("ckb1")->setChecked(false);
            q->box<QDateEdit>("DtpGHDate")->setDate(agreed);
            q->box<QDateEdit>("DtpGHDate2")->setDate(agreed);
            qrtest::clickTool(q.get(), "BtnQuery");
            QCOMPARE(qrtest::listed(q.get()), QStringList{w->document().head.lsh});
            q->box<QDateEdit>("DtpGHDate")->setDate(agreed.addDays(1));
            q->box<QDateEdit>("DtpGHDate2")->setDate(agreed.addDays(1));
            qrtest::clickTool(q.get(), "BtnQuery");
            QCOMPARE(qrtest::listed(q.get()), QStringList{});
            // The day after, typed into the emptied boxes, still leaves it out; its own day finds it.
            for (const QDate& day : {agreed.addDays(1), agreed}) {
                qrtest::clickTool(q.get(), "BtnClear");
                q->box<QCheckBox>("ckb1")->setChecked(false);
                for (const char* name : {"DtpGHDate", "DtpGHDate2"}) {
                    QDateEdit* box = q->box<QDateEdit>(name);
                    box->setFocus(Qt::TabFocusReason);
                    QTest::keyClicks(box, day.toString("yyyyMMdd"));
                    QTest::keyClick(box, Qt::Key_Tab);
                    QCOMPARE(box->date(), day);
                }
                qrtest::clickTool(q.get(), "BtnQuery");
                QCOMPARE(qrtest::listed(q.get()), day == agreed ? QStringList{w->document().head.lsh} : QStringList{});
            }
            QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join(",")));
        }

        qrtest::clickTool(w, "SpeedButtonEdit");
        due->setFocus();
        QTest::keyClick(due, Qt::Key_Delete);
        qrtest::clickTool(w, "SpeedButtonSave");
        QCOMPARE(a.texts(), QStringList{"交货日期不能为空,请输入数据"});
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(due));
        QCOMPARE(w->EditMode, QStringLiteral("修改"));
        QCOMPARE(db::toDate(db::scalar(sql)), agreed);
        // A date typed into the emptied box is taken, with or without its dashes.
        for (const auto& [keys, day] : {std::pair{"20270316", QDate(2027, 3, 16)}, std::pair{"2027-3-17", QDate(2027, 3, 17)}}) {
            a.clear();
            if (w->EditMode != QStringLiteral("修改")) qrtest::clickTool(w, "SpeedButtonEdit");
            due->setFocus();
            QTest::keyClick(due, Qt::Key_Delete);
            QTest::keyClicks(due, keys);
            QTest::keyClick(due, Qt::Key_Tab);
            qrtest::clickTool(w, "SpeedButtonSave");
            QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join(",")));
            QCOMPARE(db::toDate(db::scalar(sql)), day);
        }
    }

    // The request's department follows its requester: a double-click on it opens nothing and
    // changes nothing, and the request saves the requester's department.
    void requestDepartmentFollowsTheRequester()
    {
        qrtest::ScriptedAnswerer a;
        QStringList asked;
        core::providePicker<core::StorePick>([&](const core::StorePick&, QWidget*) {
            asked << "store";
            return std::optional<core::Picked>(core::Picked{.code = "02"});
        });
        Window<TfrmMat_SQ> x;
        x.code("sqno", "E1");
        QLineEdit* dept = x.w->codeEdit("Dept_no");
        QVERIFY(dept->isReadOnly());
        QTest::mouseDClick(dept, Qt::LeftButton);
        qrtest::settle();
        QVERIFY(asked.isEmpty());
        QCOMPARE(dept->text(), QStringLiteral("D1"));
        typeCell(x.grid(), 0, "Matno", "G1");
        typeCell(x.grid(), 0, "num", "1");
        x.click("SpeedButtonSave");
        QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join(",")));
        QCOMPARE(rows("select Dept_no, Dept_name from Mat_Sqmt"), QStringList{"D1|采购部"});
    }

    // Every saved line is checked again, pasted ones too: a return's goods need a stock row in
    // its warehouse, every document's goods lie in the clerk's categories, and the refusal names
    // the line and why. What the receipt takes from an audited order saves; typed and chosen
    // lines save.
    void savedLinesCheckedAgain_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("clerk");            // U2, categories 01 only; else Admin
        QTest::addColumn<QString>("road");          // pasted, order, typed, chosen
        QTest::addColumn<QString>("refusal");       // empty: saved
        const QString outside = QStringLiteral("第1行商品不在您可用的商品类别之内,不能保存!");
        QTest::newRow("return: pasted goods without stock row")
            << "TfrmMat_TH" << false << "pasted" << QStringLiteral("第1行商品在仓库总仓没有库存记录,不能保存!");
        QTest::newRow("receipt: pasted outside the categories") << "TfrmMat_RK" << true << "pasted" << outside;
        QTest::newRow("order: pasted outside the categories") << "TfrmMat_Cg" << true << "pasted" << outside;
        QTest::newRow("request: pasted outside the categories") << "TfrmMat_SQ" << true << "pasted" << outside;
        QTest::newRow("receipt: taken from an audited order") << "TfrmMat_RK" << true << "order" << "";
        QTest::newRow("receipt: typed") << "TfrmMat_RK" << true << "typed" << "";
        QTest::newRow("return: chosen") << "TfrmMat_TH" << true << "chosen" << "";
    }
    void savedLinesCheckedAgain()
    {
        QFETCH(QString, window);
        QFETCH(bool, clerk);
        QFETCH(QString, road);
        QFETCH(QString, refusal);
        qrtest::ScriptedAnswerer a;
        const QString g2 = savedDoc(purchasing::Kind::Receipt, {line("G2", "雪碧", "瓶", "2")});
        const QString order = savedDoc(purchasing::Kind::Order, {line("G2", "雪碧", "瓶", "2")}, true);
        QVERIFY(!g2.isEmpty() && !order.isEmpty());
        if (road == "pasted") core::copyDocument(g2, "Mat_RKdt");
        core::providePicker<core::GoodsMultiPick>([](const core::GoodsMultiPick&, QWidget*) {
            return std::optional<core::Picked>(core::Picked{.code = "G1", .codes = {"G1"}});
        });
        const auto form = openForm<PurchaseDocForm>(window);
        auto* w = form.get();
        QVERIFY(w);
        // The clerk at the desk the window was opened on.
        if (clerk) clerkOfDrinks();
        if (w->codeEdit("sqno")) qrtest::retype(w->codeEdit("sqno"), "E1");
        else if (w->codeEdit("sup_no")->text().isEmpty())
            qrtest::retype(w->codeEdit("sup_no"), "P1"), qrtest::retype(w->codeEdit("storeno"), "01");
        if (road == "pasted") qrtest::clickTool(w, "SpeedButtonPaste");
        if (road == "order") QVERIFY(w->Edt_yslshPick(order));
        if (road == "typed") typeCell(w->AdvstGrid1, 0, "Matno", "G1");
        if (road == "chosen") {
            w->AdvstGrid1->setFocus();
            w->AdvstGrid1->setCurrent(0, "Matno");
            QTest::keyClick(w->AdvstGrid1, Qt::Key_Return);
            qrtest::settle();
        }
        QVERIFY(!w->document().lines.value(0).matname.isEmpty());
        if (road == "typed" || road == "chosen") typeCell(w->AdvstGrid1, 0, "num", "1");
        a.clear();
        qrtest::clickTool(w, "SpeedButtonSave");
        const QString head = purchasing::kindInfo(w->desc().formName == "frmMat_RK"   ? purchasing::Kind::Receipt
                                                  : w->desc().formName == "frmMat_TH" ? purchasing::Kind::Return
                                                  : w->desc().formName == "frmMat_SQ" ? purchasing::Kind::Request
                                                                                      : purchasing::Kind::Order)
                                 .headTable;
        const int before = head == "Mat_RKmt" ? 1 : head == "Mat_CGmt" ? 1 : 0;
        if (refusal.isEmpty()) {
            QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join(",")));
            QCOMPARE(db::scalar("select count(*) from " + head).toInt(), before + 1);
        } else {
            QCOMPARE(a.texts(), QStringList{refusal});
            QCOMPARE(w->AdvstGrid1->currentLine(), 0);
            QCOMPARE(w->AdvstGrid1->currentField(), QStringLiteral("Matno"));
            QCOMPARE(db::scalar("select count(*) from " + head).toInt(), before);
        }
    }

    // 付  款 of the order: two decimals at most, no letters; saved, shown again; empty saves 0 and
    // shows empty. 项  目 of the four: typed, saved trimmed in hh, read-only while browsing.
    void paymentOfTheOrder()
    {
        qrtest::ScriptedAnswerer a;
        Window<TfrmMat_Cg> x;
        QVERIFY(x.w->Edt_Fkmoney->isVisibleTo(x.w.get()));
        x.code("sup_no", "P1");
        x.code("storeno", "01");
        qrtest::retype(x.w->Edt_Fkmoney, "12.345a");
        QCOMPARE(x.w->Edt_Fkmoney->text(), QStringLiteral("12.34"));
        x.click("SpeedButtonSave");
        QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join(",")));
        QCOMPARE(rows("select fkMoney from Mat_CGmt"), QStringList{"12.34"});
        QCOMPARE(x.w->Edt_Fkmoney->text(), QStringLiteral("12.34"));
        QVERIFY(x.w->Edt_Fkmoney->isReadOnly());
        x.click("SpeedButtonEdit");
        x.w->Edt_Fkmoney->clear();
        x.click("SpeedButtonSave");
        QCOMPARE(rows("select fkMoney from Mat_CGmt"), QStringList{"0.00"});
        QCOMPARE(x.w->Edt_Fkmoney->text(), QString());
    }
    void projectOfTheFour_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("table");
        QTest::newRow("receipt") << "TfrmMat_RK" << "Mat_RKmt";
        QTest::newRow("return") << "TfrmMat_TH" << "Mat_THmt";
        QTest::newRow("request") << "TfrmMat_SQ" << "Mat_Sqmt";
        QTest::newRow("order") << "TfrmMat_Cg" << "Mat_CGmt";
    }
    void projectOfTheFour()
    {
        QFETCH(QString, window);
        QFETCH(QString, table);
        qrtest::ScriptedAnswerer a;
        const auto form = openForm<PurchaseDocForm>(window);
        auto* w = form.get();
        QVERIFY(w);
        QVERIFY(w->Edthh->isVisibleTo(w));
        QCOMPARE(w->Edt_Fkmoney->isVisibleTo(w), table == QLatin1String("Mat_CGmt"));
        if (w->codeEdit("sqno")) qrtest::retype(w->codeEdit("sqno"), "E1");
        else qrtest::retype(w->codeEdit("sup_no"), "P1"), qrtest::retype(w->codeEdit("storeno"), "01");
        qrtest::retype(w->Edthh, QStringLiteral("新店工程 "));
        qrtest::clickTool(w, "SpeedButtonSave");
        QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join(",")));
        QCOMPARE(rows("select hh from " + table), QStringList{"新店工程"});
        QVERIFY(w->Edthh->isReadOnly());
        {
            auto q = qrtest::openQuery(QString(window).replace("TfrmMat_RK", "TfrmMat_Rk") + "Query");
            QVERIFY(q);
            qrtest::clickTool(q.get(), "BtnClear");
            q->box<QCheckBox>("ckb1")->setChecked(false);
            qrtest::typeKeysInto(q->box<QLineEdit>("EdtHH"), QStringLiteral("新店工程"));
            qrtest::clickTool(q.get(), "BtnQuery");
            QCOMPARE(qrtest::listed(q.get()), QStringList{w->document().head.lsh});
            q->box<QLineEdit>("EdtHH")->setText(QStringLiteral("旧店"));
            qrtest::clickTool(q.get(), "BtnQuery");
            QCOMPARE(qrtest::listed(q.get()), QStringList{});
        }
        qrtest::clickTool(w, "SpeedButtonAdd");
        QCOMPARE(w->Edthh->text(), QString());
        qrtest::clickTool(w, "SpeedButtonCancel");
        QCOMPARE(w->Edthh->text(), QStringLiteral("新店工程"));
    }

    // 最前 and 最后 of the request and the order find a document while none is shown; the receipt
    // needs one shown.
    void endsWithNothingShown_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("found");
        QTest::newRow("request") << int(purchasing::Kind::Request) << "商品申请单" << true;
        QTest::newRow("order") << int(purchasing::Kind::Order) << "商品订单" << true;
        QTest::newRow("receipt") << int(purchasing::Kind::Receipt) << "商品入库单" << false;
    }
    void endsWithNothingShown()
    {
        QFETCH(int, kind);
        QFETCH(QString, entry);
        QFETCH(bool, found);
        const purchasing::Kind k = purchasing::Kind(kind);
        const QString first = savedDoc(k, {line("G1", "可乐", "个", "1")});
        const QString last = savedDoc(k, {line("G1", "可乐", "个", "2")});
        withoutAddRight(entry);
        qrtest::ScriptedAnswerer a;
        const auto form = openForm("T" + purchasing::kindInfo(k).frmId);
        auto* w = form.get();
        QVERIFY(w);
        QCOMPARE(w->EditMode, QStringLiteral("浏览"));
        QVERIFY(w->document().head.lsh.isEmpty());
        qrtest::clickTool(w, "SpeedButtonLast");
        QCOMPARE(w->document().head.lsh, found ? last : QString());
        w->ShowDocument({});
        qrtest::clickTool(w, "SpeedButtonFirst");
        QCOMPARE(w->document().head.lsh, found ? first : QString());
    }

    // The columns the switches show: 规格 in the request and the order with GgVisible off, and no
    // 换算数 there; 折扣金额 beside 折扣% with CgDiscount on, except in the request.
    void switchedColumns_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("spec");
        QTest::addColumn<bool>("baseQty");
        QTest::addColumn<bool>("discountAmount");
        QTest::newRow("receipt") << "TfrmMat_RK" << false << true << true;
        QTest::newRow("return") << "TfrmMat_TH" << false << true << true;
        QTest::newRow("request") << "TfrmMat_SQ" << true << false << false;
        QTest::newRow("order") << "TfrmMat_Cg" << true << false << true;
    }
    void switchedColumns()
    {
        QFETCH(QString, window);
        QFETCH(bool, spec);
        QFETCH(bool, baseQty);
        QFETCH(bool, discountAmount);
        QVERIFY(!core::session().Switches.GgVisible);
        core::session().UserMode.UseCgUnit = true;
        core::session().UserMode.CgDiscount = true;
        qrtest::ScriptedAnswerer a;
        const auto form = openForm(window);
        auto* w = form.get();
        QVERIFY(w);
        LineGrid* g = w->AdvstGrid1;
        QCOMPARE(!g->isColumnHidden(g->columnOf("GG")), spec);
        QCOMPARE(!g->isColumnHidden(g->columnOf("hsnum")), baseQty);
        QCOMPARE(!g->isColumnHidden(g->columnOf("zkMoney")), discountAmount);
        if (discountAmount) QCOMPARE(g->columnOf("zkMoney"), g->columnOf("discount") + 3);
    }

    // A typed discount keeps its column's places: 92.5 on a return, a whole number on a receipt.
    // The receipt refuses the point aloud and keeps the supplier's 95: dropping the point
    // silently would make 92.5 a discount of 925.
    void typedDiscount_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("return") << "TfrmMat_TH" << "Mat_THdt" << "92.5|18.48" << QStringList();
        QTest::newRow("receipt refuses the point") << "TfrmMat_RK" << "Mat_RKdt" << "95|18.98"
                                                   << QStringList{QStringLiteral("只能输入整数！")};
    }
    void typedDiscount()
    {
        QFETCH(QString, window);
        QFETCH(QString, table);
        QFETCH(QString, stored);
        QFETCH(QStringList, shown);
        core::session().UserMode.CgDiscount = true;
        qrtest::ScriptedAnswerer a;
        const auto form = openForm(window);
        auto* w = form.get();
        QVERIFY(w);
        typeCell(w->AdvstGrid1, 0, "Matno", "G1");
        typeCell(w->AdvstGrid1, 0, "price", "9.99");
        typeCell(w->AdvstGrid1, 0, "num", "2");
        typeCell(w->AdvstGrid1, 0, "discount", "92.5");
        qrtest::clickTool(w, "SpeedButtonSave");
        QCOMPARE(a.texts(), shown);
        const QStringList got = rows("select discount, almoney from " + table);
        QCOMPARE(got.size(), 1);
        const QStringList parts = got.first().split('|');
        QCOMPARE(Fixed::fromString(parts[0]).format("0.####") + "|" + parts[1], stored);
    }

    // F1 修改数量 reads the quantity as every number box does: full width and "。" folded, commas
    // as the shop writes them; more places than the quantity keeps, or a form that is no plain
    // number, is refused aloud and the line keeps its 1.5, never rounded or read another way.
    void changeQuantityAsTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("num");
        QTest::addColumn<bool>("refused");
        QTest::newRow("５。５, as an input mode types") << QStringLiteral("５。５") << "5.5" << false;
        QTest::newRow("a decimal comma") << "2,5" << "2.5" << false;
        QTest::newRow("1.23456, too many places") << "1.23456" << "1.5" << true;
        QTest::newRow("0.00004, too many places") << "0.00004" << "1.5" << true;
        QTest::newRow("1e2") << "1e2" << "1.5" << true;
        QTest::newRow("0,500") << "0,500" << "1.5" << true;
    }
    void changeQuantityAsTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QString, num);
        QFETCH(bool, refused);
        qrtest::ScriptedAnswerer a;
        Window<TfrmMat_RK> x;
        typeCell(x.grid(), 0, "Matno", "G1");
        typeCell(x.grid(), 0, "num", "1.5");
        a.clear();
        a.inputs << typed;
        x.grid()->setFocus();
        x.grid()->setCurrent(0, "num");
        QTest::keyClick(x.grid(), Qt::Key_F1);
        qrtest::settle();
        QStringList said;
        for (const ui::Shown& m : a.shown)
            if (m.caption != QStringLiteral("修改数量")) said << m.text;
        QCOMPARE(said, refused ? QStringList{"\"" + typed + "\" 不是有效的数字,请重新输入！"} : QStringList());
        QCOMPARE(x.w->document().lines.at(0).num, Fixed::fromString(num));
    }

    // 总折扣 takes 0 to 100: a fourth digit makes 1000, refused aloud, and the document keeps
    // the supplier's 95.
    void totalDiscountFourthDigit()
    {
        qrtest::ScriptedAnswerer a;
        Window<TfrmMat_RK> x;
        QCOMPARE(x.w->Edt_zdiscount->text(), QStringLiteral("95"));
        QTest::mouseClick(x.w->Edt_zdiscount, Qt::LeftButton);
        x.w->Edt_zdiscount->selectAll();
        qrtest::typeKeys(x.w->Edt_zdiscount, "1000");
        QCOMPARE(x.w->Edt_zdiscount->text(), QStringLiteral("1000"));
        QTest::keyClick(x.w->Edt_zdiscount, Qt::Key_Return);
        QCOMPARE(a.texts(), QStringList{QStringLiteral("折扣必须是0到100之间的数！")});
        QCOMPARE(x.w->Edt_zdiscount->text(), QStringLiteral("95"));
        QCOMPARE(x.w->document().head.zdiscount, Fixed(95));
    }

    // The request's and the order's own sheets: the cells their layouts name, the lines as
    // they are with the totals row numbered after them, no titles written over the template's.
    void fixedPrintLayouts_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QStringList>("cells");     // "row,col=text"
        QTest::addColumn<QStringList>("lines");     // rows 5 on, fields joined by |
        QTest::newRow("request") << int(purchasing::Kind::Request) << "商品申请"
                                 << QStringList{"2,1=采购申请单(草稿)", "3,2=部  门:", "3,3=采购部", "3,4=单据号:",
                                                "3,6=客    户:新店工程", "4,2=申请人:", "4,3=李四", "4,4=日  期:",
                                                "4,5=2026-01-15", "4,6=交货日期:2026-01-29"}
                                 << QStringList{"序号|商品编号|品名|规格|单位|数量|备注", "1|G1|可乐||个|1|",
                                                "2|G2|雪碧||瓶|2|急", "3|合计:|2|||3|"};
        QTest::newRow("order") << int(purchasing::Kind::Order) << "商品订单"
                               << QStringList{"2,1=采购订单(草稿)", "3,2=供应商：", "3,3=甲商行", "3,4=单据号：",
                                              "3,7=操作员：", "3,8=管理员", "4,2=仓  库：", "4,3=总仓", "4,4=日  期：",
                                              "4,5=2026-01-15", "4,7=交货日期:", "4,8=2026-01-29"}
                               << QStringList{"序号|商品编号|品名|规格|单位|单价|数量|金额|备注",
                                              "1|G1|可乐||个|0|1|0.00|", "2|G2|雪碧||瓶|9.99|2|19.98|急",
                                              "3|合计:|2||||3|19.98|"};
    }
    void fixedPrintLayouts()
    {
        QFETCH(int, kind);
        QFETCH(QString, sheet);
        QFETCH(QStringList, cells);
        QFETCH(QStringList, lines);
        qrtest::ScriptedAnswerer a;
        QStringList opened;
        collectPrints(opened);
        const purchasing::Kind k = purchasing::Kind(kind);
        purchasing::PurchaseDoc d = purchasing::newDoc(k);
        d.orderdate = QDate(2026, 1, 15), d.dueDate = QDate(2026, 1, 29), d.hh = QStringLiteral("新店工程");
        d.man = "Admin", d.manName = "管理员";
        d.supNo = "P1", d.supName = "甲商行", d.storeno = "01", d.storename = "总仓";
        d.deptNo = "D1", d.deptName = "采购部", d.sqNo = "E1", d.sqName = "李四";
        // A line of count 0 is refused at the save: the 0 kept in print is G1's price.
        d.lines = {line("G1", "可乐", "个", "1"), line("G2", "雪碧", "瓶", "2")};
        d.lines[0].price = Fixed();
        d.lines[1].remark = QStringLiteral("急");
        QVERIFY(purchasing::saveDoc(k, d).ok());
        std::unique_ptr<QWidget> w(core::createWindow("T" + purchasing::kindInfo(k).frmId));
        auto* form = qobject_cast<GoodsDocForm*>(w.get());
        QVERIFY(form);
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        form->openAtNumber(d.lsh, true);
        form->show();
        qrtest::settle();
        form->PrintDocument("Out");
        QVERIFY2(!opened.isEmpty(), qPrintable(a.texts().join(",")));
        office::XlsxTemplate t;
        QVERIFY2(t.open(opened.last(), sheet), qPrintable(t.error()));
        for (const QString& c : cells) {
            const int eq = c.indexOf('=');
            const QStringList rc = c.left(eq).split(',');
            QCOMPARE(t.text(rc[0].toInt(), rc[1].toInt()), c.mid(eq + 1));
        }
        QCOMPARE(t.text(3, 5), d.lsh);
        const int width = int(lines.first().count('|')) + 1;
        for (int r = 0; r < lines.size(); ++r) {
            QStringList got;
            for (int c = 1; c <= width; ++c) got << t.text(5 + r, c);
            QCOMPARE(got.join('|'), lines[r]);
        }
        QVERIFY(t.text(5 + int(lines.size()), 1).isEmpty());
        QVERIFY(!t.landscape());
    }

    // The widest receipt (purchase units and discounts shown) prints on a landscape page;
    // otherwise the page stays portrait.
    void widePage_data()
    {
        QTest::addColumn<bool>("switches");
        QTest::newRow("both switches on") << true;
        QTest::newRow("start-up switches") << false;
    }
    void widePage()
    {
        QFETCH(bool, switches);
        core::session().UserMode.UseCgUnit = switches;
        core::session().UserMode.CgDiscount = switches;
        qrtest::ScriptedAnswerer a;
        QStringList opened;
        collectPrints(opened);
        const QString lsh = savedDoc(purchasing::Kind::Receipt, {line("G1", "可乐", "个", "1.5")});
        Window<TfrmMat_RK> x;
        x.w->openAtNumber(lsh, true);
        x.w->PrintDocument("Out");
        QVERIFY2(!opened.isEmpty(), qPrintable(a.texts().join(",")));
        office::XlsxTemplate t;
        QVERIFY2(t.open(opened.last(), "商品入库2"), qPrintable(t.error()));
        QCOMPARE(t.landscape(), switches);
        QCOMPARE(t.text(5, 1), QStringLiteral("序号"));
        QCOMPARE(t.text(6, 2), QStringLiteral("G1"));
    }
};

QR_TEST_MAIN(TestPurchaseWindows)
#include "tst_purchasewindows.moc"
