/*
 * Drives three member reports through their windows and compares rows, texts and footers with
 * figures worked out from a small seed. init() rebuilds the database with sites, categories and
 * cards; the movement and consumption tests then insert their own documents before they open a
 * window and press its query button. Grids are read in two ways, by the harness's columnTexts()
 * and by shown(), which takes the formatted display text. The last test reaches the points
 * statistics by a key press at a desk window and reads the result inside a modal dialog.
 */
#include "tests/common/TestHarness.h"
#include "tests/common/WindowDriver.h"
#include "tests/vip/OpenFromMenu.h"
#include "vip/UFrmVIP_xsFx.h"
#include <QHeaderView>
#include "vip/UfrmVip_CzXsTj.h"
#include "vip/UfrmVip_JFTJ.h"
#include "core/WindowRegistry.h"
#include "db/schema/MenuTable.h"
#include "platform/ui/ResultGrid.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QLineEdit>

// The points statistics, the member movement detail and the consumption analysis, driven by
// their boxes; the points statistics also from both cash desks' F9.
namespace {

// Writes one card row; the id serves as holder number too. The three points figures are stored as
// given and not worked out from one another, so the caller keeps them consistent: V1 earned 120.5,
// spent 20 and holds 100.5.
void card(const QString& id, const QString& name, const QString& site, const QString& lb, const QString& kind,
          const QString& status, const QString& birthday, const QString& discount, const QString& total,
          const QString& spent, const QString& now, const QString& tel = "")
{
    db::execute("insert into Vip_Cardinfo(card_id, cd_no, cd_name, tel, counterno, lb, stype, static, birthday, discount, "
                "address, TotalJF, ReturnJF, SJjf) values(:c, :c, :n, :t, :s, :l, :k, :st, :b, :d, '人民路1号', :tj, :rj, :sj)",
                {{"c", id}, {"n", name}, {"t", tel}, {"s", site}, {"l", lb}, {"k", kind}, {"st", status},
                 {"b", birthday}, {"d", discount}, {"tj", total}, {"rj", spent}, {"sj", now}});
}

// Sites S01 (own shop, area A1, type L1) and S02 (franchise, A2, L2); categories G1 and G2.
// V1 and V2 issued VIP cards, V3 stopped, V4 lost, C1 a cash card, V5 at a site that is gone.
void seed()
{
    db::execute("insert into BaseCounter(CounterNo, CounterName, Stype, Quyu, Lb, flag) values"
                "('S01','一店','1','A1','L1','0'),('S02','二店','2','A2','L2','0')");
    db::execute("insert into Vip_Lb(lb, lbname) values('G1','金卡'),('G2','银卡')");
    card("V1", "张三", "S01", "G1", "1", "2", "1990-05-03", "95", "120.5", "20", "100.5", "139");
    card("V2", "张四", "S02", "G2", "1", "2", "1990-06-01", "100", "80", "0", "80", "138");
    card("V3", "王五", "S01", "G1", "1", "4", "1985-05-10", "100", "10", "0", "10");
    // V4 and C1 are born within days of V1 in May 1990. The birth date row can therefore expect V1
    // alone only because V4's status and C1's kind keep them out.
    card("V4", "赵六", "S01", "G1", "1", "3", "1990-05-04", "100", "5", "0", "5");
    card("C1", "钱七", "S01", "G1", "3", "2", "1990-05-05", "100", "5", "0", "5");
    card("V5", "孙八", "SX", "G1", "1", "2", "1970-01-01", "100", "1", "0", "1");
}


QLineEdit* edit(QWidget* w, const char* name) { return qrtest::find<QLineEdit>(w, name); }

// A column as the grid shows it.
QStringList shown(ResultGrid* g, const QString& field)
{
    // Asks the model for its display role, so the result has the decimals and the blanked repeats
    // a user sees. The value behind a cell can differ, as the snapshot check in
    // consumptionShowsACardOnce() shows.
    QStringList out;
    for (int r = 0; r < g->rowCount(); ++r) out << g->model()->index(r, g->columnOf(field)).data().toString();
    return out;
}

}

class TestCardStats : public QObject {
    Q_OBJECT
private slots:
    // Runs before each data row as well, so the documents a test inserts are gone when the next
    // one starts.
    void init()
    {
        qrtest::freshDatabaseAsAdmin();
        seed();
    }

    void points_data()
    {
        QTest::addColumn<QStringList>("boxes");      // "box=text"; "ckb_static" ticks 停用
        QTest::addColumn<QStringList>("cards");
        QTest::newRow("issued VIP cards only") << QStringList{} << QStringList{"V1", "V2", "V5"};
        // The tick replaces the issued cards by the stopped ones and does not add to them: V3
        // appears and V1, V2 and V5 go.
        QTest::newRow("stopped") << QStringList{"ckb_static"} << QStringList{"V3"};
        QTest::newRow("number begins") << QStringList{"Edtcard_id=V1"} << QStringList{"V1"};
        QTest::newRow("name begins") << QStringList{"Edtcd_name=张"} << QStringList{"V1", "V2"};
        // The character ends the name of V1 but begins no name in the seed, so an empty list shows
        // that the box matches from the start only.
        QTest::newRow("name inside") << QStringList{"Edtcd_name=三"} << QStringList{};
        QTest::newRow("phone") << QStringList{"EdtTel=139"} << QStringList{"V1"};
        QTest::newRow("category") << QStringList{"Edt_lb=G2"} << QStringList{"V2"};
        QTest::newRow("site") << QStringList{"EdtDept_no=S02"} << QStringList{"V2"};
        // Current points, not earned ones: V1 earned 120.5 and holds 100.5.
        QTest::newRow("points") << QStringList{"Edt_jf1=80", "Edt_jf2=100"} << QStringList{"V2"};
        // V1 holds exactly 100.5, so the lower bound is included. V2 with 80 and V5 with 1 fall
        // below it.
        QTest::newRow("points from") << QStringList{"Edt_jf1=100.5"} << QStringList{"V1"};
        // With no upper bound given the discount is open at the top: V2 and V5 have 100, while V1
        // with 95 is just too low.
        QTest::newRow("discount") << QStringList{"EdtDiscount1=96"} << QStringList{"V2", "V5"};
        QTest::newRow("born in May 1990") << QStringList{"DTP_begin=1990-05-01", "DTP_end=1990-05-31"}
                                          << QStringList{"V1"};
    }

    void points()
    {
        QFETCH(QStringList, boxes);
        QFETCH(QStringList, cards);
        auto w = qrtest::openFromMenu<TfrmVip_JFTJ>(QStringLiteral("VIP积分统计"), QStringLiteral("VIP会员管理"));
        QVERIFY(w);
        for (const QString& b : boxes) {
            // The part before the first equals sign is the name of the control, the rest its text.
            // An entry without the sign, such as ckb_static, yields an empty value, which its
            // branch does not use.
            const QString name = b.section('=', 0, 0), value = b.section('=', 1);
            // The kind of control is told by the name: the one check box, then the date boxes with
            // the prefix DTP, then plain edits. A box of another kind in the data needs a branch
            // of its own here.
            if (name == "ckb_static") w->option(name)->setChecked(true);
            else if (name.startsWith("DTP")) qrtest::find<QDateEdit>(w.get(), name)->setDate(QDate::fromString(value, Qt::ISODate));
            else qrtest::retype(edit(w.get(), qPrintable(name)), value);
        }
        qrtest::clickTool(w.get(), "BtnQuery");
        QCOMPARE(qrtest::columnTexts(w->grid(), "Card_id"), cards);
    }

    void pointsFiguresAndRefusals()
    {
        auto w = qrtest::openFromMenu<TfrmVip_JFTJ>(QStringLiteral("VIP积分统计"), QStringLiteral("VIP会员管理"));
        qrtest::clickTool(w.get(), "BtnQuery");
        ResultGrid* g = w->grid();
        // A card whose site is gone still shows, with an empty 专柜.
        QCOMPARE(qrtest::columnTexts(g, "Countername"), (QStringList{"一店", "二店", ""}));
        // The footers add up the three listed cards: earned 120.5 + 80 + 1 = 201.5, spent 20, and
        // left 100.5 + 80 + 1 = 181.5.
        QCOMPARE(g->footerText(g->columnOf("TotalJF")), QString("201.5"));
        QCOMPARE(g->footerText(g->columnOf("ReturnJF")), QString("20"));
        QCOMPARE(g->footerText(g->columnOf("lastjf")), QString("181.5"));
        QCOMPARE(qrtest::columnTexts(g, "Static_na").first(), QStringLiteral("已开卡"));
        // A bound that is no number is refused, not read as 0.
        qrtest::ScriptedAnswerer a;
        qrtest::retype(edit(w.get(), "Edt_jf1"), "abc");
        qrtest::clickTool(w.get(), "BtnQuery");
        QCOMPARE(a.texts().size(), 1);
        QVERIFY(a.texts().first().contains("abc"));
        // The three rows of the first query are still there, so a refused query leaves the list as
        // it was.
        QCOMPARE(g->rowCount(), 3);
    }

    // Recharges dated by their entry, bills by their audit, each with the value recorded on it;
    // the footer under the dates is recharges + gifts − card payments.
    void movements()
    {
        const auto recharge = [](const QString& lsh, const QString& card, const QString& site, const QString& at,
                                 const QString& before, const QString& add, const QString& gift) {
            // The moment of entry is stored twice: its first ten characters, the date, go to
            // OperTime and the full text to mandate.
            db::execute("insert into Vip_Cz(lsh, Card_id, OperCounterno, OperTime, mandate, KyJE, Add_je, ZSje, flag, "
                        "man, man_na) values(:l, :c, :s, :d, :t, :k, :a, :z, '1', 'Admin', '管理员')",
                        {{"l", lsh}, {"c", card}, {"s", site}, {"d", at.left(10)}, {"t", at}, {"k", before},
                         {"a", add}, {"z", gift}});
        };
        const auto bill = [](const QString& table, const QString& lsh, const QString& card, const QString& site,
                             const QString& sold, const QString& audited, const QString& before, const QString& paid,
                             const QString& flag = "1") {
            // The two bill tables name their site column differently, custno for retail and
            // counterno for checkout, and the bills made here carry mark 3 and 0 in turn. The
            // other columns are the same, so one insert serves both.
            const bool retail = table == "mat_xchumt";
            db::execute("insert into " + table + "(lsh, card_id, " + (retail ? "custno, mark" : "counterno, mark") +
                            ", orderdate, checkdate, kyje, CardM, flag, checkman, checkman_na) "
                            "values(:l, :c, :s, :m, :d, :t, :k, :p, :f, 'Admin', '管理员')",
                        {{"l", lsh}, {"c", card}, {"s", site}, {"m", retail ? "3" : "0"}, {"d", sold}, {"t", audited},
                         {"k", before}, {"p", paid}, {"f", flag}});
        };
        // The figures form a chain for V1: 0 + 100 + 10 gives 110, which the next bill records as
        // the balance before it, and 110 − 9.99 leaves 100.01, the value that the later bills
        // start from.
        recharge("CZ1", "V1", "S01", "2026-05-10 09:00:00", "0", "100", "10");
        bill("vip_jzmt", "JZ1", "V1", "S02", "2026-05-10", "2026-05-10 10:00:00", "110", "9.99");
        bill("mat_xchumt", "XS1", "V2", "S01", "2026-05-11", "2026-05-11 11:00:00", "50", "1.5");
        // Sold inside the range, audited after it.
        bill("vip_jzmt", "JZ2", "V1", "S01", "2026-05-11", "2026-05-13 08:00:00", "100.01", "20");
        // Has an audit time within the range but flag 0, so the flag alone must keep it out. Its
        // payment of 500 would show at once in the footer.
        bill("vip_jzmt", "JZ3", "V1", "S01", "2026-05-11", "2026-05-11 12:00:00", "100.01", "500", "0");
        auto w = qrtest::openFromMenu<TfrmVip_CzXsTj>(QStringLiteral("会员消费明细表"), QStringLiteral("收银管理"));
        QVERIFY(w);
        qrtest::find<QDateEdit>(w.get(), "DTPorderdate")->setDate(QDate(2026, 5, 10));
        qrtest::find<QDateEdit>(w.get(), "DTPorderDate2")->setDate(QDate(2026, 5, 12));
        qrtest::clickTool(w.get(), "BtnQuery");
        ResultGrid* g = w->grid();
        QCOMPARE(qrtest::columnTexts(g, "lsh"), (QStringList{"CZ1", "JZ1", "XS1"}));
        QCOMPARE(qrtest::columnTexts(g, "countername"), (QStringList{"一店", "二店", "一店"}));
        // The value after each movement comes from the figures stored on the document: 0 + 100 +
        // 10, then 110 − 9.99, then 50 − 1.5 for V2's bill.
        QCOMPARE(shown(g, "alM"), (QStringList{"110.00", "100.01", "48.50"}));
        QCOMPARE(qrtest::columnTexts(g, "remarks"), (QStringList{"会员卡充值", "会员卡消费", "会员卡消费"}));
        // Worked out as 100 + 10 − 9.99 − 1.5 = 98.51.
        QCOMPARE(g->footerText(g->columnOf("orderdate")), QString("98.51"));
        // The site where the document was made; the card's number as a part.
        qrtest::retype(edit(w.get(), "Edt_custno"), "S01");
        // JZ1 drops out although V1 belongs to S01, because it was made at S02; XS1 stays although
        // V2 belongs to S02.
        qrtest::clickTool(w.get(), "BtnQuery");
        QCOMPARE(qrtest::columnTexts(g, "lsh"), (QStringList{"CZ1", "XS1"}));
        // Emptied first, so that the card number is the one box narrowing the list next.
        qrtest::retype(edit(w.get(), "Edt_custno"), "");
        qrtest::retype(edit(w.get(), "Edt_cardid"), "2");
        qrtest::clickTool(w.get(), "BtnQuery");
        QCOMPARE(qrtest::columnTexts(g, "lsh"), QStringList{"XS1"});
        // With one payment and no recharge left, the footer falls below zero and has to keep its
        // sign and both decimals.
        QCOMPARE(g->footerText(g->columnOf("orderdate")), QString("-1.50"));
    }

    // Lines of audited checkout and retail bills with a card, per card and day or per category
    // and day; the price per unit over a quantity of 1.5 and amounts that do not divide evenly.
    void consumption()
    {
        // Makes a bill head with a single line. The retail flag picks the pair of tables and the
        // name of the site column, while the values themselves are bound as parameters.
        const auto bill = [](bool retail, const QString& lsh, const QString& card, const QString& site,
                             const QString& day, const QString& num, const QString& amount, const QString& mark,
                             const QString& flag = "1") {
            db::execute(QString("insert into ") + (retail ? "mat_xchumt(lsh, card_id, cd_name, custno" : "vip_jzmt(lsh, card_id, cd_name, counterno") +
                            ", orderdate, flag, mark) values(:l, :c, :n, :s, :d, :f, :m)",
                        {{"l", lsh}, {"c", card}, {"n", card == "V1" ? "张三" : "张四"}, {"s", site}, {"d", day},
                         {"f", flag}, {"m", mark}});
            // The G1 on the line has nothing to do with category G1 of the seed. V2's lines carry
            // it too and are still expected under G2, so the category comes from the card.
            db::execute(QString("insert into ") + (retail ? "mat_xchudt(lsh, matno" : "vip_jzdt(lsh, XM_no") +
                            ", num, alMoney) values(:l, 'G1', :q, :a)",
                        {{"l", lsh}, {"q", num}, {"a", amount}});
        };
        bill(false, "JZ1", "V1", "S01", "2026-05-10", "1.5", "10", "0");
        bill(true, "XS1", "V1", "S02", "2026-05-10", "2", "9.99", "3");
        bill(true, "XS2", "V2", "S02", "2026-05-11", "3", "30", "3");
        bill(true, "XD1", "V2", "S02", "2026-05-11", "7", "70", "0");     // a sales note
        bill(false, "JZ2", "", "S01", "2026-05-11", "1", "5", "0");        // no card
        bill(false, "JZ3", "V1", "S01", "2026-05-11", "1", "5", "0", "0"); // not audited
        auto w = qrtest::openFromMenu<TFrmVIP_xsFx>(QStringLiteral("VIP消费分析"), QStringLiteral("VIP会员管理"));
        QVERIFY(w);
        qrtest::clickTool(w.get(), "BtnQuery");
        ResultGrid* g = w->grid();
        QCOMPARE(qrtest::columnTexts(g, "counterno"), (QStringList{"V1", "V2"}));
        // V1's two bills of 10 May merge into one row: 1.5 + 2 = 3.5 units and 10 + 9.99 = 19.99,
        // which makes 5.711 per unit, shown as 5.71. V2 has 30 over 3 units; the 7 units of XD1
        // must not be in there.
        QCOMPARE(shown(g, "Num_xs"), (QStringList{"3.5", "3"}));
        QCOMPARE(shown(g, "ZSXje"), (QStringList{"19.99", "30"}));
        QCOMPARE(shown(g, "kdj"), (QStringList{"5.71", "10"}));
        // Per category, under its own titles; a 性质 compares the site's kind.
        w->option("Ckb1")->setChecked(true);
        qrtest::clickTool(w.get(), "BtnQuery");
        // The same grid field now holds the category where it held the card number before. Code
        // that reads counterno from this grid has to know which grouping is on.
        QCOMPARE(qrtest::columnTexts(g, "counterno"), (QStringList{"G1", "G2"}));
        QCOMPARE(qrtest::columnTexts(g, "countername"), (QStringList{"金卡", "银卡"}));
        QCOMPARE(g->model()->headerData(g->columnOf("countername"), Qt::Horizontal).toString(), QStringLiteral("VIP类别"));
        qrtest::find<QComboBox>(w.get(), "cbb_stype")->setCurrentText(QStringLiteral("加盟店"));
        qrtest::clickTool(w.get(), "BtnQuery");
        // The franchise filter goes by the site of the bill: JZ1 from S01 falls away and leaves
        // 9.99 of the 19.99 for G1, while the 30 for G2 was sold at S02 and stays.
        QCOMPARE(shown(g, "ZSXje"), (QStringList{"9.99", "30"}));
    }

    // A card with purchases on two days shows its number and holder on the first of its rows
    // only, also after a title click sorts the list; the export keeps every value.
    void consumptionShowsACardOnce()
    {
        // Quantity and amount are the same on each bill, as this test is about the order and
        // blanking of rows, not about sums.
        const auto bill = [](const QString& lsh, const QString& card, const QString& name, const QString& day) {
            db::execute("insert into vip_jzmt(lsh, card_id, cd_name, counterno, orderdate, flag, mark) "
                        "values(:l, :c, :n, 'S01', :d, '1', '0')",
                        {{"l", lsh}, {"c", card}, {"n", name}, {"d", day}});
            db::execute("insert into vip_jzdt(lsh, XM_no, num, alMoney) values(:l, 'G1', 1.5, 9.99)", {{"l", lsh}});
        };
        bill("JZ1", "V1", "张三", "2026-05-10");
        bill("JZ2", "V1", "张三", "2026-05-11");
        bill("JZ3", "V2", "张四", "2026-05-11");
        auto w = qrtest::openFromMenu<TFrmVIP_xsFx>(QStringLiteral("VIP消费分析"), QStringLiteral("VIP会员管理"));
        QVERIFY(w);
        qrtest::clickTool(w.get(), "BtnQuery");
        ResultGrid* g = w->grid();
        QCOMPARE(shown(g, "counterno"), (QStringList{"V1", "", "V2"}));
        QCOMPARE(shown(g, "countername"), (QStringList{"张三", "", "张四"}));
        QCOMPARE(shown(g, "orderdate"), (QStringList{"2026-05-10", "2026-05-11", "2026-05-11"}));
        // The second row shows an empty number, yet the snapshot still has V1 in it. The blanking
        // must stay a matter of display and leave the values alone.
        QCOMPARE(g->snapshot().rows.value(1).value(g->columnOf("counterno")).toString(), QStringLiteral("V1"));
        QHeaderView* titles = g->horizontalHeader();
        // Clicks five pixels inside the left edge of the title, using the section's position in
        // the viewport because columns can be moved or scrolled.
        QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                          QPoint(titles->sectionViewportPosition(g->columnOf("counterno")) + 5, titles->height() / 2));
        // The click turns the order round and V2 comes first. Which row is blank must be worked
        // out again from the new neighbours, so that V1 stands on the upper of its two rows.
        QCOMPARE(shown(g, "counterno"), (QStringList{"V2", "V1", ""}));
        QCOMPARE(shown(g, "countername"), (QStringList{"张四", "张三", ""}));
        // Counts the three rows, including the one whose name is shown blank.
        QCOMPARE(g->footerText(g->columnOf("countername")), QStringLiteral("3"));
    }

    // F9 at either desk opens the points statistics modally, maximised, with its own search.
    void fromTheDesks_data()
    {
        QTest::addColumn<QString>("desk");
        QTest::newRow("retail") << "TfrmMat_XchuPos";
        QTest::newRow("checkout") << "TfrmVip_jzPos";
    }
    void fromTheDesks()
    {
        QFETCH(QString, desk);
        // Changes the site's row before the desk is created, so that the window starts from the
        // changed data.
        db::execute("update BaseCounter set qd_no = '01', mark = 0 where counterno = 'S01'");
        std::unique_ptr<QWidget> d(core::createWindow(desk));
        QVERIFY(d);
        d->show();
        QApplication::setActiveWindow(d.get());
        qrtest::settle();
        qrtest::ScriptedAnswerer a;
        QStringList found;
        bool maximised = false;
        // Runs while the dialog is open, when the test body itself is still held up in the key
        // press. It hands its findings out through the captured variables, as the QCOMPARE and
        // QVERIFY macros return without a value and do not fit a function that returns an int.
        a.dialogs << [&](QDialog* dlg) {
            dlg->show();
            qrtest::settle();
            maximised = dlg->windowState() & Qt::WindowMaximized;
            auto* w = dlg->findChild<TfrmVip_JFTJ*>();
            // Without the statistics window in the dialog the list stays empty, and the comparison
            // of the cards at the end of the test fails.
            if (!w) return 0;
            qrtest::clickTool(w, "BtnQuery");
            found = qrtest::columnTexts(w->grid(), "Card_id");
            if (const QString dir = qEnvironmentVariable("QR_SCREENSHOTS"); !dir.isEmpty()) {
                dlg->resize(1280, 640);
                qrtest::settle();
                dlg->grab().save(QDir(dir).filePath(desk + "-F9.png"));
            }
            return 0;
        };
        QWidget* target = d.get();
        // The key goes to the barcode box if the desk has one, as the cursor of a cashier would be
        // there, otherwise to the window itself.
        if (auto* e = d->findChild<QLineEdit*>("EdtBarcode")) target = e;
        QTest::keyClick(target, Qt::Key_F9);
        qrtest::settle();
        QCOMPARE(a.texts(), QStringList());
        QVERIFY(maximised);
        // The same cards as the first row of points_data(), so opening from a desk adds no
        // criterion of its own.
        QCOMPARE(found, (QStringList{"V1", "V2", "V5"}));
        d->hide();
    }
};

QR_TEST_MAIN(TestCardStats)
#include "tst_cardstats.moc"
