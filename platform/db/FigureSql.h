#pragma once
#include <QString>

struct sqlite3;

namespace db {

// The exact figure sums behind dialect::figureSum and figureTotal, on every SQLite connection.
void registerFigureSums(sqlite3* h);

namespace dialect {
// A figure worked out by a statement and written to a figure column: a + b, and the aggregate
// sum of expr, exact to four places. PostgreSQL's numeric is exact; SQLite's REAL is not, so there
// the figures are added as the fixed-point figures they read as, and a sum the column's REAL
// would not give back is refused (DbError::Figure, naming it). NULL as the engines' + and sum().
QString figureSum(const QString& a, const QString& b);
QString figureTotal(const QString& expr);
}

} // namespace db
