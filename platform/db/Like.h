#pragma once
#include <QString>

// Finding typed text with LIKE: the text's own %, _ and backslash stand for themselves.
namespace db {

// The text as a LIKE pattern that matches it literally; the caller adds its own wildcards
// around it ("%" + likeLiteral(t) + "%") and follows the pattern with likeEscape().
QString likeLiteral(const QString& text);
// " ESCAPE '\'": the escape character of likeLiteral, the same on both engines.
QString likeEscape();

} // namespace db
