#include "../common/TestHarness.h"
#include "core/Session.h"
#include "pos/CheckoutBill.h"
#include "pos/RetailBill.h"
#include "warehouse/Transfer.h"
#include "sales/SaleDocument.h"
#include <functional>

// Every member of the goods-document family built so far through one life cycle on the engine:
// save → audit → un-audit → audit → delete refused → un-audit → delete, with what the audit
// moves (stock, card, ledgers), the log rows and the states after each step.
namespace {

namespace ck = pos::checkout;
using goodsdoc::Result;

// Warehouses 01 and 02; goods G1 (个; 箱 of 24) with 100 in 01 at 7.3333; site S01 of
// warehouse 01 offering item A; card V1 with 200.00 and 50 points.
void seed()
{
    db::execute("insert into basestore(StoreNo, StoreName) values('01','总仓'),('02','分仓')");
    db::execute("insert into BaseCounter(CounterNo, CounterName, Stype, qd_no) values('S01','一店','1','01')");
    db::execute("insert into baseMats_lb(CodeNo,CodeName,ParentID) values('A','食品','')");
    db::execute("insert into BaseMats(Matno, MatName, unit, xiaolb) values('G1','可乐','个','A')");
    db::execute("insert into BaseMats_Unit(matno, unit, hsl, cgprice, xsprice, mark, flag) values"
                "('G1','个',1,8,12.5,'0','0'),('G1','箱',24,150,240,'1','0')");
    db::execute("insert into mat_kc(storeno, matno, num, price, alMoney) values('01','G1',100,7.3333,733.33)");
    db::execute("insert into basecounter_xm(counterno, XM_no, XM_name, Unit, dj, flag) values"
                "('S01','A','洗车','次',33,0)");
    db::execute("insert into Vip_Cardinfo(card_id, Lb, stype, static, cd_no, cd_name, Cardvalue, SJjf, counterno) "
                "values('V1','L1','1','2','101','张三',200,50,'S01')");
    core::setOperator(TCurrUser{.Emp_Code = "Admin", .Emp_Name = "管理员"});
}

// A member as the table drives it: a new saved document's number, and its actions.
struct Member {
    QString headTable;
    std::function<QString()> saveNew;
    std::function<Result(const QString&)> audit, unAudit, remove;
};

Member transfer()
{
    return Member{
        .headTable = "Mat_YKmt",
        .saveNew = [] {
            warehouse::Transfer t{.orderdate = QDate(2026, 1, 15), .storeRno = "02", .storeRname = "分仓",
                                  .storeno = "01", .storename = "总仓", .man = "Admin", .manName = "管理员"};
            auto l = warehouse::transferLine("G1", "01");
            l->setNum(Fixed::fromString("1.5"));
            t.lines = {*l};
            return warehouse::saveTransfer(t).ok() ? t.lsh : QString();
        },
        .audit = [](const QString& lsh) { return warehouse::auditTransfer(lsh); },
        .unAudit = [](const QString& lsh) { return warehouse::unAuditTransfer(lsh); },
        .remove = [](const QString& lsh) { return warehouse::deleteTransfer(lsh); },
    };
}

Member retailBill()
{
    const QString form = QStringLiteral("Pos零售");
    return Member{
        .headTable = "mat_xchumt",
        .saveNew = [form] {
            pos::Bill b{.orderdate = QDate(2026, 1, 15), .storeNo = "01", .storeName = "总仓", .custNo = "S01",
                        .custName = "一店", .man = "Admin", .manName = "管理员"};
            b.lines = {pos::BillLine{.matno = "G1", .matname = "可乐", .zunit = "个", .unit = "箱", .hsl = Fixed(24),
                                     .price = Fixed::fromString("9.99"), .num = Fixed(1), .cbprice = Fixed(7)}};
            b.cardId = "V1";
            b.cdNo = "101";
            b.cdName = "张三";
            b.tenders = pos::Tenders{.storedValue = Fixed::fromString("9.99")};
            return pos::saveBill(b, form).ok() ? b.lsh : QString();
        },
        .audit = [](const QString& lsh) { return pos::auditBill(lsh); },
        .unAudit = [form](const QString& lsh) { return pos::unAuditBill(lsh, form); },
        .remove = [form](const QString& lsh) { return pos::deleteBill(lsh, form); },
    };
}

Member checkoutBill()
{
    return Member{
        .headTable = "Vip_JZMt",
        .saveNew = [] {
            ck::Bill b{.orderdate = QDate(2026, 1, 15), .counterNo = "S01", .counterName = "一店", .man = "Admin",
                       .manName = "管理员"};
            b.lines = {ck::Line{.xmNo = "A", .xmName = "洗车", .unit = "次", .dj = Fixed(33), .num = Fixed(2)}};
            b.cardId = "V1";
            b.cdNo = "101";
            b.cdName = "张三";
            b.kyje = Fixed(200);
            b.kyjf = Fixed(50);
            b.tenders = pos::Tenders{.storedValue = Fixed(66)};
            return ck::saveBill(b).ok() ? b.lsh : QString();
        },
        .audit = [](const QString& lsh) { return ck::auditBill(lsh); },
        .unAudit = [](const QString& lsh) { return ck::unAuditBill(lsh); },
        .remove = [](const QString& lsh) { return ck::deleteBill(lsh); },
    };
}

// The sales desk's two documents: 1.5 of G1 at 9.99 out of 01 to a member, or back in.
Member saleDocument(sales::SaleKind kind)
{
    return Member{
        .headTable = sales::saleHeadTable(kind),
        .saveNew = [kind] {
            sales::SaleDoc d{.orderdate = QDate(2026, 1, 15), .storeNo = "01", .storeName = "总仓", .custNo = "M1",
                             .custName = "王五", .man = "Admin", .manName = "管理员", .fkMoney = Fixed(5)};
            d.lines = {goodsdoc::GoodsLine{.matno = "G1", .matname = "可乐", .zunit = "个", .unit = "个",
                                           .hsl = Fixed(1), .price = Fixed::fromString("9.99"),
                                           .num = Fixed::fromString("1.5"), .cbprice = Fixed::fromString("7.3333")}};
            return sales::saveSale(kind, d).ok() ? d.lsh : QString();
        },
        .audit = [kind](const QString& lsh) { return sales::auditSale(kind, lsh); },
        .unAudit = [kind](const QString& lsh) { return sales::unAuditSale(kind, lsh); },
        .remove = [kind](const QString& lsh) { return sales::deleteSale(kind, lsh); },
    };
}

// What an audit may move.
QStringList moved()
{
    return qrtest::rowsText("select storeno, matno, num, alMoney from mat_kc where num <> 0 order by storeno, matno")
        + qrtest::rowsText("select card_id, Cardvalue, SJjf from Vip_Cardinfo order by card_id")
        + qrtest::rowsText("select count(*) from cust_imoney") + qrtest::rowsText("select count(*) from cust_imoney_Gz");
}

} // namespace

Q_DECLARE_METATYPE(Member)

class TestMembers : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        const QString why = qrtest::freshDatabaseWith(seed);
        QVERIFY2(why.isEmpty(), qPrintable(why));
    }

    void lifeCycle_data()
    {
        QTest::addColumn<Member>("member");
        QTest::newRow("transfer") << transfer();
        QTest::newRow("retail bill") << retailBill();
        QTest::newRow("checkout bill") << checkoutBill();
        QTest::newRow("delivery note") << saleDocument(sales::SaleKind::DeliveryNote);
        QTest::newRow("member return") << saleDocument(sales::SaleKind::MemberReturn);
    }
    void lifeCycle()
    {
        QFETCH(Member, member);
        const QStringList before = moved();
        const QString lsh = member.saveNew();
        QVERIFY(!lsh.isEmpty());
        auto flag = [&] {
            return db::text(db::scalar("select flag from " + member.headTable + " where lsh = :l", {{"l", lsh}}));
        };
        auto logs = [&](const QString& oper) {
            return db::scalar("select count(*) from T_Operlog where lsh = :l and Oper = :o", {{"l", lsh}, {"o", oper}})
                .toInt();
        };
        QCOMPARE(flag(), QString("0"));
        QCOMPARE(moved(), before);

        QVERIFY(member.audit(lsh).ok());
        QCOMPARE(flag(), QString("1"));
        const QStringList audited = moved();
        QVERIFY(audited != before);
        QVERIFY(!member.audit(lsh).ok());
        QCOMPARE(moved(), audited);

        Result r = member.unAudit(lsh);
        QVERIFY2(r.ok(), qPrintable(r.message));
        QCOMPARE(flag(), QString("0"));
        QCOMPARE(moved(), before);
        QCOMPARE(logs("反审核"), 1);
        QVERIFY(!member.unAudit(lsh).ok());
        QCOMPARE(moved(), before);

        QVERIFY(member.audit(lsh).ok());
        QCOMPARE(moved(), audited);
        QCOMPARE(member.remove(lsh).message, QString("该单据已经审核,不能删除"));
        QCOMPARE(flag(), QString("1"));
        QCOMPARE(logs("删除"), 0);

        QVERIFY(member.unAudit(lsh).ok());
        QCOMPARE(logs("反审核"), 2);
        r = member.remove(lsh);
        QVERIFY2(r.ok(), qPrintable(r.message));
        QCOMPARE(logs("删除"), 1);
        QCOMPARE(db::scalar("select count(*) from " + member.headTable + " where lsh = :l", {{"l", lsh}}).toInt(), 0);
        QCOMPARE(moved(), before);
    }
};

QR_TEST_MAIN(TestMembers)
#include "tst_members.moc"
