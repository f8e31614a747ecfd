/*
 * Drives the redemption window and its query with simulated typing, clicks and double clicks, then
 * compares what the widgets show with what the tables hold. Each test starts on a database newly
 * filled by fixture(). A test types the card before it opens the chooser, because the chooser is
 * asked for the gifts of the card's site. Picks answers in place of the chooser dialog and must be
 * alive at the double click, while the ScriptedAnswerer gathers the messages the window shows.
 * world() reads points and stock straight from the tables, so one string comparison shows whether
 * an action moved anything.
 */
#include "tests/common/Shop.h"
#include "tests/common/TestHarness.h"
#include "tests/common/WindowDriver.h"
#include "core/Pickers.h"
#include "core/powerCK.h"
#include "core/WindowRegistry.h"
#include "families/query/QueryForm.h"
#include "platform/db/Paths.h"
#include "platform/office/ExcelExport.h"
#include "platform/office/XlsxTemplate.h"
#include "platform/ui/LineGrid.h"
#include "platform/ui/ResultGrid.h"
#include "vip/PointsRedemption.h"
#include "vip/UfrmVIP_JFHGmt.h"
#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSqlRecord>
#include <QTableWidget>
#include <memory>

// The points redemption window driven as a desk clerk drives it: the card typed, gifts picked
// from the card's site, saved, audited (points and gift stock move exactly), un-audited, printed
// and found again in its query.
namespace {

// Site S01 holds 5 of G1 (9.99, 150.5 points) and 2 of G2 (0.01, 7 points), and 3 each of the
// disabled gift D1 (5.5, 20 points) and the fixed asset F1 (120, 10 points). Card V1, an issued
// VIP card of S01 in category L1 金卡, holds 400.25 points; V2 only 300.
void fixture()
{
    // The amounts are chosen around two pieces of G1, which cost 301 points: V1 can pay them and
    // keeps 99.25, while V2 with 300 misses them by a single point.
    qrtest::Shop()
        .site({.code = "S01", .name = "一店"})
        .cardCategory({.lb = "L1", .name = "金卡"})
        .card({.cardId = "V1", .cdNo = "101", .cdName = "张三", .points = Fixed::fromString("400.25"), .site = "S01"})
        .card({.cardId = "V2", .cdNo = "102", .cdName = "李四", .points = Fixed(300), .site = "S01"});
    // D1 differs from an ordinary gift by Static '1' and F1 by flag '1'; giftKinds() relies on
    // each having just that one difference.
    db::execute("insert into lp_info(lp_no, lp_name, dj, JF, Static, flag) values('G1', '水杯', 9.99, 150.5, '0', '0'), "
                "('G2', '毛巾', 0.01, 7, '0', '0'), ('D1', '旧款杯', 5.5, 20, '1', '0'), ('F1', '展架', 120, 10, '0', '1')");
    // D1 and F1 get stock as well, so a refusal of the fixed asset can't be put down to a
    // shortage.
    db::execute("insert into LP_counter(flag, Counterno, lp_no, dj, jf, num) values('1', 'S01', 'G1', 9.99, 150.5, 5), "
                "('1', 'S01', 'G2', 0.01, 7, 2), ('1', 'S01', 'D1', 5.5, 20, 3), ('1', 'S01', 'F1', 120, 10, 3)");
    // U1 is an employee without any rights here; colleaguesRedemption() grants them before logging
    // in.
    db::execute("insert into dict_employee(Emp_Code, Emp_Name) values('U1', '小李')");
}

// Points and spent points of a card, the site's stock of G1 and G2.
QString world(const QString& card = "V1")
{
    // Fields are joined with "|" and rows with ";", so the starting state of V1 reads "400.25|0.00
    // / G1|5.00;G2|2.00". Stock of D1 and F1 isn't part of it, which is why giftKinds() reads
    // stock itself.
    return qrtest::rowsText("select SJjf, ReturnJF from Vip_Cardinfo where card_id = '" + card + "'").join(';') + " / "
           + qrtest::rowsText("select lp_no, num from LP_counter where Counterno = 'S01' and lp_no in ('G1', 'G2') "
                              "order by lp_no")
                 .join(';');
}

// Owns one redemption window for the length of a scope and shortens the steps the tests repeat.
// Leaving the scope destroys the window, so a test can open a second one afterwards that starts
// anew.
struct Window {
    // The window is created by its registered class name, and the cast gives the tests typed
    // access to its widgets.
    std::unique_ptr<TfrmVIP_JFHGmt> w{qobject_cast<TfrmVIP_JFHGmt*>(core::createWindow("TfrmVIP_JFHGmt"))};
    Window()
    {
        // The unique_ptr owns the window. If closing it deleted it too, the pointer would delete
        // it a second time.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(1200, 650);
        w->show();
        qrtest::settle();
    }
    LineGrid* grid() const { return w->AdvstGrid1; }
    void click(const char* name) { qrtest::clickTool(w.get(), name); }
    void card(const QString& id)
    {
        // The field is emptied first because the same window may already hold a card number, and
        // typed keys would be added to it.
        w->codeEdit("Card_id")->clear();
        qrtest::typeKeysInto(w->codeEdit("Card_id"), id);
    }
};

// The chooser answering with these gifts; what the window asked is kept.
struct Picks {
    core::GiftsPick asked;
    explicit Picks(QList<core::PickedGift> picks)
    {
        // The lambda holds this, so the object has to stay where it was built for as long as the
        // chooser can be called. The gifts are captured by copy because the constructor's
        // parameter is gone by then.
        core::providePicker<core::GiftsPick>([this, picks](const core::GiftsPick& r, QWidget*) {
            asked = r;
            return std::optional<QList<core::PickedGift>>(picks);
        });
    }
    // An empty function replaces the lambda, so no later double click can call into a Picks that
    // no longer exists.
    ~Picks() { core::providePicker<core::GiftsPick>({}); }
};

// Price and points equal the G1 row of fixture(); change them together, as the expected sums such
// as 19.98 and 301 are worked out from them.
const core::PickedGift kG1{.code = "G1", .name = "水杯", .jf = Fixed::fromString("150.5"), .dj = Fixed::fromString("9.99")};

// The gift record as the chooser hands it back.
core::PickedGift asPicked(const QString& code)
{
    // The code must exist in lp_info, since the first record is used directly. Reading the row
    // keeps D1 and F1 in step with fixture() without a constant for each.
    const QList<QSqlRecord> r =
        db::records("select lp_no, lp_name, JF, dj from lp_info where lp_no = :c", {{"c", code}});
    return {.code = db::text(r[0].value(0)), .name = db::text(r[0].value(1)), .jf = Fixed::fromVariant(r[0].value(2)),
            .dj = Fixed::fromVariant(r[0].value(3))};
}

// An operator holding every right of the window's key except those named.
void grantAllBut(const QString& emp, const QString& form, const QStringList& withheld)
{
    // The column list and the value list are built in the same order, so each '0' or '1' lands
    // under its own right. Column names can't be bound as parameters and are therefore joined into
    // the statement, while the employee and the module number are bound.
    const QStringList cols = PowerColumns();
    const QString sn = db::text(db::scalar("select min(SN) from Modules where Power_ID = :p", {{"p", form}}));
    // QVERIFY2 leaves only this helper when it fails. The calling test is marked as failed but
    // goes on running.
    QVERIFY2(!sn.isEmpty(), qPrintable(form));
    QStringList v;
    for (const QString& c : cols) v << (withheld.contains(c) ? "'0'" : "'1'");
    db::execute("insert into Operator(syscode, Emp_Code, SN, " + cols.join(',') + ") values('1', :e, :sn, "
                    + v.join(',') + ")",
                {{"e", emp}, {"sn", sn}});
}

// The text a result grid shows in a cell, and under a column.
QString shown(const ResultGrid* g, int row, const QString& field)
{
    // Reads the display text of the model, which is what the clerk sees: "301" here where the
    // table gives "301.00".
    return g->model()->index(row, g->columnOf(field)).data().toString();
}

} // namespace

// Qt Test runs each private slot as a test, apart from init() and the slots ending in _data, which
// supply the rows for the slot of the same name.
class TestRedemptionWindow : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test and again before every data row, so the six rows of giftKinds() each
    // start with full stock and untouched points.
    void init()
    {
        core::resetSession();
        // The helper returns the reason of a failure as text; an empty string means the database
        // is ready.
        const QString why = qrtest::freshDatabaseWith(fixture);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        // colleaguesRedemption() ends with U1 logged in, so the operator has to be set again for
        // each test.
        qrtest::loginAs("Admin", QStringLiteral("系统管理员"));
    }

    // Two gifts of 150.5 points picked from the card's site: 301 points and 19.98 saved; the
    // audit moves exactly 301 points and 2 gifts, the un-audit gives back exactly that.
    void redeemThroughTheWindow()
    {
        // Declared before the window so that it is destroyed after it and can still take messages
        // while the window goes away.
        qrtest::ScriptedAnswerer a;
        Window x;
        // With no document in the database the window opens ready to add one, so the card can be
        // typed without clicking Add first.
        QCOMPARE(x.w->EditMode, QStringLiteral("增加"));
        x.card("V1");
        QCOMPARE(x.w->nameEdit("Card_id")->text(), QStringLiteral("张三"));
        QCOMPARE(x.w->EdtKyJF->text(), QStringLiteral("400.25"));
        QCOMPARE(x.w->EdtLb_na->text(), QStringLiteral("金卡"));
        {
            Picks picks({kG1});
            // A double click in the gift code cell opens the chooser. The column is looked up by
            // field name, so the test doesn't depend on the order of the columns.
            qrtest::doubleClick(x.grid(), x.grid()->model()->index(0, x.grid()->columnOf("Matno")));
            qrtest::settle();
            // Proves that the chooser was really called and that the site came from the card, as
            // no site was typed.
            QCOMPARE(picks.asked.mode, QStringLiteral("lp"));
            QCOMPARE(picks.asked.siteCode, QStringLiteral("S01"));
        }
        // A picked line starts with a count of 1, and typing over it must recalculate the line: 2
        // x 9.99 = 19.98 and 2 x 150.5 = 301. The header's points follow at once, before any save.
        qrtest::typeDocCell(x.grid(), 0, "num", "2");
        QCOMPARE(x.grid()->text(0, "almoney"), QStringLiteral("19.98"));
        QCOMPARE(x.grid()->text(0, "zjf"), QStringLiteral("301"));
        QCOMPARE(x.w->EdtHGjf->text(), QStringLiteral("301"));
        // Taken between the entry and the save, so the comparison after the save shows that saving
        // alone moves neither points nor stock.
        const QString before = world();
        x.click("SpeedButtonSave");
        QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join(",")));
        const QString lsh = x.w->document().head.lsh;
        QVERIFY(lsh.startsWith("HG"));
        // The header keeps the holder's name, the category name and the available points as they
        // were at the save, next to the card number.
        QCOMPARE(qrtest::rowsText("select Card_id, cd_name, lb_na, KyJF, HGjf, counterno from vip_JFHGMT"),
                 QStringList{"V1|张三|金卡|400.25|301.00|S01"});
        QCOMPARE(qrtest::rowsText("select lp_no, dj, jf, num from Vip_JFHGDT"), QStringList{"G1|9.99|150.50|2.00"});
        QCOMPARE(world(), before);

        // The audit moves 301 points from the available to the spent column, 400.25 - 301 = 99.25,
        // and takes two G1 from five. G2 isn't in the document and stays at 2.
        x.click("SpeedButtonCheck");
        QCOMPARE(a.lastText(), QStringLiteral("该单据审核成功"));
        QCOMPARE(world(), QStringLiteral("99.25|301.00 / G1|3.00;G2|2.00"));
        x.click("SpeedButtonUnCheck");
        QCOMPARE(a.lastText(), QStringLiteral("该单据反审核成功"));
        QCOMPARE(world(), before);
        // Comparing with the written values as well shows that the state read into before was
        // itself still the untouched fixture.
        QCOMPARE(world(), QStringLiteral("400.25|0.00 / G1|5.00;G2|2.00"));

        // The next redemption of the card: Enter in the card number shows this one as its last.
        x.click("SpeedButtonAdd");
        QVERIFY(x.w->EdtLastLsh->text().isEmpty());
        x.card("V1");
        // The last redemption is looked up on Enter in the card field. Its single line is then
        // listed with the gift code in column 0 and the line's 301 points in column 6.
        QTest::keyClick(x.w->codeEdit("Card_id"), Qt::Key_Return);
        QCOMPARE(x.w->EdtLastLsh->text(), lsh);
        QCOMPARE(x.w->SgLast->rowCount(), 1);
        QCOMPARE(x.w->SgLast->item(0, 0)->text() + " " + x.w->SgLast->item(0, 6)->text(), QStringLiteral("G1 301"));
    }

    // What the card or the site cannot give is refused with nothing moved: more points than the
    // card holds at the save, and at the audit when the card spent them meanwhile; more gifts
    // than the site holds.
    void refusals()
    {
        qrtest::ScriptedAnswerer a;
        {
            Window x;
            x.card("V2");
            Picks picks({kG1});
            qrtest::doubleClick(x.grid(), x.grid()->model()->index(0, x.grid()->columnOf("Matno")));
            qrtest::settle();
            // Two G1 need 301 points and V2 holds 300, so the refusal is tested at a difference of
            // one point.
            qrtest::typeDocCell(x.grid(), 0, "num", "2");
            x.click("SpeedButtonSave");
            QCOMPARE(a.lastText(), QStringLiteral("已超出可换积分不能保存!"));
            QCOMPARE(db::scalar("select count(*) from vip_JFHGMT").toInt(), 0);
        }
        {
            Window x;
            x.card("V1");
            // Three G2 cost only 21 points, far below V1's 400.25, so the points can't be what
            // refuses this audit. The site has two pieces, and the shortage shows at the audit
            // because the save doesn't check stock.
            Picks picks({{.code = "G2", .name = "毛巾", .jf = Fixed(7), .dj = Fixed::fromString("0.01")}});
            qrtest::doubleClick(x.grid(), x.grid()->model()->index(0, x.grid()->columnOf("Matno")));
            qrtest::settle();
            qrtest::typeDocCell(x.grid(), 0, "num", "3");
            x.click("SpeedButtonSave");
            const QString before = world();
            x.click("SpeedButtonCheck");
            QCOMPARE(a.lastText(), QStringLiteral("礼品库存不足,不能审核！"));
            QCOMPARE(world(), before);
            // The refused document is still there and un-audited, which is what allows it to be
            // edited in the next step.
            QCOMPARE(db::text(db::scalar("select flag from vip_JFHGMT")), QStringLiteral("0"));

            // The card's points spent elsewhere since the save: the audit reads them again.
            x.click("SpeedButtonEdit");
            // One G2 is in stock, so this time only the points can refuse: the line needs 7 and
            // the card is set to 5 after the save.
            qrtest::typeDocCell(x.grid(), 0, "num", "1");
            x.click("SpeedButtonSave");
            db::execute("update Vip_Cardinfo set SJjf = 5 where card_id = 'V1'");
            x.click("SpeedButtonCheck");
            QCOMPARE(a.lastText(), QStringLiteral("已超出可换积分不能审核!"));
            QCOMPARE(world(), QStringLiteral("5.00|0.00 / G1|5.00;G2|2.00"));
        }
    }

    // The print fills the gift sheet: title with "(草稿)" before the audit, the card and number,
    // one row per gift with its points; each print counts.
    void print()
    {
        qrtest::ScriptedAnswerer a;
        Window x;
        x.card("V1");
        Picks picks({kG1});
        qrtest::doubleClick(x.grid(), x.grid()->model()->index(0, x.grid()->columnOf("Matno")));
        qrtest::settle();
        x.click("SpeedButtonSave");
        // QFile::copy doesn't overwrite an existing file, so a template left by an earlier run has
        // to be removed before copying.
        QFile::remove(paths::inProgram("LP_print.xlsx"));
        QVERIFY(QFile::copy(QStringLiteral(QR_TEMPLATE_DIR "/LP_print.xlsx"), paths::inProgram("LP_print.xlsx")));
        QString opened;
        // The hook receives the path of the filled workbook, which lets the test read it back. It
        // captures a local variable by reference and is therefore taken out again right after the
        // call.
        office::setOpenHook([&](const QString& path) {
            opened = path;
            return true;
        });
        x.w->PrintDocument("Preview");
        office::setOpenHook({});
        QVERIFY2(!opened.isEmpty(), qPrintable(a.texts().join(",")));
        office::XlsxTemplate book;
        QVERIFY2(book.open(opened, "礼品出库"), qPrintable(book.error()));
        QCOMPARE(book.text(2, 1), QStringLiteral("积分换购(草稿)"));
        QCOMPARE(book.text(4, 3), QStringLiteral("V1"));
        QCOMPARE(book.text(5, 5), QStringLiteral("积分"));
        QCOMPARE(book.text(6, 2), QStringLiteral("G1"));
        QCOMPARE(book.text(6, 5), QStringLiteral("150.5"));
        // Columns 5 and 8 both show 150.5 because the picked line has a count of 1, so the points
        // of one piece and of the line are equal.
        QCOMPARE(book.text(6, 8), QStringLiteral("150.5"));
        QFile::remove(opened);
        QCOMPARE(db::scalar("select isprint from vip_JFHGMT").toInt(), 1);
    }

    void screenshots()
    {
        // Runs only when the variable is set; its value is the directory the picture is written
        // to.
        if (!qEnvironmentVariableIsSet("QR_SCREENSHOTS")) QSKIP("screenshots on request");
        const QDir dir(qEnvironmentVariable("QR_SCREENSHOTS"));
        qrtest::ScriptedAnswerer a;
        // Saved through the redemption functions without a window, so that V1 already has an
        // earlier redemption for the "last" panel to show.
        vip::redemption::Redemption r{.cardId = "V1", .cdNo = "101", .cdName = "张三", .counterno = "S01",
                                      .orderdate = QDate(2026, 11, 20), .remarks = QStringLiteral("上月"),
                                      .man = "Admin", .manName = QStringLiteral("系统管理员"), .kyjf = Fixed(400)};
        r.lines << *vip::redemption::gift("G2");
        QVERIFY(vip::redemption::save(r).ok());
        Window x;
        x.w->resize(1100, 640);
        x.card("V1");
        Picks picks({kG1, {.code = "G2", .name = "毛巾", .jf = Fixed(7), .dj = Fixed::fromString("0.01")}});
        qrtest::doubleClick(x.grid(), x.grid()->model()->index(0, x.grid()->columnOf("Matno")));
        qrtest::settle();
        qrtest::typeDocCell(x.grid(), 0, "num", "2");
        x.w->codeEdit("Card_id")->setFocus();
        // Enter loads that earlier redemption; without it the panel would be empty in the picture.
        QTest::keyClick(x.w->codeEdit("Card_id"), Qt::Key_Return);
        QTest::qWait(50);
        x.w->grab().save(dir.filePath("TfrmVIP_JFHGmt.png"));
    }

    // The query: audited redemptions at opening; by card and by the card's category now.
    void query()
    {
        qrtest::ScriptedAnswerer a;
        QString numbers[2];
        for (int i = 0; i < 2; ++i) {
            // A new window for each round starts in add mode. Both redemptions are saved but only
            // the first, of V1, is audited, which gives the query one document of each kind.
            Window x;
            x.card(i == 0 ? "V1" : "V2");
            Picks picks({kG1});
            qrtest::doubleClick(x.grid(), x.grid()->model()->index(0, x.grid()->columnOf("Matno")));
            qrtest::settle();
            x.click("SpeedButtonSave");
            numbers[i] = x.w->document().head.lsh;
            if (i == 0) x.click("SpeedButtonCheck");
        }
        std::unique_ptr<TQueryForm> q(qobject_cast<TQueryForm*>(core::createWindow("TfrmVIP_JFHGQuery")));
        q->setAttribute(Qt::WA_DeleteOnClose, false);
        q->show();
        qrtest::settle();
        q->BtnQueryClick();
        QCOMPARE(qrtest::columnTexts(q->grid(), "lsh"), QStringList{numbers[0]});
        // Clearing the box brings in the un-audited document too. The newer number comes first, so
        // the expected order is the reverse of the order of saving.
        q->box<QCheckBox>("ckb1")->setChecked(false);
        q->BtnQueryClick();
        QCOMPARE(qrtest::columnTexts(q->grid(), "lsh"), (QStringList{numbers[1], numbers[0]}));
        qrtest::typeKeysInto(q->box<QLineEdit>("Edt_Card_id"), "V2");
        q->BtnQueryClick();
        QCOMPARE(qrtest::columnTexts(q->grid(), "lsh"), QStringList{numbers[1]});
        // The card filter has to go before the category is tried, or V2 would still hide the
        // document of V1.
        q->box<QLineEdit>("Edt_Card_id")->clear();
        db::execute("insert into Vip_Lb(Lb, LbName) values('L2', '银卡')");
        // The card changes category after its redemption was saved. The document is then found
        // under L2, so the filter goes by the card and not by the category name stored in the
        // document.
        db::execute("update Vip_Cardinfo set lb = 'L2' where card_id = 'V1'");
        qrtest::typeKeysInto(q->box<QLineEdit>("Edt_lb"), "L2");
        QCOMPARE(q->box<QLineEdit>("Edt_lbname")->text(), QStringLiteral("银卡"));
        q->BtnQueryClick();
        QCOMPARE(qrtest::columnTexts(q->grid(), "lsh"), QStringList{numbers[0]});
        // The click on the header row fills the line grid, which is checked straight afterwards.
        q->HeaderCellClick(0);
        QCOMPARE(qrtest::columnTexts(q->lineGrid(), "lp_no"), QStringList{"G1"});
    }

    // A gift and a disabled gift are redeemed whether typed or picked; a fixed asset never is:
    // typed, the code is refused at once, picked, the save refuses it, and in both cases the
    // site's stock and the card's points stay as they were.
    void giftKinds_data()
    {
        QTest::addColumn<bool>("typed");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("after");     // the site's stock of the code / SJjf|ReturnJF
        const QString asset = QStringLiteral("该编码是固定资产,不能用于积分换购");
        for (const bool typed : {true, false}) {
            const char* how = typed ? "typed " : "picked ";
            // One G1 costs 150.5, so 400.25 - 150.5 = 249.75 points and four pieces remain; one D1
            // in the next row leaves 380.25 and two.
            QTest::newRow(QByteArray(how).append("gift").constData()) << typed << "G1" << "该单据审核成功" << "4.00 / 249.75|150.50";
            QTest::newRow(QByteArray(how).append("disabled gift").constData())
                << typed << "D1" << "该单据审核成功" << "2.00 / 380.25|20.00";
            // A typed code is refused in the cell, without a line number. A picked one gets as far
            // as the save, whose message starts with the line it refers to.
            QTest::newRow(QByteArray(how).append("fixed asset").constData())
                << typed << "F1" << (typed ? asset : "第1行" + asset) << "3.00 / 400.25|0.00";
        }
    }
    void giftKinds()
    {
        QFETCH(bool, typed);
        QFETCH(QString, code);
        QFETCH(QString, message);
        QFETCH(QString, after);
        qrtest::ScriptedAnswerer a;
        Window x;
        x.card("V1");
        if (typed) {
            qrtest::typeDocCell(x.grid(), 0, "Matno", code);
        } else {
            Picks picks({asPicked(code)});
            qrtest::doubleClick(x.grid(), x.grid()->model()->index(0, x.grid()->columnOf("Matno")));
            qrtest::settle();
        }
        x.click("SpeedButtonSave");
        // The audit is clicked only when the document got a number and the Save button is disabled
        // again. A refused fixed asset gets no number, so that row goes straight to the checks.
        if (!x.w->document().head.lsh.isEmpty() && !x.w->SpeedButtonSave->isEnabled()) x.click("SpeedButtonCheck");
        // The whole list is searched, not just the last message, because the click on Save may add
        // another one after the typed code was refused.
        QVERIFY2(a.texts().contains(message), qPrintable(a.texts().join(",")));
        // A fixed asset has to be reported as such and not as an unknown code.
        QVERIFY(!a.texts().contains(QStringLiteral("第1行该编码不存在,请输入正确的数据")));
        const QString stock = qrtest::rowsText("select num from LP_counter where Counterno = 'S01' and lp_no = '" + code + "'")
                                  .join(';');
        QCOMPARE(stock + " / " + qrtest::rowsText("select SJjf, ReturnJF from Vip_Cardinfo where card_id = 'V1'").join(';'),
                 after);
        if (code == "F1") QCOMPARE(db::scalar("select count(*) from Vip_JFHGDT").toInt(), 0);
    }

    // An operator without AQueryNo works on a colleague's redemption: the query lists it and
    // shows its lines with their amounts and points, the window reaches it and audits it.
    void colleaguesRedemption()
    {
        qrtest::ScriptedAnswerer a;
        {
            Window x;
            x.card("V1");
            Picks picks({kG1, asPicked("G2")});
            qrtest::doubleClick(x.grid(), x.grid()->model()->index(0, x.grid()->columnOf("Matno")));
            qrtest::settle();
            qrtest::typeDocCell(x.grid(), 0, "num", "2");
            x.click("SpeedButtonSave");
        }
        const QString lsh = db::text(db::scalar("select lsh from vip_JFHGMT"));
        // Two weeks back, the redemption would drop out of a query that preselected only recent
        // days.
        db::execute("update vip_JFHGMT set orderdate = :d", {{"d", db::dateText(QDate::currentDate().addDays(-14))}});
        grantAllBut("U1", "frmVIP_JFHGmt", {"AQueryNo"});
        qrtest::loginAs("U1", QStringLiteral("小李"));

        std::unique_ptr<TQueryForm> q(qobject_cast<TQueryForm*>(core::createWindow("TfrmVIP_JFHGQuery")));
        q->setAttribute(Qt::WA_DeleteOnClose, false);
        q->show();
        qrtest::settle();
        // An invalid date or the minimum date both stand for a start date that isn't set, so the
        // older document is not filtered out.
        QVERIFY(!q->box<QDateEdit>("DTPorderdate")->date().isValid()
                || q->box<QDateEdit>("DTPorderdate")->date() == q->box<QDateEdit>("DTPorderdate")->minimumDate());
        qrtest::clickTool(q.get(), "BtnQuery");
        QCOMPARE(q->grid()->rowCount(), 0);     // saved, not audited
        q->box<QCheckBox>("ckb1")->setChecked(false);
        qrtest::clickTool(q.get(), "BtnQuery");
        QCOMPARE(qrtest::columnTexts(q->grid(), "lsh"), QStringList{lsh});
        // A real mouse click at the middle of a cell in row 0, so that selecting the document
        // takes the same path as for a clerk.
        QTest::mouseClick(q->grid()->viewport(), Qt::LeftButton, {},
                          q->grid()->visualRect(q->grid()->model()->index(0, 1)).center());
        ResultGrid* lines = q->lineGrid();
        QCOMPARE(lines->rowCount(), 2);
        QCOMPARE(lines->column(lines->columnOf("zdj")).title, QStringLiteral("总金额"));
        QCOMPARE(lines->column(lines->columnOf("zjf")).title, QStringLiteral("总积分"));
        // Line totals are count times unit value: 2 x 9.99 = 19.98 and 2 x 150.5 = 301 for G1,
        // then 0.01 and 7 for the single G2.
        QCOMPARE(QStringList({shown(lines, 0, "zdj"), shown(lines, 0, "zjf"), shown(lines, 1, "zdj"), shown(lines, 1, "zjf")}),
                 (QStringList{"19.98", "301", "0.01", "7"}));
        QVERIFY(lines->isColumnVisible(lines->columnOf("jf")) && lines->isColumnVisible(lines->columnOf("zjf")));
        // Points and counts are summed in the footer, 301 + 7 = 308 and 2 + 1 = 3, while the
        // amount column shows no sum.
        QCOMPARE(lines->footerText(lines->columnOf("zjf")), QStringLiteral("308"));
        QCOMPARE(lines->footerText(lines->columnOf("zdj")), QString());
        QCOMPARE(lines->footerText(lines->columnOf("num")), QStringLiteral("3"));

        Window x;
        QCOMPARE(x.w->EditMode, QStringLiteral("增加"));
        // Cancelling the new entry takes the window to an existing document. It is the one saved
        // by Admin, so U1 reaches it without the withheld right.
        x.click("SpeedButtonCancel");
        QCOMPARE(x.w->document().head.lsh, lsh);
        x.click("SpeedButtonCheck");
        QCOMPARE(a.lastText(), QStringLiteral("该单据审核成功"));
        // The audit takes 308 points from 400.25, leaving 92.25, two G1 of five and one G2 of two.
        QCOMPARE(world(), QStringLiteral("92.25|308.00 / G1|3.00;G2|1.00"));
    }

    // " 打印 " prints at once; its menu offers the print and the preview.
    void printsAtOnce()
    {
        qrtest::ScriptedAnswerer a;
        Window x;
        x.card("V1");
        Picks picks({kG1});
        qrtest::doubleClick(x.grid(), x.grid()->model()->index(0, x.grid()->columnOf("Matno")));
        qrtest::settle();
        x.click("SpeedButtonSave");
        QFile::remove(paths::inProgram("LP_print.xlsx"));
        QVERIFY(QFile::copy(QStringLiteral(QR_TEMPLATE_DIR "/LP_print.xlsx"), paths::inProgram("LP_print.xlsx")));
        QStringList printed;
        // The hook records each path handed to the printer, so the size of the list tells how many
        // prints one click caused.
        office::setPrintHook([&](const QString& path, QString*) {
            printed << path;
            return true;
        });
        x.click("SpeedButtonPrint");
        office::setPrintHook({});
        QCOMPARE(printed.size(), 1);
        office::XlsxTemplate book;
        QVERIFY2(book.open(printed[0], "礼品出库"), qPrintable(book.error()));
        QCOMPARE(book.text(4, 3), QStringLiteral("V1"));
        QCOMPARE(book.text(6, 2), QStringLiteral("G1"));
        QFile::remove(printed[0]);
        // The print counter goes up by one for a direct print, just as it does for the preview in
        // print().
        QCOMPARE(db::scalar("select isprint from vip_JFHGMT").toInt(), 1);
        QStringList entries;
        for (QAction* act : x.w->SpeedButtonPrint->menu()->actions()) entries << act->text();
        QCOMPARE(entries, (QStringList{"直接打印(默认)", "打印预览"}));
    }
};

QR_TEST_MAIN(TestRedemptionWindow)
#include "tst_redemptionwindow.moc"
