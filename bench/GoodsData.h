#pragma once
#include "platform/db/Db.h"
#include <QString>
#include <QSqlRecord>
#include <QVariantList>
#include <vector>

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

// Every row of a query read as the result grid reads it (positional values, kept): how many.
template <class Query>
int readPositional(Query& q)
{
    const int columns = q.record().count();
    std::vector<QVariantList> rows;
    while (q.next()) {
        QVariantList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c) row << q.value(c);
        rows.push_back(std::move(row));
    }
    return int(rows.size());
}

// The rows of a statement read as the driver gives them, every cell taken (positional values):
// no figure passes the program's conversion; PostgreSQL's numeric comes as the driver's double.
// The anchor of what the program's exact reading of figures costs.
int readAsDriverGives(const db::Stmt& s);

}
