#pragma once
#include "platform/db/Fixed.h"
#include <QDate>
#include <QList>
#include <QString>
#include <optional>

// The shop a test stands in: warehouses, sites, goods with their units and barcodes, stock,
// card categories and cards, on-account customers and closed months, written as data. Each call
// writes its rows into the test's database at once; what a test does not declare does not exist.
//
//   qrtest::Shop()
//       .store("01", "总仓")
//       .site({.code = "S01", .name = "一店", .storeNo = "01"})
//       .goods({.matno = "G1", .name = "可乐", .unit = "个",
//               .units = {{.unit = "个", .barcode = "6901", .xsprice = Fixed(3)}}})
//       .stock({.store = "01", .matno = "G1", .num = Fixed(100), .price = Fixed(2), .amount = Fixed(200)})
//       .card({.cardId = "V1", .cdNo = "101", .cdName = "张三", .balance = Fixed(200), .points = Fixed(50)});
namespace qrtest {

struct ShopSite {
    QString code, name;
    QString storeNo;                    // qd_no, the site's warehouse; empty: none
    QString stype = QStringLiteral("1");
    std::optional<int> mark;
};

// A service item a site sells (basecounter_xm).
struct ShopServiceItem {
    QString site, code, name;
    std::optional<QString> gg, unit;
    Fixed price;
    int special = 0;                    // istj: a special price
    int sort = 0;
    int flag = 1;
};

struct ShopUnit {
    QString unit;
    Fixed hsl = Fixed(1);
    QString barcode;
    std::optional<Fixed> cgprice;
    Fixed xsprice;
    QString mark = QStringLiteral("0"); // "0" the base unit
};

struct ShopGoods {
    QString matno, name, unit;
    QString xiaolb = QStringLiteral("01");
    QList<ShopUnit> units;
};

struct ShopStock {
    QString store, matno;
    Fixed num, price, amount;
};

struct ShopCategory {
    QString lb, name;
    std::optional<Fixed> discount;                  // ZK
    std::optional<Fixed> avgjf;                     // points per unit of money
    std::optional<Fixed> avgje, avgjeJf, avgjeJe;   // points as money: avgjeJe for avgjeJf points
    std::optional<Fixed> beginJf;                   // points a card needs for the category
    std::optional<int> months;                      // DTnum: how long a card of it runs
};

struct ShopCard {
    QString cardId;
    QString lb = QStringLiteral("L1");
    QString stype = QStringLiteral("1");
    QString status = QStringLiteral("2");           // static: "2" issued
    QString cdNo;
    std::optional<QString> cdName, tel;
    std::optional<Fixed> discount;
    Fixed balance, points;
    std::optional<QString> site;                    // counterno
    std::optional<QString> storedPwd;               // a stored password: Pwdflag "1"
    std::optional<QString> endDt;                   // "yyyy-MM-dd": the card runs until then
};

// A row of the on-account ledger (cust_imoney_Gz).
struct ShopLedgerRow {
    QString lsh, custNo;
    Fixed sale, fees, received, discount;
    QString flag = QStringLiteral("1");             // "1" audited
    QString mark = QStringLiteral("1");             // "1" a sale
    QString stype = QStringLiteral("0");            // "1" advance payment, "2" deposit
};

class Shop {
public:
    Shop& store(const QString& code, const QString& name);
    Shop& site(const ShopSite& s);
    Shop& goods(const ShopGoods& g);
    Shop& stock(const ShopStock& s);
    Shop& cardCategory(const ShopCategory& c);
    Shop& card(const ShopCard& c);
    Shop& serviceItem(const ShopServiceItem& i);
    Shop& onAccountCustomer(const QString& code, const QString& name, const QString& stype = QStringLiteral("5"),
                            bool stopped = false);
    Shop& onAccountLedger(const ShopLedgerRow& row);
    // A way to pay (baseJies).
    Shop& payMethod(const QString& code, const QString& name);
    // The warehouse's month-end carry-over up to endDate.
    Shop& closedMonth(const QString& store, const QDate& endDate, const QString& lsh = QStringLiteral("J1"));
};

}
