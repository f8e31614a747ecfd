#pragma once
#include "platform/db/Values.h"
#include <QByteArray>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

// How bound values reach a statement: their text, and the placeholders they are bound to.
namespace db {

class PreparedStmt;

// A bound value as both engines take it (dates as text, Fixed by engine).
QVariant prepareValue(const QVariant& v);

// The placeholder texts of the last binding of a kept statement, in the order of its
// parameters: the next call with the same names binds without making or looking up a text.
using Placeholders = std::vector<std::pair<QString, QString>>;
void bindKept(QSqlQuery& q, const Params& params, Placeholders& known);
std::unordered_map<const PreparedStmt*, Placeholders>& placeholderTable();
Placeholders& placeholdersOf(const PreparedStmt* p);
void bindAll(QSqlQuery& q, const Params& params);

// A statement's text with its ":name" placeholders numbered $1, $2, … where they stand (a name
// met twice takes two numbers), as the driver numbers them; and the names in that order.
struct Numbered {
    QByteArray text;
    QStringList names;
};
Numbered numbered(const QString& sql);
// A bound value as PostgreSQL reads it as text for the parameter's type (checked and converted
// as for the driver); false for a kind of value sent only through the driver.
bool pgText(const QVariant& raw, std::optional<QByteArray>& out);
// The same text added to the end of arena with its closing NUL, many values in one buffer;
// null tells a NULL value, for which nothing is added.
bool appendPgText(const QVariant& raw, QByteArray& arena, bool& null);

} // namespace db
