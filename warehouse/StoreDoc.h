#pragma once
#include "families/goodsdoc/GoodsLine.h"
#include <QDate>
#include <QDateTime>

// The one-warehouse goods documents, members of the goods-document family that value their
// lines at the warehouse's stock cost:
//   profit and loss "商品损益单"  signed quantities; the audit adds every line to the stock
//   stocktake "商品盘点单"        counted quantities; the audit only marks it (and checks the month)
//   requisition "商品领料单"      an employee takes goods out of the warehouse
//   material return "商品退料单"  an employee brings goods back into it
namespace warehouse {

using goodsdoc::GoodsLine;
using goodsdoc::Result;

enum class StoreDocKind { ProfitLoss, Stocktake, Requisition, MaterialReturn };

// One value for the four: each reads and writes only the fields its table has.
struct StoreDoc {
    QString lsh;
    QDate orderdate;
    QString storeno, storename;
    QString deptNo, deptName;       // requisition, return: follows the employee
    QString llNo, llName;           // requisition, return: who takes or brings the goods
    QString supNo, supName;         // profit and loss: carried from load to save (a stocktake's adjustment)
    QString yslsh, sgh;             // carried from load to save
    QString hh;                     // 项目
    QString mark = QStringLiteral("0");     // stocktake: "0" 部分盘点, "1" 全盘盘点
    QString state = QStringLiteral("0");    // profit and loss: "1" made by a stocktake's adjustment
    QString man, manName;
    QDateTime mandate;
    QString remarks;
    Fixed zdiscount;
    int isprint = 0;
    QString flag;
    QString checkman, checkmanName;
    QDateTime checkdate;
    QList<GoodsLine> lines;
    QList<qint64> removedOrds;      // saved lines removed while editing
    // Not stored: lines the books gave (a stocktake's adjustment), held only to goods that still
    // exist; neither the operator's categories nor a stock row in the warehouse limit them.
    bool fromBooks = false;
};

// What distinguishes the four.
struct StoreDocInfo {
    QString caption;                // the window's caption and the log rows' form name
    QString form;                   // the rights key
    QString headTable, lineTable;
    QString numberKey;
};
const StoreDocInfo& storeDocInfo(StoreDocKind kind);

// The first problem before a save, in the window's order: the header fields, then the lines.
std::optional<goodsdoc::Problem> checkStoreDoc(StoreDocKind kind, const StoreDoc& d);

// A goods code entered for the warehouse: the goods in the operator's category scope with a
// stock row there, on its base unit at the purchase price, or at the stock's cost of its rate in
// base units where the row has one; discount 100. nullopt when there is none.
std::optional<GoodsLine> storeDocLine(const QString& code, const QString& storeno);
// The line in another of its goods' units, the quantity in base units kept and the price again
// from the stock's cost; false when the goods have no such unit in use.
bool changeStoreDocUnit(GoodsLine& l, const QString& unit, const QString& storeno);

// The employee of a requisition or return: an active employee's name and department.
struct Requisitioner {
    QString name;
    QString deptNo, deptName;
};
std::optional<Requisitioner> requisitioner(const QString& empCode);

// The life cycle of each kind: save (numbers a new document under its key), audit (the stock
// move, refused on a shortage or a closed month with nothing changed), un-audit, delete, load.
Result saveStoreDoc(StoreDocKind kind, StoreDoc& d);
Result auditStoreDoc(StoreDocKind kind, const QString& lsh);
Result unAuditStoreDoc(StoreDocKind kind, const QString& lsh);
Result deleteStoreDoc(StoreDocKind kind, const QString& lsh);
std::optional<StoreDoc> loadStoreDoc(StoreDocKind kind, const QString& lsh);

}
