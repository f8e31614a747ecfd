/*
 * Takes delivery notes and member returns through save, audit, tally, un-audit and delete on a
 * seeded database, and reads the tables back to see what each step moved. The small helpers carry
 * most of the work: one builds a priced sample document, one saves it and hands back its number,
 * and the rest turn stock, heads and ledger rows into values to compare. That number is what ties
 * the steps together, as the later calls look the document up by it. The steps depend on their
 * order: a tally is refused before the audit, and an un-audit undoes both. Expected amounts follow
 * from the seeded prices and stock, so changing a seed value changes them throughout.
 */
#include "../common/TestHarness.h"
#include "core/Session.h"
#include "pos/RetailBill.h"
#include "sales/Receivables.h"
#include "sales/SaleDocument.h"
#include "sales/SaleHeader.h"
#include "sales/SalePricing.h"
#include <QSqlRecord>
#include <atomic>

// The delivery note and the member return on the engine: the save's checks and the below-cost
// question, the audit against stock, the tally into the receivables ledger once and only while
// audited (also with two desks at once), the un-audit that takes the tally back, the notes' mark
// beside the retail bills in the same tables, and the customer balance over all of it.
namespace {

using sales::SaleDoc;
using sales::SaleKind;
using goodsdoc::GoodsLine;
using Change = std::function<void(SaleDoc&)>;

// Warehouse 01 keeps G1 (个; 箱 of 24): 100 at 7.3333, and G2: 1 at 3. Member M1 of level B.
void seed()
{
    db::execute("insert into basestore(StoreNo, StoreName) values('01','总仓')");
    db::execute("insert into baseMats_lb(CodeNo,CodeName,ParentID) values('A','食品','')");
    db::execute("insert into BaseMats(Matno, MatName, unit, xiaolb) values('G1','可乐','个','A'),('G2','雪碧','个','A')");
    // The sample document's 9.99 and 200 come from pfprice2, the price a level B member gets here,
    // and not from xsprice (12.5 and 240). Keeping the two apart lets a wrongly chosen price
    // column show up in the totals.
    db::execute("insert into BaseMats_Unit(matno, unit, hsl, cgprice, xsprice, pfprice2, mark, flag) values"
                "('G1','个',1,8,12.5,9.99,'0','0'),('G1','箱',24,150,240,200,'1','0'),('G2','个',1,2,4,0,'0','0')");
    // G1's cost has four decimals on purpose: the below-cost test works at its last digit, and a
    // cost cut to 7.33 would not match it. G2 has a single piece, so that a line of 2 falls short.
    db::execute("insert into mat_kc(storeno, matno, num, price, alMoney) values"
                "('01','G1',100,7.3333,733.33),('01','G2',1,3,3)");
    db::execute("insert into BaseCounter(CounterNo, CounterName, Stype, D_level) values('M1','王五','4','B'),"
                "('S01','一店','1','')");
    // The ledger rows are expected to name this operator as checkman, so he has to be set before a
    // document is audited or tallied.
    core::setOperator(TCurrUser{.Emp_Code = "Admin", .Emp_Name = "销售员"});
}

// Builds a line through the engine's own pricing instead of by hand, so price, rate and cost are
// those a desk would get. A missing goods code or unit ends the whole run by qFatal, since a test
// on a half-built line would say nothing.
GoodsLine line(const QString& code, const QString& num, const QString& unit = "个")
{
    const sales::SaleContext c{.storeNo = "01", .custNo = "M1", .level = "B"};
    std::optional<GoodsLine> l = sales::priceLine({}, code, c);
    if (!l) qFatal("no goods %s", qPrintable(code));
    // The unit is changed only when it differs from the one priceLine chose; for 箱 this turns rate
    // 1 and price 9.99 into 24 and 200.
    if (unit != l->unit && !sales::changeSaleUnit(*l, unit, c)) qFatal("no unit");
    l->setNum(Fixed::fromString(num));
    return *l;
}

// 1.5 个 of G1 at 9.99 (14.99) and 1 箱 at 200: 214.99, 25.5 pieces; 30.00 received, 4.99 off.
SaleDoc doc()
{
    SaleDoc d{.orderdate = QDate(2026, 1, 15), .storeNo = "01", .storeName = "总仓", .custNo = "M1", .custName = "王五",
              .man = "Admin", .manName = "销售员", .remarks = "送到后门", .fkMoney = Fixed(30),
              .yhMoney = Fixed::fromString("4.99"), .payment = "现金", .delivery = "纸箱"};
    // 1.5 × 9.99 is 14.985, which rounds to 14.99 on the line before the 200.00 is added.
    d.lines = {line("G1", "1.5"), line("G1", "1", "箱")};
    return d;
}

// Works on its own copy of the document, so the caller's never learns the number and must use the
// one returned. A refused save only warns here, and a new document then comes back with an empty
// number, which is what callers can test for.
QString saved(SaleKind kind, SaleDoc d = doc())
{
    const goodsdoc::Result r = sales::saveSale(kind, d);
    if (!r.ok()) qWarning("%s", qPrintable(r.message));
    return d.lsh;
}

Fixed num(const QString& sql, const db::Params& p = {}) { return Fixed::fromVariant(db::scalar(sql, p)); }
Fixed stock(const QString& matno = "G1")
{
    return num("select num from mat_kc where storeno = '01' and matno = :m", {{"m", matno}});
}
// Gives the head's columns as one text joined by '|', in which numbers show two decimals, so a set
// flag reads "1.00". If no head has that number, value(0) yields an empty string instead of
// failing on the index.
QString head(SaleKind kind, const QString& lsh, const QString& columns)
{
    return qrtest::rowsText("select " + columns + " from " + sales::saleHeadTable(kind) + " where lsh = '" + lsh + "'")
        .value(0);
}
// Rows come in booking order. The two time stamps are cut to their day, because the time within
// the day cannot be foretold by a test.
QStringList ledger()
{
    return qrtest::rowsText("select Ys_lsh, lsh, cust_no, cust_name, inmoney, yhmoney, salemoney, QK, fymoney, "
                            "orderdate, man, date(mandate), checkman, date(checkdate), remarks, flag, mark, stype from cust_imoney "
                            "order by ord");
}

} // namespace

// QFETCH and addColumn carry these types in a QVariant, which needs the declaration; it must stand
// outside any namespace and before the class that uses it.
Q_DECLARE_METATYPE(sales::SaleKind)
Q_DECLARE_METATYPE(Change)

class TestSaleDocs : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and again before each data row, so no test sees
    // another's documents, and counts over whole tables such as mat_xchudt hold.
    void init()
    {
        const QString why = qrtest::freshDatabaseWith(seed);
        QVERIFY2(why.isEmpty(), qPrintable(why));
    }

    // Qt Test does not run a slot whose name ends in _data as a test of its own; this one serves
    // as the shared table that tallyLifeCycle_data calls.
    void kinds_data()
    {
        QTest::addColumn<SaleKind>("kind");
        QTest::newRow("delivery note") << SaleKind::DeliveryNote;
        QTest::newRow("member return") << SaleKind::MemberReturn;
    }

    // The first problem in the window's order; a document without lines passes.
    void checks_data()
    {
        // Each row changes a sound document and names the expected refusal. An empty message means
        // the document must pass; row counts lines from 0, with -1 for a problem in the header.
        QTest::addColumn<SaleKind>("kind");
        QTest::addColumn<Change>("change");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("row");
        using F = Change;
        const auto note = SaleKind::DeliveryNote, back = SaleKind::MemberReturn;
        // Warehouse and customer are both missing here, and the warehouse must be the one named:
        // this pins the order of the checks. The code 01 stays in place, so it is the empty name
        // that counts.
        QTest::newRow("warehouse code naming none") << note << F([](SaleDoc& d) { d.storeName.clear(); d.custName.clear(); })
                                                    << "仓库不能为空,请输入数据" << "storeno" << -1;
        // A name of one blank counts as empty.
        QTest::newRow("no member") << back << F([](SaleDoc& d) { d.custName = " "; })
                                   << "会员不能为空,请输入数据" << "custno" << -1;
        // Only the code is set and flName stays empty, which is refused. The sample document has
        // no follower code at all and passes, so the name is asked for only once a code is given.
        QTest::newRow("follower unknown") << note << F([](SaleDoc& d) { d.flNo = "E9"; })
                                          << "跟单人为空或不存在,请输入数据" << "flno" << -1;
        // The date is missing as well, which shows that the deliverer is checked before it.
        QTest::newRow("deliverer unknown") << note << F([](SaleDoc& d) { d.llNo = "E9"; d.orderdate = {}; })
                                           << "送货人为空或不存在,请输入数据" << "llno" << -1;
        QTest::newRow("no sale date") << note << F([](SaleDoc& d) { d.orderdate = {}; })
                                      << "销售日期不能为空,请输入数据" << "orderdate" << -1;
        QTest::newRow("no return date") << back << F([](SaleDoc& d) { d.orderdate = {}; })
                                        << "退货日期不能为空,请输入数据" << "orderdate" << -1;
        // The index 1 is the second line, which the message calls 第2行: the field is 0-based, the
        // text 1-based.
        QTest::newRow("line without name") << back << F([](SaleDoc& d) { d.lines[1].matname.clear(); })
                                           << "第2行与品名为空,不能保存!" << "Matno" << 1;
        QTest::newRow("line rate 0") << note << F([](SaleDoc& d) { d.lines[0].hsl = Fixed(); })
                                     << "第1行与换算率不能为0或空,不能保存!" << "hsl" << 0;
        // An allowance takes off what the goods come to, never more (pasted, scanned or typed).
        QTest::newRow("allowance above the amount") << note << F([](SaleDoc& d) { d.yhMoney = Fixed::fromString("1234567.89"); })
                                                    << "优惠额(1234567.89)大于本单金额(214.99),请重新输入" << "yhMoney" << -1;
        QTest::newRow("allowance a cent above, return") << back << F([](SaleDoc& d) { d.yhMoney = Fixed::fromString("215.00"); })
                                                        << "优惠额(215.00)大于本单金额(214.99),请重新输入" << "yhMoney" << -1;
        // Exactly 214.99 off 214.99 passes, while 215.00 in the row above does not, so the limit
        // itself is allowed.
        QTest::newRow("allowance the whole amount") << note << F([](SaleDoc& d) { d.yhMoney = Fixed::fromString("214.99"); })
                                                    << "" << "" << -1;
        // The document still carries its allowance of 4.99 with goods worth 0, and must pass:
        // without lines the allowance is not held against the amount.
        QTest::newRow("no lines") << note << F([](SaleDoc& d) { d.lines.clear(); d.flNo = "E1"; d.flName = "李四"; })
                                  << "" << "" << -1;
    }
    void checks()
    {
        QFETCH(SaleKind, kind);
        QFETCH(Change, change);
        QFETCH(QString, message);
        QFETCH(QString, field);
        QFETCH(int, row);
        SaleDoc d = doc();
        change(d);
        const auto p = sales::checkSale(kind, d);
        QCOMPARE(p ? p->message : QString(), message);
        // An accepted document is saved for real, to show that the save agrees with the check. The
        // return is needed, as the lines below read p, which is empty in this case.
        if (!p) {
            QVERIFY(!saved(kind, d).isEmpty());
            return;
        }
        QCOMPARE(p->field, field);
        QCOMPARE(p->row, row);
        // The save must refuse by itself with the same message, even when the caller skipped
        // checkSale, and must leave no head behind.
        QCOMPARE(sales::saveSale(kind, d).message, message);
        QCOMPARE(db::scalar("select count(*) from " + sales::saleHeadTable(kind)).toInt(), 0);
    }

    // Lines whose price is below rate × cost of a base unit, strictly, in one question.
    void belowCost()
    {
        SaleDoc d = doc();
        QCOMPARE(sales::belowCostQuestion(d), QString());
        d.lines[0].setPrice(Fixed::fromString("7.3332"));
        d.lines[1].setPrice(Fixed::fromString("175.9992"));     // 24 × 7.3333 is 175.9992: not below
        // An empty last line, as a grid may hold, must neither appear in the question nor disturb
        // it.
        d.lines << GoodsLine{};
        QCOMPARE(sales::belowCostQuestion(d), QString("下面的物品 销售价 小于 成本价,是否允许通过?\r\n 第1行 G1 可乐\r\n"));
        d.lines[1].setPrice(Fixed::fromString("175.9991"));
        QCOMPARE(sales::belowCostQuestion(d),
                 QString("下面的物品 销售价 小于 成本价,是否允许通过?\r\n 第1行 G1 可乐\r\n 第2行 G1 可乐\r\n"));
    }

    // A saved note: numbered in the notes' series, held and untallied, its totals from the
    // lines rounded once each, its lines with their cost; an edit updates it in place.
    void saveAndEdit()
    {
        // saveSale writes the new number back into d, so the second save below finds the document
        // and edits it instead of adding another.
        SaleDoc d = doc();
        QVERIFY(sales::saveSale(SaleKind::DeliveryNote, d).ok());
        QVERIFY(d.lsh.startsWith("Xc"));
        // hjsl adds the quantities as entered, 1.5 + 1 = 2.50, whatever their units; the 25.5 base
        // pieces matter to the stock, not to this total.
        QCOMPARE(head(SaleKind::DeliveryNote, d.lsh,
                      "mark, flag, tflag, isprint, state, tmark, hjsl, hjje, hjlsje, fkMoney, yhMoney, custno, payment, "
                      "delivery, man, remarks"),
                 QString("0.00|0.00|0.00|0.00|0.00|0.00|2.50|214.99|214.99|30.00|4.99|M1|现金|纸箱|Admin|送到后门"));
        QCOMPARE(qrtest::rowsText("select Unit, hsl, price, num, hsnum, almoney, cbprice from mat_xchudt order by ord"),
                 QStringList({"个|1.00|9.99|1.50|1.50|14.99|7.33", "箱|24.00|200.00|1.00|24.00|200.00|7.33"}));
        // The text above shows the cost as 7.33 because rowsText gives two decimals; reading it
        // back through loadSale shows that all four are stored.
        QCOMPARE(sales::loadSale(SaleKind::DeliveryNote, d.lsh)->lines[0].cbprice, Fixed::fromString("7.3333"));

        // The ord must be noted before removeLast drops the line that holds it; the save then
        // deletes that row, and one line is left in the table.
        d.removedOrds = {d.lines[1].ord};
        d.lines.removeLast();
        d.lines[0].setNum(Fixed(2));
        d.hh = "团购";
        QVERIFY(sales::saveSale(SaleKind::DeliveryNote, d).ok());
        // 2 × 9.99 is 19.98: the totals are worked out afresh from the remaining line.
        QCOMPARE(head(SaleKind::DeliveryNote, d.lsh, "hjsl, hjje, hh"), QString("2.00|19.98|团购"));
        QCOMPARE(db::scalar("select count(*) from mat_xchudt").toInt(), 1);
        QCOMPARE(db::scalar("select count(*) from T_Operlog where Oper = '修改' and lsh = :l", {{"l", d.lsh}}).toInt(), 1);
        const auto back = sales::loadSale(SaleKind::DeliveryNote, d.lsh);
        QCOMPARE(back->hh, QString("团购"));
        QCOMPARE(back->fkMoney, Fixed(30));
        QCOMPARE(back->lines.size(), 1);
    }

    // One short line refuses the whole note: nothing moves and it stays held.
    void shortageRefusesWholeNote()
    {
        // The two G1 lines need 25.5 of 100 and would go through alone; G2 asks for 2 where 1 is
        // kept. G1 still at 100 afterwards shows that no line was booked ahead of the refusal.
        SaleDoc d = doc();
        d.lines << line("G2", "2");
        const QString lsh = saved(SaleKind::DeliveryNote, d);
        const goodsdoc::Result r = sales::auditSale(SaleKind::DeliveryNote, lsh);
        QCOMPARE(r.outcome, goodsdoc::Outcome::StockShort);
        QCOMPARE(r.message, QString("库存不足,该单据审核失败"));
        QCOMPARE(stock("G1"), Fixed(100));
        QCOMPARE(stock("G2"), Fixed(1));
        QCOMPARE(head(SaleKind::DeliveryNote, lsh, "flag, checkman"), QString("0.00|"));
    }

    // Audit, tally once, un-audit, and again: the stock and the ledger row each time, the tally
    // refused before the audit and a second time; the return the same with the opposite signs.
    void tallyLifeCycle_data() { kinds_data(); }
    void tallyLifeCycle()
    {
        QFETCH(SaleKind, kind);
        const bool note = kind == SaleKind::DeliveryNote;
        const QString lsh = saved(kind);
        QCOMPARE(sales::tallySale(kind, lsh).message, QString("该单据未审核,不能记账"));
        // A refusal leaves nothing open that would hide what another program commits.
        QVERIFY(qrtest::othersCommitIsSeen());
        QCOMPARE(sales::tallySale(kind, "nosuch").message, QString("该单据不存在,不能记账"));
        QVERIFY(sales::auditSale(kind, lsh).ok());
        // The sample's 25.5 base pieces leave the stock with a note, 100 to 74.5, and come in with
        // a return, 100 to 125.5.
        QCOMPARE(stock(), note ? Fixed::fromString("74.5") : Fixed::fromString("125.5"));
        QCOMPARE(ledger(), QStringList());

        // Each round starts with the document audited and not tallied: the audit above prepares
        // the first, the one at the end of the loop the next. The second round shows that an
        // un-audit leaves nothing behind that would block a new tally or double its row.
        for (int round = 0; round < 2; ++round) {
            const goodsdoc::Result r = sales::tallySale(kind, lsh);
            QVERIFY2(r.ok(), qPrintable(r.message));
            QCOMPARE(head(kind, lsh, "flag, tflag"), QString("1.00|1.00"));
            // The day is taken from the database server's clock, which may differ from that of the
            // machine running the test.
            const QString day = db::dateText(db::serverNow().date());
            const QString money = note ? "30.00|4.99|214.99" : "-30.00|-4.99|-214.99";
            QCOMPARE(ledger(), QStringList({lsh + "|" + lsh + "|M1|王五|" + money + "|0.00|0.00|2026-01-15|Admin|" + day
                                            + "|Admin|" + day + "|送到后门|1.00|" + (note ? "1.00" : "2.00") + "|0.00"}));
            QCOMPARE(sales::tallySale(kind, lsh).message, QString("该单据已经记账,不能再次记账"));
            QVERIFY(qrtest::othersCommitIsSeen());
            QCOMPARE(ledger().size(), 1);

            // The un-audit is called straight on a tallied document; in one step it clears both
            // flags and the checker, removes the ledger row and brings the stock back to 100.
            QVERIFY(sales::unAuditSale(kind, lsh).ok());
            QCOMPARE(head(kind, lsh, "flag, tflag, checkman"), QString("0.00|0.00|"));
            QCOMPARE(ledger(), QStringList());
            QCOMPARE(stock(), Fixed(100));
            QVERIFY(sales::auditSale(kind, lsh).ok());
        }
        // The last round ends with a fresh audit, so the document is audited but not tallied here,
        // and the audit alone must be enough to refuse the deletion.
        QCOMPARE(sales::deleteSale(kind, lsh).message, QString("该单据已经审核,不能删除"));
    }

    // The notes keep to their mark in the bill tables: a retail bill is none of theirs.
    void retailBillsAreNotNotes()
    {
        // Mark '3' is all that sets this bill apart from a delivery note, whose mark is '0' in the
        // same table.
        db::execute("insert into mat_xchumt(lsh, orderdate, storeno, storename, custno, custname, flag, tflag, mark) "
                    "values('XS1', '2026-01-15', '01', '总仓', 'M1', '王五', '0', '0', '3')");
        db::execute("insert into mat_xchudt(lsh, Matno, Matname, zUnit, Unit, hsl, price, num, hsnum) "
                    "values('XS1', 'G1', '可乐', '个', '个', 1, 9.99, 1, 1)");
        QCOMPARE(sales::auditSale(SaleKind::DeliveryNote, "XS1").message, QString("该单据不存在,不能审核"));
        QCOMPARE(sales::deleteSale(SaleKind::DeliveryNote, "XS1").message, QString("该单据不存在,不能删除"));
        QVERIFY(!sales::loadSale(SaleKind::DeliveryNote, "XS1"));
        // The flag is set by hand so that the next two refusals can only come from the mark;
        // otherwise an unaudited bill would be refused for that reason.
        db::execute("update mat_xchumt set flag = '1' where lsh = 'XS1'");
        QCOMPARE(sales::tallySale(SaleKind::DeliveryNote, "XS1").message, QString("该单据不存在,不能记账"));
        QCOMPARE(sales::unAuditSale(SaleKind::DeliveryNote, "XS1").message, QString("该单据不存在,不能反审核"));
        // 0 means that nothing was counted, and isprint stays 0 in the row read next; for a real
        // note the call returns the new count, 1 and then 2.
        QCOMPARE(sales::countPrint(SaleKind::DeliveryNote, "XS1"), 0);
        QCOMPARE(qrtest::rowsText("select flag, tflag, isprint from mat_xchumt"), QStringList({"1.00|0.00|0.00"}));
        QCOMPARE(stock(), Fixed(100));
        QCOMPARE(ledger(), QStringList());

        const QString lsh = saved(SaleKind::DeliveryNote);
        QCOMPARE(sales::countPrint(SaleKind::DeliveryNote, lsh), 1);
        QCOMPARE(sales::countPrint(SaleKind::DeliveryNote, lsh), 2);
    }

    // What a customer owes after a tallied note, a tallied return and a retail card bill is the
    // ledger's sum: sale − received − allowance, the return's negated; held, advance and
    // deposit rows count for nothing, and an un-audit takes its row back out.
    void receivablesBalance()
    {
        const QString note = saved(SaleKind::DeliveryNote);
        QVERIFY(sales::auditSale(SaleKind::DeliveryNote, note).ok());
        QCOMPARE(sales::customerBalance("M1"), Fixed());   // the audit books nothing
        QVERIFY(sales::tallySale(SaleKind::DeliveryNote, note).ok());

        // 2 × 9.99 is 19.98, less 5 handed back, so this return lowers the debt by 14.98.
        SaleDoc r = doc();
        r.lines = {line("G1", "2")};
        r.fkMoney = Fixed(5);
        r.yhMoney = Fixed();
        const QString back = saved(SaleKind::MemberReturn, r);
        QVERIFY(sales::auditSale(SaleKind::MemberReturn, back).ok());
        QVERIFY(sales::tallySale(SaleKind::MemberReturn, back).ok());

        // This bill adds 3.99 − 1 = 2.99 to the balance through saveBill and auditBill alone;
        // unlike the notes it needs no call to tally it.
        pos::Bill b{.orderdate = QDate(2026, 1, 16), .storeNo = "01", .storeName = "总仓", .custNo = "M1",
                    .custName = "王五", .man = "Admin", .manName = "销售员"};
        b.lines = {pos::BillLine{.matno = "G1", .matname = "可乐", .zunit = "个", .unit = "个",
                                 .price = Fixed::fromString("3.99"), .num = Fixed(1), .cbprice = Fixed(7)}};
        b.fkMoney = Fixed(1);
        b.tenders = pos::Tenders{.cash = Fixed::fromString("3.99")};
        b.settlement = pos::Settlement{.paid = Fixed::fromString("3.99")};
        QVERIFY(pos::saveBill(b, "Pos零售").ok());
        QVERIFY(pos::auditBill(b.lsh).ok());

        // Each of these rows would lower the balance by 1000 if it counted. The one with stype 0
        // is kept out by its flag 0, the other two by their stype although their flag is 1.
        for (const QString stype : {"0", "1", "2"})
            db::execute("insert into cust_imoney(lsh, cust_no, orderdate, inmoney, flag, mark, stype) "
                        "values(:l, 'M1', '2026-01-01', 1000, :f, '0', :s)",
                        {{"l", "SK" + stype}, {"f", stype == "0" ? "0" : "1"}, {"s", stype}});

        // 214.99 − 30 − 4.99, then − (19.98 − 5), then + 3.99 − 1
        const Fixed owed = Fixed::fromString("168.01");
        // The steps are 180.00 for the note, 165.02 after the return and 168.01 with the retail
        // bill.
        QCOMPARE(sales::customerBalance("M1"), owed);
        // The same sum is taken straight from the table, so the balance is held against the ledger
        // rows and not just against a figure worked out by hand.
        QCOMPARE(sales::customerBalance("M1"),
                 num("select sum(salemoney + fymoney - yhmoney - inmoney) from cust_imoney where cust_no = 'M1' "
                     "and flag = '1' and stype not in ('1', '2')"));
        // The bill's day is read back from the table, not assumed to be the one set above. With a
        // cut-off on the day before it, the bill drops out; if it is dated the 16th, the cut-off
        // is the 15th and the notes of that day still count, giving 165.02.
        const QDate billDay = db::toDate(db::scalar("select orderdate from mat_xchumt where lsh = :l", {{"l", b.lsh}}));
        QCOMPARE(sales::customerBalance("M1", billDay.addDays(-1)), billDay > QDate(2026, 1, 15) ? Fixed::fromString("165.02") : Fixed());
        // A customer without ledger rows owes zero; the empty sum must not turn into an error.
        QCOMPARE(sales::customerBalance("S01"), Fixed());

        QVERIFY(sales::unAuditSale(SaleKind::MemberReturn, back).ok());
        // Taking back the return raises the debt by its 14.98 to 182.99; taking back the note then
        // removes 180.00 and leaves the retail bill's 2.99.
        QCOMPARE(sales::customerBalance("M1"), owed + Fixed::fromString("14.98"));
        QVERIFY(sales::unAuditSale(SaleKind::DeliveryNote, note).ok());
        QCOMPARE(sales::customerBalance("M1"), Fixed::fromString("2.99"));
    }

    // The header's look-ups: an employee in service with his department, the two method lists.
    void headerLookups()
    {
        db::execute("insert into baseDept(Dept_no, Dept_Name) values('D1','销售部')");
        // E2 differs from E1 in static '1' and must not be found; E3 has no department and must
        // still be found, with an empty department name, so a missing department may not drop the
        // employee.
        db::execute("insert into BaseEmployee(Emp_code, Emp_name, Dept_no, static) values"
                    "('E1','李四','D1','0'),('E2','赵六','D1','1'),('E3','钱七',NULL,'0')");
        // The rows go in with code 2 first, so the expected list shows that the methods are
        // ordered by code and not by insertion.
        db::execute("insert into BasePayMent(codeno, codename) values('2','转账'),('1','现金')");
        // Blanks around the code and its case are ignored: " e1 " finds E1.
        const auto e1 = sales::employeeOf(" e1 ");
        QVERIFY(e1);
        QCOMPARE(e1->name, QString("李四"));
        QCOMPARE(e1->deptNo, QString("D1"));
        QCOMPARE(e1->deptName, QString("销售部"));
        QVERIFY(!sales::employeeOf("E2"));
        QVERIFY(!sales::employeeOf(""));
        QCOMPARE(sales::employeeOf("E3")->deptName, QString());
        QCOMPARE(sales::paymentMethods(), QStringList({"现金", "转账"}));
        QCOMPARE(sales::deliveryMethods(), QStringList());
    }

    // Two desks tally one note at once: one books it, the other is refused; a tally racing the
    // un-audit leaves either both undone or neither half done.
    void twoDesksTally()
    {
        if (!qrtest::onPostgres()) QSKIP("concurrent connections: PostgreSQL round");
        for (int round = 0; round < 4; ++round) {
            const QString lsh = saved(SaleKind::DeliveryNote);
            QVERIFY(sales::auditSale(SaleKind::DeliveryNote, lsh).ok());
            // The desks run at the same time and share these counters, hence atomics; a plain int
            // could lose a count.
            std::atomic<int> done{0}, refused{0}, errors{0};
            // Rounds 0 and 2 let both desks tally, rounds 1 and 3 set a tally against an un-audit.
            const bool race = round % 2 == 1;
            const int unconnected = qrtest::runDesks(2, [&](int desk, QSqlDatabase& c) {
                try {
                    // Both calls take the desk's own connection c; on one shared connection the
                    // two would not contend for the note as two programs do.
                    const goodsdoc::Result r = race && desk == 1
                                                   ? sales::unAuditSale(SaleKind::DeliveryNote, c, lsh)
                                                   : sales::tallySale(SaleKind::DeliveryNote, c, lsh);
                    ++(r.ok() ? done : refused);
                } catch (const db::DbError&) {
                    // A database error is counted apart from a refusal, because the desk that
                    // loses must get an ordinary refusal and not a failed statement.
                    ++errors;
                }
            });
            QCOMPARE(unconnected, 0);
            QCOMPARE(errors.load(), 0);
            const int rows = db::scalar("select count(*) from cust_imoney where Ys_lsh = :l", {{"l", lsh}}).toInt();
            if (!race) {
                QCOMPARE(done.load(), 1);
                QCOMPARE(refused.load(), 1);
                QCOMPARE(rows, 1);
                QCOMPARE(head(SaleKind::DeliveryNote, lsh, "flag, tflag"), QString("1.00|1.00"));
            } else {
                // The un-audit always goes through; the tally only when it came first, and then the
                // un-audit took it back.
                QCOMPARE(rows, 0);
                QCOMPARE(head(SaleKind::DeliveryNote, lsh, "flag, tflag"), QString("0.00|0.00"));
            }
            // After a tally round the note is still audited, and this must succeed to return its
            // 25.5 pieces. After a race it is already un-audited and a refusal is fine, which is
            // what the race term allows.
            QVERIFY(sales::unAuditSale(SaleKind::DeliveryNote, lsh).ok() || race);
        }
        // Over four audits and their un-audits not a piece may be lost or returned twice.
        QCOMPARE(stock(), Fixed(100));
    }
};

QR_TEST_MAIN(TestSaleDocs)
#include "tst_saledocs.moc"
