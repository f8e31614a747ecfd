#include "platform/db/Paths.h"
#include <QCoreApplication>
#include <QDir>

namespace {
QString& overrideDir()
{
    static QString dir;
    return dir;
}
}

namespace paths {
QString programDir()
{
    if (!overrideDir().isEmpty()) return overrideDir();
    return QCoreApplication::applicationDirPath();
}

void setProgramDir(const QString& dir) { overrideDir() = dir; }

QString binDir()
{
    QString dir = programDir() + "/bin";
    QDir().mkpath(dir);
    return dir;
}

QString inBin(const QString& fileName) { return binDir() + '/' + fileName; }
QString inProgram(const QString& name) { return programDir() + '/' + name; }
}
