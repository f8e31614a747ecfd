#include "../common/Shop.h"
#include "../common/WindowDriver.h"
#include "core/Pickers.h"
#include "core/WindowRegistry.h"
#include "db/schema/MenuTable.h"
#include "platform/db/Paths.h"
#include "platform/office/ExcelExport.h"
#include "platform/office/XlsxTemplate.h"
#include "purchasing/PurchaseLookups.h"
#include "purchasing/UfrmMat_Cg.h"
#include "purchasing/UfrmMat_RK.h"
#include "purchasing/UfrmMat_SQ.h"
#include "purchasing/UfrmMat_TH.h"
#include <QFile>

// The purchasing windows driven as a buyer drives them: the supplier with its discount, lines
// typed at 9.99 and 1.5 pieces, saved, audited with the stock and the payables row they post,
// un-audited; an audited order taken into a receipt; the menu entries that open them.
namespace {

const Fixed p999 = Fixed::fromString("9.99");

// Warehouse 01 总仓 holds 100 G1; supplier P1 甲商行 gives 95 %; G1 可乐 个 at 8, G2 雪碧 (no stock).
// Requester E1 李四 of 采购部.
void seed()
{
    qrtest::Shop()
        .store("01", "总仓")
        .goods({.matno = "G1", .name = "可乐", .unit = "个",
                .units = {{.unit = "个", .barcode = "6901", .cgprice = Fixed(8), .xsprice = Fixed(12)}}})
        .goods({.matno = "G2", .name = "雪碧", .unit = "瓶", .units = {{.unit = "瓶", .cgprice = Fixed(3)}}})
        .stock({.store = "01", .matno = "G1", .num = Fixed(100), .price = Fixed(8), .amount = Fixed(800)});
    db::execute("insert into baseSupplier(SupplierNo, SupplierName, static, discount) values('P1','甲商行','0',0.95)");
    db::execute("insert into baseDept(Dept_no, Dept_Name) values('D1','采购部')");
    db::execute("insert into BaseEmployee(Emp_code, Emp_name, Dept_no, static) values('E1','李四','D1','0')");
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
        QTest::newRow("receipt") << int(purchasing::Kind::Receipt) << "商品入库2" << "商品入库单(草稿)" << "甲商行";
        QTest::newRow("return") << int(purchasing::Kind::Return) << "商品入库2" << "商品退货单(草稿)" << "甲商行";
        QTest::newRow("request") << int(purchasing::Kind::Request) << "商品申请" << "采购申请单(草稿)" << "采购部";
        QTest::newRow("order") << int(purchasing::Kind::Order) << "商品订单" << "采购订单(草稿)" << "甲商行";
    }
    void printSheets()
    {
        QFETCH(int, kind);
        QFETCH(QString, sheet);
        QFETCH(QString, title);
        QFETCH(QString, party);
        qrtest::ScriptedAnswerer a;
        QStringList opened;
        office::setOpenHook([&](const QString& p) {
            opened << p;
            return true;
        });
        QFile::remove(paths::inProgram("Quon_print.xlsx"));
        QVERIFY(QFile::copy(QStringLiteral(QR_TEMPLATE_DIR "/Quon_print.xlsx"), paths::inProgram("Quon_print.xlsx")));
        const purchasing::Kind k = purchasing::Kind(kind);
        purchasing::PurchaseDoc d = purchasing::newDoc(k);
        d.supNo = "P1", d.supName = "甲商行", d.storeno = "01", d.storename = "总仓";
        d.deptNo = "D1", d.deptName = "采购部", d.sqNo = "E1", d.sqName = "李四";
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
        QCOMPARE(t.text(3, 6), d.lsh);
        QCOMPARE(t.text(6, 2), QStringLiteral("G1"));
        QCOMPARE(db::scalar("select isprint from " + purchasing::kindInfo(k).headTable).toInt(), 1);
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
};

QR_TEST_MAIN(TestPurchaseWindows)
#include "tst_purchasewindows.moc"
