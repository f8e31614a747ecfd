#include "DocActions.h"
#include "StockFixture.h"
#include "db/schema/Schema.h"
#include "warehouse/StockReports.h"
#include <QCryptographicHash>
#include <QMap>
#include <QRandomGenerator>
#include <QSqlRecord>

// The stock is the audited documents posted in the order of their audits. Whatever a shop
// audits, un-audits and deletes, its rows, every audited line's recorded cost and the records of
// what a move left beyond nothing are those of a fresh shop that audits the documents still
// audited, in the same order; an un-audit that a later move could not follow is refused in words
// that name the goods, the warehouse, the later document and the counts, and changes nothing.
namespace {

using namespace stockfx;
using docactions::Pooled;

struct Spec {
    Doc kind;
    QString lsh;
    QString store;
    QString matno;
    QString qty, amount;
    QString to;   // a transfer's in warehouse
};

// The documents, unaudited, in the order given (so that two shops number their lines alike).
void write(const QList<Spec>& docs)
{
    int day = 0;
    for (const Spec& s : docs) {
        const QByteArray q = s.qty.toLatin1(), a = s.amount.toLatin1();
        doc(s.kind, s.lsh, QDate(2026, 2, 1 + day++ % 27), s.store, {{s.matno, q.constData(), a.constData(), "0", "0"}},
            "0", s.to);
    }
}

const QStringList kCostTables{"mat_xchu", "Mat_Xth", "Mat_YK"};
const QStringList kHeads{"Mat_RKmt", "Mat_THmt", "Mat_YKmt", "Mat_LLmt", "Mat_TLmt", "Mat_SYmt", "mat_xchumt", "Mat_Xthmt"};

QString fig(const QVariant& v) { return v.isNull() ? QStringLiteral("null") : number(v).toString(4); }

// Every stock row, every audited line's recorded cost and every record with an amount.
QStringList shopState()
{
    QStringList out;
    for (const QSqlRecord& r : db::records("select storeno, matno, num, price, alMoney from mat_kc"))
        out << "kc " + r.value(0).toString().trimmed().toUpper() + "|" + r.value(1).toString().trimmed().toUpper() + " "
                   + fig(r.value(2)) + "|" + fig(r.value(3)) + "|" + fig(r.value(4));
    for (const QString& t : kCostTables)
        for (const QSqlRecord& r : db::records("select d.lsh, d.Matno, d.cbmoney from " + t + "dt d join " + t
                                               + "mt h on h.lsh = d.lsh where h.flag = '1'"))
            out << "cost " + r.value(0).toString().trimmed() + "|" + r.value(1).toString().trimmed().toUpper() + " " + fig(r.value(2));
    QMap<QString, Fixed> records;
    for (const QSqlRecord& r : db::records("select m.srclsh, m.storeno, d.Matno, d.almoney from Mat_KCTZmt m join Mat_KCTZdt d "
                                           "on d.lsh = m.lsh where m.flag = '1'"))
        records[r.value(0).toString().trimmed() + "|" + r.value(1).toString().trimmed() + "|" + r.value(2).toString().trimmed().toUpper()]
            += number(r.value(3));
    for (auto it = records.cbegin(); it != records.cend(); ++it)
        if (!it->isZero()) out << "tz " + it.key() + " " + it->toString(4);
    out.sort();
    return out;
}

// The audited documents in the order of their audits.
QStringList auditOrder()
{
    QList<std::pair<qint64, QString>> order;
    for (const QString& h : kHeads)
        for (const QSqlRecord& r : db::records("select lsh, auditno from " + h + " where flag = '1'"))
            order << std::pair(r.value(1).toLongLong(), r.value(0).toString().trimmed());
    std::sort(order.begin(), order.end());
    QStringList out;
    for (const auto& [n, lsh] : order) out << lsh;
    return out;
}

Doc kindOf(const QList<Spec>& docs, const QString& lsh)
{
    for (const Spec& s : docs)
        if (s.lsh == lsh) return s.kind;
    return Doc::Receipt;
}

// A fresh shop with the same documents auditing those still audited here, in the same order:
// empty when it holds what this shop holds. The database is the fresh shop's afterwards.
QString freshShopDiffers(const QList<Spec>& docs)
{
    const QStringList here = shopState(), order = auditOrder();
    if (const QString why = qrtest::freshDatabaseWith(seed); !why.isEmpty()) return why;
    write(docs);
    for (const QString& lsh : order)
        if (const goodsdoc::Result r = docactions::audit({kindOf(docs, lsh), lsh}, true); !r.ok())
            return "the fresh shop's audit of " + lsh + " refused: " + r.message;
    const QStringList fresh = shopState();
    if (fresh == here) return {};
    QStringList diff;
    for (const QString& l : here)
        if (!fresh.contains(l)) diff << "here " + l;
    for (const QString& l : fresh)
        if (!here.contains(l)) diff << "fresh " + l;
    return "order " + order.join(' ') + ": " + diff.join("; ");
}

QString rowOf(const QString& store, const QString& matno)
{
    const QList<QSqlRecord> r = db::records("select num, price, alMoney from mat_kc where storeno = :s and matno = :m",
                                            {{"s", store}, {"m", matno}});
    if (r.isEmpty()) return QStringLiteral("none");
    QString n = number(r[0].value(0)).toString(4);
    while (n.endsWith('0')) n.chop(1);
    if (n.endsWith('.')) n.chop(1);
    return n + "/" + number(r[0].value(1)).toString(4) + "/" + number(r[0].value(2)).toString(2);
}

struct Case {
    const char* name;
    QList<Spec> docs;
    // "+X" audit, "-X" un-audit, "xX" delete; "!" after it: refused, then "Y h n": the refusal
    // names the later document Y, the count held h and the count needed n.
    QStringList steps;
    QStringList expect;   // "store|goods=num/price/money" or "store|goods=none"
};

Spec receipt(const QString& lsh, const QString& qty, const QString& amount, const QString& store = "01")
{
    return {Doc::Receipt, lsh, store, "G1", qty, amount};
}
Spec sale(const QString& lsh, const QString& qty, const QString& store = "01")
{
    return {Doc::SalesNote, lsh, store, "G1", qty, "0"};
}
Spec back(const QString& lsh, const QString& qty) { return {Doc::MemberReturn, lsh, "01", "G1", qty, "0"}; }

const QList<Case>& cases()
{
    static const QList<Case> all = {
        // Which document takes what an un-audit leaves must not matter: there is nothing left.
        {"C S A B: C un-audited only after S",
         {receipt("C", "10", "200"), sale("S", "8"), receipt("A", "4", "4"), receipt("B", "4", "4")},
         {"+C", "+S", "+A", "+B", "-C!S 0 8", "-S", "-C", "-A"},
         {"01|G1=4/1.0000/4.00"}},
        {"C S B A: the same in the other order",
         {receipt("C", "10", "200"), sale("S", "8"), receipt("A", "4", "4"), receipt("B", "4", "4")},
         {"+C", "+S", "+B", "+A", "-C!S 0 8", "-S", "-C", "-A"},
         {"01|G1=4/1.0000/4.00"}},
        // An emptied row's price follows the order of the audits: RK1's un-audit finds XS1 short
        // in one order, and leaves 0 / 6 / 0 in the other; a member return then costs 6.00.
        {"RK0 XS0 RK1 XS1 RK2: RK1 refused",
         {receipt("RK0", "1", "9"), receipt("RK1", "10", "60"), receipt("RK2", "2", "12"), sale("XS0", "1"),
          sale("XS1", "2"), back("XT", "1")},
         {"+RK0", "+XS0", "+RK1", "+XS1", "+RK2", "-RK1!XS1 0 2", "-XS1", "-RK1", "+XT"},
         {"01|G1=3/6.0000/18.00"}},
        {"RK0 XS0 RK1 RK2 XS1: RK1 taken out",
         {receipt("RK0", "1", "9"), receipt("RK1", "10", "60"), receipt("RK2", "2", "12"), sale("XS0", "1"),
          sale("XS1", "2"), back("XT", "1")},
         {"+RK0", "+XS0", "+RK1", "+RK2", "+XS1", "-RK1", "+XT"},
         {"01|G1=1/6.0000/6.00"}},
        // A row only an un-audited document made is gone; a member return then enters at 0.00.
        {"created row", {receipt("R", "10", "61"), back("XT", "1")}, {"+R", "-R", "+XT"}, {"01|G1=1/0.0000/0.00"}},
        {"created row deleted", {receipt("R", "10", "61")}, {"+R", "-R", "xR"}, {"01|G1=none"}},
        // An emptied row keeps the price the documents left in it.
        {"emptied row",
         {receipt("R1", "5", "10"), sale("S", "5"), receipt("R2", "4", "20")},
         {"+R1", "+S", "+R2", "-R2"},
         {"01|G1=0/2.0000/0.00"}},
        {"emptied row, member return after",
         {receipt("R1", "5", "10"), sale("S", "5"), receipt("R2", "4", "20"), back("XT", "1")},
         {"+R1", "+S", "+R2", "+XT", "-R2"},
         {"01|G1=1/2.0000/2.00"}},
        // What a transfer took from a row it takes again at the cost the row has now, and the
        // other warehouse's sale with it.
        {"transfer carries the cost",
         {receipt("R1", "10", "100"), receipt("R2", "10", "300"), {Doc::Transfer, "T", "01", "G1", "5", "0", "02"},
          sale("S2", "2", "02")},
         {"+R1", "+R2", "+T", "+S2", "-R2"},
         {"01|G1=5/10.0000/50.00", "02|G1=3/10.0000/30.00"}},
        {"transfer undone leaves no row",
         {receipt("R1", "10", "100"), {Doc::Transfer, "T", "01", "G1", "5", "0", "02"}, sale("S2", "2", "02")},
         {"+R1", "+T", "+S2", "-T!S2 0 2", "-S2", "-T"},
         {"01|G1=10/10.0000/100.00", "02|G1=none"}},
        // A purchase return above what the row holds leaves its record: posted again, the record
        // is what the move leaves now.
        {"line amount beyond the row",
         {receipt("R0", "10", "100"), receipt("R1", "10", "100"), {Doc::PurchaseReturn, "TH", "01", "G1", "10", "150"}},
         {"+R0", "+R1", "+TH", "-R0"},
         {"01|G1=0/10.0000/0.00"}},
        {"requisition and retail bill",
         {receipt("R0", "3", "10"), {Doc::Requisition, "LL", "01", "G1", "1", "5"}, receipt("R1", "6", "30"),
          {Doc::RetailBill, "XB", "01", "G1", "4", "0"}, {Doc::MaterialReturn, "TL", "01", "G1", "1.5", "2"},
          {Doc::ProfitLoss, "SY", "01", "G1", "-1", "-3.33"}},
         {"+R0", "+LL", "+R1", "+XB", "+TL", "+SY", "-R0!LL 0 1", "-LL", "-R1!XB 3 4", "-XB", "-R1"},
         {"01|G1=3.5/2.4771/8.67"}},
    };
    return all;
}

} // namespace

class TestStockReplay : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        const QString why = qrtest::freshDatabaseWith(seed);
        QVERIFY2(why.isEmpty(), qPrintable(why));
    }

    // Each sequence step by step through the documents' services: every refused un-audit says
    // why in its own words and changes nothing; at the end the rows are as expected and equal a
    // fresh shop's that audits the documents still audited in the same order.
    void sequences_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < cases().size(); ++i) QTest::newRow(cases()[i].name) << i;
    }
    void sequences()
    {
        QFETCH(int, index);
        const Case& c = cases()[index];
        write(c.docs);
        for (const QString& step : c.steps) {
            const QString lsh = step.mid(1).section('!', 0, 0);
            const bool refused = step.contains('!');
            const QStringList named = step.section('!', 1).split(' ', Qt::SkipEmptyParts);
            const Pooled d{kindOf(c.docs, lsh), lsh};
            const QStringList before = shopState();
            const goodsdoc::Result r = step[0] == '+' ? docactions::audit(d, true)
                                     : step[0] == '-' ? docactions::audit(d, false)
                                                      : docactions::remove(d);
            QVERIFY2(r.ok() != refused, qPrintable(step + ": " + r.message));
            if (!refused) continue;
            QCOMPARE(shopState(), before);
            // The un-audit's words: the goods, the warehouse, the later document, the counts.
            for (const QString& word : {QStringLiteral("反审核"), QStringLiteral("G1"), QStringLiteral("在仓库 0"), named.value(0),
                                        QStringLiteral("只有 ") + named.value(1), QStringLiteral("需要 ") + named.value(2)})
                QVERIFY2(r.message.contains(word), qPrintable(step + ": " + r.message + " lacks " + word));
            QVERIFY2(!r.message.contains(QStringLiteral("审核失败")), qPrintable(r.message));
        }
        for (const QString& e : c.expect)
            QCOMPARE(e.section('=', 0, 0) + "=" + rowOf(e.section('|', 0, 0), e.section('|', 1).section('=', 0, 0)), e);
        const QString differs = freshShopDiffers(c.docs);
        QVERIFY2(differs.isEmpty(), qPrintable(differs));
    }

    // A refusal reaches the clerk in the un-audit's words: the goods, the warehouse, the later
    // document and both counts, not the audit's.
    void refusalWords()
    {
        write({receipt("C", "10", "200"), sale("S", "8")});
        QVERIFY(docactions::audit({Doc::Receipt, "C"}, true).ok());
        QVERIFY(docactions::audit({Doc::SalesNote, "S"}, true).ok());
        const goodsdoc::Result r = docactions::audit({Doc::Receipt, "C"}, false);
        QVERIFY(!r.ok());
        QCOMPARE(r.message, QStringLiteral("反审核后库存不足: 商品 G1 在仓库 01 只有 0, 其后审核的单据 S 需要 8, 该单据不能反审核"));
    }

    // An older version's shop: C, S and A un-audited after B, the row left at 4 / 39 / 156 by a
    // remainder filed under B and a price record without an amount; B audited before audits were
    // numbered; and stock put in beside the documents. The upgrade posts the row again from B
    // alone, drops what the old version kept, leaves the other row as it stands, and lists both.
    void upgradePostsTheStockAgainOnce()
    {
        const QList<Spec> docs{receipt("C", "10", "200"), sale("S", "8"), receipt("A", "4", "4"), receipt("B", "4", "4"),
                               {Doc::Receipt, "RG", "01", "G2", "3", "6"}};
        write(docs);
        for (const char* lsh : {"C", "S", "A", "B", "RG"}) QVERIFY(docactions::audit({kindOf(docs, lsh), lsh}, true).ok());
        db::execute("update Mat_RKmt set flag = '0' where lsh in ('C', 'A')");
        db::execute("update mat_xchumt set flag = '0' where lsh = 'S'");
        db::execute("update Mat_RKmt set auditno = null where lsh = 'B'");
        db::execute("update mat_kc set num = 4, price = 39, alMoney = 156 where storeno = '01' and matno = 'G1'");
        db::execute("insert into Mat_KCTZmt(lsh, orderdate, storeno, flag, srclsh, srctable, sllx, unlsh, untable) values"
                    "('B-01-A1', '2026-02-04', '01', '1', 'B', 'Mat_RKdt', 1, 'C', 'Mat_RKdt'),"
                    "('A-01-A1', '2026-02-03', '01', '1', 'A', 'Mat_RKdt', 1, '', '')");
        db::execute("insert into Mat_KCTZdt(lsh, Matno, hsnum, num, price, almoney, flag) values"
                    "('B-01-A1', 'G1', 0, 0, 20, 152, '1'), ('A-01-A1', 'G1', 0, 0, 6.1, 0, '1')");
        // Two pieces put in beside the receipt of G2, and a row no document names.
        db::execute("update mat_kc set num = 5, price = 2, alMoney = 10 where storeno = '01' and matno = 'G2'");
        db::execute("insert into mat_kc(storeno, matno, num, price, alMoney) values('02', 'G3', 1, 1, 1)");
        db::execute("delete from qr_schema");
        db::execute("insert into qr_schema(version) values(24)");
        QVERIFY(schema::upgradeIfOlder());
        QCOMPARE(rowOf("01", "G1"), QStringLiteral("4/1.0000/4.00"));
        QCOMPARE(rowOf("01", "G2"), QStringLiteral("5/2.0000/10.00"));
        QCOMPARE(rowOf("02", "G3"), QStringLiteral("1/1.0000/1.00"));
        QCOMPARE(db::scalar("select count(*) from Mat_KCTZdt").toInt(), 0);
        QVERIFY(!db::scalar("select auditno from Mat_RKmt where lsh = 'B'").isNull());
        const QList<QSqlRecord> listed = db::records("select storeno, matno, oldnum, oldprice, oldmoney, newnum, newprice, "
                                                     "newmoney, note from Mat_KCreposted order by matno");
        QCOMPARE(listed.size(), 2);
        QStringList figures;
        for (int i = 2; i < 8; ++i) figures << fig(listed[0].value(i));
        QCOMPARE(figures, (QStringList{"4.0000", "39.0000", "156.0000", "4.0000", "1.0000", "4.0000"}));
        QCOMPARE(db::text(listed[1].value(1)), QStringLiteral("G2"));
        QVERIFY(listed[1].value(5).isNull());
        QVERIFY2(db::text(listed[1].value(8)).contains(QStringLiteral("保留原数")), qPrintable(db::text(listed[1].value(8))));
        // Once: the next start changes nothing.
        QVERIFY(!schema::upgradeIfOlder());
        QCOMPARE(db::scalar("select count(*) from Mat_KCreposted").toInt(), 2);
        // The shop now does what a fresh one does: A audited again comes after B.
        QVERIFY(docactions::audit({Doc::Receipt, "A"}, true).ok());
        QCOMPARE(rowOf("01", "G1"), QStringLiteral("8/1.0000/8.00"));
    }

    // The historical stock detail lists a row's moves in the order of their audits, which
    // decides the costs, each with its audit time: R1 dated the 10th audited before R2 dated
    // the 3rd comes first.
    void historyDetailFollowsTheAuditOrder()
    {
        doc(Doc::Receipt, "R1", QDate(2026, 2, 10), "01", {{"G1", "10", "100"}}, "0");
        doc(Doc::Receipt, "R2", QDate(2026, 2, 3), "01", {{"G1", "10", "300"}}, "0");
        doc(Doc::SalesNote, "S1", QDate(2026, 2, 1), "01", {{"G1", "5", "0", "0", "0"}}, "0");
        for (const auto& [kind, lsh] : {std::pair(Doc::Receipt, "R1"), std::pair(Doc::SalesNote, "S1"), std::pair(Doc::Receipt, "R2")})
            QVERIFY(docactions::audit({kind, lsh}, true).ok());
        const db::Stmt detail = warehouse::historyDetailStatement({.store = "01", .to = QDate(2026, 2, 28)});
        QStringList order;
        for (const QSqlRecord& r : db::records(detail.sql, detail.params)) {
            order << db::text(r.value("lsh"));
            QVERIFY2(!r.value("checkdate").isNull(), qPrintable(db::text(r.value("lsh"))));
        }
        QCOMPARE(order, (QStringList{"R1", "S1", "R2"}));
    }

    // A random walk of audits, un-audits anywhere in the order and deletions over two warehouses
    // and every kind. Its oracle posts the documents the walk knows audited, in the order it
    // audited them, by its own arithmetic: after every step every row, every audited line's cost
    // and every record agree, and a refusal is one the oracle foresees. A full un-audit ends it.
    void randomWalk()
    {
        const QByteArray fixed = qgetenv("QR_WALK_SEED");
        const quint32 seedValue = fixed.isEmpty() ? QRandomGenerator::global()->generate() : fixed.toUInt();
        qInfo("randomWalk seed %u", seedValue);
        QRandomGenerator random(seedValue);
        const QStringList stores{"01", "02"};
        QList<Spec> docs;
        const Doc kinds[] = {Doc::Receipt,   Doc::Receipt,    Doc::PurchaseReturn, Doc::Requisition, Doc::MaterialReturn,
                             Doc::ProfitLoss, Doc::SalesNote, Doc::RetailBill,     Doc::MemberReturn, Doc::Transfer};
        for (int i = 0; i < 28; ++i) {
            const Doc k = kinds[random.bounded(int(std::size(kinds)))];
            const QString store = stores[random.bounded(2)];
            // Quantities in halves, amounts in cents that do not divide evenly.
            const Fixed qty = Fixed(1 + random.bounded(12)) / Fixed(2);
            const Fixed amount = Fixed(random.bounded(3000) + 1) / Fixed(100);
            const bool lineAmounts = k != Doc::SalesNote && k != Doc::RetailBill && k != Doc::MemberReturn && k != Doc::Transfer;
            const bool loss = k == Doc::ProfitLoss && random.bounded(2) == 0;
            docs << Spec{k, QStringLiteral("W%1").arg(i, 2, 10, QChar('0')), store, "G1",
                         (loss ? -qty : qty).toString(4), lineAmounts ? (loss ? -amount : amount).toString(2) : "0",
                         k == Doc::Transfer ? stores[store == "01" ? 1 : 0] : QString()};
        }
        write(docs);
        QStringList audited;   // in the order of their audits
        QSet<QString> deleted;
        int done = 0, refusals = 0, unaudits = 0;
        for (int step = 0; step < 160; ++step) {
            const Spec& s = docs[random.bounded(int(docs.size()))];
            if (deleted.contains(s.lsh)) continue;
            const bool on = !audited.contains(s.lsh);
            QString action = on ? "audit" : "un-audit";
            QStringList next = audited;
            if (on) next << s.lsh;
            else next.removeAll(s.lsh);
            if (on && random.bounded(8) == 0) {
                QVERIFY(docactions::remove({s.kind, s.lsh}).ok());
                deleted << s.lsh;
                next = audited;
                action = "delete";
            } else {
                const Oracle o = replay(docs, next);
                const goodsdoc::Result r = docactions::audit({s.kind, s.lsh}, on);
                QVERIFY2(r.ok() == !o.shortAt.has_value(),
                         qPrintable(QStringLiteral("seed %1 step %2 %3 %4: program %5, oracle %6")
                                        .arg(seedValue).arg(step).arg(action, s.lsh, r.ok() ? "took it" : r.message,
                                                                       o.shortAt ? "short at " + *o.shortAt : "takes it")));
                if (r.ok()) {
                    ++done;
                    unaudits += !on;
                } else {
                    ++refusals;
                    next = audited;
                    if (!on) QVERIFY2(r.message.contains(*o.shortAt), qPrintable(r.message));
                }
            }
            audited = next;
            const QStringList want = replay(docs, audited).state, have = programState();
            QVERIFY2(have == want, qPrintable(QStringLiteral("seed %1 step %2 %3 %4:\n program %5\n oracle  %6")
                                                  .arg(seedValue).arg(step).arg(action, s.lsh, have.join("; "), want.join("; "))));
        }
        // Taken back newest first, everything goes, and no row is left.
        while (!audited.isEmpty()) {
            const QString lsh = audited.takeLast();
            QVERIFY2(docactions::audit({kindOf(docs, lsh), lsh}, false).ok(), qPrintable(lsh));
        }
        QCOMPARE(programState(), QStringList());
        QVERIFY2(done > 40 && unaudits > 5, qPrintable(QStringLiteral("seed %1: %2 done, %3 un-audits").arg(seedValue).arg(done).arg(unaudits)));
        qInfo("randomWalk seed %u: %d done, %d un-audits, %d refused", seedValue, done, unaudits, refusals);
    }

private:
    struct Oracle {
        std::optional<QString> shortAt;   // the first document found short
        QStringList state;
    };

    // The walk's own posting of the documents in order, from nothing: a row's money and count,
    // its price the average to four places (an emptied row keeps its last), every amount in
    // cents; an out-move at cost takes its pieces at the price, or all the row holds when it
    // empties it; what is left in an empty row, or below nothing, is the document's record.
    static Oracle replay(const QList<Spec>& docs, const QStringList& order)
    {
        struct R {
            Fixed num, price, money;
        };
        QMap<QString, R> rows;
        QMap<QString, Fixed> costs, records;
        const auto cents = [](Fixed f) { return f.rounded(2); };
        const auto costOf = [](Fixed q, Fixed p) {
            const __int128 exact = __int128(q.raw()) * p.raw(), unit = __int128(Fixed::Scale) * Fixed::Scale / 100;
            const __int128 c = ((exact < 0 ? -exact : exact) + unit / 2) / unit;
            return Fixed::fromRaw(int64_t(exact < 0 ? -c : c) * (Fixed::Scale / 100));
        };
        Oracle out;
        // One move: false when short. Returns what moved (positive).
        const auto move = [&](const QString& lsh, const QString& store, Fixed q, std::optional<Fixed> amount, Fixed& moved) {
            if ((rows.value(store).num + q).isNegative()) return false;
            R& r = rows[store];
            Fixed v;
            if (amount) v = *amount;
            else if (q.isNegative()) v = (r.num + q).isZero() ? -r.money : -costOf(-q, r.price);
            else v = costOf(q, r.price);
            v = cents(v);
            moved = v.isNegative() ? -v : v;
            r.num += q;
            r.money += v;
            if ((r.num.isZero() && !r.money.isZero()) || r.money.isNegative()) {
                records[lsh + "|" + store + "|G1"] += -r.money;
                r.money = Fixed();
            }
            if (r.num > Fixed()) r.price = r.money / r.num;
            return true;
        };
        for (const QString& lsh : order) {
            const Spec& s = *std::find_if(docs.cbegin(), docs.cend(), [&](const Spec& d) { return d.lsh == lsh; });
            const Fixed q = Fixed::fromString(s.qty), a = Fixed::fromString(s.amount);
            Fixed moved;
            bool ok = true;
            switch (s.kind) {
            case Doc::Receipt:
            case Doc::MaterialReturn:
            case Doc::ProfitLoss: ok = move(lsh, s.store, q, a, moved); break;
            case Doc::PurchaseReturn:
            case Doc::Requisition: ok = move(lsh, s.store, -q, -a, moved); break;
            case Doc::SalesNote:
            case Doc::RetailBill:
                ok = move(lsh, s.store, -q, std::nullopt, moved);
                costs[lsh] = moved;
                break;
            case Doc::MemberReturn:
                ok = move(lsh, s.store, q, std::nullopt, moved);
                costs[lsh] = moved;
                break;
            case Doc::Transfer:
                ok = move(lsh, s.store, -q, std::nullopt, moved);
                if (ok) {
                    Fixed taken;
                    move(lsh, s.to, q, moved, taken);
                    costs[lsh] = moved;
                }
                break;
            case Doc::Stocktake: break;
            }
            if (!ok) {
                out.shortAt = lsh;
                break;
            }
        }
        for (auto it = rows.cbegin(); it != rows.cend(); ++it)
            out.state << "kc " + it.key() + "|G1 " + it->num.toString(4) + "|" + it->price.toString(4) + "|" + it->money.toString(4);
        for (auto it = costs.cbegin(); it != costs.cend(); ++it) out.state << "cost " + it.key() + "|G1 " + it->toString(4);
        for (auto it = records.cbegin(); it != records.cend(); ++it)
            if (!it->isZero()) out.state << "tz " + it.key() + " " + it->toString(4);
        out.state.sort();
        return out;
    }

    static QStringList programState() { return shopState(); }
};

QR_TEST_MAIN(TestStockReplay)
#include "tst_stockreplay.moc"
