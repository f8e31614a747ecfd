#include "tests/common/TestHarness.h"
#include "tests/common/WindowDriver.h"
#include "gifts/GiftDocs.h"
#include "families/goodsdoc/GoodsDocForm.h"
#include "core/Pickers.h"
#include "shell/UFrmMain.h"
#include <QMdiArea>
#include <QMdiSubWindow>
#include "core/WindowRegistry.h"
#include "core/powerCK.h"
#include "db/procedures/GiftStock.h"
#include "platform/db/Paths.h"
#include "platform/office/ExcelExport.h"
#include "platform/office/XlsxTemplate.h"
#include <QDir>
#include <QFile>
#include "platform/ui/LineGrid.h"
#include "platform/ui/ResultGrid.h"
#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QMenu>
#include <memory>

// The six gift documents driven through their windows as a gift clerk drives them: site, lines
// typed and picked, saved, audited and un-audited, with the gift stock each leaves in the
// warehouse (LP_counter flag '0' and lp_info) and at the site (LP_counter flag '1').
namespace {

using gifts::docs::Kind;

// G1 保温杯 at 9.99 and 10.5 points, G2 雨伞 at 25.5 and 30 points, A1 a fixed asset; sites
// S1 and S2. The warehouse holds 20 G1, 20 G2 and 2 A1; S1 holds 5 G1 and 5 G2 of them.
void seed()
{
    db::execute("insert into LP_lb(LB,Lbname,Remark,Parentid) values('01','杯伞','','')");
    db::execute("insert into lp_info(lp_no,lp_name,lb,dj,JF,TFnum,synum,Remark,Static,flag) values"
                "('G1','保温杯','01',9.99,10.5,0,0,'','0','0'),('G2','雨伞','01',25.5,30,0,0,'','0','0'),"
                "('A1','展架','01',120,0,0,0,'','0','1')");
    db::execute("insert into BaseCounter(CounterNo,CounterName,Stype,Static) values('S1','一店','1','0'),"
                "('S2','二店','2','0')");
    db::execute("insert into LP_RKDT(lsh,lp_no,lp_name,dj,jf,num) values('R0','G1','',0,0,20),('R0','G2','',0,0,20),"
                "('R0','A1','',0,0,2)");
    QCOMPARE(proc::p_LPrk_updatekc("R0", "", "2026-12-01", 1), 1);
    db::execute("insert into LP_FFDT(lsh,lp_no,lp_name,dj,jf,num) values('F0','G1','',0,0,5),('F0','G2','',0,0,5)");
    QCOMPARE(proc::p_lpff_updatekc("F0", "", "S1", "2026-12-01", 1), 1);
    db::execute("insert into dict_employee(Emp_Code, Emp_Name) values('U1','小李'),('U2','小王'),('U3','小张')");
}

// What the warehouses hold of a gift: their stock rows, and the record's figures, which must agree.
Fixed warehouse(const QString& lp)
{
    const Fixed rows = Fixed::fromVariant(db::scalar(
        "select coalesce(sum(num), 0) from LP_counter where flag = '0' and lp_no = :l", {{"l", lp}}));
    const Fixed record = Fixed::fromVariant(db::scalar("select TFnum - synum from lp_info where lp_no = :l", {{"l", lp}}));
    if (rows != record) qWarning("warehouse rows %s, record %s", qPrintable(rows.toString(2)), qPrintable(record.toString(2)));
    return rows;
}
Fixed site(const QString& s, const QString& lp)
{
    return Fixed::fromVariant(db::scalar(
        "select coalesce(sum(num), 0) from LP_counter where flag = '1' and Counterno = :s and lp_no = :l",
        {{"s", s}, {"l", lp}}));
}
QString stock()
{
    return QStringList{warehouse("G1").toString(0), warehouse("G2").toString(0), site("S1", "G1").toString(0),
                       site("S1", "G2").toString(0)}
        .join(' ');
}

struct Window {
    std::unique_ptr<GoodsDocForm> w;
    explicit Window(Kind k) : w(qobject_cast<GoodsDocForm*>(core::createWindow(gifts::docs::info(k).className)))
    {
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(1200, 650);
        w->show();
        qrtest::settle();
    }
    LineGrid* grid() const { return w->AdvstGrid1; }
    QString lsh() const { return w->document().head.lsh; }
    void click(const char* name) { qrtest::clickTool(w.get(), name); }
    void site(const QString& code)
    {
        QLineEdit* e = w->codeEdit("CounterNo");
        e->clear();
        qrtest::typeKeysInto(e, code);
    }
    void cell(int line, const QString& field, const QString& text) { qrtest::typeDocCell(grid(), line, field, text); }
};

// Picks in the gift chooser as a person would confirm them; what the window asked is kept.
struct GiftPicks {
    core::GiftsPick asked;
    int times = 0;
    explicit GiftPicks(QList<core::PickedGift> picks)
    {
        core::providePicker<core::GiftsPick>([this, picks](const core::GiftsPick& r, QWidget*) {
            asked = r;
            ++times;
            return std::optional<QList<core::PickedGift>>(picks);
        });
    }
    ~GiftPicks() { core::providePicker<core::GiftsPick>({}); }
};

// The text a result grid shows in a cell.
QString shown(const ResultGrid* g, int row, const QString& field)
{
    return g->model()->index(row, g->columnOf(field)).data().toString();
}

std::unique_ptr<TQueryForm> openQuery(Kind k)
{
    std::unique_ptr<TQueryForm> q(qobject_cast<TQueryForm*>(core::createWindow(gifts::docs::info(k).queryClass)));
    q->setAttribute(Qt::WA_DeleteOnClose, false);
    q->resize(1200, 700);
    q->show();
    qrtest::settle();
    return q;
}

void clickRow(ResultGrid* g, int row)
{
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(row, 1)).center());
}

core::PickedGift g2() { return {.code = "G2", .name = "雨伞", .jf = Fixed(30), .dj = Fixed::fromString("25.5")}; }

QString headRow(Kind k, const QString& lsh)
{
    const auto& i = gifts::docs::info(k);
    return qrtest::rowsText("select flag, HjSL, HjJE, man, isprint" + QString(i.site ? ", CounterNo, CounterName" : "")
                            + " from " + i.headTable + " where lsh = '" + lsh + "'")
        .join(" / ");
}
QString lineRows(Kind k, const QString& lsh)
{
    return qrtest::rowsText("select lp_no, lp_name, dj, jf, num from " + gifts::docs::info(k).lineTable + " where lsh = '"
                            + lsh + "' order by ord")
        .join(" / ");
}

// A saved document of the kind: 3 G1 typed, at S1 for the site kinds.
QString saveThree(Kind k)
{
    Window x(k);
    if (gifts::docs::info(k).site) x.site("S1");
    x.cell(0, "Matno", "G1");
    x.cell(0, "num", "3");
    x.click("SpeedButtonSave");
    return x.lsh();
}

void grant(const QString& emp, const QString& form, const QString& gaidan, const QString& aquery = "1")
{
    const QStringList cols = PowerColumns();
    const QString sn = db::text(db::scalar("select min(SN) from Modules where Power_ID = :p", {{"p", form}}));
    QVERIFY2(!sn.isEmpty(), qPrintable(form));
    QStringList v(cols.size(), "'1'");
    v[cols.indexOf("GaiDanNo")] = "'" + gaidan + "'";
    v[cols.indexOf("AQueryNo")] = "'" + aquery + "'";
    db::execute("insert into Operator(syscode, Emp_Code, SN, " + cols.join(',') + ") values('1', :e, :sn, " + v.join(',')
                    + ")",
                {{"e", emp}, {"sn", sn}});
}

} // namespace

Q_DECLARE_METATYPE(gifts::docs::Kind)

class TestGiftDocs : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        core::resetSession();
        const QString why = qrtest::freshDatabaseWith(seed);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        qrtest::loginAs("Admin", QStringLiteral("系统管理员"));
    }

    // Each kind through its window: the site, 3 G1 typed and 2 G2 picked, saved with its rows;
    // the audit moves the gift stock by the kind's sign at the warehouse and the site, the
    // un-audit takes exactly that back, and the delete leaves no row.
    void lifeCycle_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("audited");      // G1, G2 in the warehouse; G1, G2 at S1
        QTest::newRow("gift-in") << Kind::In << "18 17 5 5";
        QTest::newRow("return") << Kind::Return << "12 13 5 5";
        QTest::newRow("profit and loss") << Kind::Loss << "18 17 5 5";
        QTest::newRow("distribution") << Kind::Out << "12 13 8 7";
        QTest::newRow("recovery") << Kind::Back << "18 17 2 3";
        QTest::newRow("site profit and loss") << Kind::SiteLoss << "15 15 8 7";
    }
    void lifeCycle()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, audited);
        const auto& info = gifts::docs::info(kind);
        const QString before = stock();
        QCOMPARE(before, QStringLiteral("15 15 5 5"));
        qrtest::ScriptedAnswerer a;
        Window x(kind);
        QCOMPARE(x.w->windowTitle(), info.caption);
        QCOMPARE(x.w->EditMode, QStringLiteral("增加"));
        QVERIFY(!x.w->EdtBarcode->isVisible());
        if (info.site) {
            x.site("S1");
            QCOMPARE(x.w->nameEdit("CounterNo")->text(), QStringLiteral("一店"));
        }
        x.cell(0, "Matno", "G1");
        QCOMPARE(x.grid()->text(0, "Matname"), QStringLiteral("保温杯"));
        QCOMPARE(x.grid()->text(0, "num"), QStringLiteral("1"));
        x.cell(0, "num", "3");
        QCOMPARE(x.grid()->text(0, "almoney"), QStringLiteral("29.97"));
        {
            GiftPicks picks({g2()});
            qrtest::doubleClick(x.grid(), x.grid()->model()->index(1, x.grid()->columnOf("Matno")));
            qrtest::settle();
            QCOMPARE(picks.asked.mode, QStringLiteral("all"));
        }
        x.cell(1, "num", "2");
        x.click("SpeedButtonSave");
        QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join(",")));
        const QString lsh = x.lsh();
        QVERIFY(!lsh.isEmpty());
        QCOMPARE(x.w->EditMode, QStringLiteral("浏览"));
        QCOMPARE(headRow(kind, lsh), "0.00|5.00|0.00|Admin|0.00" + QString(info.site ? "|S1|一店" : ""));
        QCOMPARE(lineRows(kind, lsh), QStringLiteral("G1|保温杯|9.99|10.50|3.00 / G2|雨伞|25.50|30.00|2.00"));
        QCOMPARE(stock(), before);      // a save moves nothing

        x.click("SpeedButtonCheck");
        QCOMPARE(a.lastText(), QStringLiteral("该单据审核成功"));
        QCOMPARE(stock(), audited);
        QVERIFY(headRow(kind, lsh).startsWith("1.00|"));
        QVERIFY(x.w->StaticText9->isVisible());
        QVERIFY(!x.w->SpeedButtonEdit->isEnabled());

        x.click("SpeedButtonUnCheck");
        QCOMPARE(a.lastText(), QStringLiteral("该单据反审核成功"));
        QCOMPARE(stock(), before);
        QVERIFY(headRow(kind, lsh).startsWith("0.00|"));
        QCOMPARE(qrtest::rowsText("select checkman from " + info.headTable), QStringList{""});

        x.click("SpeedButtonDelete");
        QCOMPARE(a.lastText(), QStringLiteral("该单据 删除成功"));
        QCOMPARE(db::scalar("select count(*) from " + info.headTable).toInt(), 0);
        QCOMPARE(db::scalar("select count(*) from " + info.lineTable + " where lsh = :l", {{"l", lsh}}).toInt(), 0);
        QCOMPARE(qrtest::logRows("删除", info.caption, lsh), 1);
        QCOMPARE(stock(), before);
    }

    // Enter rests only where a gift line takes input: 礼品编码, 数量, 备注. A typed "1.5" in
    // 数量 is refused as a whole with a message, never taken as 15; the count under the name
    // counts the lines with a gift.
    void giftLineKeys()
    {
        qrtest::ScriptedAnswerer a;
        Window x(Kind::In);
        LineGrid* g = x.grid();
        QCOMPARE(g->footerText("Matname"), QStringLiteral("0"));
        g->setFocus();
        g->setCurrent(0, "Matno");
        g->edit(g->currentIndex());
        QLineEdit* e = qrtest::gridEditor(g);
        QVERIFY(e);
        qrtest::typeKeys(e, "G1");
        QTest::keyClick(e, Qt::Key_Return);
        qrtest::settle();
        QCOMPARE(g->currentField(), QStringLiteral("num"));
        e = qrtest::gridEditor(g);
        QVERIFY(e);
        e->selectAll();
        qrtest::typeKeys(e, "1.5");
        QCOMPARE(e->text(), QStringLiteral("1.5"));
        QTest::keyClick(e, Qt::Key_Return);
        qrtest::settle();
        QCOMPARE(a.texts(), QStringList{QStringLiteral("只能输入整数！")});
        QCOMPARE(x.w->document().lines.at(0).num, Fixed(1));
        // Refused, the clerk stays in the cell to type the count again.
        QCOMPARE(g->currentField(), QStringLiteral("num"));
        if (QLineEdit* open = qrtest::gridEditor(g)) QTest::keyClick(open, Qt::Key_Escape);
        x.cell(0, "num", "2");
        QCOMPARE(g->text(0, "almoney"), QStringLiteral("19.98"));
        QCOMPARE(g->footerText("Matname"), QStringLiteral("1"));
        x.click("SpeedButtonSave");
        QCOMPARE(lineRows(Kind::In, x.lsh()), QStringLiteral("G1|保温杯|9.99|10.50|2.00"));
    }

    // A document the stock cannot bear is refused whole at its audit (or un-audit): the message,
    // the document still as it was, and not one stock row changed.
    void shortageRefused_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("g1");
        QTest::newRow("return beyond the warehouse") << Kind::Return << "16";
        QTest::newRow("distribution beyond the warehouse") << Kind::Out << "16";
        QTest::newRow("recovery beyond the site") << Kind::Back << "6";
        QTest::newRow("site loss beyond the site") << Kind::SiteLoss << "-6";
    }
    void shortageRefused()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, g1);
        qrtest::ScriptedAnswerer a;
        Window x(kind);
        if (gifts::docs::info(kind).site) x.site("S1");
        x.cell(0, "Matno", "G2");
        x.cell(1, "Matno", "G1");
        x.cell(1, "num", g1);
        x.click("SpeedButtonSave");
        const QString lsh = x.lsh();
        QVERIFY(!lsh.isEmpty());
        const QString before = stock();
        x.click("SpeedButtonCheck");
        QCOMPARE(a.lastText(), QStringLiteral("该单据审核失败"));
        QCOMPARE(stock(), before);
        QVERIFY(headRow(kind, lsh).startsWith("0.00|"));
        QVERIFY(x.w->SpeedButtonCheck->isEnabled());
    }

    // The un-audit of a distribution whose gifts the site has handed back meanwhile is refused:
    // the site would go below zero.
    void unAuditShortRefused()
    {
        qrtest::ScriptedAnswerer a;
        const QString out = saveThree(Kind::Out);
        QVERIFY(gifts::docs::audit(Kind::Out, out).ok());
        Window back(Kind::Back);
        back.site("S1");
        back.cell(0, "Matno", "G1");
        back.cell(0, "num", "8");
        back.click("SpeedButtonSave");
        back.click("SpeedButtonCheck");
        QCOMPARE(a.lastText(), QStringLiteral("该单据审核成功"));
        QCOMPARE(site("S1", "G1"), Fixed(0));

        Window x(Kind::Out);
        x.w->openAtNumber(out, true);
        const QString before = stock();
        x.click("SpeedButtonUnCheck");
        QCOMPARE(a.lastText(), QStringLiteral("该单据反审核失败"));
        QCOMPARE(stock(), before);
        QVERIFY(headRow(Kind::Out, out).startsWith("1.00|"));
    }

    // The checks of a save, each leaving nothing written: no site; a typed code that names no
    // gift and a gift twice, both refused as they are typed.
    void saveRefusals()
    {
        qrtest::ScriptedAnswerer a;
        {
            Window x(Kind::Out);
            x.cell(0, "Matno", "G1");
            x.click("SpeedButtonSave");
            QCOMPARE(a.lastText(), QStringLiteral("收银台：不能为空!"));
            QCOMPARE(x.w->EditMode, QStringLiteral("增加"));
            x.site("S9");       // not a site: no name, still refused
            QVERIFY(x.w->nameEdit("CounterNo")->text().isEmpty());
            x.click("SpeedButtonSave");
            QCOMPARE(a.lastText(), QStringLiteral("收银台：不能为空!"));
        }
        {
            core::providePicker<core::GiftsPick>([](const core::GiftsPick&, QWidget*) {
                return std::optional<QList<core::PickedGift>>();
            });
            Window x(Kind::In);
            x.cell(0, "Matno", "ZZ");
            QCOMPARE(a.lastText(), QStringLiteral("该编码不存在,请输入正确的数据"));
            QVERIFY(x.w->document().lines.at(0).matno.isEmpty());
            x.cell(0, "Matno", "G1");
            x.cell(1, "Matno", "g1");
            QCOMPARE(a.lastText(), QStringLiteral("该礼品已存在,请输入下一条数据"));
            QVERIFY(x.w->document().lines.at(1).matno.isEmpty());
            core::providePicker<core::GiftsPick>({});
        }
        QCOMPARE(db::scalar("select count(*) from LP_FFMT").toInt() + db::scalar("select count(*) from LP_RKMT").toInt(), 0);
        // A quantity that is not whole never reaches the stock (the grid's editor takes no point).
        gifts::docs::GiftDoc d{.orderdate = QDate(2026, 12, 1)};
        d.lines = {*gifts::docs::giftLine("G1")};
        d.lines[0].num = Fixed::fromString("1.5");
        QCOMPARE(gifts::docs::check(Kind::In, d)->message, QStringLiteral("第1行数量必须是整数!"));
        // A code that reaches the save without a gift (its record deleted meanwhile) is named there.
        d.lines = {*gifts::docs::giftLine("G1"), goodsdoc::GoodsLine{.matno = "ZZ", .num = Fixed(1)}};
        QCOMPARE(gifts::docs::check(Kind::In, d)->message, QStringLiteral("第2行该编码不存在,请输入正确的数据"));
    }

    // Picks fill the lines from the clicked one downward; a gift the document holds stops them
    // with its line named, keeping the picks before it.
    void pickStopsAtARepeat()
    {
        qrtest::ScriptedAnswerer a;
        Window x(Kind::In);
        x.cell(0, "Matno", "G1");
        GiftPicks picks({g2(), {.code = "g1", .name = "保温杯", .jf = Fixed(10), .dj = Fixed(9)},
                         {.code = "A1", .name = "展架", .dj = Fixed(120)}});
        qrtest::doubleClick(x.grid(), x.grid()->model()->index(1, x.grid()->columnOf("Matno")));
        qrtest::settle();
        QCOMPARE(a.lastText(), QStringLiteral("礼品G1-保温杯与第1行重复"));
        QCOMPARE(x.w->document().lines.at(1).matno, QStringLiteral("G2"));
        QCOMPARE(x.w->document().lines.at(1).price, Fixed::fromString("25.5"));
        QCOMPARE(x.w->document().lines.size(), 3);
        QVERIFY(x.w->document().lines.at(2).matno.isEmpty());
    }

    // 修改: the maker, or an operator holding GaiDanNo on the form; others are refused.
    void editRule_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<bool>("may");
        QTest::newRow("maker") << "U1" << true;
        QTest::newRow("GaiDanNo") << "U2" << true;
        QTest::newRow("neither") << "U3" << false;
    }
    void editRule()
    {
        QFETCH(QString, who);
        QFETCH(bool, may);
        grant("U1", "frmLP_RK", "0");
        grant("U2", "frmLP_RK", "1");
        grant("U3", "frmLP_RK", "0");
        qrtest::loginAs("U1");
        const QString lsh = saveThree(Kind::In);
        qrtest::loginAs(who);
        qrtest::ScriptedAnswerer a;
        Window x(Kind::In);
        x.w->openAtNumber(lsh, true);
        x.click("SpeedButtonEdit");
        QCOMPARE(x.w->EditMode, may ? QStringLiteral("修改") : QStringLiteral("浏览"));
        if (!may) {
            QCOMPARE(a.lastText(), QStringLiteral("您非制单人，无法修改!！"));
            return;
        }
        x.cell(0, "num", "7");
        x.click("SpeedButtonSave");
        QCOMPARE(lineRows(Kind::In, lsh), QStringLiteral("G1|保温杯|9.99|10.50|7.00"));
        QCOMPARE(qrtest::logRows("修改", "礼品入库单", lsh), 1);
    }

    // An edit keeps the site's name as stored unless the site is typed again; a line removed
    // with Delete goes at the save.
    void editSiteAndLines()
    {
        qrtest::ScriptedAnswerer a;
        Window x(Kind::Out);
        x.site("S1");
        x.cell(0, "Matno", "G1");
        x.cell(1, "Matno", "G2");
        x.click("SpeedButtonSave");
        const QString lsh = x.lsh();
        db::execute("update BaseCounter set CounterName = '一店新' where CounterNo = 'S1'");
        x.click("SpeedButtonEdit");
        x.grid()->setFocus();
        x.grid()->setCurrent(0, "Matno");
        QTest::keyClick(x.grid(), Qt::Key_Delete);
        x.click("SpeedButtonSave");
        QCOMPARE(headRow(Kind::Out, lsh), QStringLiteral("0.00|1.00|0.00|Admin|0.00|S1|一店"));
        QCOMPARE(lineRows(Kind::Out, lsh), QStringLiteral("G2|雨伞|25.50|30.00|1.00"));
        x.click("SpeedButtonEdit");
        x.site("S2");
        x.click("SpeedButtonSave");
        QCOMPARE(headRow(Kind::Out, lsh), QStringLiteral("0.00|1.00|0.00|Admin|0.00|S2|二店"));
        QCOMPARE(qrtest::logRows("修改", "礼品发放单", lsh), 2);
    }

    // A new distribution or recovery starts at the operator's only site; with two sites, for
    // Admin and for the site profit and loss it starts without one.
    void defaultSite_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QStringList>("sites");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one site") << "U1" << QStringList{"S2"} << Kind::Out << "S2|二店";
        QTest::newRow("recovery") << "U1" << QStringList{"S2"} << Kind::Back << "S2|二店";
        QTest::newRow("two sites") << "U1" << QStringList{"S1", "S2"} << Kind::Out << "|";
        QTest::newRow("admin") << "admin" << QStringList{"S2"} << Kind::Out << "|";
        QTest::newRow("site loss") << "U1" << QStringList{"S2"} << Kind::SiteLoss << "|";
    }
    void defaultSite()
    {
        QFETCH(QString, who);
        QFETCH(QStringList, sites);
        QFETCH(Kind, kind);
        QFETCH(QString, expected);
        grant(who, gifts::docs::info(kind).formName, "0");
        for (const QString& s : sites)
            db::execute("insert into Oper_Counter(Emp_Code, counterno, Syscode) values(:e, :s, '1')", {{"e", who}, {"s", s}});
        qrtest::loginAs(who);
        Window x(kind);
        QCOMPARE(x.w->codeEdit("CounterNo")->text() + "|" + x.w->nameEdit("CounterNo")->text(), expected);
    }

    // The print fills the gift sheet: the caption with "(草稿)" until the audit, the site, every
    // gift with its points (hidden on the screen), and the total row; each print counts.
    void print()
    {
        qrtest::ScriptedAnswerer a;
        QFile::remove(paths::inProgram("LP_print.xlsx"));
        QVERIFY(QFile::copy(QStringLiteral(QR_TEMPLATE_DIR "/LP_print.xlsx"), paths::inProgram("LP_print.xlsx")));
        QStringList opened;
        office::setOpenHook([&](const QString& p) {
            opened << p;
            return true;
        });
        Window x(Kind::Back);
        x.site("S1");
        x.cell(0, "Matno", "G1");
        x.cell(0, "num", "3");
        x.click("SpeedButtonSave");
        auto sheet = [&](int row, int col) {
            office::XlsxTemplate t;
            if (!t.open(opened.last(), QStringLiteral("礼品出库"))) return "?" + t.error();
            return t.text(row, col);
        };
        x.w->PrintDocument("Preview");
        QCOMPARE(sheet(2, 1), QStringLiteral("礼品回收单(草稿)"));
        QCOMPARE(sheet(4, 2), QStringLiteral("专 柜："));
        QCOMPARE(sheet(4, 3), QStringLiteral("一店"));
        QCOMPARE(sheet(3, 5), x.lsh());
        QCOMPARE(QStringList({sheet(5, 2), sheet(5, 5), sheet(5, 7)}), (QStringList{"礼品编码", "积分", "合计"}));
        QCOMPARE(QStringList({sheet(6, 2), sheet(6, 4), sheet(6, 5), sheet(6, 6), sheet(6, 7)}),
                 (QStringList{"G1", "9.99", "10.5", "3", "29.97"}));
        x.click("SpeedButtonCheck");
        x.w->PrintDocument("Preview");
        QCOMPARE(sheet(2, 1), QStringLiteral("礼品回收单"));
        office::setOpenHook({});
        for (const QString& p : opened) QFile::remove(p);
        QCOMPARE(db::scalar("select isprint from LP_HSMT").toInt(), 2);
    }

    // Each window opens from its menu caption; 查找 brings its query, and a double-click there
    // shows that document in the window that was browsing.
    void menuAndFind()
    {
        const QString audited = saveThree(Kind::Back);
        QVERIFY(gifts::docs::audit(Kind::Back, audited).ok());
        qrtest::ScriptedAnswerer a;
        TFrmMain main;
        main.resize(1200, 760);
        main.show();
        const QList<QPair<QString, QString>> entries{
            {"礼品入库单", "礼品管理"}, {"礼品退货单", "礼品管理"}, {"礼品损益单", "礼品管理"}, {"礼品发放单", "礼品管理"},
            {"场地礼品损益单", "礼品管理"}, {"VIP积分换购", "VIP会员管理"}, {"礼品回收单", "礼品管理"}};
        const QStringList titles{"礼品入库单", "礼品退货单", "礼品损益单", "礼品发放单", "门店礼品损益单", "积分换购", "礼品回收单"};
        for (int i = 0; i < entries.size(); ++i) {
            main.OpenModule(entries[i].first, entries[i].second);
            QVERIFY2(main.mdiArea()->activeSubWindow(), qPrintable(entries[i].first));
            QCOMPARE(main.mdiArea()->activeSubWindow()->windowTitle(), titles[i]);
        }
        auto* back = qobject_cast<GoodsDocForm*>(main.mdiArea()->activeSubWindow()->widget());
        QVERIFY(back);
        QCOMPARE(back->EditMode, QStringLiteral("增加"));
        qrtest::clickTool(back, "SpeedButtonCancel");
        qrtest::clickTool(back, "SpeedButtonFind");
        auto* q = qobject_cast<TQueryForm*>(main.mdiArea()->activeSubWindow()->widget());
        QVERIFY(q);
        QCOMPARE(q->windowTitle(), QStringLiteral("礼品回收查询"));
        q->BtnQueryClick();
        QCOMPARE(qrtest::columnTexts(q->grid(), "lsh"), QStringList{audited});
        q->HeaderDblClick(0);
        QCOMPARE(main.mdiArea()->activeSubWindow()->widget(), back);
        QCOMPARE(back->document().head.lsh, audited);
        QVERIFY(back->StaticText9->isVisible());
    }

    void screenshots()
    {
        if (!qEnvironmentVariableIsSet("QR_SCREENSHOTS")) QSKIP("screenshots on request");
        const QDir dir(qEnvironmentVariable("QR_SCREENSHOTS"));
        qrtest::ScriptedAnswerer a;
        Window x(Kind::Out);
        x.w->resize(1100, 600);
        x.site("S1");
        x.cell(0, "Matno", "G1");
        x.cell(0, "num", "3");
        x.cell(1, "Matno", "G2");
        x.cell(1, "num", "2");
        qrtest::typeKeysInto(x.w->Edtremark, QStringLiteral("十二月一店"));
        x.click("SpeedButtonSave");
        x.click("SpeedButtonCheck");
        QTest::qWait(50);
        x.w->grab().save(dir.filePath("TfrmLP_FF.png"));
    }

    // The kind's query: audited documents at opening, then by site and by a gift on the lines.
    void queryFinds()
    {
        qrtest::ScriptedAnswerer a;
        const QString first = saveThree(Kind::Out);
        QVERIFY(gifts::docs::audit(Kind::Out, first).ok());
        const QString second = saveThree(Kind::Out);
        std::unique_ptr<TQueryForm> q(qobject_cast<TQueryForm*>(core::createWindow("TfrmLP_FFQuery")));
        q->setAttribute(Qt::WA_DeleteOnClose, false);
        q->show();
        qrtest::settle();
        QCOMPARE(q->windowTitle(), QStringLiteral("礼品发放查询"));
        q->box<QDateEdit>("DTPorderdate")->setDate(q->box<QDateEdit>("DTPorderdate")->minimumDate());
        q->BtnQueryClick();
        QCOMPARE(qrtest::columnTexts(q->grid(), "lsh"), QStringList{first});
        q->box<QCheckBox>("ckb1")->setChecked(false);
        qrtest::typeKeysInto(q->box<QLineEdit>("EdtDept_no"), "S1");
        QCOMPARE(q->box<QLineEdit>("EdtDept_name")->text(), QStringLiteral("一店"));
        qrtest::typeKeysInto(q->box<QLineEdit>("Edtlp_no"), "G1");
        q->BtnQueryClick();
        QCOMPARE(qrtest::columnTexts(q->grid(), "lsh"), (QStringList{second, first}));
        q->box<QLineEdit>("Edtlp_no")->setText("G2");
        q->BtnQueryClick();
        QCOMPARE(q->grid()->rowCount(), 0);
    }

    // A gift-in of 9.99 × 5 dated two weeks back: the query finds it as it opens, and its lines
    // show the line amount and, where points are shown, the line points, with their sums.
    void queryLines_data()
    {
        QTest::addColumn<bool>("points");
        QTest::newRow("points hidden (start-up)") << false;
        QTest::newRow("points shown") << true;
    }
    void queryLines()
    {
        QFETCH(bool, points);
        core::session().Switches.LpJfVisible = points;
        qrtest::ScriptedAnswerer a;
        QString lsh;
        {
            Window x(Kind::In);
            x.cell(0, "Matno", "G1");
            x.cell(0, "num", "5");
            x.cell(1, "Matno", "G2");
            x.click("SpeedButtonSave");
            x.click("SpeedButtonCheck");
            lsh = x.lsh();
        }
        db::execute("update LP_RKMT set orderdate = :d", {{"d", db::dateText(QDate::currentDate().addDays(-14))}});
        auto q = openQuery(Kind::In);
        QCOMPARE(q->box<QDateEdit>("DTPorderdate")->date(), q->box<QDateEdit>("DTPorderdate")->minimumDate());
        qrtest::clickTool(q.get(), "BtnQuery");
        QCOMPARE(qrtest::columnTexts(q->grid(), "lsh"), QStringList{lsh});
        clickRow(q->grid(), 0);
        ResultGrid* l = q->lineGrid();
        QStringList titles;
        for (int c = 0; c < l->columnCount(); ++c)
            if (l->isColumnVisible(c)) titles << l->column(c).title;
        const QStringList withPoints{"礼品编码", "礼品名称", "单价", "积分", "数量", "合计金额", "合计积分", "备注"};
        const QStringList withoutPoints{"礼品编码", "礼品名称", "单价", "数量", "合计金额", "备注"};
        QCOMPARE(titles, points ? withPoints : withoutPoints);
        QCOMPARE(QStringList({shown(l, 0, "zdj"), shown(l, 0, "zjf"), shown(l, 1, "zdj"), shown(l, 1, "zjf")}),
                 (QStringList{"49.95", "52.5", "25.5", "30"}));
        QCOMPARE(QStringList({l->footerText(l->columnOf("num")), l->footerText(l->columnOf("zdj")),
                              l->footerText(l->columnOf("zjf"))}),
                 (QStringList{"6", "75.45", "82.5"}));
    }

    // An operator without AQueryNo works on a colleague's gift documents: the query lists them,
    // the window reaches them by 取消 and the browse buttons, and he audits one.
    void colleaguesDocuments()
    {
        qrtest::ScriptedAnswerer a;
        const QString audited = saveThree(Kind::In);
        QVERIFY(gifts::docs::audit(Kind::In, audited).ok());
        const QString saved = saveThree(Kind::In);
        grant("U1", gifts::docs::info(Kind::In).formName, "0", "0");
        qrtest::loginAs("U1", QStringLiteral("小李"));
        {
            auto q = openQuery(Kind::In);
            q->box<QCheckBox>("ckb1")->setChecked(false);
            qrtest::clickTool(q.get(), "BtnQuery");
            QCOMPARE(qrtest::columnTexts(q->grid(), "lsh"), (QStringList{saved, audited}));
        }
        Window x(Kind::In);
        QCOMPARE(x.w->EditMode, QStringLiteral("增加"));
        x.click("SpeedButtonCancel");
        QCOMPARE(x.lsh(), saved);
        x.click("SpeedButtonFirst");
        QCOMPARE(x.lsh(), audited);
        x.click("SpeedButtonLast");
        QCOMPARE(x.lsh(), saved);
        const QString before = stock();
        x.click("SpeedButtonCheck");
        QCOMPARE(a.lastText(), QStringLiteral("该单据审核成功"));
        QCOMPARE(headRow(Kind::In, saved).left(1), QStringLiteral("1"));
        QVERIFY(stock() != before);
    }

    // A typed code that names no gift: the message, the line emptied, the cursor back on the
    // code, and no chooser.
    void unknownCodeTyped()
    {
        qrtest::ScriptedAnswerer a;
        GiftPicks picks({g2()});
        Window x(Kind::In);
        x.cell(0, "Matno", "ZZ9");
        QCOMPARE(a.shown.size(), 1);
        QCOMPARE(a.shown[0].caption + " " + a.shown[0].text, QStringLiteral("提示框 该编码不存在,请输入正确的数据"));
        QCOMPARE(x.grid()->text(0, "Matno") + x.grid()->text(0, "Matname"), QString());
        QCOMPARE(x.grid()->currentLine(), 0);
        QCOMPARE(x.grid()->currentField(), QStringLiteral("Matno"));
        QCOMPARE(picks.times, 0);
    }

    // " 打印 " prints the filled sheet at once, the site in "专 柜："; its menu still offers the
    // print and the preview.
    void printsAtOnce()
    {
        qrtest::ScriptedAnswerer a;
        QFile::remove(paths::inProgram("LP_print.xlsx"));
        QVERIFY(QFile::copy(QStringLiteral(QR_TEMPLATE_DIR "/LP_print.xlsx"), paths::inProgram("LP_print.xlsx")));
        Window x(Kind::Out);
        x.site("S1");
        x.cell(0, "Matno", "G1");
        x.cell(0, "num", "3");
        x.click("SpeedButtonSave");
        QStringList printed;
        office::setPrintHook([&](const QString& path, QString*) {
            printed << path;
            return true;
        });
        x.click("SpeedButtonPrint");
        office::setPrintHook({});
        QCOMPARE(printed.size(), 1);
        office::XlsxTemplate t;
        QVERIFY2(t.open(printed[0], QStringLiteral("礼品出库")), qPrintable(t.error()));
        QCOMPARE(QStringList({t.text(2, 1), t.text(4, 2), t.text(4, 3), t.text(6, 2), t.text(6, 7)}),
                 (QStringList{"礼品发放单(草稿)", "专 柜：", "一店", "G1", "29.97"}));
        QFile::remove(printed[0]);
        QCOMPARE(db::scalar("select isprint from LP_FFMT").toInt(), 1);
        QStringList entries;
        for (QAction* act : x.w->SpeedButtonPrint->menu()->actions()) entries << act->text();
        QCOMPARE(entries, (QStringList{"直接打印(默认)", "打印预览"}));
    }
};

QR_TEST_MAIN(TestGiftDocs)
#include "tst_giftdocs.moc"
