#pragma once
#include "platform/db/Db.h"

// data.dat beside the program: section "Data" with "IP", "Database", "user" and "Password"
// in scrambled form, and the plain "Driver" (QSQLITE or QPSQL, QPSQL when missing).
namespace datadat {

enum class Status { Ok, Missing, Damaged };

QString filePath();   // program folder + "/data.dat"
Status read(const QString& path, const QString& section, db::ConnSettings* out);
// Writes the file with mode 0600. A relative SQLite file stays relative to the program folder.
bool write(const QString& path, const db::ConnSettings& s, QString* why = nullptr);
// The SQLite file as opened: relative names are taken from the program folder.
QString resolveSqliteFile(const QString& name);

}
