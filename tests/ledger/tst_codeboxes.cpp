/*
 * Drives the code boxes of many query windows through one scripted round: pick, search, empty,
 * search again. The seed holds three parallel sets of data, numbered 1 to 3, so picking the codes
 * of sets 1 and 2 must leave exactly set 3 out of the grid. The choosers are replaced by handlers
 * that return prepared codes, so no dialog needs an answer, and messages are collected for
 * checking. Expected and found keys are both sorted and free of repeats before they are compared.
 * Two smaller tests cover a box with a companion name field and picks that bring nothing.
 */
#include "../stats/StatsTestKit.h"
#include "core/Pickers.h"
#include "families/query/CodesBox.h"
#include "families/query/QueryForm.h"
#include <QLineEdit>

// The boxes that several codes from a multi-chooser fill, in the windows of their own (balances,
// receivables, fresh reports, bill queries) and the card statistics: the codes picked are the
// codes searched, whatever they hold, never read back from the box's text; Backspace and 清空
// empty the box and the search is unfiltered again.
namespace {

using statstest::row;
using statstest::StandIn;

// Codes with a quote or a % in them: read back from a quoted text they would be lost or widened.
QString area(int n) { return QStringList{"Q'1", "Q%2", "Q3"}[n - 1]; }
// n runs from 1 to 3 and is turned into a list index by n - 1. Each kind of code has its own first
// letter, so a code sent to the wrong column matches nothing.
QString type(int n) { return QStringList{"L'1", "L%2", "L3"}[n - 1]; }
QString category(int n) { return QStringList{"A'1", "A%2", "A3"}[n - 1]; }
QString itemCategory(int n) { return QStringList{"I'1", "I%2", "I3"}[n - 1]; }
// Builds keys such as G2 or XR3; the number at the end ties a row to its set.
QString num(const char* stem, int n) { return stem + QString::number(n); }

// For each n of 1..3: an area, a party type, a goods and a service-item category; a site Cn, a
// member Mn, an on-account customer Kn and a card Vn in them; goods Gn and item Xn of them; and,
// today, a retail bill and a checkout bill of card Vn at Cn, a sales note to Mn with a set meal
// of Gn, and a ledger row of Mn and of Kn. Amounts that round: 1.5 × 9.99.
void seed()
{
    // The windows are searched without setting any date, so the bills carry the day of the run.
    const QString today = db::dateText(QDate::currentDate());
    const QString now = today + " 12:00:00";
    for (int n = 1; n <= 3; ++n) {
        const QString k = QString::number(n);
        row("basequyu", {{"CodeNo", area(n)}, {"CodeName", "区" + k}});
        row("basecounterlb", {{"lb", type(n)}, {"lbname", "类" + k}});
        row("BaseMats", {{"Matno", num("G", n)}, {"MatName", "商品" + k}, {"unit", QStringLiteral("个")},
                         {"xiaolb", category(n)}});
        row("xm_info", {{"xm_no", num("X", n)}, {"xm_name", "项目" + k}, {"dj", "9.99"}, {"lb", itemCategory(n)}});
        // Site Cn and member Mn share area n and type n, so a bill of set n is found whether a
        // window filters through the site or through the member.
        row("BaseCounter", {{"CounterNo", num("C", n)}, {"CounterName", "店" + k}, {"Stype", "1"}, {"Quyu", area(n)},
                            {"Lb", type(n)}});
        // The empty Fkno leaves each member as its own settlement customer, which is why the
        // customer balances are also expected under the M codes.
        row("BaseCounter", {{"CounterNo", num("M", n)}, {"CounterName", "会员" + k}, {"Stype", "4"}, {"Quyu", area(n)},
                            {"Lb", type(n)}, {"Fkno", ""}, {"Address", "路" + k}, {"Tel", "13" + k}});
        // On-account customers live in a table of their own and get an area but no type here;
        // their window is tested by area alone.
        row("baseCounter_gz", {{"CounterNo", num("K", n)}, {"CounterName", "挂" + k}, {"Stype", "5"}, {"Quyu", area(n)}});
        // The card row holds no area or type itself; it leads to them through its member Mn.
        row("Vip_Cardinfo", {{"card_id", num("V", n)}, {"cd_no", num("V", n)}, {"cd_name", "持卡" + k},
                             {"counterno", num("M", n)}, {"stype", "1"}});
        // The goods category box of the member balances finds Mn through this link to Gn and on to
        // category n.
        row("basecounter_SetMeal", {{"counterno", num("M", n)}, {"matno", num("G", n)}});

        // The retail bill belongs to the site and carries a card; the sales note XSn below goes to
        // the member and has none. Windows that list both expect XR and XS keys.
        row("mat_xchumt", {{"lsh", num("XR", n)}, {"flag", "1"}, {"mark", "3"}, {"orderdate", today},
                           {"checkdate", now}, {"storeno", "S1"}, {"custno", num("C", n)}, {"card_id", num("V", n)},
                           {"totalM", "14.99"}, {"paidM", "14.99"}});
        row("mat_xchumt", {{"lsh", num("XS", n)}, {"flag", "1"}, {"mark", "0"}, {"orderdate", today},
                           {"checkdate", now}, {"storeno", "S1"}, {"custno", num("M", n)}, {"custname", "会员" + k}});
        // Both bills get the same goods line, so a goods category finds either one. 1.5 × 9.99 =
        // 14.985, stored as 14.99.
        for (const char* bill : {"XR", "XS"})
            row("mat_xchudt", {{"lsh", num(bill, n)}, {"Matno", num("G", n)}, {"Matname", "商品" + k},
                               {"zUnit", QStringLiteral("个")}, {"Unit", QStringLiteral("个")}, {"hsl", 1}, {"num", "1.5"},
                               {"hsnum", "1.5"}, {"price", "9.99"}, {"almoney", "14.99"}, {"cbprice", "4.3333"}});
        row("vip_jzmt", {{"lsh", num("JZ", n)}, {"flag", "1"}, {"mark", "0"}, {"orderdate", today}, {"checkdate", now},
                         {"counterno", num("C", n)}, {"card_id", num("V", n)}, {"CardM", "14.99"}, {"totalM", "14.99"},
                         {"paidM", "14.99"}, {"RenCi", 1}});
        row("vip_jzdt", {{"lsh", num("JZ", n)}, {"XM_no", num("X", n)}, {"num", "1.5"}, {"dj", "9.99"},
                         {"alMoney", "14.99"}});
        row("basecounter_zzd", {{"lsh", num("ZZ", n)}, {"counterno", num("C", n)}, {"flag", "1"}, {"orderdate", today},
                                {"zrc", "9.99"}});
        // The log row holds its own copy of the member's area and type, so both must agree with
        // those of set n.
        row("basecounterLog", {{"counterno", num("M", n)}, {"countername", "会员" + k}, {"Quyu", area(n)}, {"lb", type(n)},
                               {"dt", now}, {"Emp_code", "0001"}, {"Emp_name", QStringLiteral("张三")}});
        // The gift exchange that giftSiteBox looks for: choosing site C2 must lead to card V2.
        row("vip_JFHGMT", {{"lsh", num("HG", n)}, {"orderdate", today}, {"flag", "1"}, {"counterno", num("C", n)},
                           {"card_id", num("V", n)}});
        row("Vip_JFHGDT", {{"lsh", num("HG", n)}, {"lp_no", "P1"}, {"lp_name", QStringLiteral("保温杯")}, {"dj", "9.99"},
                           {"jf", "10"}, {"num", "1.5"}});
        // The number goes into the amount: 11.01, 12.01 and 13.01 here, 21.02, 22.02 and 23.02 for
        // the on-account customers.
        row("cust_imoney", {{"lsh", num("L", n)}, {"cust_no", num("M", n)}, {"orderdate", today},
                            {"salemoney", QString("1%1.01").arg(n)}, {"flag", "1"}, {"mark", "1"}, {"stype", "0"}});
        row("cust_imoney_Gz", {{"lsh", num("LG", n)}, {"cust_no", num("K", n)}, {"orderdate", today},
                               {"salemoney", QString("2%1.02").arg(n)}, {"flag", "1"}, {"mark", "1"}, {"stype", "0"}});
    }
}

// Every multi-picker answers as its chooser does, with these codes, and notes what it was asked.
struct ScriptedPickers {
    // Read at the moment of the pick, so a test may change the codes between two double clicks on
    // the same object.
    QStringList codes;
    QString asked;
    std::optional<core::Picked> answer(const QString& what)
    {
        asked = what;
        // Quotes inside a code are not doubled: Q'1 and Q%2 give 'Q'1','Q%2', which cannot be
        // split back reliably. The codes therefore travel beside the text as a list.
        QStringList quoted;
        for (const QString& c : codes) quoted << "'" + c + "'";
        return core::Picked{.code = quoted.join(','), .codes = codes};
    }
    // The handlers capture this, so the object must stay where it was built and outlive the picks.
    // They are declared after codes and asked, and so are destroyed before them.
    StandIn<core::AreasPick> areas{[this](const core::AreasPick&, QWidget*) { return answer("areas"); }};
    StandIn<core::PartyCategoriesPick> types{[this](const core::PartyCategoriesPick&, QWidget*) { return answer("types"); }};
    // The requested tree depth becomes part of the note, so a box that opens its chooser at
    // another depth fails the comparison with "categories 2".
    StandIn<core::GoodsCategoriesPick> goods{[this](const core::GoodsCategoriesPick& r, QWidget*) {
        return answer("categories " + QString::number(r.treeDepth));
    }};
    StandIn<core::ServiceCategoriesPick> items{[this](const core::ServiceCategoriesPick& r, QWidget*) {
        return answer("service categories " + QString::number(r.treeDepth));
    }};
};

// A window may show several rows for one key, and in an order of its own; dropping repeats and
// sorting leaves the question of which keys were found.
QStringList keys(const ResultGrid* g, const QString& field)
{
    QStringList out;
    for (const QString& k : qrtest::columnTexts(g, field))
        if (!out.contains(k)) out << k;
    out.sort();
    return out;
}

// The keys of those n for each stem, in order.
QStringList of(const QStringList& stems, QList<int> ns)
{
    // For the stems XR and XS and the numbers 1 and 2 this gives XR1, XR2, XS1, XS2, sorted the
    // same way as keys() so that the lists compare directly.
    QStringList out;
    for (const QString& stem : stems)
        for (int n : ns) out << num(qPrintable(stem), n);
    out.sort();
    return out;
}

} // namespace

class TestCodeBoxes : public QObject {
    Q_OBJECT
private slots:
    // Runs before each data row too, so every window and box starts from the same three sets.
    void init()
    {
        qrtest::freshDatabaseAsAdmin();
        seed();
    }

    // One row per window and box: two codes picked give exactly their rows; Backspace empties the
    // box and the search lists all three again; picked again, 清空 empties it too (unless the
    // window keeps that box).
    void pickedCodes_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QStringList>("codes");
        // The key is the grid field that is compared, and the stems say what it holds. The field
        // name alone can mislead: cust_no carries members, on-account customers, sites or cards
        // depending on the window.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("stems");
        QTest::addColumn<bool>("clearEmpties");
        const QStringList areas{area(1), area(2)}, types{type(1), type(2)}, cats{category(1), category(2)};
        QTest::newRow("客户收款分析 客户区域") << "TfrmCust_SKtj" << "Edt_quyu" << "areas" << areas << "cust_no" << QStringList{"M"} << true;
        QTest::newRow("客户收款分析 客户类别") << "TfrmCust_SKtj" << "Edtzg_lb" << "types" << types << "cust_no" << QStringList{"M"} << true;
        QTest::newRow("挂账客户收款分析 区域") << "TfrmCust_SKtj_Gz" << "Edt_quyu" << "areas" << areas << "cust_no" << QStringList{"K"} << true;
        QTest::newRow("会员余额 区域") << "TfrmMat_hyye" << "Edt_quyu" << "areas" << areas << "cust_no" << QStringList{"M"} << true;
        QTest::newRow("会员余额 会员类型") << "TfrmMat_hyye" << "Edtzg_lb" << "types" << types << "cust_no" << QStringList{"M"} << true;
        QTest::newRow("会员余额 商品类别") << "TfrmMat_hyye" << "Edtmat_lb" << "categories 2" << cats << "cust_no" << QStringList{"M"}
                                    << true;
        QTest::newRow("客户余额 区域") << "TfrmMat_hyye_Fk" << "Edt_quyu" << "areas" << areas << "cust_no" << QStringList{"M"} << true;
        QTest::newRow("客户余额 客户类型") << "TfrmMat_hyye_Fk" << "Edtzg_lb" << "types" << types << "cust_no" << QStringList{"M"} << true;
        QTest::newRow("会员配送 商品类别") << "TfrmMat_hyps" << "Edtmat_lb" << "categories 2" << cats << "lsh" << QStringList{"XR", "XS"} << true;
        // The one row where the box keeps its codes after 清空, so the search that follows must
        // still be narrowed.
        QTest::newRow("会员配送 会员区域") << "TfrmMat_hyps" << "Edt_quyu" << "areas" << areas << "lsh" << QStringList{"XR", "XS"} << false;
        QTest::newRow("会员配送 会员类型") << "TfrmMat_hyps" << "Edtzg_lb" << "types" << types << "lsh" << QStringList{"XR", "XS"} << true;
        QTest::newRow("Pos零售查询 区域") << "TfrmMat_xchuPosQry" << "Edt_quyu" << "areas" << areas << "lsh" << QStringList{"XR"} << true;
        QTest::newRow("Pos零售查询 物料类别") << "TfrmMat_xchuPosQry" << "Edtmat_lb" << "categories 2" << cats << "lsh" << QStringList{"XR"}
                                      << true;
        QTest::newRow("Pos销售查询 场地区域") << "TfrmVip_JzQry" << "Edt_quyu" << "areas" << areas << "lsh" << QStringList{"JZ"} << true;
        QTest::newRow("Pos销售查询 项目类别") << "TfrmVip_JzQry" << "Edtmat_lb" << "service categories 2"
                                      << QStringList{itemCategory(1), itemCategory(2)} << "lsh" << QStringList{"JZ"} << true;
        QTest::newRow("会员消费明细 区域") << "TfrmVip_CzXsTj" << "Edt_quyu" << "areas" << areas << "Card_id" << QStringList{"V"} << true;
        // The counterno field of this grid is expected to hold card codes, hence the stem V.
        QTest::newRow("VIP消费分析 区域") << "TFrmVIP_xsFx" << "Edt_quyu" << "areas" << areas << "counterno" << QStringList{"V"} << true;
        QTest::newRow("会员维护日志 区域") << "TfrmBaseCustomerLog" << "Edt_quyu" << "areas" << areas << "counterno"
                                    << QStringList{"M"} << true;
        QTest::newRow("会员维护日志 会员类型") << "TfrmBaseCustomerLog" << "Edtzg_lb" << "types" << types << "counterno"
                                      << QStringList{"M"} << true;
        QTest::newRow("收银日结 区域") << "TfrmBaseCounter_JzDay" << "Edt_quyu" << "areas" << areas << "counterno"
                                  << QStringList{"C"} << true;
        QTest::newRow("缴款单查询 区域") << "TfrmBaseCounter_zzdQuery" << "Edt_quyu" << "areas" << areas << "Lsh"
                                   << QStringList{"ZZ"} << true;
        QTest::newRow("会员卡收款 区域") << "TfrmVip_SKtj" << "Edt_quyu" << "areas" << areas << "cust_no"
                                   << QStringList{"C"} << true;
        QTest::newRow("卡历史余额 卡区域") << "TfrmVip_HistoryBalance" << "Edt_quyu" << "areas" << areas << "cust_no"
                                    << QStringList{"V"} << true;
        QTest::newRow("VIP消费分析 场地类别") << "TFrmVIP_xsFx" << "Edtzg_lb" << "types" << types << "counterno" << QStringList{"V"}
                                      << true;
    }
    void pickedCodes()
    {
        QFETCH(QString, cls);
        QFETCH(QString, box);
        QFETCH(QString, asked);
        QFETCH(QStringList, codes);
        QFETCH(QString, key);
        QFETCH(QStringList, stems);
        QFETCH(bool, clearEmpties);
        // The three possible results: one for a pick that is kept, two for the pick of sets 1 and
        // 2, all for an unfiltered search. For the stem M, two is M1 and M2.
        const QStringList one = of(stems, {1}), two = of(stems, {1, 2}), all = of(stems, {1, 2, 3});
        // Set up ahead of the window and the first double click, so that the box reaches the
        // scripted answer instead of a real chooser.
        ScriptedPickers pickers;
        auto w = statstest::open<TQueryForm>(cls);
        QVERIFY(w);
        qrtest::ScriptedAnswerer a;
        // The lookup by type and name also proves that the window uses a CodesBox there and not a
        // plain edit.
        auto* edit = w->findChild<query::CodesBox*>(box);
        QVERIFY(edit && edit->isReadOnly());

        pickers.codes = codes;
        QTest::mouseDClick(edit, Qt::LeftButton);
        QCOMPARE(pickers.asked, asked);
        // The text is for the eye only: the codes are compared separately on the next line, since
        // the text of Q'1 is ambiguous.
        QCOMPARE(edit->text(), "'" + codes.join("','") + "'");
        QCOMPARE(edit->codes(), codes);
        qrtest::typeKeysInto(edit, "X");
        QCOMPARE(edit->codes(), codes);
        // Typing there is refused aloud.
        QCOMPARE(a.texts(), QStringList{QStringLiteral("此栏只能双击选择,不能输入！")});
        // Drops the refusal just checked; otherwise the test for an empty message list after the
        // search would fail on it.
        a.clear();
        qrtest::clickTool(w.get(), "BtnQuery");
        // Any message raised by the search fails the test, and its text is printed as the reason.
        QVERIFY2(a.texts().isEmpty(), qPrintable(a.texts().join('\n')));
        // A quote that broke the condition would lose set 1 or raise a message, and an ignored
        // filter would show set 3.
        QCOMPARE(keys(w->grid(), key), two);

        // Backspace must work although the box is read-only, and must empty the codes along with
        // the text; codes left behind would go on filtering unseen.
        QTest::keyClick(edit, Qt::Key_Backspace);
        QVERIFY(edit->text().isEmpty() && edit->codes().isEmpty());
        qrtest::clickTool(w.get(), "BtnQuery");
        QVERIFY2(a.texts().isEmpty(), qPrintable(a.texts().join('\n')));
        QCOMPARE(keys(w->grid(), key), all);

        // A single code is picked this time, so the last search tells the outcomes apart: set 1
        // alone if the box kept its code, all three sets if it was emptied.
        pickers.codes = codes.mid(0, 1);
        QTest::mouseDClick(edit, Qt::LeftButton);
        qrtest::clickTool(w.get(), "BtnClear");
        QCOMPARE(edit->codes().isEmpty(), clearEmpties);
        QCOMPARE(edit->text().isEmpty(), clearEmpties);
        qrtest::clickTool(w.get(), "BtnQuery");
        QVERIFY2(a.texts().isEmpty(), qPrintable(a.texts().join('\n')));
        QCOMPARE(keys(w->grid(), key), clearEmpties ? all : one);
    }

    // The gift statistics take their sites from the sites multi-chooser, shown with their names;
    // Backspace empties both.
    void giftSiteBox()
    {
        // The handler answers only a request for kinds "123" and cancels any other, in which case
        // the box would stay empty and the next comparison fail.
        StandIn<core::SitesPick> sites{[](const core::SitesPick& r, QWidget*) -> std::optional<core::Picked> {
            if (r.kinds != "123") return std::nullopt;
            return core::Picked{.code = "'C2'", .codes = {"C2"}, .names = {"店2"}};
        }};
        auto w = statstest::open<TQueryForm>("TfrmLp_XSTJ");
        QVERIFY(w);
        qrtest::ScriptedAnswerer a;
        auto* site = w->findChild<query::CodesBox*>("EdtDept_no");
        QVERIFY(site && site->isReadOnly());
        QTest::mouseDClick(site, Qt::LeftButton);
        QCOMPARE(site->text(), QString("'C2'"));
        // The name box gets a comma after each name, also after the last, so a single site reads
        // 店2 with a trailing comma.
        QCOMPARE(w->box<QLineEdit>("EdtDept_name")->text(), QString("店2,"));
        qrtest::clickTool(w.get(), "BtnQuery");
        QCOMPARE(keys(w->grid(), "card_id"), QStringList{"V2"});
        // The names have to go with the codes, or the window would still show a site that no
        // longer filters.
        QTest::keyClick(site, Qt::Key_Backspace);
        QVERIFY(site->text().isEmpty() && w->box<QLineEdit>("EdtDept_name")->text().isEmpty());
        qrtest::clickTool(w.get(), "BtnQuery");
        QVERIFY2(a.texts().isEmpty(), qPrintable(a.texts().join('\n')));
        QCOMPARE(keys(w->grid(), "card_id"), (QStringList{"V1", "V2", "V3"}));
    }

    // A chooser cancelled, or confirmed with nothing in its pick list, leaves the codes as they were.
    void cancelledPickKeepsCodes()
    {
        bool cancel = false;
        // The flag is captured by reference, so one handler plays both cases as the loop below
        // switches it.
        StandIn<core::AreasPick> areas{[&cancel](const core::AreasPick&, QWidget*) -> std::optional<core::Picked> {
            if (cancel) return std::nullopt;
            // A confirmed but empty pick: a result is returned, with neither text nor codes in it.
            return core::Picked{.code = QString()};
        }};
        // The box is built without a window; the function passed to it is what a double click runs
        // to get its codes.
        query::CodesBox box("Edt_quyu", [](QWidget* p) { return core::pick(core::AreasPick{}, p); });
        // Starts from a filled box, since an empty one could not show that the codes are kept.
        box.setCodes({area(1), area(2)});
        for (bool c : {false, true}) {
            cancel = c;
            QTest::mouseDClick(&box, Qt::LeftButton);
            QCOMPARE(box.codes(), (QStringList{area(1), area(2)}));
            QCOMPARE(box.text(), "'" + area(1) + "','" + area(2) + "'");
        }
    }

    // Under Xvfb: the member balances with two areas and two goods categories picked.
    void screenshot()
    {
        // Pictures are made on request only; an ordinary run reports this test as skipped.
        if (!qEnvironmentVariableIsSet("QR_SCREENSHOTS")) QSKIP("QR_SCREENSHOTS not set");
        ScriptedPickers pickers;
        qrtest::ScriptedAnswerer a;
        auto w = statstest::open<TQueryForm>("TfrmMat_hyye");
        // The same scripted object serves both boxes, so the codes must be exchanged before the
        // second double click.
        pickers.codes = {area(1), area(2)};
        QTest::mouseDClick(w->findChild<query::CodesBox*>("Edt_quyu"), Qt::LeftButton);
        pickers.codes = {category(1), category(2)};
        QTest::mouseDClick(w->findChild<query::CodesBox*>("Edtmat_lb"), Qt::LeftButton);
        qrtest::clickTool(w.get(), "BtnQuery");
        statstest::shot(w.get(), "TfrmMat_hyye-codes");
    }
};

// As the class with Q_OBJECT sits in this .cpp, its moc output is included after it.
QR_TEST_MAIN(TestCodeBoxes)
#include "tst_codeboxes.moc"
