#include "../common/Shop.h"
#include "../common/WindowDriver.h"
#include "StockFixture.h"
#include "core/Pickers.h"
#include "core/powerCK.h"
#include "platform/db/Paths.h"
#include <QFile>
#include "platform/office/ExcelExport.h"
#include "platform/office/XlsxTemplate.h"
#include "warehouse/UfrmMat_YK.h"
#include "warehouse/UfrmMat_kcCheck.h"
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QStatusBar>
#include <QTableWidget>

// The transfer window driven as a warehouse clerk drives it: warehouses and lines typed, picked
// and scanned, saved, audited and un-audited, previewed and printed; the rows it leaves behind.
namespace {

const Fixed p999 = Fixed::fromString("9.99");

// Warehouses 01 总仓 and 02 分仓. G1 at 9.99 costs 9.99 in 01 (discount 100); G2 sells at 9.99
// and costs 4.995 there (discount 50); G3 and G4 (barcode 6904) are stocked in 01; G5 is not.
void seed()
{
    qrtest::Shop()
        .store("01", "总仓")
        .store("02", "分仓")
        .goods({.matno = "G1", .name = "可乐", .unit = "个",
                .units = {{.unit = "个", .barcode = "6901", .cgprice = Fixed(8), .xsprice = p999}}})
        .goods({.matno = "G2", .name = "雪碧", .unit = "瓶",
                .units = {{.unit = "瓶", .barcode = "6902", .cgprice = Fixed(4), .xsprice = p999}}})
        .goods({.matno = "G3", .name = "芬达", .unit = "瓶",
                .units = {{.unit = "瓶", .barcode = "6903", .cgprice = Fixed(3), .xsprice = Fixed(4)}}})
        .goods({.matno = "G4", .name = "矿泉水", .unit = "瓶",
                .units = {{.unit = "瓶", .barcode = "6904", .cgprice = Fixed(1), .xsprice = Fixed(2)}}})
        .goods({.matno = "G5", .name = "果汁", .unit = "瓶", .units = {{.unit = "瓶", .xsprice = Fixed(5)}}})
        .stock({.store = "01", .matno = "G1", .num = Fixed(100), .price = p999, .amount = Fixed::fromString("999")})
        .stock({.store = "01", .matno = "G2", .num = Fixed(50), .price = Fixed::fromString("4.995"),
                .amount = Fixed::fromString("249.75")})
        .stock({.store = "01", .matno = "G3", .num = Fixed(10), .price = Fixed(4), .amount = Fixed(40)})
        .stock({.store = "01", .matno = "G4", .num = Fixed(30), .price = Fixed(2), .amount = Fixed(60)});
    db::execute("insert into dict_employee(Emp_Code, Emp_Name) values('U2', '小王')");
}

Fixed stock(const QString& store, const QString& matno)
{
    return Fixed::fromVariant(db::scalar("select coalesce(sum(num), 0) from mat_kc where storeno = :s and matno = :m",
                                         {{"s", store}, {"m", matno}}));
}

using qrtest::typeDocCell;

QStringList buttonsEnabled(const GoodsDocForm& w)
{
    QStringList on;
    for (QToolButton* b : w.findChildren<QToolButton*>())
        if (b->objectName().startsWith("SpeedButton") && b->isEnabled()) on << b->objectName().mid(11);
    on.sort();
    return on;
}

struct Window {
    std::unique_ptr<TfrmMat_YK> w{new TfrmMat_YK};
    Window()
    {
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(1300, 700);
        w->show();
        qrtest::settle();
    }
    LineGrid* grid() const { return w->AdvstGrid1; }
    const goodsdoc::GoodsLine& line(int i) const { return w->document().lines.at(i); }
    void stores(const QString& in, const QString& out)
    {
        w->codeEdit("storeRno")->clear();
        qrtest::typeKeysInto(w->codeEdit("storeRno"), in);
        w->codeEdit("storeno")->clear();
        qrtest::typeKeysInto(w->codeEdit("storeno"), out);
    }
    void scan(const QString& barcode)
    {
        qrtest::typeKeysInto(w->EdtBarcode, barcode);
        QTest::keyClick(w->EdtBarcode, Qt::Key_Return);
        qrtest::settle();
    }
    void click(const char* name) { qrtest::clickTool(w.get(), name); }
    // Active, as a clerk's window is, with the warehouses of a transfer from 01 to 02.
    bool activeFrom01To02()
    {
        w->activateWindow();
        if (!QTest::qWaitForWindowActive(w.get())) return false;
        stores("02", "01");
        return true;
    }
    // Keys typed ahead from a line's code cell (see qrtest::typeAhead).
    void typeFromCode(int line, const QString& keys)
    {
        grid()->setFocus();
        grid()->setCurrent(line, "Matno");
        qrtest::typeAhead(w.get(), keys);
    }
    // One line of G1 from 01 to 02: saved, its number back.
    QString saveOne(const QString& num = "2")
    {
        stores("02", "01");
        typeDocCell(grid(), 0, "Matno", "G1");
        typeDocCell(grid(), 0, "num", num);
        click("SpeedButtonSave");
        return w->document().head.lsh;
    }
};

QString lineRows(const QString& lsh)
{
    return qrtest::rowsText("select Matno, Unit, price, discount, num, hsnum, almoney from Mat_YKdt where lsh = '" + lsh
                            + "' order by ord")
        .join(" / ");
}

} // namespace

class TestTransferWindow : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        core::resetSession();
        const QString why = qrtest::freshDatabaseWith(seed);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        qrtest::loginAs("Admin", QStringLiteral("仓管员"));
        core::providePicker<core::GoodsMultiPick>({});
    }
    void cleanup()
    {
        core::providePicker<core::GoodsMultiPick>({});
        office::setOpenHook({});
    }

    // The clerk's whole road: a new transfer at opening, lines by code, by the chooser and by
    // two scans, 1.5 pieces and a 9.99 price, save, audit and un-audit with the stock each moves.
    void clerkRoad()
    {
        qrtest::ScriptedAnswerer a;
        Window x;
        QCOMPARE(x.w->EditMode, QStringLiteral("增加"));
        QCOMPARE(buttonsEnabled(*x.w), (QStringList{"Cancel", "Save"}));
        QCOMPARE(x.w->Edtman->text(), QStringLiteral("Admin"));
        x.stores("02", "01");
        QCOMPARE(x.w->nameEdit("storeRno")->text(), QStringLiteral("分仓"));
        QCOMPARE(x.w->nameEdit("storeno")->text(), QStringLiteral("总仓"));

        // By code: priced at sale, the stock's cost as discount; an empty line follows.
        typeDocCell(x.grid(), 0, "Matno", "G1");
        QCOMPARE(x.line(0).matname, QStringLiteral("可乐"));
        QCOMPARE(x.line(0).price, p999);
        QCOMPARE(x.line(0).discount, Fixed(100));
        QCOMPARE(x.w->document().lines.size(), 2);
        typeDocCell(x.grid(), 0, "num", "1.5");
        QCOMPARE(x.grid()->text(0, "almoney"), QStringLiteral("14.99"));    // 14.985 half away from zero
        QCOMPARE(x.w->Sg2->item(0, x.grid()->columnOf("hsnum") + 1)->text(), QStringLiteral("100"));

        // By the chooser, asked for the out warehouse's goods, from the empty line downward.
        core::GoodsMultiPick asked;
        core::providePicker<core::GoodsMultiPick>([&](const core::GoodsMultiPick& r, QWidget*) {
            asked = r;
            return std::optional<core::Picked>(core::Picked{.code = "G2", .codes = {"G2", "G3"}});
        });
        qrtest::doubleClick(x.grid(), x.grid()->model()->index(1, x.grid()->columnOf("Matno")));
        qrtest::settle();
        QCOMPARE(asked.storeNo, QStringLiteral("01"));
        QCOMPARE(asked.mode, QStringLiteral("Kc_matlb"));
        QCOMPARE(x.line(1).matno, QStringLiteral("G2"));
        QCOMPARE(x.line(1).discount, Fixed(50));
        QCOMPARE(x.line(2).matno, QStringLiteral("G3"));
        QCOMPARE(x.w->document().lines.size(), 4);
        typeDocCell(x.grid(), 1, "num", "3");
        typeDocCell(x.grid(), 2, "num", "1");
        typeDocCell(x.grid(), 2, "price", "9.99");

        // A barcode twice: one line of 2.
        x.scan("6904");
        x.scan("6904");
        QCOMPARE(x.line(3).matno, QStringLiteral("G4"));
        QCOMPARE(x.line(3).num, Fixed(2));
        QCOMPARE(x.w->document().lines.size(), 5);
        QVERIFY(x.w->EdtBarcode->text().isEmpty());

        x.click("SpeedButtonSave");
        QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join(",")));
        const QString lsh = x.w->document().head.lsh;
        QVERIFY(!lsh.isEmpty());
        QCOMPARE(x.w->EditMode, QStringLiteral("浏览"));
        QCOMPARE(lineRows(lsh), QStringLiteral("G1|个|9.99|100.00|1.50|1.50|14.99 / G2|瓶|9.99|50.00|3.00|3.00|14.99 / "
                                               "G3|瓶|9.99|100.00|1.00|1.00|9.99 / G4|瓶|2.00|100.00|2.00|2.00|4.00"));
        QCOMPARE(qrtest::rowsText("select storeno, storeRno, hjsl, hjje, flag, man from Mat_YKmt"),
                 QStringList{"1.00|2.00|7.50|43.97|0.00|Admin"});   // codes that read as numbers print so
        QCOMPARE(buttonsEnabled(*x.w), (QStringList{"Add", "Check", "Copy", "Delete", "Detail", "Edit", "Excel", "Exit",
                                                    "Find", "First", "Last", "Next", "Print", "Refresh", "Sum", "Up"}));
        QVERIFY(!x.w->StaticText9->isVisible());

        // Audit: the stock moves, the strip shows it, the window shows the auditor.
        x.grid()->setCurrent(1, "Matno");
        x.grid()->setCurrent(0, "Matno");
        x.click("SpeedButtonCheck");
        QCOMPARE(a.texts(), (QStringList{"是否确认要审核该单据", "该单据审核成功"}));
        QCOMPARE(stock("01", "G1"), Fixed::fromString("98.5"));
        QCOMPARE(stock("02", "G1"), Fixed::fromString("1.5"));
        QCOMPARE(stock("02", "G4"), Fixed(2));
        QVERIFY(x.w->StaticText9->isVisible());
        QCOMPARE(x.w->Edtcheckman->text(), QStringLiteral("Admin"));
        QCOMPARE(x.w->Sg2->item(0, x.grid()->columnOf("hsnum") + 1)->text(), QStringLiteral("98.5"));
        QCOMPARE(x.w->Sg2->item(1, x.grid()->columnOf("hsnum") + 1)->text(), QStringLiteral("1.5"));
        QVERIFY(!x.w->SpeedButtonCheck->isEnabled() && x.w->SpeedButtonUnCheck->isEnabled());
        QVERIFY(!x.w->SpeedButtonEdit->isEnabled() && !x.w->SpeedButtonDelete->isEnabled());

        a.clear();
        x.click("SpeedButtonUnCheck");
        QCOMPARE(a.texts(), (QStringList{"是否确认要反审核该单据", "该单据反审核成功"}));
        QCOMPARE(stock("01", "G1"), Fixed(100));
        QCOMPARE(stock("02", "G1"), Fixed());
        // The strip follows the un-audit at once, without a click on a row.
        QCOMPARE(x.w->Sg2->item(0, x.grid()->columnOf("hsnum") + 1)->text(), QStringLiteral("100"));
        QCOMPARE(Fixed::fromString(x.w->Sg2->item(1, x.grid()->columnOf("hsnum") + 1)->text()), Fixed());
        QVERIFY(!x.w->StaticText9->isVisible());
        QVERIFY(x.w->SpeedButtonCheck->isEnabled() && !x.w->SpeedButtonUnCheck->isEnabled());
        QCOMPARE(db::text(db::scalar("select flag from Mat_YKmt where lsh = :l", {{"l", lsh}})), QStringLiteral("0"));
    }

    // A negative line typed by Admin (FhlxLevel "1" does not bind him): 02 gives at its cost and
    // 01 takes exactly that; the audit and the un-audit leave what the two hold together, and
    // the un-audit both rows as they were. A clerk under FhlxLevel "1" types no minus sign into
    // 数量 or 金额.
    void negativeLineAndTheMinusGuard()
    {
        core::session().Switches.FhlxLevel = "1";
        db::execute("insert into mat_kc(storeno, matno, num, price, alMoney) values('02','G1',10,2,20)");
        const auto rows = [] {
            return qrtest::rowsText("select storeno, num, alMoney from mat_kc where matno = 'G1' order by storeno");
        };
        const QStringList before = rows();
        QCOMPARE(before, (QStringList{"1.00|100.00|999.00", "2.00|10.00|20.00"}));
        qrtest::ScriptedAnswerer a;
        {
            Window x;
            x.stores("02", "01");
            typeDocCell(x.grid(), 0, "Matno", "G1");
            typeDocCell(x.grid(), 0, "num", "-2");
            QCOMPARE(x.line(0).num, Fixed(-2));
            QCOMPARE(x.grid()->text(0, "almoney"), QStringLiteral("-19.98"));
            x.click("SpeedButtonSave");
            x.click("SpeedButtonCheck");
            QCOMPARE(a.lastText(), QStringLiteral("该单据审核成功"));
            QCOMPARE(rows(), (QStringList{"1.00|102.00|1003.00", "2.00|8.00|16.00"}));
            QCOMPARE(qrtest::rowsText("select almoney, cbmoney from Mat_YKdt"), QStringList{"-19.98|-4.00"});
            x.click("SpeedButtonUnCheck");
            QCOMPARE(a.lastText(), QStringLiteral("该单据反审核成功"));
            QCOMPARE(rows(), before);
        }
        db::execute("insert into baseMats_lb(CodeNo, CodeName, ParentID) values('01', '饮料', '')");
        stockfx::clerkWithRights("C01", QStringLiteral("商品调拨单"));
        Window y;
        y.stores("02", "01");
        typeDocCell(y.grid(), 0, "Matno", "G1");
        // Without the right a minus is refused where the entry ends, the line as it was.
        const Fixed num = y.line(0).num;
        const QString amount = y.grid()->text(0, "almoney");
        a.clear();
        typeDocCell(y.grid(), 0, "num", "-2");
        QCOMPARE(y.line(0).num, num);
        typeDocCell(y.grid(), 0, "almoney", "-9.99");
        QCOMPARE(y.grid()->text(0, "almoney"), amount);
        QCOMPARE(a.texts().count(QStringLiteral("不能输入负数！")), 2);
    }

    // 取消 of a new transfer shows the newest one, ready to browse, print and audit; 取消 of an edit
    // shows the transfer as stored.
    void cancelShowsStored()
    {
        qrtest::ScriptedAnswerer a;
        Window x;
        const QString lsh = x.saveOne();
        x.click("SpeedButtonAdd");
        x.click("SpeedButtonCancel");
        QCOMPARE(a.lastText(), QStringLiteral("您还未保存，确定放弃吗？"));
        QCOMPARE(x.w->document().head.lsh, lsh);
        QCOMPARE(buttonsEnabled(*x.w), (QStringList{"Add", "Check", "Copy", "Delete", "Detail", "Edit", "Excel", "Exit",
                                                    "Find", "First", "Last", "Next", "Print", "Refresh", "Sum", "Up"}));
        x.click("SpeedButtonEdit");
        typeDocCell(x.grid(), 0, "num", "7");
        x.click("SpeedButtonCancel");
        QCOMPARE(x.line(0).num, Fixed(2));
        QVERIFY(x.w->SpeedButtonPrint->isEnabled());
    }

    // 复制 keeps the number, 粘贴 in a new transfer takes its lines as new ones; the source stays.
    void copyAndPaste()
    {
        qrtest::ScriptedAnswerer a;
        Window x;
        const QString source = x.saveOne("1.5");
        x.click("SpeedButtonCopy");
        QCOMPARE(a.lastText(), QStringLiteral("复制成功！"));
        QVERIFY(!x.w->SpeedButtonCopy->isEnabled());
        x.click("SpeedButtonAdd");
        QVERIFY(x.w->SpeedButtonPaste->isEnabled());
        x.stores("02", "01");
        x.click("SpeedButtonPaste");
        QCOMPARE(x.line(0).matno, QStringLiteral("G1"));
        QCOMPARE(x.line(0).ord, qint64(0));
        QVERIFY(!x.w->SpeedButtonPaste->isEnabled());
        x.click("SpeedButtonSave");
        const QString copy = x.w->document().head.lsh;
        QVERIFY(copy != source);
        QCOMPARE(lineRows(copy), lineRows(source));
        QCOMPARE(db::scalar("select count(*) from Mat_YKdt").toInt(), 2);
    }

    // F2 turns the Enter direction; closing while editing asks first, No keeps the window.
    void directionAndClose()
    {
        qrtest::ScriptedAnswerer a;
        Window x;
        auto* panel = x.w->findChild<QLabel*>("Lbl_fx");
        QTest::keyClick(x.grid(), Qt::Key_F2);
        QCOMPARE(panel->text(), QStringLiteral("注：F2切换回车方向,当前方向为：向下"));
        QCOMPARE(x.grid()->enterDirection(), LineGrid::EnterDown);
        QTest::keyClick(x.grid(), Qt::Key_F2);
        QCOMPARE(x.grid()->enterDirection(), LineGrid::EnterRight);
        a.answers << ui::Answer::No;
        QVERIFY(!x.w->close());
        QCOMPARE(a.lastText(), QStringLiteral("您还没保存，不能退出！"));
        x.w->ckb_txm->setChecked(false);
        a.answers << ui::Answer::Yes;
        QVERIFY(x.w->close());
        // The option is kept for the next opening.
        Window y;
        QVERIFY(!y.w->ckb_txm->isChecked());
    }

    // Keys typed ahead of the window, as a quick clerk types them: a code's goods are on its
    // line once Enter has left the cell, before the next key is read, so that key meets the
    // line as the code made it.
    void keysTypedAheadMeetTheCodesGoods()
    {
        qrtest::ScriptedAnswerer a;
        Window x;
        QVERIFY(x.activeFrom01To02());
        x.typeFromCode(0, "G1\r");
        QCOMPARE(x.line(0).matno, QStringLiteral("G1"));
        QCOMPARE(x.line(0).matname, QStringLiteral("可乐"));
        QVERIFY(x.grid()->currentField() != QLatin1String("Matno"));
        x.typeFromCode(1, "G2\r");
        QCOMPARE(x.line(1).matname, QStringLiteral("雪碧"));
        QVERIFY(a.texts().isEmpty());
    }

    // A window closed with a code still in its cell's editor: the editor commits as the widgets
    // go, and nothing of the gone window answers it.
    void closedWithAnOpenEditor()
    {
        qrtest::ScriptedAnswerer a;
        auto x = std::make_unique<Window>();
        QVERIFY(x->activeFrom01To02());
        x->typeFromCode(0, "G1");
        QVERIFY(qrtest::gridEditor(x->grid()));
        x.reset();
        qrtest::settle();
        QVERIFY(a.texts().isEmpty());
    }

    // Without 单条码 a scan leaves the count to be typed; Enter there goes back to the scanner.
    void scanThenCount()
    {
        qrtest::ScriptedAnswerer a;
        Window x;
        QVERIFY(x.activeFrom01To02());
        x.w->ckb_txm->setChecked(false);
        x.scan("6904");
        QLineEdit* e = qrtest::gridEditor(x.grid());
        QVERIFY(e);
        QCOMPARE(x.grid()->currentField(), QStringLiteral("num"));
        e->selectAll();
        qrtest::typeKeys(e, "12");
        QTest::keyClick(e, Qt::Key_Return);
        qrtest::settle();
        QCOMPARE(x.line(0).num, Fixed(12));
        QCOMPARE(QApplication::focusWidget(), x.w->EdtBarcode);
    }

    // An opener at a number: a window that is browsing shows it, one that is editing keeps its work.
    void openAtNumber()
    {
        qrtest::ScriptedAnswerer a;
        Window x;
        const QString first = x.saveOne();
        x.click("SpeedButtonAdd");
        QVERIFY(!x.w->openAtNumber(first));
        QCOMPARE(x.w->EditMode, QStringLiteral("增加"));
        x.click("SpeedButtonCancel");
        x.click("SpeedButtonAdd");
        const QString second = x.saveOne();
        QVERIFY(x.w->openAtNumber(first));
        QCOMPARE(x.w->document().head.lsh, first);
        QVERIFY(second != first);
    }

    // What the window refuses, each with its message and nothing written.
    void refusals_data()
    {
        QTest::addColumn<QString>("act");
        QTest::addColumn<QString>("message");
        QTest::newRow("same warehouse twice") << "same" << "入库不能与出库一样";
        QTest::newRow("a code already on a line") << "twice" << "该 商品编号-采购单位 已存在,请输入下一条数据";
        QTest::newRow("goods not stocked in the out warehouse") << "unstocked" << "第1行与品名为空,不能保存!";
        QTest::newRow("no in warehouse") << "noIn" << "入库不能为空,请输入数据";
        QTest::newRow("chooser without out warehouse") << "chooserNoStore"
                                                       << "仓库不存在,则无法精确的找出所需商品,请输入仓库！";
        QTest::newRow("empty scan") << "emptyScan" << "条形码等于空,请重新输入！";
        QTest::newRow("unknown barcode") << "unknownScan" << "条形码不存在?";
    }
    void refusals()
    {
        QFETCH(QString, act);
        QFETCH(QString, message);
        qrtest::ScriptedAnswerer a;
        Window x;
        if (act == "same") {
            x.stores("01", "01");
            QVERIFY(x.w->codeEdit("storeno")->text().isEmpty());
            QCOMPARE(x.w->codeEdit("storeRno")->text(), QStringLiteral("01"));
        } else if (act == "twice") {
            x.stores("02", "01");
            typeDocCell(x.grid(), 0, "Matno", "G1");
            typeDocCell(x.grid(), 1, "Matno", "g1");
            QVERIFY(!x.line(1).hasCode());
            QCOMPARE(x.grid()->currentLine(), 0);
        } else if (act == "unstocked") {
            x.stores("02", "01");
            typeDocCell(x.grid(), 0, "Matno", "G5");
            QVERIFY(x.line(0).hasCode() && !x.line(0).hasGoods());
            x.click("SpeedButtonSave");
        } else if (act == "noIn") {
            x.stores("", "01");
            x.click("SpeedButtonSave");
        } else if (act == "chooserNoStore") {
            qrtest::doubleClick(x.grid(), x.grid()->model()->index(0, x.grid()->columnOf("Matno")));
        } else if (act == "emptyScan") {
            x.scan("");
        } else if (act == "unknownScan") {
            x.scan("zz%");
        }
        QCOMPARE(a.lastText(), message);
        QCOMPARE(db::scalar("select count(*) from Mat_YKmt").toInt(), 0);
    }

    // Only the maker changes a transfer; another operator is told so.
    void makerOnly()
    {
        qrtest::ScriptedAnswerer a;
        Window x;
        const QString lsh = x.saveOne();
        qrtest::loginAs("U2", QStringLiteral("小王"));
        x.click("SpeedButtonEdit");
        QCOMPARE(a.lastText(), QStringLiteral("您非制单人，无法修改!！"));
        QCOMPARE(x.w->EditMode, QStringLiteral("浏览"));
        qrtest::loginAs("admin", QStringLiteral("仓管员"));
        x.click("SpeedButtonEdit");
        QCOMPARE(x.w->EditMode, QStringLiteral("修改"));
        QVERIFY(!lsh.isEmpty());
    }

    // Delete in the grid queues a saved line; 取消 forgets it, 保存 deletes exactly it.
    void deleteQueuedUntilSave()
    {
        qrtest::ScriptedAnswerer a;
        Window x;
        x.stores("02", "01");
        typeDocCell(x.grid(), 0, "Matno", "G1");
        typeDocCell(x.grid(), 1, "Matno", "G2");
        typeDocCell(x.grid(), 2, "Matno", "G3");
        for (int i = 0; i < 3; ++i) typeDocCell(x.grid(), i, "num", "1");
        x.click("SpeedButtonSave");
        const QString lsh = x.w->document().head.lsh;
        const QString before = lineRows(lsh);
        for (bool keep : {false, true}) {
            x.click("SpeedButtonEdit");
            x.grid()->setFocus();
            x.grid()->setCurrent(1, "Matname");
            QTest::keyClick(x.grid(), Qt::Key_Delete);
            QCOMPARE(x.w->document().lines.size(), 3);      // G1, G3 and the empty line
            QCOMPARE(x.w->document().removedOrds.size(), 1);
            if (!keep) {
                x.click("SpeedButtonCancel");
                QCOMPARE(lineRows(lsh), before);
                QCOMPARE(x.w->document().lines.size(), 3);
            } else {
                x.click("SpeedButtonSave");
            }
        }
        QCOMPARE(qrtest::rowsText("select Matno from Mat_YKdt order by ord"), (QStringList{"G1", "G3"}));
        QCOMPARE(qrtest::logRows("修改", "商品调拨单", lsh), 1);
        // In browse state Delete removes nothing.
        x.grid()->setCurrent(0, "Matno");
        QTest::keyClick(x.grid(), Qt::Key_Delete);
        QCOMPARE(x.w->document().lines.size(), 2);
    }

    // 汇总 sums lines of the same goods and price, 明细 shows them again; another document
    // always comes in detail.
    void summaryAndDetail()
    {
        qrtest::ScriptedAnswerer a;
        core::session().Switches.SdfsFlag = "1";
        Window x;
        QVERIFY(x.w->SpeedButtonSum->isVisibleTo(x.w.get()));
        x.stores("02", "01");
        typeDocCell(x.grid(), 0, "Matno", "G1");
        typeDocCell(x.grid(), 0, "num", "1.5");
        typeDocCell(x.grid(), 1, "Matno", "G1");
        typeDocCell(x.grid(), 1, "num", "2");
        x.click("SpeedButtonSave");
        const QString first = x.w->document().head.lsh;
        x.click("SpeedButtonSum");
        QCOMPARE(x.w->linesView(), goodsdoc::LinesView::Summary);
        QCOMPARE(x.w->document().lines.size(), 1);
        QCOMPARE(x.line(0).num, Fixed::fromString("3.5"));
        QCOMPARE(x.line(0).almoney(), Fixed::fromString("34.97"));  // 14.99 + 19.98 as stored
        x.click("SpeedButtonDetail");
        QCOMPARE(x.w->document().lines.size(), 2);
        x.click("SpeedButtonSum");
        x.click("SpeedButtonAdd");
        const QString second = x.saveOne("1");
        x.click("SpeedButtonSum");
        x.click("SpeedButtonUp");
        QCOMPARE(x.w->document().head.lsh, first);
        QCOMPARE(x.w->linesView(), goodsdoc::LinesView::Stored);
        QCOMPARE(x.w->document().lines.size(), 2);
        QVERIFY(first != second);
        // With SdfsFlag "0" the two buttons are not there.
        core::session().Switches.SdfsFlag = "0";
        Window y;
        QVERIFY(!y.w->SpeedButtonSum->isVisibleTo(y.w.get()) && !y.w->SpeedButtonDetail->isVisibleTo(y.w.get()));
    }

    // 最前 ... 最后 go by the order of saving; an operator scoped to his own transfers sees only those.
    void navigationInScope()
    {
        qrtest::ScriptedAnswerer a;
        QStringList admin, own;
        {
            Window x;
            admin << x.saveOne();
            x.click("SpeedButtonAdd");
            admin << x.saveOne();
        }
        qrtest::loginAs("U2", QStringLiteral("小王"));
        // His goods categories: the shop's one.
        db::execute("insert into baseMats_lb(CodeNo, CodeName, ParentID) values('01', '饮料', '')");
        db::execute("insert into Oper_matlb(Emp_Code, Syscode, lbno) values('U2', '1', '01')");
        const QString sn = MenuEntrySn(QStringLiteral("商品调拨单"), QStringLiteral("商品管理"));
        db::Params p{{"sn", sn}};
        QStringList marks;
        const QString rights = "111111110000000";     // 0 in the query-scope position
        for (int i = 0; i < 15; ++i) {
            marks << ":r" + QString::number(i);
            p.insert("r" + QString::number(i), QString(rights[i]));
        }
        db::execute("insert into Operator(syscode,Emp_Code,SN," + PowerColumns().join(',') + ") values('1','U2',:sn,"
                        + marks.join(',') + ")",
                    p);
        Window y;
        own << y.saveOne();
        y.click("SpeedButtonAdd");
        own << y.saveOne();
        y.click("SpeedButtonFirst");
        QCOMPARE(y.w->document().head.lsh, own[0]);
        y.click("SpeedButtonUp");
        QCOMPARE(y.w->document().head.lsh, own[0]);
        y.click("SpeedButtonNext");
        QCOMPARE(y.w->document().head.lsh, own[1]);
        y.click("SpeedButtonLast");
        QCOMPARE(y.w->document().head.lsh, own[1]);
        qrtest::loginAs("Admin", QStringLiteral("仓管员"));
        Window z;
        z.w->ShowDocument(own[1]);
        z.w->SetBrowseState();
        z.w->ShowDocument(own[1]);
        z.click("SpeedButtonFirst");
        QCOMPARE(z.w->document().head.lsh, admin[0]);
    }

    // F5 previews the out warehouse, F3 the in warehouse, each with the sign of what comes next.
    void stockPreviewKeys()
    {
        qrtest::ScriptedAnswerer a;
        Window x;
        x.saveOne();
        QStringList seen;
        auto record = [&](QDialog* d) {
            auto* w = qobject_cast<TfrmMat_kcCheck*>(d);
            if (w) seen << w->PreviewSql.params.value("sp_store").toString() + " " + w->PreviewSql.params.value("sp_sign1").toString();
            return int(QDialog::Accepted);
        };
        a.dialogs << record << record;
        QTest::keyClick(x.grid(), Qt::Key_F5);
        QTest::keyClick(x.grid(), Qt::Key_F3);
        QCOMPARE(seen, (QStringList{"01 -1", "02 1"}));
        a.answers << ui::Answer::Yes << ui::Answer::Ok;
        x.click("SpeedButtonCheck");
        a.dialogs << record << record;
        QTest::keyClick(x.grid(), Qt::Key_F5);
        QTest::keyClick(x.grid(), Qt::Key_F3);
        QCOMPARE(seen, (QStringList{"01 -1", "02 1", "01 1", "02 -1"}));
        // While editing neither key shows anything.
        x.click("SpeedButtonAdd");
        QTest::keyClick(x.grid(), Qt::Key_F5);
        QCOMPARE(seen.size(), 4);
    }

    // Print and preview count once handed over, export never; the title says "(草稿)" until
    // the transfer is audited; the sheet holds the header cells and the shown columns.
    void printTitlesAndCount()
    {
        qrtest::ScriptedAnswerer a;
        QStringList opened;
        office::setOpenHook([&](const QString& p) {
            opened << p;
            return true;
        });
        QFile::remove(paths::inProgram("Quon_print.xlsx"));
        QVERIFY(QFile::copy(QStringLiteral(QR_TEMPLATE_DIR "/Quon_print.xlsx"), paths::inProgram("Quon_print.xlsx")));
        Window x;
        const QString lsh = x.saveOne("1.5");
        auto count = [&] { return db::scalar("select isprint from Mat_YKmt where lsh = :l", {{"l", lsh}}).toInt(); };
        auto sheetText = [&](int row, int col) {
            office::XlsxTemplate t;
            if (!t.open(opened.last(), QStringLiteral("商品入库2"))) return QStringLiteral("?") + t.error();
            return t.text(row, col);
        };
        x.w->PrintDocument("Preview");
        QCOMPARE(count(), 1);
        QCOMPARE(x.w->Edtisprint->text(), QStringLiteral("1"));
        QCOMPARE(sheetText(2, 1), QStringLiteral("商品调拨单(草稿)"));
        QCOMPARE(sheetText(3, 3), QStringLiteral("分仓"));
        QCOMPARE(sheetText(4, 3), QStringLiteral("总仓"));
        QCOMPARE(sheetText(3, 6), lsh);
        QCOMPARE(sheetText(5, 1), QStringLiteral("序号"));
        QCOMPARE(sheetText(5, 2), QStringLiteral("商品编号"));
        QCOMPARE(sheetText(6, 2), QStringLiteral("G1"));
        QCOMPARE(sheetText(7, 1), QStringLiteral("合计:"));
        x.w->PrintDocument("Out");
        QCOMPARE(count(), 1);
        a.answers << ui::Answer::Yes << ui::Answer::Ok;
        x.click("SpeedButtonCheck");
        x.w->PrintDocument("Preview");
        QCOMPARE(sheetText(2, 1), QStringLiteral("商品调拨单"));
        QCOMPARE(count(), 2);
        // Not handed over: nothing counted.
        office::setOpenHook([](const QString&) { return false; });
        x.w->PrintDocument("Preview");
        QCOMPARE(count(), 2);
    }
};

QR_TEST_MAIN(TestTransferWindow)
#include "tst_transferwindow.moc"
