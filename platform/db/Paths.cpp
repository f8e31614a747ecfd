/*
 * Builds file paths under one program folder, which is the application's own directory unless an
 * override is set.
 */
#include "platform/db/Paths.h"
#include <QCoreApplication>
#include <QDir>
#include <mutex>

namespace {
// Read by the worker that writes a desk's notes too.
std::mutex g_lock;
QString g_override;
}

namespace paths {
QString programDir()
{
    {
        // The inner block releases the lock before Qt is asked for the directory.
        const std::lock_guard lock(g_lock);
        if (!g_override.isEmpty()) return g_override;
    }
    return QCoreApplication::applicationDirPath();
}

void setProgramDir(const QString& dir)
{
    // An empty dir brings the application's directory back.
    const std::lock_guard lock(g_lock);
    g_override = dir;
}

QString binDir()
{
    QString dir = programDir() + "/bin";
    QDir().mkpath(dir);
    return dir;
}

QString inBin(const QString& fileName) { return binDir() + '/' + fileName; }
QString inProgram(const QString& name) { return programDir() + '/' + name; }
}
