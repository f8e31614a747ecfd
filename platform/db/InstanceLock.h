#pragma once
#include <QString>

namespace db {
// One program per embedded database file on this computer. A second program on the same file
// would, by closing its descriptors, drop the first one's SQLite locks and let a checkpoint
// unlink the log the first is still writing. Held until the program ends; taking the same file
// again in one process succeeds. A symbolic link at the file's log, shared memory or rollback
// journal ("-wal", "-shm", "-journal") refuses it, naming that file.
bool claimDatabaseFile(const QString& file, QString* why);
void releaseDatabaseFile();

// One program per program folder, on either engine: the bills in doubt of its desks and its
// settings files beside data.dat are the program's own. Held until the program ends; a folder
// whose lock file cannot be made (a read-only folder) is held by a lock in the user's runtime
// folder named after the folder's resolved path; only when neither can be made is it not held.
bool claimProgramFolder(const QString& folder, QString* why);
void releaseProgramFolder();

// Both are locks the system keeps for the process (flock on "<file>.lock", "qirui.lock" in the
// folder): they end with the program however it ends, so a lock always names a program that is
// running; the file left behind by a program that could not remove it locks nothing.
}
