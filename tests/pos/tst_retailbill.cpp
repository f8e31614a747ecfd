#include "../common/TestHarness.h"
#include "../common/Shop.h"
#include "core/CardPassword.h"
#include "core/Session.h"
#include "pos/RetailBill.h"
#include <QSqlRecord>
#include <QThread>
#include <atomic>
#include <thread>

Q_DECLARE_METATYPE(pos::Tenders)

// The retail bill of the cash desk: line arithmetic, check, save, audit, un-audit and delete,
// and what they leave in stock, the member card and the two ledgers.
namespace {

const QString kForm = QStringLiteral("Pos零售");

// Site S01 with warehouse 01. Goods G1 (个, and 箱 of 12) with 100 in stock at cost 2, G2 with
// 5. Cards: V1 issued with 200.00 and 50 points, V2 lost, P1 issued with password 123.
// On-account customer K1. Warehouse 01 closed up to the end of January.
void seed()
{
    qrtest::Shop()
        .site({.code = "S01", .name = "一店", .storeNo = "01"})
        .store("01", "总仓")
        .goods({.matno = "G1", .name = "可乐", .unit = "个",
                .units = {{.unit = "个", .barcode = "6901", .xsprice = Fixed(3)},
                          {.unit = "箱", .hsl = Fixed(12), .barcode = "6902", .xsprice = Fixed(33), .mark = "1"}}})
        .goods({.matno = "G2", .name = "雪碧", .unit = "个", .units = {{.unit = "个", .barcode = "6903", .xsprice = Fixed(4)}}})
        .stock({.store = "01", .matno = "G1", .num = Fixed(100), .price = Fixed(2), .amount = Fixed(200)})
        .stock({.store = "01", .matno = "G2", .num = Fixed(5), .price = Fixed(3), .amount = Fixed(15)})
        .card({.cardId = "V1", .cdNo = "101", .cdName = "张三", .balance = Fixed(200), .points = Fixed(50), .site = "S01"})
        .card({.cardId = "V2", .status = "3", .cdNo = "102", .cdName = "李四", .balance = Fixed(200), .points = Fixed(50),
               .site = "S01"})
        .card({.cardId = "P1", .cdNo = "103", .balance = Fixed(10), .storedPwd = core::cardpwd::store("123")})
        .onAccountCustomer("K1", "挂账客户甲")
        .closedMonth("01", QDate(2026, 1, 31));
    core::setOperator(TCurrUser{.Emp_Code = "E1", .Emp_Name = "收银员"});
}

pos::BillLine line(const QString& matno, const QString& unit, Fixed hsl, Fixed price, Fixed num)
{
    return pos::BillLine{.matno = matno, .matname = matno == "G1" ? "可乐" : "雪碧", .zunit = "个", .unit = unit,
                         .hsl = hsl, .price = price, .num = num, .cbprice = Fixed(2)};
}

// A bill of site S01 from warehouse 01: one 箱 and 3 个 of G1 (33 + 9 = 42.00).
pos::Bill cashBill()
{
    pos::Bill b{.orderdate = QDate(2026, 1, 15), .storeNo = "01", .storeName = "总仓", .custNo = "S01",
                .custName = "一店", .man = "E1", .manName = "收银员"};
    b.lines = {line("G1", "箱", Fixed(12), Fixed(33), Fixed(1)), line("G1", "个", Fixed(1), Fixed(3), Fixed(3))};
    b.tenders.cash = Fixed(42);
    b.fkMoney = Fixed(42);
    return b;
}

// The cash bill paid 30.00 from card V1 (earning 4 points, returning 2 for 1.00) and 11.00 on
// account of K1.
pos::Bill cardBill()
{
    pos::Bill b = cashBill();
    b.cardId = "V1";
    b.cdNo = "101";
    b.cdName = "张三";
    b.tenders = pos::Tenders{.cash = Fixed(0), .storedValue = Fixed(30), .pointsMoney = Fixed(1),
                             .pointsReturned = Fixed(2), .onAccount = Fixed(11)};
    b.xfjf = Fixed(4);
    b.gzNo = "K1";
    b.gzName = "挂账客户甲";
    return b;
}

Fixed num(const QString& sql, const db::Params& p = {}) { return Fixed::fromVariant(db::scalar(sql, p)); }

// Everything an audit may move, as text: stock, cards, both ledgers, the bill headers.
QStringList snapshot()
{
    QStringList out;
    auto rows = [&](const QString& sql) {
        for (const QSqlRecord& r : db::records(sql)) {
            QStringList cells;
            for (int i = 0; i < r.count(); ++i) {
                const QVariant v = r.value(i);
                bool isNum = false;
                v.toString().toDouble(&isNum);
                cells << (isNum ? Fixed::fromVariant(v).toString(2) : db::text(v));
            }
            out << cells.join('|');
        }
    };
    rows("select storeno, matno, num, price, alMoney from mat_kc order by storeno, matno");
    rows("select card_id, Cardvalue, ReturnJF, TotalJF, SJjf, static from Vip_Cardinfo order by card_id");
    rows("select lsh, Ys_lsh, cust_no, inmoney, yhmoney, salemoney, flag, mark from cust_imoney order by lsh");
    rows("select lsh, Ys_lsh, cust_no, salemoney, flag, mark from cust_imoney_Gz order by lsh");
    rows("select lsh, flag, tflag, checkman from mat_xchumt order by lsh");
    return out;
}

int count(const QString& table) { return db::scalar("select count(*) from " + table).toInt(); }

}

class TestRetailBill : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        const QString why = qrtest::freshDatabaseWith(seed);
        QVERIFY2(why.isEmpty(), qPrintable(why));
    }

    // ---- arithmetic ----

    void lineAmount_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("amount");
        QTest::newRow("whole") << "12.5" << "100" << "3" << "37.50";
        QTest::newRow("discount below the cent") << "9.99" << "90" << "3" << "26.97";
        QTest::newRow("half a cent rounds up") << "0.125" << "100" << "1" << "0.13";
        QTest::newRow("half a cent after discount") << "1.05" << "50" << "1" << "0.53";
        QTest::newRow("three factors") << "3.33" << "95" << "1.5" << "4.75";
        // 0.00495: rounding to four places first would carry it over the half cent.
        QTest::newRow("no rounding before the cent") << "0.0495" << "100" << "0.1" << "0.00";
        QTest::newRow("return line, away from zero") << "0.125" << "100" << "-1" << "-0.13";
        QTest::newRow("rounded once") << "1.0055" << "90" << "1" << "0.90";
        QTest::newRow("zero quantity") << "5" << "100" << "0" << "0.00";
        QTest::newRow("zero discount") << "5" << "0" << "3" << "0.00";
    }
    void lineAmount()
    {
        QFETCH(QString, price);
        QFETCH(QString, discount);
        QFETCH(QString, qty);
        QFETCH(QString, amount);
        const Fixed a = pos::lineAmount(Fixed::fromString(price), Fixed::fromString(qty), Fixed::fromString(discount));
        QCOMPARE(a.toString(2), amount);
        QCOMPARE(a, a.rounded(2));
    }

    void priceFromTypedAmount()
    {
        QCOMPARE(pos::priceForAmount(Fixed(25), Fixed(2), Fixed(100)), std::optional<Fixed>(Fixed::fromString("12.5")));
        QCOMPARE(pos::priceForAmount(Fixed(18), Fixed(2), Fixed(90)), std::optional<Fixed>(Fixed(10)));
        QVERIFY(!pos::priceForAmount(Fixed(18), Fixed(0), Fixed(90)));
        QVERIFY(!pos::priceForAmount(Fixed(18), Fixed(2), Fixed(0)));
    }

    // SdfsFlag "0": one line per goods and unit; otherwise a line per scan.
    void scansFollowTheOneLineSwitch_data()
    {
        QTest::addColumn<QString>("sdfs");
        QTest::addColumn<QStringList>("scans");     // goods/unit
        QTest::addColumn<QStringList>("lines");     // goods/unit qty
        QTest::newRow("one line per goods") << "0" << QStringList{"G1/个", "g1/个", "G1/个"} << QStringList{"G1/个 3"};
        QTest::newRow("a line per scan") << "1" << QStringList{"G1/个", "G1/个", "G1/个"}
                                         << QStringList{"G1/个 1", "G1/个 1", "G1/个 1"};
        QTest::newRow("other unit, other line") << "0" << QStringList{"G1/个", "G1/箱", "G1/个"}
                                                << QStringList{"G1/个 2", "G1/箱 1"};
    }
    void scansFollowTheOneLineSwitch()
    {
        QFETCH(QString, sdfs);
        QFETCH(QStringList, scans);
        QFETCH(QStringList, lines);
        QList<pos::BillLine> bill;
        for (const QString& s : scans) {
            const QStringList p = s.split('/');
            pos::addScan(bill, line(p[0], p[1], Fixed(1), Fixed(3), Fixed(0)), sdfs);
        }
        QStringList got;
        for (const pos::BillLine& l : bill) got << l.matno.toUpper() + '/' + l.unit + ' ' + l.num.format("0");
        QCOMPARE(got, lines);
    }

    // Totals add the stored line amounts; the list amount is price × quantity; rows without
    // goods or name count for nothing.
    void totalsAddStoredAmounts()
    {
        QList<pos::BillLine> lines{line("G1", "个", Fixed(1), Fixed::fromString("0.125"), Fixed(1)),
                                   line("G1", "个", Fixed(1), Fixed::fromString("0.125"), Fixed(1)),
                                   line("G2", "个", Fixed(1), Fixed(10), Fixed(2))};
        lines[2].discount = Fixed(90);
        lines << pos::BillLine{.matno = "G3", .num = Fixed(5)};
        const pos::Totals t = pos::totals(lines);
        QCOMPARE(t.amount.toString(2), QString("18.26"));   // 0.13 + 0.13 + 18.00, not 18.25
        QCOMPARE(t.gross.toString(2), QString("20.26"));
        QCOMPARE(t.qty, Fixed(4));
    }

    // ---- check ----

    void checkFindsTheFirstProblem_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("row");
        QTest::newRow("fine") << 0 << QString() << QString() << -1;
        QTest::newRow("no warehouse") << 1 << "仓库不能为空,请输入数据" << "storeno" << -1;
        QTest::newRow("no site") << 2 << "会员不能为空,请输入数据" << "custno" << -1;
        QTest::newRow("follow-up code without name") << 3 << "跟单人为空或不存在,请输入数据" << "flno" << -1;
        QTest::newRow("deliverer code without name") << 4 << "送货人为空或不存在,请输入数据" << "llno" << -1;
        QTest::newRow("no date") << 5 << "销售日期不能为空,请输入数据" << "orderdate" << -1;
        QTest::newRow("line without name, quantity 0") << 6 << "第2行与品名为空,不能保存!" << "matname" << 1;
        QTest::newRow("line without unit") << 7 << "第2行与单位为空,不能保存!" << "unit" << 1;
        QTest::newRow("line with rate 0") << 8 << "第2行与换算率不能为0或空,不能保存!" << "hsl" << 1;
        QTest::newRow("row without goods is skipped") << 9 << QString() << QString() << -1;
        QTest::newRow("negative tender") << 10 << "金额不能为负数,无法结算！" << "tenders" << -1;
        QTest::newRow("warehouse before the lines") << 11 << "仓库不能为空,请输入数据" << "storeno" << -1;
    }
    void checkFindsTheFirstProblem()
    {
        QFETCH(int, fault);
        QFETCH(QString, message);
        QFETCH(QString, field);
        QFETCH(int, row);
        pos::Bill b = cashBill();
        switch (fault) {
        case 1: b.storeName.clear(); break;
        case 2: b.custName.clear(); break;
        case 3: b.flNo = "E9"; break;
        case 4: b.llNo = "E9"; break;
        case 5: b.orderdate = {}; break;
        case 6: b.lines[1].matname.clear(); b.lines[1].num = Fixed(0); break;
        case 7: b.lines[1].unit.clear(); break;
        case 8: b.lines[1].hsl = Fixed(0); break;
        case 9: b.lines << pos::BillLine{.matname = "", .hsl = Fixed(0)}; break;
        case 10: b.tenders.online = Fixed(-1); break;
        case 11: b.storeName.clear(); b.lines[0].matname.clear(); break;
        }
        const auto p = pos::checkBill(b);
        QCOMPARE(p ? p->message : QString(), message);
        QCOMPARE(p ? p->field : QString(), field);
        QCOMPARE(p ? p->row : -1, row);
    }

    // ---- tenders ----

    void tendersAreCheckedAgain_data()
    {
        QTest::addColumn<pos::Tenders>("tenders");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("change");
        QTest::newRow("cash with change") << pos::Tenders{.cash = Fixed(50)} << QString() << "8.00";
        QTest::newRow("card and cash exact") << pos::Tenders{.cash = Fixed(12), .storedValue = Fixed(30)} << QString() << "0.00";
        QTest::newRow("bank and online") << pos::Tenders{.bankCard = Fixed(40), .online = Fixed(2)} << QString() << "0.00";
        QTest::newRow("short") << pos::Tenders{.cash = Fixed(41)} << " 金额不足 (找回金额小于零) 无法结算！" << "";
        QTest::newRow("change beyond the cash") << pos::Tenders{.cash = Fixed(1), .bankCard = Fixed(45)}
                                                << "找回金额大于现金金额 无法结算！" << "";
        QTest::newRow("card beyond its balance") << pos::Tenders{.cash = Fixed(0), .storedValue = Fixed(60)}
                                                 << "会员卡扣额大于卡余额(50),无法结算！" << "";
        QTest::newRow("points beyond the balance") << pos::Tenders{.cash = Fixed(42), .pointsReturned = Fixed(31)}
                                                   << "返还积分超出原有积分(30)，请重输" << "";
        QTest::newRow("negative cash") << pos::Tenders{.cash = Fixed(-8), .bankCard = Fixed(50)}
                                       << "金额不能为负数,无法结算！" << "";
        QTest::newRow("negative stored value") << pos::Tenders{.cash = Fixed(50), .storedValue = Fixed(-8)}
                                               << "金额不能为负数,无法结算！" << "";
    }
    void tendersAreCheckedAgain()
    {
        QFETCH(pos::Tenders, tenders);
        QFETCH(QString, message);
        QFETCH(QString, change);
        const pos::TenderCheck c = pos::checkTenders(tenders, Fixed(42), pos::CardFunds{.balance = Fixed(50), .points = Fixed(30)});
        QCOMPARE(c.message, message);
        if (c.ok()) {
            QCOMPARE(c.settlement.change.toString(2), change);
            QCOMPARE(c.settlement.paid + tenders.nonCash(), Fixed(42));
        }
    }

    // Without a card nothing may be taken from one.
    void noCardNoStoredValue()
    {
        QVERIFY(!pos::checkTenders(pos::Tenders{.storedValue = Fixed(42)}, Fixed(42), std::nullopt).ok());
    }

    void cardPassword()
    {
        QVERIFY(pos::cardPasswordAccepted("P1", QString("123")));
        QVERIFY(!pos::cardPasswordAccepted("P1", QString("124")));
        QVERIFY(!pos::cardPasswordAccepted("P1", std::nullopt));   // prompt cancelled
        QVERIFY(pos::cardPasswordAccepted("V1", QString()));       // no password asked
        QVERIFY(!pos::cardPasswordAccepted("NOPE", QString()));
    }

    // ---- save ----

    // The first save numbers and inserts the bill; saving again updates it: one header, the
    // lines as they stand now, one "修改" log row, the card kept, the maker columns as inserted.
    void saveThenSaveAgainKeepsOneBill()
    {
        pos::Bill b = cardBill();
        b.renCi = 0;
        QVERIFY(pos::saveBill(b, kForm).ok());
        QVERIFY(!b.lsh.isEmpty());
        QVERIFY(b.lines[0].ord > 0 && b.lines[1].ord > 0);
        QCOMPARE(count("T_Operlog"), 0);
        const QSqlRecord h = db::records("select mark, flag, hjje, hjlsje, hjsl, RenCi, Card_id, man, cardM, gzM, zdiscount "
                                         "from mat_xchumt where lsh = :l", {{"l", b.lsh}}).value(0);
        QCOMPARE(h.value("mark").toString(), QString("3"));
        QCOMPARE(h.value("flag").toString(), QString("0"));
        QCOMPARE(Fixed::fromVariant(h.value("hjje")), Fixed(42));
        QCOMPARE(Fixed::fromVariant(h.value("hjsl")), Fixed(4));
        QCOMPARE(h.value("RenCi").toInt(), 1);
        QCOMPARE(Fixed::fromVariant(h.value("cardM")), Fixed(30));
        QCOMPARE(Fixed::fromVariant(h.value("zdiscount")), Fixed(100));
        QCOMPARE(num("select hsnum from mat_xchudt where ord = :o", {{"o", b.lines[0].ord}}), Fixed(12));

        const QString first = b.lsh;
        b.removedOrds << b.lines[1].ord;
        b.lines.removeAt(1);
        b.lines << line("G2", "个", Fixed(1), Fixed(4), Fixed(2));
        b.man = "E2";   // the maker is the first one's
        QVERIFY(pos::saveBill(b, kForm).ok());
        QCOMPARE(b.lsh, first);
        QCOMPARE(count("mat_xchumt"), 1);
        QCOMPARE(db::scalar("select count(*) from mat_xchudt where lsh = :l", {{"l", first}}).toInt(), 2);
        QCOMPARE(num("select hjje from mat_xchumt"), Fixed(41));
        QCOMPARE(db::scalar("select Card_id from mat_xchumt").toString(), QString("V1"));
        QCOMPARE(db::scalar("select man from mat_xchumt").toString(), QString("E1"));
        QCOMPARE(db::scalar("select count(*) from T_Operlog where Oper = '修改' and lsh = :l", {{"l", first}}).toInt(), 1);

        // A line whose goods were cleared goes at the next save.
        b.lines[1].matno.clear();
        QVERIFY(pos::saveBill(b, kForm).ok());
        QCOMPARE(count("mat_xchudt"), 1);
        QCOMPARE(b.lines.size(), 1);
    }

    // Nothing is written for a bill the check refuses, or one that was audited meanwhile.
    void saveRefusals()
    {
        pos::Bill bad = cashBill();
        bad.storeName.clear();
        QCOMPARE(pos::saveBill(bad, kForm).message, QString("仓库不能为空,请输入数据"));
        QVERIFY(bad.lsh.isEmpty());
        QCOMPARE(count("mat_xchumt"), 0);

        pos::Bill b = cashBill();
        QVERIFY(pos::saveBill(b, kForm).ok());
        QVERIFY(pos::auditBill(b.lsh).ok());
        b.lines[0].num = Fixed(5);
        QCOMPARE(pos::saveBill(b, kForm).message, QString("该单据已经审核,不能保存"));
        QCOMPARE(num("select hjje from mat_xchumt"), Fixed(42));

        pos::Bill gone = cashBill();
        gone.lsh = "NOPE";
        QCOMPARE(pos::saveBill(gone, kForm).message, QString("该单据不存在,不能保存"));
    }

    // ---- audit ----

    // Audit, un-audit and audit again leave stock, card and ledgers as one audit does; the
    // un-audit alone gives back what was there before.
    void auditUnauditAuditIsOneAudit()
    {
        pos::Bill b = cardBill();
        QVERIFY(pos::saveBill(b, kForm).ok());
        const QStringList before = snapshot();
        QVERIFY(pos::auditBill(b.lsh).ok());
        const QStringList once = snapshot();

        QCOMPARE(num("select num from mat_kc where matno = 'G1'"), Fixed(85));
        QCOMPARE(num("select Cardvalue from Vip_Cardinfo where card_id = 'V1'"), Fixed(170));
        QCOMPARE(num("select SJjf from Vip_Cardinfo where card_id = 'V1'"), Fixed(52));
        QCOMPARE(num("select TotalJF from Vip_Cardinfo where card_id = 'V1'"), Fixed(4));
        QCOMPARE(num("select ReturnJF from Vip_Cardinfo where card_id = 'V1'"), Fixed(2));
        QCOMPARE(db::scalar("select count(*) from cust_imoney where Ys_lsh = :l and mark = '1'", {{"l", b.lsh}}).toInt(), 1);
        QCOMPARE(num("select salemoney from cust_imoney"), Fixed(42));
        QCOMPARE(db::scalar("select cust_no from cust_imoney_Gz where Ys_lsh = :l", {{"l", b.lsh}}).toString(), QString("K1"));
        QCOMPARE(pos::onAccountDebt("K1"), Fixed(11));
        const QSqlRecord h = db::records("select flag, tflag, checkman, orderdate from mat_xchumt").value(0);
        QCOMPARE(h.value("flag").toString(), QString("1"));
        QCOMPARE(h.value("tflag").toString(), QString("1"));
        QCOMPARE(h.value("checkman").toString(), QString("E1"));
        QCOMPARE(db::toDate(h.value("orderdate")), db::serverNow().date());   // moved to the audit day

        QCOMPARE(pos::auditBill(b.lsh).message, QString("该单据已经审核,无需再次审核"));
        QCOMPARE(snapshot(), once);

        QVERIFY(pos::unAuditBill(b.lsh, kForm).ok());
        QStringList back = snapshot();
        QCOMPARE(back.mid(0, back.size() - 1), before.mid(0, before.size() - 1));   // all but the header
        QCOMPARE(pos::onAccountDebt("K1"), Fixed(0));
        QCOMPARE(db::scalar("select count(*) from T_Operlog where Oper = '反审核'").toInt(), 1);
        QCOMPARE(pos::unAuditBill(b.lsh, kForm).message, QString("该单据未审核,不能反审核"));

        QVERIFY(pos::auditBill(b.lsh).ok());
        QCOMPARE(snapshot(), once);
    }

    // A cash bill moves no card and writes no on-account row.
    void cashBillTouchesNoCard()
    {
        pos::Bill b = cashBill();
        QVERIFY(pos::saveBill(b, kForm).ok());
        QVERIFY(pos::auditBill(b.lsh).ok());
        QCOMPARE(count("cust_imoney"), 1);
        QCOMPARE(count("cust_imoney_Gz"), 0);
        QCOMPARE(num("select sum(Cardvalue) from Vip_Cardinfo"), Fixed(410));
    }

    // One line short of two: the audit refuses with the shortage message and nothing moves;
    // the bill stays held, and saving it again after the fix keeps one bill that then audits.
    void shortageChangesNothingAndSavingAgainKeepsOneBill()
    {
        pos::Bill b = cardBill();
        b.lines << line("G2", "个", Fixed(1), Fixed(4), Fixed(6));   // 5 in stock
        QVERIFY(pos::saveBill(b, kForm).ok());
        const QStringList before = snapshot();
        const pos::Result r = pos::auditBill(b.lsh);
        QCOMPARE(int(r.outcome), int(pos::Outcome::StockShort));
        QCOMPARE(r.message, QString("库存不足,该单据审核失败"));
        QCOMPARE(snapshot(), before);

        b.lines[2].num = Fixed(5);
        QVERIFY(pos::saveBill(b, kForm).ok());
        QCOMPARE(count("mat_xchumt"), 1);
        QVERIFY(pos::auditBill(b.lsh).ok());
        QCOMPARE(num("select num from mat_kc where matno = 'G2'"), Fixed(0));
        QCOMPARE(count("cust_imoney"), 1);
    }

    // The settlement road saves and audits in one transaction. A refused audit (a line short,
    // a card lost) leaves the bill saved and held under its number with nothing posted; after
    // the fix the same road audits that one bill.
    void settlementRoadKeepsTheSaveOfARefusedAudit_data()
    {
        QTest::addColumn<QString>("spoil");
        QTest::addColumn<QString>("mend");
        QTest::addColumn<QString>("message");
        QTest::newRow("line short") << "update mat_kc set num = 2 where matno = 'G1'"
                                    << "update mat_kc set num = 100 where matno = 'G1'" << "库存不足,该单据审核失败";
        QTest::newRow("card lost") << "update Vip_Cardinfo set static = '3' where card_id = 'V1'"
                                   << "update Vip_Cardinfo set static = '2' where card_id = 'V1'"
                                   << "卡号 不存在！或已失效！";
        QTest::newRow("month closed") << "insert into Mat_jzmt(lsh, StoreNo, EndDate) select 'J9', '01', getdate()"
                                      << "delete from Mat_jzmt where lsh = 'J9'" << "该时间段仓库已经结转,需反结转！";
        QTest::newRow("balance short") << "update Vip_Cardinfo set Cardvalue = 29.99 where card_id = 'V1'"
                                       << "update Vip_Cardinfo set Cardvalue = 200 where card_id = 'V1'"
                                       << "会员卡扣额大于卡余额(29.99),无法结算！";
    }
    void settlementRoadKeepsTheSaveOfARefusedAudit()
    {
        QFETCH(QString, spoil);
        QFETCH(QString, mend);
        QFETCH(QString, message);
        db::execute(spoil);
        const QStringList before = snapshot();
        pos::Bill b = cardBill();
        const pos::SavedAndAudited first = pos::saveAndAuditBill(b, kForm);
        QVERIFY(first.saved.ok());
        QCOMPARE(first.audited.message, message);
        QVERIFY(!b.lsh.isEmpty());
        QCOMPARE(db::text(db::scalar("select flag from mat_xchumt where lsh = :l", {{"l", b.lsh}})), QString("0"));
        QCOMPARE(count("mat_xchudt"), 2);
        QVERIFY(b.lines[0].ord > 0 && b.lines[1].ord > 0);
        QStringList held = before;
        held << b.lsh + "|0.00|0.00|";
        QCOMPARE(snapshot(), held);

        db::execute(mend);
        const pos::SavedAndAudited second = pos::saveAndAuditBill(b, kForm);
        QVERIFY(second.saved.ok());
        QVERIFY2(second.audited.ok(), qPrintable(second.audited.message));
        QCOMPARE(count("mat_xchumt"), 1);
        QCOMPARE(count("mat_xchudt"), 2);
        QCOMPARE(count("cust_imoney"), 1);
        QCOMPARE(count("cust_imoney_Gz"), 1);
        QCOMPARE(num("select Cardvalue from Vip_Cardinfo where card_id = 'V1'"), Fixed(170));
    }

    // A save the road refuses takes no number and writes nothing.
    void settlementRoadRefusedSaveWritesNothing()
    {
        pos::Bill b = cashBill();
        b.storeName.clear();
        const pos::SavedAndAudited r = pos::saveAndAuditBill(b, kForm);
        QVERIFY(!r.saved.ok());
        QVERIFY(b.lsh.isEmpty());
        QCOMPARE(count("mat_xchumt"), 0);
        pos::Bill c = cashBill();
        QVERIFY(pos::saveAndAuditBill(c, kForm).audited.ok());
        QCOMPARE(count("mat_xchumt"), 1);
    }

    // A counter set back (the server's clock, or by hand) hands out no number twice: the draw
    // passes over what the bills hold, on its own and on the settlement road.
    void numberInUseRefusesTheSave()
    {
        pos::Bill a = cashBill();
        QVERIFY(pos::saveBill(a, kForm).ok());
        db::execute("update Sys_CodeNo set curno = curno - 1 where instr = 'XSSTOR'");
        pos::Bill b = cashBill();
        QVERIFY(pos::saveBill(b, kForm).ok());
        pos::Bill c = cashBill();
        const pos::SavedAndAudited r = pos::saveAndAuditBill(c, kForm);
        QVERIFY(r.saved.ok());
        QCOMPARE(QSet<QString>({a.lsh, b.lsh, c.lsh}).size(), 3);
        QCOMPARE(count("mat_xchumt"), 3);
    }

    // The card is read again inside the audit: a card lost since the bill was saved, or one
    // whose balance or points no longer cover the bill, refuses and nothing moves.
    void cardCheckedInsideTheAudit_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message");
        QTest::newRow("lost since") << "update Vip_Cardinfo set static = '3' where card_id = 'V1'" << "卡号 不存在！或已失效！";
        QTest::newRow("balance spent since") << "update Vip_Cardinfo set Cardvalue = 29.99 where card_id = 'V1'"
                                             << "会员卡扣额大于卡余额(29.99),无法结算！";
        QTest::newRow("points spent since") << "update Vip_Cardinfo set SJjf = 1 where card_id = 'V1'"
                                            << "返还积分超出原有积分(1)，请重输";
        QTest::newRow("card gone") << "delete from Vip_Cardinfo where card_id = 'V1'" << "卡号 不存在！或已失效！";
    }
    void cardCheckedInsideTheAudit()
    {
        QFETCH(QString, change);
        QFETCH(QString, message);
        pos::Bill b = cardBill();
        QVERIFY(pos::saveBill(b, kForm).ok());
        db::execute(change);
        const QStringList before = snapshot();
        QCOMPARE(pos::auditBill(b.lsh).message, message);
        QCOMPARE(snapshot(), before);
    }

    // Points earned by the bill and spent since cannot be taken back below zero: the un-audit
    // refuses and the bill stays audited.
    void unAuditNeverDrivesPointsBelowZero()
    {
        pos::Bill b = cardBill();   // earns 4, returns 2: the card gains 2 points
        QVERIFY(pos::saveBill(b, kForm).ok());
        QVERIFY(pos::auditBill(b.lsh).ok());
        db::execute("update Vip_Cardinfo set SJjf = 1 where card_id = 'V1'");
        const QStringList before = snapshot();
        QCOMPARE(pos::unAuditBill(b.lsh, kForm).message,
                 QString("该单所得积分(2)已被使用,卡上现有积分(1)不够扣回,不能反审核！"));
        QCOMPARE(snapshot(), before);
        QCOMPARE(count("T_Operlog"), 0);
    }

    // A bill saved with the lost card itself is refused too.
    void lostCardBillRefused()
    {
        pos::Bill b = cardBill();
        b.cardId = "V2";
        QVERIFY(pos::saveBill(b, kForm).ok());
        const QStringList before = snapshot();
        QCOMPARE(pos::auditBill(b.lsh).message, QString("卡号 不存在！或已失效！"));
        QCOMPARE(snapshot(), before);
    }

    // The lock follows the day the audit posts to (today), not the date the bill was made on.
    void monthEndLockOnTheAuditDay()
    {
        pos::Bill b = cashBill();   // dated inside the closed January
        QVERIFY(pos::saveBill(b, kForm).ok());
        QVERIFY(pos::auditBill(b.lsh).ok());

        // Closed through today: neither the un-audit nor a new audit passes.
        db::execute("insert into Mat_jzmt(lsh, StoreNo, EndDate) values('J2','01',:d)",
                    {{"d", db::dateText(db::serverNow().date())}});
        const QStringList before = snapshot();
        QCOMPARE(pos::unAuditBill(b.lsh, kForm).message, QString("该时间段仓库已经结转,需反结转！"));
        pos::Bill c = cashBill();
        QVERIFY(pos::saveBill(c, kForm).ok());
        QCOMPARE(pos::auditBill(c.lsh).message, QString("该时间段仓库已经结转,需反结转！"));
        QCOMPARE(db::scalar("select flag from mat_xchumt where lsh = :l", {{"l", c.lsh}}).toString(), QString("0"));
        QCOMPARE(snapshot().mid(0, 5), before.mid(0, 5));
    }

    // ---- delete ----

    void deleteOnlyHeldBills()
    {
        pos::Bill b = cashBill();
        QVERIFY(pos::saveBill(b, kForm).ok());
        pos::Bill a = cashBill();
        QVERIFY(pos::saveBill(a, kForm).ok());
        QVERIFY(pos::auditBill(a.lsh).ok());

        QCOMPARE(pos::deleteBill(a.lsh, kForm).message, QString("该单据已经审核,不能删除"));
        QVERIFY(pos::deleteBill(b.lsh, kForm).ok());
        QCOMPARE(db::scalar("select count(*) from mat_xchudt where lsh = :l", {{"l", b.lsh}}).toInt(), 0);
        QCOMPARE(count("mat_xchumt"), 1);
        QCOMPARE(db::scalar("select count(*) from T_Operlog where Oper = '删除' and lsh = :l", {{"l", b.lsh}}).toInt(), 1);
        QCOMPARE(pos::deleteBill(b.lsh, kForm).message, QString("该单据不存在,不能删除"));
    }

    // ---- several desks ----

    // Another desk audits a held bill between this desk's check and its write: the save or the
    // delete waits for that desk, then says the bill is audited (not that it does not exist),
    // and writes nothing.
    void heldBillAuditedMeanwhile_data()
    {
        QTest::addColumn<bool>("deleting");
        QTest::newRow("save") << false;
        QTest::newRow("delete") << true;
    }
    void heldBillAuditedMeanwhile()
    {
        QFETCH(bool, deleting);
        if (!qrtest::onPostgres()) QSKIP("concurrent connections: PostgreSQL round");
        pos::Bill b = cashBill();
        QVERIFY(pos::saveBill(b, kForm).ok());
        std::atomic<bool> holding{false};
        // The other desk's audit, held open until this desk's write waits on it.
        std::thread other([&] {
            QSqlDatabase c = qrtest::ownConnection("other");
            {
                QSqlQuery q(c);
                c.transaction();
                // redated to the audit day, as an audit does (the bill is dated in the closed January)
                q.prepare("update mat_xchumt set flag = '1', orderdate = current_date where lsh = :l");
                q.bindValue(":l", b.lsh);
                q.exec();
                holding = true;
                QThread::msleep(400);
                c.commit();
            }
            c = QSqlDatabase();
            QSqlDatabase::removeDatabase("other");
        });
        while (!holding) QThread::msleep(5);
        b.remarks = "改";
        const pos::Result r = deleting ? pos::deleteBill(b.lsh, kForm) : pos::saveBill(b, kForm);
        other.join();
        QCOMPARE(r.message, deleting ? QString("该单据已经审核,不能删除") : QString("该单据已经审核,不能保存"));
        QCOMPARE(db::text(db::scalar("select remarks from mat_xchumt where lsh = :l", {{"l", b.lsh}})), QString());
        QCOMPARE(count("mat_xchudt"), int(cashBill().lines.size()));
        QCOMPARE(db::scalar("select count(*) from T_Operlog where lsh = :l", {{"l", b.lsh}}).toInt(), 0);
    }

    // Two desks audit the same held bill at once: one posts it, the other is refused; stock,
    // card and ledger move once.
    void twoDesksAuditOneBill()
    {
        if (!qrtest::onPostgres()) QSKIP("concurrent connections: PostgreSQL round");
        for (int round = 0; round < 5; ++round) {
            pos::Bill b = cardBill();
            QVERIFY(pos::saveBill(b, kForm).ok());
            const QDateTime now = db::serverNow();
            std::atomic<int> done{0}, refused{0}, errors{0};
            const int unconnected = qrtest::runDesks(2, [&](int desk, QSqlDatabase& c) {
                try {
                    const pos::Result r = pos::auditBill(
                        c, b.lsh, pos::Auditor{.code = QString("E%1").arg(desk), .name = "收银员", .at = now});
                    ++(r.ok() ? done : refused);
                } catch (const db::DbError&) {
                    ++errors;
                }
            });
            QCOMPARE(unconnected, 0);
            QCOMPARE(errors.load(), 0);
            QCOMPARE(done.load(), 1);
            QCOMPARE(refused.load(), 1);
        }
        QCOMPARE(num("select num from mat_kc where matno = 'G1'"), Fixed(100 - 5 * 15));
        QCOMPARE(num("select Cardvalue from Vip_Cardinfo where card_id = 'V1'"), Fixed(200 - 5 * 30));
        QCOMPARE(count("cust_imoney"), 5);
        QCOMPARE(count("cust_imoney_Gz"), 5);
    }
};

QR_TEST_MAIN(TestRetailBill)
#include "tst_retailbill.moc"
