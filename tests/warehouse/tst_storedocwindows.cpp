#include "../common/Shop.h"
#include "../common/WindowDriver.h"
#include "StockFixture.h"
#include "core/Pickers.h"
#include "core/WindowHost.h"
#include "db/schema/MenuTable.h"
#include "families/goodsdoc/LineMath.h"
#include "platform/db/Paths.h"
#include "platform/db/RowList.h"
#include "platform/office/ExcelExport.h"
#include "platform/office/XlsxTemplate.h"
#include "platform/ui/BusyPanel.h"
#include "platform/ui/Later.h"
#include "platform/ui/Layout.h"
#include "warehouse/StockMoves.h"
#include "warehouse/StoreDocWindow.h"
#include "warehouse/UfrmMat_kcCheck.h"
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTimer>
#include <QTableWidget>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScopeGuard>
#include <QSet>
#include <QSqlRecord>
#include <QToolButton>

// The profit-and-loss, stocktake, requisition and material-return windows driven as a
// warehouse clerk drives them: opened from the menu, warehouse, employee and lines typed, saved,
// audited and un-audited; the rows and the stock each leaves behind.
namespace {

using warehouse::StoreDocKind;

// Warehouses 01 总仓 and 02 分仓. G1 costs 9.99 in 01 (bought at 8), G2 costs 4.995 (bought at
// 4); G5 is not stocked. Employees E1 张三 of 仓储部 and E2 李四 of 生产部 in service, E3 gone.
void seed()
{
    qrtest::Shop()
        .store("01", "总仓")
        .store("02", "分仓")
        .goods({.matno = "G1", .name = "可乐", .unit = "个",
                .units = {{.unit = "个", .barcode = "6901", .cgprice = Fixed(8), .xsprice = Fixed(12)}}})
        .goods({.matno = "G2", .name = "雪碧", .unit = "瓶",
                .units = {{.unit = "瓶", .barcode = "6902", .cgprice = Fixed(4), .xsprice = Fixed(6)}}})
        .goods({.matno = "G5", .name = "果汁", .unit = "瓶", .units = {{.unit = "瓶", .xsprice = Fixed(5)}}})
        .stock({.store = "01", .matno = "G1", .num = Fixed(100), .price = Fixed::fromString("9.99"),
                .amount = Fixed(999)})
        .stock({.store = "01", .matno = "G2", .num = Fixed(50), .price = Fixed::fromString("4.995"),
                .amount = Fixed::fromString("249.75")});
    db::execute("insert into baseDept(Dept_no, Dept_Name) values('D1','仓储部'),('D2','生产部')");
    db::execute("insert into BaseEmployee(Emp_code, Emp_name, Dept_no, static) values"
                "('E1','张三','D1','0'),('E2','李四','D2','0'),('E3','王五','D1','1')");
}

struct Kind {
    StoreDocKind kind;
    QString caption, head, lines, query;
};
const QList<Kind>& kinds()
{
    static const QList<Kind> k{
        {StoreDocKind::ProfitLoss, "商品损益单", "Mat_SYmt", "Mat_SYdt", "TfrmMat_SYQuery"},
        {StoreDocKind::Stocktake, "商品盘点单", "Mat_PDmt", "Mat_PDdt", "TfrmMat_PDQuery"},
        {StoreDocKind::Requisition, "商品领料单", "Mat_LLmt", "Mat_LLdt", "TfrmMat_LLQuery"},
        {StoreDocKind::MaterialReturn, "商品退料单", "Mat_TLmt", "Mat_TLdt", "TfrmMat_TLQuery"}};
    return k;
}
const Kind& kindOf(StoreDocKind k) { return kinds()[int(k)]; }
bool withPerson(StoreDocKind k) { return k == StoreDocKind::Requisition || k == StoreDocKind::MaterialReturn; }

Fixed stock(const QString& matno)
{
    return Fixed::fromVariant(db::scalar("select coalesce(sum(num), 0) from mat_kc where storeno = '01' and matno = :m",
                                         {{"m", matno}}));
}

// The window as the menu entry of its caption opens it.
struct Window {
    const Kind& k;
    std::unique_ptr<StoreDocWindow> w;
    explicit Window(StoreDocKind kind) : k(kindOf(kind))
    {
        const menu::MenuEntry* e = menu::resolveMenu(k.caption, QStringLiteral("商品管理"));
        if (e) w.reset(qobject_cast<StoreDocWindow*>(core::createWindow(QString::fromLatin1(e->className))));
        if (!w) return;
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(1300, 700);
        w->show();
        qrtest::settle();
    }
    LineGrid* grid() const { return w->AdvstGrid1; }
    const goodsdoc::GoodsLine& line(int i) const { return w->document().lines.at(i); }
    void click(const char* name) const { qrtest::clickTool(w.get(), name); }
    void type(const char* box, const QString& text) const
    {
        auto* e = w->findChild<QLineEdit*>(box);
        QVERIFY2(e, box);
        e->clear();
        qrtest::typeKeysInto(e, text);
    }
    void cell(int line, const QString& field, const QString& text) const
    {
        qrtest::typeDocCell(grid(), line, field, text);
    }
    // The header a save needs: the warehouse, and the employee where there is one.
    void header(const QString& employee = "E1") const
    {
        type("Edt_storeno", "01");
        if (withPerson(w->kind())) type("Edt_LLNo", employee);
    }
    QString saveOne(const QString& num) const
    {
        header();
        cell(0, "Matno", "G1");
        cell(0, "num", num);
        click("SpeedButtonSave");
        return w->document().head.lsh;
    }
    QString flag(const QString& lsh) const
    {
        return db::text(db::scalar("select flag from " + k.head + " where lsh = :l", {{"l", lsh}}));
    }
};

// Enough lines that reading them back makes the window paint between them.
constexpr int kManyLines = 1000;

// Goods B1000.., each of one base unit, with 10 in stock at 3.3333 each in 01.
void manyGoods(int n)
{
    const QString numbers = "with recursive n(i) as (select 1000 union all select i + 1 from n where i < "
                            + QString::number(999 + n) + ") ";
    db::execute(numbers + "insert into BaseMats(Matno, MatName, unit, xiaolb) select 'B' || i, '货' || i, '个', '' from n");
    db::execute(numbers + "insert into BaseMats_Unit(matno, unit, hsl, barcode, xsprice, mark) "
                          "select 'B' || i, '个', 1, '', 9.99, '0' from n");
    db::execute(numbers + "insert into mat_kc(storeno, matno, num, price, alMoney) "
                          "select '01', 'B' || i, 10, 3.3333, 33.33 from n");
}

// The saved G1 line again for every B goods item, as the window wrote it; the window shows them.
void manyLines(const Window& x, const QString& lsh)
{
    QStringList columns;
    const QSqlRecord r = db::exec("select * from " + x.k.lines + " where 1 = 0").record();
    for (int i = 0; i < r.count(); ++i)
        if (r.fieldName(i).compare("ord", Qt::CaseInsensitive) != 0) columns << r.fieldName(i);
    QStringList picked = columns;
    for (QString& c : picked)
        c = c.compare("Matno", Qt::CaseInsensitive) == 0     ? "b.Matno"
            : c.compare("Matname", Qt::CaseInsensitive) == 0 ? "b.MatName"
                                                             : "d." + c;
    db::execute("insert into " + x.k.lines + "(" + columns.join(',') + ") select " + picked.join(',') + " from "
                    + x.k.lines + " d, BaseMats b where d.lsh = :l and d.Matno = 'G1' and b.Matno like 'B%'",
                {{"l", lsh}});
    x.click("SpeedButtonRefresh");
}

// The main window as far as these windows use it: the query a 查找 asks for.
struct Host : core::WindowHost {
    QStringList asked;
    QWidget* showMdiForm(const QString& className) override
    {
        asked << className;
        return nullptr;
    }
    QWidget* setChildForm(const QString&) override { return nullptr; }
    bool childFound() const override { return true; }
    void childClosing(QWidget*) override {}
    void refreshBorder() override {}
    void setRedraw(bool) override {}
    void closeBusinessWindows() override {}
};

} // namespace

Q_DECLARE_METATYPE(StoreDocKind)

class TestStoreDocWindows : public QObject {
    Q_OBJECT

    static void eachKind()
    {
        QTest::addColumn<StoreDocKind>("kind");
        for (const Kind& k : kinds()) QTest::newRow(qPrintable(k.caption)) << k.kind;
    }

private slots:
    void init()
    {
        core::resetSession();
        const QString why = qrtest::freshDatabaseWith(seed);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        qrtest::loginAs("Admin", QStringLiteral("仓管员"));
    }
    void cleanup()
    {
        core::session().host = nullptr;
        core::providePicker<core::EmployeePick>({});
        core::providePicker<core::StorePick>({});
        office::setOpenHook({});
    }

    // The clerk's road through each window: opened from its menu caption in a new document,
    // the header filled, two lines at the warehouse's stock cost (9.99 and 4.995), 1.5 pieces
    // of the first (a loss in profit and loss), saved, audited and un-audited with the stock each
    // moves: profit and loss by the signed quantities, the stocktake not at all, the requisition
    // out, the return in.
    void clerkRoad_data()
    {
        QTest::addColumn<StoreDocKind>("kind");
        QTest::addColumn<QString>("num");
        QTest::addColumn<QString>("totals");        // hjsl | hjje
        QTest::addColumn<QString>("audited");       // the stock of G1 and G2 while audited
        QTest::newRow("profit and loss") << StoreDocKind::ProfitLoss << "-1.5" << "1.50|0.00" << "98.5 53";
        QTest::newRow("stocktake") << StoreDocKind::Stocktake << "1.5" << "4.50|29.98" << "100 50";
        QTest::newRow("requisition") << StoreDocKind::Requisition << "1.5" << "4.50|29.98" << "98.5 47";
        QTest::newRow("material return") << StoreDocKind::MaterialReturn << "1.5" << "4.50|29.98" << "101.5 53";
    }
    void clerkRoad()
    {
        QFETCH(StoreDocKind, kind);
        QFETCH(QString, num);
        QFETCH(QString, totals);
        QFETCH(QString, audited);
        qrtest::ScriptedAnswerer a;
        Window x(kind);
        QVERIFY(x.w);
        QCOMPARE(x.w->windowTitle(), x.k.caption);
        QCOMPARE(x.w->EditMode, QStringLiteral("增加"));
        QCOMPARE(x.w->Edtman->text(), QStringLiteral("Admin"));
        x.header();
        QCOMPARE(x.w->nameEdit("storeno")->text(), QStringLiteral("总仓"));
        if (x.w->Edthh) qrtest::typeKeysInto(x.w->Edthh, "P7");
        if (x.w->cmbb_PD) {
            x.w->cmbb_PD->setFocus();
            QTest::keyClick(x.w->cmbb_PD, Qt::Key_Down);
            QCOMPARE(x.w->cmbb_PD->currentText(), QStringLiteral("全盘盘点"));
        }

        x.cell(0, "Matno", "G1");
        QCOMPARE(x.line(0).matname, QStringLiteral("可乐"));
        QCOMPARE(x.line(0).price, Fixed::fromString("9.99"));      // the stock's cost, not the 8 paid
        x.cell(0, "num", num);
        x.cell(1, "Matno", "G2");
        QCOMPARE(x.line(1).price, Fixed::fromString("4.995"));
        x.cell(1, "num", "3");
        QCOMPARE(x.grid()->text(1, "almoney"), QStringLiteral("14.99"));   // 14.985 half away from zero
        x.click("SpeedButtonSave");
        QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join(",")));
        const QString lsh = x.w->document().head.lsh;
        QVERIFY(!lsh.isEmpty());
        QCOMPARE(x.w->EditMode, QStringLiteral("浏览"));

        const QString sign = num.startsWith('-') ? "-" : "";
        QCOMPARE(qrtest::rowsText("select Matno, Unit, num, hsnum, almoney from " + x.k.lines + " order by ord"),
                 (QStringList{"G1|个|" + sign + "1.50|" + sign + "1.50|" + sign + "14.99", "G2|瓶|3.00|3.00|14.99"}));
        QCOMPARE(qrtest::rowsText("select storename, hjsl, hjje, flag, man from " + x.k.head),
                 QStringList{"总仓|" + totals + "|0.00|Admin"});
        // What each kind keeps of its own header.
        const QString own = kind == StoreDocKind::Stocktake ? "mark"
                            : withPerson(kind)              ? "Dept_no || '/' || Dept_name || '/' || LLname || '/' || hh"
                                                            : "hh";
        const QString expectOwn = kind == StoreDocKind::Stocktake ? "1.00" : withPerson(kind) ? "D1/仓储部/张三/P7" : "P7";
        QCOMPARE(qrtest::rowsText("select " + own + " from " + x.k.head), QStringList{expectOwn});
        QCOMPARE(stock("G1"), Fixed(100));

        x.click("SpeedButtonCheck");
        QCOMPARE(a.texts(), (QStringList{"是否确认要审核该单据", "该单据审核成功"}));
        const QStringList expected = audited.split(' ');
        QCOMPARE(stock("G1"), Fixed::fromString(expected[0]));
        QCOMPARE(stock("G2"), Fixed::fromString(expected[1]));
        QCOMPARE(x.flag(lsh), QStringLiteral("1"));
        QVERIFY(x.w->StaticText9->isVisible());
        QCOMPARE(x.w->Edtcheckman->text(), QStringLiteral("Admin"));
        QVERIFY(!x.w->SpeedButtonEdit->isEnabled() && x.w->SpeedButtonUnCheck->isEnabled());

        a.clear();
        x.click("SpeedButtonUnCheck");
        QCOMPARE(a.texts(), (QStringList{"是否确认要反审核该单据", "该单据反审核成功"}));
        QCOMPARE(stock("G1"), Fixed(100));
        QCOMPARE(stock("G2"), Fixed(50));
        QCOMPARE(x.flag(lsh), QStringLiteral("0"));
        QVERIFY(!x.w->StaticText9->isVisible());

        // Another window opened at the number shows the document as stored.
        Window y(kind);
        QVERIFY(y.w->openAtNumber(lsh, true));
        QCOMPARE(y.w->document().lines.size(), 2);
        QCOMPARE(y.line(0).num, Fixed::fromString(num));
        if (y.w->Edthh) QCOMPARE(y.w->Edthh->text(), QStringLiteral("P7"));
        if (y.w->cmbb_PD) QCOMPARE(y.w->cmbb_PD->currentIndex(), 1);
        if (withPerson(kind)) QCOMPARE(y.w->nameEdit("Dept_no")->text(), QStringLiteral("仓储部"));
    }

    // A requisition of all 50 of G2 (worth 249.75) with its 金额 typed above or below that:
    // audited, the row is worth nothing, the difference a stock value adjustment of the
    // document that the stock rule counts; un-audited, the row is exactly as it was.
    void emptyingRequisitionAtATypedAmount_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("adjusted");
        QTest::newRow("above the row") << "300" << "50.25";
        QTest::newRow("below the row") << "200" << "-49.75";
    }
    void emptyingRequisitionAtATypedAmount()
    {
        QFETCH(QString, amount);
        QFETCH(QString, adjusted);
        const auto row = [] {
            const QList<QSqlRecord> r = db::records("select num, price, alMoney from mat_kc where storeno = '01' and matno = 'G2'");
            return Fixed::fromVariant(r[0].value(0)).toString() + " " + Fixed::fromVariant(r[0].value(1)).toString() + " "
                + Fixed::fromVariant(r[0].value(2)).toString();
        };
        const auto closing = [] {
            const db::Stmt s = warehouse::closingStockStatement();
            QStringList out;
            for (const QSqlRecord& r : db::records(s.sql, s.params))
                if (r.value(0).toString() == "01" && r.value(1).toString() == "G2")
                    out << Fixed::fromVariant(r.value(2)).toString(2) + " " + Fixed::fromVariant(r.value(3)).toString(2);
            return out;
        };
        // The stock so far as documents: a receipt of what 01 holds of G2.
        db::execute("insert into Mat_RKmt(lsh, orderdate, storeno, flag) values('R0', '2026-01-05', '01', '1')");
        db::execute("insert into Mat_RKdt(lsh, Matno, num, hsnum, almoney) values('R0', 'G2', 50, 50, 249.75)");
        const QString before = row();
        qrtest::ScriptedAnswerer a;
        Window x(StoreDocKind::Requisition);
        x.header();
        x.cell(0, "Matno", "G2");
        x.cell(0, "num", "50");
        x.cell(0, "almoney", amount);
        x.click("SpeedButtonSave");
        QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join(",")));
        QCOMPARE(qrtest::rowsText("select almoney from Mat_LLdt"), QStringList{amount + ".00"});
        x.click("SpeedButtonCheck");
        QCOMPARE(a.texts(), (QStringList{"是否确认要审核该单据", "该单据审核成功"}));
        QCOMPARE(row(), QString("0.0000 4.9950 0.0000"));
        QCOMPARE(qrtest::rowsText("select d.almoney from Mat_KCTZdt d join Mat_KCTZmt m on m.lsh = d.lsh "
                                  "where d.Matno = 'G2' and m.srctable = 'Mat_LLdt'"),
                 QStringList{adjusted});
        QCOMPARE(closing(), QStringList{"0.00 0.00"});
        a.clear();
        x.click("SpeedButtonUnCheck");
        QCOMPARE(a.texts(), (QStringList{"是否确认要反审核该单据", "该单据反审核成功"}));
        QCOMPARE(row(), before);
        QCOMPARE(closing(), QStringList{"50.00 249.75"});
        QCOMPARE(db::scalar("select count(*) from Mat_KCTZdt").toInt(), 0);
    }

    // A shortage or a closed month refuses the audit: the window says so, the document stays
    // held and the stock as it was.
    void refusedAudit_data()
    {
        QTest::addColumn<StoreDocKind>("kind");
        QTest::addColumn<QString>("num");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QString>("message");
        const QString shortage = "该单据审核失败", locked = "该时间段仓库已经结转,需反结转！";
        QTest::newRow("loss beyond the stock") << StoreDocKind::ProfitLoss << "-100.5" << false << shortage;
        QTest::newRow("requisition beyond the stock") << StoreDocKind::Requisition << "100.5" << false << shortage;
        QTest::newRow("stocktake in a closed month") << StoreDocKind::Stocktake << "1" << true << locked;
        QTest::newRow("return in a closed month") << StoreDocKind::MaterialReturn << "1" << true << locked;
    }
    void refusedAudit()
    {
        QFETCH(StoreDocKind, kind);
        QFETCH(QString, num);
        QFETCH(bool, closed);
        QFETCH(QString, message);
        qrtest::ScriptedAnswerer a;
        Window x(kind);
        const QString lsh = x.saveOne(num);
        QVERIFY(!lsh.isEmpty());
        if (closed) qrtest::Shop().closedMonth("01", QDate::currentDate().addDays(1));
        x.click("SpeedButtonCheck");
        QCOMPARE(a.lastText(), message);
        QCOMPARE(x.flag(lsh), QStringLiteral("0"));
        QCOMPARE(stock("G1"), Fixed(100));
        QVERIFY(!x.w->StaticText9->isVisible());
        QVERIFY(x.w->SpeedButtonCheck->isEnabled());
    }

    // What a save refuses, each with its message, nothing written.
    void saveRefusals_data()
    {
        QTest::addColumn<StoreDocKind>("kind");
        QTest::addColumn<QString>("store");
        QTest::addColumn<QString>("employee");
        QTest::addColumn<QString>("goods");
        QTest::addColumn<QString>("message");
        QTest::newRow("an employee who left") << StoreDocKind::Requisition << "01" << "E3" << "G1"
                                              << "部门不能为空,请输入数据";
        QTest::newRow("an unknown employee") << StoreDocKind::MaterialReturn << "01" << "E9" << "G1"
                                             << "部门不能为空,请输入数据";
        QTest::newRow("return without warehouse") << StoreDocKind::MaterialReturn << "" << "E1" << ""
                                                  << "仓库不能为空,请输入数据";
        QTest::newRow("unknown warehouse") << StoreDocKind::ProfitLoss << "09" << "" << "" << "仓库不能为空,请输入数据";
        QTest::newRow("goods not stocked there") << StoreDocKind::Stocktake << "01" << "" << "G5"
                                                 << "第1行与品名为空,不能保存!";
    }
    void saveRefusals()
    {
        QFETCH(StoreDocKind, kind);
        QFETCH(QString, store);
        QFETCH(QString, employee);
        QFETCH(QString, goods);
        QFETCH(QString, message);
        qrtest::ScriptedAnswerer a;
        Window x(kind);
        x.type("Edt_storeno", store);
        if (withPerson(kind)) x.type("Edt_LLNo", employee);
        if (!goods.isEmpty()) x.cell(0, "Matno", goods);
        // A code that names nothing the warehouse holds offers the goods chooser: none chosen.
        x.click("SpeedButtonSave");
        QCOMPARE(a.lastText(), message);
        QCOMPARE(x.w->EditMode, QStringLiteral("增加"));
        QCOMPARE(db::scalar("select count(*) from " + x.k.head).toInt(), 0);
    }

    // The department is the employee's: it follows the code typed or chosen, and can be
    // neither typed nor chosen apart; the employee chooser lists employees by code.
    void departmentFollowsEmployee()
    {
        qrtest::ScriptedAnswerer a;
        int storeAsked = 0;
        core::providePicker<core::StorePick>([&](const core::StorePick&, QWidget*) {
            ++storeAsked;
            return std::optional<core::Picked>();
        });
        core::EmployeePick asked{.key = core::EmployeePick::Key::OperatorCode};
        core::providePicker<core::EmployeePick>([&](const core::EmployeePick& r, QWidget*) {
            asked = r;
            return std::optional<core::Picked>(core::Picked{.code = "E2"});
        });
        Window x(StoreDocKind::Requisition);
        QLineEdit* dept = x.w->codeEdit("Dept_no");
        QVERIFY(dept->isReadOnly());
        x.type("Edt_LLNo", "E1");
        QCOMPARE(dept->text(), QStringLiteral("D1"));
        QCOMPARE(x.w->nameEdit("Dept_no")->text(), QStringLiteral("仓储部"));
        QTest::mouseDClick(dept, Qt::LeftButton);
        QCOMPARE(storeAsked, 0);
        QCOMPARE(dept->text(), QStringLiteral("D1"));
        QTest::mouseDClick(x.w->codeEdit("LLno"), Qt::LeftButton);
        QVERIFY(asked.key == core::EmployeePick::Key::EmployeeCode);
        QCOMPARE(x.w->nameEdit("LLno")->text(), QStringLiteral("李四"));
        QCOMPARE(x.w->nameEdit("Dept_no")->text(), QStringLiteral("生产部"));
        x.type("Edt_LLNo", "E9");
        QCOMPARE(dept->text(), QString());
        QCOMPARE(x.w->nameEdit("Dept_no")->text(), QString());
        x.type("Edt_LLNo", "E2");
        x.type("Edt_storeno", "01");
        x.cell(0, "Matno", "G1");
        x.cell(0, "num", "1");
        x.click("SpeedButtonSave");
        QCOMPARE(qrtest::rowsText("select Dept_no, Dept_name, LLno, LLname from Mat_LLmt"),
                 QStringList{"D2|生产部|E2|李四"});
        // Browsing: nothing follows, nothing opens.
        QVERIFY(x.w->codeEdit("LLno")->isReadOnly());
        QTest::mouseDClick(x.w->codeEdit("LLno"), Qt::LeftButton);
        QCOMPARE(x.w->nameEdit("LLno")->text(), QStringLiteral("李四"));
    }

    // The requisition has no barcode option: every scan counts one piece, the second scan of
    // the same goods adds to its line, and the scanner keeps the focus, whatever was kept for
    // the option before.
    // The count under 品名 counts the lines with goods, not the empty line kept at the end.
    void footerCountsLinesWithGoods()
    {
        qrtest::ScriptedAnswerer a;
        qrtest::Shop()
            .goods({.matno = "G3", .name = "橙汁", .unit = "瓶", .units = {{.unit = "瓶", .xsprice = Fixed(7)}}})
            .stock({.store = "01", .matno = "G3", .num = Fixed(5), .price = Fixed(3), .amount = Fixed(15)});
        Window x(StoreDocKind::Requisition);
        QCOMPARE(x.grid()->lineCount(), 1);
        QCOMPARE(x.grid()->footerText("Matname"), QStringLiteral("0"));
        x.header();
        x.cell(0, "Matno", "G1");
        x.cell(1, "Matno", "G2");
        x.cell(2, "Matno", "G3");
        QCOMPARE(x.grid()->lineCount(), 4);
        QCOMPARE(x.grid()->footerText("Matname"), QStringLiteral("3"));
        for (int i = 0; i < 3; ++i) x.cell(i, "num", "1");
        x.click("SpeedButtonSave");
        QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join(",")));
        QCOMPARE(x.grid()->footerText("Matname"), QStringLiteral("3"));
    }

    void requisitionScansOnePieceEach()
    {
        qrtest::ScriptedAnswerer a;
        QString keep = "0";
        FormLayoutValue("frmMat_LL", "ckb_txm", keep, 1);
        Window x(StoreDocKind::Requisition);
        x.w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(x.w.get()));
        QVERIFY(!x.w->ckb_txm->isVisible());
        QVERIFY(!x.w->Sg2->isVisible());
        x.header();
        auto scan = [&] {
            qrtest::typeKeysInto(x.w->EdtBarcode, "6901");
            QTest::keyClick(x.w->EdtBarcode, Qt::Key_Return);
            qrtest::settle();
        };
        scan();
        QCOMPARE(QApplication::focusWidget(), x.w->EdtBarcode);
        QCOMPARE(x.line(0).num, Fixed(1));
        scan();
        QCOMPARE(x.line(0).matno, QStringLiteral("G1"));
        QCOMPARE(x.line(0).num, Fixed(2));
        QCOMPARE(x.line(0).almoney(), Fixed::fromString("19.98"));
        QCOMPARE(x.w->document().lines.size(), 2);
        QCOMPARE(QApplication::focusWidget(), x.w->EdtBarcode);
        QVERIFY(a.shown.isEmpty());
        keep = "1";
        FormLayoutValue("frmMat_LL", "ckb_txm", keep, 1);
    }

    // A profit and loss made by a stocktake's adjustment keeps what the window does not show
    // through an edit: its supplier mark, stocktake number, production number and state.
    void profitAndLossCarriesHiddenFields()
    {
        qrtest::ScriptedAnswerer a;
        db::execute("insert into Mat_SYmt(lsh, orderdate, storeno, storename, sup_no, sup_name, yslsh, sgh, hh, man, "
                    "man_na, flag, state, hjsl, hjje, hjlsje, zdiscount, isprint) values('MS1', :d, '01', '总仓', 'pdtz', "
                    "'盘点调整', 'MP9', 'S9', 'H1', 'Admin', '仓管员', '0', '1', 2, 19.98, 19.98, 0, 0)",
                    {{"d", db::dateText(QDate::currentDate())}});
        db::execute("insert into Mat_SYdt(lsh, Matno, Matname, zUnit, Unit, hsl, price, discount, num, hsnum, zkMoney, "
                    "almoney, flag) values('MS1', 'G1', '可乐', '个', '个', 1, 9.99, 100, 2, 2, 19.98, 19.98, '0')");
        Window x(StoreDocKind::ProfitLoss);
        QVERIFY(x.w->openAtNumber("MS1", true));
        x.click("SpeedButtonEdit");
        QCOMPARE(x.w->EditMode, QStringLiteral("修改"));
        x.cell(0, "num", "-1.5");
        x.click("SpeedButtonSave");
        QVERIFY2(a.texts().isEmpty(), qPrintable(a.texts().join(",")));
        QCOMPARE(qrtest::rowsText("select sup_no, sup_name, yslsh, sgh, hh, state, hjsl, hjje from Mat_SYmt"),
                 QStringList{"pdtz|盘点调整|MP9|S9|H1|1.00|-1.50|-14.99"});
    }

    // A new profit and loss proposes the only warehouse in use and goes on to the remark;
    // with two in use it proposes none.
    void profitAndLossProposesTheOnlyWarehouse()
    {
        qrtest::ScriptedAnswerer a;
        {
            Window x(StoreDocKind::ProfitLoss);
            QVERIFY(x.w->codeEdit("storeno")->text().isEmpty());
        }
        db::execute("update basestore set static = '1' where StoreNo = '02'");
        Window x(StoreDocKind::ProfitLoss);
        QCOMPARE(x.w->codeEdit("storeno")->text(), QStringLiteral("01"));
        QCOMPARE(x.w->nameEdit("storeno")->text(), QStringLiteral("总仓"));
        x.w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(x.w.get()));
        x.click("SpeedButtonCancel");
        x.click("SpeedButtonAdd");
        QCOMPARE(x.w->codeEdit("storeno")->text(), QStringLiteral("01"));
        QCOMPARE(QApplication::focusWidget(), x.w->Edtremark);
    }

    // The stocktake's type and warehouse are fixed while it is browsed; 最前 and 最后 find a
    // stocktake from an empty window, 向前 and 向后 need one shown.
    void stocktakeBrowsing()
    {
        qrtest::ScriptedAnswerer a;
        QStringList saved;
        {
            Window x(StoreDocKind::Stocktake);
            saved << x.saveOne("7");
            x.click("SpeedButtonAdd");
            saved << x.saveOne("8");
            QVERIFY(!x.w->cmbb_PD->isEnabled());
            QVERIFY(x.w->codeEdit("storeno")->isReadOnly());
            QVERIFY(x.w->Sg2->isVisibleTo(x.w.get()));
        }
        // An operator who may not add: the window stays empty in browse state.
        db::execute("insert into dict_employee(Emp_Code, Emp_Name) values('U2', '小王')");
        db::execute("insert into Operator(syscode, Emp_Code, SN, AddNo, UpdateNO, DelNO, CheckNO, NoCheckNo, PrintNo, "
                    "GaiDanNo, ReadNO, AQueryNo) select '1', 'U2', SN, '0','1','1','1','1','1','1','1','1' from Modules "
                    "where Frm_Name = '商品盘点单'");
        qrtest::loginAs("U2", QStringLiteral("小王"));
        Window y(StoreDocKind::Stocktake);
        QCOMPARE(y.w->EditMode, QStringLiteral("浏览"));
        QVERIFY(y.w->document().head.lsh.isEmpty());
        y.click("SpeedButtonUp");
        QVERIFY(y.w->document().head.lsh.isEmpty());
        y.click("SpeedButtonFirst");
        QCOMPARE(y.w->document().head.lsh, saved[0]);
        y.click("SpeedButtonNext");
        QCOMPARE(y.w->document().head.lsh, saved[1]);
        Window z(StoreDocKind::Stocktake);
        z.click("SpeedButtonLast");
        QCOMPARE(z.w->document().head.lsh, saved[1]);
        // The super user in any letter case holds every right without a rights row.
        qrtest::loginAs("ADMIN", QStringLiteral("仓管员"));
        Window s(StoreDocKind::Stocktake);
        QCOMPARE(s.w->EditMode, QStringLiteral("增加"));
        s.click("SpeedButtonCancel");
        s.click("SpeedButtonFirst");
        QCOMPARE(s.w->document().head.lsh, saved[0]);
        QVERIFY(s.w->SpeedButtonEdit->isEnabled());
    }

    // With FhlxLevel "1" a clerk other than Admin types no minus sign into 数量 or 金额 of the
    // stocktake, requisition and material return; profit and loss takes it from everybody, and
    // Admin is not bound.
    void minusSignGuard_data()
    {
        QTest::addColumn<StoreDocKind>("kind");
        QTest::addColumn<QString>("clerk");
        QTest::addColumn<bool>("guarded");
        QTest::newRow("profit and loss") << StoreDocKind::ProfitLoss << "C01" << false;
        QTest::newRow("stocktake") << StoreDocKind::Stocktake << "C01" << true;
        QTest::newRow("requisition") << StoreDocKind::Requisition << "C01" << true;
        QTest::newRow("material return") << StoreDocKind::MaterialReturn << "C01" << true;
        QTest::newRow("requisition by Admin") << StoreDocKind::Requisition << "Admin" << false;
    }
    void minusSignGuard()
    {
        QFETCH(StoreDocKind, kind);
        QFETCH(QString, clerk);
        QFETCH(bool, guarded);
        core::session().Switches.FhlxLevel = "1";
        if (clerk != "Admin") {
            db::execute("insert into baseMats_lb(CodeNo, CodeName, ParentID) values('01', '饮料', '')");
            stockfx::clerkWithRights(clerk, kindOf(kind).caption);
        }
        qrtest::ScriptedAnswerer a;
        Window x(kind);
        QCOMPARE(x.w->EditMode, QStringLiteral("增加"));
        x.header();
        x.cell(0, "Matno", "G1");
        // Refused where the entry ends, the line as it was.
        const Fixed num = x.line(0).num;
        x.cell(0, "num", "-1.5");
        QCOMPARE(x.line(0).num, guarded ? num : Fixed::fromString("-1.5"));
        const QString amount = x.grid()->text(0, "almoney");
        x.cell(0, "almoney", "-9.99");
        QCOMPARE(x.grid()->text(0, "almoney"), guarded ? amount : QString("-9.99"));
        // Refused aloud, never dropped without a word.
        QCOMPARE(a.texts().count(QStringLiteral("不能输入负数！")), guarded ? 2 : 0);
    }

    // A typed quantity keeps its places up to the shop's four, a decimal comma is its point, and
    // a quantity whose line the database could not keep is refused aloud, the line as it was;
    // the document then saves on either engine with what the screen shows.
    void quantityAsTyped_data()
    {
        QTest::addColumn<StoreDocKind>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("num");        // the line's quantity afterwards
        QTest::addColumn<bool>("refused");
        for (const Kind& k : kinds()) {
            auto row = [&](const char* name, const QString& typed, const QString& num, bool refused) {
                QTest::newRow(qPrintable(k.caption + " " + name)) << k.kind << typed << num << refused;
            };
            row("third place", "0.755", "0.755", false);
            row("fourth place", "2.0005", "2.0005", false);
            row("decimal comma", "1,5", "1.5", false);
            row("thousands", "1,234", "1234", false);
            row("a Chinese input mode", QStringLiteral("１。５"), "1.5", false);
            row("a barcode in the quantity", "69020000000012", "2", true);
            row("fifteen whole places", "123456789012345", "2", true);
        }
    }
    void quantityAsTyped()
    {
        QFETCH(StoreDocKind, kind);
        QFETCH(QString, typed);
        QFETCH(QString, num);
        QFETCH(bool, refused);
        qrtest::ScriptedAnswerer a;
        Window x(kind);
        x.header();
        x.cell(0, "Matno", "G1");
        x.cell(0, "num", "2");
        QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join(",")));
        x.cell(0, "num", typed);
        QCOMPARE(x.line(0).num, Fixed::fromString(num));
        QCOMPARE(!a.shown.isEmpty(), refused);
        const bool tooLong = typed.section(u'.', 0, 0).size() > 14;
        for (const QString& m : a.texts())
            QVERIFY2(m.contains(tooLong ? QStringLiteral("数值超出范围") : QStringLiteral("不是有效的数字")), qPrintable(m));
        a.clear();
        x.click("SpeedButtonSave");
        QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join(",")));
        QCOMPARE(Fixed::fromVariant(db::scalar("select num from " + x.k.lines)), Fixed::fromString(num));
        QCOMPARE(Fixed::fromVariant(db::scalar("select almoney from " + x.k.lines)),
                 goodsdoc::lineAmount(x.line(0).price, Fixed::fromString(num), x.line(0).discount));
    }

    // A click right of 品名 on an unfinished line: the stocktake puts the cursor on 品名 of a line
    // whose code found no goods, the others on 商品编号 of a line without code or name.
    void clickOnAnUnfinishedLine_data()
    {
        QTest::addColumn<StoreDocKind>("kind");
        QTest::addColumn<QString>("coded");     // where the cursor goes on a line with a code and no name
        QTest::addColumn<QString>("empty");     // on the empty last line
        QTest::newRow("profit and loss") << StoreDocKind::ProfitLoss << "Matno" << "Matno";
        QTest::newRow("stocktake") << StoreDocKind::Stocktake << "Matname" << "num";
        QTest::newRow("requisition") << StoreDocKind::Requisition << "Matno" << "Matno";
        QTest::newRow("material return") << StoreDocKind::MaterialReturn << "Matno" << "Matno";
    }
    void clickOnAnUnfinishedLine()
    {
        QFETCH(StoreDocKind, kind);
        QFETCH(QString, coded);
        QFETCH(QString, empty);
        qrtest::ScriptedAnswerer a;
        Window x(kind);
        x.header();
        x.cell(0, "Matno", "G1");
        // A code that finds nothing adds no line: it replaces goods found first, so that the
        // empty last line stays below it.
        x.cell(1, "Matno", "G2");
        x.cell(1, "Matno", "G77");
        QCOMPARE(x.w->document().lines.size(), 3);
        QCOMPARE(x.line(1).matno, QStringLiteral("G77"));
        QVERIFY(x.line(1).matname.isEmpty());
        const auto clickAt = [&](int line, const QString& field) {
            QTest::mouseClick(x.grid()->viewport(), Qt::LeftButton, {},
                              x.grid()->visualRect(x.grid()->model()->index(line, x.grid()->columnOf(field))).center());
            qrtest::settle();
            return x.grid()->currentField();
        };
        QCOMPARE(clickAt(0, "num"), QStringLiteral("num"));      // a finished line keeps the click
        QCOMPARE(clickAt(1, "num"), coded);
        QCOMPARE(clickAt(2, "num"), empty);
    }

    // The stock preview of what the audit would do: F5 in profit and loss, F1 in the two of an
    // employee, with the sign of what comes next; the stocktake has none.
    void stockPreviewKeys_data()
    {
        QTest::addColumn<StoreDocKind>("kind");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("signs");     // before the audit, after it
        QTest::newRow("profit and loss") << StoreDocKind::ProfitLoss << int(Qt::Key_F5) << "1 -1";
        QTest::newRow("stocktake") << StoreDocKind::Stocktake << int(Qt::Key_F5) << "";
        QTest::newRow("requisition") << StoreDocKind::Requisition << int(Qt::Key_F1) << "-1 1";
        QTest::newRow("material return") << StoreDocKind::MaterialReturn << int(Qt::Key_F1) << "1 -1";
    }
    void stockPreviewKeys()
    {
        QFETCH(StoreDocKind, kind);
        QFETCH(int, key);
        QFETCH(QString, signs);
        qrtest::ScriptedAnswerer a;
        Window x(kind);
        x.saveOne("1.5");
        QStringList seen;
        auto record = [&](QDialog* d) {
            if (auto* w = qobject_cast<TfrmMat_kcCheck*>(d)) seen << w->PreviewSql.params.value("sp_sign1").toString();
            return int(QDialog::Accepted);
        };
        a.dialogs << record << record;
        x.grid()->setFocus();
        QTest::keyClick(x.grid(), Qt::Key(key));
        x.click("SpeedButtonCheck");
        QTest::keyClick(x.grid(), Qt::Key(key));
        QCOMPARE(seen.join(' '), signs);
    }

    // 查找 opens each window's own query.
    void findOpensItsQuery_data() { eachKind(); }
    void findOpensItsQuery()
    {
        QFETCH(StoreDocKind, kind);
        qrtest::ScriptedAnswerer a;
        Host host;
        core::session().host = &host;
        Window x(kind);
        x.click("SpeedButtonCancel");
        QVERIFY(x.w->SpeedButtonFind->isEnabled());
        x.click("SpeedButtonFind");
        QCOMPARE(host.asked, QStringList{x.k.query});
    }

    // The print: the requisition prints as a delivery note on its own sheet, the others under
    // their caption; "(草稿)" until audited; the header cells each fills.
    void printSheets_data()
    {
        QTest::addColumn<StoreDocKind>("kind");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("cells");     // B3 C3 D3 E3 C4
        QTest::newRow("profit and loss") << StoreDocKind::ProfitLoss << "商品入库2" << "商品损益单"
                                         << "||单据号:||总仓";
        QTest::newRow("requisition") << StoreDocKind::Requisition << "商品出货2" << "出货单"
                                     << "领料人:|张三||单据号:|总仓";
        QTest::newRow("material return") << StoreDocKind::MaterialReturn << "商品入库2" << "商品退料单"
                                         << "部  门:|仓储部|单据号:||总仓";
    }
    void printSheets()
    {
        QFETCH(StoreDocKind, kind);
        QFETCH(QString, sheet);
        QFETCH(QString, title);
        QFETCH(QString, cells);
        qrtest::ScriptedAnswerer a;
        QStringList opened;
        office::setOpenHook([&](const QString& p) {
            opened << p;
            return true;
        });
        QFile::remove(paths::inProgram("Quon_print.xlsx"));
        QVERIFY(QFile::copy(QStringLiteral(QR_TEMPLATE_DIR "/Quon_print.xlsx"), paths::inProgram("Quon_print.xlsx")));
        Window x(kind);
        const QString lsh = x.saveOne("1.5");
        auto text = [&](int row, int col) {
            office::XlsxTemplate t;
            if (!t.open(opened.last(), sheet)) return QStringLiteral("?") + t.error();
            return t.text(row, col);
        };
        x.w->PrintDocument("Preview");
        QCOMPARE(text(2, 1), title + "(草稿)");
        QCOMPARE(QStringList({text(3, 2), text(3, 3), text(3, 4), text(3, 5), text(4, 3)}).join('|'), cells);
        QCOMPARE(text(3, 6), lsh);
        QCOMPARE(text(6, 2), QStringLiteral("G1"));
        QCOMPARE(db::scalar("select isprint from " + x.k.head).toInt(), 1);
        x.click("SpeedButtonCheck");
        x.w->PrintDocument("Out");
        QCOMPARE(text(2, 1), title);
        QCOMPARE(db::scalar("select isprint from " + x.k.head).toInt(), 1);
    }

    // A queued call and a timer made just before an audit wait for its end, and none runs inside
    // the audit's transaction. Qt's own (a queued call, a zero timer): the busy sign's paints run
    // nothing but paints, so they run once it has committed. The program's own (ui::later, a
    // QTimer): they wait for the whole work, though the message boxes it shows run an event loop
    // of their own (the answer to "该单据审核成功" is awaited while the work still reads the
    // document back).
    void postedCallsWaitForTheAudit_data()
    {
        QTest::addColumn<bool>("program");
        QTest::newRow("Qt's, the boxes answered at once") << false;
        QTest::newRow("the program's, the boxes running their loops") << true;
    }
    void postedCallsWaitForTheAudit()
    {
        QFETCH(bool, program);
        constexpr int kLines = 400;
        manyGoods(kLines);
        qrtest::LoopingAnswerer a;
        a.loops = program ? 5 : 0;
        Window x(StoreDocKind::Requisition);
        const QString lsh = x.saveOne("1.5");
        QVERIFY(!lsh.isEmpty());
        manyLines(x, lsh);
        qrtest::settle();
        a.clear();
        QStringList ran;
        const auto look = [&](const QString& who) {
            ran << who + ":" + (db::inTransaction() ? QStringLiteral("in the audit") : x.flag(lsh))
                       + (ui::workRunning() ? ":during the work" : "");
        };
        ui::fault::busyAtOnce(true);
        const auto off = qScopeGuard([] { ui::fault::busyAtOnce(false); });
        QTimer timer;
        timer.setSingleShot(true);
        connect(&timer, &QTimer::timeout, this, [&] { look("timer"); });
        if (program) {
            // Made as the confirmation is answered: just before the work starts.
            a.answered = [&] {
                ui::later(x.w.get(), [&] { look("queued"); });
                timer.start(0);
            };
        } else {
            QMetaObject::invokeMethod(qApp, [&] { look("queued"); }, Qt::QueuedConnection);
            QTimer::singleShot(0, qApp, [&] { look("timer"); });
        }
        x.click("SpeedButtonCheck");
        QCOMPARE(a.texts(), (QStringList{QStringLiteral("是否确认要审核该单据"), QStringLiteral("该单据审核成功")}));
        QTRY_COMPARE(ran.size(), 2);
        ran.sort();
        QCOMPARE(ran, (QStringList{"queued:1", "timer:1"}));
    }

    // An audit and an un-audit of a document of many lines show the busy sign, keep the window
    // painted while they run and take no click meanwhile: a click on 增加 and a close sent while
    // the work runs are refused, never taken after it (增加 was not to be clicked when the clerk
    // clicked it), and the message that follows names them.
    void longAuditShowsItsWork_data()
    {
        QTest::addColumn<StoreDocKind>("kind");
        QTest::addColumn<QString>("afterAudit");   // the stock of the first many-line goods item
        QTest::newRow("stocktake") << StoreDocKind::Stocktake << "10";
        QTest::newRow("requisition") << StoreDocKind::Requisition << "8.5";
    }
    void longAuditShowsItsWork()
    {
        QFETCH(StoreDocKind, kind);
        QFETCH(QString, afterAudit);
        constexpr int kLines = 400;
        manyGoods(kLines);
        qrtest::ScriptedAnswerer a;
        Window x(kind);
        const QString lsh = x.saveOne("1.5");
        QVERIFY(!lsh.isEmpty());
        manyLines(x, lsh);
        QCOMPARE(x.w->document().lines.size(), kLines + 1);

        // What happens while the sign is up: the grid asked to paint again, a click on 增加 and a
        // close event posted (the audit), the window closed outright (the un-audit), every paint of
        // the window counted, the window's mode and whether it is open seen at every event.
        struct Watch : QObject {
            QWidget* window = nullptr;
            std::function<QString()> mode;
            QString signText;
            QSet<QString> modes;
            bool closedDuring = false;
            bool closeRefused = false;
            int paints = 0;
            bool sent = false;
            bool click = true;
            bool eventFilter(QObject* o, QEvent* e) override
            {
                QLabel* sign = ui::busySign();
                if (!sign) return false;
                if (signText.isEmpty()) signText = sign->text();
                modes << mode();
                closedDuring = closedDuring || !window->isVisible();
                if (!sent) {
                    sent = true;
                    auto* add = window->findChild<QToolButton*>("SpeedButtonAdd");
                    const QPointF at = QRectF(add->rect()).center();
                    const QPointF global = add->mapToGlobal(at);
                    if (click) {
                        QCoreApplication::postEvent(add, new QMouseEvent(QEvent::MouseButtonPress, at, global,
                                                                         Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
                        QCoreApplication::postEvent(add, new QMouseEvent(QEvent::MouseButtonRelease, at, global,
                                                                         Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
                    }
                    // A close event posted with the click; a close asked for outright without it.
                    if (click) QCoreApplication::postEvent(window, new QCloseEvent);
                    else closeRefused = !window->close();
                    window->findChild<LineGrid*>()->viewport()->update();
                }
                auto* w = qobject_cast<QWidget*>(o);
                if (e->type() == QEvent::Paint && w && w != sign && window->isAncestorOf(w)) ++paints;
                return false;
            }
        } watch;
        watch.window = x.w.get();
        watch.mode = [&] { return x.w->EditMode; };
        ui::fault::busyAtOnce(true);
        const auto off = qScopeGuard([] { ui::fault::busyAtOnce(false); });
        qApp->installEventFilter(&watch);
        const auto unwatch = qScopeGuard([&] { qApp->removeEventFilter(&watch); });

        const QStringList steps{"SpeedButtonCheck", "SpeedButtonUnCheck"};
        const QStringList signs{QStringLiteral("正在审核…"), QStringLiteral("正在反审核…")};
        // Neither 增加 nor the close is taken after the work; the outcome names them.
        const QList<QStringList> told{
            {QStringLiteral("是否确认要审核该单据"),
             QStringLiteral("该单据审核成功\n\n等待期间的按键未被接受：鼠标点击 关闭窗口。")},
            {QStringLiteral("是否确认要反审核该单据"), QStringLiteral("该单据反审核成功\n\n等待期间的按键未被接受：关闭窗口。")}};
        const QStringList flags{"1", "0"};
        const QStringList stocks{afterAudit, "10"};
        for (int i = 0; i < steps.size(); ++i) {
            a.clear();
            watch.signText.clear();
            watch.modes.clear();
            watch.paints = 0;
            watch.sent = false;
            watch.click = i == 0;
            x.click(qPrintable(steps[i]));
            QCOMPARE(watch.signText, signs[i]);
            QVERIFY2(watch.paints > 0, qPrintable(steps[i]));
            QVERIFY(!ui::busySign());
            // Nothing was taken while the work ran: browsing this document, open.
            QCOMPARE(watch.modes, QSet<QString>{QStringLiteral("浏览")});
            QVERIFY(!watch.closedDuring);
            QCOMPARE(x.flag(lsh), flags[i]);
            QCOMPARE(stock("B1000"), Fixed::fromString(stocks[i]));
            QTRY_COMPARE(a.texts(), told[i]);
            QCOMPARE(db::scalar("select count(*) from " + x.k.head).toInt(), 1);
            // Still this document, browsed, in its open window.
            qrtest::settle();
            QCOMPARE(x.w->EditMode, QStringLiteral("浏览"));
            QCOMPARE(x.w->document().head.lsh, lsh);
            QVERIFY(x.w->isVisible());
            // The close, refused while the un-audit ran, is taken when asked again.
            if (i == 1) {
                QVERIFY(watch.closeRefused);
                QVERIFY(x.w->close());
            }
        }
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    // After long work the window reads its document back (or draws the lines the work found), and
    // on a document of many lines that is a wait too: the work's sign is up when the lines land in
    // the grid, the window is painted while they are made after the last statement, and it is the
    // one sign of that work (down only while a message is answered). One row per road.
    void readingBackIsPartOfTheWork_data()
    {
        QTest::addColumn<QStringList>("before");   // clicked first, unwatched
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("sign");
        QTest::addColumn<QStringList>("told");
        QTest::addColumn<int>("shows");             // the times the sign comes up
        QTest::addColumn<QString>("flag");
        QTest::addColumn<int>("shown");             // lines in the window afterwards
        QTest::addColumn<int>("adjustments");       // profit-and-loss documents written
        constexpr int n = kManyLines;
        QTest::newRow("审核") << QStringList{} << "SpeedButtonCheck" << QStringLiteral("正在审核…")
                            << QStringList{QStringLiteral("是否确认要审核该单据"), QStringLiteral("该单据审核成功")} << 2
                            << "1" << n + 1 << 0;
        QTest::newRow("反审") << QStringList{"SpeedButtonCheck"} << "SpeedButtonUnCheck" << QStringLiteral("正在反审核…")
                            << QStringList{QStringLiteral("是否确认要反审核该单据"), QStringLiteral("该单据反审核成功")}
                            << 2 << "0" << n + 1 << 0;
        // Book stock 0, counted 1.5 of each: every line differs, and the differences are drawn.
        QTest::newRow("差错") << QStringList{"SpeedButtonCheck"} << "SpeedButtonCha"
                            << QStringLiteral("正在处理数据,请稍等......")
                            << QStringList{QStringLiteral("差错检查方法：盘点表-帐面库存...... ")} << 1 << "1" << n + 1 << 0;
        QTest::newRow("调整") << QStringList{"SpeedButtonCheck", "SpeedButtonCha"} << "ToolBtn_tz"
                            << QStringLiteral("正在调整库存…") << QStringList{} << 1 << "1" << n + 1 << 1;
    }
    void readingBackIsPartOfTheWork()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, key);
        QFETCH(QString, sign);
        QFETCH(QStringList, told);
        QFETCH(int, shows);
        QFETCH(QString, flag);
        QFETCH(int, shown);
        QFETCH(int, adjustments);
        manyGoods(kManyLines);
        qrtest::ScriptedAnswerer a;
        Window x(StoreDocKind::Stocktake);
        const QString lsh = x.saveOne("1.5");
        QVERIFY(!lsh.isEmpty());
        manyLines(x, lsh);
        for (const QString& b : before) x.click(qPrintable(b));
        qrtest::settle();
        a.clear();

        struct Watch : QObject {
            QWidget* window = nullptr;
            LineGrid* grid = nullptr;
            QPointer<QLabel> last;
            int signs = 0, shows = 0;
            qint64 statements = -1;
            int paintsSince = 0;        // paints of the window since the last statement
            QStringList atResets;       // the sign and those paints when the grid takes its lines
            bool eventFilter(QObject* o, QEvent* e) override
            {
                QLabel* s = ui::busySign();
                if (s && s != last) {
                    ++signs;
                    last = s;
                }
                auto* w = qobject_cast<QWidget*>(o);
                if (e->type() == QEvent::Show && w && window->isAncestorOf(w)
                    && (o->objectName() == QLatin1String("BusySign") || o->objectName() == QLatin1String("PnlShow")))
                    ++shows;
                if (e->type() == QEvent::Paint && w && w != s && window->isAncestorOf(w)) {
                    if (db::statementsRun() != statements) {
                        statements = db::statementsRun();
                        paintsSince = 0;
                    }
                    ++paintsSince;
                    // As if uncovered all the time: there is always something to paint.
                    grid->viewport()->update();
                }
                return false;
            }
            void landing()
            {
                QLabel* s = ui::busySign();
                const int paints = statements == db::statementsRun() ? paintsSince : 0;
                atResets << (s ? s->text() : QStringLiteral("-")) + " " + QString::number(paints);
            }
        } watch;
        watch.window = x.w.get();
        watch.grid = x.grid();
        const QMetaObject::Connection landed =
            connect(x.grid()->model(), &QAbstractItemModel::modelAboutToBeReset, this, [&] { watch.landing(); });
        const auto unland = qScopeGuard([&] { disconnect(landed); });
        ui::fault::busyAtOnce(true);
        const auto off = qScopeGuard([] { ui::fault::busyAtOnce(false); });
        qApp->installEventFilter(&watch);
        const auto unwatch = qScopeGuard([&] { qApp->removeEventFilter(&watch); });
        x.grid()->viewport()->update();
        x.click(qPrintable(key));
        qApp->removeEventFilter(&watch);
        qrtest::settle();
        QCOMPARE(a.texts(), told);

        QVERIFY(!watch.atResets.isEmpty());
        const QStringList landing = watch.atResets.last().split(' ');
        QCOMPARE(landing.first(), sign);
        QVERIFY2(landing.last().toInt() > 0, qPrintable(watch.atResets.join(" | ")));
        QCOMPARE(watch.signs, 1);
        QCOMPARE(watch.shows, shows);
        QVERIFY(!ui::busySign());
        QVERIFY(QApplication::overrideCursor() == nullptr);
        QCOMPARE(x.flag(lsh), flag);
        QCOMPARE(x.w->document().lines.size(), shown);
        QCOMPARE(x.grid()->lineCount(), shown);
        QCOMPARE(db::scalar("select count(*) from Mat_SYmt").toInt(), adjustments);
    }

    // The requisition with its department filled from the requisitioner, and the stocktake
    // with its stock strip, for a person to look at.
    void screenshots()
    {
        qrtest::ScriptedAnswerer a;
        const QString dir = qEnvironmentVariable("QR_SCREENSHOTS");
        for (StoreDocKind kind : {StoreDocKind::Requisition, StoreDocKind::Stocktake, StoreDocKind::ProfitLoss}) {
            Window x(kind);
            x.header();
            if (x.w->Edthh) qrtest::typeKeysInto(x.w->Edthh, "一号线");
            x.cell(0, "Matno", "G1");
            x.cell(0, "num", "1.5");
            x.cell(1, "Matno", "G2");
            x.cell(1, "num", "3");
            x.grid()->setCurrent(0, "Matno");
            if (!dir.isEmpty()) x.w->grab().save(QDir(dir).filePath(x.w->metaObject()->className() + QString(".png")));
            QCOMPARE(x.w->document().lines.size(), 3);
        }
    }
};

QR_TEST_MAIN(TestStoreDocWindows)
#include "tst_storedocwindows.moc"
