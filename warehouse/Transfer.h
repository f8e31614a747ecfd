#pragma once
#include "families/goodsdoc/DocForm.h"
#include "families/goodsdoc/GoodsLine.h"
#include <QDate>
#include <QDateTime>

// The transfer "商品调拨单": goods leave the out warehouse (storeno) and enter the in warehouse
// (storeRno) when it is audited, through p_matYK_updatekc, and go back on its un-audit. A member
// of the goods-document family: only its header, its two warehouses and its pricing are its own.
namespace warehouse {

using goodsdoc::GoodsLine;
using goodsdoc::Result;

struct Transfer {
    QString lsh;
    QDate orderdate;
    QString storeRno, storeRname;   // in
    QString storeno, storename;     // out
    QString man, manName;
    QDateTime mandate;
    QString remarks;
    QString yslsh;
    Fixed zdiscount;
    int isprint = 0;
    QString flag;
    QString checkman, checkmanName;
    QDateTime checkdate;
    QList<GoodsLine> lines;
    QList<qint64> removedOrds;      // saved lines removed while editing
};

inline const QString kTransferCaption = QStringLiteral("商品调拨单");
inline const QString kTransferForm = QStringLiteral("frmMat_YK");

// The first problem before a save, in the window's order: warehouses, date, the lines.
std::optional<goodsdoc::Problem> checkTransfer(const Transfer& t);

// A goods code entered for the out warehouse: the goods in the operator's category scope with a
// stock row there, on its base unit at sale price with the stock's cost as discount; nullopt
// when there is none. Kept: serial-less fields of the line (ord, num, remark).
std::optional<GoodsLine> transferLine(const QString& code, const QString& storeno);
// The line in another of its goods' units, the quantity in base units kept; false when the
// goods have no such unit in use.
bool changeTransferUnit(GoodsLine& l, const QString& unit, const QString& storeno);

// The warehouse's name, empty when there is none.
QString storeName(const QString& storeno);

// The life cycle: save (numbers a new transfer under "MYSTOR"), audit, un-audit, delete, load.
Result saveTransfer(Transfer& t);
Result auditTransfer(const QString& lsh);
Result auditTransfer(QSqlDatabase connection, const QString& lsh, const goodsdoc::Auditor& a);
Result unAuditTransfer(const QString& lsh);
Result unAuditTransfer(QSqlDatabase connection, const QString& lsh);
Result deleteTransfer(const QString& lsh);
std::optional<Transfer> loadTransfer(const QString& lsh);

// The transfer as its window holds it: the warehouses as the header's code columns storeRno,
// storeRname, storeno, storename.
goodsdoc::FormDoc formOf(const Transfer& t);
Transfer transferOf(const goodsdoc::FormDoc& d);

}
