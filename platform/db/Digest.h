#pragma once
#include <QStringList>

struct sqlite3;

namespace db {
// The aggregate behind dialect::rowsDigest, on every SQLite connection.
void registerDigest(sqlite3* h);
}

namespace db::dialect {
// An aggregate: a text equal for two sets of rows only where they hold the same rows with the
// same values in these columns, in whatever order (each engine has its own form).
QString rowsDigest(const QStringList& columns);
}
