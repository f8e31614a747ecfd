#pragma once
#include "core/SqlFragment.h"
#include "platform/db/Fixed.h"
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// The reports of fresh goods sold by weight over the audited sales bills (every kind: cash-desk
// bills and sales notes alike): the member delivery list, a line per sold line with the pack
// weight, packs and weight, and the in/out/sales statistics, the figures summed by member type,
// by paying customer or by bill. Neither writes; the prints fill a sheet of Quon_print.xlsx.
namespace sales::fresh {

// The parts of the criteria that are lists or need a look-up; the family adds the rest.
struct Criteria {
    SqlFragment where;              // the family's criteria over a (line), b (bill), c (party), d (goods)
    QString goods;                  // counts only when it names goods
    QStringList categories, areas, types;
    QString customer, payer;        // the statistics: the customer and its payer
};

struct DeliveryLine {
    qint64 ord = 0;
    QString lsh, matname;
    Fixed hsl, num, hsnum, cbprice, zprice, alMoney;
    QDate orderdate;
    QString custname, address, tel, remarks, quyu, quyuName;
};

QList<DeliveryLine> deliveryLines(const Criteria& c);
// The price per 斤 of a pack: the pack price over the pack weight to the cent, 0 without a weight.
Fixed pricePerJin(const Fixed& packPrice, const Fixed& packWeight);
// "0.##", empty for 0: a pack weight as the list shows it.
QString weightText(const Fixed& w);
// The packs per pack weight, lightest first: "4斤装12份,8斤装3份" (a weight of 0 as an empty text).
QString packCounts(const QList<DeliveryLine>& lines);
// "MM月dd日".
QString dayText(const QDate& d);

enum class Mode { ByType, ByPayer, Detail };

struct SalesRow {
    QString lsh, counterno, countername, address, lbname;
    QDate orderdate;
    Fixed hsl, price, cbprice;      // price: per 斤
    QMap<QString, Fixed> figures;   // num hsnum num_xs money_xs cbMoney num_cb money_cb num_zs money_zs profit
    bool profitNull = false;
};
// The names beside the criteria's codes: a member (site kinds 4 and 5) and a goods item.
QString memberName(const QString& code);
QString goodsName(const QString& code);

QStringList salesFigures();
QList<SalesRow> salesRows(const Criteria& c, Mode m);

// The title of the prints and the export: "<head>   从<from>  到  <to>", eleven blanks for a
// missing date.
QString periodTitle(const QString& head, const QDate& from, const QDate& to);
// The headings of the period title of either report, printed and exported.
inline const QString deliveryHeading = QStringLiteral("鲜蔬需求总订单");
inline const QString salesHeading = QStringLiteral("鲜蔬销售单");

// Fills the sheet and saves the copy; the path, or empty with the reason in *error.
struct Period {
    QDate from, to;
};
QStringList printDeliveryByArea(const QList<DeliveryLine>& lines, const Period& p, const QDateTime& now, QString* error);
QString printDeliveryWhole(const QList<DeliveryLine>& lines, const Period& p, const QDateTime& now, QString* error);
QString printSales(const QList<SalesRow>& rows, Mode m, const Period& p, const QDateTime& now, QString* error);

}
