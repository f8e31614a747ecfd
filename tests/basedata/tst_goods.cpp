#include "tests/common/TestHarness.h"
#include "tests/common/WindowDriver.h"
#include "basedata/Goods.h"
#include "basedata/UfrmBaseMats.h"
#include "families/chooser/TreeChooser.h"
#include "families/tree/TreeHelpers.h"
#include "platform/ui/LineGrid.h"
#include "platform/ui/ResultGrid.h"
#include "core/InUse.h"
#include "core/WindowRegistry.h"
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <memory>

// The goods window driven as a person would, and the rules behind it: the save checks in their
// order, the units and barcodes, what keeps an item or unit in use, and what a delete removes.
namespace {

namespace gd = basedata::goods;
using qrtest::nodeOf;

int count(const QString& sql, const db::Params& p = {}) { return db::scalar(sql, p).toInt(); }
int goods() { return count("select count(*) from BaseMats"); }
int units() { return count("select count(*) from BaseMats_Unit"); }

// "unit|rate|barcode|purchase price" as typed into a line of the unit grid.
struct Line {
    QString unit, hsl, barcode, cgprice;
    static Line of(const QString& s)
    {
        const QStringList p = s.split('|');
        return {p.value(0), p.value(1), p.value(2), p.value(3)};
    }
};

// An item straight into the tables: base unit "个" with the barcode, and units "unit|rate|barcode".
void item(const QString& code, const QString& name, const QString& barcode = {}, const QStringList& lines = {})
{
    gd::Item it{.Matno = code, .Matname = name, .xiaolb = "0101", .unit = QStringLiteral("个"), .barcode = barcode,
                .cgprice = "1", .xsprice = "2"};
    for (const QString& l : lines) {
        const Line u = Line::of(l);
        it.units << gd::UnitLine{.unit = u.unit, .hsl = u.hsl, .barcode = u.barcode, .cgprice = u.cgprice};
    }
    gd::save(core::EditState::Insert, it);
}

// A line of table naming the item (and the unit, when the table has a unit column).
void lineNaming(const QString& table, const QString& matno, const QString& unit = {})
{
    qrtest::referTo(table, "matno", matno);
    if (unit.isEmpty()) return;
    if (db::connection().record(table.toLower()).indexOf("unit") < 0)
        db::execute(schema::expand("alter table " + table + " add column unit {TEXT}", db::engine()));
    db::execute("update " + table + " set unit = :u where matno = :m", {{"u", unit}, {"m", matno}});
}

void stock(const QString& store, const QString& matno, int num, int amount)
{
    db::execute("insert into mat_kc(storeno,matno,num,alMoney) values(:s,:m,:n,:a)",
                {{"s", store}, {"m", matno}, {"n", num}, {"a", amount}});
}

QString delMats(const QString& matno)
{
    QString bRet;
    proc::p_delMats(matno, QString(), bRet);
    return bRet;
}

QString delMatsUnit(const QString& matno, const QString& unit)
{
    QString bRet;
    proc::p_delMats_unit(matno, unit, bRet);
    return bRet;
}

struct GoodsWindow {
    std::unique_ptr<TfrmBaseMats> w;
    GoodsWindow()
    {
        w.reset(qobject_cast<TfrmBaseMats*>(core::createWindow("TfrmBaseMats")));
        w->resize(1280, 760);
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
    }
    LineGrid* grid() const { return w->AdvStringGrid1; }
    ResultGrid* list() const { return w->findChild<ResultGrid*>("DBGridEh1"); }
    void click(const char* name) const { qrtest::clickTool(w.get(), name); }
    void type(QLineEdit* e, const QString& text) const { qrtest::retype(e, text); }
    void choose(const QString& code) const
    {
        QTreeWidgetItem* n = code.isEmpty() ? w->TreeView1->topLevelItem(0) : nodeOf(w->TreeView1, code);
        QVERIFY2(n, qPrintable(code));
        w->TreeView1->setCurrentItem(n);
    }
    // Makes the item current in the list, which loads it into the card.
    void pick(const QString& code) const
    {
        QVERIFY2(list()->locate("Matno", code), qPrintable(code));
        QCOMPARE(w->Edt_Matno->text(), code);
    }

    QLineEdit* editor() const { return qrtest::gridEditor(grid()); }
    // Types into the cell and closes the editor that Enter opened next, so that the keys that
    // follow reach the grid.
    void cell(int line, const QString& field, const QString& text) const
    {
        qrtest::typeCell(grid(), line, field, text);
        if (QLineEdit* next = editor()) QTest::keyClick(next, Qt::Key_Escape);
    }
    // A click on the serial of the last line, which opens the next line once the last has a unit.
    void clickLastLine() const
    {
        const QModelIndex i = grid()->model()->index(grid()->lineCount() - 1, 0);
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, grid()->visualRect(i).center());
    }
    void lines(const QStringList& lines) const
    {
        for (int i = 0; i < lines.size(); ++i) {
            if (i > 0) clickLastLine();
            const Line l = Line::of(lines[i]);
            cell(i, "unit", l.unit);
            if (!l.hsl.isEmpty()) cell(i, "hsl", l.hsl);
            if (!l.barcode.isEmpty()) cell(i, "barcode", l.barcode);
            if (!l.cgprice.isEmpty()) cell(i, "cgprice", l.cgprice);
        }
    }
    void doubleClick(int line, const QString& field) const
    {
        qrtest::doubleClick(grid(), grid()->model()->index(line, grid()->columnOf(field)));
    }
    void pressKey(int line, Qt::Key key) const
    {
        grid()->setCurrent(line, "unit");
        QTest::keyClick(grid(), key);
    }
};

}

class TestGoods : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qrtest::freshDatabaseAsAdmin();
        core::session().UserMode.UseCgUnit = true;
        core::session().AutoCode = true;
        db::execute("insert into baseMats_lb(codeno,codename,Parentid) values('01','食品',''),('0101','饮料','01'),"
                    "('010101','果汁','0101'),('02','日用','')");
    }

    // Prices typed as the shop writes them (thousands, a Chinese input mode) are the numbers
    // meant; a name pasted with a tab and a line break is stored on one line, so no document
    // line copies a tab from it.
    void typedPricesAndPastedName()
    {
        core::applyStartupSettings();
        qrtest::ScriptedAnswerer a;
        GoodsWindow win;
        win.choose("01");
        win.click("SpeedButtonAdd");
        win.w->Edt_Matname->setFocus();
        win.w->Edt_Matname->selectAll();
        QGuiApplication::clipboard()->setText(QStringLiteral("可乐\t大瓶\n"));
        QTest::keyClick(win.w->Edt_Matname, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(win.w->Edt_Matname->text(), QStringLiteral("可乐 大瓶"));
        win.type(win.w->Edt_unit, "瓶");
        win.type(win.w->Edt_Barcode, "6901");
        win.type(win.w->Edt_cgprice, QStringLiteral("２．5"));
        win.type(win.w->Edt_xsprice, "1,234.50");
        QCOMPARE(win.w->Edt_xsprice->text(), QStringLiteral("1,234.50"));
        win.click("SpeedButtonSave");
        QCOMPARE(a.texts(), QStringList());
        const QSqlRecord m = db::records("select * from BaseMats").value(0);
        QCOMPARE(db::text(m.value("Matname")), QStringLiteral("可乐 大瓶"));
        QCOMPARE(Fixed::fromVariant(m.value("cbprice")), Fixed::fromString("2.5"));
        QCOMPARE(Fixed::fromVariant(m.value("price")), Fixed::fromString("1234.5"));
    }

    // The main path: the leaf of the chosen category, the proposed code and name, the base unit
    // with its barcode and prices, two more units with their own barcodes and default marks.
    void addItemWithUnits()
    {
        qrtest::ScriptedAnswerer a;
        GoodsWindow win;
        QVERIFY(win.w->PageControl1->isVisible());
        win.choose("01");
        win.click("SpeedButtonAdd");
        QCOMPARE(win.w->EditMode, QString("增加"));
        QCOMPARE(NodeCode(win.w->TreeView1->currentItem()), QString("010101"));
        QCOMPARE(win.w->Edt_xiaolb->text(), QString("010101"));
        QCOMPARE(win.w->Edt_lbna->text(), QString("果汁"));
        QCOMPARE(win.w->Edt_Matname->text(), QString("果汁"));
        QCOMPARE(win.w->Edt_Matno->text(), QString("00001"));
        QCOMPARE(win.w->focusWidget(), static_cast<QWidget*>(win.w->Edt_Matname));

        win.type(win.w->Edt_Matname, "苹果汁");
        win.type(win.w->Edt_GG, "500ml");
        win.type(win.w->Edt_unit, "瓶");
        win.type(win.w->Edt_Barcode, "6901");
        win.type(win.w->Edt_cgprice, "2.5");
        win.type(win.w->Edt_xsprice, "3.8");
        win.type(win.w->Edt_pfPrice2, "3.2");
        win.lines({"箱|12|6902|30", "盒|6|6903"});
        win.doubleClick(0, "iscg");
        win.doubleClick(1, "isxs");
        win.click("SpeedButtonSave");
        QCOMPARE(a.texts(), QStringList());
        QCOMPARE(win.w->EditMode, QString("浏览"));

        const QSqlRecord m = db::records("select * from BaseMats").value(0);
        QCOMPARE(db::text(m.value("Matno")), QString("00001"));
        QCOMPARE(db::text(m.value("Matname")), QString("苹果汁"));
        QCOMPARE(db::text(m.value("xiaolb")), QString("010101"));
        QCOMPARE(db::text(m.value("gg")), QString("500ml"));
        QCOMPARE(db::text(m.value("unit")), QString("瓶"));
        QCOMPARE(Fixed::fromVariant(m.value("cbprice")), Fixed::fromString("2.5"));
        QCOMPARE(Fixed::fromVariant(m.value("price")), Fixed::fromString("3.8"));
        QCOMPARE(Fixed::fromVariant(m.value("pfprice")), Fixed());
        QCOMPARE(Fixed::fromVariant(m.value("pfprice2")), Fixed::fromString("3.2"));
        QCOMPARE(db::text(m.value("Status")), QString("0"));
        QCOMPARE(db::text(m.value("man")), QString("Admin"));
        QCOMPARE(db::text(m.value("man_na")), QString("系统管理员"));
        QVERIFY(!db::text(m.value("mandate")).isEmpty());

        // unit, rate, barcode, purchase price, iscg, isxs, mark
        QStringList rows;
        for (const QSqlRecord& r : db::records("select * from BaseMats_Unit order by mark, ord"))
            rows << QStringList{db::text(r.value("unit")), Fixed::fromVariant(r.value("hsl")).format("0.##"),
                                db::text(r.value("barcode")), Fixed::fromVariant(r.value("cgprice")).format("0.##"),
                                db::text(r.value("iscg")), db::text(r.value("isxs")), db::text(r.value("flag")),
                                db::text(r.value("mark"))}
                        .join(' ');
        QCOMPARE(rows, QStringList({"瓶 1 6901 2.5 1 1 0 0", "箱 12 6902 30 1 0 0 1", "盒 6 6903 0 0 1 0 1"}));
        QCOMPARE(qrtest::allLogRows(), 0);
        // The list of the leaf shows the item, the card what was stored.
        QCOMPARE(win.list()->rowCount(), 1);
        QCOMPARE(win.w->Edt_pfPrice->text(), QString("0"));
        QCOMPARE(win.grid()->lineCount(), 2);
        QCOMPARE(win.grid()->text(1, "isxs"), QString("√"));
    }

    // The next code after the greatest in text order that no item holds yet.
    void codeProposal_data()
    {
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("first item") << QStringList() << "00001";
        QTest::newRow("width kept") << QStringList{"00001", "00009"} << "00010";
        QTest::newRow("text order, taken code passed") << QStringList{"9", "10"} << "11";
    }
    void codeProposal()
    {
        QFETCH(QStringList, codes);
        QFETCH(QString, proposed);
        for (const QString& c : codes) item(c, "货" + c);
        GoodsWindow win;
        win.click("SpeedButtonAdd");
        QCOMPARE(win.w->Edt_Matno->text(), proposed);
        // Without "系统默认" the code is typed.
        qrtest::ScriptedAnswerer a;
        win.click("SpeedButtonCancel");
        win.w->findChild<QCheckBox*>("CheckBox1")->setChecked(false);
        win.click("SpeedButtonAdd");
        QCOMPARE(win.w->Edt_Matno->text(), QString());
        QCOMPARE(win.w->focusWidget(), static_cast<QWidget*>(win.w->Edt_Matno));
    }

    // Every check of a save, in its order: each row passes the checks before its own.
    void saveRefusals_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("barcode");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("plainBox");      // under the program's title
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("line");           // the grid's cursor; -1: not the grid
        const QString ok = QStringLiteral("X01");
        QTest::newRow("no code") << "" << "0101" << "橙汁" << "瓶" << "" << QStringList()
                                 << "编号为空，不能存盘！" << false << "Edt_Matno" << -1;
        QTest::newRow("no name") << ok << "0101" << " " << "瓶" << "" << QStringList()
                                 << "名称为空，不能存盘！" << false << "Edt_Matname" << -1;
        QTest::newRow("no such category") << ok << "09" << "橙汁" << "瓶" << "" << QStringList()
                                          << "商品类别为空，不能存盘！" << false << "Edt_xiaolb" << -1;
        QTest::newRow("no base unit") << ok << "0101" << "橙汁" << " " << "" << QStringList()
                                      << "基本单位为空，不能存盘！" << false << "Edt_unit" << -1;
        QTest::newRow("base barcode on another item's unit")
            << ok << "0101" << "橙汁" << "瓶" << "6909" << QStringList()
            << "6909该条形码已经存在!不能重复录入?" << true << "" << -1;
        QTest::newRow("unit is the base unit, other case")
            << ok << "0101" << "橙汁" << "box" << "" << QStringList{"Box|10"}
            << "单位Box与基本单位重复,请重新输入!" << false << "AdvStringGrid1" << 0;
        QTest::newRow("rate left empty") << ok << "0101" << "橙汁" << "瓶" << "" << QStringList{"箱|10", "盒"}
                                         << "换算率不能为0!" << false << "AdvStringGrid1" << 1;
        QTest::newRow("unit barcode is the base barcode, other case")
            << ok << "0101" << "橙汁" << "瓶" << "ab7" << QStringList{"箱|10|AB7"}
            << "条形码AB7与基本条形码重复,请重新输入!" << false << "AdvStringGrid1" << 0;
        QTest::newRow("barcode on two lines") << ok << "0101" << "橙汁" << "瓶" << "" << QStringList{"箱|10|6951", "盒|5|6951"}
                                              << "条形码6951与2行条形码重复,请重新输入!" << false << "AdvStringGrid1" << 1;
        QTest::newRow("unit barcode on another item") << ok << "0101" << "橙汁" << "瓶" << "" << QStringList{"箱|10|6900"}
                                                      << "6900该条形码已经存在!不能重复录入?" << true << "AdvStringGrid1" << 0;
        QTest::newRow("code taken, other case") << "a01" << "0101" << "橙汁" << "瓶" << "" << QStringList()
                                                << "编号重复，不能存盘！" << false << "Edt_Matno" << -1;
    }
    void saveRefusals()
    {
        QFETCH(QString, code);
        QFETCH(QString, category);
        QFETCH(QString, name);
        QFETCH(QString, unit);
        QFETCH(QString, barcode);
        QFETCH(QStringList, lines);
        QFETCH(QString, message);
        QFETCH(bool, plainBox);
        QFETCH(QString, focus);
        QFETCH(int, line);
        item("A01", "旧货", "6900", {"箱|10|6909"});
        qrtest::ScriptedAnswerer a;
        GoodsWindow win;
        win.w->findChild<QCheckBox*>("CheckBox1")->setChecked(false);
        win.click("SpeedButtonAdd");
        win.type(win.w->Edt_Matno, code);
        win.type(win.w->Edt_xiaolb, category);
        win.type(win.w->Edt_Matname, name);
        win.type(win.w->Edt_unit, unit);
        win.type(win.w->Edt_Barcode, barcode);
        win.lines(lines);
        win.click("SpeedButtonSave");
        QCOMPARE(a.texts(), QStringList{message});
        QCOMPARE(a.shown[0].caption, plainBox ? QCoreApplication::applicationName() : QString("提示框"));
        if (!focus.isEmpty()) QCOMPARE(win.w->focusWidget()->objectName(), focus);
        if (line >= 0) QCOMPARE(win.grid()->currentLine(), line);
        QCOMPARE(win.w->EditMode, QString("增加"));
        QCOMPARE(goods(), 1);
        QCOMPARE(units(), 2);
    }

    // A price past what the program keeps (20 nines) is refused with its name, on the card and on
    // a unit line; nothing is saved as 0.
    void priceBeyondRangeRefused()
    {
        qrtest::ScriptedAnswerer a;
        GoodsWindow win;
        win.w->findChild<QCheckBox*>("CheckBox1")->setChecked(false);
        win.click("SpeedButtonAdd");
        win.type(win.w->Edt_Matno, "X01");
        win.type(win.w->Edt_xiaolb, "0101");
        win.type(win.w->Edt_Matname, "橙汁");
        win.type(win.w->Edt_unit, "瓶");
        win.type(win.w->Edt_xsprice, QString(20, '9'));
        win.click("SpeedButtonSave");
        // Refused where the entry ends (the click on 保存), the box as it was, the clerk in it.
        QCOMPARE(a.texts(), QStringList{"\"" + QString(20, '9') + "\" 数值超出范围,请重新输入！"});
        QCOMPARE(win.w->focusWidget(), static_cast<QWidget*>(win.w->Edt_xsprice));
        a.clear();
        win.type(win.w->Edt_xsprice, "9.99");
        win.lines({"箱|12"});
        win.grid()->setText(0, "xsprice", QString(20, '9'));
        a.clear();
        win.click("SpeedButtonSave");
        QCOMPARE(a.texts(), QStringList{"第1行 销售价不是有效的数字，不能存盘！"});
        QCOMPARE(count("select count(*) from BaseMats where Matno = 'X01'"), 0);
        win.grid()->setText(0, "xsprice", "99.9");
        win.click("SpeedButtonSave");
        QCOMPARE(win.w->EditMode, QString("浏览"));
        QCOMPARE(Fixed::fromVariant(db::scalar("select xsprice from BaseMats_Unit where matno = 'X01' and mark = '0'")).format("0.####"),
                 QString("9.99"));
    }

    // The grid while adding: a unit typed twice is emptied again, one default mark per column,
    // and neither the grid nor the price fields take a minus.
    void unitGridRules()
    {
        qrtest::ScriptedAnswerer a;
        GoodsWindow win;
        win.click("SpeedButtonAdd");
        win.type(win.w->Edt_cgprice, "-1.23456");
        QTest::keyClick(win.w->Edt_cgprice, Qt::Key_Tab);
        QCOMPARE(win.w->Edt_cgprice->text(), QString());
        QCOMPARE(a.texts(), QStringList{QStringLiteral("不能输入负数！")});
        a.clear();
        win.lines({"箱|-12", "盒|6"});
        // The rate's minus is refused aloud where its entry ends; typed again without it.
        QCOMPARE(a.texts(), QStringList{QStringLiteral("不能输入负数！")});
        a.clear();
        win.cell(0, "hsl", "12");
        QCOMPARE(win.grid()->text(0, "hsl"), QString("12"));
        win.clickLastLine();
        QCOMPARE(win.grid()->lineCount(), 3);
        win.cell(2, "unit", "箱");
        QTRY_COMPARE(a.texts(), QStringList{"该单位 已经输入数据,请输入下一条数据"});
        QCOMPARE(a.shown[0].caption, QString("提示框"));
        QCOMPARE(win.grid()->text(2, "unit"), QString());
        QCOMPARE(win.grid()->currentLine(), 0);
        win.doubleClick(0, "isxs");
        win.doubleClick(1, "isxs");
        QCOMPARE(win.grid()->text(0, "isxs"), QString());
        QCOMPARE(win.grid()->text(1, "isxs"), QString("√"));
        win.doubleClick(1, "isxs");
        QCOMPARE(win.grid()->text(1, "isxs"), QString());
        // While browsing the grid neither edits nor loses lines.
        win.click("SpeedButtonCancel");
        item("A01", "旧货", "", {"箱|10"});
        win.click("SpeedButtonRefresh");
        win.pick("A01");
        win.pressKey(0, Qt::Key_Delete);
        QTest::keyClick(win.grid(), Qt::Key_F2);
        QVERIFY(!win.editor());
        QCOMPARE(win.grid()->lineCount(), 1);
    }

    // The category field: a typed code shows its name and names an unnamed item; the chooser
    // of a double click fills the code.
    void categoryField()
    {
        qrtest::ScriptedAnswerer a;
        a.dialogs << [](QDialog* d) {
            auto* c = qobject_cast<TTreeChooser*>(d);
            if (!c || c->TreeDepth != 3) return int(QDialog::Rejected);
            c->Edit1->setText("0101");
            c->Picked = 1;
            return int(QDialog::Accepted);
        };
        GoodsWindow win;
        win.click("SpeedButtonAdd");
        QCOMPARE(win.w->Edt_xiaolb->text(), QString());
        win.type(win.w->Edt_xiaolb, "02");
        QCOMPARE(win.w->Edt_lbna->text(), QString("日用"));
        QCOMPARE(win.w->Edt_Matname->text(), QString("日用"));
        win.type(win.w->Edt_xiaolb, "09");
        QCOMPARE(win.w->Edt_lbna->text(), QString());
        QTest::mouseDClick(win.w->Edt_xiaolb, Qt::LeftButton);
        QCOMPARE(win.w->Edt_xiaolb->text(), QString("0101"));
        QCOMPARE(win.w->Edt_lbna->text(), QString("饮料"));
        QCOMPARE(win.w->Edt_Matname->text(), QString("日用"));
        QCOMPARE(a.dialogTitles, QStringList{"商品类别选择"});
    }

    // Two lines of one unit cannot come from the grid, which empties a unit typed twice; the
    // save refuses them all the same (case ignored), at the later line.
    void unitTwiceIsRefused()
    {
        gd::Item it{.Matno = "X01", .Matname = QStringLiteral("橙汁"), .xiaolb = "0101", .unit = QStringLiteral("瓶")};
        for (const char* u : {"箱", "盒", "BOX", "box"})
            it.units << gd::UnitLine{.unit = QString::fromUtf8(u), .hsl = "2"};
        int line = -1;
        const auto r = gd::checkSave(core::EditState::Insert, it, &line);
        QVERIFY(r);
        QCOMPARE(r->message, QString("单位BOX与4行单位重复,请重新输入!"));
        QCOMPARE(r->field, int(gd::Units));
        QCOMPARE(line, 3);
    }

    // An edit writes one log row; a barcode may move from a unit of the item to its base unit,
    // and the default mark from one unit to another.
    void editWritesOneLogRow()
    {
        item("A01", "旧货", "6900", {"箱|10|6909", "盒|5|6908"});
        db::execute("update BaseMats_Unit set iscg='1' where unit=:u", {{"u", QStringLiteral("盒")}});
        qrtest::ScriptedAnswerer a;
        GoodsWindow win;
        win.pick("A01");
        QCOMPARE(win.w->Edt_Barcode->text(), QString("6900"));
        QCOMPARE(win.grid()->text(1, "iscg"), QString("√"));
        win.click("SpeedButtonEdit");
        QVERIFY(win.w->Edt_Matno->isReadOnly());
        QVERIFY(!win.w->Edt_unit->isReadOnly());
        win.type(win.w->Edt_Matname, "新货");
        win.type(win.w->Edt_Barcode, "6909");
        win.cell(0, "barcode", "");
        win.cell(0, "cgprice", "88");
        win.doubleClick(0, "iscg");
        win.clickLastLine();
        win.cell(2, "unit", "袋");
        win.cell(2, "hsl", "2");
        win.cell(2, "barcode", "6900");
        win.click("SpeedButtonSave");
        QCOMPARE(a.texts(), QStringList());
        QCOMPARE(qrtest::logRows("修改", "商品维护", "A01"), 1);
        QCOMPARE(qrtest::allLogRows(), 1);
        QCOMPARE(db::text(db::scalar("select Matname from BaseMats where Matno='A01'")), QString("新货"));
        QStringList rows;
        for (const QSqlRecord& r : db::records("select * from BaseMats_Unit order by mark, ord"))
            rows << QStringList{db::text(r.value("unit")), db::text(r.value("barcode")),
                                Fixed::fromVariant(r.value("cgprice")).format("0.##"), db::text(r.value("iscg"))}
                        .join(' ');
        QCOMPARE(rows, QStringList({"个 6909 1 1", "箱  88 1", "盒 6908 0 0", "袋 6900 0 0"}));
        QCOMPARE(win.w->EditMode, QString("浏览"));
    }

    // An item that a line names keeps its base unit; a unit a line names can neither be renamed
    // nor removed, the others can; new units can be added.
    void itemInUseKeepsItsUnits()
    {
        item("A01", "旧货", "", {"箱|10", "盒|5"});
        lineNaming("Mat_RKdt", "A01", QStringLiteral("箱"));
        qrtest::ScriptedAnswerer a;
        GoodsWindow win;
        win.pick("A01");
        win.click("SpeedButtonEdit");
        QVERIFY(win.w->Edt_unit->isReadOnly());
        win.grid()->setCurrent(0, "unit");
        QTest::keyClick(win.grid(), Qt::Key_F2);
        QVERIFY(!win.editor());
        // Nor does Shift+Tab from its rate open it.
        win.grid()->setCurrent(0, "hsl");
        QTest::keyClick(win.grid(), Qt::Key_F2);
        QVERIFY(win.editor());
        QTest::keyClick(win.editor(), Qt::Key_Backtab, Qt::ShiftModifier);
        qrtest::settle();
        QVERIFY(!win.editor());
        win.cell(0, "hsl", "12");
        win.pressKey(0, Qt::Key_Delete);
        QCOMPARE(a.texts(), QStringList{"该记录已生效，无法删除！"});
        QCOMPARE(a.shown[0].caption, QString("提示框"));
        QCOMPARE(win.grid()->lineCount(), 2);
        win.pressKey(1, Qt::Key_Delete);
        QCOMPARE(win.grid()->lineCount(), 1);
        win.clickLastLine();
        win.cell(1, "unit", "袋");
        win.cell(1, "hsl", "3");
        win.click("SpeedButtonSave");
        QCOMPARE(a.texts(), QStringList{"该记录已生效，无法删除！"});
        QStringList rows;
        for (const QSqlRecord& r : db::records("select unit, hsl from BaseMats_Unit where mark='1' order by ord"))
            rows << db::text(r.value(0)) + " " + Fixed::fromVariant(r.value(1)).format("0.##");
        QCOMPARE(rows, QStringList({"箱 12", "袋 3"}));
    }

    // Clearing a saved unit and Delete on another remove both on the next save; a cancel
    // discards both.
    void removedUnitsGoWithTheSave()
    {
        item("A01", "旧货", "", {"箱|10", "盒|5", "袋|2"});
        qrtest::ScriptedAnswerer a;
        GoodsWindow win;
        win.pick("A01");
        for (bool save : {false, true}) {
            win.click("SpeedButtonEdit");
            win.pressKey(0, Qt::Key_Delete);
            win.cell(0, "unit", "");
            win.click(save ? "SpeedButtonSave" : "SpeedButtonCancel");
            QCOMPARE(win.w->EditMode, QString("浏览"));
            QCOMPARE(count("select count(*) from BaseMats_Unit where mark='1'"), save ? 1 : 3);
            QCOMPARE(win.grid()->lineCount(), save ? 1 : 3);
        }
        QCOMPARE(db::text(db::scalar("select unit from BaseMats_Unit where mark='1'")), QString("袋"));
    }

    // The party links are never shown, so one without a name does not stop a save and every
    // link stays as it was.
    void partyLinksDoNotBlockASave()
    {
        item("A01", "旧货");
        db::execute("insert into BaseMats_cust(matno,custno,custname,Remark) values('A01','C9',NULL,'x'),('A01','',"
                    "'无码',NULL)");
        qrtest::ScriptedAnswerer a;
        GoodsWindow win;
        win.pick("A01");
        win.click("SpeedButtonEdit");
        win.type(win.w->Edt_Matname, "新货");
        win.click("SpeedButtonSave");
        QCOMPARE(a.texts(), QStringList());
        QCOMPARE(count("select count(*) from BaseMats_cust where matno='A01'"), 2);
        QCOMPARE(db::text(db::scalar("select Matname from BaseMats")), QString("新货"));
    }

    // Without UseCgUnit the unit grid is not shown and a save leaves the stored units alone.
    void unitsWithoutUseCgUnit()
    {
        core::session().UserMode.UseCgUnit = false;
        item("A01", "旧货", "", {"箱|10|6909"});
        qrtest::ScriptedAnswerer a;
        GoodsWindow win;
        QVERIFY(!win.w->PageControl1->isVisible());
        win.pick("A01");
        win.click("SpeedButtonEdit");
        win.type(win.w->Edt_Matname, "新货");
        win.type(win.w->Edt_Barcode, "6901");
        win.click("SpeedButtonSave");
        QCOMPARE(a.texts(), QStringList());
        QCOMPARE(count("select count(*) from BaseMats_Unit where unit=:u and barcode='6909' and hsl=10",
                       {{"u", QStringLiteral("箱")}}),
                 1);
        QCOMPARE(units(), 2);
    }

    // Stock with a quantity or an amount, or a document line, keeps an item: refused before the
    // question, nothing removed or logged.
    void deleteInUseIsRefused_data()
    {
        QTest::addColumn<QString>("place");
        QTest::newRow("stock quantity") << "stock 5 0";
        QTest::newRow("stock amount") << "stock 0 3";
        QTest::newRow("receipt line") << "Mat_RKdt";
        QTest::newRow("sales line") << "mat_xchudt";
        QTest::newRow("stocktake line") << "Mat_PDdt";
    }
    void deleteInUseIsRefused()
    {
        QFETCH(QString, place);
        item("A01", "旧货", "", {"箱|10"});
        stock("01", "A01", 0, 0);
        if (place.startsWith("stock")) stock("02", "A01", place.section(' ', 1, 1).toInt(), place.section(' ', 2, 2).toInt());
        else lineNaming(place, "A01");
        qrtest::ScriptedAnswerer a;
        GoodsWindow win;
        win.pick("A01");
        win.click("SpeedButtonDelete");
        QCOMPARE(a.texts(), QStringList{"该记录已生效，无法删除！"});
        QCOMPARE(a.shown[0].caption, QString("提示框"));
        QCOMPARE(goods(), 1);
        QCOMPARE(units(), 2);
        QCOMPARE(count("select count(*) from mat_kc"), place.startsWith("stock") ? 2 : 1);
        QCOMPARE(qrtest::allLogRows(), 0);
    }

    // An unused item goes with its units, links and empty stock rows in every warehouse, and its
    // log row; other items keep theirs. Cancel keeps everything.
    void deleteUnusedItem()
    {
        item("A01", "旧货", "6900", {"箱|10|6909"});
        item("B01", "别的");
        db::execute("insert into BaseMats_cust(matno,custno,custname) values('A01','C9','客户'),('B01','C9','客户')");
        stock("01", "A01", 0, 0);
        stock("02", "A01", 0, 0);
        stock("01", "B01", 4, 8);
        qrtest::ScriptedAnswerer a;
        a.answers << ui::Answer::Cancel;
        GoodsWindow win;
        win.pick("A01");
        win.click("SpeedButtonDelete");
        QCOMPARE(a.texts(), QStringList{"确定删除“A01”商品吗？"});
        QCOMPARE(a.shown[0].caption, QString("询问框"));
        QCOMPARE(goods(), 2);
        a.clear();
        win.click("SpeedButtonDelete");
        QCOMPARE(a.texts(), QStringList({"确定删除“A01”商品吗？", "删除成功"}));
        QCOMPARE(a.shown[1].caption, QString("提示框"));
        for (const char* t : {"BaseMats", "BaseMats_Unit", "BaseMats_cust", "mat_kc"})
            QCOMPARE(count(QString("select count(*) from %1 where matno='A01'").arg(t)), 0);
        QCOMPARE(count("select count(*) from BaseMats_Unit where matno='B01'"), 1);
        QCOMPARE(count("select count(*) from BaseMats_cust where matno='B01'"), 1);
        QCOMPARE(count("select count(*) from mat_kc where matno='B01'"), 1);
        QCOMPARE(qrtest::logRows("删除", "商品维护", "A01"), 1);
        QCOMPARE(qrtest::allLogRows(), 1);
        QCOMPARE(win.list()->rowCount(), 1);
        QCOMPARE(win.w->Edt_Matno->text(), QString("B01"));
    }

    // A refusal of the database itself (a reference the in-use check does not know) is shown
    // with the database's own text, untranslated; the item stays and nothing is logged.
    void deleteRefusedByTheDatabaseShowsItsText()
    {
        item("A01", "旧货");
        db::execute(schema::expand("create table t_matref (m {INT} references BaseMats(ord))", db::engine()));
        db::execute("insert into t_matref(m) select ord from BaseMats where matno='A01'");
        qrtest::ScriptedAnswerer a;
        GoodsWindow win;
        win.pick("A01");
        win.click("SpeedButtonDelete");
        QCOMPARE(a.shown.size(), 2);
        QVERIFY2(a.lastText().contains("foreign key", Qt::CaseInsensitive), qPrintable(a.lastText()));
        QCOMPARE(a.shown[1].caption, QString("提示框"));
        QCOMPARE(goods(), 1);
        QCOMPARE(qrtest::allLogRows(), 0);
    }

    // The delete itself asks again inside its transaction and never takes stock with a quantity
    // or an amount, whoever calls it.
    void deleteNeverTakesStock()
    {
        item("A01", "旧货", "", {"箱|10"});
        stock("01", "A01", 5, 10);
        stock("02", "A01", 0, 0);
        QVERIFY_THROWS_EXCEPTION(db::DbError, gd::remove("A01"));
        QCOMPARE(goods(), 1);
        QCOMPARE(count("select count(*) from mat_kc"), 2);
        QCOMPARE(qrtest::allLogRows(), 0);
        db::runInTransaction(gd::deleteStatements("A01"));
        QCOMPARE(goods(), 0);
        QCOMPARE(count("select count(*) from mat_kc where matno='A01' and num=5"), 1);
        QCOMPARE(count("select count(*) from mat_kc"), 1);
    }

    // p_delMats answers "1" for an item that stock or any listed line names, p_delMats_unit for a
    // unit a line names; a table later subsystems bring counts once it is there.
    void inUseAnswers_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("byUnit");
        for (const inuse::Ref& r : inuse::listed(inuse::Kind::Goods))
            if (QString(r.table) != QLatin1String("mat_kc")) QTest::newRow(r.table) << QString(r.table) << false;
        for (const inuse::Ref& r : inuse::listed(inuse::Kind::GoodsUnit))
            QTest::newRow(qPrintable(QString(r.table) + " unit")) << QString(r.table) << true;
    }
    void inUseAnswers()
    {
        QFETCH(QString, table);
        QFETCH(bool, byUnit);
        item("A01", "旧货", "", {"箱|10", "盒|5"});
        item("B01", "别的", "", {"箱|10"});
        QCOMPARE(delMats("A01"), QString("0"));
        QCOMPARE(delMatsUnit("A01", QStringLiteral("箱")), QString("0"));
        lineNaming(table, "A01", byUnit ? QStringLiteral("箱") : QString());
        QCOMPARE(delMats("A01"), QString("1"));
        QCOMPARE(delMats(" a01 "), QString("1"));
        QCOMPARE(delMats("B01"), QString("0"));
        if (!byUnit) return;
        QCOMPARE(delMatsUnit("A01", QStringLiteral("箱")), QString("1"));
        QCOMPARE(delMatsUnit("A01", QStringLiteral("盒")), QString("0"));
        QCOMPARE(delMatsUnit("B01", QStringLiteral("箱")), QString("0"));
    }

    void stockCountsWhileItHoldsSomething()
    {
        item("A01", "旧货");
        stock("01", "A01", 0, 0);
        QCOMPARE(delMats("A01"), QString("0"));
        db::execute("update mat_kc set num = -2");
        QCOMPARE(delMats("A01"), QString("1"));
        db::execute("update mat_kc set num = 0, alMoney = 0.5");
        QCOMPARE(delMats("A01"), QString("1"));
    }

    // Search by code or by name and remark, every text bound (quotes included); emptying the box
    // drops the search and keeps the item shown. A new category drops it too.
    void search()
    {
        item("A01", "苹果汁");
        item("B02", "橙汁", "69'01");
        item("C03", "牛奶");
        db::execute("update BaseMats set remark=:r where Matno='C03'", {{"r", QStringLiteral("含'糖")}});
        qrtest::ScriptedAnswerer a;
        GoodsWindow win;
        QCOMPARE(win.list()->rowCount(), 3);
        win.type(win.w->Edtcode, "b0");
        QTest::mouseClick(win.w->SpeedButton1, Qt::LeftButton);
        QCOMPARE(win.list()->rowCount(), 1);
        QCOMPARE(win.w->Edt_Matno->text(), QString("B02"));
        QCOMPARE(win.w->Edt_Barcode->text(), QString("69'01"));
        win.w->RadioGroup1Name->setChecked(true);
        win.type(win.w->Edtname, "汁");
        QTest::mouseClick(win.w->SpeedButton1, Qt::LeftButton);
        QCOMPARE(win.list()->rowCount(), 2);
        win.type(win.w->Edtname, "'糖");
        QTest::mouseClick(win.w->SpeedButton1, Qt::LeftButton);
        QCOMPARE(win.list()->rowCount(), 1);
        QCOMPARE(win.w->Edt_Matno->text(), QString("C03"));
        win.w->Edtname->end(false);
        QTest::keyClick(win.w->Edtname, Qt::Key_Backspace);
        QTest::keyClick(win.w->Edtname, Qt::Key_Backspace);
        QCOMPARE(win.list()->rowCount(), 3);
        QCOMPARE(win.w->Edt_Matno->text(), QString("C03"));
        // The filter stays through a save and goes with a new category.
        win.type(win.w->Edtname, "汁");
        QTest::mouseClick(win.w->SpeedButton1, Qt::LeftButton);
        win.click("SpeedButtonEdit");
        win.type(win.w->Edt_Barcode, "69'01");
        win.click("SpeedButtonSave");
        QCOMPARE(a.texts(), QStringList{"69'01该条形码已经存在!不能重复录入?"});
        win.click("SpeedButtonCancel");
        QCOMPARE(win.list()->rowCount(), 2);
        win.choose("0101");
        QCOMPARE(win.list()->rowCount(), 3);
        win.choose("02");
        QCOMPARE(win.list()->rowCount(), 0);
        QCOMPARE(win.w->Edt_Matno->text(), QString());
    }

    // The tree comes from one read of the category table: every category at its level in code
    // order, nothing below the third level.
    void treeOfThreeLevels()
    {
        db::execute("insert into baseMats_lb(codeno,codename,Parentid) values('00','散货',''),"
                    "('01010101','第四级','010101'),('0102','酒水','01')");
        GoodsWindow win;
        QTreeWidgetItem* root = win.w->TreeView1->topLevelItem(0);
        QCOMPARE(win.w->TreeView1->topLevelItemCount(), 1);
        QCOMPARE(root->text(0), QString("【商品类别】"));
        QStringList shown;
        for (QTreeWidgetItemIterator it(root); *it; ++it)
            shown << QString(qMax(0, GetNodeLevel(*it) - 1), '.') + (*it)->text(0);
        QCOMPARE(shown, QStringList({"【商品类别】", "[00]散货", "[01]食品", ".[0101]饮料", "..[010101]果汁",
                                     ".[0102]酒水", "[02]日用"}));
    }

    // A long list is read a page at a time, in code order: the window opens with the first page,
    // the next comes when the last row read is reached (keys, the scroll bar, " 最后 "), and the
    // pages add up to exactly the list, without a gap or a row twice; a category and a search
    // are paged alike.
    void longListByPages()
    {
        // 1 203 items in "0101" ("P10001".."P11203") and three in "02".
        db::execute("with recursive n(i) as (select 1 union all select i + 1 from n where i < 1203) "
                    "insert into BaseMats(Matno, Matname, xiaolb, unit, Status) "
                    "select 'P' || (10000 + i), '商品' || i, '0101', '个', '0' from n");
        item("Q01", "甲", "", {});
        db::execute("update BaseMats set xiaolb='02' where Matno='Q01'");
        item("Q02", "乙");
        item("Q03", "丙");
        db::execute("update BaseMats set xiaolb='02' where Matno in ('Q02','Q03')");
        const auto listed = [](ResultGrid* l) {
            QStringList codes;
            for (int r = 0; r < l->rowCount(); ++r) codes << l->value(r, "Matno").toString().trimmed();
            return codes;
        };
        const auto stored = [](const QString& where) {
            QStringList codes;
            for (const QSqlRecord& r : db::records("select Matno from BaseMats where " + where + " order by Matno"))
                codes << db::text(r.value(0));
            return codes;
        };
        GoodsWindow win;
        ResultGrid* list = win.list();
        QCOMPARE(list->rowCount(), 500);
        QCOMPARE(win.w->Edt_Matno->text(), QString("P10001"));
        QScrollBar* bar = list->verticalScrollBar();
        bar->setValue(bar->maximum());
        QCOMPARE(list->rowCount(), 1000);
        QCOMPARE(win.w->Edt_Matno->text(), QString("P10001"));
        win.click("SpeedButtonLast");
        QCOMPARE(list->rowCount(), 1206);
        QCOMPARE(win.w->Edt_Matno->text(), QString("P11000"));
        win.click("SpeedButtonLast");
        QCOMPARE(win.w->Edt_Matno->text(), QString("Q03"));
        bar->setValue(bar->maximum());
        QCOMPARE(listed(list), stored("ord > 0"));
        if (qEnvironmentVariableIsSet("QR_SCREENSHOTS"))
            win.w->grab().save(qEnvironmentVariable("QR_SCREENSHOTS") + "/TfrmBaseMats_pages.png");

        // A category: its own items and those below it only, paged the same way; the next page
        // by the keyboard.
        win.choose("02");
        QCOMPARE(listed(list), QStringList({"Q01", "Q02", "Q03"}));
        win.choose("01");
        QCOMPARE(list->rowCount(), 500);
        QCOMPARE(win.w->Edt_Matno->text(), QString("P10001"));
        win.choose("010101");
        QCOMPARE(list->rowCount(), 0);
        win.choose("0101");
        QCOMPARE(list->rowCount(), 500);
        list->setFocus();
        QTest::keyClick(list, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(list->rowCount(), 1000);
        QCOMPARE(win.w->Edt_Matno->text(), QString("P10500"));
        QTest::keyClick(list, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(list, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(listed(list), stored("xiaolb = '0101'"));

        // A search of 999 codes: two pages, then no more.
        win.choose("");
        win.type(win.w->Edtcode, "P10");
        QTest::mouseClick(win.w->SpeedButton1, Qt::LeftButton);
        QCOMPARE(list->rowCount(), 500);
        bar->setValue(bar->maximum());
        bar->setValue(bar->maximum());
        QCOMPARE(listed(list), stored("Matno like 'P10%'"));
    }

    // An item saved where the first page of the list does not reach is shown all the same.
    void savedBeyondTheFirstPage()
    {
        db::execute("with recursive n(i) as (select 1 union all select i + 1 from n where i < 600) "
                    "insert into BaseMats(Matno, Matname, xiaolb, unit, Status) "
                    "select 'P' || (10000 + i), '商品' || i, '0101', '个', '0' from n");
        core::session().AutoCode = false;
        qrtest::ScriptedAnswerer a;
        GoodsWindow win;
        win.click("SpeedButtonAdd");
        win.type(win.w->Edt_Matno, "Z9");
        win.type(win.w->Edt_Matname, "末尾");
        win.type(win.w->Edt_xiaolb, "02");
        win.type(win.w->Edt_unit, "个");
        win.type(win.w->Edt_xsprice, "9.99");
        win.click("SpeedButtonSave");
        QCOMPARE(a.texts(), QStringList());
        QCOMPARE(win.w->EditMode, QString("浏览"));
        QCOMPARE(win.list()->rowCount(), 500);
        QCOMPARE(win.w->Edt_Matno->text(), QString("Z9"));
        QCOMPARE(win.w->Edt_xsprice->text(), QString("9.99"));
        QCOMPARE(count("select count(*) from BaseMats_Unit where matno='Z9' and mark='0' and xsprice=9.99"), 1);
    }
};

QR_TEST_MAIN(TestGoods)
#include "tst_goods.moc"
