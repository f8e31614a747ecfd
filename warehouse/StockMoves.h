#pragma once
#include "core/SqlFragment.h"
#include <QDate>
#include <QList>
#include <QString>
#include <optional>

// The stock movement rule that every stock report shares: stock of a warehouse and goods item at
// a day = the closing stock of a carry-over (Mat_jzmt / Mat_JZDT) plus the lines of the audited
// documents dated after it. The document kinds are one table; a report says how it differs
// (which sales marks count, how sales are valued, which carry-over opens it) as data, and gets
// one statement of signed movements to group as it needs.
namespace warehouse {

enum class MoveKind {
    Receipt,            // 入库 Mat_RK
    PurchaseReturn,     // 退货 Mat_TH
    TransferOut,        // 调拨(出) Mat_YK, the warehouse goods leave
    TransferIn,         // 调拨(进) Mat_YK, the warehouse goods enter
    Requisition,        // 领料 Mat_LL
    MaterialReturn,     // 退料 Mat_TL
    ProfitLoss,         // 损益 Mat_SY, signed lines
    SalesNote,          // 出库 mat_xchu, mark 0
    MemberReturn,       // 退库 Mat_Xth
    RetailBill,         // pos零售 mat_xchu, mark 3
    ValueAdjustment,    // 成本调整 Mat_KCTZ: what an emptied row held beyond its documents
};

// The monthly report's column pair a kind counts in.
enum class MoveGroup { In, Out, Returned, ProfitLoss };

struct MoveSource {
    MoveKind kind;
    QString headTable, lineTable;
    QString storeColumn;        // the header's warehouse of this side
    QString mark;               // the sales bills' mark; empty: any
    int sign;                   // effect of a line's hsnum on the warehouse's stock
    MoveGroup group;
    bool salesSide;             // valued at cost in the stock reports
    int sflag;                  // the class the detail lists it under
    QString typeText;           // 类型 of the detail
    QString documentClass;      // the window that shows it; empty: none
};

// Every kind, in the order of the detail's classes.
const QList<MoveSource>& moveSources();
const MoveSource& moveSource(MoveKind kind);

// How finely the movements come: per warehouse and goods item (orderdate the latest day, lsh
// empty), per day as well (lsh empty), or per document. Keyed, for the reports that group a
// month of lines: per warehouse, goods item and group (grp), with the codes as keys (codeKey())
// and no day (sflag 0, orderdate and lsh empty); each group's lines are summed once, the
// carry-over's lines likewise, one row per key (with codes one by one).
enum class MoveDetail { Goods, Day, Document, Keyed };

// What a report counts.
struct MoveRule {
    // true: sales bills of every mark in one (the stock reports); false: notes (mark 0) and
    // retail bills (mark 3) apart, any other mark left out (the detail list).
    bool everySalesMark = true;
    // true: sales and member returns at cost, hsnum * coalesce(cbprice, price); false: their
    // stored line amounts, as every other kind always is.
    bool salesAtCost = true;
    MoveDetail detail = MoveDetail::Document;
    // Keyed only: matno the smallest spelling of the code on the lines instead of the key; the
    // rows may come per spelling or (PostgreSQL) per line, for the caller to fold by codeKey().
    bool codes = false;
};

// A code as the key that groups it without regard to letter case: lower-cased text, which folds
// on each engine what its caseless text folds (ASCII on SQLite) and compares byte for byte.
QString codeKey(const QString& expr);

// Which movements: a warehouse (empty: all), the days from .. through (invalid: open), and a
// condition on the lines' goods code a.Matno.
struct MoveRange {
    QString store;
    QDate from, through;
    SqlFragment goods;
};

// The goods filter of the reports: a goods code, a category (its own goods only) and a
// specification prefix; empty boxes add nothing. On column a.Matno.
SqlFragment goodsFilter(const QString& matno, const QString& category, const QString& specPrefix);

// A select of the signed movements, one row per warehouse, goods item and, as the rule's detail
// asks, day and document:
//   sflag, grp ('R' in, 'C' out, 'T' returned, 'S' profit and loss), storeno, matno, orderdate,
//   lsh, num, amount
// num and amount carry the kind's effect on stock (an out-move is negative).
SqlFragment movementsSql(const MoveRule& rule, const MoveRange& range);

// The lines of the carry-overs that end on `end`, with the movements' columns (sflag 0, grp 'L',
// the end date as orderdate, lsh empty): of one warehouse, or of every one when store is empty.
SqlFragment openingSql(const QString& store, const QDate& end, const SqlFragment& goods);

// The end of the warehouse's latest carry-over ending before `before` (invalid: the latest of
// all); nullopt when there is none.
std::optional<QDate> lastCarryOverEnd(const QString& store, const QDate& before = {}, const db::On& on = {});
// Without a warehouse: the latest end date before `before` (invalid: any) that more carry-over
// headers share than mat_kc has warehouses; nullopt when none.
std::optional<QDate> commonCarryOverEnd(const QDate& before = {}, const db::On& on = {});

// Opening and movements together: the carry-over ending on `opening` (none when nullopt) and
// the movements of the range.
SqlFragment stockRowsSql(const MoveRule& rule, const std::optional<QDate>& opening, const MoveRange& range);

// The same lines select by select, for a caller that sums them itself (keyed rules): each
// kind's lines a joined to their headers b, or the carry-over's lines, with the group, the goods
// key, the signed quantity and amount, the day and the warehouse of a line.
struct KeyedSelect {
    QString grp;            // 'L' the carry-over's lines, else the movement group
    QString from;           // "from ... where ..."
    QString key;            // codeKey() of the goods code
    QString num, amount;
    QString day, store;     // the header's date and warehouse code as stored
};
QList<KeyedSelect> keyedSelects(const MoveRule& rule, const std::optional<QDate>& opening, const MoveRange& range,
                                db::Params& params);

// The closing quantity and amount per warehouse and goods item that the rule computes from the
// latest carry-over of each warehouse and every audited document after it: what mat_kc must
// hold. Rows: storeno, matno, num, amount.
db::Stmt closingStockStatement();

}
