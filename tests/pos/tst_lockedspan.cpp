#include "../common/TestHarness.h"
#include "../common/Shop.h"
#include "core/Session.h"
#include "pos/RetailBill.h"
#include <QFile>
#include <QHash>
#include <QSqlDriver>
#include <QTemporaryDir>
#include <cstdio>
#include <libpq-fe.h>

// A bill holds the rows other desks share (its stock rows, its card) from its first row lock to
// its COMMIT: that span is one round trip, the locking read, and its COMMIT, which carries the
// writes. Counted at the driver: libpq's trace of what the program sent the server.
namespace {

const QString kForm = QStringLiteral("Pos零售");

// Warehouse 01 of site S01: G1 (100 at cost 2), G2 (5 at cost 3). Card V1 with 200.00 and 50
// points; on-account customer K1.
void seed()
{
    qrtest::Shop()
        .site({.code = "S01", .name = "一店", .storeNo = "01"})
        .store("01", "总仓")
        .goods({.matno = "G1", .name = "可乐", .unit = "个", .units = {{.unit = "个", .barcode = "6901", .xsprice = Fixed(3)}}})
        .goods({.matno = "G2", .name = "雪碧", .unit = "个", .units = {{.unit = "个", .barcode = "6903", .xsprice = Fixed(4)}}})
        .stock({.store = "01", .matno = "G1", .num = Fixed(100), .price = Fixed(2), .amount = Fixed(200)})
        .stock({.store = "01", .matno = "G2", .num = Fixed(5), .price = Fixed(3), .amount = Fixed(15)})
        .card({.cardId = "V1", .cdNo = "101", .cdName = "张三", .balance = Fixed(200), .points = Fixed(50), .site = "S01"})
        .onAccountCustomer("K1", "挂账客户甲");
    core::setOperator(TCurrUser{.Emp_Code = "E1", .Emp_Name = "收银员"});
}

pos::BillLine line(const QString& matno, Fixed price, Fixed num)
{
    return pos::BillLine{.matno = matno, .matname = matno == "G1" ? "可乐" : "雪碧", .zunit = "个", .unit = "个",
                         .price = price, .num = num, .cbprice = Fixed(2)};
}

// 1.5 of G1 at 9.99 and 2 of G2 at 4 (22.99); with a card, 12.34 of it from V1's stored value, 2
// points returned for 1.00, 5 earned and 3.00 on account of K1.
pos::Bill bill(bool card)
{
    pos::Bill b{.orderdate = QDate::currentDate(), .storeNo = "01", .storeName = "总仓", .custNo = "S01",
                .custName = "一店", .man = "E1", .manName = "收银员"};
    b.lines = {line("G1", Fixed::fromString("9.99"), Fixed::fromString("1.5")), line("G2", Fixed(4), Fixed(2))};
    b.fkMoney = Fixed::fromString("22.99");
    b.tenders.cash = Fixed::fromString("22.99");
    if (card) {
        b.cardId = "V1";
        b.cdNo = "101";
        b.cdName = "张三";
        b.xfjf = Fixed(5);
        b.gzNo = "K1";
        b.gzName = "挂账客户甲";
        b.tenders = pos::Tenders{.cash = Fixed::fromString("6.65"), .storedValue = Fixed::fromString("12.34"),
                                 .pointsMoney = Fixed(1), .pointsReturned = Fixed(2), .onAccount = Fixed(3)};
    }
    return b;
}

PGconn* sharedConn()
{
    const QVariant h = db::connection().driver()->handle();
    // The driver names it by libpq's struct or its typedef.
    const bool pg = h.isValid() && (qstrcmp(h.typeName(), "PGconn*") == 0 || qstrcmp(h.typeName(), "pg_conn*") == 0);
    return pg ? *static_cast<PGconn* const*>(h.constData()) : nullptr;
}

// What the program sent the server while action ran, as libpq's trace writes it: a message a
// line, its fields tab-separated (F, length, kind, then the message's own).
QStringList sentDuring(const std::function<void()>& action)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("trace");
    PGconn* conn = sharedConn();
    FILE* f = std::fopen(QFile::encodeName(path).constData(), "w");
    if (!conn || !f) return {};
    PQtrace(conn, f);
    PQsetTraceFlags(conn, PQTRACE_SUPPRESS_TIMESTAMPS);
    action();
    PQuntrace(conn);
    std::fclose(f);
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) return {};
    QStringList out;
    for (const QByteArray& l : in.readAll().split('\n'))
        if (l.startsWith("F\t")) out << QString::fromUtf8(l);
    return out;
}

// The round trips of a trace from its first row lock to its COMMIT: each a list of the texts it
// carried, in order. A round trip ends at each message that makes the server answer (a simple
// query, a sync); a prepared statement's text is named by its name.
struct Span {
    bool locked = false, committed = false;
    QList<QStringList> trips;
};
Span spanOf(const QStringList& sent, const QHash<QString, QString>& prepared)
{
    // The quoted fields of a message's text.
    const auto quoted = [](const QString& l) {
        QStringList out;
        for (qsizetype at = l.indexOf('"'); at >= 0;) {
            const qsizetype end = l.indexOf('"', at + 1);
            if (end < 0) break;
            out << l.mid(at + 1, end - at - 1);
            at = l.indexOf('"', end + 1);
        }
        return out;
    };
    const auto named = [&](QString text) {
        if (text.startsWith("EXECUTE ")) text = prepared.value(text.section(' ', 1, 1).section('(', 0, 0).trimmed(), text);
        return text;
    };
    Span s;
    QStringList trip;
    for (const QString& l : sent) {
        const QString kind = l.section('\t', 2, 2);
        QString text;
        if (kind == "Query") text = named(quoted(l).value(0));
        else if (kind == "Parse") text = quoted(l).value(1);
        else if (kind == "Bind") text = prepared.value(quoted(l).value(1));
        if (!s.locked && text.contains("FOR UPDATE", Qt::CaseInsensitive)) s.locked = true;
        if (!s.locked) continue;
        if (!text.isEmpty()) trip << text;
        if (kind == "Query" || kind == "Sync") {
            s.trips << trip;
            if (trip.contains("COMMIT")) {
                s.committed = true;
                break;
            }
            trip.clear();
        }
    }
    return s;
}

QHash<QString, QString> preparedStatements()
{
    QHash<QString, QString> out;
    for (const QSqlRecord& r : db::records("select name, statement from pg_prepared_statements")) {
        QString text = r.value(1).toString();
        if (text.startsWith("PREPARE ")) text = text.section(" AS ", 1);
        out.insert(r.value(0).toString(), text);
    }
    return out;
}

bool anyContains(const QStringList& texts, const QString& part)
{
    for (const QString& t : texts)
        if (t.contains(part, Qt::CaseInsensitive)) return true;
    return false;
}

QString stockOf(const QString& matno)
{
    return qrtest::rowsText("select num, alMoney from mat_kc where storeno = '01' and matno = :m", {{"m", matno}}).join(';');
}

} // namespace

class TestLockedSpan : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        const QString why = qrtest::freshDatabaseWith(seed);
        QVERIFY2(why.isEmpty(), qPrintable(why));
    }

    // Each action that locks stock rows (and a card) holds them one round trip and its COMMIT:
    // the writes (the stock rows, the card's move by the server's function, the ledger rows) go
    // with the COMMIT.
    void spanIsOneRoundTripAndItsCommit_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("card");
        QTest::addColumn<QStringList>("written");   // what the COMMIT's round trip carries
        QTest::addColumn<bool>("twoTrips");
        QTest::newRow("settlement, cash") << "settle" << false << QStringList{"update mat_kc", "cust_imoney"} << true;
        QTest::newRow("settlement, card and on account")
            << "settle" << true << QStringList{"update mat_kc", "qr_card_move", "cust_imoney_Gz"} << true;
        QTest::newRow("audit of a held bill") << "audit" << true << QStringList{"update mat_kc", "qr_card_move"} << true;
        // The un-audit reads the later audited moves on its locked rows and posts them again: its
        // stock rows go with the card's move and the ledger's before the records it files, the
        // log row with the COMMIT.
        QTest::newRow("un-audit") << "unaudit" << true << QStringList{"T_Operlog"} << false;
    }
    void spanIsOneRoundTripAndItsCommit()
    {
        QFETCH(QString, action);
        QFETCH(bool, card);
        QFETCH(QStringList, written);
        QFETCH(bool, twoTrips);
        // Every statement of the kind prepared once before, as at a desk that has sold a bill.
        pos::Bill warm = bill(card);
        QVERIFY(pos::saveAndAuditBill(warm, kForm).audited.ok());
        QVERIFY(pos::unAuditBill(warm.lsh, kForm).ok());
        pos::Bill b = bill(card);
        if (action != "settle") QVERIFY(pos::saveBill(b, kForm).ok());
        if (action == "unaudit") QVERIFY(pos::auditBill(b.lsh).ok());
        const QString g1 = stockOf("G1");
        QString said = QStringLiteral("not run");
        const auto act = [&] {
            pos::Result r;
            if (action == "settle") {
                const pos::SavedAndAudited both = pos::saveAndAuditBill(b, kForm);
                r = both.saved.ok() ? both.audited : both.saved;
            } else if (action == "audit") {
                r = pos::auditBill(b.lsh);
            } else {
                r = pos::unAuditBill(b.lsh, kForm);
            }
            said = r.ok() ? QString() : r.message;
        };
        if (!qrtest::onPostgres()) {
            // One writer holds the whole database here: only the span is measured.
            act();
            QCOMPARE(said, QString());
            QVERIFY(db::lastLockedSpanMs() >= 0);
            QVERIFY(stockOf("G1") != g1);
            return;
        }
        const QStringList sent = sentDuring(act);
        QCOMPARE(said, QString());
        QVERIFY(db::lastLockedSpanMs() >= 0);
        QVERIFY2(stockOf("G1") != g1, "the stock moved");
        QVERIFY2(!sent.isEmpty(), "the driver's trace was written");
        const Span s = spanOf(sent, preparedStatements());
        QVERIFY2(s.locked, qPrintable(sent.join('\n')));
        QVERIFY2(s.committed, qPrintable(sent.join('\n')));
        QStringList shown;
        for (const QStringList& t : s.trips) shown << t.join("\n    ");
        QVERIFY2(twoTrips ? s.trips.size() == 2 : s.trips.size() >= 2, qPrintable(QString("round trips from the first lock to the COMMIT:\n  ") + shown.join("\n  ")));
        // The card is locked by the stock rows' own statement, before them.
        QCOMPARE(s.trips[0].size(), 1);
        if (card) QVERIFY2(anyContains(s.trips[0], "Vip_Cardinfo"), qPrintable(s.trips[0].join('\n')));
        for (const QString& w : written) QVERIFY2(anyContains(s.trips.last(), w), qPrintable(w + " in:\n" + s.trips.last().join('\n')));
        QCOMPARE(s.trips.last().last(), QStringLiteral("COMMIT"));
        if (!twoTrips) {
            bool together = false;
            for (const QStringList& t : s.trips)
                together = together
                           || (anyContains(t, "update mat_kc") && anyContains(t, "qr_card_move") && anyContains(t, "DELETE FROM cust_imoney"));
            QVERIFY2(together, qPrintable(shown.join("\n  ")));
        }
    }

    // What the card's locked row refuses is judged before anything is written: the bill stays
    // saved and held, stock and card as they were.
    void refusedOnTheLockedCard_data()
    {
        QTest::addColumn<QString>("storedValue");
        QTest::addColumn<QString>("pointsReturned");
        QTest::addColumn<QString>("message");
        QTest::newRow("balance short") << "200.01" << "0" << "会员卡扣额大于卡余额(200),无法结算！";
        QTest::newRow("points short") << "0" << "51" << "返还积分超出原有积分(50)，请重输";
    }
    void refusedOnTheLockedCard()
    {
        QFETCH(QString, storedValue);
        QFETCH(QString, pointsReturned);
        QFETCH(QString, message);
        pos::Bill b = bill(true);
        b.lines = {line("G1", Fixed(300), Fixed(1))};
        b.fkMoney = Fixed(300);
        b.gzNo.clear();
        b.gzName.clear();
        b.tenders = pos::Tenders{.cash = Fixed(300) - Fixed::fromString(storedValue), .storedValue = Fixed::fromString(storedValue),
                                 .pointsReturned = Fixed::fromString(pointsReturned)};
        const QStringList before = qrtest::rowsText("select card_id, Cardvalue, SJjf from Vip_Cardinfo order by card_id")
                                   + qrtest::rowsText("select matno, num, alMoney from mat_kc order by matno");
        const pos::SavedAndAudited r = pos::saveAndAuditBill(b, kForm);
        QVERIFY(r.saved.ok());
        QCOMPARE(r.audited.message, message);
        QCOMPARE(qrtest::rowsText("select card_id, Cardvalue, SJjf from Vip_Cardinfo order by card_id")
                     + qrtest::rowsText("select matno, num, alMoney from mat_kc order by matno"),
                 before);
        QCOMPARE(db::scalar("select flag from mat_xchumt where lsh = :l", {{"l", b.lsh}}).toString().trimmed(), QString("0"));
        QCOMPARE(db::scalar("select count(*) from cust_imoney where Ys_lsh = :l", {{"l", b.lsh}}).toInt(), 0);
    }
};

QTEST_MAIN(TestLockedSpan)
#include "tst_lockedspan.moc"
