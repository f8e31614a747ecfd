#pragma once
#include <QString>

namespace db {
// One program per embedded database file on this computer. A second program on the same file
// would, by closing its descriptors, drop the first one's SQLite locks and let a checkpoint
// unlink the log the first is still writing. Held until the program ends; taking the same file
// again in one process succeeds.
bool claimDatabaseFile(const QString& file, QString* why);
void releaseDatabaseFile();
}
