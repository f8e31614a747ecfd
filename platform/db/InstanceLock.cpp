#include "platform/db/InstanceLock.h"
#include "platform/db/NoLink.h"
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db {
namespace {

// A lock file held with flock: the kernel drops it when the process ends, killed or not.
struct Held {
    int fd = -1;
    QString path;       // the lock file
    QString what;       // the file or folder it guards
};
Held g_database, g_folder;

void release(Held& h)
{
    if (h.fd < 0) return;
    // Removed while still held, so that no one locks the file on its way out; a folder that
    // is read-only keeps it, which locks nothing.
    QFile::remove(h.path);
    ::close(h.fd);
    h = Held{};
}

// A program that ends normally leaves no lock file behind.
struct ReleasedAtExit {
    ~ReleasedAtExit()
    {
        release(g_database);
        release(g_folder);
    }
} g_releasedAtExit;

// The process named in the lock file, when it is still running (its holder wrote it there).
qint64 runningHolder(int fd)
{
    char buf[32] = {};
    const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
    if (n <= 0) return 0;
    const qint64 pid = QByteArray(buf, int(n)).trimmed().toLongLong();
    if (pid <= 0 || (::kill(pid_t(pid), 0) != 0 && errno != EPERM)) return 0;
    return pid;
}

enum class Claim { Held, Taken, NoFile, Link };

// Locks path for this process. Taken: another running process holds it (*holder its process
// when it is known).
Claim claim(const QString& path, Held& out, qint64* holder)
{
    const QByteArray name = QFile::encodeName(path);
    for (int tries = 0; tries < 5; ++tries) {
        bool writable = true;
        int fd = nolink::open(path, O_RDWR | O_CREAT, 0600);
        if (fd < 0 && errno == ELOOP) return Claim::Link;
        if (fd < 0) {
            // A read-only folder or file: the lock works on a file opened for reading too.
            writable = false;
            fd = nolink::open(path, O_RDONLY);
        }
        if (fd < 0 && errno == ELOOP) return Claim::Link;
        if (fd < 0) return Claim::NoFile;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            *holder = runningHolder(fd);
            ::close(fd);
            return Claim::Taken;
        }
        // The holder before may have removed the file after this one opened it: the lock must
        // be on the file the name gives now.
        struct stat opened {}, named {};
        if (::fstat(fd, &opened) != 0 || ::stat(name.constData(), &named) != 0 || opened.st_ino != named.st_ino ||
            opened.st_dev != named.st_dev) {
            ::close(fd);
            continue;
        }
        if (writable) {
            const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
            if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.constData(), size_t(pid.size()), 0) != pid.size()) {
                // Held all the same: only the name of the holder is missing.
            }
        }
        out = Held{.fd = fd, .path = path, .what = QString()};
        return Claim::Held;
    }
    return Claim::NoFile;
}

}

bool claimDatabaseFile(const QString& file, QString* why)
{
    const QString canonical = QFileInfo(file).absoluteFilePath();
    if (g_database.fd >= 0 && g_database.what == canonical) return true;
    releaseDatabaseFile();
    qint64 holder = 0;
    switch (claim(canonical + ".lock", g_database, &holder)) {
    case Claim::Held:
        g_database.what = canonical;
        // SQLite keeps its log and shared memory beside the file (the one a link at the name
        // leads to) and writes them through a link planted there; a rollback journal found
        // there it would read into the database as a crashed transaction's.
        for (const QString& db : {canonical, QFileInfo(canonical).canonicalFilePath()})
            for (const char* companion : {"-wal", "-shm", "-journal"})
                if (!db.isEmpty() && nolink::isLink(db + companion)) {
                    if (why) *why = nolink::linkRefused(db + companion);
                    releaseDatabaseFile();
                    return false;
                }
        return true;
    case Claim::Taken:
        if (why)
            *why = holder > 0 ? QStringLiteral("数据库文件 %1 已被本机另一个程序(进程 %2)打开。请先关闭那个程序，再启动本程序。")
                                    .arg(canonical)
                                    .arg(holder)
                              : QStringLiteral("数据库文件 %1 已被本机另一个程序打开。请先关闭那个程序，再启动本程序。")
                                    .arg(canonical);
        return false;
    case Claim::Link:
        if (why) *why = nolink::linkRefused(canonical + ".lock");
        return false;
    case Claim::NoFile: break;
    }
    if (why) *why = QStringLiteral("无法在 %1 所在的文件夹建立锁文件，请检查该文件夹的权限。").arg(canonical);
    return false;
}

void releaseDatabaseFile() { release(g_database); }

// Where the lock of a program folder that cannot hold its own lock file (a read-only folder
// without one) is kept: the user's runtime folder, by the folder's resolved path, so that any
// path to the same folder meets the same lock.
static QString lockOutside(const QString& dir)
{
    QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty() || !QFileInfo(runtime).isDir()) runtime = QDir::tempPath();
    const QString resolved = QFileInfo(dir).canonicalFilePath();
    const QByteArray hash = QCryptographicHash::hash(QFile::encodeName(resolved.isEmpty() ? dir : resolved),
                                                     QCryptographicHash::Sha256).toHex().left(32);
    return runtime + "/qirui-" + QString::number(qulonglong(::getuid())) + '-' + QString::fromLatin1(hash) + ".lock";
}

bool claimProgramFolder(const QString& folder, QString* why)
{
    const QString dir = QDir(folder).absolutePath();
    if (g_folder.fd >= 0 && g_folder.what == dir) return true;
    releaseProgramFolder();
    qint64 holder = 0;
    Claim c = claim(dir + "/qirui.lock", g_folder, &holder);
    if (c == Claim::NoFile) c = claim(lockOutside(dir), g_folder, &holder);
    switch (c) {
    case Claim::Held: g_folder.what = dir; return true;
    case Claim::NoFile: return true;
    case Claim::Link:
        if (why) *why = nolink::linkRefused(dir + "/qirui.lock");
        return false;
    case Claim::Taken: break;
    }
    if (why)
        *why = (holder > 0 ? QStringLiteral("程序目录 %1 中已有另一个程序(进程 %2)在运行。").arg(dir).arg(holder)
                           : QStringLiteral("程序目录 %1 中已有另一个程序在运行。").arg(dir)) +
               QStringLiteral("同一个程序目录只能运行一个程序：请先关闭那个程序，或从另一个程序目录启动。");
    return false;
}

void releaseProgramFolder() { release(g_folder); }

}
