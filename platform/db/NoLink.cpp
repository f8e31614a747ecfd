#include "platform/db/NoLink.h"
#include "platform/db/Paths.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nolink {

namespace {

QByteArray enc(const QString& s) { return QFile::encodeName(s); }

QString shown(const QString& path) { return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()); }

QString folderRefused(const QString& folder, const QString& path)
{
    return QStringLiteral("文件夹 %1 是一个符号链接,本程序不会写入其中的文件 %2。请删除这个链接后再试。")
        .arg(QDir::toNativeSeparators(folder), shown(path));
}

bool linkAt(int dir, const QByteArray& name)
{
    struct stat st {};
    return ::fstatat(dir, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

// The program folder when folder is it or lies below it, else empty.
QString programFolderAbove(const QString& folder)
{
    const QString program = paths::programDir();
    if (program.isEmpty()) return {};
    const QString base = QDir::cleanPath(QFileInfo(program).absoluteFilePath());
    return folder == base || folder.startsWith(base + '/') ? base : QString();
}

// The folder of path, open; below the program folder no part of the way may be a link (the
// program folder itself may be reached through one). -1 with *why.
int openFolder(const QString& path, QString* folderOut, QString* why)
{
    const QString folder = QFileInfo(QDir::cleanPath(QFileInfo(path).absoluteFilePath())).path();
    *folderOut = folder;
    const QString base = programFolderAbove(folder);
    int fd = ::open(enc(base.isEmpty() ? folder : base).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QString reached = base;
    const QStringList parts = base.isEmpty() ? QStringList() : folder.mid(base.size()).split('/', Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        if (fd < 0) break;
        reached += '/' + part;
        const int next = ::openat(fd, enc(part).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const bool link = next < 0 && linkAt(fd, enc(part));
        ::close(fd);
        fd = next;
        if (link) {
            *why = folderRefused(reached, path);
            return -1;
        }
    }
    if (fd < 0) *why = cannotWrite(path);
    return fd;
}

// A new file of a random name in dir, never one that was there.
int makeTemporary(int dir, const QByteArray& name, QByteArray* temp)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray t = '.' + name + '.';
        for (int i = 0; i < 12; ++i) t += letters[QRandomGenerator::system()->bounded(int(sizeof letters) - 1)];
        const int fd = ::openat(dir, t.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            *temp = t;
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    return -1;
}

bool writeAll(int fd, const char* data, qsizetype size)
{
    for (qsizetype done = 0; done < size;) {
        const ssize_t n = ::write(fd, data + done, size_t(size - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

} // namespace

QString cannotWrite(const QString& path) { return QStringLiteral("无法写入文件 %1").arg(shown(path)); }

int open(const QString& path, int flags, unsigned mode)
{
    return ::open(enc(path).constData(), flags | O_NOFOLLOW | O_CLOEXEC, mode_t(mode));
}

bool isLink(const QString& path)
{
    struct stat st {};
    return ::lstat(enc(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

QString linkRefused(const QString& path)
{
    return QStringLiteral("文件 %1 是一个符号链接,本程序不会写入它指向的文件。请删除这个链接后再试。").arg(shown(path));
}

QString refusal(const QString& path)
{
    QString folder, why;
    const int dir = openFolder(path, &folder, &why);
    if (dir < 0) return why == cannotWrite(path) ? QString() : why;
    const bool link = linkAt(dir, enc(QFileInfo(path).fileName()));
    ::close(dir);
    return link ? linkRefused(path) : QString();
}

Writing::Writing(const QString& path, unsigned mode, bool keepMode) : m_path(path), m_mode(mode), m_keepMode(keepMode)
{
    m_name = enc(QFileInfo(path).fileName());
    m_dir = openFolder(path, &m_folder, &m_why);
    if (m_dir < 0) return;
    if (m_name.isEmpty()) {
        m_why = cannotWrite(path);
        return;
    }
    if (linkAt(m_dir, m_name)) {
        m_why = linkRefused(path);
        return;
    }
    m_fd = makeTemporary(m_dir, m_name, &m_temp);
    if (m_fd < 0) m_why = cannotWrite(path);
}

Writing::~Writing()
{
    if (m_fd >= 0) ::close(m_fd);
    if (m_dir >= 0 && !m_temp.isEmpty()) ::unlinkat(m_dir, m_temp.constData(), 0);
    if (m_dir >= 0) ::close(m_dir);
}

QString Writing::temporary(bool forAnotherProgram) const
{
    if (!ok() || m_temp.isEmpty()) return {};
    const QString held = QStringLiteral("/proc/self/fd/%1").arg(m_dir);
    return (!forAnotherProgram && QFileInfo(held).isDir() ? held : m_folder) + '/' + QFile::decodeName(m_temp);
}

bool Writing::copyOld()
{
    if (!ok()) return false;
    const int old = ::openat(m_dir, m_name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (old < 0) {
        if (errno == ENOENT) return true;
        m_why = errno == ELOOP ? linkRefused(m_path) : cannotWrite(m_path);
        return false;
    }
    bool good = true;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(old, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            good = n == 0;
            break;
        }
        if (!(good = writeAll(m_fd, buf, n))) break;
    }
    ::close(old);
    if (!good) m_why = cannotWrite(m_path);
    return good;
}

bool Writing::commit(bool flush)
{
    if (!ok() || m_temp.isEmpty()) return false;
    // A library may have put a file of its own in the temporary's place: flushed by name.
    struct stat st {};
    int fd = ::fstatat(m_dir, m_temp.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)
        ? ::openat(m_dir, m_temp.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC)
        : -1;
    // Always on the disk before the rename: a file system that does not order data before a
    // rename would otherwise leave an empty file after a power cut.
    bool good = fd >= 0 && ::fsync(fd) == 0;
    struct stat old {};
    const bool exists = ::fstatat(m_dir, m_name.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (exists && S_ISLNK(old.st_mode)) {
        m_why = linkRefused(m_path);
        good = false;
    }
    const mode_t wanted = exists && m_keepMode && S_ISREG(old.st_mode) ? (old.st_mode & 07777) : mode_t(m_mode);
    if (good) good = ::fchmod(fd, wanted) == 0;
    if (fd >= 0) good = ::close(fd) == 0 && good;
    if (m_fd >= 0) good = ::close(m_fd) == 0 && good;
    m_fd = -1;
    if (good) good = ::renameat(m_dir, m_temp.constData(), m_dir, m_name.constData()) == 0;
    if (!good) {
        ::unlinkat(m_dir, m_temp.constData(), 0);
        m_temp.clear();
        if (m_why.isEmpty()) m_why = cannotWrite(m_path);
        return false;
    }
    m_temp.clear();
    if (flush) ::fsync(m_dir);
    return true;
}

bool replace(const QString& path, const QByteArray& data, QString* why, bool flush, unsigned mode)
{
    Writing w(path, mode);
    const bool good = w.ok() && writeAll(w.descriptor(), data.constData(), data.size()) && w.commit(flush);
    if (!good && why) *why = w.why().isEmpty() ? cannotWrite(path) : w.why();
    return good;
}

bool writeThrough(const QString& path, const std::function<bool(const QString&)>& fill, QString* why, unsigned mode,
                  bool fromOld)
{
    Writing w(path, mode);
    if (!w.ok() || (fromOld && !w.copyOld())) {
        if (why) *why = w.why();
        return false;
    }
    if (!fill(w.temporary())) {
        if (why && why->isEmpty()) *why = cannotWrite(path);
        return false;
    }
    if (w.commit()) return true;
    if (why) *why = w.why();
    return false;
}

QString temporaryBeside(const QString& path)
{
    QString folder, why;
    const int dir = openFolder(path, &folder, &why);
    if (dir < 0) return {};
    QByteArray temp;
    const int fd = makeTemporary(dir, enc(QFileInfo(path).fileName()), &temp);
    ::close(dir);
    if (fd < 0) return {};
    ::close(fd);
    return folder + '/' + QFile::decodeName(temp);
}

}
