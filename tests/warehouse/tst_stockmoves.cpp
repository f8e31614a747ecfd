#include "StockFixture.h"
#include "StockWalk.h"
#include "DocActions.h"
#include "pos/RetailBill.h"
#include "purchasing/PurchaseDoc.h"
#include "sales/SaleDocument.h"
#include "warehouse/StockMoves.h"
#include "warehouse/StockReports.h"
#include "warehouse/StoreDoc.h"
#include "warehouse/Transfer.h"
#include "platform/db/Once.h"
#include "platform/db/RowList.h"
#include <QMap>
#include <algorithm>
#include <QSet>
#include <QRandomGenerator>
#include <random>
#include <QSqlRecord>

// The movement rule against the stock procedures: whatever sequence of audits and un-audits of
// every document kind and retail bill runs, the closing stock the rule computes from the last
// carry-over and the audited documents equals mat_kc for every warehouse and goods item, in
// quantity and in value.
namespace {

using namespace stockfx;
using docactions::Pooled;
using docactions::audit;
using docactions::remove;

// An un-audited document's lines changed through the save the windows use.
goodsdoc::Result editLines(const Pooled& d, const std::function<void(QList<goodsdoc::GoodsLine>&, QList<qint64>&)>& change)
{
    using warehouse::StoreDocKind;
    const auto with = [&](auto loaded, const auto& save) {
        if (!loaded) return goodsdoc::refused(QStringLiteral("not found"));
        change(loaded->lines, loaded->removedOrds);
        return save(*loaded);
    };
    const auto storeDoc = [&](StoreDocKind k) {
        return with(warehouse::loadStoreDoc(k, d.lsh), [k](warehouse::StoreDoc& x) { return warehouse::saveStoreDoc(k, x); });
    };
    const auto purchase = [&](purchasing::Kind k) {
        return with(purchasing::loadDoc(k, d.lsh), [k](purchasing::PurchaseDoc& x) { return purchasing::saveDoc(k, x); });
    };
    const auto sale = [&](sales::SaleKind k) {
        return with(sales::loadSale(k, d.lsh), [k](sales::SaleDoc& x) { return sales::saveSale(k, x); });
    };
    switch (d.kind) {
    case Doc::Receipt: return purchase(purchasing::Kind::Receipt);
    case Doc::PurchaseReturn: return purchase(purchasing::Kind::Return);
    case Doc::Transfer: return with(warehouse::loadTransfer(d.lsh), [](warehouse::Transfer& x) { return warehouse::saveTransfer(x); });
    case Doc::Requisition: return storeDoc(StoreDocKind::Requisition);
    case Doc::MaterialReturn: return storeDoc(StoreDocKind::MaterialReturn);
    case Doc::ProfitLoss: return storeDoc(StoreDocKind::ProfitLoss);
    case Doc::Stocktake: return storeDoc(StoreDocKind::Stocktake);
    case Doc::SalesNote: return sale(sales::SaleKind::DeliveryNote);
    case Doc::MemberReturn: return sale(sales::SaleKind::MemberReturn);
    case Doc::RetailBill: break;
    }
    return goodsdoc::refused(QStringLiteral("not a goods document"));
}

// Quantity and amount per "warehouse|goods", rows of neither left out.
QMap<QString, QString> figures(const QString& sql, const db::Params& p = {})
{
    QMap<QString, std::pair<Fixed, Fixed>> sums;
    for (const QSqlRecord& r : db::records(sql, p)) {
        auto& f = sums[r.value(0).toString().trimmed().toUpper() + "|" + r.value(1).toString().trimmed().toUpper()];
        f.first += Fixed::fromVariant(r.value(2));
        f.second += Fixed::fromVariant(r.value(3));
    }
    QMap<QString, QString> out;
    for (auto it = sums.begin(); it != sums.end(); ++it)
        if (!it->first.isZero() || !it->second.isZero()) out[it.key()] = it->first.toString() + " / " + it->second.toString();
    return out;
}

QString differences(const QMap<QString, QString>& a, const QMap<QString, QString>& b)
{
    QStringList out;
    QStringList keys = a.keys() + b.keys();
    keys.removeDuplicates();
    for (const QString& k : keys)
        if (a.value(k) != b.value(k)) out << k + " rule " + a.value(k) + " mat_kc " + b.value(k);
    return out.join("; ");
}

// Quantities and values alike: a movement is worth in the reports what it moved in mat_kc.
QString invariantBroken()
{
    const db::Stmt s = warehouse::closingStockStatement();
    return differences(figures(s.sql, s.params), figures("select storeno, matno, num, alMoney from mat_kc"));
}

// Every stock row and every counted stock value adjustment with an amount.
QStringList stockState()
{
    QStringList out;
    for (const QString& r : qrtest::rowsText("select storeno, matno, num, price, alMoney from mat_kc order by storeno, matno"))
        out << "kc " + r;
    out << qrtest::rowsText("select m.srclsh, m.srctable, m.sllx, m.storeno, d.Matno, d.almoney from Mat_KCTZmt m "
                            "join Mat_KCTZdt d on d.lsh = m.lsh where d.almoney <> 0 and m.flag = '1' "
                            "order by m.srclsh, m.srctable, m.sllx, m.storeno, d.Matno, d.almoney");
    return out;
}

} // namespace

class TestStockMoves : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        const QString why = qrtest::freshDatabaseWith(seed);
        QVERIFY2(why.isEmpty(), qPrintable(why));
    }

    // Stock carried over at the end of January (G1 100 and G2 50 in 01, G1 20 in 02; every
    // goods item at one cost, so that the documents valued at their lines agree with it) and a pool
    // of unaudited February documents of every kind, some with 1.5 pieces, some that would take
    // more than there is. Five hundred random audits and un-audits; after each the rule and
    // mat_kc agree, whether the action went through or was refused.
    void closingFromTheDocumentsEqualsTheStockTable()
    {
        // An audited document dated in the month closed after it counts for nothing now (the
        // server refuses one written into a closed month).
        doc(Doc::Receipt, "OLD", QDate(2026, 1, 20), "01", {{"G1", "7", "17.5"}});
        carriedOver("J1", "01", QDate(2026, 1, 1), QDate(2026, 1, 31), {{"G1", "100", "250"}, {"G2", "50", "100"}});
        carriedOver("J2", "02", QDate(2026, 1, 1), QDate(2026, 1, 31), {{"G1", "20", "50"}});
        db::execute("insert into mat_kc(storeno, matno, num, price, alMoney) values"
                    "('01','G1',100,2.5,250),('01','G2',50,2,100),('02','G1',20,2.5,50)");

        QList<Pooled> pool;
        int n = 0;
        auto add = [&](Doc k, const QString& store, const QList<Line>& lines, const QString& to = {}) {
            const QString lsh = QStringLiteral("D%1").arg(++n, 3, 10, QChar('0'));
            doc(k, lsh, QDate(2026, 2, 1 + n % 27), store, lines, "0", to);
            pool << Pooled{k, lsh};
        };
        for (const QString& s : {QStringLiteral("01"), QStringLiteral("02")}) {
            add(Doc::Receipt, s, {{"G1", "12", "30"}, {"G3", "1.5", "10.5"}});
            add(Doc::Receipt, s, {{"G2", "5", "10"}});
            add(Doc::PurchaseReturn, s, {{"G1", "3", "7.5"}});
            add(Doc::Requisition, s, {{"G1", "1.5", "3.75"}, {"G2", "2", "4"}});
            add(Doc::MaterialReturn, s, {{"G1", "1", "2.5"}});
            add(Doc::ProfitLoss, s, {{"G1", "-2", "-5"}, {"G3", "0.5", "3.5"}});
            add(Doc::Stocktake, s, {{"G1", "99", "0"}});
            add(Doc::SalesNote, s, {{"G1", "4", "39.96", "2.5", "9.99"}, {"G3", "1", "15", "7", "15"}});
            add(Doc::MemberReturn, s, {{"G1", "1", "9.99", "2.5", "9.99"}});
            add(Doc::RetailBill, s, {{"G1", "1.5", "14.99", "2.5", "9.99"}, {"G2", "30", "120", "2", "4"}});
            // Priced at sale (9.99 less a whole per cent), moved at cost: the reports count the cost.
            add(Doc::Transfer, s, {{"G1", "6", "17.94"}}, s == "01" ? "02" : "01");
            // A negative line: the in warehouse gives.
            add(Doc::Transfer, s, {{"G1", "-2", "-5.98"}, {"G2", "1", "2.97"}}, s == "01" ? "02" : "01");
        }
        add(Doc::SalesNote, "02", {{"G2", "400", "1600", "2", "4"}});   // never enough stock
        // Line amounts that differ from what the row holds: a typed amount, a four-place cost
        // (3.3333 a piece), an amount above the row's value, and documents that empty a row.
        add(Doc::Requisition, "01", {{"G1", "1.5", "5"}});
        add(Doc::Receipt, "02", {{"G3", "3", "10"}});
        add(Doc::PurchaseReturn, "02", {{"G3", "1.5", "12"}});
        add(Doc::Requisition, "01", {{"G2", "50", "99.99"}});
        add(Doc::PurchaseReturn, "02", {{"G1", "20", "50.01"}});
        add(Doc::ProfitLoss, "01", {{"G2", "-50", "-150"}});
        QVERIFY2(invariantBroken().isEmpty(), qPrintable(invariantBroken()));

        const QByteArray fixed = qgetenv("QR_WALK_SEED");
        const quint32 seed = fixed.isEmpty() ? QRandomGenerator::global()->generate() : fixed.toUInt();
        qInfo("closingFromTheDocumentsEqualsTheStockTable seed %u", seed);
        QRandomGenerator random(seed);
        int applied = 0, refused = 0;
        QSet<int> auditedKinds;
        // A sale needs what a receipt brought: a walk that has not yet audited every kind goes on
        // a while, so that each kind is posted whatever the seed.
        for (int i = 0; i < 500 || (auditedKinds.size() < 10 && i < 2000); ++i) {
            const Pooled& d = pool.at(random.bounded(int(pool.size())));
            const bool audited = db::text(db::scalar("select flag from " + headTable(d.kind) + " where lsh = :l",
                                                     {{"l", d.lsh}})) == "1";
            const goodsdoc::Result r = audit(d, !audited);
            (r.ok() ? applied : refused)++;
            if (r.ok() && !audited) auditedKinds << int(d.kind);
            const QString broken = invariantBroken();
            QVERIFY2(broken.isEmpty(), qPrintable(QStringLiteral("seed %1, step %2 (%3 %4): %5")
                                                      .arg(seed).arg(i).arg(d.lsh, audited ? "un-audit" : "audit", broken)));
        }
        // The sequence did move stock both ways, and some audits were refused for short stock.
        QVERIFY2(applied > 100, qPrintable(QString::number(applied)));
        QVERIFY(refused > 0);
        QVERIFY2(auditedKinds.size() == 10, qPrintable(QStringLiteral("seed %1: %2 kinds audited").arg(seed).arg(auditedKinds.size())));
    }

    // 01 holds G1 1000 pieces worth 3333.33 (3.3333 a piece), carried over so at the end of
    // January. A February document of each kind that posts its line amounts moves all 1000 (in
    // or out) at an amount that is not what the row holds. One movement is one figure: after
    // the audit mat_kc, the monthly report and the carry-over agree to the cent; an un-audit
    // leaves mat_kc exactly as it was.
    void lineAmountsKeepOneFigure_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("audited");   // mat_kc num / alMoney after the audit
        const struct {
            const char* name;
            Doc kind;
            const char* qty;
            int out;
        } kinds[] = {{"requisition", Doc::Requisition, "1000", 1},
                     {"purchase return", Doc::PurchaseReturn, "1000", 1},
                     {"loss", Doc::ProfitLoss, "-1000", 1},
                     {"receipt", Doc::Receipt, "1000", -1},
                     {"material return", Doc::MaterialReturn, "1000", -1}};
        const struct {
            const char* name;
            const char* amount;
        } amounts[] = {{"at the four-place cost", "3333.30"}, {"typed", "3000.00"}, {"above the row", "4000.00"}};
        for (const auto& k : kinds)
            for (const auto& a : amounts) {
                const Fixed moved = Fixed::fromString(a.amount);
                const Fixed left = k.out > 0 ? Fixed::fromString("3333.33") - moved : Fixed::fromString("3333.33") + moved;
                const QString signedAmount = QString(k.qty).startsWith('-') ? "-" + QString(a.amount) : QString(a.amount);
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(k.name, a.name)))
                    << int(k.kind) << QString(k.qty) << signedAmount
                    << QString(k.out > 0 ? QStringLiteral("0.0000 / 0.0000")
                                         : QStringLiteral("2000.0000 / ") + left.toString());
            }
    }
    void lineAmountsKeepOneFigure()
    {
        QFETCH(int, kind);
        QFETCH(QString, qty);
        QFETCH(QString, amount);
        QFETCH(QString, audited);
        carriedOver("J1", "01", QDate(2026, 1, 1), QDate(2026, 1, 31), {{"G1", "1000", "3333.33"}});
        db::execute("insert into mat_kc(storeno, matno, num, price, alMoney) values('01','G1',1000,3.3333,3333.33)");
        const QByteArray q = qty.toLatin1(), a = amount.toLatin1();
        doc(Doc(kind), "D1", QDate(2026, 2, 10), "01", {{"G1", q.constData(), a.constData()}}, "0");
        const Pooled d{Doc(kind), "D1"};
        const auto stock = [] {
            const QList<QSqlRecord> r = db::records("select num, alMoney from mat_kc where storeno = '01' and matno = 'G1'");
            return r.isEmpty() ? QString("none")
                               : Fixed::fromVariant(r[0].value(0)).toString() + " / " + Fixed::fromVariant(r[0].value(1)).toString();
        };
        const QString before = stock();
        const auto monthly = [] {
            const db::HeldStmt m = warehouse::monthReport({.store = "01", .from = QDate(2026, 2, 1), .to = QDate(2026, 2, 28)});
            QStringList out;
            for (const QSqlRecord& r : db::records(m.stmt.sql, m.stmt.params))
                out << Fixed::fromVariant(r.value("num")).toString() + " / " + Fixed::fromVariant(r.value("money")).toString();
            return out.join("; ");
        };
        const auto history = [] {
            const db::HeldStmt h = warehouse::history({.store = "01", .to = QDate(2026, 2, 28)});
            QStringList out;
            for (const QSqlRecord& r : db::records(h.stmt.sql, h.stmt.params))
                out << Fixed::fromVariant(r.value("num")).toString() + " / " + Fixed::fromVariant(r.value("almoney")).toString();
            return out.join("; ");
        };

        for (int round = 0; round < 2; ++round) {
            QVERIFY(audit(d, true).ok());
            QCOMPARE(stock(), audited);
            QVERIFY2(invariantBroken().isEmpty(), qPrintable(invariantBroken()));
            QCOMPARE(monthly(), audited);
            QCOMPARE(history(), audited);
            QVERIFY(audit(d, false).ok());
            QCOMPARE(stock(), before);
            QVERIFY2(invariantBroken().isEmpty(), qPrintable(invariantBroken()));
        }
        // The month closed with the document audited stores what the stock holds.
        QVERIFY(audit(d, true).ok());
        QVERIFY(warehouse::carryOver("01", "总仓", QDate(2026, 2, 1), QDate(2026, 2, 28), {.code = "Admin", .name = QStringLiteral("仓管员")}).done);
        QCOMPARE(qrtest::rowsText("select a.num, a.almoney from Mat_JZDT a join Mat_jzmt b on a.lsh = b.lsh "
                                  "where b.StoreNo = '01' and b.lsh <> 'J1'"),
                 QStringList{audited.section(" / ", 0, 0).chopped(2) + "|" + audited.section(" / ", 1).chopped(2)});
    }

    // The carry-over stores the closing amounts as mat_kc holds them: 3333.33 less a requisition
    // typed at 3286.66 is 46.67, not the binary 46.67000000000007 that SQLite's REAL sum gives.
    void carryOverStoresWholeCents()
    {
        carriedOver("J1", "01", QDate(2026, 1, 1), QDate(2026, 1, 31), {{"G1", "1000", "3333.33"}});
        db::execute("insert into mat_kc(storeno, matno, num, price, alMoney) values('01','G1',1000,3.3333,3333.33)");
        doc(Doc::Requisition, "D1", QDate(2026, 2, 10), "01", {{"G1", "500", "3286.66"}}, "0");
        QVERIFY(audit({Doc::Requisition, "D1"}, true).ok());
        QVERIFY(warehouse::carryOver("01", "总仓", QDate(2026, 2, 1), QDate(2026, 2, 28), {.code = "Admin", .name = QStringLiteral("仓管员")}).done);
        QCOMPARE(db::scalar("select count(*) from Mat_JZDT a join mat_kc k on k.matno = a.MatNo and k.storeno = '01' "
                            "where a.lsh <> 'J1' and a.almoney = k.alMoney and a.almoney = 46.67 and a.num = 500")
                     .toInt(),
                 1);
    }

    // Documents that empty a row, audited, un-audited, audited again and deleted in a script of
    // steps ("aR" audits R, "uR" un-audits it, "dR" deletes it, "eR" makes its lines G2's). A step marked "=k" leaves every
    // stock row (num, price, alMoney) and every stock value adjustment exactly as step k left them
    // (0: the start): an audit and the un-audit after it are each other's exact inverse, whatever
    // ran before, and undone in any order the documents leave the start (an audit after an
    // un-audit costs the document at the rows as they stand then). A deletion moves no stock and leaves no adjustment naming the document; the
    // reports agree with mat_kc after every step. A start may be a row as the previous version
    // left it (an emptied row holding a remainder, no adjustment), its document audited.
    void unAuditIsNeutral_data()
    {
        QTest::addColumn<QStringList>("start");     // store matno num price alMoney: carried over, in mat_kc
        QTest::addColumn<QStringList>("left");      // mat_kc rows the previous version left, over the start
        QTest::addColumn<QStringList>("docs");      // name kind store qty amount [to]; '*' after the name: audited
        QTest::addColumn<QString>("script");
        const QStringList one{"01 G1 1 3.0000 3.00"};
        const QStringList oneAndEmpty{"01 G1 1 3.0000 3.00", "02 G1 0 3.3300 0"};
        const QStringList old{"01 G1 98 3.3333 326.66"};
        const QStringList oldLeft{"01 G1 0 3.3333 -73.34"};
        QTest::newRow("receipt un-audited after a sale at its cost")
            << one << QStringList() << QStringList{"R receipt 01 1 5.00", "S sale 01 1 9.99"}
            << "aR aS uR aR uR=3 aR uS=1 uR=0 aS aR uS uR=0 aR aS uR uS aS aR uS uR=0 aR aS uR dR uS";
        QTest::newRow("transfer in emptied again")
            << QStringList{"01 G1 3 4.1667 12.50", "02 G1 0 3.3300 0"} << QStringList()
            << QStringList{"Y transfer 01 1 0 02", "L loss 02 -1 -4.17"} << "aY uY=0 aY=1 uY=0 aY aL uL=5 uY=0";
        QTest::newRow("transfer un-audited after its goods were sold")
            << oneAndEmpty << QStringList()
            << QStringList{"Y transfer 01 1 0 02", "R receipt 02 1 5.00", "S sale 02 1 9.99"}
            << "aY aR aS uY aY uY=4 dY uS uR";
        for (const char* kind : {"requisition 01 1 3.50", "loss 01 -1 -2.00", "return 01 1 3.00", "sale 01 1 9.99"})
            QTest::newRow(qPrintable(QStringLiteral("%1 empties, a receipt fills").arg(QString(kind).section(' ', 0, 0))))
                << one << QStringList() << QStringList{"X " + QString(kind), "R receipt 01 1 5.00"}
                << "aX uX=0 aX=1 aR uR=1 uX=0 aR aX uR dR uX";
        QTest::newRow("member return un-audited after a receipt and a sale")
            << QStringList{"01 G1 0 3.0000 0"} << QStringList()
            << QStringList{"M mreturn 01 1 9.99", "R receipt 01 1 5.00", "S sale 01 1 9.99"}
            << "aM aR aS uM aM uM=4 aM uS uR uM=0";
        // Not in reverse order: the receipt is un-audited while a document that moved after it
        // stays audited, so the un-audit empties the row with a remainder. Undone in any order the
        // row comes back to the carry-over with no adjustment left; deleting the receipt first
        // too; audited again the receipt finds the row as it left it.
        for (const char* kind : {"sale 01 1 9.99", "requisition 01 1 3.50", "loss 01 -1 -3.50", "return 01 1 2.00"})
            QTest::newRow(qPrintable(QStringLiteral("receipt un-audited before the %1 after it").arg(QString(kind).section(' ', 0, 0))))
                << one << QStringList() << QStringList{"R receipt 01 1 5.00", "X " + QString(kind)}
                << "aR aX uR uX=0 aR aX uR aR uX=5 uR=0 aR aX uR dR uX=0";
        // The document that holds the receipt's remainder un-audited and audited again while the
        // receipt stays un-audited: the remainder goes with its un-audit, and the audit again costs
        // it afresh.
        for (const char* kind : {"sale 01 1 9.99", "requisition 01 1 3.50", "return 01 1 2.00"})
            QTest::newRow(qPrintable(QStringLiteral("%1 after an un-audited receipt undone and redone").arg(QString(kind).section(' ', 0, 0))))
                << one << QStringList() << QStringList{"R receipt 01 1 5.00", "X " + QString(kind)}
                << "aR aX uR uX aX aR uX uR=0 aR aX uR uX dR aX uX=0";
        QTest::newRow("sale holding an un-audited receipt's remainder deleted")
            << one << QStringList() << QStringList{"R receipt 01 1 5.00", "S sale 01 1 9.99"}
            << "aR aS uR uS=0 dS aR=1 uR=0";
        // Edited while un-audited to move another goods item: its remainder on the first becomes
        // the sale's own.
        QTest::newRow("receipt edited to other goods after its un-audit")
            << QStringList{"01 G1 1 3.0000 3.00", "01 G2 0 5.0000 0"} << QStringList()
            << QStringList{"R receipt 01 1 5.00", "S sale 01 1 9.99"} << "aR aS uR eR aR uS uR=0";
        QTest::newRow("receipt un-audited before two documents after it")
            << QStringList{"01 G1 2 3.0000 6.00"} << QStringList()
            << QStringList{"R receipt 01 1 5.00", "S sale 01 1 9.99", "L loss 01 -1 -4.50", "Q requisition 01 1 1.00"}
            << "aR aS aL uR uL uS=0 aR aS aL uR aR uS uL uR=0 aR aS aQ uR uS uQ=0 aR aS aL uR dR uL uS=0";
        QTest::newRow("transfer out un-audited before what was sold in")
            << oneAndEmpty << QStringList()
            << QStringList{"R receipt 02 1 5.00", "Y transfer 01 1 0 02", "S sale 02 1 9.99"}
            << "aR aY aS uY uS uR=0 aR aY aS uY aY uS uY uR=0 aR aY aS uY dY uS uR=0";
        QTest::newRow("receipt un-audited before a transfer out after it")
            << oneAndEmpty << QStringList()
            << QStringList{"R receipt 01 1 5.00", "Y transfer 01 1 0 02", "S sale 02 1 9.99"}
            << "aR aY uR uY=0 aR aY aS uR aR uS uY uR=0 aR aY uR dR uY=0";
        QTest::newRow("transfer after an un-audited receipt undone and redone")
            << oneAndEmpty << QStringList()
            << QStringList{"R receipt 01 1 5.00", "Y transfer 01 1 0 02", "S sale 02 1 9.99"}
            << "aR aY uR uY aY aR aS uR uS uY aY aS=8 aR=7 uS uR uY=0";
        // The document that filled an empty row un-audited while another keeps it filled: the row
        // emptied later by any document comes back to the price it had before either moved it.
        QTest::newRow("receipt into an empty row un-audited before a transfer in after it")
            << oneAndEmpty << QStringList() << QStringList{"R receipt 02 1 5.00", "Y transfer 01 1 0 02"}
            << "aR aY uR uY=0 aR aY uR aR uY uR=0 aY aR uY uR=0 aR aY uR dR uY=0";
        QTest::newRow("receipt into an empty row un-audited before a transfer in and a sale")
            << oneAndEmpty << QStringList()
            << QStringList{"R receipt 02 1 5.00", "Y transfer 01 1 0 02", "S sale 02 1 9.99"}
            << "aR aY aS uR uS uY=0 aR aY aS uS uR uY=0 aR aY uR aS uS uY=0 aR aY aS uY uS uR=0";
        // A row an un-audit empties holds the price the documents still audited leave in it, as
        // if the document had never been audited ("k02=n/price/money" checks a row).
        QTest::newRow("un-audited receipt, the transfer in and the sale left")
            << oneAndEmpty << QStringList()
            << QStringList{"R receipt 02 1 5.00", "Y transfer 01 1 0 02", "S sale 02 1 9.99"}
            << "aR aY aS uR k02=0/3/0 uS aS aR uS uY uR=0 aR aY aS uR aR uS uY uR=0";
        QTest::newRow("member return un-audited, the receipt and the sale after it left")
            << oneAndEmpty << QStringList()
            << QStringList{"M mreturn 02 1 9.99", "R receipt 02 1 5.00", "S sale 02 1 9.99"}
            << "aM aR aS uM k02=0/5/0 aM uM=4 uS uR=0 aM aR aS uM uS uR=0 aM aR aS uM uS aM aS uM uS uR=0";
        QTest::newRow("un-audited receipt between two fillings of the row")
            << QStringList{"01 G1 0 3.0000 0"} << QStringList()
            << QStringList{"R receipt 01 1 4.00", "S sale 01 1 9.99", "P receipt 01 1 7.00", "Q receipt 01 1 5.00",
                           "T sale 01 1 9.99"}
            << "aR aS aP aQ aT uP k01=0/5/0 aP uT uP uQ k01=0/4/0 uS uR=0";
        for (const char* kind : {"return 01 98 400.00", "requisition 01 98 400.00", "loss 01 -98 -400.00"}) {
            const QString name = QString(kind).section(' ', 0, 0);
            QTest::newRow(qPrintable(QStringLiteral("%1 the previous version audited").arg(name)))
                << old << oldLeft << QStringList{"X* " + QString(kind)} << "uX=0 aX uX=0 aX=2";
            QTest::newRow(qPrintable(QStringLiteral("%1 the previous version audited, a receipt after it").arg(name)))
                << old << oldLeft << QStringList{"X* " + QString(kind), "R receipt 01 10 30.00"} << "aR uX uR=0 aX";
        }
    }
    void unAuditIsNeutral()
    {
        QFETCH(QStringList, start);
        QFETCH(QStringList, left);
        QFETCH(QStringList, docs);
        QFETCH(QString, script);
        const auto stockRow = [](const QString& spec) {
            const QStringList f = spec.split(' ');
            db::execute("delete from mat_kc where storeno = :s and matno = :m", {{"s", f[0]}, {"m", f[1]}});
            db::execute("insert into mat_kc(storeno, matno, num, price, alMoney) values(:s, :m, :n, :p, :a)",
                        {{"s", f[0]}, {"m", f[1]}, {"n", Fixed::fromString(f[2]).toVariant()},
                         {"p", Fixed::fromString(f[3]).toVariant()}, {"a", Fixed::fromString(f[4]).toVariant()}});
        };
        // One carry-over per warehouse with its rows.
        QMap<QString, QList<QByteArray>> carried;
        for (const QString& r : start) {
            const QStringList f = r.split(' ');
            carried[f[0]] << f[1].toLatin1() << f[2].toLatin1() << f[4].toLatin1() << f[3].toLatin1();
            stockRow(r);
        }
        for (auto it = carried.cbegin(); it != carried.cend(); ++it) {
            QList<Closing> lines;
            for (int i = 0; i + 3 < it->size(); i += 4)
                lines << Closing{QString::fromLatin1((*it)[i]), (*it)[i + 1].constData(), (*it)[i + 2].constData(),
                                 (*it)[i + 3].constData()};
            carriedOver("J" + it.key(), it.key(), QDate(2026, 1, 1), QDate(2026, 1, 31), lines);
        }
        const QMap<QString, Doc> kinds{{"receipt", Doc::Receipt},   {"return", Doc::PurchaseReturn},
                                       {"transfer", Doc::Transfer}, {"requisition", Doc::Requisition},
                                       {"loss", Doc::ProfitLoss},   {"sale", Doc::SalesNote},
                                       {"mreturn", Doc::MemberReturn}};
        QMap<QString, Pooled> named;
        int day = 0;
        for (const QString& d : docs) {
            const QStringList f = d.split(' ');
            const QString name = QString(f[0]).remove('*');
            const Doc kind = kinds.value(f[1]);
            const QByteArray q = f[3].toLatin1(), a = f[4].toLatin1();
            const bool sale = kind == Doc::SalesNote || kind == Doc::MemberReturn;
            doc(kind, name, QDate(2026, 2, 10 + ++day), f[2], {{"G1", q.constData(), a.constData(), sale ? "0" : nullptr}},
                f[0].endsWith('*') ? "1" : "0", f.value(5));
            named.insert(name, Pooled{kind, name});
        }
        const auto state = stockState;
        const auto rowsOnly = [](const QStringList& st) {
            QStringList out;
            for (const QString& r : st)
                if (r.startsWith("kc ")) out << r;
            return out;
        };
        QList<QStringList> states{state()};
        for (const QString& r : left) stockRow(r);
        QVERIFY2(invariantBroken().isEmpty(), qPrintable("start: " + invariantBroken()));
        const QStringList steps = script.split(' ');
        for (int i = 0; i < steps.size(); ++i) {
            const QString step = steps[i];
            const Pooled d = named.value(step.mid(1, 1));
            const QString at = QStringLiteral("step %1 (%2)").arg(i + 1).arg(step);
            if (step[0] == 'k') {
                const QStringList want = step.section('=', 1).split('/');
                const QList<QSqlRecord> r = db::records("select num, price, alMoney from mat_kc where storeno = :s and matno = 'G1'",
                                                        {{"s", step.mid(1, 2)}});
                QVERIFY2(r.size() == 1, qPrintable(at));
                const QString got = Fixed::fromVariant(r[0].value(0)).toString() + "/" + Fixed::fromVariant(r[0].value(1)).toString()
                    + "/" + Fixed::fromVariant(r[0].value(2)).toString();
                for (int c = 0; c < 3; ++c)
                    QVERIFY2(Fixed::fromVariant(r[0].value(c)) == Fixed::fromString(want[c]), qPrintable(at + ": " + got));
                states << states.last();
                continue;
            }
            if (step[0] == 'e')
                db::execute("update " + lineTable(d.kind) + " set Matno = 'G2' where lsh = :l", {{"l", d.lsh}});
            const goodsdoc::Result r = step[0] == 'e' ? goodsdoc::Result{}
                                       : step[0] == 'd' ? remove(d)
                                                        : audit(d, step[0] == 'a');
            QVERIFY2(r.ok(), qPrintable(at + ": " + r.message));
            const QStringList now = state();
            if (step[0] == 'd') {
                QCOMPARE(rowsOnly(now), rowsOnly(states.last()));
                QVERIFY2(db::scalar("select count(*) from Mat_KCTZmt where srclsh = :l or unlsh = :u or lsh like :p",
                                    {{"l", d.lsh}, {"u", d.lsh}, {"p", d.lsh + "-%"}})
                                 .toInt()
                             == 0,
                         qPrintable(at));
            }
            if (const int eq = step.indexOf('='); eq > 0)
                QVERIFY2(now == states.value(step.mid(eq + 1).toInt()),
                         qPrintable(at + ": " + now.join("; ") + " against " + states.value(step.mid(eq + 1).toInt()).join("; ")));
            QVERIFY2(invariantBroken().isEmpty(), qPrintable(at + ": " + invariantBroken()));
            QCOMPARE(db::scalar("select count(*) from mat_kc where price < 0 or alMoney < 0").toInt(), 0);
            states << now;
        }
    }

    // Documents that fill and empty two small rows, audited, un-audited, edited and deleted in a
    // random order (seed printed, QR_WALK_SEED replays, QR_WALK_VERBOSE prints every posting). A
    // step edits an un-audited document's lines through the save the windows use (a count, an
    // amount, a line added or removed) or deletes it, or audits or un-audits one. After every step the walk's own record of what it did accounts
    // for every table the posting writes (see StockWalk.h), the reports agree with mat_kc and no
    // row is worth less than nothing; a refused step changes nothing; a step undone at once leaves
    // every row (num, price, alMoney) and adjustment exactly as before it, and done again exactly as
    // after it; undone in any order, every row holds its carry-over again (an empty one at the price
    // it was carried over at) with no adjustment left, and each document audited alone gives what
    // its lines give.
    void auditsInAnyOrder()
    {
        using stockwalk::Fig;
        using stockwalk::Typed;
        carriedOver("J01", "01", QDate(2026, 1, 1), QDate(2026, 1, 31), {{"G1", "2", "6.00", "3.00"}});
        carriedOver("J02", "02", QDate(2026, 1, 1), QDate(2026, 1, 31), {{"G1", "0", "0", "3.33"}});
        db::execute("insert into mat_kc(storeno, matno, num, price, alMoney) values('01','G1',2,3,6),('02','G1',0,3.33,0)");
        stockwalk::Walk walk;
        walk.start = {{"01", Fig{Fixed(2), Fixed(3), Fixed(6)}}, {"02", Fig{Fixed(), Fixed::fromString("3.33"), Fixed()}}};
        const struct {
            const char* name;
            Doc kind;
            const char* store;
            const char* qty;
            const char* amount;
            const char* to;
        } docs[] = {{"R", Doc::Receipt, "02", "1", "5.00", nullptr},
                    {"P", Doc::Receipt, "01", "2", "7.00", nullptr},
                    {"Y", Doc::Transfer, "01", "1", "0", "02"},
                    {"Z", Doc::Transfer, "02", "1", "0", "01"},
                    {"S", Doc::SalesNote, "02", "1", "9.99", nullptr},
                    {"T", Doc::SalesNote, "01", "1.5", "14.99", nullptr},
                    {"L", Doc::ProfitLoss, "02", "-1", "-4.50", nullptr},
                    {"Q", Doc::Requisition, "01", "1", "3.50", nullptr},
                    {"M", Doc::MemberReturn, "02", "1", "9.99", nullptr},
                    {"K", Doc::PurchaseReturn, "01", "0.5", "2.00", nullptr}};
        QList<Pooled> pool;
        int day = 0;
        for (const auto& d : docs) {
            const bool sale = d.kind == Doc::SalesNote || d.kind == Doc::MemberReturn;
            doc(d.kind, d.name, QDate(2026, 2, 1 + ++day), d.store, {{"G1", d.qty, d.amount, sale ? "0" : nullptr}}, "0",
                d.to ? QString(d.to) : QString());
            // The header a clerk fills in, so that an edit saves as the window saves it.
            const QString who = d.kind == Doc::Receipt || d.kind == Doc::PurchaseReturn ? "sup_no = 'S1', sup_name = '供应商'"
                : d.kind == Doc::SalesNote || d.kind == Doc::MemberReturn         ? "custno = 'C1', custname = '会员'"
                : d.kind == Doc::Requisition ? "Dept_no = 'D1', Dept_name = '后勤', LLno = 'E1', LLname = '领料员'"
                                             : QString();
            if (!who.isEmpty()) db::execute("update " + headTable(d.kind) + " set " + who + " where lsh = :l", {{"l", QString(d.name)}});
            pool << Pooled{d.kind, d.name};
            walk.docs.insert(d.name, Typed{.kind = d.kind, .lsh = d.name, .store = d.store, .to = d.to ? QString(d.to) : QString(),
                                           .lines = {{Fixed::fromString(d.qty), Fixed::fromString(d.amount)}}});
        }
        const auto values = [] {
            return qrtest::rowsText("select storeno, matno, num, price, alMoney from mat_kc order by storeno, matno")
                + qrtest::rowsText("select m.srclsh, d.almoney from Mat_KCTZmt m join Mat_KCTZdt d on d.lsh = m.lsh "
                                   "where d.almoney <> 0 and m.flag = '1'");
        };
        const QStringList start = values();
        const QByteArray fixed = qgetenv("QR_WALK_SEED");
        const quint32 seed = fixed.isEmpty() ? QRandomGenerator::global()->generate() : fixed.toUInt();
        qInfo("auditsInAnyOrder seed %u", seed);
        QRandomGenerator random(seed);
        const auto isAudited = [](const Pooled& d) {
            return db::text(db::scalar("select flag from " + headTable(d.kind) + " where lsh = :l", {{"l", d.lsh}})) == "1";
        };
        const bool verbose = !qgetenv("QR_WALK_VERBOSE").isEmpty();
        const auto posted = [&](const Pooled& d, bool on) {
            if (on) walk.auditing(d.lsh);
            else walk.unauditing(d.lsh);
            const goodsdoc::Result r = audit(d, on);
            if (r.ok()) walk.posted(d.lsh, on);
            if (verbose)
                qInfo("%s%s %s: %s", on ? "a" : "u", qPrintable(d.lsh), r.ok() ? "done" : qPrintable(r.message),
                      qPrintable(stockState().join("; ") + " | "
                                 + qrtest::rowsText("select m.lsh, m.flag, m.unlsh, d.almoney, d.price from Mat_KCTZmt m "
                                                    "join Mat_KCTZdt d on d.lsh = m.lsh order by m.lsh").join(", ")));
            return r;
        };
        const auto accounted = [&](const QString& at) {
            const QStringList broken = walk.broken();
            return broken.isEmpty() ? QString() : at + ": " + broken.join("; ");
        };
        // Counts of base units and amounts a clerk types, 1.5 pieces and amounts that do not divide.
        const char* counts[] = {"0.5", "1", "1.5", "2"};
        const char* amounts[] = {"1.00", "3.50", "4.99", "7.00", "2.01"};
        int applied = 0, edited = 0;
        // Past its 150 steps until it has edited and posted enough (a seed now and then edits
        // fewer than six times in 150).
        for (int i = 0; i < 150 || (i < 400 && (applied <= 30 || edited <= 5)); ++i) {
            const Pooled d = pool.at(random.bounded(int(pool.size())));
            const bool on = !isAudited(d);
            // Now and then an un-audited document goes.
            if (on && pool.size() > 6 && random.bounded(12) == 0) {
                QVERIFY2(remove(d).ok(), qPrintable(QStringLiteral("seed %1, step %2: delete %3").arg(seed).arg(i).arg(d.lsh)));
                pool.removeIf([&](const Pooled& p) { return p.lsh == d.lsh; });
                walk.removed(d.lsh);
                const QString at = QStringLiteral("seed %1, step %2 (d%3)").arg(seed).arg(i).arg(d.lsh);
                QVERIFY2(invariantBroken().isEmpty(), qPrintable(at + ": " + invariantBroken()));
                QVERIFY2(accounted(at).isEmpty(), qPrintable(accounted(at)));
                continue;
            }
            // Or has its lines changed, to be audited later as they are then.
            if (on && random.bounded(5) == 0) {
                Typed& t = walk.docs[d.lsh];
                const int sign = t.kind == Doc::ProfitLoss ? -1 : 1;
                const auto typed = [&](const char* const* from, int n) { return Fixed::fromString(from[random.bounded(n)]) * Fixed(sign); };
                const auto amount = [&] {
                    if (t.kind == Doc::Transfer) return Fixed();
                    if (t.kind == Doc::SalesNote || t.kind == Doc::MemberReturn) return Fixed::fromString("9.99");
                    return typed(amounts, 5);
                };
                const int what = random.bounded(4), at = random.bounded(int(t.lines.size()));
                int dropped = -1;
                QString done;
                if (what == 0) {
                    t.lines[at].first = typed(counts, 4);
                    done = "count";
                } else if (what == 1 || t.lines.size() > 2) {
                    t.lines[at].second = amount();
                    done = "amount";
                } else if (what == 2 || t.lines.size() == 1) {
                    t.lines << std::pair(typed(counts, 4), amount());
                    done = "line added";
                } else {
                    t.lines.removeAt(at);
                    dropped = at;
                    done = "line removed";
                }
                const QString step = QStringLiteral("seed %1, step %2 (e%3, %4)").arg(seed).arg(i).arg(d.lsh, done);
                const goodsdoc::Result r = editLines(d, [&](QList<goodsdoc::GoodsLine>& lines, QList<qint64>& removedOrds) {
                    if (dropped >= 0) removedOrds << lines.takeAt(dropped).ord;
                    while (lines.size() < t.lines.size())
                        lines << goodsdoc::GoodsLine{.matno = "G1", .matname = QStringLiteral("可乐")};
                    for (int k = 0; k < lines.size(); ++k) {
                        goodsdoc::GoodsLine& l = lines[k];
                        l.zunit = l.unit = QStringLiteral("个");
                        l.hsl = Fixed(1);
                        l.setNum(t.lines[k].first);
                        l.setPrice(t.lines[k].first.isZero() ? Fixed() : t.lines[k].second / t.lines[k].first);
                        l.typedAmount = t.lines[k].second;
                    }
                });
                QVERIFY2(r.ok(), qPrintable(step + ": " + r.message));
                walk.edited(d.lsh);
                if (verbose) qInfo("%s", qPrintable(step));
                ++edited;
                QStringList want;
                for (const auto& l : t.lines) want << l.first.toString() + "|" + l.second.toString(2);
                QStringList got;
                for (const QSqlRecord& l : db::records("select hsnum, almoney from " + lineTable(d.kind) + " where lsh = :l order by ord",
                                                        {{"l", d.lsh}}))
                    got << number(l.value(0)).toString() + "|" + number(l.value(1)).toString(2);
                QVERIFY2(got == want, qPrintable(step + ": saved " + got.join("; ") + " against " + want.join("; ")));
                QVERIFY2(invariantBroken().isEmpty(), qPrintable(step + ": " + invariantBroken()));
                QVERIFY2(accounted(step).isEmpty(), qPrintable(accounted(step)));
                continue;
            }
            const QString at = QStringLiteral("seed %1, step %2 (%3%4)").arg(seed).arg(i).arg(on ? "a" : "u", d.lsh);
            const QStringList before = stockState();
            if (!posted(d, on).ok()) {
                QVERIFY2(stockState() == before, qPrintable(at + ": a refusal changed the stock"));
                QVERIFY2(accounted(at).isEmpty(), qPrintable(accounted(at)));
                continue;
            }
            ++applied;
            QVERIFY2(invariantBroken().isEmpty(), qPrintable(at + ": " + invariantBroken()));
            QVERIFY2(db::scalar("select count(*) from mat_kc where price < 0 or alMoney < 0").toInt() == 0, qPrintable(at));
            QVERIFY2(accounted(at).isEmpty(), qPrintable(accounted(at)));
            // An audit undone at once leaves every row and adjustment as before it; an un-audit
            // undone at once is an audit at the cost the rows hold then. Either, done again, leaves
            // them as after it.
            const QStringList after = stockState();
            QVERIFY2(posted(d, !on).ok(), qPrintable(at + ": its opposite refused"));
            if (on)
                QVERIFY2(stockState() == before, qPrintable(at + ", undone: " + stockState().join("; ") + " against "
                                                            + before.join("; ")));
            QVERIFY2(accounted(at + ", undone").isEmpty(), qPrintable(accounted(at + ", undone")));
            QVERIFY2(posted(d, on).ok(), qPrintable(at + ": again refused"));
            QVERIFY2(stockState() == after, qPrintable(at + ", again: " + stockState().join("; ") + " against "
                                                       + after.join("; ")));
            QVERIFY2(accounted(at + ", again").isEmpty(), qPrintable(accounted(at + ", again")));
        }
        QVERIFY2(applied > 30, qPrintable(QString::number(applied)));
        QVERIFY2(edited > 5, qPrintable(QString::number(edited)));
        // A refused un-audit waits for the others.
        for (int round = 0; round < 40; ++round) {
            QList<Pooled> left;
            for (const Pooled& d : pool)
                if (isAudited(d)) left << d;
            if (left.isEmpty()) break;
            const Pooled d = left.at(random.bounded(int(left.size())));
            if (posted(d, false).ok()) {
                const QString at = QStringLiteral("seed %1, undoing all (u%2)").arg(seed).arg(d.lsh);
                QVERIFY2(accounted(at).isEmpty(), qPrintable(accounted(at)));
            }
        }
        // Edited counts can leave two transfers each short of the other's goods (01 empty, 02 holding
        // less than the transfer out of 01 moved): a receipt into each warehouse lets them go, then
        // goes itself.
        QList<Pooled> room;
        if (std::any_of(pool.begin(), pool.end(), isAudited)) {
            for (const QString& store : walk.stores) {
                const Pooled f{Doc::Receipt, "F" + store};
                doc(f.kind, f.lsh, QDate(2026, 2, 27), store, {{"G1", "10", "33.30"}}, "0");
                walk.docs.insert(f.lsh, Typed{.kind = f.kind, .lsh = f.lsh, .store = store,
                                              .lines = {{Fixed(10), Fixed::fromString("33.30")}}});
                QVERIFY2(posted(f, true).ok(), qPrintable(f.lsh));
                room << f;
            }
            for (int round = 0; round < 40; ++round) {
                QList<Pooled> left;
                for (const Pooled& d : pool)
                    if (isAudited(d)) left << d;
                if (left.isEmpty()) break;
                posted(left.at(random.bounded(int(left.size()))), false);
            }
            for (const Pooled& f : room) {
                QVERIFY2(posted(f, false).ok() && remove(f).ok(), qPrintable(f.lsh));
                walk.removed(f.lsh);
            }
            const QString at = QStringLiteral("seed %1, receipts making room gone").arg(seed);
            QVERIFY2(accounted(at).isEmpty(), qPrintable(accounted(at)));
        }
        for (const Pooled& d : pool)
            QVERIFY2(!isAudited(d), qPrintable(QStringLiteral("seed %1: %2 stays audited").arg(seed).arg(d.lsh)));
        QVERIFY2(values() == start, qPrintable(QStringLiteral("seed %1: ").arg(seed) + values().join("; ") + " against "
                                               + start.join("; ")));
        // With nothing audited nothing adjusts a row.
        QVERIFY2(db::scalar("select count(*) from Mat_KCTZdt").toInt() + db::scalar("select count(*) from Mat_KCTZmt").toInt() == 0,
                 qPrintable(QStringLiteral("seed %1: ").arg(seed)
                            + qrtest::rowsText("select m.lsh, m.flag, m.srclsh, m.unlsh, d.almoney from Mat_KCTZmt m "
                                               "left join Mat_KCTZdt d on d.lsh = m.lsh").join("; ")));
        // Each document audited alone gives what its lines give, from the rows as they start (as
        // StockWalk.h's alone() tells it).
        for (const Typed& d : walk.docs) {
            const stockwalk::Alone want = stockwalk::alone(d, walk.start);
            const Pooled one{d.kind, d.lsh};
            const QString at = QStringLiteral("seed %1: %2 alone").arg(seed).arg(d.lsh);
            if (want.refused) {
                QVERIFY2(!audit(one, true).ok(), qPrintable(at));
                continue;
            }
            QVERIFY2(posted(one, true).ok(), qPrintable(at));
            QStringList wanted, got;
            for (auto it = want.rows.cbegin(); it != want.rows.cend(); ++it) wanted << it.key() + "|" + it->text();
            for (const QSqlRecord& r : db::records("select storeno, num, price, alMoney from mat_kc order by storeno"))
                got << r.value(0).toString() + "|" + Fixed::fromVariant(r.value(1)).toString() + "|"
                        + Fixed::fromVariant(r.value(2)).toString() + "|" + Fixed::fromVariant(r.value(3)).toString();
            for (const QSqlRecord& r : db::records("select m.srclsh, d.almoney from Mat_KCTZmt m join Mat_KCTZdt d on d.lsh = m.lsh "
                                                   "where m.flag = '1' and d.almoney <> 0"))
                got << r.value(0).toString() + "|" + Fixed::fromVariant(r.value(1)).toString(2);
            wanted << want.adjusted;
            QVERIFY2(got == wanted, qPrintable(at + ": " + got.join("; ") + " against " + wanted.join("; ")));
            QVERIFY2(accounted(at).isEmpty(), qPrintable(accounted(at)));
            QVERIFY2(posted(one, false).ok(), qPrintable(at + ", undone"));
            QVERIFY2(values() == start, qPrintable(at + ", undone: " + values().join("; ")));
            QVERIFY2(accounted(at + ", undone").isEmpty(), qPrintable(accounted(at + ", undone")));
        }
    }

    // The rows and the counted adjustments follow from the audited documents and what a clerk sees:
    // whenever the shop holds what a fresh shop holds that audited the same documents in the same
    // order (worked out here from the documents alone), its next audit, or the un-audit of the last
    // audit on its rows, gives what that fresh shop gives. Whatever happened before, no counted
    // adjustment names a document that is not audited, none is held aside, and with nothing
    // audited every row is as it started and no adjustment is left. Two sequences (receipts at
    // 1.25 and 2.00 and a sale; two receipts, a sale, a third receipt, a retail bill)
    // with the figures a clerk reads, and a random walk over both warehouses (seed printed).
    void auditedDocumentsDecideTheStock_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("expected");
        // Step i: "a", "u" or "d" (delete) and a document; expected: "i: what the shop holds".
        QTest::newRow("A B S") << QString("aA aB aS uB uS aS")
                               << QStringList{"2: 01 3.0000 1.5000 4.50; cost S 4.50", "3: 01 1.0000 1.2500 1.25; cost S 3.75",
                                              "4: 01 4.0000 1.2500 5.00", "5: 01 1.0000 1.2500 1.25; cost S 3.75"};
        QTest::newRow("R1 R2 X R3") << QString("aR1 aR2 aX uR2 uX aR3 uR3 aX dR2 aB1")
                                    << QStringList{"3: 01 5.0000 1.0000 5.00; cost X 15.00",
                                                   "4: 01 20.0000 1.0000 20.00", "7: 01 5.0000 1.0000 5.00; cost X 15.00",
                                                   "9: 01 4.0000 1.0000 4.00; cost B1 1.00; cost X 15.00"};
        QTest::newRow("random walk") << QString() << QStringList();
    }
    void auditedDocumentsDecideTheStock()
    {
        using stockwalk::Fig;
        using stockwalk::Typed;
        QFETCH(QString, script);
        QFETCH(QStringList, expected);
        QMap<QString, Typed> docs;
        QMap<QString, Fig> start;
        int day = 0;
        const auto add = [&](Doc kind, const QString& lsh, const QString& store, const QList<std::pair<QString, QString>>& lines,
                             const QString& to = {}) {
            const bool sale = kind == Doc::SalesNote || kind == Doc::MemberReturn || kind == Doc::RetailBill;
            QList<Line> typed;
            QList<QByteArray> texts;
            texts.reserve(2 * lines.size());
            Typed t{.kind = kind, .lsh = lsh, .store = store, .to = to};
            for (const auto& [qty, amount] : lines) {
                texts << qty.toLatin1() << amount.toLatin1();
                typed << Line{"G1", texts[texts.size() - 2].constData(), texts.last().constData(), sale ? "0" : nullptr};
                t.lines << std::pair(Fixed::fromString(qty), Fixed::fromString(amount));
            }
            doc(kind, lsh, QDate(2026, 2, 1 + day++ % 27), store, typed, "0", to);
            if (kind == Doc::SalesNote || kind == Doc::MemberReturn)
                db::execute("update " + headTable(kind) + " set custno = 'C1', custname = '会员' where lsh = :l", {{"l", lsh}});
            docs.insert(lsh, t);
        };
        const bool verbose = !qgetenv("QR_WALK_VERBOSE").isEmpty();
        QByteArray fixed = qgetenv("QR_WALK_SEED");
        const quint32 seed = fixed.isEmpty() ? QRandomGenerator::global()->generate() : fixed.toUInt();
        QRandomGenerator random(seed);
        const bool walking = script.isEmpty();
        if (QTest::currentDataTag() == QLatin1String("A B S")) {
            add(Doc::Receipt, "A", "01", {{"4", "5.00"}});
            add(Doc::Receipt, "B", "01", {{"2", "4.00"}});
            add(Doc::SalesNote, "S", "01", {{"3", "9.99"}});
        } else if (!walking) {
            add(Doc::Receipt, "R1", "01", {{"20", "20.00"}});
            add(Doc::Receipt, "R2", "01", {{"20", "200.00"}});
            add(Doc::SalesNote, "X", "01", {{"15", "9.99"}});
            add(Doc::Receipt, "R3", "01", {{"1", "1.00"}});
            add(Doc::RetailBill, "B1", "01", {{"1", "9.99"}});
        } else {
            qInfo("auditedDocumentsDecideTheStock seed %u", seed);
            carriedOver("J01", "01", QDate(2026, 1, 1), QDate(2026, 1, 31), {{"G1", "2", "6.00", "3.00"}});
            carriedOver("J02", "02", QDate(2026, 1, 1), QDate(2026, 1, 31), {{"G1", "0", "0", "3.33"}});
            db::execute("insert into mat_kc(storeno, matno, num, price, alMoney) values('01','G1',2,3,6),('02','G1',0,3.33,0)");
            start = {{"01", Fig{Fixed(2), Fixed(3), Fixed(6)}}, {"02", Fig{Fixed(), Fixed::fromString("3.33"), Fixed()}}};
        }
        // A new document of the walk: counts of 0.5 to 3 pieces, amounts that do not divide.
        int made = 0;
        const auto makeOne = [&] {
            static const Doc kinds[] = {Doc::Receipt, Doc::Receipt, Doc::PurchaseReturn, Doc::Transfer, Doc::SalesNote,
                                        Doc::SalesNote, Doc::MemberReturn, Doc::ProfitLoss, Doc::Requisition,
                                        Doc::MaterialReturn, Doc::RetailBill};
            static const char* counts[] = {"0.5", "1", "1.5", "2", "3"};
            static const char* amounts[] = {"1.00", "3.50", "4.99", "7.00", "2.01", "10.00"};
            const Doc kind = kinds[random.bounded(int(std::size(kinds)))];
            const QString store = random.bounded(2) ? "01" : "02";
            QList<std::pair<QString, QString>> lines;
            for (int n = 1 + random.bounded(2); n > 0; --n) {
                QString qty = counts[random.bounded(int(std::size(counts)))];
                QString amount = kind == Doc::Transfer ? "0" : amounts[random.bounded(int(std::size(amounts)))];
                // A loss as a negative line.
                if (kind == Doc::ProfitLoss && random.bounded(2)) qty.prepend('-'), amount.prepend('-');
                lines << std::pair(qty, amount);
            }
            add(kind, QStringLiteral("W%1").arg(++made), store, lines, kind == Doc::Transfer ? (store == "01" ? "02" : "01") : QString());
        };
        if (walking)
            for (int i = 0; i < 10; ++i) makeOne();

        // Whether a document moves a warehouse's row: its pieces, or an amount its lines carry.
        const auto moves = [](const Typed& d, const QString& s) {
            return !stockwalk::netInto(d, s).isZero()
                || (s == d.store && !stockwalk::atCost(d.kind) && !stockwalk::amountOf(d).isZero());
        };
        // The shop as the documents audited in this order leave it, from the rows it started with:
        // null when one of them could not be audited at its place.
        struct Held {
            QMap<QString, Fig> rows;
            QStringList records, costs;
        };
        const auto replay = [&](const QStringList& order) -> std::optional<Held> {
            Held h{.rows = start};
            for (const QString& lsh : order) {
                const Typed& d = docs[lsh];
                const QStringList rows = d.kind == Doc::Transfer ? QStringList{d.store, d.to} : QStringList{d.store};
                for (const QString& s : rows)
                    if ((h.rows.value(s).num + stockwalk::netInto(d, s)).isNegative()) return std::nullopt;
                Fixed given;
                // The giving row first: a transfer's other row takes what it gave.
                QStringList order2 = rows;
                if (d.kind == Doc::Transfer && !stockwalk::netInto(d, d.store).isNegative()) std::reverse(order2.begin(), order2.end());
                for (const QString& s : order2) {
                    const Fixed q = stockwalk::netInto(d, s);
                    Fig& r = h.rows[s];
                    Fixed value;
                    if (d.kind == Doc::Transfer && s != order2.first()) value = -given;
                    else if (!stockwalk::atCost(d.kind)) value = stockwalk::amountOf(d) * Fixed(stockwalk::inward(d.kind));
                    else if (q.isNegative()) value = (r.num + q).isZero() ? -r.money : -stockwalk::Walk::costOf(-q, r.price);
                    else value = stockwalk::Walk::costOf(q, r.price);
                    given = value;
                    if (stockwalk::atCost(d.kind) && s == d.store)
                        h.costs << "cost " + lsh + " "
                                       + (d.kind == Doc::Transfer ? -value : value * Fixed(stockwalk::inward(d.kind))).toString(2);
                    r.num += q;
                    r.money += value;
                    if ((r.num.isZero() && !r.money.isZero()) || r.money.isNegative()) {
                        h.records << "adj " + lsh + " " + s + " " + (-r.money).toString(2);
                        r.money = Fixed();
                    }
                    if (r.num > Fixed()) r.price = r.money / r.num;
                }
            }
            return h;
        };
        const auto text = [&](const Held& h) {
            QStringList out;
            for (auto it = h.rows.cbegin(); it != h.rows.cend(); ++it)
                // A row an audit made and that holds nothing again stands for no row.
                if (start.contains(it.key()) || !it->num.isZero() || !it->money.isZero())
                    out << it.key() + " " + it->num.toString(4) + " " + it->price.toString(4) + " " + it->money.toString(2);
            QStringList rest = h.records + h.costs;
            rest.sort();
            return (out + rest).join("; ");
        };
        QStringList audited;   // in the order of their audits
        // What the shop holds, told as replay() tells it: the rows, the counted adjustments with an
        // amount, and what each audited document at cost recorded on its lines.
        const auto holds = [&] {
            Held h;
            for (const QSqlRecord& r : db::records("select storeno, num, price, alMoney from mat_kc where matno = 'G1'"))
                h.rows.insert(r.value(0).toString().trimmed(), Fig{number(r.value(1)), number(r.value(2)), number(r.value(3))});
            for (const QSqlRecord& r : db::records("select m.srclsh, m.storeno, d.almoney from Mat_KCTZmt m join Mat_KCTZdt d "
                                                   "on d.lsh = m.lsh where m.flag = '1' and d.almoney <> 0"))
                h.records << "adj " + r.value(0).toString().trimmed() + " " + r.value(1).toString().trimmed() + " "
                                 + number(r.value(2)).toString(2);
            for (const QString& lsh : audited)
                if (stockwalk::atCost(docs[lsh].kind))
                    h.costs << "cost " + lsh + " "
                                   + number(db::scalar("select coalesce(sum(cbmoney), 0) from " + lineTable(docs[lsh].kind)
                                                           + " where lsh = :l",
                                                       {{"l", lsh}}))
                                         .toString(2);
            return text(h);
        };
        // What no history may leave: a number no audited document explains, a record naming a
        // document not audited or gone, a record held aside.
        const auto sound = [&]() -> QString {
            QStringList out;
            for (const QString& s : QStringList{"01", "02"}) {
                Fixed want = start.value(s).num;
                for (const QString& lsh : audited) want += stockwalk::netInto(docs[lsh], s);
                const QVariant got = db::scalar("select num from mat_kc where storeno = :s and matno = 'G1'", {{"s", s}});
                if ((got.isNull() ? Fixed() : number(got)) != want) out << s + " holds " + number(got).toString() + " pieces, not " + want.toString();
            }
            for (const QSqlRecord& r : db::records("select m.lsh, m.flag, d.flag, m.srclsh, m.storeno, coalesce(m.unlsh, ''), "
                                                   "d.almoney from Mat_KCTZmt m left join Mat_KCTZdt d on d.lsh = m.lsh")) {
                const QString lsh = r.value(0).toString().trimmed(), src = r.value(3).toString().trimmed(),
                              un = r.value(5).toString().trimmed();
                if (r.value(1).toString() != "1" || r.value(2).toString() != "1") out << lsh + " not counted";
                if (!audited.contains(src) || !moves(docs[src], r.value(4).toString().trimmed()))
                    out << lsh + " filed under " + src + ", which does not move its row audited";
                if (!un.isEmpty() && !docs.contains(un)) out << lsh + " left by " + un + ", deleted";
            }
            if (db::scalar("select count(*) from mat_kc where price < 0 or alMoney < 0 or (num = 0 and alMoney <> 0)").toInt() > 0)
                out << "a row below nothing";
            const QString report = invariantBroken();
            if (!report.isEmpty()) out << "reports: " + report;
            if (audited.isEmpty()) {
                if (db::scalar("select count(*) from Mat_KCTZmt").toInt() + db::scalar("select count(*) from Mat_KCTZdt").toInt() > 0)
                    out << "adjustments with nothing audited";
                if (holds() != text(Held{.rows = start})) out << "with nothing audited " + holds() + " against " + text(Held{.rows = start});
            }
            return out.join("; ");
        };
        int compared = 0;   // steps held against a fresh shop
        // A step as the walk takes it, refused exactly where stock would fall below nothing.
        const auto step = [&](char what, const QString& lsh, const QString& at) {
            const Typed& d = docs[lsh];
            const Pooled p{d.kind, lsh};
            if (what == 'd') {
                QVERIFY2(remove(p).ok(), qPrintable(at));
                docs.remove(lsh);
                return;
            }
            const bool on = what == 'a';
            // Refused exactly where the documents audited after it, posted again in their order,
            // find too little.
            QStringList without = audited;
            if (on) without << lsh;
            else without.removeAll(lsh);
            const bool short_ = !replay(without);
            const std::optional<Held> before = replay(audited);
            const bool fresh = before && holds() == text(*before);
            QStringList then = audited;
            // The un-audit of the last audit on its rows.
            bool last = on;
            if (on) {
                then << lsh;
            } else {
                then.removeAll(lsh);
                const int from = int(audited.indexOf(lsh));
                last = std::none_of(audited.begin() + from + 1, audited.end(), [&](const QString& later) {
                    for (const QString& s : QStringList{"01", "02"})
                        if (moves(d, s) && moves(docs[later], s)) return true;
                    return false;
                });
            }
            const goodsdoc::Result r = audit(p, on);
            if (verbose) qInfo("%s %s: %s", qPrintable(at), r.ok() ? "done" : "refused", qPrintable(holds()));
            QVERIFY2(r.ok() == !short_, qPrintable(at + (r.ok() ? ": done, stock short" : ": refused, " + r.message)));
            if (!r.ok()) return;
            audited = then;
            const QString broken = sound();
            QVERIFY2(broken.isEmpty(), qPrintable(at + ": " + broken));
            if (fresh && last) {
                ++compared;
                const std::optional<Held> after = replay(audited);
                QVERIFY2(after, qPrintable(at + ": no fresh shop"));
                QVERIFY2(holds() == text(*after), qPrintable(at + ": " + holds() + " against a fresh shop's " + text(*after)));
            }
        };
        const QStringList steps = script.split(' ', Qt::SkipEmptyParts);
        for (int i = 0; i < steps.size(); ++i) {
            step(steps[i][0].toLatin1(), steps[i].mid(1), QStringLiteral("step %1 (%2)").arg(i).arg(steps[i]));
            if (QTest::currentTestFailed()) return;
            for (const QString& e : expected)
                if (e.startsWith(QString::number(i) + ": ")) QCOMPARE(holds(), e.mid(e.indexOf(' ') + 1));
        }
        // Undoing everything, in the order of the audits where stock allows: nothing left of any.
        // Two transfers each short of the other's goods wait for a receipt into each warehouse,
        // which then goes itself.
        int room = 0;
        const auto undoAll = [&](const QString& at) {
            const auto undoing = [&] {
                for (int round = 0; !audited.isEmpty() && round < 40; ++round)
                    for (const QString& lsh : QStringList(audited)) {
                        QStringList without = audited;
                        without.removeAll(lsh);
                        if (!replay(without)) continue;
                        step('u', lsh, at + " u" + lsh);
                        if (QTest::currentTestFailed()) return;
                    }
            };
            undoing();
            if (QTest::currentTestFailed() || audited.isEmpty()) return;
            QStringList made;
            for (const QString& s : QStringList{"01", "02"}) {
                made << QStringLiteral("F%1").arg(++room);
                add(Doc::Receipt, made.last(), s, {{"10", "33.30"}});
                step('a', made.last(), at + " a" + made.last());
                if (QTest::currentTestFailed()) return;
            }
            undoing();
            if (QTest::currentTestFailed()) return;
            QVERIFY2(audited.isEmpty(), qPrintable(at + ": " + audited.join(",") + " stay audited"));
            for (const QString& f : made) step('d', f, at + " d" + f);
        };
        if (!walking) {
            undoAll("undoing all");
            return;
        }
        // Passes of random audits, un-audits and deletes, each ended by undoing everything; then the
        // same documents audited twice in one order give the same shop.
        for (int pass = 0; pass < 3; ++pass) {
            for (int i = 0; i < 40; ++i) {
                const QStringList pool = docs.keys();
                const QString lsh = pool.at(random.bounded(int(pool.size())));
                const bool on = !audited.contains(lsh);
                const QString at = QStringLiteral("seed %1, pass %2, step %3 ").arg(seed).arg(pass).arg(i);
                if (on && random.bounded(10) == 0) {
                    step('d', lsh, at + "d" + lsh);
                    makeOne();
                } else {
                    step(on ? 'a' : 'u', lsh, at + (on ? "a" : "u") + lsh);
                }
                if (QTest::currentTestFailed()) return;
            }
            undoAll(QStringLiteral("seed %1, pass %2, undoing all").arg(seed).arg(pass));
            if (QTest::currentTestFailed()) return;
        }
        QStringList order = docs.keys();
        std::shuffle(order.begin(), order.end(), std::mt19937(seed));
        QStringList shops;
        for (int twice = 0; twice < 2; ++twice) {
            for (const QString& lsh : order) {
                if (audited.contains(lsh)) continue;
                bool short_ = false;
                for (const QString& s : QStringList{"01", "02"}) {
                    Fixed now = start.value(s).num;
                    for (const QString& a : audited) now += stockwalk::netInto(docs[a], s);
                    short_ = short_ || (now + stockwalk::netInto(docs[lsh], s)).isNegative();
                }
                if (!short_) step('a', lsh, QStringLiteral("seed %1, audit %2 of %3").arg(seed).arg(twice).arg(lsh));
                if (QTest::currentTestFailed()) return;
            }
            shops << holds();
            undoAll(QStringLiteral("seed %1, undoing audit %2").arg(seed).arg(twice));
            if (QTest::currentTestFailed()) return;
        }
        QCOMPARE(shops[1], shops[0]);
        QVERIFY2(compared > 25, qPrintable(QStringLiteral("seed %1: %2 steps held against a fresh shop").arg(seed).arg(compared)));
    }

    // A sale saved again after its un-audit (the save clears what its audit moved) is audited
    // afresh from its lines as they now stand, every line recording what it moved, and the reports
    // agree with mat_kc.
    void savedAfterItsUnAuditIsPostedAfresh()
    {
        carriedOver("J01", "01", QDate(2026, 1, 1), QDate(2026, 1, 31), {{"G1", "3", "10.00", "3.3333"}});
        db::execute("insert into mat_kc(storeno, matno, num, price, alMoney) values('01','G1',3,3.3333,10),('02','G1',0,3,0)");
        const Pooled d{Doc::SalesNote, "D1"};
        doc(d.kind, d.lsh, QDate(2026, 2, 10), "01", {{"G1", "1.5", "9.99", "0"}}, "0");
        db::execute("update mat_xchumt set custno = 'C1', custname = '会员' where lsh = 'D1'");
        QVERIFY(audit(d, true).ok());
        QVERIFY(audit(d, false).ok());
        const goodsdoc::Result saved = editLines(d, [](QList<goodsdoc::GoodsLine>& lines, QList<qint64>&) {
            for (goodsdoc::GoodsLine& l : lines) {
                l.zunit = l.unit = QStringLiteral("个");
                l.hsl = Fixed(1);
            }
        });
        QVERIFY2(saved.ok(), qPrintable(saved.message));
        QVERIFY(audit(d, true).ok());
        QVERIFY2(invariantBroken().isEmpty(), qPrintable(invariantBroken()));
        QCOMPARE(db::scalar("select count(*) from " + lineTable(d.kind) + " where lsh = 'D1' and cbmoney is null").toInt(), 0);
        QVERIFY(audit(d, false).ok());
        QCOMPARE(qrtest::rowsText("select storeno, num, price, alMoney from mat_kc order by storeno"),
                 (QStringList{"1.00|3.00|3.33|10.00", "2.00|0.00|3.00|0.00"}));
    }

    // An un-audit posts again what was audited after it, whatever the documents' dates: a
    // member return into the empty 02 dated the 10th, a receipt, then a sale dated the 5th; the
    // receipt's un-audit posts the sale again at the member return's cost and files nothing, so
    // that once the sale goes too the member return holds what its line gives.
    void remainderGoesToTheLastAuditOfTheDay()
    {
        carriedOver("J02", "02", QDate(2026, 1, 1), QDate(2026, 1, 31), {{"G1", "0", "0", "3.33"}});
        db::execute("insert into mat_kc(storeno, matno, num, price, alMoney) values('02','G1',0,3.33,0)");
        const Pooled m{Doc::MemberReturn, "M1"}, r{Doc::Receipt, "R1"}, sale{Doc::SalesNote, "S1"};
        doc(m.kind, m.lsh, QDate(2026, 2, 10), "02", {{"G1", "1", "9.99", "0"}}, "0");
        doc(r.kind, r.lsh, QDate(2026, 2, 2), "02", {{"G1", "1", "5.00"}}, "0");
        doc(sale.kind, sale.lsh, QDate(2026, 2, 5), "02", {{"G1", "1", "9.99", "0"}}, "0");
        for (const QString& h : {QStringLiteral("Mat_Xthmt"), QStringLiteral("mat_xchumt")})
            db::execute("update " + h + " set custno = 'C1', custname = '会员'");
        for (const Pooled& d : {m, r, sale}) QVERIFY2(audit(d, true).ok(), qPrintable(d.lsh));
        QVERIFY(audit(r, false).ok());
        const auto filed = [] {
            return qrtest::rowsText("select m.srclsh, m.unlsh from Mat_KCTZmt m join Mat_KCTZdt d on d.lsh = m.lsh "
                                    "where m.flag = '1' and d.almoney <> 0");
        };
        // The sale is posted again at the cost the row had before the receipt: nothing is left over.
        QCOMPARE(filed(), QStringList());
        QCOMPARE(qrtest::rowsText("select num, price, alMoney from mat_kc where storeno = '02'"), QStringList{"0.00|3.33|0.00"});
        QVERIFY(audit(sale, false).ok());
        QCOMPARE(qrtest::rowsText("select num, price, alMoney from mat_kc where storeno = '02'"),
                 QStringList{"1.00|3.33|3.33"});
        QCOMPARE(filed(), QStringList());
        QVERIFY2(invariantBroken().isEmpty(), qPrintable(invariantBroken()));
    }

    // A document deleted leaves no record naming it, also where a document it moved rows with is
    // audited again after the deletion: R, the transfer Y (01 to 02) and Z (02 to 01) audited and
    // taken back in turn, Y deleted; R audited again files nothing under Y nor names it.
    void reauditAfterADeletionNamesNoDeletedDocument()
    {
        carriedOver("J01", "01", QDate(2026, 1, 1), QDate(2026, 1, 31), {{"G1", "2", "6.00", "3.00"}});
        carriedOver("J02", "02", QDate(2026, 1, 1), QDate(2026, 1, 31), {{"G1", "0", "0", "3.33"}});
        db::execute("insert into mat_kc(storeno, matno, num, price, alMoney) values('01','G1',2,3,6),('02','G1',0,3.33,0)");
        doc(Doc::Receipt, "R", QDate(2026, 2, 2), "02", {{"G1", "1", "5.00"}}, "0");
        doc(Doc::Transfer, "Y", QDate(2026, 2, 3), "01", {{"G1", "1", "0"}}, "0", "02");
        doc(Doc::Transfer, "Z", QDate(2026, 2, 4), "02", {{"G1", "1", "0"}}, "0", "01");
        const Pooled r{Doc::Receipt, "R"}, y{Doc::Transfer, "Y"}, z{Doc::Transfer, "Z"};
        for (const auto& [d, on] : {std::pair(r, true), std::pair(y, true), std::pair(z, true), std::pair(y, false),
                                    std::pair(z, false), std::pair(r, false)})
            QVERIFY2(audit(d, on).ok(), qPrintable(d.lsh));
        QVERIFY(remove(y).ok());
        QVERIFY(audit(r, true).ok());
        QCOMPARE(qrtest::rowsText("select lsh from Mat_KCTZmt where srclsh = 'Y' or unlsh = 'Y'"), QStringList());
        QVERIFY2(invariantBroken().isEmpty(), qPrintable(invariantBroken()));
        QCOMPARE(qrtest::rowsText("select num, price, alMoney from mat_kc where storeno = '02'"), QStringList{"1.00|5.00|5.00"});
    }

    // A row emptied in the month is carried over at its cost price: undoing the next month's
    // documents in any order gives it back.
    void emptiedRowIsCarriedOverAtItsPrice()
    {
        carriedOver("J1", "01", QDate(2026, 1, 1), QDate(2026, 1, 31), {{"G1", "3", "10.00"}});
        db::execute("insert into mat_kc(storeno, matno, num, price, alMoney) values('01','G1',3,3.3333,10)");
        doc(Doc::Requisition, "D1", QDate(2026, 2, 10), "01", {{"G1", "3", "10.00"}}, "0");
        QVERIFY(audit({Doc::Requisition, "D1"}, true).ok());
        QVERIFY(warehouse::carryOver("01", "总仓", QDate(2026, 2, 1), QDate(2026, 2, 28), {.code = "Admin", .name = QStringLiteral("仓管员")}).done);
        QCOMPARE(qrtest::rowsText("select a.num, a.almoney from Mat_JZDT a join Mat_jzmt b on a.lsh = b.lsh where b.lsh <> 'J1'"),
                 QStringList{"0.00|0.00"});
        QCOMPARE(number(db::scalar("select a.price from Mat_JZDT a join Mat_jzmt b on a.lsh = b.lsh where b.lsh <> 'J1'")),
                 Fixed::fromString("3.3333"));
        doc(Doc::Receipt, "R", QDate(2026, 3, 2), "01", {{"G1", "1", "5.00"}}, "0");
        doc(Doc::Receipt, "P", QDate(2026, 3, 3), "01", {{"G1", "1", "4.00"}}, "0");
        doc(Doc::SalesNote, "S", QDate(2026, 3, 4), "01", {{"G1", "1", "9.99", "0"}}, "0");
        for (const char* step : {"aR", "aP", "aS", "uR", "uS", "uP"}) {
            const Doc kind = step[1] == 'S' ? Doc::SalesNote : Doc::Receipt;
            QVERIFY2(audit({kind, QString(step[1])}, step[0] == 'a').ok(), step);
        }
        QCOMPARE(qrtest::rowsText("select num, alMoney from mat_kc where storeno = '01'"), QStringList{"0.00|0.00"});
        QCOMPARE(number(db::scalar("select price from mat_kc where storeno = '01'")), Fixed::fromString("3.3333"));
    }

    // A carry-over stores each row as it stood at the period's end, whatever documents dated after
    // it moved since: G1 emptied at 5.00 and received again at 8.00 in December; G2 holding 2 at
    // 3.00 and received at 9.00 in December; G3 untouched since.
    void carryOverTakesThePeriodsEnd()
    {
        carriedOver("J1", "01", QDate(2026, 10, 1), QDate(2026, 10, 31), {{"G3", "1", "7.00", "7.0000"}});
        db::execute("insert into mat_kc(storeno, matno, num, price, alMoney) values('01','G3',1,7,7)");
        doc(Doc::Receipt, "R1", QDate(2026, 11, 20), "01", {{"G1", "1", "5.00"}, {"G2", "2", "6.00"}}, "0");
        doc(Doc::ProfitLoss, "L1", QDate(2026, 11, 25), "01", {{"G1", "-1", "-5.00"}}, "0");
        doc(Doc::Receipt, "R2", QDate(2026, 12, 5), "01", {{"G1", "1", "8.00"}, {"G2", "1", "9.00"}}, "0");
        for (const Pooled& d : {Pooled{Doc::Receipt, "R1"}, Pooled{Doc::ProfitLoss, "L1"}, Pooled{Doc::Receipt, "R2"}})
            QVERIFY2(audit(d, true).ok(), qPrintable(d.lsh));
        QCOMPARE(qrtest::rowsText("select matno, num, price from mat_kc where storeno = '01' order by matno"),
                 (QStringList{"G1|1.00|8.00", "G2|3.00|5.00", "G3|1.00|7.00"}));
        QVERIFY(warehouse::carryOver("01", "总仓", QDate(2026, 11, 1), QDate(2026, 11, 30),
                                     {.code = "Admin", .name = QStringLiteral("仓管员")})
                    .done);
        QCOMPARE(qrtest::rowsText("select a.MatNo, a.num, a.almoney, a.price from Mat_JZDT a join Mat_jzmt b on a.lsh = b.lsh "
                                  "where b.lsh <> 'J1' order by a.MatNo"),
                 (QStringList{"G1|0.00|0.00|5.00", "G2|2.00|6.00|3.00", "G3|1.00|7.00|7.00"}));
    }

    // A cost or a row beyond what its column holds is refused aloud, naming the figure, and nothing
    // changes; never wrapped past 64 bits. 01 holds G1 1 piece at 50 000.00.
    void figuresBeyondTheColumnsAreRefused_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("named");
        QTest::newRow("returned at a cost past 64 bits") << int(Doc::SalesNote) << "-36893488148" << "-368934881.48"
                                                         << "1844674407400000.00";
        QTest::newRow("returned at a cost past 64 bits of ten-thousandths")
            << int(Doc::SalesNote) << "-200000000000" << "-2000000000.00" << "10000000000000000.00";
        QTest::newRow("member return of as many") << int(Doc::MemberReturn) << "200000000000" << "2000000000.00"
                                                  << "10000000000000000.00";
        QTest::newRow("returned within 64 bits, the row past its column")
            << int(Doc::SalesNote) << "-2000000000" << "-20000000.00" << "100000000050000.00";
        QTest::newRow("a receipt taking the row past its column") << int(Doc::Receipt) << "21" << "99999999999999.50"
                                                                  << "100000000049999.50";
    }
    void figuresBeyondTheColumnsAreRefused()
    {
        QFETCH(int, kind);
        QFETCH(QString, qty);
        QFETCH(QString, amount);
        QFETCH(QString, named);
        db::execute("insert into mat_kc(storeno, matno, num, price, alMoney) values('01','G1',1,50000,50000)");
        const QByteArray q = qty.toLatin1(), a = amount.toLatin1();
        const bool sale = Doc(kind) == Doc::SalesNote || Doc(kind) == Doc::MemberReturn;
        doc(Doc(kind), "D1", QDate(2026, 2, 10), "01", {{"G1", q.constData(), a.constData(), sale ? "0" : nullptr}}, "0");
        const QStringList before = stockState();
        QString said;
        try {
            const goodsdoc::Result r = audit({Doc(kind), "D1"}, true);
            QVERIFY2(!r.ok(), "audited");
            said = r.message;
        } catch (const db::DbError& e) {
            said = e.message();
        }
        QVERIFY2(said.contains(named) && said.contains(QStringLiteral("超出范围")), qPrintable(said));
        QCOMPARE(stockState(), before);
        QCOMPARE(db::text(db::scalar("select flag from " + headTable(Doc(kind)) + " where lsh = 'D1'")), QString("0"));
        QCOMPARE(db::scalar("select count(*) from Mat_KCTZmt").toInt(), 0);
        if (sale) QVERIFY(db::scalar("select cbmoney from " + lineTable(Doc(kind)) + " where lsh = 'D1'").isNull());
    }

    // One rule for what a posting may write, however the engine carries it out: the same
    // document audited, un-audited and audited again gives the same answers on both engines,
    // refusals naming goods, warehouse and figure, and a refusal leaves every row as it was.
    // 01 holds G1 as given; the document's one line of G1.
    void sameAnswersOnBothEngines_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("row");       // "num price alMoney", empty: no row
        QTest::addColumn<QString>("line");      // "hsnum almoney"
        QTest::addColumn<QStringList>("said");  // audit, un-audit, audit again: "" taken, else the words said
        QTest::addColumn<QString>("after");     // the row after the three
        const QString notAudited = QStringLiteral("该单据未审核,不能反审核");
        const auto price = [](const char* figure) {
            return QStringLiteral("商品 G1 在仓库 01 的成本价 %1 超出范围,操作没有完成！").arg(QLatin1String(figure));
        };
        const auto amount = [](const char* figure) {
            return QStringLiteral("商品 G1 在仓库 01 的库存金额 %1 超出范围,操作没有完成！").arg(QLatin1String(figure));
        };
        QTest::newRow("a price no double gives back") << int(Doc::Receipt) << "20 6 120" << "1 60000000000000"
            << QStringList{price("2857142857148.5714"), notAudited, price("2857142857148.5714")} << "20.0000 6.0000 120.0000";
        QTest::newRow("a hundredth onto a fortune") << int(Doc::Receipt) << "1 60000000000000 60000000000000" << "0.01 0"
            << QStringList{price("59405940594059.4059"), notAudited, price("59405940594059.4059")}
            << "1.0000 60000000000000.0000 60000000000000.0000";
        QTest::newRow("a ten-thousandth of a piece worth 1e11") << int(Doc::Receipt) << "" << "0.0001 100000000000"
            << QStringList{price("1000000000000000.0000"), notAudited, price("1000000000000000.0000")} << "none";
        QTest::newRow("a loss of a ten-thousandth of a fortune") << int(Doc::ProfitLoss) << "1 60000000000000 60000000000000"
            << "-0.0001 -0.01" << QStringList{amount("59999999999999.99"), notAudited, amount("59999999999999.99")}
            << "1.0000 60000000000000.0000 60000000000000.0000";
        QTest::newRow("a large price a double gives back") << int(Doc::Receipt) << "20 6 120" << "4 60000000000000"
            << QStringList{"", "", ""} << "24.0000 2500000000005.0000 60000000000120.0000";
    }
    void sameAnswersOnBothEngines()
    {
        QFETCH(int, kind);
        QFETCH(QString, row);
        QFETCH(QString, line);
        QFETCH(QStringList, said);
        QFETCH(QString, after);
        if (!row.isEmpty()) {
            const QStringList f = row.split(' ');
            db::execute("insert into mat_kc(storeno, matno, num, price, alMoney) values('01', 'G1', :n, :p, :a)",
                        {{"n", Fixed::fromString(f[0]).toVariant()}, {"p", Fixed::fromString(f[1]).toVariant()},
                         {"a", Fixed::fromString(f[2]).toVariant()}});
        }
        const QStringList l = line.split(' ');
        const QByteArray h = l[0].toLatin1(), a = l[1].toLatin1();
        doc(Doc(kind), "D1", QDate(2026, 2, 10), "01", {{"G1", h.constData(), a.constData()}}, "0");
        const auto rowNow = [] {
            const QList<QSqlRecord> r = db::records("select num, price, alMoney from mat_kc where storeno = '01' and matno = 'G1'");
            if (r.isEmpty()) return QStringLiteral("none");
            return QStringList{number(r[0].value(0)).toString(), number(r[0].value(1)).toString(),
                               number(r[0].value(2)).toString()}
                .join(' ');
        };
        QStringList answers;
        bool on = true;
        for (int step = 0; step < 3; ++step) {
            const QStringList before = stockState();
            QString answer;
            try {
                const goodsdoc::Result r = audit({Doc(kind), "D1"}, on);
                answer = r.ok() ? QString() : r.message;
            } catch (const db::DbError& e) {
                answer = e.message();
            }
            answers << answer;
            if (!answer.isEmpty()) QCOMPARE(stockState(), before);
            // Audit, un-audit, audit: whatever the answer before.
            on = !on;
        }
        QCOMPARE(answers, said);
        QCOMPARE(rowNow(), after);
    }

    // A carry-over's lines are sums the statement works out: at the column's edge, a period that
    // pushes a line's amount or count beyond it is refused aloud, naming the column, and nothing
    // of the carry-over is written; just inside, the line is stored exactly. On either engine.
    void carryOverLinesKeepToTheColumn_data()
    {
        QTest::addColumn<QString>("opening");   // J1's G1: "num amount"
        QTest::addColumn<QString>("received");  // February's receipt of G1: "num amount"
        QTest::addColumn<QString>("stored");    // the new line "num|almoney"; empty: refused
        QTest::newRow("amount pushed beyond") << "1 99999999999999.00" << "1 1.00" << "";
        QTest::newRow("count pushed beyond") << "99999999999999 99999999999999.00" << "1 0.00" << "";
        QTest::newRow("amount just inside") << "1 99999999999999.00" << "1 0.50" << "2.00|99999999999999.50";
    }
    void carryOverLinesKeepToTheColumn()
    {
        QFETCH(QString, opening);
        QFETCH(QString, received);
        QFETCH(QString, stored);
        const QByteArray o0 = opening.section(' ', 0, 0).toLatin1(), o1 = opening.section(' ', 1).toLatin1(),
                         r0 = received.section(' ', 0, 0).toLatin1(), r1 = received.section(' ', 1).toLatin1();
        carriedOver("J1", "01", QDate(2026, 1, 1), QDate(2026, 1, 31), {{"G1", o0.constData(), o1.constData()}});
        doc(Doc::Receipt, "R1", QDate(2026, 2, 10), "01", {{"G1", r0.constData(), r1.constData()}});
        const QString said = qrtest::figureRefusal([] {
            const warehouse::StockAction a = warehouse::carryOver("01", "总仓", QDate(2026, 2, 1), QDate(2026, 2, 28),
                                                                  {.code = "Admin", .name = QStringLiteral("仓管员")});
            return a.done ? QString() : a.message;
        });
        if (!stored.isEmpty()) {
            QVERIFY2(said.isEmpty(), qPrintable(said));
            QCOMPARE(qrtest::rowsText("select num, almoney from Mat_JZDT where lsh <> 'J1'"), QStringList{stored});
            return;
        }
        QVERIFY2(qrtest::refusesBeyondColumn(said, "Mat_JZDT."), qPrintable(said));
        QCOMPARE(db::scalar("select count(*) from Mat_jzmt").toInt(), 1);
        QCOMPARE(db::scalar("select count(*) from Mat_JZDT").toInt(), 1);
    }

    // The carry-over's header holds the exact sums of its lines, also where a sum has more
    // figures than a double keeps (14 whole places and cents).
    void carryOverHeaderIsTheSumOfItsLines()
    {
        carriedOver("J1", "01", QDate(2026, 1, 1), QDate(2026, 1, 31),
                    {{"G1", "1", "98765432101187.25"}, {"G2", "3", "0.5"}});
        QVERIFY(warehouse::carryOver("01", "总仓", QDate(2026, 2, 1), QDate(2026, 2, 28), {.code = "Admin", .name = QStringLiteral("仓管员")}).done);
        QCOMPARE(qrtest::rowsText("select " + db::dialect::castText("b.HjJE") + ", " + db::dialect::castText("b.HjSL")
                                  + " from Mat_jzmt b where b.lsh <> 'J1' and b.HjJE = (select sum(a.almoney) from "
                                    "Mat_JZDT a where a.lsh = b.lsh) and b.HjSL = 4")
                     .size(),
                 1);
    }

    // 01 holds G1 98 pieces worth 326.66 (3.3333 a piece). A return, a requisition or a loss
    // empties the row at an amount below, equal to or above its value; then a receipt of 10 at
    // 3.00 and a sale of 5 at cost. An emptied row is worth nothing: the difference is a stock
    // value adjustment that the reports count, so the receipt costs its own price, the sale
    // takes 5 × 3.00, no price falls below 0 and the reports agree with mat_kc. Each audit is
    // un-audited and audited again: the un-audit leaves the row as the audit found it.
    void emptiedRowIsWorthNothing_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("amount");
        const struct {
            const char* name;
            Doc kind;
            const char* qty;
        } kinds[] = {{"purchase return", Doc::PurchaseReturn, "98"},
                     {"requisition", Doc::Requisition, "98"},
                     {"loss", Doc::ProfitLoss, "-98"}};
        for (const auto& k : kinds)
            for (const char* amount : {"280.00", "326.66", "400.00"}) {
                const bool loss = QString(k.qty).startsWith('-');
                QTest::newRow(qPrintable(QStringLiteral("%1 at %2").arg(k.name, amount)))
                    << int(k.kind) << QString(k.qty) << (loss ? "-" + QString(amount) : QString(amount));
            }
    }
    // A document of many goods posts and un-posts whole: no statement of the posting grows with
    // its lines past what the engine takes (SQLite refuses an expression deeper than 1000).
    void documentOfManyGoodsPosts()
    {
        constexpr int kGoods = 600;
        QList<QByteArray> codes;
        {
            db::Transaction t;
            for (int i = 0; i < kGoods; ++i) {
                codes << QByteArray("M") + QByteArray::number(i);
                db::execute("insert into BaseMats(Matno, MatName, unit, xiaolb) values(:m, :n, '个', 'A')",
                            {{"m", QString::fromLatin1(codes.last())}, {"n", QString::fromLatin1(codes.last())}});
                db::execute("insert into BaseMats_Unit(matno, unit, hsl, mark, flag) values(:m, '个', 1, '0', '0')",
                            {{"m", QString::fromLatin1(codes.last())}});
            }
            t.commit();
        }
        QList<Line> in, out;
        for (const QByteArray& c : codes) {
            in << Line{.matno = QString::fromLatin1(c), .hsnum = "3", .almoney = "10"};
            out << Line{.matno = QString::fromLatin1(c), .hsnum = "1", .almoney = "9.99", .cbprice = "3.3333", .price = "9.99"};
        }
        doc(Doc::Receipt, "R1", QDate(2026, 2, 10), "01", in, "0");
        doc(Doc::SalesNote, "S1", QDate(2026, 2, 11), "01", out, "0");
        const auto stock = [] {
            return qrtest::rowsText("select count(*), sum(num) from mat_kc where storeno = '01' and matno like 'M%'");
        };
        const goodsdoc::Result r = audit({Doc::Receipt, "R1"}, true);
        QVERIFY2(r.ok(), qPrintable(r.message));
        const goodsdoc::Result s = audit({Doc::SalesNote, "S1"}, true);
        QVERIFY2(s.ok(), qPrintable(s.message));
        QCOMPARE(stock(), QStringList{QString::number(kGoods) + ".00|" + QString::number(2 * kGoods) + ".00"});
        QVERIFY(audit({Doc::SalesNote, "S1"}, false).ok());
        QVERIFY(audit({Doc::Receipt, "R1"}, false).ok());
        QCOMPARE(qrtest::rowsText("select count(*) from mat_kc where storeno = '01' and matno like 'M%' and num <> 0"),
                 QStringList{"0.00"});
    }

    // The statements an audit, its un-audit, the audit again and the un-audit again send do not
    // grow with the lines: a document of 40 goods costs as many as one of 10, as by hand, where
    // each kind of row is written by one statement for the document. Rows filled from empty and
    // emptied again, stocked rows, a transfer between two warehouses, a sale at cost, a
    // stocktake, and rows under a carry-over.
    void statementsDoNotGrowWithTheLines_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("stocked");   // what 01 holds of each goods item first: "num amount", or empty
        QTest::addColumn<bool>("underCarryOver");
        QTest::newRow("receipt into empty rows") << int(Doc::Receipt) << "" << false;
        QTest::newRow("receipt into stocked rows") << int(Doc::Receipt) << "9 30" << false;
        QTest::newRow("receipt into rows of a carry-over") << int(Doc::Receipt) << "0 0" << true;
        QTest::newRow("transfer to 02") << int(Doc::Transfer) << "9 30" << false;
        QTest::newRow("sales note at cost") << int(Doc::SalesNote) << "9 30" << false;
        QTest::newRow("sales note emptying its rows") << int(Doc::SalesNote) << "1.5 10" << true;
        QTest::newRow("profit and loss") << int(Doc::ProfitLoss) << "9 30" << false;
        QTest::newRow("stocktake") << int(Doc::Stocktake) << "9 30" << false;
    }
    void statementsDoNotGrowWithTheLines()
    {
        QFETCH(int, kind);
        QFETCH(QString, stocked);
        QFETCH(bool, underCarryOver);
        const Doc d = Doc(kind);
        {
            db::Transaction t;
            for (int i = 0; i < 80; ++i) {
                const QString m = QStringLiteral("N%1").arg(i, 3, 10, QChar('0'));
                db::execute("insert into BaseMats(Matno, MatName, unit, xiaolb) values(:m, :m2, '个', 'A')", {{"m", m}, {"m2", m}});
                db::execute("insert into BaseMats_Unit(matno, unit, hsl, mark, flag) values(:m, '个', 1, '0', '0')", {{"m", m}});
                if (!stocked.isEmpty()) {
                    const QStringList f = stocked.split(' ');
                    const Fixed n = Fixed::fromString(f[0]), a = Fixed::fromString(f[1]);
                    db::execute("insert into mat_kc(storeno, matno, num, price, alMoney) values('01', :m, :n, :p, :a)",
                                {{"m", m}, {"n", n.toVariant()}, {"p", (n.isZero() ? Fixed(3) : a / n).toVariant()},
                                 {"a", a.toVariant()}});
                }
            }
            t.commit();
        }
        if (underCarryOver) {
            QList<Closing> closing;
            for (int i = 0; i < 80; ++i) closing << Closing{QStringLiteral("N%1").arg(i, 3, 10, QChar('0')), "0", "0", "3.3333"};
            carriedOver("J1", "01", QDate(2026, 1, 1), QDate(2026, 1, 31), closing);
        }
        // Four passes over one document: audit, un-audit, audit, un-audit; the statements of each.
        const auto passes = [&](const QString& lsh, int first, int lines) {
            QList<Line> ls;
            for (int i = first; i < first + lines; ++i) {
                static QList<QByteArray> codes;
                while (codes.size() <= i) codes << QStringLiteral("N%1").arg(codes.size(), 3, 10, QChar('0')).toLatin1();
                ls << Line{.matno = QString::fromLatin1(codes[i]), .hsnum = d == Doc::SalesNote && stocked.startsWith("1.5") ? "1.5" : "1",
                           .almoney = "3.33", .cbprice = "3.3333", .price = "9.99"};
            }
            doc(d, lsh, QDate(2026, 2, 10), "01", ls, "0", "02");
            QList<qint64> out;
            for (bool on : {true, false, true, false}) {
                const qint64 before = db::statementsRun();
                const goodsdoc::Result r = audit({d, lsh}, on);
                out << db::statementsRun() - before;
                if (!r.ok()) return QList<qint64>{-1, qint64(r.outcome)};
            }
            return out;
        };
        const QList<qint64> small = passes("D1", 0, 10), large = passes("D2", 10, 40);
        QVERIFY2(!small.contains(-1) && !large.contains(-1), "refused");
        QCOMPARE(large, small);
    }

    // A stocktake moves no stock: its audit and un-audit send what a careful hand sends, the
    // claim (or release) of the header in a transaction holding the attempt's key, and nothing
    // more; the audit's time is the server's, stamped by the claim.
    void stocktakeSendsItsClaimAlone()
    {
        doc(Doc::Stocktake, "P1", QDate(2026, 2, 10), "01", {{"G1", "1.5", "3.75"}, {"G2", "2", "4"}}, "0");
        const qint64 before = db::statementsRun();
        {
            const db::AttemptKeyHeld held(db::Attempt(false).key());
            db::Transaction t;
            db::execute("update Mat_PDmt set remarks = remarks where lsh = :l", {{"l", "P1"}});
            t.commit();
        }
        const qint64 byHand = db::statementsRun() - before;
        for (bool on : {true, false, true, false}) {
            const qint64 from = db::statementsRun();
            const goodsdoc::Result r = audit({Doc::Stocktake, "P1"}, on);
            QVERIFY2(r.ok(), qPrintable(r.message));
            QCOMPARE(db::statementsRun() - from, byHand);
            if (!on) continue;
            const QList<QSqlRecord> h = db::records("select checkman, checkdate from Mat_PDmt where lsh = 'P1'");
            QCOMPARE(h[0].value(0).toString(), QString("Admin"));
            QVERIFY(qAbs(db::toDateTime(h[0].value(1)).secsTo(db::serverNow())) <= 5);
        }
    }

    void emptiedRowIsWorthNothing()
    {
        QFETCH(int, kind);
        QFETCH(QString, qty);
        QFETCH(QString, amount);
        carriedOver("J1", "01", QDate(2026, 1, 1), QDate(2026, 1, 31), {{"G1", "98", "326.66"}});
        db::execute("insert into mat_kc(storeno, matno, num, price, alMoney) values('01','G1',98,3.3333,326.66)");
        const QByteArray q = qty.toLatin1(), a = amount.toLatin1();
        doc(Doc(kind), "D1", QDate(2026, 2, 10), "01", {{"G1", q.constData(), a.constData()}}, "0");
        doc(Doc::Receipt, "D2", QDate(2026, 2, 11), "01", {{"G1", "10", "30"}}, "0");
        doc(Doc::SalesNote, "D3", QDate(2026, 2, 12), "01", {{"G1", "5", "49.95", "2.5", "9.99"}}, "0");
        const auto row = [] {
            const QList<QSqlRecord> r = db::records("select num, price, alMoney from mat_kc where storeno = '01' and matno = 'G1'");
            return Fixed::fromVariant(r[0].value(0)).toString() + " " + Fixed::fromVariant(r[0].value(1)).toString() + " "
                + Fixed::fromVariant(r[0].value(2)).toString();
        };
        const auto closing = [] {
            const db::HeldStmt m = warehouse::monthReport({.store = "01", .from = QDate(2026, 2, 1), .to = QDate(2026, 2, 28)});
            const QList<QSqlRecord> r = db::records(m.stmt.sql, m.stmt.params);
            return Fixed::fromVariant(r[0].value("num")).toString() + " / " + Fixed::fromVariant(r[0].value("money")).toString();
        };
        struct Step {
            Pooled d;
            const char* after;   // num price alMoney
        };
        const QList<Step> steps = {{.d = {Doc(kind), "D1"}, .after = "0.0000 3.3333 0.0000"},
                                   {.d = {Doc::Receipt, "D2"}, .after = "10.0000 3.0000 30.0000"},
                                   {.d = {Doc::SalesNote, "D3"}, .after = "5.0000 3.0000 15.0000"}};
        for (const Step& s : steps) {
            const QString before = row();
            QVERIFY(audit(s.d, true).ok());
            QCOMPARE(row(), QString(s.after));
            QVERIFY(audit(s.d, false).ok());
            // An emptied row keeps the last cost it knew; what it holds comes back exactly.
            if (s.d.lsh == "D2") QCOMPARE(row().section(' ', 0, 0) + row().section(' ', 2), before.section(' ', 0, 0) + before.section(' ', 2));
            else QCOMPARE(row(), before);
            QVERIFY2(invariantBroken().isEmpty(), qPrintable(s.d.lsh + ": " + invariantBroken()));
            QVERIFY(audit(s.d, true).ok());
            QCOMPARE(row(), QString(s.after));
            QVERIFY2(invariantBroken().isEmpty(), qPrintable(s.d.lsh + ": " + invariantBroken()));
            QCOMPARE(db::scalar("select count(*) from mat_kc where price < 0 or alMoney < 0").toInt(), 0);
        }
        QCOMPARE(Fixed::fromVariant(db::scalar("select cbmoney from mat_xchudt where lsh = 'D3'")).toString(2), QString("15.00"));
        QCOMPARE(closing(), QString("5.0000 / 15.0000"));
        // Back in the opposite order: the row as it was, the adjustment gone with its audit.
        for (int i = int(steps.size()) - 1; i >= 0; --i) QVERIFY(audit(steps[i].d, false).ok());
        QCOMPARE(row(), QString("98.0000 3.3333 326.6600"));
        QCOMPARE(db::scalar("select count(*) from Mat_KCTZdt").toInt(), 0);
        for (const Step& s : steps) QVERIFY(audit(s.d, true).ok());
        // The history detail lists the adjustment under the document's number.
        const db::Stmt detail = warehouse::historyDetailStatement({.store = "01", .to = QDate(2026, 2, 28)});
        QStringList adjusted;
        for (const QSqlRecord& r : db::records(detail.sql, detail.params))
            if (r.value("stype").toString() == QStringLiteral("成本调整"))
                adjusted << r.value("lsh").toString() + " " + Fixed::fromVariant(r.value("almoney")).toString(2);
        const Fixed left = Fixed::fromString(amount).abs() - Fixed::fromString("326.66");
        QCOMPARE(adjusted, left.isZero() ? QStringList() : QStringList{"D1-01-A1 " + left.toString(2)});
        // The month closed stores what the stock holds.
        QVERIFY(warehouse::carryOver("01", "总仓", QDate(2026, 2, 1), QDate(2026, 2, 28), {.code = "Admin", .name = QStringLiteral("仓管员")}).done);
        QCOMPARE(qrtest::rowsText("select a.num, a.almoney from Mat_JZDT a join Mat_jzmt b on a.lsh = b.lsh "
                                  "where b.StoreNo = '01' and b.lsh <> 'J1'"),
                 QStringList{"5.00|15.00"});
    }
};

QR_TEST_MAIN(TestStockMoves)
#include "tst_stockmoves.moc"
