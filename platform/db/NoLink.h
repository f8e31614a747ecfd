#pragma once
#include <QByteArray>
#include <QString>

// Files the program writes are never reached through a symbolic link planted at their name:
// another account could make the program overwrite a file of the user's. Temporary names are
// random, so none can be planted beforehand.
namespace nolink {

// open(2) that refuses a symbolic link at the last part of path (errno ELOOP) and keeps the
// descriptor from child programs.
int open(const QString& path, int flags, unsigned mode = 0600);

// True when path is a symbolic link (dangling or not).
bool isLink(const QString& path);

// "文件 … 是一个符号链接…": the refusal, naming the file.
QString linkRefused(const QString& path);

// A new empty file of a random name in the folder of path, made by this call (mode 0600);
// empty when none could be made.
QString temporaryBeside(const QString& path);

// Puts the finished file temp in the place of path (rename: a link at path is replaced, never
// followed); refuses when path is a symbolic link. temp is removed on failure; *why says why.
bool moveInto(const QString& temp, const QString& path, QString* why = nullptr, bool flush = false);

// data written whole to path through a temporary: readers see the old file or the new one.
// The file is always flushed before it takes the name; flush: the folder too, before it returns. A new file gets mode, an existing
// one keeps its own.
bool replace(const QString& path, const QByteArray& data, QString* why = nullptr, bool flush = false,
             unsigned mode = 0644);

}
