/*
 * Checks balances at two levels: first the figures and filters that come straight from the ledger
 * summary, then the query windows that show them. Both levels run on one small fixture that can be
 * added up by hand, so an expected string or grid cell is the sum of a few seeded rows. Summaries
 * are flattened into strings for comparison, while grids are read through their displayed text.
 * The window tests set their criteria first, then click the query tool, and read the grid last.
 */
#include "../common/TestHarness.h"
#include "../common/WindowDriver.h"
#include "core/WindowRegistry.h"
#include "db/schema/MenuTable.h"
#include "platform/ui/ResultGrid.h"
#include "sales/MemberBalance.h"
#include "sales/UfrmMat_hyye.h"
#include "sales/UfrmMat_hyye_Fk.h"
#include "families/query/CriteriaBoxes.h"
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTableView>

// memberCriteria_data puts whole criteria structs in a test column, and QTest stores and fetches
// column values through their meta-type.
Q_DECLARE_METATYPE(sales::balance::MemberCriteria)

// The member and customer balances over the customer ledger: what counts (audited rows, no
// advance payments or deposits, up to the history date), the members left out for want of an
// area or type, the roll-up to settlement customers and the deliveries a balance still covers.
namespace {

// Three days in a row: a history date of D2 takes in the rows of D1 and D2 and leaves out those of
// D3.
const QDate D1(2026, 5, 1), D2(2026, 5, 2), D3(2026, 5, 3);

// Settlement customer K1 with members M1 and M2; M3 has a member type without a row; M4 settles
// through a customer that does not exist; M5 has no set meal.
void seed()
{
    db::execute("insert into basequyu(CodeNo, CodeName) values('A1','东区'),('A2','西区')");
    // M3 is seeded with type LX, which is deliberately not among these rows; adding it would bring
    // M3 into the member lists.
    db::execute("insert into basecounterlb(lb, lbname) values('L1','普通'),('L2','白金')");
    // One template code with two goods rows, so a plain join on Mbno finds two rows for a single
    // member.
    db::execute("insert into BaseSetMealMb(Mbno, Mbname, matno) values('S1','早餐套餐','G1'),('S1','早餐套餐','G2')");
    // Several values exist for one criterion each: M2's address holds a real underscore, M2 is the
    // one with Static 1, the phone of M1 ends in 0001, and K1 and M4 have no expiry date.
    db::execute(
        "insert into BaseCounter(CounterNo, CounterName, Stype, Fkno, Quyu, Lb, Tel, Address, Static, Edate, "
        "setMealno, setMealName, setMealHjje, psDate) values"
        "('K1','结算甲','5','','A1','L1','0571','总部','0',NULL,'','',0,''),"
        "('M1','会员一','4','K1','A1','L1','13900001','北京路1号','0','2026-06-30','S1','早餐套餐',9.99,'星期一'),"
        "('M2','会员二','4','K1','A2','L2','13800002','上海路_2号','1','2026-05-15','S1','早餐套餐',9.99,''),"
        "('M3','会员三','4','','A1','LX','13900003','北京路3号','0','2026-07-01','','',0,''),"
        "('M4','会员四','4','KX','A1','L1','','','0',NULL,'','',0,''),"
        "('M5','会员五','4','','A1','L1','13900005','','0','2026-08-01','','',0,'')");
    // M2 also has a row for day 2, but with psIs 0; a weekday filter that ignored psIs would list
    // M2 next to M1.
    db::execute("insert into basecounter_psDate(counterno, psDay, psIs) values('M1',2,1),('M2',3,1),('M2',2,0)");
    db::execute("insert into basemats(matno, matname, xiaolb) values('G1','豆浆','01'),('G2','包子','02')");
    // The members' own goods differ from their template: S1 holds both G1 and G2, yet M1 has just
    // G1 and M2 just G2. The goods category test depends on that difference.
    db::execute("insert into basecounter_SetMeal(counterno, matno) values('M1','G1'),('M2','G2')");
    // Amounts are text so that 9.99 reaches the database without passing through a double.
    // Designated initialisers must follow the order of these fields, and a row names just what
    // differs from an audited row of zeros.
    struct Row {
        QString lsh, party;
        QDate day;
        QString sale = "0", fee = "0", discount = "0", in = "0", stype = "0", flag = "1";
    };
    // The rows that must not count carry large amounts (500, 300, 1000), so including one by
    // mistake shifts M1's balance far from 45 or 35.01.
    for (const Row& r : QList<Row>{
             {.lsh = "R1", .party = "M1", .day = D1, .discount = "10", .in = "100"},
             {.lsh = "X1", .party = "M1", .day = D2, .sale = "60", .fee = "5"},
             {.lsh = "X2", .party = "M1", .day = D3, .sale = "9.99"},
             {.lsh = "Y1", .party = "M1", .day = D1, .in = "500", .stype = "1"},
             {.lsh = "Y2", .party = "M1", .day = D1, .in = "300", .stype = "2"},
             {.lsh = "X3", .party = "M1", .day = D3, .sale = "1000", .flag = "0"},
             {.lsh = "X4", .party = "M2", .day = D2, .sale = "20"},
             {.lsh = "R3", .party = "M3", .day = D1, .in = "30"},
             {.lsh = "X5", .party = "M4", .day = D2, .sale = "7"},
             {.lsh = "R5", .party = "M5", .day = D1, .in = "1.5"},
             {.lsh = "X6", .party = "K1", .day = D3, .sale = "0.01"},
         })
        db::execute("insert into cust_imoney(lsh, cust_no, orderdate, mark, salemoney, fymoney, yhmoney, inmoney, "
                    "stype, flag) values(:l, :p, :d, '1', :s, :f, :y, :i, :t, :g)",
                    {{"l", r.lsh}, {"p", r.party}, {"d", db::dateText(r.day)}, {"s", r.sale}, {"f", r.fee},
                     {"y", r.discount}, {"i", r.in}, {"t", r.stype}, {"g", r.flag}});
}

// code|InM|SaleM|balance per row, and the member query's remaining deliveries.
QStringList rowsOf(const ledger::Ledger& l, const QDate& upTo, const SqlFragment& where, bool withNum)
{
    QStringList out;
    // A null upTo leaves the range open at the end. The same condition is returned for every
    // source the ledger asks about.
    for (const ledger::SummaryRow& r : ledger::summary(l, {{}, upTo}, false, true, [&](const ledger::Source&) { return where; })) {
        QString s = r.key + '|' + r.figures.value("InM").toString(2) + '|' + r.figures.value("SaleM").toString(2) + '|' +
                    r.closing().toString(2);
        // Attribute 8 is read by position as the set-meal amount, so a change in the order of the
        // member ledger's attributes has to be followed here. The customer ledger is read with
        // withNum false.
        if (withNum)
            s += '|' + QString::number(sales::balance::deliveriesLeft(r.closing(), Fixed::fromVariant(r.attributes.value(8))));
        out << s;
    }
    return out;
}

QString cell(ResultGrid* g, int row, const QString& field)
{
    // Takes the display text, not the stored value, which is why the window tests expect 45 where
    // rowsOf gives 45.00.
    return g->model()->index(row, g->columnOf(field)).data().toString();
}

}

class TestBalances : public QObject {
    Q_OBJECT
private slots:
    // QTest calls this before each test function and each data row, so the members that
    // memberRedRows adds are gone again for the next test.
    void init()
    {
        qrtest::freshDatabaseAsAdmin();
        seed();
    }

    void deliveriesLeft_data()
    {
        QTest::addColumn<QString>("balance");
        QTest::addColumn<QString>("amount");
        // The column type must match the streamed value exactly, hence the qint64 casts in the
        // rows below; a plain int literal would be rejected.
        QTest::addColumn<qint64>("left");
        QTest::newRow("part of one left over") << "45" << "9.99" << qint64(4);
        QTest::newRow("exactly two") << "19.98" << "9.99" << qint64(2);
        QTest::newRow("a cent short of two") << "19.97" << "9.99" << qint64(1);
        // -20 / 9.99 is about -2.002. Truncation would give -2, the floor gives -3.
        QTest::newRow("owing: rounds down, not to zero") << "-20" << "9.99" << qint64(-3);
        // A zero amount must return 0 before any division takes place.
        QTest::newRow("no set-meal amount") << "45" << "0" << qint64(0);
    }
    void deliveriesLeft()
    {
        QFETCH(QString, balance);
        QFETCH(QString, amount);
        QFETCH(qint64, left);
        QCOMPARE(sales::balance::deliveriesLeft(Fixed::fromString(balance), Fixed::fromString(amount)), left);
    }

    // Received 100 with discount 10, sales 60 and fees 5 leave 45; advance payments, deposits and
    // unaudited rows do not count; M3's member type has no row, so it is not listed.
    void memberBalances()
    {
        // Discount and fee enter the balance but not the InM and SaleM figures: M1 shows 100 and
        // 60, yet closes at 100 + 10 - 60 - 5 = 45, and 45 / 9.99 gives 4 deliveries.
        const auto l = sales::balance::memberLedger();
        // K1's only row comes after the history date.
        QCOMPARE(rowsOf(l, D2, {}, true), (QStringList{"M1|100.00|60.00|45.00|4",
                                                       "M2|0.00|20.00|-20.00|-3", "M4|0.00|7.00|-7.00|0",
                                                       "M5|1.50|0.00|1.50|0"}));
        // Without a history date K1's row of D3 counts too and K1 comes first, so M1 moves to
        // index 1. Its sales are 60 + 9.99 = 69.99, the balance 35.01, and 35.01 / 9.99 leaves 3.
        QCOMPARE(rowsOf(l, {}, {}, true).at(1), QString("M1|100.00|69.99|35.01|3"));
    }

    void memberCriteria_data()
    {
        using C = sales::balance::MemberCriteria;
        QTest::addColumn<C>("criteria");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("member") << C{.member = "M2"} << QStringList{"M2"};
        QTest::newRow("areas") << C{.areas = {"A2"}} << QStringList{"M2"};
        QTest::newRow("types") << C{.types = {"L1", "L2"}} << QStringList{"K1", "M1", "M2", "M4", "M5"};
        // M3's number starts with 139 as well, but its missing type keeps it out.
        QTest::newRow("phone at the start") << C{.tel = "139"} << QStringList{"M1", "M5"};
        QTest::newRow("phone not inside") << C{.tel = "0001"} << QStringList{};
        // Taken as a LIKE wildcard, the underscore would also match the digit after 路 in M1's
        // address.
        QTest::newRow("address anywhere, _ only a character") << C{.address = "路_"} << QStringList{"M2"};
        // The limit is inclusive: M1 expires on that very day and M2 earlier. M5 expires later,
        // and the parties without an expiry date are left out.
        QTest::newRow("expiry on the member, not the ledger") << C{.expiry = QDate(2026, 6, 30)} << QStringList{"M1", "M2"};
        QTest::newRow("stopped") << C{.status = "停用"} << QStringList{"M2"};
        QTest::newRow("in use") << C{.status = "可用"} << QStringList{"K1", "M1", "M4", "M5"};
        QTest::newRow("set meal") << C{.setMeal = "S1"} << QStringList{"M1", "M2"};
        QTest::newRow("delivered weekdays only") << C{.weekdays = {"2"}} << QStringList{"M1"};
        QTest::newRow("goods category of the set meal") << C{.goodsCategories = {"02"}} << QStringList{"M2"};
        // The summary gets an empty range in this test, so the date limit has to come from
        // memberCondition itself.
        QTest::newRow("history date before any sale") << C{.historyDate = D1} << QStringList{"M1", "M5"};
    }
    void memberCriteria()
    {
        QFETCH(sales::balance::MemberCriteria, criteria);
        QFETCH(QStringList, codes);
        QStringList got;
        // Codes are compared in the order the summary returns them, so the expected lists must be
        // in code order.
        for (const ledger::SummaryRow& r : ledger::summary(sales::balance::memberLedger(), {}, false, true, [&](const ledger::Source&) {
                 return sales::balance::memberCondition(criteria);
             }))
            got << r.key;
        QCOMPARE(got, codes);
    }

    // Members under their settlement customer; a missing one groups under an empty code; a named
    // customer ignores the other criteria; M3 is listed here although its type has no row.
    void customerBalances()
    {
        using C = sales::balance::CustomerCriteria;
        // K1 adds up M1, M2 and its own row: sales 69.99 + 20 + 0.01 = 90.00, balance 35.01 - 20 -
        // 0.01 = 15.00. M3 and M5 name no settlement customer and stand under their own codes.
        const auto l = sales::balance::customerLedger();
        QCOMPARE(rowsOf(l, {}, {}, false), (QStringList{"|0.00|7.00|-7.00", "K1|100.00|90.00|15.00", "M3|30.00|0.00|30.00",
                                                        "M5|1.50|0.00|1.50"}));
        QCOMPARE(rowsOf(l, {}, sales::balance::customerCondition(C{.customer = "M2", .fkNo = "K1", .areas = {"A2"}}), false),
                 QStringList{"K1|100.00|90.00|15.00"});
        // The area is tested on the member, before the roll-up: K1 itself lies in A1, but its
        // group now holds M2's 20 alone.
        QCOMPARE(rowsOf(l, {}, sales::balance::customerCondition(C{.areas = {"A2"}}), false),
                 QStringList{"K1|0.00|20.00|-20.00"});
    }

    // The clerk's road: opened from the menu, a history date, 查询; the set meal narrows only
    // while its code names a template.
    void memberWindow()
    {
        for (const QString& caption : {QStringLiteral("会员余额查询"), QStringLiteral("会员配送余额查询")}) {
            const menu::MenuEntry* e = menu::resolveMenu(caption, QStringLiteral("销售管理"));
            QVERIFY(e);
            QCOMPARE(e->className, QString("TfrmMat_hyye"));
        }
        // The window is created by class name through the registry, as the menu does it; the cast
        // then proves that the name leads to the real class.
        std::unique_ptr<QWidget> made(core::createWindow("TfrmMat_hyye"));
        auto* w = qobject_cast<TfrmMat_hyye*>(made.get());
        QVERIFY(w);
        w->show();
        qrtest::find<QDateEdit>(w, "DTPorderDate2")->setDate(D2);
        qrtest::clickTool(w, "BtnQuery");
        ResultGrid* g = w->grid();
        QCOMPARE(qrtest::columnTexts(g, "cust_no"), (QStringList{"M1", "M2", "M4", "M5"}));
        QCOMPARE(cell(g, 0, "alM"), QString("45"));
        QCOMPARE(cell(g, 0, "num"), QString("4"));
        QCOMPARE(cell(g, 0, "quyu_na"), QString("东区"));
        QCOMPARE(cell(g, 1, "num"), QString("-3"));
        // The footer sums the listed balances: 45 - 20 - 7 + 1.5 = 19.5.
        QCOMPARE(g->footerText(g->columnOf("alM")), QString("19.5"));
        QVERIFY(!g->isColumnVisible(g->columnOf("yhM")));
        qrtest::retype(w->Edt_SetMealNo, "S1");
        QCOMPARE(w->Edt_SetMealName->text(), QString("早餐套餐"));
        w->cbbStatic->setCurrentText(QStringLiteral("停用"));
        qrtest::clickTool(w, "BtnQuery");
        QCOMPARE(qrtest::columnTexts(g, "cust_no"), QStringList{"M2"});
        // S9 names no template, so it must not narrow the search; with the status back at its
        // first entry, all four members return.
        qrtest::retype(w->Edt_SetMealNo, "S9");
        w->cbbStatic->setCurrentIndex(0);
        qrtest::clickTool(w, "BtnQuery");
        QCOMPARE(g->rowCount(), 4);
        qrtest::clickTool(w, "BtnClear");
        QVERIFY(w->Edt_SetMealNo->text().isEmpty());
        QVERIFY(!criteria::dateOf(w->DTPorderDate2).isValid());
        w->DBGridEh2DblClick(0);    // no drill-down
        QVERIFY(!w->detailWindow());
    }

    // Fewer than 8 deliveries left draws the member's row red (no set meal: 0 left), before and
    // after a sort and in the frozen column; the customer balances have no red rows.
    void memberRedRows()
    {
        // The two sides of the limit: 79.92 / 9.99 is exactly 8, while 79.91 falls a cent short
        // and gives 7.
        db::execute("insert into BaseCounter(CounterNo, CounterName, Stype, Quyu, Lb, setMealHjje) values"
                    "('M6','会员六','4','A1','L1',9.99),('M7','会员七','4','A1','L1',9.99)");
        db::execute("insert into cust_imoney(lsh, cust_no, orderdate, mark, inmoney, stype, flag) values"
                    "('R6','M6','2026-05-01','0',79.92,'0','1'),('R7','M7','2026-05-01','0',79.91,'0','1')");
        TfrmMat_hyye w;
        w.resize(1280, 640);
        w.show();
        qrtest::clickTool(&w, "BtnQuery");
        ResultGrid* g = w.grid();
        QVERIFY(g->findChild<QTableView*>("FrozenColumns"));
        // M6 has 8 left, M7 7; M1 3 and M2 −3. The settlement customer K1 is listed too (the list
        // is not limited to members) and, like M4 and M5, has no set meal: 0 left.
        const QStringList red{"K1", "M1", "M2", "M4", "M5", "M7"};
        QCOMPARE(qrtest::redRows(g, "cust_no", "cust_name"), red);
        // Sorting moves the rows, so a colour tied to the row number instead of the member would
        // now fall on others.
        qrtest::clickTitle(g->horizontalHeader(), g->columnOf("num"));
        QCOMPARE(qrtest::redRows(g, "cust_no", "cust_name"), red);
        TfrmMat_hyye_Fk c;
        c.show();
        qrtest::clickTool(&c, "BtnQuery");
        // Without any rows the check for no red ones would pass by itself.
        QVERIFY(c.grid()->rowCount() > 0);
        QCOMPARE(qrtest::redRows(c.grid(), "cust_no", "cust_name"), QStringList{});
    }

    void customerWindow()
    {
        for (const QString& caption : {QStringLiteral("客户余额查询"), QStringLiteral("卡余额查询")})
            QCOMPARE(menu::resolveMenu(caption, QStringLiteral("销售管理"))->className, QString("TfrmMat_hyye_Fk"));
        TfrmMat_hyye_Fk w;
        w.show();
        qrtest::retype(qrtest::find<QLineEdit>(&w, "EdtCust_no"), "M1");
        QCOMPARE(qrtest::find<QLineEdit>(&w, "Edtcust_name")->text(), QString("会员一"));
        QCOMPARE(w.EdtCust_FkNo->text(), QString("K1"));
        // No seeded phone starts with 999. While a customer is named this criterion is ignored, so
        // K1 still shows its full 15.
        w.Edt_tel->setText("999");
        qrtest::clickTool(&w, "BtnQuery");
        ResultGrid* g = w.grid();
        QCOMPARE(qrtest::columnTexts(g, "cust_no"), QStringList{"K1"});
        QCOMPARE(cell(g, 0, "alM"), QString("15"));
        QCOMPARE(cell(g, 0, "cust_name"), QString("结算甲"));
        auto* code = qrtest::find<QLineEdit>(&w, "EdtCust_no");
        code->setFocus();
        code->selectAll();
        // A real key press is sent so that the box reacts as it does to a clerk's edit; the
        // settlement code filled in from M1 must go with it.
        QTest::keyClick(code, Qt::Key_Delete);
        QVERIFY(w.EdtCust_FkNo->text().isEmpty());
        // With no customer named, the phone 999 applies at last and nothing is found. Clearing it
        // brings back the four groups of customerBalances.
        qrtest::clickTool(&w, "BtnQuery");
        QCOMPARE(g->rowCount(), 0);
        w.Edt_tel->clear();
        qrtest::clickTool(&w, "BtnQuery");
        QCOMPARE(g->rowCount(), 4);
    }
};

// The test class is declared in this .cpp with Q_OBJECT, so the moc output has to be included
// below, after the class.
QR_TEST_MAIN(TestBalances)
#include "tst_balances.moc"
