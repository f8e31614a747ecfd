#pragma once
#include "warehouse/StoreDoc.h"
#include <QDate>
#include <QList>
#include <QString>

// The stocktake's "差错" and "调整": counted stock against book stock, and the differences as a
// new unaudited profit-and-loss document.
namespace warehouse {

// 差错: for the warehouse and day, the counted quantities of every audited stocktake of that day
// less the book stock (the latest carry-over ending before the day and the audited movements
// after it up to the day), per goods item with a stock row there, where they differ. partial
// ("0" 部分盘点): only goods on an audited partial stocktake of that day have book stock;
// otherwise every goods item. Lines in base units at the stock's cost; a surplus is positive.
QList<GoodsLine> stocktakeDifferences(const QString& store, const QDate& day, bool partial);

// 调整: the differences as a profit-and-loss document of the stocktake's warehouse and day,
// saved, not audited, marked as an adjustment (state "1", 盘点调整) and carrying the stocktake's
// number. Refused while the warehouse and day already have one; the check and the save are one
// transaction, so two desks cannot both write one.
struct StocktakeAdjustment {
    QString stocktakeLsh;
    QString store, storeName;
    QDate day;
    QString remarks;
    Fixed zdiscount;
    QString man, manName;
    QList<GoodsLine> lines;
};
Result adjustStocktake(const StocktakeAdjustment& a, QString* lsh = nullptr);

}
