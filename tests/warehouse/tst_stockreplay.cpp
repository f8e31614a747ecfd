#include "DocActions.h"
#include "StockFixture.h"
#include "StockWalk.h"
#include "db/schema/Schema.h"
#include "warehouse/StockReports.h"
#include <QCryptographicHash>
#include <QMap>
#include <QRandomGenerator>
#include <QSqlRecord>

// The stock is the audited documents posted in the order of their audits, from each warehouse's
// latest carry-over. Whatever a shop audits, un-audits and deletes, its rows, every audited line's
// recorded cost and the records of what a move left beyond nothing are those of a fresh shop that
// audits the documents still audited, in the same order; an un-audit that a later move could not
// follow is refused in words that name the goods, the warehouse, the later document and the
// counts, and changes nothing. A month carried over is closed: what it holds stands, and what
// follows it is posted from its figures, again from the earlier one once it is reversed.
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
    QDate day{};  // else the next of February's days
};

// The documents, unaudited, in the order given (so that two shops number their lines alike).
void write(const QList<Spec>& docs)
{
    int day = 0;
    for (const Spec& s : docs) {
        const QByteArray q = s.qty.toLatin1(), a = s.amount.toLatin1();
        const QDate next(2026, 2, 1 + day++ % 27);
        doc(s.kind, s.lsh, s.day.isValid() ? s.day : next, s.store, {{s.matno, q.constData(), a.constData(), "0", "0"}}, "0",
            s.to);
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
    // names the later document Y, the count held h and the count needed n. "J01 2026-01-31": the
    // carry-over of warehouse 01 to that day from the day after its latest; "U01": the reversal of
    // its latest period; "!Y" after either: refused in words naming Y.
    QStringList steps;
    QStringList expect;   // "store|goods=num/price/money", "store|goods=none" or "cost|X=money"
    bool owing = false;   // its history owes pieces, which no fresh shop's audits do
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
// The same, dated.
Spec on(Spec s, int month, int day)
{
    s.day = QDate(2026, month, day);
    return s;
}

// What the lines of an audited document recorded they moved at cost.
QString costOfLines(const QList<Spec>& docs, const QString& lsh);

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
        // A closed month stands: the un-audit of X, dated after it, posts again only what
        // follows the carry-over, from its figures; S, audited after X but closed, keeps the 60.00
        // it took and the month's 6 pieces worth 40.00 are where the row starts.
        {"closed month stands",
         {on(receipt("R1", "10", "100"), 1, 10), on(sale("S", "4"), 1, 20), on(receipt("X", "10", "200"), 2, 5),
          on(back("XT", "1"), 2, 10)},
         {"+R1", "+X", "+S", "J01 2026-01-31", "-X", "+XT"},
         {"01|G1=7/6.6671/46.67", "cost|S=60.00", "cost|XT=6.67"}},
        // S2, dated after the month, audited before R2 dated inside it: once the month is carried
        // over the row starts from its 20 pieces worth 400.00 and S2 takes 5 at 20.00; reversed,
        // the month is open again and S2 costs what it did before R2.
        {"carry-over costs what follows from its figures",
         {on(receipt("R1", "10", "100"), 1, 5), on(sale("S2", "5"), 2, 3), on(receipt("R2", "10", "300"), 1, 25)},
         {"+R1", "+S2", "+R2", "J01 2026-01-31"},
         {"01|G1=15/20.0000/300.00", "cost|S2=100.00"}},
        {"reversal posts the reopened month again",
         {on(receipt("R1", "10", "100"), 1, 5), on(sale("S2", "5"), 2, 3), on(receipt("R2", "10", "300"), 1, 25)},
         {"+R1", "+S2", "+R2", "J01 2026-01-31", "U01"},
         {"01|G1=15/23.3333/350.00", "cost|S2=50.00"}},
        // S0 dated in January took the pieces R3 brought in February: January closes owing 5
        // worth 60.00 at 12.00 a piece. From there R makes good what was owed, S2 owes 5 again,
        // taken at 12.00, and R3 brings them: the row ends as it stood, S2 costed anew.
        {"carry-over leaves what follows owing",
         {on(receipt("R", "5", "50"), 2, 1), on(sale("S2", "5"), 2, 2), on(receipt("R3", "5", "60"), 2, 3),
          on(sale("S0", "5"), 1, 20)},
         {"+R", "+S2", "+R3", "+S0", "J01 2026-01-31"},
         {"01|G1=0/12.0000/0.00", "cost|S0=60.00", "cost|S2=60.00"}},
        // R1 taken out after January closed: S2 takes January's 5 pieces. January reopened puts
        // S2 before R0 again, owing 5 from nothing at no price; S2 taken out, R0 stands alone.
        {"reversal posts the reopened month as audited",
         {on(receipt("R1", "5", "50"), 2, 1), on(sale("S2", "5"), 2, 2), on(receipt("R0", "5", "40"), 1, 20)},
         {"+R1", "+S2", "+R0", "J01 2026-01-31", "-R1", "U01"},
         {"01|G1=0/0.0000/0.00", "cost|S2=0.00"},
         true},
        {"reversal posts the reopened month, then the owing sale out",
         {on(receipt("R1", "5", "50"), 2, 1), on(sale("S2", "5"), 2, 2), on(receipt("R0", "5", "40"), 1, 20)},
         {"+R1", "+S2", "+R0", "J01 2026-01-31", "-R1", "U01", "-S2"},
         {"01|G1=5/8.0000/40.00"}},
        {"requisition and retail bill",
         {receipt("R0", "3", "10"), {Doc::Requisition, "LL", "01", "G1", "1", "5"}, receipt("R1", "6", "30"),
          {Doc::RetailBill, "XB", "01", "G1", "4", "0"}, {Doc::MaterialReturn, "TL", "01", "G1", "1.5", "2"},
          {Doc::ProfitLoss, "SY", "01", "G1", "-1", "-3.33"}},
         {"+R0", "+LL", "+R1", "+XB", "+TL", "+SY", "-R0!LL 0 1", "-LL", "-R1!XB 3 4", "-XB", "-R1"},
         {"01|G1=3.5/2.4771/8.67"}},
    };
    return all;
}

QString costOfLines(const QList<Spec>& docs, const QString& lsh)
{
    return number(db::scalar("select sum(cbmoney) from " + lineTable(kindOf(docs, lsh)) + " where lsh = :l", {{"l", lsh}}))
        .toString(2);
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
            if (step[0] == 'J' || step[0] == 'U') {
                const QString store = step.mid(1, 2);
                const QStringList before = shopState();
                const std::optional<warehouse::Period> last = warehouse::latestCarryOver(store);
                const warehouse::StockAction a =
                    step[0] == 'J' ? warehouse::carryOver(store, store, last ? last->to.addDays(1) : QDate(2026, 1, 1),
                                                          QDate::fromString(step.mid(4, 10), Qt::ISODate),
                                                          {.code = "Admin", .name = QStringLiteral("仓管员")})
                                   : warehouse::reverseCarryOver(store, last.value_or(warehouse::Period{}));
                QVERIFY2(a.done != refused, qPrintable(step + ": " + a.message));
                if (!refused) continue;
                QCOMPARE(shopState(), before);
                QVERIFY2(a.message.contains(QStringLiteral("库存不足: 商品 G1 在仓库 ") + store) && a.message.contains(named.value(0)),
                         qPrintable(step + ": " + a.message));
                continue;
            }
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
        for (const QString& e : c.expect) {
            const QString what = e.section('=', 0, 0);
            if (what.startsWith("cost|")) QCOMPARE(what + "=" + costOfLines(c.docs, what.mid(5)), e);
            else QCOMPARE(what + "=" + rowOf(e.section('|', 0, 0), e.section('|', 1).section('=', 0, 0)), e);
        }
        // A shop with a month carried over starts from it: the fresh shop only where none stands.
        if (c.owing || db::scalar("select count(*) from Mat_jzmt").toInt() > 0) return;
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

    // A random walk of audits, un-audits anywhere in the order, deletions, carry-overs of either
    // warehouse and their reversals, over two warehouses, four months and every kind. Its oracle
    // posts the documents it knows audited, in the order it audited them, by its own arithmetic
    // from the carry-overs it made (their figures its own sums): after every step every row,
    // every audited line's cost and every record agree, and a refusal is one the oracle foresees.
    // At the end everything is taken back, periods and audits, and no row is left.
    void randomWalk()
    {
        const QByteArray fixed = qgetenv("QR_WALK_SEED");
        const quint32 seedValue = fixed.isEmpty() ? QRandomGenerator::global()->generate() : fixed.toUInt();
        qInfo("randomWalk seed %u", seedValue);
        QRandomGenerator random(seedValue);
        const QStringList stores{"01", "02"};
        Model m;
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
            const WalkDoc d{Spec{k, QStringLiteral("W%1").arg(i, 2, 10, QChar('0')), store, "G1", (loss ? -qty : qty).toString(4),
                                 lineAmounts ? (loss ? -amount : amount).toString(2) : "0",
                                 k == Doc::Transfer ? stores[store == "01" ? 1 : 0] : QString()},
                            QDate(2026, 1 + random.bounded(4), 1 + random.bounded(28))};
            m.docs << d;
            const QByteArray q = d.spec.qty.toLatin1(), a = d.spec.amount.toLatin1();
            doc(k, d.spec.lsh, d.day, store, {{"G1", q.constData(), a.constData(), "0", "0"}}, "0", d.spec.to);
        }
        int done = 0, refusals = 0, unaudits = 0, carried = 0, reversed = 0;
        QString failure, lastRefusal;
        // Every state the walk passes through, as one digest: the same seed gives the same on
        // either engine.
        QCryptographicHash digest(QCryptographicHash::Sha1);
        const auto check = [&](const QString& what) {
            const QStringList want = m.replay(m.audited).state, have = programState();
            digest.addData(have.join('\n').toUtf8() + "\n\n");
            if (have != want && failure.isEmpty())
                failure = QStringLiteral("seed %1 %2:\n program %3\n oracle  %4\n %5").arg(seedValue).arg(what, have.join("; "),
                                                                                           want.join("; "), m.describe());
            return failure.isEmpty();
        };
        // A document audited or un-audited; false when the program and the oracle disagree.
        const auto turn = [&](const WalkDoc& given, bool on, const QString& what) {
            // A desk's bill stands on the day of its audit.
            const QDate wasDay = given.day;
            if (on && given.spec.kind == Doc::RetailBill) m.docAt(given.spec.lsh).day = db::serverNow().date();
            const WalkDoc& d = m.doc(given.spec.lsh);
            QStringList next = m.audited;
            const int at = on ? int(next.size()) : int(next.indexOf(d.spec.lsh));
            if (on) next << d.spec.lsh;
            else next.removeAll(d.spec.lsh);
            const bool closed = m.closed(d);
            QSet<QString> mine{d.spec.store};
            if (!d.spec.to.isEmpty()) mine << d.spec.to;
            Oracle o = closed ? Oracle{} : m.replay(next, at, mine, m.post(m.audited).owed);
            // An un-audit that leaves one of its rows below nothing, and lower than it stood
            // before the document, takes back what its row no longer holds.
            if (!closed && !on && !o.shortAt) {
                const Model::Posted before = m.post(m.audited.mid(0, at));
                for (const QString& store : mine)
                    if (o.rows.value(store).num.isNegative() && o.rows.value(store).num < before.rows.value(store).num)
                        o.shortAt = QString();
            }
            const bool takes = !closed && !o.shortAt;
            const goodsdoc::Result r = docactions::audit({d.spec.kind, d.spec.lsh}, on);
            const QString doc = QStringLiteral(" (%1 %2%3 %4 %5, %6)").arg(headTable(d.spec.kind), d.spec.store,
                                                                       d.spec.to.isEmpty() ? QString() : ">" + d.spec.to,
                                                                       d.spec.qty, d.spec.amount, d.day.toString(Qt::ISODate));
            if (r.ok() != takes || (!r.ok() && closed && !r.message.contains(QStringLiteral("结转")))
                || (!r.ok() && !on && !closed && !o.shortAt->isEmpty() && !r.message.contains(*o.shortAt))) {
                failure = QStringLiteral("seed %1 %2: program %3, oracle %4\n %5\n %6")
                              .arg(seedValue).arg(what + doc, r.ok() ? "took it" : r.message,
                                   closed ? "closed" : o.shortAt ? "short at " + *o.shortAt : "takes it", m.describe(),
                                   programState().join("; "));
                return false;
            }
            if (!r.ok()) {
                ++refusals;
                lastRefusal = what + ": " + r.message;
                m.docAt(d.spec.lsh).day = wasDay;
                return check(what);
            }
            ++done;
            unaudits += !on;
            m.audited = next;
            return check(what);
        };
        // A carry-over of the warehouse's next month, or the reversal of its latest period.
        const auto period = [&](const QString& store, bool close, const QString& what) {
            Model after = m;
            std::optional<QString> refusedBy;   // the words the refusal holds
            warehouse::StockAction a;
            if (close) {
                const QDate from = m.periods.value(store).isEmpty() ? QDate(2026, 1, 1) : m.periods[store].last().to.addDays(1);
                const QDate to = QDate(from.year(), from.month(), from.daysInMonth());
                if (to > QDate(2026, 3, 31)) return true;
                after.carryOver(store, from, to);
                a = warehouse::carryOver(store, store == "01" ? QStringLiteral("总仓") : QStringLiteral("分仓"), from, to,
                                         {.code = "Admin", .name = QStringLiteral("仓管员")});
            } else {
                if (m.periods.value(store).isEmpty()) return true;
                const ModelPeriod last = m.periods[store].last();
                if (const std::optional<QString> later = after.reverse(last.from, last.to)) refusedBy = *later;
                a = warehouse::reverseCarryOver(store, {.from = last.from, .to = last.to});
            }
            if (a.done == refusedBy.has_value() || (refusedBy && !a.message.contains(*refusedBy))) {
                failure = QStringLiteral("seed %1 %2: program %3, oracle %4\n %5")
                              .arg(seedValue).arg(what, a.done ? "did it" : a.message, refusedBy ? "refuses: " + *refusedBy : "does it",
                                   m.describe());
                return false;
            }
            if (a.done) {
                m = after;
                close ? ++carried : ++reversed;
            } else {
                ++refusals;
                lastRefusal = what + ": " + a.message;
            }
            return check(what);
        };
        QSet<QString> deleted;
        for (int step = 0; step < 260 && failure.isEmpty(); ++step) {
            const QString at = QStringLiteral("step %1 ").arg(step);
            const int pick = random.bounded(20);
            if (pick < 2) {
                const QString store = stores[random.bounded(2)];
                period(store, true, at + "carry-over " + store);
                continue;
            }
            if (pick < 3) {
                const QString store = stores[random.bounded(2)];
                period(store, false, at + "reversal " + store);
                continue;
            }
            const WalkDoc& d = m.docs[random.bounded(int(m.docs.size()))];
            if (deleted.contains(d.spec.lsh)) continue;
            const bool on = !m.audited.contains(d.spec.lsh);
            if (on && random.bounded(8) == 0) {
                QVERIFY(docactions::remove({d.spec.kind, d.spec.lsh}).ok());
                deleted << d.spec.lsh;
                check(at + "delete " + d.spec.lsh);
                continue;
            }
            turn(d, on, at + (on ? "audit " : "un-audit ") + d.spec.lsh);
        }
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // Taken back: each round un-audits what it may, newest first, then reverses the latest
        // period; nothing is left.
        for (int round = 0; round < 20 && failure.isEmpty() && (!m.audited.isEmpty() || m.anyPeriod()); ++round) {
            for (int i = int(m.audited.size()) - 1; i >= 0 && failure.isEmpty(); --i) {
                const WalkDoc& d = m.doc(m.audited[i]);
                if (!m.closed(d)) turn(d, false, "end un-audit " + d.spec.lsh);
            }
            QString latest;
            for (const QString& s : stores)
                if (!m.periods.value(s).isEmpty() && (latest.isEmpty() || m.periods[s].last().to > m.periods[latest].last().to))
                    latest = s;
            if (!latest.isEmpty() && failure.isEmpty()) period(latest, false, "end reversal " + latest);
        }
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY2(m.audited.isEmpty() && !m.anyPeriod(), qPrintable(QStringLiteral("seed %1 left: %2 (%3)").arg(seedValue).arg(m.describe(), lastRefusal)));
        QCOMPARE(programState(), QStringList());
        QVERIFY2(done > 15 && unaudits > 5, qPrintable(QStringLiteral("seed %1: %2 done, %3 un-audits").arg(seedValue).arg(done).arg(unaudits)));
        qInfo("randomWalk seed %u: %d done, %d un-audits, %d carry-overs, %d reversals, %d refused, states %s", seedValue, done,
              unaudits, carried, reversed, refusals, digest.result().toHex().constData());
    }

private:
    struct Model_Row {
        Fixed num, price, money;
        bool exists = false;
    };
    struct Oracle {
        std::optional<QString> shortAt;   // the first document found short; empty: the un-audited one
        QStringList state;
        QMap<QString, Model_Row> rows;
    };
    struct WalkDoc {
        Spec spec;
        QDate day;
    };
    struct Figures {
        Fixed num, money;
        std::optional<Fixed> price;
    };
    struct ModelPeriod {
        QDate from, to;
        std::optional<Figures> line;   // G1's closing, when the carry-over has a line for it
    };

    // The walk's own books: its documents, the order of its audits, the periods it closed with
    // the figures it worked out for them, and what a closed document recorded when it closed.
    struct Model {
        QList<WalkDoc> docs;
        QStringList audited;   // in the order of their audits
        QMap<QString, QList<ModelPeriod>> periods;
        QMap<QString, Fixed> frozenCost;      // lsh
        QMap<QString, Fixed> frozenRecord;    // lsh|store

        // What the walk did, to replay a failure by hand: the audited documents in their
        // order and the periods with their figures.
        QString describe() const
        {
            QStringList out;
            for (const QString& lsh : audited) {
                const WalkDoc& d = doc(lsh);
                out << QStringLiteral("%1 %2 %3%4 %5 %6 %7").arg(lsh, headTable(d.spec.kind), d.spec.store,
                                                                  d.spec.to.isEmpty() ? QString() : ">" + d.spec.to, d.spec.qty,
                                                                  d.spec.amount, d.day.toString(Qt::ISODate));
            }
            for (auto it = periods.cbegin(); it != periods.cend(); ++it)
                for (const ModelPeriod& p : *it)
                    out << QStringLiteral("period %1 to %2: %3").arg(it.key(), p.to.toString(Qt::ISODate),
                                                                     p.line ? p.line->num.toString(4) + "|" + p.line->money.toString(4)
                                                                                  + "|" + (p.line->price ? p.line->price->toString(4) : "null")
                                                                            : QStringLiteral("no line"));
            return "audited " + out.join("; ");
        }
        WalkDoc& docAt(const QString& lsh)
        {
            return *std::find_if(docs.begin(), docs.end(), [&](const WalkDoc& d) { return d.spec.lsh == lsh; });
        }
        const WalkDoc& doc(const QString& lsh) const
        {
            return *std::find_if(docs.cbegin(), docs.cend(), [&](const WalkDoc& d) { return d.spec.lsh == lsh; });
        }
        bool anyPeriod() const
        {
            return std::any_of(periods.cbegin(), periods.cend(), [](const QList<ModelPeriod>& p) { return !p.isEmpty(); });
        }
        QDate end(const QString& store) const { return periods.value(store).isEmpty() ? QDate() : periods[store].last().to; }
        bool closedIn(const QString& store, const QDate& day) const { return end(store).isValid() && day <= end(store); }
        bool closed(const WalkDoc& d) const
        {
            return closedIn(d.spec.store, d.day) || (!d.spec.to.isEmpty() && closedIn(d.spec.to, d.day));
        }

        using Row = Model_Row;
        struct Posted {
            QMap<QString, Row> rows;
            QMap<QString, Fixed> costs, records;   // lsh; lsh|store
            QSet<QString> owed;                    // lsh|store: moves that left their row owing
            std::optional<QString> shortAt;
        };

        // The documents in `order` posted from each warehouse's latest carry-over, those dated
        // after it: a row's money and count, its price the average to four places (an emptied
        // row keeps its last), every amount in cents; an out-move at cost takes its pieces at the
        // price, or all the row holds when it empties it; what is left in an empty row, or below
        // nothing, is the document's record. A closed transfer moves its open side at what it
        // recorded when it closed.
        // Strict from index strictFrom on the rows of strictRows (and those a transfer after it
        // takes from them): a move there that finds too little stops the posting, which then
        // names it; elsewhere history posts as it was audited, leaving its row owing.
        Posted post(const QStringList& order, int strictFrom = -1, QSet<QString> strictRows = {},
                    const QSet<QString>& owedBefore = {}) const
        {
            Posted out;
            for (auto it = periods.cbegin(); it != periods.cend(); ++it)
                if (!it->isEmpty() && it->last().line) {
                    const Figures& f = *it->last().line;
                    Row r{.num = f.num, .price = f.price.value_or(Fixed()), .money = f.money, .exists = true};
                    if (!f.price && r.num > Fixed() && !r.money.isNegative()) r.price = r.money / r.num;
                    out.rows[it.key()] = r;
                }
            bool strict = false;
            const auto move = [&](const QString& lsh, const QString& store, Fixed q, std::optional<Fixed> amount, Fixed& moved) {
                Row& r = out.rows[store];
                if (q.isNegative() && (r.num + q).isNegative()) {
                    // A move after the document that did not owe before may not come to owe.
                    if (strict && strictRows.contains(store) && !owedBefore.contains(lsh + "|" + store)) return false;
                    out.owed << lsh + "|" + store;
                }
                r.exists = true;
                // A row starting below nothing in worth, or with worth at no pieces, is set right
                // first, into the document's record; what it holds is then worth nothing.
                if ((r.num.isZero() && !r.money.isZero()) || r.money.isNegative()) {
                    out.records[lsh + "|" + store] += -r.money;
                    r.money = Fixed();
                    if (r.num > Fixed()) r.price = Fixed();
                }
                Fixed v;
                if (amount) v = *amount;
                else if (q.isNegative()) v = (r.num + q).isZero() ? -r.money : -Walk::costOf(-q, r.price);
                else v = Walk::costOf(q, r.price);
                v = v.rounded(2);
                moved = q.isNegative() ? -v : v;
                r.num += q;
                r.money += v;
                if ((r.num.isZero() && !r.money.isZero()) || r.money.isNegative()) {
                    out.records[lsh + "|" + store] += -r.money;
                    r.money = Fixed();
                }
                if (r.num > Fixed()) r.price = r.money / r.num;
                return true;
            };
            for (int i = 0; i < order.size(); ++i) {
                const QString& lsh = order[i];
                const WalkDoc& d = doc(lsh);
                const Spec& s = d.spec;
                const Fixed q = Fixed::fromString(s.qty), a = Fixed::fromString(s.amount);
                Fixed moved;
                bool ok = true;
                const bool open = !closedIn(s.store, d.day);
                strict = strictFrom >= 0 && i >= strictFrom;
                if (strict && s.kind == Doc::Transfer && open && !closedIn(s.to, d.day) && strictRows.contains(s.store))
                    strictRows << s.to;
                switch (s.kind) {
                case Doc::Receipt:
                case Doc::MaterialReturn:
                case Doc::ProfitLoss: ok = !open || move(lsh, s.store, q, a, moved); break;
                case Doc::PurchaseReturn:
                case Doc::Requisition: ok = !open || move(lsh, s.store, -q, -a, moved); break;
                case Doc::SalesNote:
                case Doc::RetailBill:
                    ok = !open || move(lsh, s.store, -q, std::nullopt, moved);
                    if (open) out.costs[lsh] = moved;
                    break;
                case Doc::MemberReturn:
                    ok = !open || move(lsh, s.store, q, std::nullopt, moved);
                    if (open) out.costs[lsh] = moved;
                    break;
                case Doc::Transfer: {
                    const bool takes = !closedIn(s.to, d.day);
                    const std::optional<Fixed> frozen = frozenCost.contains(lsh) ? std::optional(frozenCost[lsh]) : std::nullopt;
                    Fixed given = frozen.value_or(Fixed());
                    if (open) {
                        ok = move(lsh, s.store, -q, takes ? std::nullopt : std::optional(-given), moved);
                        given = moved;
                    }
                    if (ok && takes) {
                        Fixed taken;
                        move(lsh, s.to, q, given, taken);
                    }
                    if (open && takes) out.costs[lsh] = moved;
                    break;
                }
                case Doc::Stocktake: break;
                }
                if (!ok) {
                    out.shortAt = lsh;
                    break;
                }
            }
            return out;
        }

        Oracle replay(const QStringList& order, int strictFrom = -1, const QSet<QString>& strictRows = {},
                      const QSet<QString>& owedBefore = {}) const
        {
            Oracle out;
            const Posted p = post(order, strictFrom, strictRows, owedBefore);
            out.shortAt = p.shortAt;
            out.rows = p.rows;
            for (auto it = p.rows.cbegin(); it != p.rows.cend(); ++it)
                if (it->exists)
                    out.state << "kc " + it.key() + "|G1 " + it->num.toString(4) + "|" + it->price.toString(4) + "|" + it->money.toString(4);
            QMap<QString, Fixed> costs = p.costs, records = p.records;
            for (const QString& lsh : order)
                if (frozenCost.contains(lsh)) costs[lsh] = frozenCost[lsh];
            for (auto it = frozenRecord.cbegin(); it != frozenRecord.cend(); ++it)
                if (order.contains(it.key().section('|', 0, 0))) records[it.key()] += *it;
            for (auto it = costs.cbegin(); it != costs.cend(); ++it) out.state << "cost " + it.key() + "|G1 " + it->toString(4);
            for (auto it = records.cbegin(); it != records.cend(); ++it)
                if (!it->isZero()) out.state << "tz " + it.key() + "|G1 " + it->toString(4);
            out.state.sort();
            return out;
        }

        // The moves of the audited documents on a warehouse, as posted now (closed ones as they
        // recorded): day, signed pieces, value, the document; records as moves without pieces.
        struct Line {
            QDate day;
            Fixed num, value;
            QString lsh;
        };
        QList<Line> movesOn(const QString& store) const
        {
            const Posted p = post(audited);
            QList<Line> out;
            for (const QString& lsh : audited) {
                const WalkDoc& d = doc(lsh);
                const Spec& s = d.spec;
                if (s.store != store && s.to != store) continue;
                const Fixed q = Fixed::fromString(s.qty), a = Fixed::fromString(s.amount);
                const Fixed cost = frozenCost.contains(lsh) ? frozenCost[lsh] : p.costs.value(lsh);
                Line l{.day = d.day, .lsh = lsh};
                switch (s.kind) {
                case Doc::Receipt:
                case Doc::MaterialReturn:
                case Doc::ProfitLoss: l.num = q, l.value = a; break;
                case Doc::PurchaseReturn:
                case Doc::Requisition: l.num = -q, l.value = -a; break;
                case Doc::SalesNote:
                case Doc::RetailBill: l.num = -q, l.value = -cost; break;
                case Doc::MemberReturn: l.num = q, l.value = cost; break;
                case Doc::Transfer:
                    l.num = s.store == store ? -q : q;
                    l.value = s.store == store ? -cost : cost;
                    break;
                case Doc::Stocktake: break;
                }
                out << l;
                const QString rk = lsh + "|" + store;
                const Fixed rec = frozenRecord.contains(rk) ? frozenRecord[rk] : p.records.value(rk);
                if (!rec.isZero()) out << Line{.day = d.day, .num = Fixed(), .value = rec, .lsh = lsh + "-" + store};
            }
            return out;
        }

        // A carry-over of the store from .. to: the previous closing plus the moves dated in the
        // period; a line at or below nothing, in count or worth, takes the price the row last had
        // holding pieces worth something, its moves taken by day (what came in before what left),
        // unless nothing dated later moved the row: then the row's price as it stands. The
        // period's documents close with what they recorded.
        void carryOver(const QString& store, const QDate& from, const QDate& to)
        {
            const std::optional<Figures> prev = periods.value(store).isEmpty() ? std::nullopt : periods[store].last().line;
            const QDate prevEnd = end(store);
            QList<Line> moves = movesOn(store);
            std::optional<Figures> line = prev;
            bool later = false;
            QList<Line> inPeriod;
            for (const Line& l : moves) {
                if (l.day > to) later = true;
                if ((prevEnd.isValid() && l.day <= prevEnd) || l.day > to) continue;
                if (!line) line = Figures{};
                line->num += l.num;
                line->money += l.value;
                inPeriod << l;
            }
            if (!line) return;   // nothing to carry: no carry-over is written
            const Posted now = post(audited);
            if (!later) {
                line->price = now.rows.contains(store) && now.rows[store].exists ? std::optional(now.rows[store].price) : std::nullopt;
            } else if (line->num > Fixed() && !line->money.isNegative()) {
                line->price = line->money / line->num;
            } else {
                std::optional<Fixed> last = prev ? prev->price : std::nullopt;
                Fixed num = prev ? prev->num : Fixed(), money = prev ? prev->money : Fixed();
                if (num > Fixed() && !money.isNegative()) last = money / num;
                std::sort(inPeriod.begin(), inPeriod.end(), [](const Line& a, const Line& b) {
                    return std::tie(a.day, b.num, a.lsh) < std::tie(b.day, a.num, b.lsh);
                });
                for (const Line& l : inPeriod) {
                    num += l.num;
                    money += l.value;
                    if (num > Fixed() && !money.isNegative()) last = money / num;
                }
                line->price = last ? last : (now.rows.contains(store) ? std::optional(now.rows[store].price) : std::nullopt);
            }
            // What the documents it closes recorded stands.
            for (const QString& lsh : audited) {
                const WalkDoc& d = doc(lsh);
                if (d.spec.store != store && d.spec.to != store) continue;
                if (d.day > to || (prevEnd.isValid() && d.day <= prevEnd)) continue;
                if (!frozenCost.contains(lsh) && now.costs.contains(lsh)) frozenCost[lsh] = now.costs[lsh];
                const QString rk = lsh + "|" + store;
                if (!frozenRecord.contains(rk)) frozenRecord[rk] = now.records.value(rk);
            }
            periods[store] << ModelPeriod{.from = from, .to = to, .line = line};
        }

        // The reversal of the period from .. to in every warehouse that closed exactly it; the
        // warehouse whose later period stands when one does.
        std::optional<QString> reverse(const QDate& from, const QDate& to)
        {
            for (auto it = periods.cbegin(); it != periods.cend(); ++it)
                for (const ModelPeriod& p : *it)
                    if (p.from == from && p.to == to && it->last().to > to) return it.key();
            for (auto it = periods.begin(); it != periods.end(); ++it)
                if (!it->isEmpty() && it->last().from == from && it->last().to == to) it->removeLast();
            for (auto it = frozenRecord.begin(); it != frozenRecord.end();) {
                const QString store = it.key().section('|', 1);
                if (!closedIn(store, doc(it.key().section('|', 0, 0)).day)) it = frozenRecord.erase(it);
                else ++it;
            }
            for (auto it = frozenCost.begin(); it != frozenCost.end();) {
                if (!closed(doc(it.key()))) it = frozenCost.erase(it);
                else ++it;
            }
            return std::nullopt;
        }
    };

    using Walk = stockwalk::Walk;

    static QStringList programState() { return shopState(); }
};

QR_TEST_MAIN(TestStockReplay)
#include "tst_stockreplay.moc"
