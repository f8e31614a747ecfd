#pragma once
#include "platform/db/Db.h"
#include "platform/db/PreGroup.h"
#include "warehouse/StockMoves.h"
#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// The stock reports of the warehouse, each a statement over the movement rule with the
// differences that report has, and the month-end carry-over with its reversal.
namespace warehouse {

// The criteria every stock report shares. store empty: every warehouse.
struct StockCriteria {
    QString store;
    QDate from, to;
    SqlFragment goods;      // goodsFilter()
};

// 商品月报表: per warehouse and goods item the opening (the warehouse's latest carry-over ending
// before the start, without the days between), in, out, returned, profit and loss of the period
// and the closing, as num_l/money_l .. num_s/money_s, num/money. Sales at cost, every mark.
db::Stmt monthReportStatement(const StockCriteria& c);
// The same rows as the window reads them: on SQLite, for one warehouse, the lines summed per
// goods item in memory while read (SQLite sorts every line it groups), then named and ordered.
db::HeldStmt monthReport(const StockCriteria& c);

// The period proposed when the start date is left: from the day after the warehouse's latest
// carry-over ending before `start` (else 2000-01-01) to one month after that end (else today),
// or to the end of a carry-over that begins on that day. to is invalid when it would fall
// before from.
struct Period {
    QDate from, to;
};
Period proposedPeriod(const QString& store, const QDate& start);

// An action's answer: done, or the message that refused it and the box it points at.
struct StockAction {
    bool done = false;
    QString message;
    QString focus;          // objectName of the box the refusal points at; empty: none
    QString lsh;            // the carry-over's number when one was written
};

struct Operator {
    QString code, name;
};

// 结转: stores the warehouse's closing stock at `to` as a carry-over of from .. to, counted from
// its latest carry-over ending before `from` and every audited movement after it. One
// transaction that holds the carry-over table against every audit, un-audit and other
// carry-over while it reads what it closes: refused when a carry-over of the warehouse ends on
// or after `from`. Nothing is written when the warehouse has neither stock carried over nor any
// movement.
StockAction carryOver(const QString& store, const QString& storeName, const QDate& from, const QDate& to,
                      const Operator& who);
// The same on a connection of the caller's own (another desk), in a transaction of its own there.
StockAction carryOver(QSqlDatabase connection, const QString& store, const QString& storeName, const QDate& from,
                      const QDate& to, const Operator& who);

// The latest carry-over period of the warehouse (the greatest begin and end dates it has).
std::optional<Period> latestCarryOver(const QString& store);
// 反结转: deletes the carry-overs of every warehouse for exactly that period, headers and lines
// in one transaction.
StockAction reverseCarryOver(const QString& store, const Period& period);

// 商品月报分析表: the monthly report's columns (closing amount as almoney) for any warehouse or
// all, where the opening is the stock at the start date (the carry-over and the days after it).
enum class AnalysisGrouping { Store, Category, Year };
db::Stmt analysisStatement(const StockCriteria& c, AnalysisGrouping g);

// 商品历史库存表: the stock at the end of `to` per warehouse and goods item (storeno, StoreName,
// Matno, MatName, GG, colorid, unit, num, almoney).
db::Stmt historyStatement(const StockCriteria& c);
// The same rows as the window reads them: on SQLite, for one warehouse, the lines summed per
// goods item in memory while read.
db::HeldStmt history(const StockCriteria& c);
// The bottom panel: the opening before `from` (only with a start date) and the period's in,
// out (shown positive) and profit and loss; a class without movements stays empty.
struct Figure {
    Fixed num, money;
};
struct HistoryTotals {
    std::optional<Figure> opening, in, out, profitLoss;
};
HistoryTotals historyTotals(const StockCriteria& c);

// 商品历史库存表-明细显示: one line per document (orderdate, stype, lsh, sflag, StoreName, Matno,
// MatName, num, almoney) for a warehouse and goods item, sales at their line amounts, notes and
// retail bills only; with a start date first one "期初数据" line dated the day before it.
db::Stmt historyDetailStatement(const StockCriteria& c);
// The window that shows the document of a detail line's type; empty: none.
QString documentClassOfType(const QString& stype);
// A 成本调整 line (the adjustment's number): the document whose audit or un-audit made it and
// the window that shows it; an empty class when none does (a retail bill's, or one whose
// document was deleted).
struct DocumentAt {
    QString documentClass, lsh;
};
DocumentAt adjustmentSource(const QString& adjustmentLsh);

}
