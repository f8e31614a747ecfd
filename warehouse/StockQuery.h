#pragma once
#include "core/SqlFragment.h"
#include "platform/db/Fixed.h"
#include <QHash>
#include <QList>
#include <QPair>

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

// A base quantity spelled in the goods item's units, the largest first and the rest in the base
// unit ("2箱3个", "-1箱", "0.5个"): the column "多单位显示". The units are read for all the codes
// at once, caseless; a code without units is its quantity alone. Keyed by the code as given and
// the quantity to four places ("G1|50.0000").
QHash<QString, QString> fullUnitQuantities(const QList<QPair<QString, Fixed>>& quantities);

// The price right of the stock query: Admin, or APriceNo on its rights key.
bool maySeeStockPrices(const QString& empCode);

}
