#pragma once
#include <QStringList>

namespace db::dialect {
// An aggregate: a text equal for two sets of rows only where they hold the same rows with the
// same values in these columns, in whatever order (each engine has its own form).
QString rowsDigest(const QStringList& columns);
}
