#pragma once
#include <QString>

namespace db {

// Where the two engines need different SQL. Nothing outside platform/db branches on the engine.
namespace dialect {
QString forUpdate();        // " FOR UPDATE" on PostgreSQL, empty on SQLite
QString castInt(const QString& expr);     // text to integer
QString castText(const QString& expr);
QString lengthFn();         // "length"
// Inside a transaction: the table held against every other reader and writer until it ends
// (PostgreSQL: LOCK TABLE .. IN ACCESS EXCLUSIVE MODE); empty on SQLite, whose transaction
// already holds the one write lock.
QString lockTable(const QString& table);
// A text column as a key that groups and joins without regard to letter case, in the form each
// engine groups fastest (PostgreSQL sorts citext several times slower than lower-cased text;
// SQLite's NOCASE column is such a key already and keeps its index).
QString caselessKey(const QString& column);
// A text value as caseless text, to compare with a caseless column as that column compares
// (PostgreSQL citext; SQLite's NOCASE column compares any value so already).
QString asCaseless(const QString& expr);
// The server's date (getdate()) less a whole number of days, comparable with date(column).
QString daysBeforeToday(const QString& daysExpr);
// expr LIKE pattern without regard to letter case, in the form each engine runs fastest (the
// caseless LIKE of citext is several times slower than a plain one on PostgreSQL).
// lowerPattern: the pattern holds letters, in lower case; without letters no case is folded.
QString likeNoCase(const QString& expr, const QString& pattern, bool lowerPattern);
}

} // namespace db
