#include "StockFixture.h"
#include "pos/RetailBill.h"
#include "purchasing/PurchaseDoc.h"
#include "sales/SaleDocument.h"
#include "warehouse/StockMoves.h"
#include "warehouse/StoreDoc.h"
#include "warehouse/Transfer.h"
#include <QMap>
#include <QSet>
#include <QRandomGenerator>
#include <QSqlRecord>

// The movement rule against the stock procedures: whatever sequence of audits and un-audits of
// every document kind and retail bill runs, the closing stock the rule computes from the last
// carry-over and the audited documents equals mat_kc for every warehouse and goods item, in
// quantity and in value.
namespace {

using namespace stockfx;

struct Pooled {
    Doc kind;
    QString lsh;
};

goodsdoc::Result audit(const Pooled& d, bool on)
{
    using warehouse::StoreDocKind;
    auto store = [&](StoreDocKind k) {
        return on ? warehouse::auditStoreDoc(k, d.lsh) : warehouse::unAuditStoreDoc(k, d.lsh);
    };
    switch (d.kind) {
    case Doc::Receipt:
        return on ? purchasing::auditDoc(purchasing::Kind::Receipt, d.lsh)
                  : purchasing::unAuditDoc(purchasing::Kind::Receipt, d.lsh);
    case Doc::PurchaseReturn:
        return on ? purchasing::auditDoc(purchasing::Kind::Return, d.lsh)
                  : purchasing::unAuditDoc(purchasing::Kind::Return, d.lsh);
    case Doc::Transfer: return on ? warehouse::auditTransfer(d.lsh) : warehouse::unAuditTransfer(d.lsh);
    case Doc::Requisition: return store(StoreDocKind::Requisition);
    case Doc::MaterialReturn: return store(StoreDocKind::MaterialReturn);
    case Doc::ProfitLoss: return store(StoreDocKind::ProfitLoss);
    case Doc::Stocktake: return store(StoreDocKind::Stocktake);
    case Doc::SalesNote:
        return on ? sales::auditSale(sales::SaleKind::DeliveryNote, d.lsh)
                  : sales::unAuditSale(sales::SaleKind::DeliveryNote, d.lsh);
    case Doc::MemberReturn:
        return on ? sales::auditSale(sales::SaleKind::MemberReturn, d.lsh)
                  : sales::unAuditSale(sales::SaleKind::MemberReturn, d.lsh);
    case Doc::RetailBill: return on ? pos::auditBill(d.lsh) : pos::unAuditBill(d.lsh, QStringLiteral("零售"));
    }
    return {};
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
    // more than there is. A few hundred random audits and un-audits; after each the rule and
    // mat_kc agree, whether the action went through or was refused.
    void closingFromTheDocumentsEqualsTheStockTable()
    {
        carriedOver("J1", "01", QDate(2026, 1, 1), QDate(2026, 1, 31), {{"G1", "100", "250"}, {"G2", "50", "100"}});
        carriedOver("J2", "02", QDate(2026, 1, 1), QDate(2026, 1, 31), {{"G1", "20", "50"}});
        db::execute("insert into mat_kc(storeno, matno, num, price, alMoney) values"
                    "('01','G1',100,2.5,250),('01','G2',50,2,100),('02','G1',20,2.5,50)");
        // An audited document dated in the closed month counts for nothing now.
        doc(Doc::Receipt, "OLD", QDate(2026, 1, 20), "01", {{"G1", "7", "17.5"}});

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
        QVERIFY2(invariantBroken().isEmpty(), qPrintable(invariantBroken()));

        const quint32 seed = QRandomGenerator::global()->generate();
        QRandomGenerator random(seed);
        int applied = 0, refused = 0;
        QSet<int> auditedKinds;
        for (int i = 0; i < 300; ++i) {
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
        QCOMPARE(auditedKinds.size(), 10);
    }
};

QR_TEST_MAIN(TestStockMoves)
#include "tst_stockmoves.moc"
