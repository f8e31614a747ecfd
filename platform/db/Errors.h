#pragma once
#include "platform/db/Db.h"
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

// How the layer's files turn a driver's refusal into the DbError the user reads.
namespace db {

extern const QString kLostText;
// SQLite's last busy wait gave up at the lock time-out: the refusal is a lock time-out, not a
// conflict to run again (which would wait the whole time-out once more).
extern thread_local bool g_busyTimedOut;

bool connectionLost(const QSqlError& e, const QSqlDatabase* own = nullptr);
DbError::Kind kindOf(const QSqlError& e, const QSqlDatabase* own = nullptr);
// seconds: how long the statement waited; the lock time-out when the server measured it.
QString busyText(const QString& sql, int seconds = settings().lockTimeout);
// A figure beyond what a column of figures keeps, named when it is known.
QString beyondColumns(const QString& figure);
// PostgreSQL: the words of a refusal without its severity, code and the lines after them
// (DETAIL, HINT, CONTEXT), as the clerk reads them.
QString serverWords(const QString& text, const QString& code);
[[noreturn]] void raise(const QSqlError& e, const QString& sql, const QSqlDatabase* own = nullptr);

} // namespace db
