#include "platform/db/InstanceLock.h"
#include <QFileInfo>
#include <QLockFile>
#include <memory>

namespace db {
namespace {
std::unique_ptr<QLockFile> g_lock;
QString g_file;
}

bool claimDatabaseFile(const QString& file, QString* why)
{
    const QString canonical = QFileInfo(file).absoluteFilePath();
    if (g_lock && g_file == canonical) return true;
    releaseDatabaseFile();
    auto lock = std::make_unique<QLockFile>(canonical + ".lock");
    // A lock left by a program that ended without releasing it is taken over.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        if (why) {
            qint64 pid = 0;
            QString host, app;
            lock->getLockInfo(&pid, &host, &app);
            *why = lock->error() == QLockFile::LockFailedError
                ? QStringLiteral("数据库文件 %1 已被本机另一个程序(进程 %2)打开。请先关闭那个程序，再启动本程序。")
                      .arg(canonical).arg(pid)
                : QStringLiteral("无法在 %1 所在的文件夹建立锁文件，请检查该文件夹的权限。").arg(canonical);
        }
        return false;
    }
    g_lock = std::move(lock);
    g_file = canonical;
    return true;
}

void releaseDatabaseFile()
{
    g_lock.reset();
    g_file.clear();
}
}
