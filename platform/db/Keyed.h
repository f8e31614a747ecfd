#pragma once
#include "platform/db/Values.h"
#include <QList>
#include <QString>

namespace db {

// An INSERT of one row (written without RETURNING) through a kept statement: the new value of
// the table's integer key column, read the way each engine answers fastest.
qint64 insertKeyed(const QString& insertSql, const QString& keyColumn, const Params& params);
// The same insert for each of rows, inside a transaction: the new keys in their order. On
// PostgreSQL the rows go to the server in one pipeline, a round trip for a hundred of them
// rather than one each; an error of any fails the whole (the transaction is aborted).
QList<qint64> insertKeyedAll(const QString& insertSql, const QString& keyColumn, const QList<Params>& rows);

} // namespace db
