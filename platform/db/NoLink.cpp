#include "platform/db/NoLink.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nolink {

int open(const QString& path, int flags, unsigned mode)
{
    return ::open(QFile::encodeName(path).constData(), flags | O_NOFOLLOW | O_CLOEXEC, mode_t(mode));
}

bool isLink(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

QString linkRefused(const QString& path)
{
    return QStringLiteral("文件 %1 是一个符号链接,本程序不会写入它指向的文件。请删除这个链接后再试。")
        .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
}

QString temporaryBeside(const QString& path)
{
    const QFileInfo info(path);
    QByteArray name = QFile::encodeName(info.absolutePath() + "/." + info.fileName() + ".XXXXXX");
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);   // O_EXCL and 0600: a name no one made before
    if (fd < 0) return {};
    ::close(fd);
    return QFile::decodeName(name);
}

namespace {
void flushFolder(const QString& path)
{
    const int dir = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    ::fsync(dir);
    ::close(dir);
}
QString cannotWrite(const QString& path)
{
    return QStringLiteral("无法写入文件 %1").arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
}
}

bool moveInto(const QString& temp, const QString& path, QString* why, bool flush)
{
    if (isLink(path)) {
        QFile::remove(temp);
        if (why) *why = linkRefused(path);
        return false;
    }
    if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(temp);
        if (why) *why = cannotWrite(path);
        return false;
    }
    if (flush) flushFolder(path);
    return true;
}

bool replace(const QString& path, const QByteArray& data, QString* why, bool flush, unsigned mode)
{
    if (isLink(path)) {
        if (why) *why = linkRefused(path);
        return false;
    }
    const QString temp = temporaryBeside(path);
    const int fd = temp.isEmpty() ? -1 : open(temp, O_WRONLY);
    if (fd < 0) {
        if (!temp.isEmpty()) QFile::remove(temp);
        if (why) *why = cannotWrite(path);
        return false;
    }
    struct stat old {};
    const mode_t wanted = ::stat(QFile::encodeName(path).constData(), &old) == 0 ? (old.st_mode & 07777) : mode_t(mode);
    bool ok = ::fchmod(fd, wanted) == 0;
    for (qsizetype done = 0; ok && done < data.size();) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        done += n > 0 ? n : 0;
    }
    // Always on the disk before the rename: a file system that does not order data before a
    // rename would otherwise leave an empty file after a power cut.
    if (ok) ok = ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        QFile::remove(temp);
        if (why) *why = cannotWrite(path);
        return false;
    }
    return moveInto(temp, path, why, flush);
}

}
