#pragma once
#include <QString>

// Goods for the benchmarks, written into the open database by a few set-wise statements:
// 1 000 categories on three levels (10 x 10 x 10), `goods` items filed under the third level
// (every 50th one stopped), two units each with a barcode (the base unit and a box of 12),
// and a stock row in warehouse "01" for every second item.
namespace bench {

void generateGoods(int goods);
// One more top-level category "BIG" holding `goods` items of its own (codes "B" + number).
void generateBigCategory(int goods);

// A shop's past: `bills` audited retail bills of warehouse "01", dated a year back, each with
// `lines` lines of the stocked items, then the planner's figures taken again.
void generateSalesHistory(int bills, int lines);

// The code, the barcodes and the name of item i (1 based), as generateGoods writes them.
QString goodsCode(int i);
QString baseBarcode(int i);
QString boxBarcode(int i);

// Moves the session's connection to a shop an earlier run kept (a PostgreSQL database's name, or
// an SQLite file), to time that instead of seeding one.
void openKeptShop(const QString& name);

}
