#include "../common/Kills.h"
#include "../common/Relay.h"
#include "../common/TestHarness.h"
#include "core/Session.h"
#include "purchasing/PurchaseDoc.h"
#include "warehouse/Transfer.h"
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSqlRecord>

// A clerk's computer that loses power: a clerk process saves, audits and un-audits goods
// receipts and transfers in a loop and is killed (SIGKILL) at random moments. After each kill the
// database opens cleanly, every document is wholly audited or not at all (stock and payables),
// and the stock of every warehouse and goods is what the audited documents say.
namespace {

const QStringList kGoods{"G1", "G2", "G3"};
const Fixed kStart(1000);

void seed()
{
    db::execute("insert into basestore(StoreNo, StoreName) values('01','总仓'),('02','分仓')");
    db::execute("insert into baseSupplier(SupplierNo, SupplierName) values('P1','甲商行')");
    db::execute("insert into baseMats_lb(CodeNo,CodeName,ParentID) values('A','食品','')");
    for (const QString& g : kGoods) {
        db::execute("insert into BaseMats(Matno, MatName, unit, xiaolb) values(:g, :g, '个', 'A')", {{"g", g}});
        db::execute("insert into BaseMats_Unit(matno, unit, hsl, cgprice, xsprice, mark, flag) "
                    "values(:g, '个', 1, 8, 12.5, '0', '0')",
                    {{"g", g}});
        db::execute("insert into mat_kc(storeno, matno, num, price, alMoney) values('01', :g, 1000, 7.5, 7500)",
                    {{"g", g}});
    }
}

void login() { core::setOperator(TCurrUser{.Emp_Code = "Admin", .Emp_Name = "管理员"}); }

// One step of the clerk: a receipt into 01 or a transfer from 01 to 02, saved and audited, and
// now and then an earlier one un-audited.
void clerkStep(QRandomGenerator& rng)
{
    const QString g = kGoods.at(int(rng.bounded(kGoods.size())));
    const Fixed n = Fixed::fromString(QString::number(1 + rng.bounded(5)) + ".5");
    if (rng.bounded(2) == 0) {
        purchasing::PurchaseDoc d{.orderdate = QDate::currentDate(), .supNo = "P1", .supName = "甲商行", .storeno = "01",
                                  .storename = "总仓", .man = "Admin", .manName = "管理员"};
        d.lines = {goodsdoc::GoodsLine{.matno = g, .matname = g, .zunit = "个", .unit = "个", .hsl = Fixed(1),
                                       .price = Fixed::fromString("9.99"), .num = n}};
        if (purchasing::saveDoc(purchasing::Kind::Receipt, d).ok()) purchasing::auditDoc(purchasing::Kind::Receipt, d.lsh);
    } else {
        warehouse::Transfer t{.orderdate = QDate::currentDate(), .storeRno = "02", .storeRname = "分仓", .storeno = "01",
                              .storename = "总仓", .man = "Admin", .manName = "管理员"};
        if (auto l = warehouse::transferLine(g, "01")) {
            l->setNum(n);
            t.lines = {*l};
            if (warehouse::saveTransfer(t).ok()) warehouse::auditTransfer(t.lsh);
        }
    }
    if (rng.bounded(4) == 0) {
        const QString lsh = db::text(db::scalar("select max(lsh) from Mat_RKmt where flag = '1'"));
        if (!lsh.isEmpty()) purchasing::unAuditDoc(purchasing::Kind::Receipt, lsh);
        const QString yk = db::text(db::scalar("select max(lsh) from Mat_YKmt where flag = '1'"));
        if (!yk.isEmpty()) warehouse::unAuditTransfer(yk);
    }
}

// What is wrong with the database now; empty when nothing.
QStringList failures()
{
    QStringList out;
    // Every audited receipt has exactly one payables row, every other none.
    const QList<QSqlRecord> bad = db::records(
        "select h.lsh, h.flag, (select count(*) from sup_imoney s where s.Ys_lsh = h.lsh and s.mark = '1') "
        "from Mat_RKmt h where (h.flag = '1') <> ((select count(*) from sup_imoney s where s.Ys_lsh = h.lsh "
        "and s.mark = '1') = 1) or (select count(*) from sup_imoney s where s.Ys_lsh = h.lsh and s.mark = '1') > 1");
    for (const QSqlRecord& r : bad)
        out << QString("receipt %1 flag %2 with %3 payables rows").arg(db::text(r.value(0)), db::text(r.value(1)),
                                                                     db::text(r.value(2)));
    // A header without lines would be a half-saved document.
    for (const QString& t : {"Mat_RK", "Mat_YK"}) {
        const int empty = db::scalar("select count(*) from " + t + "mt h where not exists (select 1 from " + t +
                                     "dt d where d.lsh = h.lsh)")
                              .toInt();
        if (empty) out << QString("%1 %2 headers without lines").arg(empty).arg(t);
    }
    // The stock is the start plus what the audited documents moved.
    for (const QString& g : kGoods) {
        const db::Params p{{"g", g}};
        const Fixed in = Fixed::fromVariant(db::scalar(
            "select coalesce(sum(d.hsnum), 0) from Mat_RKdt d join Mat_RKmt h on h.lsh = d.lsh "
            "where h.flag = '1' and d.matno = :g", p));
        const Fixed moved = Fixed::fromVariant(db::scalar(
            "select coalesce(sum(d.hsnum), 0) from Mat_YKdt d join Mat_YKmt h on h.lsh = d.lsh "
            "where h.flag = '1' and d.matno = :g", p));
        const Fixed s01 = Fixed::fromVariant(db::scalar(
            "select coalesce(sum(num), 0) from mat_kc where storeno = '01' and matno = :g", p));
        const Fixed s02 = Fixed::fromVariant(db::scalar(
            "select coalesce(sum(num), 0) from mat_kc where storeno = '02' and matno = :g", p));
        if (s01 != kStart + in - moved || s02 != moved)
            out << QString("%1: 01 holds %2, 02 holds %3; the documents say %4 and %5")
                       .arg(g, s01.toString(2), s02.toString(2), (kStart + in - moved).toString(2), moved.toString(2));
    }
    return out;
}

} // namespace

class TestCrashDocs : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qrtest::freshDatabase();
        seed();
        login();
    }

    // The checks themselves see a half-posted receipt.
    void checksSeeAHalfPostedReceipt()
    {
        QRandomGenerator rng(7);
        for (int i = 0; i < 6; ++i) clerkStep(rng);
        QCOMPARE(failures(), QStringList{});
        db::execute("update Mat_RKmt set flag = '1' where flag = '0'");
        db::execute("insert into Mat_RKmt(lsh, orderdate, flag) values('BAD1', '2026-01-01', '1')");
        QVERIFY(failures().size() >= 2);
    }

    // A receipt's audit whose line goes silent once its stock rows are locked (the relay keeps
    // the clerk's bytes from the posting's writes on): the audit gives up within the bound (four
    // keep-alive periods), in the program's words, and nothing of it stays; once the line is back
    // it audits once.
    void auditOnASilentLineEndsInWords()
    {
        if (!qrtest::onPostgres()) QSKIP("the server's line");
        purchasing::PurchaseDoc d{.orderdate = QDate::currentDate(), .supNo = "P1", .supName = "甲商行", .storeno = "01",
                                  .storename = "总仓", .man = "Admin", .manName = "管理员"};
        d.lines = {goodsdoc::GoodsLine{.matno = "G1", .matname = "G1", .zunit = "个", .unit = "个", .hsl = Fixed(1),
                                       .price = Fixed::fromString("9.99"), .num = Fixed::fromString("1.5")}};
        QVERIFY(purchasing::saveDoc(purchasing::Kind::Receipt, d).ok());
        qrtest::ThroughRelay line;
        QVERIFY(line.opened);
        qrtest::Relay& relay = line.relay;
        const db::ConnSettings& direct = line.direct;
        relay.holdAt("qr_writes_");
        QElapsedTimer took;
        took.start();
        QString said;
        try {
            const goodsdoc::Result r = purchasing::auditDoc(purchasing::Kind::Receipt, d.lsh);
            said = r.ok() ? QStringLiteral("audited") : r.message;
        } catch (const db::DbError& e) {
            said = e.message();
        }
        const qint64 ms = took.elapsed();
        QVERIFY(relay.heldAtText());
        QVERIFY2(ms >= 3500 && ms < 6000, qPrintable(QString::number(ms)));
        QCOMPARE(said, QStringLiteral("与数据库的连接已断开，本次操作没有完成，请再做一次。"));

        relay.cut();
        relay.letGo();
        QVERIFY(db::open(direct));
        QCOMPARE(db::text(db::scalar("select flag from Mat_RKmt where lsh = :l", {{"l", d.lsh}})), QString("0"));
        QCOMPARE(Fixed::fromVariant(db::scalar("select num from mat_kc where storeno = '01' and matno = 'G1'")), kStart);
        QVERIFY(purchasing::auditDoc(purchasing::Kind::Receipt, d.lsh).ok());
        QCOMPARE(Fixed::fromVariant(db::scalar("select num from mat_kc where storeno = '01' and matno = 'G1'")),
                 kStart + Fixed::fromString("1.5"));
        QCOMPARE(failures(), QStringList{});
    }

    void killedClerkLeavesNoHalfPostedDocument()
    {
        QRandomGenerator rng(20261213);
        const auto audited = [] {
            return db::scalar("select (select count(*) from Mat_RKmt where flag = '1') + "
                              "(select count(*) from Mat_YKmt where flag = '1')")
                .toInt();
        };
        // The kill falls within the first few steps, however fast the machine runs them now.
        QElapsedTimer step;
        step.start();
        login();
        clerkStep(rng);
        const int first = std::max(150, int(3 * step.elapsed()));
        int window = first;
        QElapsedTimer clock;
        clock.start();
        int kills = 0, grew = 0, before = audited();
        while (kills < 50 && clock.elapsed() < 120000) {
            // Anywhere: in a save, an audit, its stock procedure or its commit.
            const bool killed = qrtest::killWorkerOnce(rng, window, [] {
                static QRandomGenerator own(quint32(::getpid()));
                login();
                try {
                    clerkStep(own);
                } catch (const std::exception&) {
                    // A busy row or a lost race: the next step goes on.
                }
            });
            QVERIFY2(killed, "the clerk could not open the database");
            ++kills;
            login();
            if (db::engine() == db::Engine::SQLite)
                QCOMPARE(db::text(db::scalar("PRAGMA quick_check")), QStringLiteral("ok"));
            const QStringList f = failures();
            QVERIFY2(f.isEmpty(), qPrintable(QString("after kill %1: %2").arg(kills).arg(f.join("; "))));
            const int now = audited();
            // The window follows the machine: longer after a run that finished nothing, shorter again after work.
            if (now != before) {
                ++grew;
                window = std::max(first, window * 4 / 5);
            } else {
                window = std::min(1500, window * 3 / 2);
            }
            before = now;
        }
        QVERIFY2(kills >= 50, qPrintable(QString("only %1 kills in the time allowed").arg(kills)));
        QVERIFY2(grew >= kills / 4, qPrintable(QString("documents audited in only %1 of %2 runs").arg(grew).arg(kills)));
        qInfo("%d kills in %lld ms, %d audited documents", kills, clock.elapsed(), before);
        qrtest::waitForKilledSessions();
    }
};

QR_TEST_MAIN(TestCrashDocs)
#include "tst_crashdocs.moc"
