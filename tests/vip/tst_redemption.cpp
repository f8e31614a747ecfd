#include "tests/common/Shop.h"
#include "tests/common/TestHarness.h"
#include "tests/common/WindowDriver.h"
#include "vip/PointsRedemption.h"
#include <atomic>

// The points redemption: saved, audited (gift stock and points move in one transaction), taken
// back exactly by the un-audit; never below zero, not even with two desks on one card.
namespace {

namespace rd = vip::redemption;

// Site S01 holds 5 of gift G1 (9.99, 30 points) and 2 of G2 (0.01, 7 points); F1 is a fixed
// asset. Card V1 is an issued VIP card of S01 with 100 points; C1 a cash card; V2 a VIP card
// without a site.
void fixture()
{
    qrtest::Shop()
        .site({.code = "S01", .name = "一店"})
        .cardCategory({.lb = "L1", .name = "金卡"})
        .card({.cardId = "V1", .cdNo = "101", .cdName = "张三", .points = Fixed(100), .site = "S01"})
        .card({.cardId = "V2", .cdNo = "102", .cdName = "李四", .points = Fixed(100)})
        .card({.cardId = "C1", .stype = "3", .cdNo = "103", .cdName = "王五", .points = Fixed(100), .site = "S01"});
    db::execute("insert into lp_info(lp_no, lp_name, dj, JF, Static, flag) values('G1', '水杯', 9.99, 30, '0', '0'), "
                "('G2', '毛巾', 0.01, 7, '0', '0'), ('F1', '货架', 100, 1, '0', '1')");
    db::execute("insert into LP_counter(flag, Counterno, lp_no, dj, jf, num) values('1', 'S01', 'G1', 9.99, 30, 5), "
                "('1', 'S01', 'G2', 0.01, 7, 2)");
}

rd::Redemption redemption(const QString& card, QList<std::pair<QString, int>> gifts)
{
    const auto c = rd::card(card);
    rd::Redemption r{.cardId = card, .orderdate = QDate(2026, 5, 20), .man = "Admin", .manName = "系统管理员"};
    if (c) {
        r.cdNo = c->cdNo;
        r.cdName = c->cdName;
        r.lbName = c->lbName;
        r.counterno = c->counterno;
        r.kyjf = c->sjjf;
    }
    for (const auto& [code, num] : gifts) {
        rd::GiftLine l = rd::gift(code).value_or(rd::GiftLine{.lpNo = code, .lpName = code});
        l.num = Fixed(num);
        r.lines << l;
    }
    return r;
}

// Points, spent points, the two gifts' stock and the document's flag.
QString world(const QString& lsh = {})
{
    return qrtest::rowsText("select SJjf, ReturnJF from Vip_Cardinfo where card_id = 'V1'").join(';') + " / "
           + qrtest::rowsText("select lp_no, num from LP_counter where Counterno = 'S01' order by lp_no").join(';')
           + " / " + db::text(db::scalar("select flag from vip_JFHGMT where lsh = :l", {{"l", lsh}}));
}

}

class TestRedemption : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qrtest::freshDatabaseAsAdmin();
        fixture();
    }

    // Two gifts: the save records the document only; the audit takes 2 + 1 gifts and 67 points,
    // the un-audit gives back exactly that.
    void saveAuditUnAudit()
    {
        rd::Redemption r = redemption("V1", {{"G1", 2}, {"G2", 1}});
        const QString before = world();
        QVERIFY(rd::save(r).ok());
        QVERIFY(r.lsh.startsWith("HG"));
        QCOMPARE(r.hgjf, Fixed(67));
        QCOMPARE(rd::totals(r.lines).amount, Fixed::fromString("19.99"));
        QCOMPARE(world(r.lsh), before.left(before.size() - 3) + " / 0");
        QCOMPARE(qrtest::rowsText("select lp_no, dj, jf, num from Vip_JFHGDT order by ord"),
                 QStringList({"G1|9.99|30.00|2.00", "G2|0.01|7.00|1.00"}));
        QCOMPARE(qrtest::rowsText("select Card_id, cd_no, KyJF, HGjf, counterno, flag from vip_JFHGMT"),
                 QStringList{"V1|101.00|100.00|67.00|S01|0.00"});

        QVERIFY(rd::audit(r.lsh).ok());
        QCOMPARE(world(r.lsh), QStringLiteral("33.00|67.00 / G1|3.00;G2|1.00 / 1"));
        QCOMPARE(rd::audit(r.lsh).message, QStringLiteral("该单据已经审核,无需再次审核"));
        QCOMPARE(rd::remove(r.lsh).message, QStringLiteral("该单据已经审核,不能删除"));

        QVERIFY(rd::unAudit(r.lsh).ok());
        QCOMPARE(world(r.lsh), QStringLiteral("100.00|0.00 / G1|5.00;G2|2.00 / 0"));
        QCOMPARE(rd::unAudit(r.lsh).message, QStringLiteral("该单据未审核,不能反审核"));

        // Edited while held: a line emptied is deleted, the header's points follow the lines.
        std::optional<rd::Redemption> loaded = rd::load(r.lsh);
        QVERIFY(loaded);
        QCOMPARE(loaded->lines.size(), 2);
        loaded->lines[1].lpNo.clear();
        QVERIFY(rd::save(*loaded).ok());
        QCOMPARE(qrtest::rowsText("select HGjf from vip_JFHGMT"), QStringList{"60.00"});
        QCOMPARE(db::scalar("select count(*) from Vip_JFHGDT").toInt(), 1);
        QCOMPARE(rd::lastOf("V1")->lsh, r.lsh);
        QVERIFY(rd::remove(r.lsh).ok());
        QVERIFY(!rd::lastOf("V1"));
    }

    // An audit that cannot be done leaves everything as it was: gifts short, points spent by
    // another document meanwhile, a card without a site.
    void refusedAuditMovesNothing_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<int>("g2");
        QTest::addColumn<QString>("message");
        QTest::newRow("gift short") << "V1" << 3 << "礼品库存不足,不能审核！";
        QTest::newRow("points spent meanwhile") << "V1" << 1 << "已超出可换积分不能审核!";
        QTest::newRow("card without a site") << "V2" << 1 << "该卡没有所属门店,没有礼品库存可换购！";
    }
    void refusedAuditMovesNothing()
    {
        QFETCH(QString, card);
        QFETCH(int, g2);
        QFETCH(QString, message);
        rd::Redemption r = redemption(card, {{"G1", 2}, {"G2", g2}});
        QVERIFY(rd::save(r).ok());
        if (QTest::currentDataTag() == QLatin1String("points spent meanwhile"))
            db::execute("update Vip_Cardinfo set SJjf = 66 where card_id = 'V1'");
        const QString before = world(r.lsh) + qrtest::rowsText("select SJjf, ReturnJF from Vip_Cardinfo").join(';');
        QCOMPARE(rd::audit(r.lsh).message, message);
        QCOMPARE(world(r.lsh) + qrtest::rowsText("select SJjf, ReturnJF from Vip_Cardinfo").join(';'), before);
    }

    // The save's checks.
    void saveRefusals_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("message");
        QTest::newRow("no VIP card") << "C1" << "" << "卡号不能为空!";
        QTest::newRow("no date") << "V1" << "date" << "换购日期不能为空!";
        QTest::newRow("more points than the card") << "V1" << "many" << "已超出可换积分不能保存!";
        QTest::newRow("gift twice") << "V1" << "twice" << "第2行该礼品已存在,请输入下一条数据";
        QTest::newRow("fixed asset") << "V1" << "asset" << "第1行该编码是固定资产,不能用于积分换购";
        QTest::newRow("no such gift") << "V1" << "unknown" << "第1行该编码不存在,请输入正确的数据";
        QTest::newRow("part of a piece") << "V1" << "half" << "第1行数量必须是大于0的整数!";
        // Worded as every goods document words a count of 0.
        QTest::newRow("no count") << "V1" << "none" << "第1行数量为0,不能保存!";
    }
    void saveRefusals()
    {
        QFETCH(QString, card);
        QFETCH(QString, what);
        QFETCH(QString, message);
        const QString code = what == "asset" ? "F1" : what == "unknown" ? "X9" : "G1";
        rd::Redemption r = redemption(card, {{code, what == "many" ? 4 : 1}});
        if (what == "date") r.orderdate = QDate();
        if (what == "twice") r.lines << r.lines.first();
        if (what == "half") r.lines[0].num = Fixed::fromString("1.5");
        if (what == "none") r.lines[0].num = Fixed();
        QCOMPARE(rd::save(r).message, message);
        QCOMPARE(db::scalar("select count(*) from vip_JFHGMT").toInt(), 0);
        // Points equal to the card's are allowed.
        rd::Redemption all = redemption("V1", {{"G1", 3}, {"G2", 1}});
        all.lines << rd::GiftLine{.lpNo = "G2", .lpName = "", .num = Fixed(1)};
        all.kyjf = Fixed(97);
        QVERIFY(rd::save(all).ok());
    }

    // Two desks redeem against one card whose points cover one document only: one audit goes
    // through, the other is refused, and the points never fall below zero.
    void twoDesksNeverOverspend()
    {
        if (!qrtest::onPostgres()) QSKIP("concurrent connections: PostgreSQL round");
        db::execute("update LP_counter set num = 100");
        for (int round = 0; round < 4; ++round) {
            db::execute("update Vip_Cardinfo set SJjf = 100, ReturnJF = 0 where card_id = 'V1'");
            QStringList numbers;
            for (int d = 0; d < 2; ++d) {
                rd::Redemption r = redemption("V1", {{"G1", 2}});
                QVERIFY(rd::save(r).ok());
                numbers << r.lsh;
            }
            const QDateTime now = db::serverNow();
            std::atomic<int> done{0}, refused{0}, errors{0};
            const int unconnected = qrtest::runDesks(2, [&](int desk, QSqlDatabase& c) {
                try {
                    const rd::Result r = rd::audit(c, numbers[desk], {.code = "E1", .name = "收银员", .at = now});
                    ++(r.ok() ? done : refused);
                } catch (const db::DbError&) {
                    ++errors;
                }
            });
            QCOMPARE(unconnected, 0);
            QCOMPARE(errors.load(), 0);
            QCOMPARE(done.load(), 1);
            QCOMPARE(refused.load(), 1);
            QCOMPARE(qrtest::rowsText("select SJjf, ReturnJF from Vip_Cardinfo where card_id = 'V1'"),
                     QStringList{"40.00|60.00"});
            QCOMPARE(db::scalar("select count(*) from vip_JFHGMT where flag = '1'").toInt(), round + 1);
        }
    }
};

QR_TEST_MAIN(TestRedemption)
#include "tst_redemption.moc"
