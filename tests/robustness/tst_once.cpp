#include "../common/TestHarness.h"
#include "../common/Shop.h"
#include "core/Session.h"
#include "platform/db/Once.h"
#include "pos/CheckoutBill.h"
#include "pos/RetailBill.h"
#include "vip/VipRecharge.h"
#include <QEventLoop>
#include <QTimer>
#include <functional>

// A settlement whose commit answer is lost: the desk opens the connection again and asks for the
// attempt's key. Written → the desk has it as done, once; not written → it says so and the retry
// writes it once; the server stays away → the outcome is unknown, never "not done", and the next
// try asks before it writes.
namespace {

const QString kNotDone = QStringLiteral("与数据库的连接已断开，本次操作没有完成，请再做一次。");

// Warehouse 01 with 100 of G1 at cost 2 (sold at 9.99), site S01 offering 洗车 at 9.99, card V1
// issued with 200.00 and 50 points, pay method 01.
void seed()
{
    qrtest::Shop()
        .site({.code = "S01", .name = "一店", .storeNo = "01", .mark = 0})
        .store("01", "总仓")
        .goods({.matno = "G1", .name = "可乐", .unit = "个",
                .units = {{.unit = "个", .barcode = "6901", .xsprice = Fixed::fromString("9.99")}}})
        .stock({.store = "01", .matno = "G1", .num = Fixed(100), .price = Fixed(2), .amount = Fixed(200)})
        .serviceItem({.site = "S01", .code = "A", .name = "洗车", .unit = "次", .price = Fixed::fromString("9.99")})
        .card({.cardId = "V1", .cdNo = "101", .cdName = "张三", .balance = Fixed(200), .points = Fixed(50), .site = "S01"});
    db::execute("insert into baseJies(CodeNo, CodeName) values('01','现金')");
    core::setOperator(TCurrUser{.Emp_Code = "E1", .Emp_Name = "收银员"});
}

// 1.5 of G1 at 9.99 (14.99 after rounding) from card V1.
QString retailSettle(db::Attempt& a)
{
    pos::Bill b{.orderdate = QDate::currentDate(), .storeNo = "01", .storeName = "总仓", .custNo = "S01",
                .custName = "一店", .man = "E1", .manName = "收银员", .cardId = "V1", .cdNo = "101", .cdName = "张三"};
    b.lines = {pos::BillLine{.matno = "G1", .matname = "可乐", .zunit = "个", .unit = "个",
                             .price = Fixed::fromString("9.99"), .num = Fixed::fromString("1.5"), .cbprice = Fixed(2)}};
    b.tenders.storedValue = Fixed::fromString("14.99");
    b.fkMoney = b.tenders.storedValue;
    const pos::SavedAndAudited r = pos::saveAndAuditBill(b, QStringLiteral("Pos零售"), a);
    if (!r.saved.ok() || !r.audited.ok()) throw std::runtime_error("refused");
    return b.lsh;
}

// 1.5 × 洗车 at 9.99 from card V1.
QString checkoutSettle(db::Attempt& a)
{
    pos::checkout::Bill b{.orderdate = QDate::currentDate(), .counterNo = "S01", .counterName = "一店",
                          .cardId = "V1", .cdNo = "101", .cdName = "张三", .man = "E1", .manName = "收银员"};
    b.lines = {pos::checkout::Line{.xmNo = "A", .xmName = "洗车", .unit = "次", .dj = Fixed::fromString("9.99"),
                                   .num = Fixed::fromString("1.5")}};
    b.tenders.storedValue = Fixed::fromString("14.99");
    const pos::SavedAndAudited r = pos::checkout::saveAndAuditBill(b, a);
    if (!r.saved.ok() || !r.audited.ok()) throw std::runtime_error("refused");
    return b.lsh;
}

// 14.99 onto card V1.
QString recharge(db::Attempt& a)
{
    namespace rc = vip::recharge;
    const rc::Saved s = rc::save(rc::Recharge{.cardId = "V1", .cdNo = "101", .site = "S01", .siteName = "一店",
                                              .operTime = db::dateText(QDate::currentDate()), .payNo = "01",
                                              .payName = "现金", .amount = Fixed::fromString("14.99"),
                                              .man = "E1", .manName = "收银员"},
                                 a);
    if (s.outcome != rc::Outcome::Done) throw std::runtime_error("refused");
    return s.lsh;
}

struct Kind {
    std::function<QString(db::Attempt&)> write;
    QString table;                  // where its numbered rows go
    Fixed balanceAfterOne;          // card V1 after one write
};

Kind kindOf(const QString& name)
{
    if (name == "retail") return {retailSettle, "mat_xchumt", Fixed::fromString("185.01")};
    if (name == "checkout") return {checkoutSettle, "Vip_JZMt", Fixed::fromString("185.01")};
    return {recharge, "Vip_Cz", Fixed::fromString("214.99")};
}

Fixed balance() { return Fixed::fromVariant(db::scalar("select Cardvalue from Vip_Cardinfo where card_id = 'V1'")); }
int rows(const QString& table) { return db::scalar("select count(*) from " + table).toInt(); }

// The fault switches never outlive a test. The desk's pauses between its questions to a server
// that stays away are a tenth as long: the same questions, not five seconds a row.
struct Faults {
    Faults() { db::fault::shortLearnPauses(true); }
    ~Faults()
    {
        db::fault::setServerAway(false);
        db::fault::atNextCommit(db::fault::AtCommit::None);
        db::fault::shortLearnPauses(false);
    }
};

}

class TestOnce : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qrtest::freshDatabase();
        seed();
    }

    // A write's note is crossed out unflushed (saved) only after its own transaction's COMMIT:
    // a transaction a nested loop runs in the middle of the write (a question's, a timer's)
    // commits for itself, and says nothing of the write's own.
    void crossedOutSavedOnlyAfterItsOwnCommit_data()
    {
        QTest::addColumn<bool>("ownCommits");
        QTest::addColumn<bool>("otherCommits");
        QTest::newRow("own committed") << true << false;
        QTest::newRow("own rolled back, another committed inside") << false << true;
        QTest::newRow("own committed, another committed inside") << true << true;
        QTest::newRow("own rolled back alone") << false << false;
    }
    void crossedOutSavedOnlyAfterItsOwnCommit()
    {
        QFETCH(bool, ownCommits);
        QFETCH(bool, otherCommits);
        db::Attempt a;
        QList<bool> known;
        a.setLog({.ahead = [](const QString&) { return true; }, .known = [&](bool saved) { known << saved; }});
        // The write's own transaction, then a nested loop (a question's) whose timer commits a
        // transaction of its own.
        const std::function<void(int&)> write = [&](int& out) {
            {
                db::Transaction own;
                db::execute("insert into baseJies(CodeNo, CodeName) values('02', '刷卡')");
                if (ownCommits) own.commit();
            }
            if (otherCommits) {
                QEventLoop loop;
                QTimer::singleShot(0, [&] {
                    db::Transaction other;
                    db::execute("update baseJies set CodeName = '现金支付' where CodeNo = '01'");
                    other.commit();
                    loop.quit();
                });
                loop.exec();
            }
            out = 1;
        };
        db::once<int>(a, write, [] { return false; });
        QCOMPARE(known, QList<bool>{ownCommits});
        QCOMPARE(rows("baseJies"), ownCommits ? 2 : 1);
        QCOMPARE(db::text(db::scalar("select CodeName from baseJies where CodeNo = '01'")),
                 otherCommits ? QStringLiteral("现金支付") : QStringLiteral("现金"));
    }

    void lostAnswerWritesOnce_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("fault");
        QTest::addColumn<bool>("serverAway");
        for (const char* k : {"retail", "checkout", "recharge"}) {
            QTest::addRow("%s: committed, answer lost", k) << k << int(db::fault::AtCommit::AnswerLost) << false;
            QTest::addRow("%s: link lost before the commit", k) << k << int(db::fault::AtCommit::LostBefore) << false;
            QTest::addRow("%s: committed, server away", k) << k << int(db::fault::AtCommit::AnswerLost) << true;
            QTest::addRow("%s: lost before, server away", k) << k << int(db::fault::AtCommit::LostBefore) << true;
        }
    }
    void lostAnswerWritesOnce()
    {
        QFETCH(QString, kind);
        QFETCH(int, fault);
        QFETCH(bool, serverAway);
        const Kind k = kindOf(kind);
        const bool committed = fault == int(db::fault::AtCommit::AnswerLost);
        const Faults restore;
        db::Attempt desk;   // what the desk keeps for its bill

        db::fault::atNextCommit(db::fault::AtCommit(fault));
        db::fault::setServerAway(serverAway);
        QString number;
        try {
            number = k.write(desk);
            QVERIFY2(committed && !serverAway, "a write that was not done or not learned reported done");
        } catch (const db::DbError& e) {
            if (serverAway) {
                QCOMPARE(e.kind(), db::DbError::OutcomeUnknown);
                QVERIFY2(e.message().contains("无法确认") && !e.message().contains("没有完成"), qPrintable(e.message()));
                QVERIFY(desk.inDoubt());
            } else {
                QVERIFY(!committed);
                QCOMPARE(e.kind(), db::DbError::Connection);
                QCOMPARE(e.message(), kNotDone);
                QVERIFY(!desk.inDoubt());
            }
        }
        db::fault::setServerAway(false);
        QCOMPARE(rows(k.table), committed ? 1 : 0);
        QCOMPARE(balance(), committed ? k.balanceAfterOne : Fixed(200));

        // The cashier does it again as told: still one.
        if (number.isEmpty()) number = k.write(desk);
        QVERIFY(!desk.inDoubt());
        QCOMPARE(rows(k.table), 1);
        QCOMPARE(balance(), k.balanceAfterOne);
        QCOMPARE(db::text(db::scalar("select lsh from " + k.table)), number);
        if (kind == "retail")
            QCOMPARE(Fixed::fromVariant(db::scalar("select num from mat_kc where matno = 'G1'")), Fixed::fromString("98.5"));

        // The next sale is a new attempt.
        k.write(desk);
        QCOMPARE(rows(k.table), 2);
    }
};

QR_TEST_MAIN(TestOnce)
#include "tst_once.moc"
