/*
 * Builds SQL fragments by joining text, choosing the wording by engine(), which db::open sets for
 * the shared connection. Expressions are inserted unquoted and unchecked, so outside values belong
 * in placeholders.
 */
#include "platform/db/Dialect.h"
#include "platform/db/Db.h"

namespace db {

namespace dialect {
QString forUpdate() { return engine() == Engine::PostgreSQL ? QStringLiteral(" FOR UPDATE") : QString(); }
QString castInt(const QString& expr) { return "CAST(" + expr + " AS INTEGER)"; }
QString castText(const QString& expr) { return "CAST(" + expr + " AS TEXT)"; }
QString lengthFn() { return QStringLiteral("length"); }
QString caselessKey(const QString& column)
{
    return engine() == Engine::PostgreSQL ? "lower(CAST(" + column + " AS TEXT))" : column;
}
QString asCaseless(const QString& expr)
{
    return engine() == Engine::PostgreSQL ? "CAST(" + expr + " AS citext)" : expr;
}
QString lockTable(const QString& table)
{
    return engine() == Engine::PostgreSQL ? "LOCK TABLE " + table + " IN ACCESS EXCLUSIVE MODE" : QString();
}
QString likeNoCase(const QString& expr, const QString& pattern, bool lowerPattern)
{
    // SQLite's LIKE ignores the case of ASCII letters by itself.
    if (engine() == Engine::SQLite) return expr + " LIKE " + pattern;
    // The cast takes citext out of the comparison: "name" and ":p" with lowerPattern give
    // "lower(CAST(name AS TEXT)) LIKE :p".
    return (lowerPattern ? "lower(" + castText(expr) + ")" : castText(expr)) + " LIKE " + pattern;
}
QString daysBeforeToday(const QString& daysExpr)
{
    if (engine() == Engine::PostgreSQL)
        return "(CAST(getdate() AS date) - CAST(" + daysExpr + " AS INTEGER))";
    // SQLite shifts a date by a text modifier: 7 becomes -7 and then '-7 days'.
    return "date(getdate(), (-CAST(" + daysExpr + " AS INTEGER)) || ' days')";
}
}

} // namespace db
