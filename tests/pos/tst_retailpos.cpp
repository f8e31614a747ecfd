#include "../common/TestHarness.h"
#include "../common/Shop.h"
#include "tests/pos/DeskDriver.h"
#include "../common/WindowDriver.h"
#include "core/CardPassword.h"
#include "core/Pickers.h"
#include "core/Session.h"
#include "platform/db/Paths.h"
#include "platform/ui/ReadOnlyBox.h"
#include "platform/db/PlainIni.h"
#include "pos/PosWidgets.h"
#include "pos/RetailEntry.h"
#include "pos/UFrmVip_JZ_Zfjs.h"
#include "pos/UfrmMat_XchuPos.h"
#include "pos/UfrmVip_Jz_Gz.h"
#include "pos/UfrmVip_Jz_xgNum.h"
#include <QLabel>
#include <QScopeGuard>
#include <QTableWidget>
#include <memory>

// The retail window driven by keys: scanning, the member card, the goods fallback, deleting
// lines, holding and taking back, settlement with a failed audit, and closing with lines.
namespace {

// Site S01 with warehouse 01. Goods G1 可乐 (个 at 3.00, 箱 of 12 at 33.00) with 100 in stock,
// G2 雪碧 (个 at 4.00) with 5, G3 可口糖 (个 at 2.50) with 50, G4 可可粉 without stock.
// Cards: V1 issued (tel 13912345678, discount 90), P1 issued with password (tel 13812345555),
// L1 lost (tel 13700000000).
void seed()
{
    qrtest::Shop()
        .site({.code = "S01", .name = "一店", .storeNo = "01"})
        .store("01", "总仓")
        .goods({.matno = "G1", .name = "可乐", .unit = "个",
                .units = {{.unit = "个", .barcode = "6901", .cgprice = Fixed(2), .xsprice = Fixed(3)},
                          {.unit = "箱", .hsl = Fixed(12), .barcode = "6902", .cgprice = Fixed(24), .xsprice = Fixed(33),
                           .mark = "1"}}})
        .goods({.matno = "G2", .name = "雪碧", .unit = "个",
                .units = {{.unit = "个", .barcode = "6903", .cgprice = Fixed(3), .xsprice = Fixed(4)}}})
        .goods({.matno = "G3", .name = "可口糖", .unit = "个",
                .units = {{.unit = "个", .barcode = "6904", .cgprice = Fixed(1), .xsprice = Fixed::fromString("2.5")}}})
        .goods({.matno = "G4", .name = "可可粉", .unit = "袋",
                .units = {{.unit = "袋", .cgprice = Fixed(5), .xsprice = Fixed(8)}}})
        .stock({.store = "01", .matno = "G1", .num = Fixed(100), .price = Fixed::fromString("2.2"), .amount = Fixed(220)})
        .stock({.store = "01", .matno = "G2", .num = Fixed(5), .price = Fixed(3), .amount = Fixed(15)})
        .stock({.store = "01", .matno = "G3", .num = Fixed(50), .price = Fixed(1), .amount = Fixed(50)})
        .cardCategory({.lb = "L1", .name = "金卡"})
        .card({.cardId = "V1", .cdNo = "101", .cdName = "张三", .tel = "13912345678", .discount = Fixed(90),
               .balance = Fixed(200), .points = Fixed(50)})
        .card({.cardId = "L1", .status = "3", .cdNo = "102", .cdName = "李四", .tel = "13700000000",
               .discount = Fixed(100), .balance = Fixed(200), .points = Fixed(50)})
        .card({.cardId = "P1", .cdNo = "103", .cdName = "王五", .tel = "13812345555", .balance = Fixed(10),
               .storedPwd = core::cardpwd::store("123")});
}

// The choosers of the goods and card windows: the filter the picker presets, the code read back.
class StandInChooser : public QDialog {
public:
    explicit StandInChooser(QWidget* p) : QDialog(p)
    {
        for (const char* n : {"Edt_Matno", "Edt_tel", "Edit1", "Edit4"}) {
            auto* e = new QLineEdit(this);
            e->setObjectName(QString::fromLatin1(n));
        }
    }
};

std::optional<core::Picked> standIn(QWidget* parent, const char* filter, const QString& text)
{
    StandInChooser c(parent);
    c.findChild<QLineEdit*>(filter)->setText(text);
    if (ui::execDialog(&c) != QDialog::Accepted) return std::nullopt;
    const QString code = c.findChild<QLineEdit*>("Edit1")->text().trimmed();
    if (code.isEmpty()) return std::nullopt;
    return core::Picked{.code = code};
}

int count(const QString& sql, const db::Params& p = {}) { return db::scalar(sql, p).toInt(); }

using qrtest::payCash;

// The F1 dialog answered with a new quantity.
std::function<int(QDialog*)> quantity(const QString& typed)
{
    return [typed](QDialog* d) {
        auto* q = qobject_cast<TfrmVip_Jz_xgNum*>(d);
        q->Edt_Num->setText(typed);
        q->Picked = true;
        return int(QDialog::Accepted);
    };
}

// The F1 dialog answered by keys: the quantity typed over the one shown, then Enter. named:
// the goods code the dialog showed.
std::function<int(QDialog*)> typedQuantity(const QString& keys, QString* named)
{
    return [keys, named](QDialog* d) {
        auto* q = qobject_cast<TfrmVip_Jz_xgNum*>(d);
        *named = q->Edt_matno->text();
        q->show();
        q->Edt_Num->setFocus();
        q->Edt_Num->selectAll();
        qrtest::typeKeys(q->Edt_Num, keys);
        QTest::keyClick(q->Edt_Num, Qt::Key_Return);
        return q->Picked ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
}

}

class TestRetailPos : public QObject {
    Q_OBJECT
    std::unique_ptr<TfrmMat_XchuPos> w;
    qrtest::ScriptedAnswerer* answers = nullptr;

    void open()
    {
        w.reset(qobject_cast<TfrmMat_XchuPos*>(core::createWindow("TfrmMat_XchuPos")));
        QVERIFY(w);
        w->show();
        qrtest::settle();
    }
    void scan(const QString& code)
    {
        w->EdtBarcode->setFocus();
        qrtest::typeKeys(w->EdtBarcode, code);
        QTest::keyClick(w->EdtBarcode, Qt::Key_Return);
        qrtest::settle();
    }
    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::keyClick(w->EdtBarcode, Qt::Key(k), m);
        qrtest::settle();
    }
    QString cell(int row, const QString& f) const { return w->AdvstGrid1->text(row, f); }
    // The goods lines on screen as "code×quantity".
    QStringList lines() const
    {
        QStringList out;
        for (int r = 0; r < w->AdvstGrid1->lineCount(); ++r)
            if (!cell(r, "matno").isEmpty()) out << cell(r, "matno") + "×" + cell(r, "num");
        return out;
    }

    // A cashier granted the goods category of every goods item but G3, the desk open.
    void openAsCashierWithoutG3()
    {
        db::execute("insert into baseMats_lb(CodeNo, CodeName, ParentID) values('01','饮料',''), ('02','糖果','')");
        db::execute("update baseMats set xiaolb = '02' where matno = 'G3'");
        db::execute("update baseMats set xiaolb = '01' where matno <> 'G3'");
        db::execute("insert into dict_employee(Emp_Code, Emp_Name) values('E1','收银员')");
        db::execute("insert into Oper_matlb(syscode, Emp_Code, LbNO) values('1','E1','01')");
        db::execute("insert into Oper_Counter(syscode, Emp_Code, CounterNO) values('1','E1','S01')");
        qrtest::loginAs("E1");
        w = std::make_unique<TfrmMat_XchuPos>();
        w->show();
    }

private slots:
    void initTestCase()
    {
        // The goods and card pickers, as the desk reaches them by type: a stand-in chooser with
        // the request's text preset, read back when confirmed.
        core::providePicker<core::GoodsPick>([](const core::GoodsPick& r, QWidget* p) {
            return standIn(p, "Edt_Matno", r.text);
        });
        core::providePicker<core::CardPick>([](const core::CardPick& r, QWidget* p) {
            return standIn(p, "Edt_tel", r.tel);
        });
    }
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
        if (w) w->hide();
        w.reset();
        delete answers;
        answers = nullptr;
    }

    // A barcode scanned into the quantity cell or into F1's 数量 is no count: refused aloud, the
    // line keeps its quantity, the keys go back to the barcode field (F1: the box shows the
    // quantity again), and a real count typed next is taken.
    void scanIsNoCount()
    {
        open();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        scan("6901");
        QCOMPARE(lines(), QStringList{"G1×1"});
        w->AdvstGrid1->setFocus();
        w->AdvstGrid1->setCurrent(0, "num");
        qrtest::typeAhead(w.get(), "6901234567892\r");
        qrtest::settle();
        QCOMPARE(answers->texts().size(), 1);
        QVERIFY2(answers->texts()[0].contains(QStringLiteral("条形码")), qPrintable(answers->texts()[0]));
        QCOMPARE(lines(), QStringList{"G1×1"});
        QCOMPARE(QApplication::focusWidget(), w->EdtBarcode);
        QVERIFY(!qrtest::gridEditor(w->AdvstGrid1));

        answers->clear();
        QString shownAfter;
        answers->dialogs << [&](QDialog* d) {
            auto* q = qobject_cast<TfrmVip_Jz_xgNum*>(d);
            q->show();
            q->Edt_Num->setFocus();
            q->Edt_Num->selectAll();
            qrtest::typeKeys(q->Edt_Num, "16901234567899");
            QTest::keyClick(q->Edt_Num, Qt::Key_Return);
            if (q->Picked) return int(QDialog::Accepted);
            shownAfter = q->Edt_Num->text();
            q->Edt_Num->selectAll();
            qrtest::typeKeys(q->Edt_Num, "2");
            QTest::keyClick(q->Edt_Num, Qt::Key_Return);
            return q->Picked ? int(QDialog::Accepted) : int(QDialog::Rejected);
        };
        w->AdvstGrid1->setCurrent(0, "matname");
        key(Qt::Key_F1);
        QCOMPARE(shownAfter, QStringLiteral("1"));
        QCOMPARE(answers->texts().size(), 1);
        QVERIFY2(answers->texts()[0].contains(QStringLiteral("条形码")), qPrintable(answers->texts()[0]));
        QCOMPARE(lines(), QStringList{"G1×2"});
    }

    // A remark code typed into 备注 becomes its text on Enter, as in the goods documents: the
    // editor's Enter and the grid's take the one road. A code without a remark, or Tab, keeps it.
    void remarkCodeBecomesItsText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QString>("remark");
        QTest::newRow("a remark code, Enter") << "01" << "enter" << QStringLiteral("轻拿轻放");
        QTest::newRow("no such code, Enter") << "09" << "enter" << "09";
        QTest::newRow("a remark code, Tab") << "01" << "tab" << "01";
        QTest::newRow("a remark code, Enter again on the closed cell") << "01" << "tab, enter"
                                                                       << QStringLiteral("轻拿轻放");
    }
    void remarkCodeBecomesItsText()
    {
        QFETCH(QString, typed);
        QFETCH(QString, ending);
        QFETCH(QString, remark);
        db::execute("insert into baseremark(codeno, codename) values('01','轻拿轻放')");
        open();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        scan("6901");
        w->AdvstGrid1->setFocus();
        w->AdvstGrid1->setCurrent(0, "remark");
        qrtest::typeAhead(w.get(), typed);
        QLineEdit* e = qrtest::gridEditor(w->AdvstGrid1);
        QVERIFY(e);
        QTest::keyClick(e, ending == QLatin1String("enter") ? Qt::Key_Return : Qt::Key_Tab);
        qrtest::settle();
        if (ending.endsWith(QLatin1String(", enter"))) {
            if (QLineEdit* open = qrtest::gridEditor(w->AdvstGrid1)) QTest::keyClick(open, Qt::Key_Escape);
            w->AdvstGrid1->setFocus();
            w->AdvstGrid1->setCurrent(0, "remark");
            QTest::keyClick(w->AdvstGrid1, Qt::Key_Return);
            qrtest::settle();
        }
        QCOMPARE(cell(0, "remark"), remark);
        QVERIFY2(answers->texts().isEmpty(), qPrintable(answers->texts().join('|')));
    }

    void settingsSectionsWrittenWhenMissing()
    {
        // An existing section keeps its keys; a missing key takes its default without being written.
        {
            ini::PlainIni ini(paths::inBin("SysData.ini"));
            ini.write("FRMMAT_XCHUPOS", "PrintExcel", " 1 ");
            ini.save();
        }
        open();
        QCOMPARE(w->DeskSettings.printExcel, QString("1"));
        QCOMPARE(w->DeskSettings.openMoneyBox, QString("1"));
        ini::PlainIni data(paths::inBin("SysData.ini"));
        QVERIFY(!data.keyExists("FRMMAT_XCHUPOS", "OpenMoneyBox"));
        ini::PlainIni set(paths::inBin("Sys_set.ini"));
        for (const char* k : {"BT", "Address", "tel", "Num"}) QVERIFY2(set.keyExists("Pos_print", k), k);
        QCOMPARE(set.read("Pos_print", "Num"), QString("1"));
        // The new bill: site and its warehouse, the maker, the discount.
        QCOMPARE(w->Edt_Custno->text(), QString("S01"));
        QCOMPARE(w->Edt_storeno->text(), QString("01"));
        QCOMPARE(w->Edt_storename->text(), QString("总仓"));
        QCOMPARE(w->Edt_zdiscount->text(), QString("100"));
        QCOMPARE(w->EditMode, QString("增加"));
        QVERIFY(w->TopStrip->welcome().endsWith("一店"));
    }

    void scansAddUpOneLinePerGoods()
    {
        open();
        for (const char* c : {"6901", "6903", "6901", "6904"}) scan(c);
        QCOMPARE(lines(), QStringList({"G1×2", "G2×1", "G3×1"}));
        QCOMPARE(cell(0, "almoney"), QString("6.00"));
        QCOMPARE(cell(0, "cbprice"), QString("2.2"));                 // the cost comes from the stock row
        QCOMPARE(w->TotalQty, Fixed(4));
        QCOMPARE(w->TotalAmount, Fixed::fromString("12.5"));
        QCOMPARE(w->findChild<QLabel*>("StaticText8")->text(), QString("4"));
        // The stock line follows the last scan: G3, 50 in warehouse 01.
        QCOMPARE(w->Sg2->item(0, 2)->text(), QString("G3"));
        QCOMPARE(w->Sg2->item(0, 12)->text(), QString("50"));
        // A look at the window when asked for (QR_SHOTS names a folder).
        if (const QString dir = qEnvironmentVariable("QR_SHOTS"); !dir.isEmpty()) {
            w->Edt_Card_id->setFocus();
            QTest::keyClicks(w->Edt_Card_id, "V1");
            QTest::keyClick(w->Edt_Card_id, Qt::Key_Return);
            w->grab().save(dir + "/retail_pos.png");
            return;
        }
        // A box barcode of goods already on the bill is refused: the bill is priced in base units.
        scan("6902");
        QVERIFY(answers->texts().contains("该 商品编号-采购单位 已存在,请输入下一条数据"));
        QCOMPARE(lines(), QStringList({"G1×2", "G2×1", "G3×1"}));
        QCOMPARE(w->TotalAmount, Fixed::fromString("12.5"));
    }

    void scansMakeLinesWhenGoodsMayRepeat()
    {
        core::session().Switches.SdfsFlag = "1";
        open();
        for (const char* c : {"6901", "6901", "6901"}) scan(c);
        QCOMPARE(lines(), QStringList({"G1×1", "G1×1", "G1×1"}));
        QCOMPARE(w->TotalAmount, Fixed(9));
    }

    void textThatIsNoBarcode_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("chooser");
        QTest::newRow("part of one name") << "雪" << QStringList{"G2×1"} << "" << false;
        QTest::newRow("part of one code") << "g4" << QStringList{"G4×1"} << "" << false;
        QTest::newRow("nothing") << "xyz" << QStringList{} << "条形码不存在?" << false;
        QTest::newRow("wildcard is text") << "%" << QStringList{} << "条形码不存在?" << false;
        QTest::newRow("several: chooser") << "可" << QStringList{"G3×1"} << "" << true;
        QTest::newRow("empty") << "" << QStringList{} << "条形码等于空,请重新输入！" << false;
    }
    void textThatIsNoBarcode()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, expected);
        QFETCH(QString, message);
        QFETCH(bool, chooser);
        open();
        QString preset;
        answers->dialogs << [&](QDialog* d) {
            if (auto* e = d->findChild<QLineEdit*>("Edt_Matno")) preset = e->text();
            d->findChild<QLineEdit*>("Edit1")->setText("G3");
            d->findChild<QLineEdit*>("Edit4")->setText("个");
            return int(QDialog::Accepted);
        };
        scan(typed);
        QCOMPARE(lines(), expected);
        QCOMPARE(answers->texts(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(answers->dialogs.isEmpty(), chooser);
        if (chooser) QCOMPARE(preset, typed);
    }

    // The goods multi-chooser, reached by its request type, is asked for the operator's goods of
    // the desk's warehouse from the cell's code; its picks fill the lines from the cursor down,
    // each at one piece, and a pick already on the bill stops there with its message.
    void goodsChooserFillsLinesFromTheCursor()
    {
        const auto real = core::providedPicker<core::GoodsMultiPick>();
        auto restore = qScopeGuard([real] { core::providePicker<core::GoodsMultiPick>(real); });
        QList<core::GoodsMultiPick> asked;
        QList<QStringList> picks{{"G3", "G2"}, {"G4", "g1", "G2"}};
        core::providePicker<core::GoodsMultiPick>([&](const core::GoodsMultiPick& r, QWidget*) {
            asked << r;
            const QStringList codes = picks.takeFirst();
            return std::optional<core::Picked>(core::Picked{.code = codes.first(), .codes = codes});
        });
        open();
        scan("6901");
        const auto pickAt = [&](int row) {
            qrtest::doubleClick(w->AdvstGrid1, w->AdvstGrid1->model()->index(row, w->AdvstGrid1->columnOf("matno")));
            qrtest::settle();
        };
        pickAt(1);
        QCOMPARE(lines(), QStringList({"G1×1", "G3×1", "G2×1"}));
        QCOMPARE(cell(1, "almoney"), QString("2.50"));
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].mode, QString("matlb"));
        QCOMPARE(asked[0].storeNo, QString("01"));
        QCOMPARE(asked[0].text, QString());
        QVERIFY(answers->texts().isEmpty());
        // A click on the last line, which holds goods, opens the next one.
        const QModelIndex last = w->AdvstGrid1->model()->index(2, w->AdvstGrid1->columnOf("matno"));
        QTest::mouseClick(w->AdvstGrid1->viewport(), Qt::LeftButton, {}, w->AdvstGrid1->visualRect(last).center());
        qrtest::settle();
        pickAt(3);
        QCOMPARE(asked.size(), 2);
        QCOMPARE(answers->texts(), QStringList{"材料编码\"g1\"与第1行重复"});
        QCOMPARE(lines(), QStringList({"G1×1", "G3×1", "G2×1", "G4×1"}));
        QCOMPARE(w->TotalAmount, Fixed::fromString("17.5"));
    }

    // A code typed into the grid's empty line by keys, faster than the desk answers: the line
    // takes its goods and no chooser opens.
    void codeTypedInTheGridTakesItsGoods()
    {
        const auto real = core::providedPicker<core::GoodsMultiPick>();
        auto restore = qScopeGuard([real] { core::providePicker<core::GoodsMultiPick>(real); });
        int asked = 0;
        core::providePicker<core::GoodsMultiPick>([&](const core::GoodsMultiPick&, QWidget*) {
            ++asked;
            return std::optional<core::Picked>();
        });
        open();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        scan("6901");
        w->AdvstGrid1->setFocus();
        w->AdvstGrid1->setCurrent(1, "matno");
        qrtest::typeAhead(w.get(), "G2\r");
        qrtest::settle();
        QCOMPARE(cell(1, "matno"), QStringLiteral("G2"));
        QCOMPARE(cell(1, "matname"), QStringLiteral("雪碧"));
        QCOMPARE(asked, 0);
        QVERIFY(answers->texts().isEmpty());
    }

    // A code typed into the grid leaves the desk as a scan does: its line made and an empty one
    // after it for the next code. F1 names and changes the line the cashier clicked, and a
    // quantity keeps its third and fourth places (the shop's quantity format).
    void typedCodeLeavesTheDeskAsAScan()
    {
        open();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        auto click = [&](int row, const char* field) {
            const QModelIndex at = w->AdvstGrid1->model()->index(row, w->AdvstGrid1->columnOf(field));
            QTest::mouseClick(w->AdvstGrid1->viewport(), Qt::LeftButton, {}, w->AdvstGrid1->visualRect(at).center());
            qrtest::settle();
        };
        w->AdvstGrid1->setFocus();
        w->AdvstGrid1->setCurrent(0, "matno");
        qrtest::typeAhead(w.get(), "G3\r");
        qrtest::settle();
        if (QLineEdit* open = qrtest::gridEditor(w->AdvstGrid1)) QTest::keyClick(open, Qt::Key_Escape);
        QCOMPARE(cell(0, "matname"), QStringLiteral("可口糖"));
        QCOMPARE(w->AdvstGrid1->lineCount(), 2);
        QVERIFY(cell(1, "matno").isEmpty());

        QString named;
        click(0, "matname");
        answers->dialogs << typedQuantity("3", &named);
        key(Qt::Key_F1);
        QCOMPARE(named, QStringLiteral("G3"));

        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        click(1, "matno");
        w->AdvstGrid1->setFocus();
        w->AdvstGrid1->setCurrent(1, "matno");
        qrtest::typeAhead(w.get(), "G2\r");
        qrtest::settle();
        if (QLineEdit* open = qrtest::gridEditor(w->AdvstGrid1)) QTest::keyClick(open, Qt::Key_Escape);
        QCOMPARE(cell(1, "matname"), QStringLiteral("雪碧"));
        QCOMPARE(w->AdvstGrid1->lineCount(), 3);
        click(1, "matname");
        answers->dialogs << typedQuantity("0.755", &named);
        key(Qt::Key_F1);
        QCOMPARE(named, QStringLiteral("G2"));
        QVERIFY2(answers->texts().isEmpty(), qPrintable(answers->texts().join('|')));
        // 3 × 2.50 and 0.755 × 4.00 = 3.02.
        QCOMPARE(w->TotalQty, Fixed::fromString("3.755"));
        QCOMPARE(w->TotalAmount, Fixed::fromString("10.52"));

        // The same desk after a scan: the line and an empty one after it.
        scan("6901");
        QCOMPARE(w->AdvstGrid1->lineCount(), 4);
        QCOMPARE(cell(2, "matno"), QStringLiteral("G1"));
        QVERIFY(cell(3, "matno").isEmpty());
    }

    // The whole-sale discount takes a decimal comma as its point and refuses a percentage
    // outside 0-100 with a word, the bill unchanged.
    void wholeSaleDiscountAsTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("discount");    // of the line afterwards
        QTest::addColumn<QString>("amount");      // the line's amount for 9.99 at that discount
        QTest::addColumn<QString>("message");
        QTest::newRow("decimal comma") << "92,5" << "92.5" << "9.24" << "";
        QTest::newRow("a point") << "92.5" << "92.5" << "9.24" << "";
        QTest::newRow("whole") << "80" << "80" << "7.99" << "";
        QTest::newRow("above 100") << "925" << "100" << "9.99" << QStringLiteral("折扣必须是0到100之间的数！");
        QTest::newRow("a minus refused, the entry void") << "-5" << "100" << "9.99" << QStringLiteral("不能输入负数！");
        QTest::newRow("full width, as a Chinese input mode types") << QStringLiteral("９２。５") << "92.5" << "9.24" << "";
        QTest::newRow("zero") << "0" << "0" << "0.00" << "";
    }
    void wholeSaleDiscountAsTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QString, discount);
        QFETCH(QString, amount);
        QFETCH(QString, message);
        qrtest::Shop().goods({.matno = "G9", .name = "九九", .unit = "个",
                              .units = {{.unit = "个", .barcode = "6999", .cgprice = Fixed(5),
                                         .xsprice = Fixed::fromString("9.99")}}});
        open();
        scan("6999");
        w->Edt_zdiscount->setFocus();
        w->Edt_zdiscount->selectAll();
        qrtest::typeKeys(w->Edt_zdiscount, typed);
        QTest::keyClick(w->Edt_zdiscount, Qt::Key_Return);
        qrtest::settle();
        QCOMPARE(answers->texts(), message.isEmpty() ? QStringList{} : QStringList{message});
        QCOMPARE(w->TotalAmount, Fixed::fromString(amount));
        QCOMPARE(Fixed::fromString(cell(0, "discount")), Fixed::fromString(discount));
        if (!message.isEmpty()) QCOMPARE(w->Edt_zdiscount->text(), QString("100"));
    }

    // A discount typed and not confirmed is taken when the box is left for a scan, or at F2: the
    // bill is priced and saved at what the box shows.
    void discountTypedThenScannedOrSettled()
    {
        qrtest::Shop().goods({.matno = "G9", .name = "九九", .unit = "个",
                              .units = {{.unit = "个", .barcode = "6999", .cgprice = Fixed(5),
                                         .xsprice = Fixed::fromString("9.99")}}})
            .stock({.store = "01", .matno = "G9", .num = Fixed(100), .price = Fixed(5), .amount = Fixed(500)});
        open();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        scan("6999");
        auto typeDiscount = [&](const QString& typed) {
            w->Edt_zdiscount->setFocus();
            w->Edt_zdiscount->selectAll();
            qrtest::typeKeys(w->Edt_zdiscount, typed);
        };
        typeDiscount("92.5");
        QTest::keyClick(w->Edt_zdiscount, Qt::Key_Return);
        QCOMPARE(cell(0, "discount"), QStringLiteral("92.5"));
        typeDiscount("80");
        scan("6999");
        QCOMPARE(lines(), QStringList{"G9×2"});
        QCOMPARE(Fixed::fromString(cell(0, "discount")), Fixed(80));
        QCOMPARE(w->TotalAmount, Fixed::fromString("15.98"));
        typeDiscount("70");
        QString due;
        answers->dialogs << [&](QDialog* d) {
            due = qobject_cast<TFrmVip_JZ_Zfjs*>(d)->EdtYS->text();
            return payCash()(d);
        };
        QTest::keyClick(w->Edt_zdiscount, Qt::Key_F2);
        qrtest::settle();
        QCOMPARE(due, QStringLiteral("13.99"));
        QCOMPARE(Fixed::fromVariant(db::scalar("select discount from mat_xchudt")), Fixed(70));
        QCOMPARE(Fixed::fromVariant(db::scalar("select hjje from mat_xchumt")), Fixed::fromString("13.99"));
        QVERIFY2(answers->texts().isEmpty(), qPrintable(answers->texts().join('|')));
    }

    void memberCard_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("amount");
        QTest::newRow("by number") << "v1" << "V1" << "张三(金卡)" << "5.4";
        QTest::newRow("by part of the phone") << "45678" << "V1" << "张三(金卡)" << "5.4";
        QTest::newRow("with password, by phone") << "1234555" << "P1" << "王五(金卡)" << "6";
        QTest::newRow("lost card by number") << "L1" << "L1" << "" << "6";
        QTest::newRow("lost card by phone") << "13700000000" << "13700000000" << "" << "6";
    }
    void memberCard()
    {
        QFETCH(QString, typed);
        QFETCH(QString, card);
        QFETCH(QString, shown);
        QFETCH(QString, amount);
        open();
        scan("6901");
        scan("6901");
        w->Edt_Card_id->setFocus();
        QTest::keyClicks(w->Edt_Card_id, typed);
        QTest::keyClick(w->Edt_Card_id, Qt::Key_Return);
        QCOMPARE(w->Edt_Card_id->text(), card);
        QCOMPARE(w->StaticText_cd_name->text(), shown);
        QCOMPARE(w->TotalAmount, Fixed::fromString(amount));
        if (shown.isEmpty()) {
            QCOMPARE(answers->lastText(), QString("卡号 不存在！或已失效！"));
            return;
        }
        // Typing into the card field unloads the card and its discount.
        QTest::keyClick(w->Edt_Card_id, Qt::Key_Backspace);
        QCOMPARE(w->StaticText_cd_name->text(), QString());
        QCOMPARE(w->Edt_zdiscount->text(), QString("100"));
        QCOMPARE(w->TotalAmount, Fixed(6));
    }

    void phoneOfSeveralCardsOpensTheChooser()
    {
        open();
        QString preset;
        answers->dialogs << [&](QDialog* d) {
            if (auto* e = d->findChild<QLineEdit*>("Edt_tel")) preset = e->text();
            d->findChild<QLineEdit*>("Edit1")->setText("P1");
            return int(QDialog::Accepted);
        };
        w->Edt_Card_id->setFocus();
        QTest::keyClicks(w->Edt_Card_id, "1234");
        QTest::keyClick(w->Edt_Card_id, Qt::Key_Return);
        QCOMPARE(preset, QString("1234"));
        QCOMPARE(w->Edt_Card_id->text(), QString("P1"));
        QCOMPARE(w->bill().cdName, QString("王五"));
    }

    void deleteQueuesSavedLinesForTheSave()
    {
        open();
        for (const char* c : {"6901", "6903", "6904"}) scan(c);
        answers->answers << ui::Answer::Ok;
        key(Qt::Key_F3);
        QCOMPARE(count("select count(*) from mat_xchudt"), 3);
        key(Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(w->EditMode, QString("修改"));
        QCOMPARE(lines(), QStringList({"G1×1", "G2×1", "G3×1"}));
        w->AdvstGrid1->setFocus();
        w->AdvstGrid1->setCurrent(1, "matno");
        QTest::keyClick(w->AdvstGrid1, Qt::Key_Delete);
        QCOMPARE(lines(), QStringList({"G1×1", "G3×1"}));
        QCOMPARE(w->TotalAmount, Fixed::fromString("5.5"));
        QCOMPARE(count("select count(*) from mat_xchudt"), 3);      // nothing before the save
        answers->answers << ui::Answer::Ok;
        key(Qt::Key_F3);
        QCOMPARE(count("select count(*) from mat_xchudt"), 2);
        QCOMPARE(count("select count(*) from mat_xchudt where matno = 'G2'"), 0);
        QCOMPARE(count("select count(*) from mat_xchumt"), 1);
        QCOMPARE(Fixed::fromVariant(db::scalar("select hjje from mat_xchumt")), Fixed::fromString("5.5"));
        // Delete on the only line of a new bill empties it.
        scan("6901");
        w->AdvstGrid1->setCurrent(0, "matno");
        QTest::keyClick(w->AdvstGrid1, Qt::Key_Delete);
        QTest::keyClick(w->AdvstGrid1, Qt::Key_Delete);
        QCOMPARE(lines(), QStringList());
        QCOMPARE(w->TotalQty, Fixed());
    }

    void holdAndTakeBackKeepsTheCard()
    {
        open();
        w->Edt_Card_id->setFocus();
        QTest::keyClicks(w->Edt_Card_id, "V1");
        QTest::keyClick(w->Edt_Card_id, Qt::Key_Return);
        scan("6901");
        answers->answers << ui::Answer::Ok;
        key(Qt::Key_F3);
        QCOMPARE(answers->texts(), QStringList{"确定保存？"});
        const QString lsh = db::text(db::scalar("select lsh from mat_xchumt"));
        QVERIFY(!lsh.isEmpty());
        QCOMPARE(w->EditMode, QString("增加"));                       // a new bill began
        QCOMPARE(lines(), QStringList());
        QTreeWidgetItem* node = w->TreeView1->node(lsh);
        QVERIFY(node);
        w->TreeView1->scrollToItem(node);
        QTest::mouseClick(w->TreeView1->viewport(), Qt::LeftButton, {}, w->TreeView1->visualItemRect(node).center());
        qrtest::settle();
        QCOMPARE(w->EditMode, QString("修改"));
        QCOMPARE(w->Edt_lsh->text(), lsh);
        QCOMPARE(lines(), QStringList({"G1×1"}));
        QCOMPARE(w->Edt_Card_id->text(), QString("V1"));
        scan("6901");
        answers->answers << ui::Answer::Ok;
        key(Qt::Key_F3);
        QCOMPARE(count("select count(*) from mat_xchumt"), 1);
        QCOMPARE(db::text(db::scalar("select Card_id || '/' || cd_no from mat_xchumt")), QString("V1/101"));
        QCOMPARE(count("select count(*) from T_Operlog where Oper = '修改' and lsh = :l", {{"l", lsh}}), 1);
        // F3 on an empty bill.
        answers->clear();
        key(Qt::Key_F3);
        QCOMPARE(answers->texts(), QStringList{"无明细，无法保存！"});
    }

    void failedAuditThenSettleAgainMakesOneBill()
    {
        open();
        for (int i = 0; i < 6; ++i) scan("6903");                 // 6 of G2, 5 in stock
        answers->dialogs << payCash();
        key(Qt::Key_F2);
        QCOMPARE(answers->lastText(), QString("库存不足,该单据审核失败"));
        const QString lsh = w->Edt_lsh->text();
        QVERIFY(!lsh.isEmpty());
        QVERIFY(w->TreeView1->currentItem() && w->TreeView1->currentItem()->text(0) == lsh);
        QCOMPARE(count("select count(*) from mat_xchumt"), 1);
        // Again as it stands: still short, still one bill.
        answers->dialogs << payCash();
        key(Qt::Key_F2);
        QCOMPARE(count("select count(*) from mat_xchumt"), 1);
        QCOMPARE(count("select count(*) from mat_xchudt"), 1);
        // One less through F1, then the settlement goes through.
        answers->dialogs << quantity("5");
        w->AdvstGrid1->setCurrent(0, "num");
        key(Qt::Key_F1);
        QCOMPARE(w->TotalAmount, Fixed(20));
        answers->dialogs << payCash();
        key(Qt::Key_F2);
        QCOMPARE(count("select count(*) from mat_xchumt"), 1);
        QCOMPARE(db::text(db::scalar("select flag from mat_xchumt where lsh = :l", {{"l", lsh}})), QString("1"));
        QCOMPARE(Fixed::fromVariant(db::scalar("select num from mat_kc where matno = 'G2'")), Fixed());
        QCOMPARE(Fixed::fromVariant(db::scalar("select xjM from mat_xchumt")), Fixed(20));
        QCOMPARE(w->EditMode, QString("增加"));
        QCOMPARE(w->Edt_lsh->text(), QString());
    }

    // The cashier's path: a scan, the same goods again, other goods, a quantity changed with F1,
    // the card, then F2 with 20.00 in cash. One line per goods comes from the scan rule, the
    // amounts from the bill's totals and the cash part and change from the settlement step
    // both desks share.
    void cashierPathRunsThroughTheSharedRules()
    {
        open();
        scan("6901");
        scan("6901");
        scan("6903");
        QCOMPARE(w->TotalQty, Fixed(3));
        QCOMPARE(w->TotalAmount, Fixed(10));
        answers->dialogs << quantity("3");
        w->AdvstGrid1->setCurrent(0, "num");
        key(Qt::Key_F1);
        QCOMPARE(w->TotalAmount, Fixed(13));
        w->Edt_Card_id->setFocus();
        QTest::keyClicks(w->Edt_Card_id, "V1");
        QTest::keyClick(w->Edt_Card_id, Qt::Key_Return);
        QString due;
        answers->dialogs << [&](QDialog* d) {
            auto* pay = qobject_cast<TFrmVip_JZ_Zfjs*>(d);
            due = pay->EdtYS->text();
            pay->EdtZ_XJ->setText("20");
            pay->Picked = true;
            pay->PrintMark.clear();
            return int(QDialog::Accepted);
        };
        key(Qt::Key_F2);
        // 3 × 3.00 and 1 × 4.00 at the card's 90 %: 8.10 + 3.60.
        QCOMPARE(due, QString("11.70"));
        QCOMPARE(qrtest::rowsText("select Matno, num, zkMoney from mat_xchudt order by ord"),
                 QStringList({"G1|3.00|8.10", "G2|1.00|3.60"}));
        QCOMPARE(qrtest::rowsText("select hjsl, hjje, xjM, zhM, paidM, Card_id from mat_xchumt"),
                 QStringList({"4.00|11.70|20.00|8.30|11.70|V1"}));
        QCOMPARE(db::text(db::scalar("select flag from mat_xchumt")), QString("1"));
    }

    void settlementWithCardTakesTheCardDiscount()
    {
        open();
        scan("6901");
        w->Edt_Card_id->setFocus();
        QTest::keyClicks(w->Edt_Card_id, "V1");
        QTest::keyClick(w->Edt_Card_id, Qt::Key_Return);
        // A discount typed by hand gives way to the card's at settlement.
        w->Edt_zdiscount->setText("50");
        QTest::keyClick(w->Edt_zdiscount, Qt::Key_Return);
        QCOMPARE(w->TotalAmount, Fixed::fromString("1.5"));
        QString due;
        answers->dialogs << [&](QDialog* d) {
            due = qobject_cast<TFrmVip_JZ_Zfjs*>(d)->EdtYS->text();
            return payCash()(d);
        };
        key(Qt::Key_F2);
        QCOMPARE(due, QString("2.70"));
        QCOMPARE(db::text(db::scalar("select Card_id || '/' || flag from mat_xchumt")), QString("V1/1"));
        QCOMPARE(Fixed::fromVariant(db::scalar("select hjje from mat_xchumt")), Fixed::fromString("2.7"));
    }

    // The card the box shows is the card that prices and takes the bill: a number typed and left
    // with Tab (or typed over a card read) is read at F2, F8 or F3 as Enter reads it, or the key
    // is refused aloud and nothing is saved; an emptied box leaves no card and no card price.
    void cardShownIsTheCardUsed_data()
    {
        QTest::addColumn<QString>("before");     // read with Enter first
        QTest::addColumn<QString>("typed");      // then typed and left with Tab; "<" one Backspace
        QTest::addColumn<int>("pressed");
        QTest::addColumn<QString>("stored");     // "card|name|amount"; empty: refused
        QTest::newRow("typed, F2") << "" << "V1" << int(Qt::Key_F2) << QStringLiteral("V1|张三|2.7");
        QTest::newRow("typed, F8") << "" << "V1" << int(Qt::Key_F8) << QStringLiteral("V1|张三|2.7");
        QTest::newRow("typed, F3") << "" << "V1" << int(Qt::Key_F3) << QStringLiteral("V1|张三|2.7");
        QTest::newRow("no such card, F2") << "" << "V9" << int(Qt::Key_F2) << "";
        QTest::newRow("a lost card, F2") << "" << "L1" << int(Qt::Key_F2) << "";
        QTest::newRow("another typed over, F2") << "P1" << "V1" << int(Qt::Key_F2) << QStringLiteral("V1|张三|2.7");
        QTest::newRow("a card typed over one read, F2") << "V1" << "V9" << int(Qt::Key_F2) << "";
        QTest::newRow("emptied, F2") << "V1" << "<<" << int(Qt::Key_F2) << QStringLiteral("||3");
    }
    void cardShownIsTheCardUsed()
    {
        QFETCH(QString, before);
        QFETCH(QString, typed);
        QFETCH(int, pressed);
        QFETCH(QString, stored);
        db::execute("insert into baseCounter_gz(CounterNo, CounterName, Stype) values('K1','挂账客户甲','5')");
        open();
        scan("6901");
        if (!before.isEmpty()) {
            w->Edt_Card_id->setFocus();
            QTest::keyClicks(w->Edt_Card_id, before);
            QTest::keyClick(w->Edt_Card_id, Qt::Key_Return);
        }
        w->Edt_Card_id->setFocus();
        if (typed.startsWith('<')) {
            QTest::keyClick(w->Edt_Card_id, Qt::Key_End);
            for (int i = 0; i < typed.size(); ++i) QTest::keyClick(w->Edt_Card_id, Qt::Key_Backspace);
        } else {
            w->Edt_Card_id->selectAll();
            QTest::keyClicks(w->Edt_Card_id, typed);
        }
        QTest::keyClick(w->Edt_Card_id, Qt::Key_Tab);
        qrtest::settle();
        answers->clear();
        bool asked = false;
        answers->dialogs << [&](QDialog* d) {
            asked = true;
            if (auto* g = qobject_cast<TfrmVip_Jz_Gz*>(d)) {
                g->Edt_gzno->setText("K1");
                g->BBtn_printNOClick();
                return g->Picked ? int(QDialog::Accepted) : int(QDialog::Rejected);
            }
            return payCash()(d);
        };
        if (pressed == Qt::Key_F3) answers->answers << ui::Answer::Ok;
        key(pressed);
        if (stored.isEmpty()) {
            QCOMPARE(answers->texts(), QStringList{"卡号 不存在！或已失效！"});
            QVERIFY(!asked);
            QCOMPARE(count("select count(*) from mat_xchumt"), 0);
            return;
        }
        QCOMPARE(asked, pressed != Qt::Key_F3);
        const QStringList row = qrtest::rowsText("select Card_id, cd_name, hjje from mat_xchumt");
        QCOMPARE(row.size(), 1);
        const QStringList got = row[0].split('|');
        QCOMPARE(QStringList({got.value(0), got.value(1), Fixed::fromString(got.value(2)).format("0.##")}).join('|'),
                 stored);
    }

    void droppingUnsavedLinesAsks()
    {
        open();
        scan("6901");
        answers->answers << ui::Answer::No;
        key(Qt::Key_Escape);
        QVERIFY(w->isVisible());
        QCOMPARE(answers->shown.size(), 1);
        QCOMPARE(answers->shown.first().caption, QString("询问框"));
        answers->answers << ui::Answer::No;
        key(Qt::Key_F5);
        QCOMPARE(lines(), QStringList({"G1×1"}));
        answers->answers << ui::Answer::Yes;
        key(Qt::Key_F5);
        QCOMPARE(lines(), QStringList());
        // Nothing to lose: no question.
        answers->clear();
        key(Qt::Key_F6);
        QVERIFY(!w->isVisible());
        QVERIFY(answers->shown.isEmpty());
    }

    void auditedBillRefusesEntryAndUnAudits()
    {
        open();
        scan("6901");
        answers->dialogs << payCash();
        key(Qt::Key_F2);
        const QString lsh = db::text(db::scalar("select lsh from mat_xchumt"));
        w->LoadBill(lsh);
        w->SetBrowseState();
        w->EditMode = "浏览";
        QVERIFY(w->audited());
        answers->clear();
        scan("6901");
        // The barcode box takes no keys at an audited bill, and says why once for the scan.
        QCOMPARE(answers->texts(), QStringList{QStringLiteral("该单据已经审核, 不能修改")});
        answers->clear();
        key(Qt::Key_F3);
        key(Qt::Key_F2);
        QVERIFY(answers->shown.isEmpty());
        QCOMPARE(lines(), QStringList({"G1×1"}));
        answers->answers << ui::Answer::Yes;
        key(Qt::Key_U, Qt::AltModifier);
        QCOMPARE(db::text(db::scalar("select flag from mat_xchumt")), QString("0"));
        QVERIFY(!w->audited());
        QCOMPARE(Fixed::fromVariant(db::scalar("select num from mat_kc where matno = 'G1'")), Fixed(100));
    }

    // A settlement in a month the warehouse has closed is refused before anything is written:
    // the bill stays on the desk as it was, unsaved and with nothing tendered, and the message
    // says why. Reopened, the same bill settles once.
    void closedMonthKeepsTheBillUnsaved_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("F2") << int(Qt::Key_F2);
        QTest::newRow("F8") << int(Qt::Key_F8);
    }
    void closedMonthKeepsTheBillUnsaved()
    {
        QFETCH(int, key);
        db::execute("insert into Mat_jzmt(lsh, StoreNo, EndDate) values('J1', '01', :e)",
                    {{"e", db::serverNow().date().addDays(1)}});
        qrtest::Shop().onAccountCustomer("K1", "挂账甲");
        open();
        scan("6901");
        scan("6904");
        const auto settle = [&] {
            if (key == Qt::Key_F2) {
                answers->dialogs << [](QDialog* d) {
                    auto* z = qobject_cast<TFrmVip_JZ_Zfjs*>(d);
                    z->EdtZ_XJ->setText("10");
                    z->Picked = true;
                    return int(QDialog::Accepted);
                };
            } else {
                answers->dialogs << [](QDialog* d) {
                    auto* g = qobject_cast<TfrmVip_Jz_Gz*>(d);
                    g->Edt_gzno->setText("K1");
                    g->BBtn_printNOClick();
                    return g->Picked ? int(QDialog::Accepted) : int(QDialog::Rejected);
                };
            }
            this->key(key);
        };
        settle();
        QCOMPARE(answers->texts(), QStringList{"该时间段仓库已经结转,需反结转！"});
        QCOMPARE(count("select count(*) from mat_xchumt"), 0);
        QCOMPARE(lines(), QStringList({"G1×1", "G3×1"}));
        QCOMPARE(w->bill().tenders.cash, Fixed());
        QCOMPARE(w->EditMode, QString("增加"));
        QVERIFY(w->Edt_lsh->text().isEmpty());
        QCOMPARE(Fixed::fromVariant(db::scalar("select num from mat_kc where matno = 'G1'")), Fixed(100));

        db::execute("delete from Mat_jzmt");
        answers->clear();
        answers->dialogs.clear();
        settle();
        QCOMPARE(count("select count(*) from mat_xchumt where flag = '1'"), 1);
        QCOMPARE(Fixed::fromVariant(db::scalar("select hjje from mat_xchumt")), Fixed::fromString("5.5"));
        QCOMPARE(Fixed::fromVariant(db::scalar("select num from mat_kc where matno = 'G1'")), Fixed(99));
    }

    // A cashier granted only some goods categories: goods outside them, found by a scan, by a
    // code or picked in the chooser of several matches, add no line and say why, as an unknown
    // code does; goods within them are sold.
    void scanOutsideTheCategoriesSaysWhy_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("picked");     // in the chooser of several matches
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("said");
        const QString outside = QStringLiteral("商品\"G3\"不在您可以操作的商品类别内,不能销售！");
        QTest::newRow("scan outside") << "6904" << "" << QStringList{} << outside;
        QTest::newRow("code outside") << "G3" << "" << QStringList{} << outside;
        QTest::newRow("picked outside") << QStringLiteral("可") << "G3" << QStringList{} << outside;
        QTest::newRow("scan within") << "6901" << "" << QStringList{"G1×1"} << "";
        QTest::newRow("picked within") << QStringLiteral("可") << "G1" << QStringList{"G1×1"} << "";
    }
    void scanOutsideTheCategoriesSaysWhy()
    {
        QFETCH(QString, typed);
        QFETCH(QString, picked);
        QFETCH(QStringList, expected);
        QFETCH(QString, said);
        openAsCashierWithoutG3();
        qrtest::settle();
        answers->clear();
        if (!picked.isEmpty())
            answers->dialogs << [picked](QDialog* d) {
                d->findChild<QLineEdit*>("Edit1")->setText(picked);
                return int(QDialog::Accepted);
            };
        scan(typed);
        QCOMPARE(answers->texts(), said.isEmpty() ? QStringList{} : QStringList{said});
        QVERIFY(answers->dialogs.isEmpty());
        QCOMPARE(lines(), expected);
        QVERIFY(w->EdtBarcode->text().isEmpty());
    }

    // The same goods typed into the grid's code cell, over an empty line or over a line's goods:
    // refused with the same words, the cell keeping what it held and no line changed. A code
    // of no goods says so as well; a code within the categories is taken.
    void codeCellOutsideTheCategoriesRefused_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("said");
        const QString outside = QStringLiteral("商品\"G3\"不在您可以操作的商品类别内,不能销售！");
        QTest::newRow("outside, empty line") << 1 << "G3" << QStringList{"G1×1"} << outside;
        QTest::newRow("outside, over goods") << 0 << "G3" << QStringList{"G1×1"} << outside;
        QTest::newRow("outside by barcode") << 1 << "6904" << QStringList{"G1×1"} << outside;
        // A code of no goods stays in the cell without a word: a part of a code, which the next
        // Enter hands to the chooser.
        QTest::newRow("no goods, empty line") << 1 << "ZZ9" << QStringList{"G1×1", "ZZ9×"} << "";
        QTest::newRow("within") << 1 << "G2" << QStringList{"G1×1", "G2×0"} << "";
    }
    void codeCellOutsideTheCategoriesRefused()
    {
        QFETCH(int, row);
        QFETCH(QString, typed);
        QFETCH(QStringList, expected);
        QFETCH(QString, said);
        openAsCashierWithoutG3();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        scan("6901");
        const QString name = cell(0, "matname");
        answers->clear();
        w->AdvstGrid1->setFocus();
        w->AdvstGrid1->setCurrent(row, "matno");
        qrtest::typeAhead(w.get(), typed + "\r");
        qrtest::settle();
        if (QLineEdit* open = qrtest::gridEditor(w->AdvstGrid1)) QTest::keyClick(open, Qt::Key_Escape);
        QCOMPARE(answers->texts(), said.isEmpty() ? QStringList{} : QStringList{said});
        QCOMPARE(lines(), expected);
        QCOMPARE(cell(0, "matname"), name);
        if (!said.isEmpty()) QVERIFY(cell(1, "matno").isEmpty());
        QCOMPARE(w->TotalAmount, Fixed(3));
    }

    void unAuditNeedsTheRight()
    {
        db::execute("insert into dict_employee(Emp_Code, Emp_Name) values('E1','收银员')");
        qrtest::loginAs("E1");
        // The menu right to the window is not what is tested here: the window is made directly.
        w = std::make_unique<TfrmMat_XchuPos>();
        w->show();
        qrtest::settle();
        key(Qt::Key_U, Qt::AltModifier);
        QCOMPARE(answers->lastText(), QString("您不具备\"反审核\"权限!！"));
    }

    void topStripDay()
    {
        QCOMPARE(pos::widgets::operatorAndDay("张三", QDate(2026, 12, 13)), QString("张三 2026年12月13日 星期日 "));
        QCOMPARE(pos::widgets::operatorAndDay("张三", QDate(2026, 12, 12)), QString("张三 2026年12月12日 星期六 "));
    }
};

QR_TEST_MAIN(TestRetailPos)
#include "tst_retailpos.moc"
