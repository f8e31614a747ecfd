/*
 * Fills an empty database with a small shop whose totals can be worked out by hand.
 * seedDocuments() goes through the table pairs, takes header columns from headOf() and lets doc()
 * write the header and its lines through row(); master data, stock, bills and ledgers follow.
 * Document numbers are fixed, so it is meant to run once per fresh database. Tests compare against
 * these amounts, and some add documents of their own with doc(), so a changed figure here moves
 * expected sums elsewhere.
 */
#pragma once
#include "../common/Shop.h"
#include "StatsTestKit.h"

// The documents most statistics tests count: every goods-document pair with two audited
// documents of two warehouses and suppliers and one held, retail and checkout bills of two
// sites, and the ledgers, in amounts that expose rounding (9.99, 1.5 pieces, a cost of 4.3333).
namespace statstest {

// Numbers are kept as text so that 9.99 is never turned into a binary fraction on its way to the
// database. Designated initializers must follow the order of these fields.
struct Line {
    QString matno;
    QString num, price, amount;
    QString unit = QStringLiteral("个");
};

// A document of a goods-document pair: its header columns and its lines.
inline void doc(const QString& head, const QString& lines, const QString& lsh, const QString& flag, QVariantMap h,
         const QList<Line>& ls)
{
    // Set after the caller's columns, so the lsh and flag arguments win over entries of the same
    // name in h.
    h.insert("lsh", lsh);
    h.insert("flag", flag);
    row(head, h);
    // Only line tables whose name starts with mat_x, in either case, get a cost price: mat_xchudt
    // and Mat_Xthdt among the pairs. The other tables are left without the column.
    const bool costed = lines.startsWith("mat_x", Qt::CaseInsensitive);
    for (const Line& l : ls) {
        // With a factor of 1 and the same unit in both columns, hsnum equals num. Any goods code
        // other than G1 gets the second name.
        QVariantMap r{{"lsh", lsh}, {"Matno", l.matno}, {"Matname", l.matno == "G1" ? "可乐" : "雪碧"}, {"zUnit", l.unit},
                      {"Unit", l.unit}, {"hsl", 1}, {"num", l.num}, {"hsnum", l.num}, {"price", l.price},
                      {"almoney", l.amount}, {"zkMoney", "0.01"}};
        // A cost that does not divide evenly.
        if (costed) r.insert("cbprice", "4.3333");
        row(lines, r);
    }
}

// Every pair gets two audited documents of two warehouses and suppliers and one held one.
inline const QStringList kPairs{"Mat_CGmt|Mat_CGdt", "Mat_RKmt|Mat_RKdt", "Mat_THmt|Mat_THdt", "Mat_SYmt|Mat_SYdt",
                         "Mat_PDmt|Mat_PDdt", "Mat_YKmt|Mat_YKdt", "Mat_LLmt|Mat_LLdt", "Mat_TLmt|Mat_TLdt",
                         "Mat_Sqmt|Mat_Sqdt", "mat_xchumt|mat_xchudt", "Mat_Xthmt|Mat_Xthdt"};

// Variant 1 and variant 2 differ in date, warehouse and partner, so grouping by any of these
// splits the two audited documents. Variant 2 is also audited a day after its order date, which
// keeps the two dates apart.
inline QVariantMap headOf(const QString& table, int n)
{
    QVariantMap h{{"orderdate", n == 1 ? "2026-03-02" : "2026-03-03"},
                  {"storeno", n == 1 ? "S1" : "S2"},
                  {"storename", n == 1 ? "一号仓" : "二号仓"},
                  {"checkdate", n == 1 ? "2026-03-02 10:00:00" : "2026-03-04 09:00:00"}};
    // The names in kPairs mix upper and lower case, so they are compared in lowercase. Columns are
    // added per table because row() puts every key into the insert, and a column the table lacks
    // would make it fail.
    const QString t = table.toLower();
    if (t == "mat_cgmt" || t == "mat_rkmt" || t == "mat_thmt" || t == "mat_symt" || t == "mat_pdmt") {
        h.insert("sup_no", n == 1 ? "P1" : "P2");
        h.insert("sup_name", n == 1 ? "A供应" : "B供应");
    }
    // The second warehouse is the opposite of storeno, so the two documents move goods in opposite
    // directions.
    if (t == "mat_ykmt") {
        h.insert("storeRno", n == 1 ? "S2" : "S1");
        h.insert("storeRname", n == 1 ? "二号仓" : "一号仓");
    }
    if (t == "mat_llmt" || t == "mat_tlmt" || t == "mat_sqmt") {
        h.insert("Dept_no", "D1");
        h.insert("Dept_name", "一部");
    }
    if (t == "mat_xchumt" || t == "mat_xthmt") {
        h.insert("custno", n == 1 ? "C1" : "C2");
        h.insert("custname", n == 1 ? "一店" : "二店");
        // Retail bills share mat_xchumt with these documents and carry mark 3, so 0 is what tells
        // the two apart.
        h.insert("mark", "0");
    }
    return h;
}

inline void seedDocuments()
{
    for (const QString& pair : kPairs) {
        const QString head = pair.section('|', 0, 0), lines = pair.section('|', 1, 1);
        // The two letters after "Mat_" form the number: Mat_CGmt gives CG1, CG2 and CG3, and
        // mat_xchumt gives XC1. They differ for every pair.
        const QString k = head.mid(4, 2).toUpper();
        // 1.5 × 9.99 is 14.985, stored as 14.99. With 9.99 for G2 this document comes to 24.98,
        // and with the 19.98 of the second one each pair has 44.96 audited.
        doc(head, lines, k + "1", "1", headOf(head, 1),
            {{.matno = "G1", .num = "1.5", .price = "9.99", .amount = "14.99"},
             {.matno = "G2", .num = "3", .price = "3.33", .amount = "9.99"}});
        doc(head, lines, k + "2", "1", headOf(head, 2), {{.matno = "G1", .num = "2", .price = "9.99", .amount = "19.98"}});
        // The held document has the same header as the first, so only its flag sets it apart. Its
        // 999 is large enough to show at once if a sum lets it in.
        doc(head, lines, k + "3", "0", headOf(head, 1), {{.matno = "G1", .num = "100", .price = "9.99", .amount = "999"}});
    }
    // G1 is stocked in both warehouses, 7 + 5 = 12 pieces, while G2 gets no stock row. That gives
    // tests an item that is sold but not in stock.
    qrtest::Shop()
        .store("S1", QStringLiteral("一号仓"))
        .store("S2", QStringLiteral("二号仓"))
        .site({.code = "C1", .name = QStringLiteral("一店")})
        .site({.code = "C2", .name = QStringLiteral("二店")})
        .site({.code = "M1", .name = QStringLiteral("会员甲"), .stype = "4"})
        .goods({.matno = "G1", .name = QStringLiteral("可乐"), .unit = QStringLiteral("个"),
                .units = {{.unit = QStringLiteral("个"), .barcode = "6901"}}})
        .goods({.matno = "G2", .name = QStringLiteral("雪碧"), .unit = QStringLiteral("个"),
                .units = {{.unit = QStringLiteral("个"), .barcode = "6902"}}})
        .stock({.store = "S1", .matno = "G1", .num = Fixed(7), .price = Fixed(2), .amount = Fixed(14)})
        .stock({.store = "S2", .matno = "G1", .num = Fixed(5), .price = Fixed(2), .amount = Fixed(10)})
        .onAccountCustomer("K1", QStringLiteral("挂甲"))
        .onAccountLedger({.lsh = "GZ1", .custNo = "K1", .sale = Fixed::fromString("88.88")})
        .onAccountLedger({.lsh = "GZ2", .custNo = "K1", .received = Fixed(50), .mark = "0"})
        .onAccountLedger({.lsh = "GZ3", .custNo = "K1", .sale = Fixed(1000), .flag = "0"});
    // Retail bills of the two sites: two audited, one held.
    for (int n = 1; n <= 3; ++n) {
        const QString lsh = "XR" + QString::number(n);
        doc("mat_xchumt", "mat_xchudt", lsh, n == 3 ? "0" : "1",
            {{"orderdate", "2026-03-02"}, {"checkdate", "2026-03-02 12:00:00"}, {"storeno", "S1"},
             {"custno", n == 2 ? "C2" : "C1"}, {"mark", "3"}, {"totalM", n == 1 ? "24.98" : "9.99"},
             {"paidM", n == 1 ? "24.98" : "9.99"}, {"molingM", n == 1 ? "0.08" : "0"}},
            {{.matno = "G1", .num = "1.5", .price = "9.99", .amount = "14.99"},
             {.matno = "G2", .num = n == 1 ? "3" : "1", .price = "3.33", .amount = n == 1 ? "9.99" : "3.33"}});
    }
    // Checkout bills: two audited at the two sites, one held.
    row("xm_info", {{"xm_no", "X1"}, {"xm_name", "洗车"}, {"dj", "30"}});
    for (int n = 1; n <= 3; ++n) {
        const QString lsh = "JZ" + QString::number(n);
        // 1.5 × 19.98 gives the 29.97 charged. At C1 this joins the 24.98 of retail bill XR1 to
        // make the 54.95 that the daily ranking expects.
        row("vip_jzmt", {{"lsh", lsh}, {"orderdate", "2026-03-02"}, {"checkdate", "2026-03-02 15:00:00"},
                         {"counterno", n == 2 ? "C2" : "C1"}, {"flag", n == 3 ? "0" : "1"}, {"totalM", "29.97"},
                         {"paidM", "29.97"}, {"RenCi", 2}});
        row("vip_jzdt", {{"lsh", lsh}, {"XM_no", "X1"}, {"num", "1.5"}, {"dj", "19.98"}, {"alMoney", "29.97"}});
    }
    // Ledgers: a receipt row, a voucher, and a held row each.
    for (const char* t : {"sup_imoney", "cust_imoney"}) {
        // Both ledgers get the same three rows; only the name of the party column and the code in
        // it differ.
        const bool sup = QString(t) == "sup_imoney";
        const QString party = sup ? "sup_no" : "cust_no", code = sup ? "P1" : "M1";
        row(t, {{"lsh", "L1"}, {party, code}, {"orderdate", "2026-03-02"}, {"salemoney", "44.96"}, {"flag", "1"},
                {"mark", "1"}});
        // Payment and discount together take off 21.00, which leaves 44.96 - 21.00 = 23.96 open.
        // The held 500 below must not change that.
        row(t, {{"lsh", "L2"}, {party, code}, {"orderdate", "2026-03-03"}, {"inmoney", "20.01"}, {"yhmoney", "0.99"},
                {"flag", "1"}, {"mark", "0"}});
        row(t, {{"lsh", "L3"}, {party, code}, {"orderdate", "2026-03-03"}, {"inmoney", "500"}, {"flag", "0"}});
    }
    row("baseSupplier", {{"SupplierNo", "P1"}, {"SupplierName", "A供应"}});
    row("baseSupplier", {{"SupplierNo", "P2"}, {"SupplierName", "B供应"}});
}

}
