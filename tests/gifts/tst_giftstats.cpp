/*
 * Checks the gift statistics windows against a small set of documents whose sums can be worked out
 * by hand. Before each data row the database is made afresh and seeded; the row then opens its
 * window by menu caption, sets the boxes from short strings, presses the query button and compares
 * the grid's shown text with the expected rows. A scripted answerer stands by during the query, so
 * an unexpected message fails the row. The expected figures hang on the seed: a document changed
 * or added there shifts the sums of several rows.
 */
#include "tests/common/TestHarness.h"
#include "tests/common/WindowDriver.h"
#include "tests/vip/OpenFromMenu.h"
#include "gifts/UfrmLp_FFTJ.h"
#include "gifts/UfrmLp_RkTJ.h"
#include "gifts/UfrmLp_XSTJ.h"
#include "core/WindowRegistry.h"
#include "db/schema/MenuTable.h"
#include "families/query/CodesBox.h"
#include "platform/ui/ResultGrid.h"
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QRadioButton>

// The gift movement statistics of the centre and of the sites, and the gifts given for points,
// over audited and unaudited documents, as lines and as totals.
namespace {

// Inserts one head row and its lines under the number lsh. Each entry of rows is gift code, price
// and quantity; the points of a line are fixed at 10, and a code other than G1 or G2 gets the name
// 扇子. The flag is 1 for an audited document and 0 for an unaudited one.
void doc(const QString& head, const QString& lines, const QString& lsh, const QString& day, const QString& flag,
         const QList<QStringList>& rows, const QString& site = {})
{
    // A redemption head is known by this exact spelling, case included, and it alone takes a site
    // and a card. Spelled otherwise in seed(), it would be inserted without them.
    const bool redemption = head == "vip_JFHGMT";
    // The card hangs on the document number: H2 belongs to V2, while any other redemption, H3
    // included, gets V1.
    db::execute("insert into " + head + "(lsh, orderdate, flag, man_na" + (redemption ? ", counterno, card_id" : "") +
                    ") values(:l, :d, :f, '小李'" + (redemption ? ", :s, :c" : "") + ")",
                {{"l", lsh}, {"d", day}, {"f", flag}, {"s", site}, {"c", lsh == "H2" ? "V2" : "V1"}});
    for (const QStringList& r : rows)
        db::execute("insert into " + lines + "(lsh, lp_no, lp_name, dj, jf, num) values(:l, :g, :n, :p, :j, :q)",
                    {{"l", lsh}, {"g", r[0]}, {"n", r[0] == "G1" ? "保温杯" : r[0] == "G2" ? "雨伞" : "扇子"},
                     {"p", r[1]}, {"j", "10"}, {"q", r[2]}});
}

// G1 (category 01) 10 in and 3 returned at 9.99; G2 (02) 2 in; G3 only returned; an unaudited
// gift-in of 100 and a loss of 1. At the sites: 5 G1 out, 2 back. Redemptions: H1 at S01 for V1
// (2 G1, 1 G2), H2 at S02 for V2 (3 G1), H3 not audited.
void seed()
{
    // The gift prices equal those on the document lines below, so the expected amounts come out
    // the same whichever of the two is read.
    db::execute("insert into LP_lb(LB, Lbname, Remark, Parentid) values('01','杯','',''),('02','伞','','')");
    db::execute("insert into lp_info(lp_no, lp_name, lb, dj, JF, TFnum, synum, Remark, Static, flag) values"
                "('G1','保温杯','01',9.99,10,0,0,'','0','0'),('G2','雨伞','02',25.5,10,0,0,'','0','0'),"
                "('G3','扇子','02',1.5,10,0,0,'','0','0')");
    db::execute("insert into BaseCounter(CounterNo, CounterName, Stype) values('S01','一店','1'),('S02','二店','1')");
    doc("LP_RKMT", "LP_RKDT", "R1", "2026-05-01", "1", {{"G1", "9.99", "10"}, {"G2", "25.5", "2"}});
    doc("LP_THMT", "LP_THdT", "T1", "2026-05-03", "1", {{"G1", "9.99", "3"}});
    // Unaudited: if it were counted, G1 would come in at 110 instead of 10.
    doc("LP_RKMT", "LP_RKDT", "R2", "2026-05-05", "0", {{"G1", "9.99", "100"}});
    // G3 has returns but no receipts, so netting takes it below zero: 0 - 4 = -4, amount -6.
    doc("LP_THMT", "LP_THdT", "T3", "2026-05-06", "1", {{"G3", "1.5", "4"}});
    // A loss is stored as a negative quantity, and the profit and loss row expects it back with
    // that sign.
    doc("LP_SYMT", "LP_SYdT", "Y1", "2026-05-02", "1", {{"G1", "9.99", "-1"}});
    doc("LP_FFMT", "LP_FFDT", "F1", "2026-05-02", "1", {{"G1", "9.99", "5"}});
    doc("LP_HSMT", "LP_HSDT", "S1", "2026-05-04", "1", {{"G1", "9.99", "2"}});
    doc("vip_JFHGMT", "Vip_JFHGDT", "H1", "2026-05-01", "1", {{"G1", "9.99", "2"}, {"G2", "25.5", "1"}}, "S01");
    doc("vip_JFHGMT", "Vip_JFHGDT", "H2", "2026-05-02", "1", {{"G1", "9.99", "3"}}, "S02");
    // Unaudited: if it were counted, G1's redemptions would rise from 5 to 55.
    doc("vip_JFHGMT", "Vip_JFHGDT", "H3", "2026-05-02", "0", {{"G1", "9.99", "50"}}, "S02");
}

template <class W>
std::unique_ptr<W> openFromMenu(const QString& caption)
{
    return qrtest::openFromMenu<W>(caption, QStringLiteral("礼品管理"));
}

// Each row as its shown cells of the fields, joined by "|".
QStringList rowsOf(ResultGrid* g, const QStringList& fields)
{
    QStringList out;
    for (int r = 0; r < g->rowCount(); ++r) {
        QStringList cells;
        // Takes the display text, so the comparison covers number formatting and row order besides
        // the values: 99.90 in place of 99.9 would fail.
        for (const QString& f : fields) cells << g->model()->index(r, g->columnOf(f)).data().toString();
        out << cells.join('|');
    }
    return out;
}

// "box=text" into line edits and date boxes, "box=code" picked into a codes box; "+box" ticks,
// "-box" unticks, "rbN" chooses a kind.
void fill(TStatForm* w, const QStringList& boxes)
{
    // The branches go by prefix, so a text box whose name begins with rb or DTP can't be filled
    // here. For other names a codes box is looked for first, and where none has that name the text
    // goes into a line edit. The value is whatever follows the first "=", up to the end.
    for (const QString& b : boxes) {
        if (b.startsWith('+') || b.startsWith('-')) w->option(b.mid(1))->setChecked(b.startsWith('+'));
        else if (b.startsWith("rb")) w->kind(b)->setChecked(true);
        else if (b.startsWith("DTP"))
            qrtest::find<QDateEdit>(w, b.section('=', 0, 0))->setDate(QDate::fromString(b.section('=', 1), Qt::ISODate));
        else if (auto* codes = w->findChild<query::CodesBox*>(b.section('=', 0, 0))) codes->setCodes({b.section('=', 1)});
        else qrtest::retype(qrtest::find<QLineEdit>(w, b.section('=', 0, 0)), b.section('=', 1));
    }
}

}

class TestGiftStats : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // Qt Test runs init() before each data row too, so no row sees what another one left. The
        // seed comes second because it needs the fresh tables.
        qrtest::freshDatabaseAsAdmin();
        seed();
    }

    void movements_data()
    {
        QTest::addColumn<bool>("sites");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QStringList>("rows");      // lp_no|num|HGdj (detail: lsh|lp_no|num|HGdj)
        QTest::newRow("in") << false << QStringList{} << QStringList{"G1|10|99.9", "G2|2|51"};
        // rb3 nets returns against receipts for each gift: G1 is 10 - 3 = 7, and 7 × 9.99 = 69.93.
        QTest::newRow("in less returns") << false << QStringList{"rb3"}
                                         << QStringList{"G1|7|69.93", "G2|2|51", "G3|-4|-6"};
        // As lines, the returns carry the minus sign themselves: T1's -3 and R1's 10 make up the 7
        // of the row above.
        QTest::newRow("in less returns, lines") << false << QStringList{"rb3", "+ckb1"}
                                                << QStringList{"R1|G1|10|99.9", "R1|G2|2|51", "T1|G1|-3|-29.97",
                                                               "T3|G3|-4|-6"};
        QTest::newRow("one gift") << false << QStringList{"rb3", "Edtlp_no=G1"} << QStringList{"G1|7|69.93"};
        QTest::newRow("category") << false << QStringList{"rb3", "Edt_lplb=02"} << QStringList{"G2|2|51", "G3|-4|-6"};
        // Returns shown alone count as positive, so G3 is 4 here and -4 when netted.
        QTest::newRow("gift name") << false << QStringList{"rb1", "EdtLp_name=扇子"} << QStringList{"G3|4|6"};
        // From 4 May on, T3 is the one audited document among receipts and returns; R2 lies in the
        // range as well but is unaudited.
        QTest::newRow("from a day") << false << QStringList{"rb3", "DTP_begin=2026-05-04"} << QStringList{"G3|-4|-6"};
        // An end before the beginning gives an empty result and no message, as movements()
        // compares what was said too.
        QTest::newRow("reversed range") << false << QStringList{"DTP_begin=2026-05-04", "DTP_end=2026-05-01"}
                                        << QStringList{};
        QTest::newRow("profit and loss") << false << QStringList{"rb2"} << QStringList{"G1|-1|-9.99"};
        // 5 given out less 2 brought back is 3, and 3 × 9.99 = 29.97.
        QTest::newRow("out less back") << true << QStringList{"rb3"} << QStringList{"G1|3|29.97"};
        QTest::newRow("back") << true << QStringList{"rb1", "+ckb1"} << QStringList{"S1|G1|2|19.98"};
    }

    void movements()
    {
        QFETCH(bool, sites);
        QFETCH(QStringList, boxes);
        QFETCH(QStringList, rows);
        // Held as the common base, so that filling, querying and reading go the same way for both
        // windows.
        std::unique_ptr<TStatForm> w;
        if (sites) w = openFromMenu<TfrmLp_FFTJ>(QStringLiteral("礼品发放统计"));
        else w = openFromMenu<TfrmLp_RkTJ>(QStringLiteral("礼品入库统计"));
        QVERIFY(w);
        fill(w.get(), boxes);
        qrtest::ScriptedAnswerer a;
        qrtest::clickTool(w.get(), "BtnQuery");
        QCOMPARE(a.texts().join(""), QString());
        // Read back from the box, so that rows with "+ckb1" are compared with the document number
        // in front, as their expected texts are written.
        const bool detail = w->option("ckb1")->isChecked();
        QStringList fields{"lp_no", "num", "HGdj"};
        if (detail) fields.prepend("lsh");
        QCOMPARE(rowsOf(w->grid(), fields), rows);
        // The points columns stay hidden after start-up; the lines' own columns only with 明细显示.
        QVERIFY(!w->grid()->isColumnVisible(w->grid()->columnOf("HGjf")));
        QCOMPARE(w->grid()->isColumnVisible(w->grid()->columnOf("lsh")), detail);
    }

    void giving_data()
    {
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QStringList>("rows");
        const QStringList total{"lp_no", "num", "Hjje"};
        // With no boxes set the result is split by card, so ckb_ka starts ticked; the rows below
        // untick it, except the one that asks for lines.
        QTest::newRow("per card") << QStringList{} << QStringList{"lp_no", "card_id", "num", "Hjje"}
                                  << QStringList{"G1|V1|2|19.98", "G1|V2|3|29.97", "G2|V1|1|25.5"};
        // G1 adds up H1 and H2: 2 + 3 = 5, and 5 × 9.99 = 49.95.
        QTest::newRow("per gift") << QStringList{"-ckb_ka"} << total << QStringList{"G1|5|49.95", "G2|1|25.5"};
        QTest::newRow("per site") << QStringList{"-ckb_ka", "+ckb_zg"} << QStringList{"lp_no", "counterName", "num"}
                                  << QStringList{"G1|一店|2", "G1|二店|3", "G2|一店|1"};
        QTest::newRow("per day") << QStringList{"-ckb_ka", "+ckb_rq"} << QStringList{"lp_no", "orderdate", "num"}
                                 << QStringList{"G1|2026-05-01|2", "G1|2026-05-02|3", "G2|2026-05-01|1"};
        // The bound applies to the summed quantity, so G1 passes with 5. Applied to single lines,
        // it would drop H1's 2 and leave 3.
        QTest::newRow("at least 3") << QStringList{"-ckb_ka", "Edt_num=3"} << total << QStringList{"G1|5|49.95"};
        // With both ends given, G2's 1 lies inside the range and G1's 5 outside it.
        QTest::newRow("1 to 2") << QStringList{"-ckb_ka", "Edt_num=1", "Edt_num2=2"} << total << QStringList{"G2|1|25.5"};
        // A decimal comma is the point of the bound, never dropped (1,5 is not 15).
        QTest::newRow("at least 1,5") << QStringList{"-ckb_ka", "Edt_num=1,5"} << total << QStringList{"G1|5|49.95"};
        // S02 has H2 with 3 and the unaudited H3 with 50, so 3 remains.
        QTest::newRow("site list") << QStringList{"-ckb_ka", "EdtDept_no=S02"} << total << QStringList{"G1|3|29.97"};
        QTest::newRow("card begins") << QStringList{"-ckb_ka", "Edtcard_id=V2"} << total << QStringList{"G1|3|29.97"};
        QTest::newRow("lines") << QStringList{"+ckb1"} << QStringList{"lsh", "lp_no", "num", "Hjje"}
                               << QStringList{"H1|G1|2|19.98", "H1|G2|1|25.5", "H2|G1|3|29.97"};
    }

    void giving()
    {
        QFETCH(QStringList, boxes);
        QFETCH(QStringList, fields);
        QFETCH(QStringList, rows);
        auto w = openFromMenu<TfrmLp_XSTJ>(QStringLiteral("礼品赠送统计"));
        QVERIFY(w);
        fill(w.get(), boxes);
        qrtest::ScriptedAnswerer a;
        qrtest::clickTool(w.get(), "BtnQuery");
        QCOMPARE(a.texts(), QStringList());
        QCOMPARE(rowsOf(w->grid(), fields), rows);
    }

    void givingNeedsAKind()
    {
        auto w = openFromMenu<TfrmLp_XSTJ>(QStringLiteral("礼品赠送统计"));
        qrtest::ScriptedAnswerer a;
        // Unticking this one box is enough for the refusal, so no other kind is ticked when the
        // window opens.
        w->option("ckb_jfhg")->setChecked(false);
        qrtest::clickTool(w.get(), "BtnQuery");
        QCOMPARE(a.texts(), QStringList{"请至少选择一种统计类型"});
        // 明细显示 leaves the kinds to choose from.
        w->option("ckb1")->click();
        // The lines view locks the split by card but has to leave the kind open, or the user could
        // not get past the refusal above.
        QVERIFY(w->option("ckb_jfhg")->isEnabled());
        QVERIFY(!w->option("ckb_ka")->isEnabled());
    }
};

// The .moc include that follows is needed because a class with Q_OBJECT is defined in this .cpp;
// without it the program would not link.
QR_TEST_MAIN(TestGiftStats)
#include "tst_giftstats.moc"
