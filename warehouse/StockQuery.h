#pragma once
#include "core/SqlFragment.h"

// The current stock of mat_kc with goods data, prices and barcode: what "商品库存查询" lists.
namespace warehouse {

// The goods category's name, empty when the code names none.
QString goodsCategoryName(const QString& code);

struct StockQueryCriteria {
    SqlFragment where;      // conditions on mat_kc a, basemats b, basemats_lb c
    QString barcode;        // any unit's barcode of the goods item
    bool purchaseUnits = false;     // the purchase unit's columns and barcode instead of the base unit's
};

// One row per stock row whose goods item has a category and whose warehouse exists, zero and
// negative stock included, by goods and warehouse.
db::Stmt stockQueryStatement(const StockQueryCriteria& c);

// The price right of the stock query: Admin, or APriceNo on its rights key.
bool maySeeStockPrices(const QString& empCode);

}
