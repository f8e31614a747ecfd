#pragma once
#include <QString>

// Backup and restore of the business database into and from a ".dat" file chosen by the
// operator. SQLite: the online backup of the shared connection; PostgreSQL: pg_dump and
// pg_restore in their custom format.

// mode 0 backup, 1 restore. automatic 1 (once at start-up) only makes sure of the backup folder.
void DoBackup(const QString& dbName, int mode, int automatic);

// Dialogs, confirmation and result messages. True when the backup or restore succeeded. A
// backup is written to a temporary file first and replaces the chosen one only when complete;
// a failed restore leaves the database as it was.
bool BackupRestoreDB(const QString& dbName, int mode, int autoBackup);

namespace backup {
// The work without dialogs; false with the reason in *error. Used by BackupRestoreDB.
// A backup carries the name of the database it was taken from: PostgreSQL's archive names it
// in its header, an SQLite copy in its table qr_backup_source.
bool backupTo(const QString& file, QString* error = nullptr);
// Checks the file before anything is changed; false when it holds no usable backup or does not
// name its database. *source: that database's name.
bool isUsableBackup(const QString& file, QString* error = nullptr, QString* source = nullptr);
// Also refuses, changing nothing, a backup of another database than the open one.
bool restoreFrom(const QString& file, QString* error = nullptr);
// The name of the open database as its backups carry it: the database name on PostgreSQL, the
// file's name without folder and extension on SQLite.
QString databaseName();
// The refusal of a backup taken from the database `source`, or empty when that is the open
// one (letter case ignored).
QString otherDatabaseRefusal(const QString& source);
// The folder "Backup" beside the program (created when missing).
QString backupFolder();
// The failure of a backup in the operator's words, its cause named (a table another desk holds
// past the lock time-out, the server out of reach, …) from the error backupTo gave.
QString failureWords(const QString& error);
// The failure of a restore so, from the error restoreFrom gave (a table another desk holds past
// the lock time-out named with its holder, the server out of reach, …).
QString restoreFailureWords(const QString& error);
// pg_dump / pg_restore: from PATH, else the newest PostgreSQL installation under /usr/lib.
QString pgTool(const QString& name);
}
