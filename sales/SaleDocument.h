#pragma once
#include "families/goodsdoc/DocType.h"
#include "families/goodsdoc/GoodsLine.h"
#include <QDate>
#include <QDateTime>

// The two documents of the sales desk on the goods-document engine, one header layout for both:
// the delivery note "销售出库单" takes goods out of a warehouse for a member (mat_xchumt and
// mat_xchudt, which it shares with the cash desk's retail bills: every statement keeps to the
// notes' mark), and the member return takes them back (Mat_Xthmt, Mat_Xthdt). The audit moves the
// stock through p_matXS_update; the tally (记账) books the audited document into the receivables
// ledger cust_imoney, a sale row for a note and a negative return row for a return; the un-audit
// takes back both the stock and the ledger row.
namespace sales {

using goodsdoc::GoodsLine;
using goodsdoc::Problem;
using goodsdoc::Result;

enum class SaleKind { DeliveryNote, MemberReturn };

struct SaleDoc {
    QString lsh;                    // empty until the first save
    QDate orderdate;                // 销售日期 / 退货日期
    QString deptNo, deptName;
    QString storeNo, storeName;
    QString llNo, llName;           // 送货人
    QString custNo, custName;       // the member
    QString man, manName;
    QDateTime mandate;
    QString remarks;
    int isprint = 0;
    QString flag = QStringLiteral("0"), tflag = QStringLiteral("0");
    Fixed zdiscount;
    QString sgh, hh;
    Fixed fkMoney, yhMoney;         // received with the goods, allowance
    QString payment, delivery;      // names of the payment and packaging methods
    QString flNo, flName;           // 跟单人
    QString checkman, checkmanName;
    QDateTime checkdate;
    QList<GoodsLine> lines;
    QList<qint64> removedOrds;      // saved lines removed while editing
};

// The window's caption, also the log rows' form name; the rights window.
QString saleCaption(SaleKind kind);
QString saleFormId(SaleKind kind);
QString saleHeadTable(SaleKind kind);
QString saleLineTable(SaleKind kind);

// The first problem before a save, in the window's order: warehouse, member, follower and
// deliverer named by a known employee, the date, the lines.
std::optional<Problem> checkSale(SaleKind kind, const SaleDoc& doc);

// The delivery note's question before a save when lines sell below cost (price below rate ×
// cost of a base unit), listing them; empty when none does. The save goes on only when the
// operator allows it.
QString belowCostQuestion(const SaleDoc& doc);

// The life cycle. A new document is numbered ("XcSTOR" notes, "XtSTOR" returns) in its save's
// transaction. The audit moves the stock (a note out, a return in; one line short refuses the
// whole document, nothing moved); the un-audit moves it back, removes the document's ledger row
// and clears its tally in the same transaction.
Result saveSale(SaleKind kind, SaleDoc& doc);
Result auditSale(SaleKind kind, const QString& lsh);
Result auditSale(SaleKind kind, QSqlDatabase connection, const QString& lsh, const goodsdoc::Auditor& a);
Result unAuditSale(SaleKind kind, const QString& lsh);
Result unAuditSale(SaleKind kind, QSqlDatabase connection, const QString& lsh);
Result deleteSale(SaleKind kind, const QString& lsh);
std::optional<SaleDoc> loadSale(SaleKind kind, const QString& lsh);

// 记账: claims the tally of an audited, untallied document and writes its ledger row, in one
// transaction; a second tally, or one racing another desk's, is refused with nothing written.
Result tallySale(SaleKind kind, const QString& lsh);
Result tallySale(SaleKind kind, QSqlDatabase connection, const QString& lsh);

// Each print or preview counts once; the new count.
int countPrint(SaleKind kind, const QString& lsh);

}
