#include "StatsTestKit.h"
#include "../common/WindowDriver.h"
#include "core/Pickers.h"
#include "families/chooser/MultiListChooser.h"
#include "families/chooser/TreeChooser.h"
#include "platform/ui/LineGrid.h"
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

// The criteria of the statistics that several codes from a multi-chooser fill: sites, areas,
// goods categories and member types. The picked codes are bound one by one, whatever they hold;
// Backspace empties the box; the operator's sites still limit the rows.
namespace {

using namespace statstest;

// Codes that break pasted SQL or a LIKE: each party, area, type and category n has its own.
QString area(int n) { return QStringList{"Q'1", "Q%2", "Q3"}[n - 1]; }
// These helpers index a three-element list with n - 1, so n must be 1, 2 or 3. Number 1 holds a
// quote, number 2 a percent sign and number 3 neither, so a test that picks 1 and 2 covers both
// awkward characters and leaves a plain code that must stay out.
QString type(int n) { return QStringList{"L'1", "L%2", "L3"}[n - 1]; }
QString category(int n) { return QStringList{"A'1", "A%2", "A3"}[n - 1]; }
QString itemCategory(int n) { return QStringList{"I'1", "I%2", "I3"}[n - 1]; }
QString site(int n) { return "C" + QString::number(n); }
QString siteName(int n) { return QStringList{QStringLiteral("一店"), QStringLiteral("二店"), QStringLiteral("三店")}[n - 1]; }
QString memberName(int n) { return QStringLiteral("会员") + QString::number(n); }

// Three sites, members, on-account customers and goods, one of each per area, type or category;
// at each site an audited retail and checkout bill, to each member an audited sales note and a
// ledger row, all over the three goods (amounts that round: 1.5 × 9.99).
void seed()
{
    // The same n ties a party to its area, type or category: area(2) belongs to site C2, member M2
    // and customer K2 alike. A filter on one code therefore has exactly one match of each sort,
    // which the expected lists below rely on.
    for (int n = 1; n <= 3; ++n) {
        const QString g = "G" + QString::number(n);
        row("BaseMats", {{"Matno", g}, {"MatName", QStringLiteral("商品") + g}, {"unit", QStringLiteral("个")},
                         {"xiaolb", category(n)}});
        row("BaseCounter", {{"CounterNo", site(n)}, {"CounterName", siteName(n)}, {"Stype", "1"}, {"Quyu", area(n)}});
        row("BaseCounter", {{"CounterNo", "M" + QString::number(n)}, {"CounterName", memberName(n)}, {"Stype", "4"},
                            {"Quyu", area(n)}, {"Lb", type(n)}});
        row("baseCounter_gz", {{"CounterNo", "K" + QString::number(n)}, {"CounterName", QStringLiteral("挂") + QString::number(n)},
                               {"Stype", "5"}, {"Quyu", area(n)}});
    }
    for (int n = 1; n <= 3; ++n)
        row("xm_info", {{"xm_no", "X" + QString::number(n)}, {"xm_name", QStringLiteral("项目") + QString::number(n)},
                        {"dj", "30"}, {"lb", itemCategory(n)}});
    // Writes the three detail lines of one bill into either the sales or the return detail table,
    // as both take the same fields. The amounts are rounded per line: 1.5 × 9.99 = 14.985 becomes
    // 14.99, 3 × 3.33 = 9.99 and 0.5 × 1 = 0.5. Together they make 25.48, the totalM of the retail
    // bills, so a change here needs the same change there.
    const auto lines = [](const QString& table, const QString& lsh) {
        const QStringList nums{"1.5", "3", "0.5"}, prices{"9.99", "3.33", "1"}, amounts{"14.99", "9.99", "0.5"};
        for (int i = 0; i < 3; ++i)
            row(table, {{"lsh", lsh}, {"Matno", "G" + QString::number(i + 1)}, {"Matname", "G" + QString::number(i + 1)},
                        {"zUnit", QStringLiteral("个")}, {"Unit", QStringLiteral("个")}, {"hsl", 1}, {"num", nums[i]},
                        {"hsnum", nums[i]}, {"price", prices[i]}, {"almoney", amounts[i]}, {"cbprice", "4.3333"}});
    };
    for (int n = 1; n <= 3; ++n) {
        const QString k = QString::number(n);
        // The retail bill names a site as its customer, while the sales note below names a member.
        // Both go into the same header and detail tables and differ in mark, so the two statistics
        // have to tell them apart by more than the table.
        row("mat_xchumt", {{"lsh", "XR" + k}, {"flag", "1"}, {"mark", "3"}, {"orderdate", "2026-03-02"},
                           {"checkdate", "2026-03-02 12:00:00"}, {"storeno", "S1"}, {"custno", site(n)},
                           {"totalM", "25.48"}, {"paidM", "25.48"}});
        lines("mat_xchudt", "XR" + k);
        row("mat_xchumt", {{"lsh", "XS" + k}, {"flag", "1"}, {"mark", "0"}, {"orderdate", "2026-03-02"},
                           {"checkdate", "2026-03-02 12:00:00"}, {"storeno", "S1"}, {"storename", QStringLiteral("一号仓")},
                           {"custno", "M" + k}, {"custname", memberName(n)}});
        lines("mat_xchudt", "XS" + k);
        // A return of the first and last member, for the sales less returns.
        if (n != 2) {
            // Member 2 has no return, so a figure of sales less returns must still list that
            // member from the sales note alone. Members 1 and 3 return the same quantities that
            // they bought.
            row("Mat_Xthmt", {{"lsh", "XT" + k}, {"flag", "1"}, {"mark", "0"}, {"orderdate", "2026-03-03"},
                              {"storeno", "S1"}, {"storename", QStringLiteral("一号仓")}, {"custno", "M" + k},
                              {"custname", memberName(n)}});
            lines("Mat_Xthdt", "XT" + k);
        }
        // The header total is 29.97, which together with the retail total 25.48 gives the 55.45
        // that askedCodesOverride() expects for one site and day.
        row("vip_jzmt", {{"lsh", "JZ" + k}, {"orderdate", "2026-03-02"}, {"checkdate", "2026-03-02 15:00:00"},
                         {"counterno", site(n)}, {"flag", "1"}, {"totalM", "29.97"}, {"paidM", "29.97"}, {"RenCi", 1}});
        // Every checkout bill has a line for each of the three service items, at 1.5 × 19.98 =
        // 29.97. An item or category filter thus has to drop lines inside a bill, not whole bills.
        for (int i = 1; i <= 3; ++i)
            row("vip_jzdt", {{"lsh", "JZ" + k}, {"XM_no", "X" + QString::number(i)}, {"num", "1.5"}, {"dj", "19.98"},
                             {"alMoney", "29.97"}});
        // The amount has n as its second digit: 11.01, 12.01 and 13.01 for the members, and 21.02,
        // 22.02 and 23.02 for the on-account customers below. No two ledger rows share an amount,
        // so a row credited to the wrong party changes the sum.
        row("cust_imoney", {{"lsh", "L" + k}, {"cust_no", "M" + k}, {"orderdate", "2026-03-02"},
                            {"salemoney", QString("1%1.01").arg(n)}, {"flag", "1"}, {"mark", "1"}, {"stype", "0"}});
        row("cust_imoney_Gz", {{"lsh", "G" + k}, {"cust_no", "K" + k}, {"orderdate", "2026-03-02"},
                               {"salemoney", QString("2%1.02").arg(n)}, {"flag", "1"}, {"mark", "1"}, {"stype", "0"}});
    }
}

// Every multi-picker answers with these codes (and names), and notes what it was asked.
struct ScriptedPickers {
    QStringList codes;
    QString asked;
    core::Picked picked() const
    {
        // Builds the answer in three forms from the same codes. For Q'1 and Q%2, code is
        // 'Q'1','Q%2' with the inner quote left undoubled, codes holds the two raw strings, and
        // names holds NQ'1 and NQ%2. The undoubled quote means that code is not a usable SQL list,
        // so a search can succeed only by way of the raw codes.
        QStringList names, quoted;
        for (const QString& c : codes) {
            names << "N" + c;
            quoted << "'" + c + "'";
        }
        return {.code = quoted.join(','), .codes = codes, .names = names};
    }
    StandIn<core::SitesPick> sites{[this](const core::SitesPick& r, QWidget*) -> std::optional<core::Picked> {
        // The kinds are noted with the request, because the window decides which sorts of site may
        // be chosen; the ranking is expected to ask for 123.
        asked = "sites " + r.kinds;
        return picked();
    }};
    StandIn<core::AreasPick> areas{[this](const core::AreasPick&, QWidget*) -> std::optional<core::Picked> {
        asked = "areas";
        return picked();
    }};
    StandIn<core::PartyCategoriesPick> types{[this](const core::PartyCategoriesPick&, QWidget*) -> std::optional<core::Picked> {
        asked = "types";
        return picked();
    }};
    StandIn<core::ServiceCategoriesPick> items{[this](const core::ServiceCategoriesPick& r, QWidget*) -> std::optional<core::Picked> {
        // The depth is part of the note, so a window that asked for the right chooser with another
        // tree depth would fail the comparison.
        asked = "service categories " + QString::number(r.treeDepth);
        return picked();
    }};
    StandIn<core::GoodsCategoriesPick> goods{[this](const core::GoodsCategoriesPick& r, QWidget*) -> std::optional<core::Picked> {
        asked = "categories " + QString::number(r.treeDepth);
        return picked();
    }};
};

// The single pickers of the criteria fields, each answering as told and noting what it was asked.
struct SinglePickers {
    core::Picked answer;
    QStringList asked;
    // Makes a picker for request types whose contents don't matter to the tests: it notes the
    // given name and ignores the request. Pickers whose request carries a flag worth checking have
    // their own lambda. It is called from the member initializers below, which works because it
    // only captures this and the name.
    template <class R>
    std::function<std::optional<core::Picked>(const R&, QWidget*)> as(const QString& name)
    {
        return [this, name](const R&, QWidget*) -> std::optional<core::Picked> {
            asked << name;
            return answer;
        };
    }
    StandIn<core::CardPick> card{[this](const core::CardPick& r, QWidget*) -> std::optional<core::Picked> {
        // The flag is turned into a word, so the expected text card all also proves that the
        // criteria field asks for lost and stopped cards too.
        asked << QString("card %1").arg(r.lostAndStoppedToo ? "all" : "issued");
        return answer;
    }};
    StandIn<core::GoodsPick> goods{as<core::GoodsPick>("goods")};
    StandIn<core::ServiceItemPick> item{as<core::ServiceItemPick>("item")};
    StandIn<core::RemarkPick> remark{as<core::RemarkPick>("remark")};
    StandIn<core::ItemNumberPick> number{[this](const core::ItemNumberPick& r, QWidget*) -> std::optional<core::Picked> {
        // The criteria fields are expected to ask for numbers in use, which shows in the note as
        // item number in use.
        asked << QString("item number %1").arg(r.inUseOnly ? "in use" : "all");
        return answer;
    }};
    StandIn<core::ProductionNumberPick> production{as<core::ProductionNumberPick>("production")};
};

// Clicks the kind radio button or ticks the option box of that name.
void choose(TStatForm* w, const QString& box)
{
    // An empty name means that the data row needs no choice, and the window keeps the state it
    // opened with.
    if (box.isEmpty()) return;
    // A radio button reacts to clicks on its indicator and label, not on the blank space to the
    // right. In a wide widget the centre may lie in that space, so the click goes 5 pixels from
    // the left edge at half height.
    if (QRadioButton* k = w->kind(box)) QTest::mouseClick(k, Qt::LeftButton, {}, QPoint(5, k->height() / 2));
    else setBox(w->option(box), true);
    // The check reads the state back, as a click that misses raises no error by itself. A failed
    // QVERIFY leaves just this helper: the failure is recorded, but the calling test runs on.
    QVERIFY(w->kind(box) ? w->kind(box)->isChecked() : w->option(box)->isChecked());
}

// A person double-clicking the box and confirming the codes in the chooser.
void pick(ScriptedPickers& p, QLineEdit* box, const QStringList& codes)
{
    p.codes = codes;
    QTest::mouseDClick(box, Qt::LeftButton);
}

// Returns the distinct texts of one column in sorted order. Repeated rows, such as one site's
// lines for three goods, count once, and the order of the grid is lost. Lists compared with the
// result must be sorted the same way and free of duplicates.
QStringList keys(const ResultGrid* g, const QString& field)
{
    QStringList out;
    for (int r = 0; r < g->rowCount(); ++r) {
        const QString k = db::text(g->value(r, field));
        if (!out.contains(k)) out << k;
    }
    out.sort();
    return out;
}

// The sum of a figure over the rows whose key is one of those.
Fixed sumOver(const ResultGrid* g, const QString& key, const QStringList& of, const QString& field)
{
    // Adds up in Fixed, not in floating point, so the total can be compared for equality with a
    // footer figure. With no matching row the result is the default value, which pickedCodes()
    // rules out by its check of the footer.
    Fixed s;
    for (int r = 0; r < g->rowCount(); ++r)
        if (of.contains(db::text(g->value(r, key)))) s += Fixed::fromVariant(g->value(r, field));
    return s;
}

} // namespace

class TestStatsChoosers : public QObject {
    Q_OBJECT
private slots:
    // Qt calls this before each test function and again for each data row, so one row cannot see
    // what another wrote. A _data function runs ahead of its rows' init(), so it must build its
    // table without reading the database.
    void init()
    {
        qrtest::freshDatabaseAsAdmin();
        seed();
    }

    // One row per member and criterion: the two codes picked give exactly their rows, with the
    // figures they have in the unfiltered result; Backspace empties the box and the search is
    // unfiltered again.
    void pickedCodes_data()
    {
        // Each row gives the window and its criteria box, an optional name box beside it, an
        // optional choice to make first, and the note expected from the picker. Then come the
        // codes to pick, the grid column that identifies a row, its values with and without the
        // filter, and the column whose total is compared.
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("nameBox");
        QTest::addColumn<QString>("tick");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("want");
        QTest::addColumn<QStringList>("all");
        QTest::addColumn<QString>("figure");
        // Every list of picks takes the first two of three seeded entries. The third must be
        // missing while the filter is set and come back when it is cleared, so a filter that is
        // ignored and one that sticks are both noticed.
        const QStringList two{area(1), area(2)}, sites{siteName(1), siteName(2)}, allSites{sites + QStringList{siteName(3)}};
        const QStringList members{memberName(1), memberName(2)}, allMembers{members + QStringList{memberName(3)}};
        const QStringList goods{"G1", "G2"}, allGoods{"G1", "G2", "G3"};
        // The seeded retail bills hold 3 × (14.99 + 9.99) = 74.94 for G1 and G2 out of 3 × 25.48 =
        // 76.44, so a filter that lets G3 through shows in the sum as well as in the keys.
        QTest::newRow("Pos零售统计 物料类别") << "TfrmMat_xchuPosQ" << "Edtmat_lb" << "" << "" << "categories 2"
                                        << QStringList{category(1), category(2)} << "matNo" << goods << allGoods
                                        << "alMoney";
        QTest::newRow("Pos零售统计 区域") << "TfrmMat_xchuPosQ" << "Edt_quyu" << "" << "" << "areas" << two
                                      << "countername" << sites << allSites << "alMoney";
        QTest::newRow("Pos销售统计 场地区域") << "TfrmVip_JzQ" << "Edt_quyu" << "" << "" << "areas" << two
                                        << "countername" << sites << allSites << "alMoney";
        QTest::newRow("Pos销售统计 项目类别") << "TfrmVip_JzQ" << "Edtmat_lb" << "" << "" << "service categories 2"
                                        << QStringList{itemCategory(1), itemCategory(2)} << "xm_No"
                                        << QStringList{"X1", "X2"} << QStringList{"X1", "X2", "X3"} << "alMoney";
        // The one row with a name box: picking the sites C1 and C2 must also write their names
        // beside the codes, and Backspace must empty both boxes.
        QTest::newRow("日销售排行 收银台") << "TfrmVip_JzQday" << "EdtDept_no" << "EdtDept_name" << "ckb_zg" << "sites 123"
                                     << QStringList{site(1), site(2)} << "Counterno" << QStringList{site(1), site(2)}
                                     << QStringList{site(1), site(2), site(3)} << "totalM";
        QTest::newRow("日销售排行 区域") << "TfrmVip_JzQday" << "Edt_quyu" << "" << "ckb_zg" << "areas" << two
                                    << "Counterno" << QStringList{site(1), site(2)}
                                    << QStringList{site(1), site(2), site(3)} << "Shishou";
        QTest::newRow("客户收款统计 客户区域") << "TfrmCust_inmoneyQ" << "Edt_quyu" << "" << "" << "areas" << two
                                       << "Cust_name" << members << allMembers << "almoney";
        QTest::newRow("客户收款统计 客户类别") << "TfrmCust_inmoneyQ" << "Edtzg_lb" << "" << "" << "types"
                                       << QStringList{type(1), type(2)} << "Cust_name" << members << allMembers
                                       << "almoney";
        QTest::newRow("挂单客户收款统计 区域") << "TfrmCust_inmoneyQ_Gz" << "Edt_quyu" << "" << "" << "areas" << two
                                       << "Cust_name" << QStringList{QStringLiteral("挂1"), QStringLiteral("挂2")}
                                       << QStringList{QStringLiteral("挂1"), QStringLiteral("挂2"), QStringLiteral("挂3")}
                                       << "almoney";
        QTest::newRow("会员销售统计 商品类别") << "TfrmMat_XsQ" << "Edtmat_lb" << "" << "" << "categories 2"
                                       << QStringList{category(1), category(2)} << "MatNo" << goods << allGoods
                                       << "alMoney";
        QTest::newRow("会员销售统计 会员区域") << "TfrmMat_XsQ" << "Edt_quyu" << "" << "" << "areas" << two
                                       << "custName" << members << allMembers << "alMoney";
        // Member 2 has no return but is expected in the filtered result, so an implementation that
        // joins sales to returns too strictly would lose that row.
        QTest::newRow("会员销售统计 退销 会员区域") << "TfrmMat_XsQ" << "Edt_quyu" << "" << "RadioButton4" << "areas" << two
                                          << "custName" << members << allMembers << "num";
    }
    void pickedCodes()
    {
        QFETCH(QString, cls);
        QFETCH(QString, box);
        QFETCH(QString, nameBox);
        QFETCH(QString, tick);
        QFETCH(QString, asked);
        QFETCH(QStringList, codes);
        QFETCH(QString, key);
        QFETCH(QStringList, want);
        QFETCH(QStringList, all);
        QFETCH(QString, figure);
        // keys() sorts by character code, which is not the order in which the lists are written:
        // 一店, 二店, 三店 sorts to 一店, 三店, 二店. Without these two sorts the site rows would fail
        // although the grid is right.
        want.sort();
        all.sort();
        ScriptedPickers pickers;
        auto w = open(cls);
        QVERIFY(w);
        qrtest::ScriptedAnswerer a;
        choose(w.get(), tick);
        auto* edit = w->box<QLineEdit>(box);
        // The box must be read-only, so Qt's own editing cannot change it. The refusal message and
        // the clearing by Backspace further down then have to come from the window's key handling.
        QVERIFY(edit && edit->isReadOnly());

        pick(pickers, edit, codes);
        QCOMPARE(pickers.asked, asked);
        // The box shows the quoted list just as the picker gave it, with inner quotes untouched.
        // The text is for reading, and the rows checked later show that the filter works on the
        // codes themselves.
        QCOMPARE(edit->text(), "'" + codes.join("','") + "'");
        // The window ends every name with a comma, the last one included: picking C1 and C2 gives
        // NC1,NC2, in the name box.
        if (!nameBox.isEmpty()) QCOMPARE(w->box<QLineEdit>(nameBox)->text(), "N" + codes.join(",N") + ",");
        qrtest::typeKeysInto(edit, "X");
        QCOMPARE(edit->text(), "'" + codes.join("','") + "'");
        // Typing there is refused aloud.
        QCOMPARE(a.texts(), QStringList{QStringLiteral("此栏只能双击选择,不能输入！")});
        // Drops the expected refusal, so that the next two checks for an empty message list report
        // errors from the searches and from Backspace alone.
        a.clear();
        qrtest::clickTool(w.get(), "BtnQuery");
        QVERIFY2(a.texts().isEmpty(), qPrintable(a.texts().join('\n')));
        QCOMPARE(keys(w->grid(), key), want);
        // The footer total of the filtered search is kept for the comparison at the end. It must
        // not be zero, because two empty results would otherwise agree and prove nothing.
        const Fixed picked = footer(w->grid(), figure);
        QVERIFY(picked != Fixed());

        QTest::keyClick(edit, Qt::Key_Backspace);
        QVERIFY(edit->text().isEmpty());
        if (!nameBox.isEmpty()) QVERIFY(w->box<QLineEdit>(nameBox)->text().isEmpty());
        qrtest::clickTool(w.get(), "BtnQuery");
        QVERIFY2(a.texts().isEmpty(), qPrintable(a.texts().join('\n')));
        QCOMPARE(keys(w->grid(), key), all);
        // The rows of the picked keys are added up from the unfiltered grid and must equal the
        // earlier footer. This shows that the filter leaves out other rows without altering the
        // figures of those that stay.
        QCOMPARE(sumOver(w->grid(), key, want, figure), picked);
    }

    // Codes that would widen a pasted list or a LIKE are only codes: no error, and no row.
    void oddCodesMatchNothing_data() { pickedCodes_data(); }
    void oddCodesMatchNothing()
    {
        // The rows of pickedCodes_data() are reused for their window, box and choice. The other
        // columns are not fetched, since no row is expected here whatever the key or figure.
        QFETCH(QString, cls);
        QFETCH(QString, box);
        QFETCH(QString, tick);
        ScriptedPickers pickers;
        auto w = open(cls);
        qrtest::ScriptedAnswerer a;
        choose(w.get(), tick);
        // The first code matches anything in a LIKE; the other two would close the quoted list and
        // add a condition that is true for every row. Compared as plain values they equal no
        // seeded code, so the result must be empty and the search must raise no message.
        pick(pickers, w->box<QLineEdit>(box), {"%", "x') or ('1'='1", "' or '1'='1"});
        qrtest::clickTool(w.get(), "BtnQuery");
        QVERIFY2(a.texts().isEmpty(), qPrintable(a.texts().join('\n')));
        QCOMPARE(w->grid()->rowCount(), 0);
    }

    // A clerk of C1 only: a site or an area he does not hold gives none of its rows.
    void operatorsSitesStillLimit_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("tick");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("want");
        // The codes of both C1 and C2 are picked in each row, although the clerk holds C1. The
        // expected value is a code or a name, depending on what the key column shows.
        QTest::newRow("日销售排行 收银台") << "TfrmVip_JzQday" << "EdtDept_no" << "ckb_zg"
                                     << QStringList{site(1), site(2)} << "Counterno" << site(1);
        QTest::newRow("日销售排行 区域") << "TfrmVip_JzQday" << "Edt_quyu" << "ckb_zg" << QStringList{area(1), area(2)}
                                    << "Counterno" << site(1);
        QTest::newRow("Pos零售统计 区域") << "TfrmMat_xchuPosQ" << "Edt_quyu" << "" << QStringList{area(1), area(2)}
                                      << "countername" << siteName(1);
        QTest::newRow("Pos销售统计 场地区域") << "TfrmVip_JzQ" << "Edt_quyu" << "" << QStringList{area(1), area(2)}
                                        << "countername" << siteName(1);
    }
    void operatorsSitesStillLimit()
    {
        QFETCH(QString, cls);
        QFETCH(QString, box);
        QFETCH(QString, tick);
        QFETCH(QStringList, codes);
        QFETCH(QString, key);
        QFETCH(QString, want);
        loginClerk({site(1)});
        ScriptedPickers pickers;
        auto w = open(cls);
        qrtest::ScriptedAnswerer a;
        choose(w.get(), tick);
        pick(pickers, w->box<QLineEdit>(box), codes);
        qrtest::clickTool(w.get(), "BtnQuery");
        QVERIFY2(a.texts().isEmpty(), qPrintable(a.texts().join('\n')));
        // Comparing the whole list checks both directions: C2 must not appear, and C1 must not be
        // lost along with it.
        QCOMPARE(keys(w->grid(), key), QStringList{want});
    }

    // Sites asked for stand for themselves: the area is then not applied; so does a service item
    // over its category.
    void askedCodesOverride()
    {
        ScriptedPickers pickers;
        qrtest::ScriptedAnswerer a;
        auto ranking = open("TfrmVip_JzQday");
        setBox(ranking->option("ckb_zg"), true);
        // Site C3 lies in area Q3 and the area picked next is that of C1. If both conditions
        // applied, nothing would be left, so a result of C3 proves that the area was set aside.
        pick(pickers, ranking->box<QLineEdit>("EdtDept_no"), {site(3)});
        pick(pickers, ranking->box<QLineEdit>("Edt_quyu"), {area(1)});
        qrtest::clickTool(ranking.get(), "BtnQuery");
        QCOMPARE(keys(ranking->grid(), "Counterno"), QStringList{site(3)});
        // Checkout 29.97 and retail 25.48 of that day and site in one row.
        QCOMPARE(Fixed::fromVariant(ranking->grid()->value(0, "totalM")), Fixed::fromString("55.45"));

        auto retail = open("TfrmMat_xchuPosQ");
        // Here the site code is typed instead of picked, and it must take precedence over the area
        // in the same way.
        qrtest::typeKeysInto(retail->box<QLineEdit>("Edt_custno"), site(3));
        pick(pickers, retail->box<QLineEdit>("Edt_quyu"), {area(1)});
        qrtest::clickTool(retail.get(), "BtnQuery");
        QCOMPARE(keys(retail->grid(), "countername"), QStringList{siteName(3)});

        // A service item found by its code overrides the category; one not found does not.
        auto checkout = open("TfrmVip_JzQ");
        // X3 belongs to category I3, and the category picked is that of X1. Applying both would
        // give an empty grid.
        pick(pickers, checkout->box<QLineEdit>("Edtmat_lb"), {itemCategory(1)});
        qrtest::typeKeysInto(checkout->box<QLineEdit>("Edt_MatNo"), "X3");
        qrtest::clickTool(checkout.get(), "BtnQuery");
        QCOMPARE(keys(checkout->grid(), "xm_No"), QStringList{"X3"});
        QVERIFY2(a.texts().isEmpty(), qPrintable(a.texts().join('\n')));
    }

    // 清空 empties the code boxes except those the window keeps: the ranking's sites and the
    // member sales' area.
    void clearKeepsSomeChoices_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<QStringList>("emptied");
        QTest::newRow("日销售排行") << "TfrmVip_JzQday" << QStringList{"EdtDept_no"} << QStringList{"Edt_quyu"};
        QTest::newRow("会员销售统计") << "TfrmMat_XsQ" << QStringList{"Edt_quyu"} << QStringList{"Edtmat_lb"};
        QTest::newRow("Pos零售统计") << "TfrmMat_xchuPosQ" << QStringList{} << QStringList{"Edt_quyu", "Edtmat_lb"};
        QTest::newRow("客户收款统计") << "TfrmCust_inmoneyQ" << QStringList{} << QStringList{"Edt_quyu", "Edtzg_lb"};
    }
    void clearKeepsSomeChoices()
    {
        QFETCH(QString, cls);
        QFETCH(QStringList, kept);
        QFETCH(QStringList, emptied);
        ScriptedPickers pickers;
        auto w = open(cls);
        qrtest::ScriptedAnswerer a;
        // Z9 is no seeded code, so a box that keeps it filters out everything, and the final row
        // count shows whether a filter survived the clearing.
        for (const QString& b : kept + emptied) pick(pickers, w->box<QLineEdit>(b), {"Z9"});
        qrtest::clickTool(w.get(), "BtnClear");
        for (const QString& b : kept) QCOMPARE(w->box<QLineEdit>(b)->text(), QString("'Z9'"));
        for (const QString& b : emptied) QVERIFY2(w->box<QLineEdit>(b)->text().isEmpty(), qPrintable(b));
        // What stays still filters.
        qrtest::clickTool(w.get(), "BtnQuery");
        QVERIFY2(a.texts().isEmpty(), qPrintable(a.texts().join('\n')));
        // One comparison serves both cases. With a kept box the grid must be empty, as Z9 still
        // applies; with none kept it must hold rows, which shows that the emptied boxes have
        // stopped filtering.
        QCOMPARE(w->grid()->rowCount() == 0, !kept.isEmpty());
    }

    // The choosers behind the pickers hand over the codes of their pick lists, with the depth and
    // the site kinds asked for, and the names beside them.
    void choosersGiveTheirPickLists()
    {
        QStringList seen;
        qrtest::ScriptedAnswerer a;
        // Plays the user in a tree chooser: it fills the pick list directly, with codes in column
        // 0 and names in column 1, and then runs the confirm handler. A dialog of another type is
        // rejected, which leaves the pick empty and fails the test. The table takes ownership of
        // the items set into it.
        const auto fillTree = [&seen](QDialog* d) {
            auto* t = qobject_cast<TMultiTreeChooser*>(d);
            if (!t) return int(QDialog::Rejected);
            // Noting class and depth together proves which chooser each request opened and how
            // deep its tree was told to go.
            seen << QString::fromLatin1(d->metaObject()->className()) + " " + QString::number(t->TreeDepth);
            t->StrGrid1->setRowCount(2);
            t->StrGrid1->setItem(0, 0, new QTableWidgetItem(area(1)));
            t->StrGrid1->setItem(0, 1, new QTableWidgetItem(QStringLiteral("甲")));
            t->StrGrid1->setItem(1, 0, new QTableWidgetItem(area(2)));
            t->StrGrid1->setItem(1, 1, new QTableWidgetItem(QStringLiteral("乙")));
            t->BitBtn5Click();
            return int(QDialog::Accepted);
        };
        // One handler is queued for each of the four picks below, because each pick opens a dialog
        // of its own.
        a.dialogs << fillTree << fillTree << fillTree << fillTree;
        const QStringList want{area(1), area(2)}, names{QStringLiteral("甲"), QStringLiteral("乙")};
        // The picks in the braces run from left to right, and all four are finished before the
        // loop body starts. That fixes the order of the entries in seen. The first two requests
        // name no depth, yet the check after the loop expects 2 for them as well.
        for (const std::optional<core::Picked>& got :
             {core::pick(core::AreasPick{}), core::pick(core::PartyCategoriesPick{}),
              core::pick(core::GoodsCategoriesPick{.treeDepth = 2}), core::pick(core::ServiceCategoriesPick{.treeDepth = 2})}) {
            QVERIFY(got);
            QCOMPARE(got->codes, want);
            QCOMPARE(got->names, names);
        }
        QCOMPARE(seen, (QStringList{"TfrmBquyuDuoQ 2", "TfrmCounterLbDuoQ 2", "TfrmbmatLbDuoQ 2", "TfrmXM_LbDuoQ 2"}));

        a.dialogs << [&seen](QDialog* d) {
            auto* c = qobject_cast<TMultiListChooser*>(d);
            if (!c) return int(QDialog::Rejected);
            // The kinds and the flag are read as Qt properties by name, so this handler needs no
            // more of the dialog's type than the list chooser base. For kinds 12 the note must
            // read 12 1.
            seen << d->property("ChooseMode").toString() + " " + d->property("BuildLists").toString();
            c->StringGrid2->setLineCount(2);
            // Sites 1 and 3 are entered with a gap between them, so the returned codes must come
            // from this list and not from the first rows of the table.
            c->StringGrid2->setText(0, "counterno", site(1));
            c->StringGrid2->setText(0, "Countername", siteName(1));
            c->StringGrid2->setText(1, "counterno", site(3));
            c->StringGrid2->setText(1, "Countername", siteName(3));
            // Its confirm button, whatever it is named.
            auto* ok = d->findChildren<QPushButton*>().value(0);
            if (!ok) return int(QDialog::Rejected);
            ok->click();
            return int(QDialog::Accepted);
        };
        const std::optional<core::Picked> got = core::pick(core::SitesPick{.kinds = "12"});
        QCOMPARE(seen.last(), QString("12 1"));
        QVERIFY(got);
        QCOMPARE(got->codes, (QStringList{site(1), site(3)}));
        QCOMPARE(got->names, (QStringList{siteName(1), siteName(3)}));
    }

    // A double click on a criteria field opens its chooser; the trimmed pick fills the field and,
    // where the chooser gives one, the field beside it.
    void singleChoosers_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("want");       // the box's text
        QTest::addColumn<QString>("other");      // and the other box's
        QTest::addColumn<QString>("otherText");
        // The spaces around code and name check the trimming: the box must read V1, and the name
        // beside it must lose its spaces too.
        QTest::newRow("Pos零售统计 会员卡号") << "TfrmMat_xchuPosQ" << "Edt_cardid" << " V1 " << " 持卡人 " << "card all"
                                       << "V1" << "Edt_cdname" << "持卡人";
        QTest::newRow("Pos销售统计 会员卡号") << "TfrmVip_JzQ" << "Edt_cardid" << " V1 " << " 持卡人 " << "card all" << "V1"
                                       << "Edt_cdname" << "持卡人";
        QTest::newRow("Pos零售统计 物料编码") << "TfrmMat_xchuPosQ" << "Edt_MatNo" << "G2" << "商品G2" << "goods" << "G2"
                                       << "Edt_MatName" << "商品G2";
        // The picker gives no name here, but the name box must read 项目2, the name seeded for X2.
        // The window therefore has to get it from the code.
        QTest::newRow("Pos销售统计 项目") << "TfrmVip_JzQ" << "Edt_MatNo" << "X2" << "" << "item" << "X2" << "Edt_MatName"
                                     << "项目2";
        QTest::newRow("会员销售统计 备注") << "TfrmMat_XsQ" << "Edt_remark" << " 送到后门 " << "" << "remark" << "送到后门"
                                     << "" << "";
        QTest::newRow("入退损 流水号") << "TfrmMat_RTSQ" << "Edt_lsh" << " HH7 " << "" << "item number in use" << "HH7" << ""
                                 << "";
        // A production number pick carries two values: the code goes into the double-clicked box
        // and the name into Edt_hh. In the 申请 row below the same pick works the other way round,
        // and the box takes the name HH1 and not the code SG1.
        QTest::newRow("入库 生管号") << "TfrmMat_RKQ" << "Edt_sgh" << "SG1" << "HH1" << "production" << "SG1" << "Edt_hh"
                                << "HH1";
        // Three boxes of one window share the same chooser, so the loop makes a row for each, with
        // the box name in the title to tell failures apart.
        for (const char* box : {"Edt_lsh", "Edt_Yslsh", "Edt_hh"})
            QTest::newRow(qPrintable(QString("入库 ") + box)) << "TfrmMat_RKQ" << box << "HH7" << "" << "item number in use"
                                                            << "HH7" << "" << "";
        QTest::newRow("申请 项目") << "TfrmMat_sqQ" << "Edt_hh" << "SG1" << "HH1" << "production" << "HH1" << "" << "";
    }
    void singleChoosers()
    {
        QFETCH(QString, cls);
        QFETCH(QString, box);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, asked);
        QFETCH(QString, want);
        QFETCH(QString, other);
        QFETCH(QString, otherText);
        SinglePickers pickers;
        auto w = open(cls);
        qrtest::ScriptedAnswerer a;
        QLineEdit* e = w->box<QLineEdit>(box);
        QVERIFY(e);
        // Cancelled: nothing changes.
        pickers.answer = {};
        QTest::mouseDClick(e, Qt::LeftButton);
        QCOMPARE(e->text(), QString());
        pickers.answer = {.code = code, .name = name};
        QTest::mouseDClick(e, Qt::LeftButton);
        QCOMPARE(pickers.asked.last(), asked);
        QCOMPARE(e->text(), want);
        if (!other.isEmpty()) QCOMPARE(w->box<QLineEdit>(other)->text(), otherText);
        // The search is run just to show that the picked text is accepted as a criterion. The rows
        // are not checked here, since some of these windows have no seeded data of their own.
        qrtest::clickTool(w.get(), "BtnQuery");
        QVERIFY2(a.texts().isEmpty(), qPrintable(a.texts().join('\n')));
    }

    // The picked goods or item is what the statistics then count.
    void pickedGoodsSelectRows()
    {
        SinglePickers pickers;
        qrtest::ScriptedAnswerer a;
        // One SinglePickers serves both windows, and the answer is replaced before the second
        // double-click. The new value names only a code, which also resets the name to empty.
        pickers.answer = {.code = "G2", .name = QStringLiteral("商品G2")};
        auto retail = open("TfrmMat_xchuPosQ");
        QTest::mouseDClick(retail->box<QLineEdit>("Edt_MatNo"), Qt::LeftButton);
        qrtest::clickTool(retail.get(), "BtnQuery");
        QCOMPARE(keys(retail->grid(), "matNo"), QStringList{"G2"});
        pickers.answer = {.code = "X2"};
        auto checkout = open("TfrmVip_JzQ");
        QTest::mouseDClick(checkout->box<QLineEdit>("Edt_MatNo"), Qt::LeftButton);
        qrtest::clickTool(checkout.get(), "BtnQuery");
        QCOMPARE(keys(checkout->grid(), "xm_No"), QStringList{"X2"});
        QVERIFY(a.texts().isEmpty());
    }

    // A service item found by its code stands for itself: 项目类别, 规格 and 单位 add nothing; without
    // a found item they filter.
    void foundItemOverridesItsFilters_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("gg");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QStringList>("want");
        // X2 is given 大 and 次 by the test, so 小 and 件 do not fit it. With the item found these
        // must change nothing; without it, 大 or 次 selects X2 and 小 selects nothing.
        QTest::newRow("found, other 规格") << "X2" << "小" << "" << QStringList{"X2"};
        QTest::newRow("found, other 单位") << "X2" << "" << "件" << QStringList{"X2"};
        QTest::newRow("none, 规格") << "" << "大" << "" << QStringList{"X2"};
        QTest::newRow("none, 单位") << "" << "" << "次" << QStringList{"X2"};
        QTest::newRow("none, other 规格") << "" << "小" << "" << QStringList{};
    }
    void foundItemOverridesItsFilters()
    {
        QFETCH(QString, item);
        QFETCH(QString, gg);
        QFETCH(QString, unit);
        QFETCH(QStringList, want);
        // Only X2 gets a 规格 and a 单位; the other items keep what seed() left, so the filter rows
        // have a single match.
        db::execute("update xm_info set gg = '大', unit = '次' where xm_no = 'X2'");
        ScriptedPickers pickers;
        qrtest::ScriptedAnswerer a;
        auto w = open("TfrmVip_JzQ");
        qrtest::typeKeysInto(w->box<QLineEdit>("Edt_MatNo"), item);
        qrtest::typeKeysInto(w->box<QLineEdit>("Edt_GG"), gg);
        qrtest::typeKeysInto(w->box<QLineEdit>("Edt_Unit"), unit);
        // A category the item is not in.
        pick(pickers, w->box<QLineEdit>("Edtmat_lb"), {itemCategory(3)});
        // With an item found, the search must ignore the category I3 as well. Without one, the
        // category does filter and would remove X2, so this first search is left out for those
        // rows.
        if (!item.isEmpty()) {
            qrtest::clickTool(w.get(), "BtnQuery");
            QCOMPARE(keys(w->grid(), "xm_No"), want);
        }
        // Without the category.
        QTest::keyClick(w->box<QLineEdit>("Edtmat_lb"), Qt::Key_Backspace);
        // The second search runs in every row. Only the item, 规格 and 单位 are set now, so the result
        // depends on them alone.
        qrtest::clickTool(w.get(), "BtnQuery");
        QCOMPARE(keys(w->grid(), "xm_No"), want);
        QVERIFY(a.texts().isEmpty());
    }

    // The customer chooser of the receipt statistics: members and settlement customers of every
    // site and no site, for a clerk of one site as for Admin; the on-account window its own
    // customers. A pick fills the code and its name.
    void receiptCustomerChooser_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<bool>("clerk");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("picked");
        QTest::addColumn<QString>("name");
        // M1 to M3 come from seed() and M9 is added by the test. The sites C1 to C3 are in the
        // same table but must not be offered, which the row that types C and expects an empty list
        // checks.
        const QStringList customers{"M1", "M2", "M3", "M9"};
        QTest::newRow("客户收款统计 Admin") << "TfrmCust_inmoneyQ" << false << "M" << customers << "M9" << "结算九";
        QTest::newRow("客户收款统计 clerk") << "TfrmCust_inmoneyQ" << true << "M" << customers << "M2" << memberName(2);
        QTest::newRow("客户收款统计 sites") << "TfrmCust_inmoneyQ" << true << "C" << QStringList{} << "" << "";
        QTest::newRow("挂单 Admin") << "TfrmCust_inmoneyQ_Gz" << false << "K" << QStringList{"K1", "K2", "K3"} << "K2"
                                  << "挂2";
        QTest::newRow("挂单 clerk") << "TfrmCust_inmoneyQ_Gz" << true << "K" << QStringList{"K1", "K2", "K3"} << "K3"
                                  << "挂3";
    }
    void receiptCustomerChooser()
    {
        QFETCH(QString, cls);
        QFETCH(bool, clerk);
        QFETCH(QString, typed);
        QFETCH(QStringList, listed);
        QFETCH(QString, picked);
        QFETCH(QString, name);
        // M9 has no area and another Stype than the members, so the list has to take in both sorts
        // of customer.
        row("BaseCounter", {{"CounterNo", "M9"}, {"CounterName", QStringLiteral("结算九")}, {"Stype", "5"}});
        if (clerk) loginClerk({site(1)});
        auto w = open(cls);
        qrtest::ScriptedAnswerer a;
        QStringList seen;
        // Plays the user in the chooser: types into the code box, notes what is listed, moves to
        // the wanted row and confirms with Return. The result is read from the dialog, so Return
        // itself must have accepted it.
        a.dialogs << [&](QDialog* d) {
            d->show();
            qrtest::typeKeysInto(d->findChild<QLineEdit*>("Edt_code"), typed);
            auto* list = d->findChild<ResultGrid*>();
            if (!list) return int(QDialog::Rejected);
            // The list is noted before the row is looked for. When nothing is listed the dialog is
            // rejected, but the empty list can still be compared and the window's boxes must stay
            // empty.
            seen = qrtest::columnTexts(list, "counterno");
            if (!list->locate("counterno", picked)) return int(QDialog::Rejected);
            QTest::keyClick(list, Qt::Key_Return);
            return d->result();
        };
        QTest::mouseDClick(w->box<QLineEdit>("EdtCust_no"), Qt::LeftButton);
        seen.sort();
        QCOMPARE(seen, listed);
        QCOMPARE(w->box<QLineEdit>("EdtCust_no")->text(), picked);
        QCOMPARE(w->box<QLineEdit>("EdtCust_name")->text(), name);
    }

    // The ledger statistics: 结算方式 drops the methods down in code order and the search keeps
    // the rows of the method picked (keys, then the mouse); the status bar says how 结算金额 is made.
    void ledgerSettlementMethod_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("party");
        QTest::addColumn<QString>("status");
        QTest::newRow("供应商付款统计") << "TfrmSup_inmoneyQ" << "sup_imoney" << "sup_no"
                                 << QStringLiteral("结算金额:=进货+费用-优惠-付款");
        QTest::newRow("客户收款统计") << "TfrmCust_inmoneyQ" << "cust_imoney" << "cust_no"
                                << QStringLiteral("结算金额:=销售+费用-优惠-到款");
        QTest::newRow("挂单客户收款统计") << "TfrmCust_inmoneyQ_Gz" << "cust_imoney_Gz" << "cust_no"
                                    << QStringLiteral("结算金额:=销售+费用-优惠-到款");
    }
    void ledgerSettlementMethod()
    {
        QFETCH(QString, cls);
        QFETCH(QString, table);
        QFETCH(QString, party);
        QFETCH(QString, status);
        // The supplier gets the code M1, the same as the first member, so one value of who suits
        // both the supplier and the customer ledger. The on-account ledger needs K1 from its own
        // customer table.
        row("baseSupplier", {{"SupplierNo", "M1"}, {"SupplierName", QStringLiteral("供应一")}});
        row("baseJies", {{"CodeNo", "J0"}, {"CodeName", QStringLiteral("现金")}});
        row("baseJies", {{"CodeNo", "J1"}, {"CodeName", QStringLiteral("转账")}});
        const QString who = table.endsWith("_Gz") ? "K1" : "M1";
        // Two payments with different methods and amounts: FK1 by J1 for 9.99 and FK2 by J0 for
        // 3.33. Each search must return one of them, and the seeded ledger rows, which carry no
        // pay_no, must stay out of both.
        for (const auto& [lsh, pay, paid] : {std::tuple{"FK1", "J1", "9.99"}, std::tuple{"FK2", "J0", "3.33"}})
            row(table, {{"lsh", lsh}, {party, who}, {"orderdate", "2026-03-04"}, {"inmoney", paid}, {"pay_no", pay},
                        {"flag", "1"}, {"mark", "0"}, {"stype", "0"}});
        auto w = open(cls);
        qrtest::ScriptedAnswerer a;
        QCOMPARE(qrtest::find<QLabel>(w.get(), "StatusBar1")->text(), status);
        setBox(w->option("ckb3"), true);
        QLineEdit* pay = w->box<QLineEdit>("DBlcPayno");
        QCOMPARE(qrtest::listedCodes(pay), (QStringList{"J0", "J1"}));
        // The last argument chooses the hand: false picks with the keys and true, further down,
        // with the mouse. Either way the name box must follow the code.
        qrtest::pickFromList(pay, "J1", false);
        QCOMPARE(w->box<QLineEdit>("Edtpay_name")->text(), QStringLiteral("转账"));
        qrtest::clickTool(w.get(), "BtnQuery");
        QCOMPARE(keys(w->grid(), "Lsh"), QStringList{"FK1"});
        QCOMPARE(footer(w->grid(), "inmoney"), Fixed::fromString("9.99"));
        // The box still holds J1 at this point, so the second pick also shows that a new method
        // replaces the old one instead of being added to it.
        qrtest::pickFromList(pay, "J0", true);
        QCOMPARE(w->box<QLineEdit>("Edtpay_name")->text(), QStringLiteral("现金"));
        qrtest::clickTool(w.get(), "BtnQuery");
        QCOMPARE(keys(w->grid(), "Lsh"), QStringList{"FK2"});
        shot(w.get(), cls + "-settlement");
        QVERIFY(a.texts().isEmpty());
    }

    // Under Xvfb: the retail statistics with two areas and two goods categories picked.
    void screenshot()
    {
        // Without the environment variable the test is skipped, not passed, so a normal run leaves
        // no pictures and the report says so.
        if (!qEnvironmentVariableIsSet("QR_SCREENSHOTS")) QSKIP("QR_SCREENSHOTS not set");
        ScriptedPickers pickers;
        qrtest::ScriptedAnswerer a;
        auto w = open("TfrmMat_xchuPosQ");
        pick(pickers, w->box<QLineEdit>("Edt_quyu"), {area(1), area(2)});
        pick(pickers, w->box<QLineEdit>("Edtmat_lb"), {category(1), category(2)});
        qrtest::clickTool(w.get(), "BtnQuery");
        shot(w.get(), "TfrmMat_xchuPosQ-choosers");
        auto r = open("TfrmVip_JzQday");
        setBox(r->option("ckb_zg"), true);
        pick(pickers, r->box<QLineEdit>("EdtDept_no"), {site(1), site(2)});
        qrtest::clickTool(r.get(), "BtnQuery");
        shot(r.get(), "TfrmVip_JzQday-sites");
    }
};

// The .moc file has to be included after the class, because a class with Q_OBJECT that is defined
// in a .cpp file gets its meta-object code in that same translation unit.
QR_TEST_MAIN(TestStatsChoosers)
#include "tst_statschoosers.moc"
