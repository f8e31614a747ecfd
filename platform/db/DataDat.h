#pragma once
#include "platform/db/Db.h"

// data.dat beside the program: section "Data" with "IP", "Database", "user" and "Password"
// in scrambled form, and the plain "Driver" (QSQLITE or QPSQL, QPSQL when missing).
namespace datadat {

enum class Status { Ok, Missing, Damaged };

QString filePath();   // program folder + "/data.dat"
// The server's certificate (or its authority's), "server.pem" beside data.dat, that the link
// of settings with SslMode verify-ca or verify-full checks the server against; empty for
// other modes.
QString certificateFor(const db::ConnSettings& s);
Status read(const QString& path, const QString& section, db::ConnSettings* out);
// Writes the file with mode 0600. A relative SQLite file stays relative to the program folder.
bool write(const QString& path, const db::ConnSettings& s, QString* why = nullptr);
// The link's mode (SslMode) of the file's [Data] set anew, every other key kept.
bool setSslMode(const QString& path, const QString& mode, QString* why = nullptr);
// The SQLite file as opened: relative names are taken from the program folder.
QString resolveSqliteFile(const QString& name);

}
