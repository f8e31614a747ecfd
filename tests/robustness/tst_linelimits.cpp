#include "../common/TestHarness.h"
#include "../common/Shop.h"
#include "../common/WindowDriver.h"
#include "tests/pos/DeskDriver.h"
#include "basedata/UfrmBaseSetMealMb.h"
#include "core/Session.h"
#include "core/WindowRegistry.h"
#include "families/goodsdoc/GoodsDocForm.h"
#include "families/record/PartyChildGrids.h"
#include "families/record/PartyRecordForm.h"
#include "platform/ui/LineGrid.h"
#include "pos/CheckoutBill.h"
#include "pos/RetailBill.h"
#include "pos/UfrmVip_Jz_xgNum.h"
#include "db/schema/MenuTable.h"
#include <QLineEdit>

// Every road a figure takes into a line refuses one its columns cannot keep, aloud and with the
// line as it was, and takes one they can exactly: a quantity typed into a cell or through F1, a
// typed 金额 (the price then follows), at both desks, in the goods documents and in the two
// set-meal grids. The columns keep fourteen whole places; on SQLite only what its REAL gives back.
namespace {

enum class Road {
    DocCell, DocF1, StocktakeF1, DocAmount,
    RetailCell, RetailF1, RetailAmount,
    CheckoutCell,
    TemplateCell, TemplateAmount,
    MemberCell, MemberAmount
};

bool typesAmount(Road r)
{
    return r == Road::DocAmount || r == Road::RetailAmount || r == Road::TemplateAmount || r == Road::MemberAmount;
}

// The line before the figure: 100.00 a piece, 1 piece (a quantity typed over it) or 1234567890
// pieces (an amount typed over it). Figures carry a point: bare digits of a barcode's length are
// refused as a scan.
const QString kPieces = QStringLiteral("1234567890.0");

// G9 at 100.00 (purchase and sale), 100 in stock at 100.00; site S01 sells X09 at 99999999.99
// (the checkout desk counts whole pieces, and a count of 8 to 14 digits is refused as a scan);
// member M1's set meal holds one G9 line.
void seed()
{
    qrtest::Shop()
        .site({.code = "S01", .name = "一店", .storeNo = "01", .mark = 0})
        .store("01", "总仓")
        .goods({.matno = "G9", .name = "大米", .unit = "袋",
                .units = {{.unit = "袋", .barcode = "6909", .cgprice = Fixed(100), .xsprice = Fixed(100)}}})
        .stock({.store = "01", .matno = "G9", .num = Fixed(100), .price = Fixed(100), .amount = Fixed(10000)});
    db::execute("insert into basecounter_xm(counterno, XM_no, XM_name, dj, istj, sort, flag) "
                "values('S01','X09','包场',99999999.99,0,1,1)");
    // For the bills whose totals leave the columns: goods at 60 and 10 trillion, items at 1.00,
    // 10 000.00 and 60 trillion.
    qrtest::Shop()
        .goods({.matno = "G8", .name = "金条", .unit = "箱",
                .units = {{.unit = "箱", .barcode = "6908", .cgprice = Fixed(1), .xsprice = Fixed::fromString("60000000000000")}}})
        .goods({.matno = "G7", .name = "银条", .unit = "箱",
                .units = {{.unit = "箱", .barcode = "6907", .cgprice = Fixed(1), .xsprice = Fixed::fromString("10000000000000")}}});
    for (const auto& [code, name, price, sort] : {std::tuple{"X07", "存包", "1", 2}, std::tuple{"X06", "布置", "10000", 3},
                                                   std::tuple{"X05", "整场", "60000000000000", 4}})
        db::execute("insert into basecounter_xm(counterno, XM_no, XM_name, dj, istj, sort, flag) "
                    "values('S01', :c, :n, :p, 0, :s, 1)",
                    {{"c", code}, {"n", name}, {"p", QVariant::fromValue(Fixed::fromString(price))}, {"s", sort}});
    db::execute("insert into baseSupplier(SupplierNo, SupplierName, static) values('P1','甲商行','0')");
    db::execute("insert into basequyu(CodeNo, CodeName, ParentID) values('01', '城区', '')");
    db::execute("insert into basecounterlb(lb, lbname, ParentID) values('L1', '家庭', '')");
    db::execute("insert into baseCounterLevel(lev, levName) values('V1', '金卡')");
    db::execute("insert into BaseCounter(CounterNo, CounterName, Quyu, Lb, D_Level, Stype, BDate, Edate) "
                "values('M1', '老王', '01', 'L1', 'V1', '4', '2024-01-01', '2099-12-31')");
    db::execute("insert into basecounter_SetMeal(counterno, matno, matname, zunit, unit, hsl, price, discount, num, "
                "hsnum, zkmoney, almoney, flag) values('M1', 'G9', '大米', '袋', '袋', 1, 100, 100, 1, 1, 100, 100, 0)");
}

// The figures of a line as the window holds them: quantity, price and amount.
struct Figures {
    Fixed num, price, amount;
    bool operator==(const Figures&) const = default;
};
char* toString(const Figures& f)
{
    return qstrdup(qPrintable(QStringLiteral("%1 × %2 = %3").arg(f.num.toString(4), f.price.toString(4), f.amount.toString(4))));
}

// A window on one road: the line made ready, the figure typed, the line read back.
struct LineRoad {
    std::function<void()> ready;
    std::function<void(const QString&)> type;
    std::function<Figures()> line;
    std::function<void()> close;
};

Fixed cellNumber(LineGrid* g, const QString& field)
{
    if (const auto v = g->value(0, field)) return *v;
    return Fixed::fromString(g->text(0, field));
}

// A grid's first line typed into as a clerk types: the cell's editor, the keys, Enter.
void typeIn(LineGrid* g, const QString& field, const QString& text)
{
    qrtest::typeDocCell(g, 0, field, text);
}

// A cell of the retail desk typed into: the editor opened on the cell, the keys, Enter. An
// editor the commit opened on the next cell stays (Esc there would close the desk); the next
// cell made current commits it unchanged.
void typeRetailCell(LineGrid* g, int row, const QString& field, const QString& text)
{
    g->setFocus();
    g->setCurrent(row, field);
    g->edit(g->currentIndex());
    QLineEdit* e = qrtest::gridEditor(g);
    QVERIFY2(e, qPrintable("no editor in " + field));
    e->selectAll();
    qrtest::typeKeys(e, text);
    QTest::keyClick(e, Qt::Key_Return);
    qrtest::settle();
}

// A count typed at the checkout desk: the first key opens the cell (F2 settles the bill there).
void typeCheckoutCount(LineGrid* g, int row, const QString& figure)
{
    if (QLineEdit* open = qrtest::gridEditor(g)) QTest::keyClick(open, Qt::Key_Escape);
    g->setFocus();
    g->setCurrent(row, "num");
    QTest::keyClick(g, figure.at(0).toLatin1());
    QLineEdit* e = qrtest::gridEditor(g);
    QVERIFY(e);
    qrtest::typeKeys(e, figure.mid(1));
    QTest::keyClick(e, Qt::Key_Return);
    qrtest::settle();
}

// A desk's lines as the grid shows them: code, count, price and amount of each line with goods.
QStringList shownLines(LineGrid* g, const QStringList& fields)
{
    QStringList out;
    for (int r = 0; r < g->lineCount(); ++r) {
        if (g->text(r, fields[0]).isEmpty()) continue;
        QStringList cells;
        for (const QString& f : fields) cells << g->text(r, f);
        out << cells.join(' ');
    }
    return out;
}

}

Q_DECLARE_METATYPE(Road)

class TestLineLimits : public QObject {
    Q_OBJECT
    qrtest::ScriptedAnswerer* answers = nullptr;
    std::unique_ptr<QWidget> window;

    // F1's dialog at the retail desk, typed into.
    static std::function<int(QDialog*)> deskQuantity(const QString& keys)
    {
        return [keys](QDialog* d) {
            auto* q = qobject_cast<TfrmVip_Jz_xgNum*>(d);
            if (!q) return int(QDialog::Rejected);
            q->show();
            q->Edt_Num->setFocus();
            q->Edt_Num->selectAll();
            qrtest::typeKeys(q->Edt_Num, keys);
            QTest::keyClick(q->Edt_Num, Qt::Key_Return);
            return q->Picked ? int(QDialog::Accepted) : int(QDialog::Rejected);
        };
    }

    template <class W>
    W* open(const QString& className)
    {
        window.reset(core::createWindow(className));
        auto* w = qobject_cast<W*>(window.get());
        if (!w) return nullptr;
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(1300, 720);
        w->show();
        qrtest::settle();
        return w;
    }

    // A goods document (the receipt, or the stocktake) with one G9 line.
    LineRoad document(Road r)
    {
        const bool stocktake = r == Road::StocktakeF1;
        const menu::MenuEntry* e = stocktake ? menu::resolveMenu(QStringLiteral("商品盘点单"), QStringLiteral("商品管理")) : nullptr;
        auto* w = open<GoodsDocForm>(stocktake ? QString::fromLatin1(e ? e->className : "") : QStringLiteral("TfrmMat_RK"));
        if (!w) return {};
        LineGrid* g = w->AdvstGrid1;
        const auto head = [w](const QString& column, const QString& text) {
            if (QLineEdit* b = w->codeEdit(column)) qrtest::retype(b, text);
        };
        LineRoad out;
        out.ready = [=] {
            if (!stocktake) head("sup_no", "P1");
            head("storeno", "01");
            typeIn(g, "Matno", "G9");
            typeIn(g, "num", typesAmount(r) ? kPieces : QStringLiteral("1"));
        };
        out.type = [=, this](const QString& figure) {
            if (r == Road::DocAmount) return typeIn(g, "almoney", figure);
            if (r == Road::DocCell) return typeIn(g, "num", figure);
            answers->inputs << std::optional<QString>(figure);
            g->setFocus();
            g->setCurrent(0, "num");
            QTest::keyClick(g, Qt::Key_F1);
            qrtest::settle();
            // F1's own box is no message.
            answers->shown.removeIf([](const ui::Shown& m) { return m.caption == QStringLiteral("修改数量"); });
        };
        out.line = [w] {
            const goodsdoc::GoodsLine& l = w->document().lines.at(0);
            return Figures{l.num, l.price, l.almoney()};
        };
        out.close = [w, r, this] {
            // What the window holds is what is stored, on either engine.
            answers->clear();
            qrtest::clickTool(w, "SpeedButtonSave");
            QVERIFY2(answers->shown.isEmpty(), qPrintable(answers->texts().join('|')));
            const goodsdoc::GoodsLine& l = w->document().lines.at(0);
            const QString table = r == Road::StocktakeF1 ? "Mat_PDdt" : "Mat_RKdt";
            const QSqlRecord row = db::records("select num, price, almoney from " + table).value(0);
            QCOMPARE((Figures{Fixed::fromVariant(row.value(0)), Fixed::fromVariant(row.value(1)),
                              Fixed::fromVariant(row.value(2))}),
                     (Figures{l.num, l.price, l.almoney()}));
        };
        return out;
    }

    LineRoad retailDesk(Road r)
    {
        auto* w = open<TfrmMat_XchuPos>("TfrmMat_XchuPos");
        if (!w) return {};
        LineGrid* g = w->AdvstGrid1;
        LineRoad out;
        out.ready = [=] {
            qrtest::retype(w->EdtBarcode, "6909");
            QTest::keyClick(w->EdtBarcode, Qt::Key_Return);
            qrtest::settle();
            if (typesAmount(r)) typeRetailCell(g, 0, "num", kPieces);
        };
        out.type = [=, this](const QString& figure) {
            if (r == Road::RetailCell) return typeRetailCell(g, 0, "num", figure);
            if (r == Road::RetailAmount) return typeRetailCell(g, 0, "almoney", figure);
            answers->dialogs << deskQuantity(figure);
            g->setCurrent(0, "matname");
            QTest::keyClick(w->EdtBarcode, Qt::Key_F1);
            qrtest::settle();
        };
        out.line = [g] { return Figures{cellNumber(g, "num"), cellNumber(g, "price"), cellNumber(g, "almoney")}; };
        return out;
    }

    LineRoad checkoutDesk()
    {
        // The desk sells at the site of its cashier.
        db::execute("insert into dict_employee(Emp_code, Emp_name) values('C1','收银员')");
        db::execute("insert into Oper_Counter(Emp_Code, CounterNO) values('C1','S01')");
        db::execute("insert into Operator(syscode, Emp_Code, SN) select '1', 'C1', SN from Modules "
                    "where Frm_ID = 'TfrmVip_jzPos'");
        qrtest::loginAs("C1", QStringLiteral("收银员"));
        auto* w = open<TfrmVip_jzPos>("TfrmVip_jzPos");
        if (!w) return {};
        LineGrid* g = w->AdvstGrid1;
        LineRoad out;
        out.ready = [w] { qrtest::clickTile(w, "X09"); };
        out.type = [g](const QString& figure) { typeCheckoutCount(g, 0, figure); };
        out.line = [g] { return Figures{cellNumber(g, "num"), cellNumber(g, "dj"), cellNumber(g, "alMoney")}; };
        return out;
    }

    LineRoad setMealTemplate(Road r)
    {
        auto* w = open<TfrmBaseSetMealMb>("TfrmBaseSetMealMb");
        if (!w) return {};
        LineGrid* g = w->AdvstGrid1;
        LineRoad out;
        out.ready = [=] {
            qrtest::clickTool(w, "SpeedButtonAdd");
            qrtest::typeCell(g, 0, "matno", "G9");
            qrtest::typeCell(g, 0, "num", typesAmount(r) ? kPieces : QStringLiteral("1"));
        };
        out.type = [=](const QString& figure) {
            qrtest::typeCell(g, 0, r == Road::TemplateAmount ? "almoney" : "num", figure);
        };
        out.line = [g] { return Figures{cellNumber(g, "num"), cellNumber(g, "price"), cellNumber(g, "almoney")}; };
        return out;
    }

    // Every member window hides its page control: no one types into a member's set meal, whose
    // lines come from the database or a template. The grid is given the figure as the program's
    // own roads give it, and its check must hold as a typed one does.
    LineRoad memberSetMeal(Road r)
    {
        auto* w = open<TPartyRecordForm>("TfrmBaseCustomer");
        if (!w) return {};
        LineGrid* g = w->PageControl1->AdvGrid_setMeal;
        const auto give = [g](const QString& field, const QString& figure) {
            g->setText(0, field, figure);
            qrtest::settle();
        };
        LineRoad out;
        out.ready = [=] {
            w->ShowMember(db::scalar("select ord from BaseCounter where CounterNo = 'M1'"));
            qrtest::clickTool(w, "SpeedButtonEdit");
            if (typesAmount(r)) give("num", kPieces);
        };
        out.type = [=](const QString& figure) { give(r == Road::MemberAmount ? "almoney" : "num", figure); };
        out.line = [g] { return Figures{cellNumber(g, "num"), cellNumber(g, "price"), cellNumber(g, "almoney")}; };
        out.close = [w, g, this] {
            // What the grid holds is what is stored, and the member's total with it.
            answers->clear();
            qrtest::clickTool(w, "SpeedButtonSave");
            QCOMPARE(answers->texts(), QStringList{QStringLiteral("修改成功")});
            const QSqlRecord row = db::records("select num, price, almoney from basecounter_SetMeal").value(0);
            const Figures held{cellNumber(g, "num"), cellNumber(g, "price"), cellNumber(g, "almoney")};
            QCOMPARE((Figures{Fixed::fromVariant(row.value(0)), Fixed::fromVariant(row.value(1)),
                              Fixed::fromVariant(row.value(2))}),
                     held);
            QCOMPARE(Fixed::fromVariant(db::scalar("select setMealHjje from BaseCounter where CounterNo = 'M1'")),
                     held.amount);
        };
        return out;
    }

    LineRoad roadOf(Road r)
    {
        switch (r) {
        case Road::DocCell: case Road::DocF1: case Road::StocktakeF1: case Road::DocAmount: return document(r);
        case Road::RetailCell: case Road::RetailF1: case Road::RetailAmount: return retailDesk(r);
        case Road::CheckoutCell: return checkoutDesk();
        case Road::TemplateCell: case Road::TemplateAmount: return setMealTemplate(r);
        case Road::MemberCell: case Road::MemberAmount: return memberSetMeal(r);
        }
        return {};
    }

private slots:
    void init()
    {
        qrtest::freshDatabaseAsAdmin();
        core::applyStartupSettings();
        seed();
        answers = new qrtest::ScriptedAnswerer;
    }
    void cleanup()
    {
        window.reset();
        delete answers;
        answers = nullptr;
    }

    // Road × {just inside the column, just beyond, far beyond, with four places}. A quantity
    // over 100.00 a piece; an amount over 1234567890 pieces, whose price is then the exact
    // quotient to four places (81000 for 99999999090000.00, where the amount times 100 once
    // wrapped past 64 bits). An amount just inside is one whose price is exact: 99999999999000.00
    // gives 81000.0007, whose gross over the count, 99999999954197.52, no engine reads back exactly.
    void everyRoadKeepsToTheColumns_data()
    {
        QTest::addColumn<Road>("road");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("num");       // the line afterwards; empty: refused, unchanged
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("readBack");     // false: no double gives it back
        const std::pair<Road, const char*> roads[] = {
            {Road::DocCell, "商品入库单 数量"},       {Road::DocF1, "商品入库单 F1"},
            {Road::StocktakeF1, "商品盘点单 F1"},     {Road::DocAmount, "商品入库单 金额"},
            {Road::RetailCell, "Pos零售 数量"},       {Road::RetailF1, "Pos零售 F1"},
            {Road::RetailAmount, "Pos零售 金额"},     {Road::CheckoutCell, "Pos收银 数量"},
            {Road::TemplateCell, "套餐组模板 数量"},  {Road::TemplateAmount, "套餐组模板 金额"},
            {Road::MemberCell, "客户套餐 数量"},      {Road::MemberAmount, "客户套餐 金额"}};
        for (const auto& [road, name] : roads) {
            const auto row = [&, road = road, name = name](const char* figure, const QString& typed, const QString& num,
                                                           const QString& price, const QString& amount, bool real) {
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QString::fromUtf8(name), figure)))
                    << road << typed << (real ? num : QString()) << price << amount << real;
            };
            if (road == Road::CheckoutCell) {
                // Whole pieces of an item's own price: no fourth place to type.
                row("just inside", "1000000", "1000000", "99999999.99", "99999999990000", true);
                row("just beyond", "1000001", "", "", "", true);
                row("far beyond", "9999999", "", "", "", true);
            } else if (typesAmount(road)) {
                // The price it gives is exact, and so is the gross (price × count) it leaves.
                row("just inside", "99999999090000.00", kPieces, "81000", "99999999090000", true);
                // 81000.0007 a piece: the gross it leaves, 99999999954197.52, reads back as …197.5156.
                row("price not exact", "99999999999000.00", "", "", "", true);
                row("just beyond", "100000000000000", "", "", "", true);
                row("far beyond", "99999999999999999", "", "", "", true);
                row("four places", "12345678901234.5678", kPieces, "10000", "12345678901234.57", false);
            } else {
                row("just inside", "999999999999.99", "999999999999.99", "100", "99999999999999", true);
                row("just beyond", "1000000000000.0", "", "", "", true);
                row("far beyond", "9999999999999.5", "", "", "", true);
                row("four places", "999999999999.9999", "999999999999.9999", "100", "99999999999999.99", false);
            }
        }
    }
    void everyRoadKeepsToTheColumns()
    {
        QFETCH(Road, road);
        QFETCH(QString, typed);
        QFETCH(QString, num);
        QFETCH(QString, price);
        QFETCH(QString, amount);
        LineRoad x = roadOf(road);
        QVERIFY2(x.ready, "the window did not open");
        x.ready();
        QVERIFY2(answers->shown.isEmpty(), qPrintable(answers->texts().join('|')));
        const Figures before = x.line();
        x.type(typed);
        if (num.isEmpty()) {
            QCOMPARE(answers->texts().size(), 1);
            // Too large for its column, quoting what was typed.
            const QString said = answers->lastText();
            QVERIFY2(said.startsWith("\"" + typed.left(typed.indexOf('.') < 0 ? typed.size() : typed.indexOf('.') + 3)), qPrintable(said));
            QVERIFY2(said.contains(QStringLiteral("数值超出范围")), qPrintable(said));
            QCOMPARE(x.line(), before);
            return;
        }
        QVERIFY2(answers->shown.isEmpty(), qPrintable(answers->texts().join('|')));
        QCOMPARE(x.line(), (Figures{Fixed::fromString(num), Fixed::fromString(price), Fixed::fromString(amount)}));
        if (x.close) x.close();
    }

    // A bill at either desk whose lines each fit but whose totals (stored in its header) would
    // not: the step that makes them overflow, a count or amount typed, a scan, a tile or the
    // discount taken off, is refused aloud and the bill stays as it was; one just inside is taken.
    // Steps: "scan CODE", "code ROW CODE" (typed into the line's code cell), "num ROW FIGURE", "amount ROW FIGURE", "tile CODE", "zk PERCENT" (打折
    // ticked at it), "unzk", "pct PERCENT" (typed while ticked); the last one is judged.
    void billTotalsKeepToTheColumns_data()
    {
        QTest::addColumn<bool>("checkout");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("refusal");   // empty: taken
        QTest::addColumn<QString>("total");     // the sum of the amounts shown afterwards
        const QString full = pos::kBillFull;
        const auto cell = [](const char* figure) { return ui::tooLargeForColumn(QString::fromLatin1(figure)); };
        QTest::newRow("Pos零售 数量, second line, just inside")
            << false << QStringList{"scan 6908", "scan 6909", "num 1 399999999999.0"} << QString() << "99999999999900";
        QTest::newRow("Pos零售 数量, second line, just beyond")
            << false << QStringList{"scan 6908", "scan 6909", "num 1 400000000000.0"} << cell("400000000000.0")
            << "60000000000100";
        QTest::newRow("Pos零售 金额, second line, just beyond")
            << false << QStringList{"scan 6908", "scan 6909", "amount 1 40000000000000.00"}
            << cell("40000000000000.00") << "60000000000100";
        QTest::newRow("Pos零售 scan, new line, inside")
            << false << QStringList{"scan 6908", "num 0 1.5", "scan 6909"} << QString() << "90000000000100";
        QTest::newRow("Pos零售 scan, new line, just beyond")
            << false << QStringList{"scan 6908", "num 0 1.5", "scan 6907"} << full << "90000000000000";
        QTest::newRow("Pos零售 code typed over a count")
            << false << QStringList{"num 0 2.0", "code 0 G8"} << full << "0";
        QTest::newRow("Pos零售 code typed over a count, inside")
            << false << QStringList{"num 0 1.5", "code 0 G8"} << QString() << "90000000000000";
        QTest::newRow("Pos收银 数量, second line, just inside")
            << true << QStringList{"tile X09", "num 0 1000000", "tile X07", "num 1 9999"} << QString()
            << "99999999999999";
        QTest::newRow("Pos收银 数量, second line, just beyond")
            << true << QStringList{"tile X09", "num 0 1000000", "tile X07", "num 1 10000"} << cell("10000")
            << "99999999990001";
        QTest::newRow("Pos收银 tile, new line")
            << true << QStringList{"tile X09", "num 0 1000000", "tile X06"} << full << "99999999990000";
        QTest::newRow("Pos收银 tile, one more on its line")
            << true << QStringList{"tile X09", "num 0 1000000", "tile X09"} << full << "99999999990000";
        QTest::newRow("Pos收银 打折 taken off")
            << true << QStringList{"zk 50", "tile X05", "num 0 3", "unzk"} << full << "90000000000000";
        QTest::newRow("Pos收银 打折 raised to 100")
            << true << QStringList{"zk 50", "tile X05", "num 0 3", "pct 100"} << full << "90000000000000";
    }
    void billTotalsKeepToTheColumns()
    {
        QFETCH(bool, checkout);
        QFETCH(QStringList, steps);
        QFETCH(QString, refusal);
        QFETCH(QString, total);
        roadOf(checkout ? Road::CheckoutCell : Road::RetailCell);
        auto* retail = qobject_cast<TfrmMat_XchuPos*>(window.get());
        auto* desk = qobject_cast<TfrmVip_jzPos*>(window.get());
        QVERIFY2(retail || desk, "the desk did not open");
        LineGrid* g = retail ? retail->AdvstGrid1 : desk->AdvstGrid1;
        const QStringList fields = retail ? QStringList{"matno", "num", "price", "almoney"}
                                          : QStringList{"XM_name", "num", "dj", "alMoney"};
        const auto run = [&](const QString& step) {
            const QStringList p = step.split(' ');
            if (p[0] == "scan") {
                qrtest::retype(retail->EdtBarcode, p[1]);
                QTest::keyClick(retail->EdtBarcode, Qt::Key_Return);
                qrtest::settle();
            } else if (p[0] == "tile") {
                qrtest::clickTile(desk, p[1]);     // asked whether to add one more: yes
            } else if (p[0] == "num" && desk) {
                typeCheckoutCount(g, p[1].toInt(), p[2]);
            } else if (p[0] == "code") {
                typeRetailCell(g, p[1].toInt(), "matno", p[2]);
            } else if (p[0] == "num" || p[0] == "amount") {
                typeRetailCell(g, p[1].toInt(), p[0] == "num" ? "num" : "almoney", p[2]);
            } else if (p[0] == "zk") {
                qrtest::retype(desk->Edt_zdiscount, p[1]);
                QTest::keyClick(desk->Edt_zdiscount, Qt::Key_Return);
                QTest::mouseClick(desk->ckb_zk, Qt::LeftButton);
                qrtest::settle();
            } else if (p[0] == "unzk") {
                QTest::mouseClick(desk->ckb_zk, Qt::LeftButton);
                qrtest::settle();
            } else if (p[0] == "pct") {
                qrtest::retype(desk->Edt_zdiscount, p[1]);
                QTest::keyClick(desk->Edt_zdiscount, Qt::Key_Return);
                qrtest::settle();
            }
        };
        for (const QString& step : steps.mid(0, steps.size() - 1)) run(step);
        answers->shown.removeIf([](const ui::Shown& m) { return m.buttons == ui::Buttons::YesNo; });
        QVERIFY2(answers->shown.isEmpty(), qPrintable(answers->texts().join('|')));
        const QStringList before = shownLines(g, fields);
        run(steps.last());
        answers->shown.removeIf([](const ui::Shown& m) { return m.buttons == ui::Buttons::YesNo; });
        if (refusal.isEmpty()) {
            QVERIFY2(answers->shown.isEmpty(), qPrintable(answers->texts().join('|')));
        } else {
            QCOMPARE(answers->texts(), QStringList{refusal});
            QCOMPARE(shownLines(g, fields), before);
        }
        // A discount refused leaves 打折 and its percentage as the lines are priced.
        if (desk && steps.first() == "zk 50") {
            QVERIFY(desk->ckb_zk->isChecked());
            QCOMPARE(desk->Edt_zdiscount->text(), QStringLiteral("50"));
        }
        Fixed sum;
        for (int r = 0; r < g->lineCount(); ++r) sum += g->number(r, fields.last());
        QCOMPARE(sum, Fixed::fromString(total));
        QVERIFY(window->isVisible());
    }

    // The check before a bill is held or settled names the line whose sum leaves the header's
    // columns, at both desks: the roads above refuse it sooner, this is what stands behind them.
    void settlementNamesTheLineBeyond()
    {
        pos::Bill retail{.orderdate = QDate(2026, 12, 15), .storeNo = "01", .storeName = "总仓", .custNo = "S01",
                         .custName = "一店"};
        for (const char* price : {"60000000000000", "30000000000000", "20000000000000"})
            retail.lines << pos::BillLine{.matno = "G8", .matname = "金条", .zunit = "箱", .unit = "箱",
                                          .price = Fixed::fromString(price), .num = Fixed(1)};
        const auto r = pos::checkBill(retail);
        QVERIFY(r);
        QCOMPARE(r->message, QStringLiteral("第3行数值超出范围,不能保存!"));
        QCOMPARE(r->row, 2);
        retail.lines.removeLast();
        QVERIFY(!pos::checkBill(retail));

        pos::checkout::Bill desk{.counterNo = "S01", .counterName = "一店"};
        desk.lines << pos::checkout::Line{.xmNo = "X05", .xmName = "整场", .dj = Fixed::fromString("60000000000000")}
                   << pos::checkout::Line{.xmNo = "X09", .xmName = "包场", .dj = Fixed::fromString("99999999.99"),
                                          .num = Fixed(400001)};
        const auto c = pos::checkout::checkBill(desk);
        QVERIFY(c);
        QCOMPARE(c->message, QStringLiteral("第2行数值超出范围,不能保存!"));
        QCOMPARE(c->row, 1);
        desk.lines[1].num = Fixed(400000);
        QVERIFY(!pos::checkout::checkBill(desk));
    }
};

QR_TEST_MAIN(TestLineLimits)
#include "tst_linelimits.moc"
