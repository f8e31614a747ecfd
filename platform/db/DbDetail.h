#pragma once
#include <QSqlDatabase>
#include <QVariant>

struct sqlite3;

// What the files of the database layer share beyond its interface.
namespace db {
// The SQLite handle of a connection; null on another driver or when closed.
sqlite3* sqliteHandle(const QSqlDatabase& d);
// The function a pre-grouping reads its rows through (PreGroup.cpp), on every SQLite connection.
void registerPreGroup(sqlite3* h);
// The exact figure sums behind dialect::figureSum and figureTotal (FigureSql.cpp).
void registerFigureSums(sqlite3* h);
// The aggregate behind dialect::rowsDigest (DigestSql.cpp).
void registerDigest(sqlite3* h);
// A bound value as both engines take it (dates as text, Fixed by engine).
QVariant prepareValue(const QVariant& v);
// reconnectAfterLoss, the server given withinMs to take a new connection (PostgreSQL), asked
// without blocking and with the windows painted meanwhile: a line that takes packets and never
// answers holds the desk no longer (learn() in Once.cpp).
bool reconnectAfterLossWithin(qint64 withinMs);
// Whether open() succeeded and close() has not run since (the line may have dropped meanwhile):
// asked per figure stored, without the look-up by name isOpen() makes.
bool opened();
}

class Fixed;
// The double nearest the figure, rounded once: what SQLite's REAL keeps of it, and what the
// engines' drivers read back. (Fixed::toDouble rounds twice above 2^53 ten-thousandths.)
double nearestDouble(Fixed f);
