#pragma once
#include "families/goodsdoc/GoodsLine.h"
#include <QDate>
#include <QDateTime>

// The four purchasing documents as members of the goods-document family: the goods receipt
// "商品入库单" and the purchase return "商品退货单" move stock and write the supplier's payable row
// in their audit; the purchase request "采购申请单" and the purchase order "采购订单" only mark
// themselves audited. One value serves the four; each kind stores the header fields it has.
namespace purchasing {

using goodsdoc::GoodsLine;
using goodsdoc::Result;

enum class Kind { Receipt, Return, Request, Order };

struct PurchaseDoc {
    QString lsh;
    QDate orderdate;
    QDate dueDate;                  // request: jhdate, order: ghdate (delivery date)
    QString supNo, supName;         // receipt, return, order
    QString storeno, storename;     // receipt, return, order
    QString deptNo, deptName;       // request: the requester's department
    QString sqNo, sqName;           // request: the requester
    QString man, manName;
    QDateTime mandate;
    QString remarks;
    QString yslsh;                  // receipt: the purchase order it was taken from
    Fixed zdiscount;                // 总折扣 in per cent; 0 shows as empty
    Fixed fkMoney;                  // request, order: 付款
    QString sgh, hh;
    int isprint = 0;
    QString flag;
    QString checkman, checkmanName;
    QDateTime checkdate;
    Fixed hjje;                     // as stored: what the audit's payable row carries
    QList<GoodsLine> lines;
    QList<qint64> removedOrds;      // saved lines removed while editing
};

// What tells the kinds apart outside the engine.
struct KindInfo {
    QString caption;                // window caption, the log rows' form name
    QString frmId;                  // rights row
    QString headTable, lineTable;
    QString numberKey;
};
const KindInfo& kindInfo(Kind k);

// The first problem before a save, in the window's order: the header fields, then the lines.
std::optional<goodsdoc::Problem> checkDoc(Kind k, const PurchaseDoc& d);

// The life cycle. A receipt's audit adds its lines to the warehouse and writes its payable row
// (sup_imoney, mark '1', salemoney = hjje); a return's takes them out and writes mark '2' with
// −hjje; each un-audit takes back its stock and deletes that one row. All in one transaction: a
// shortage or a closed month refuses the whole and nothing changes.
Result saveDoc(Kind k, PurchaseDoc& d);
Result auditDoc(Kind k, const QString& lsh);
Result unAuditDoc(Kind k, const QString& lsh);
Result deleteDoc(Kind k, const QString& lsh);
std::optional<PurchaseDoc> loadDoc(Kind k, const QString& lsh);

}
