#include "platform/devices/CashDrawer.h"
#include "platform/db/NoLink.h"
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace devices {

QByteArray drawerPulse() { return QByteArray("\x1b\x70\x00\x3c\xff", 5); }

namespace {

// A plain file takes pulses only when it holds nothing else: a port captured to a file. Any
// other file of the user's named by the setting stays as it is.
bool holdsPulsesOnly(int fd)
{
    QByteArray held;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::pread(fd, buf, sizeof buf, off_t(held.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        held.append(buf, n);
        if (held.size() > 1 << 20) return false;
    }
    const QByteArray pulse = drawerPulse();
    if (held.size() % pulse.size() != 0) return false;
    for (qsizetype at = 0; at < held.size(); at += pulse.size())
        if (held.mid(at, pulse.size()) != pulse) return false;
    return true;
}

bool writeAll(int fd, const QByteArray& bytes)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

struct Fd {
    int fd;
    ~Fd()
    {
        if (fd >= 0) ::close(fd);
    }
};

}

void kickCashDrawer(const QString& devicePath)
{
    if (devicePath.trimmed().isEmpty() || !QFileInfo::exists(devicePath))
        throw DeviceError(QStringLiteral("钱箱端口不存在: ") + devicePath);
    const QByteArray name = QFile::encodeName(devicePath);
    // A device may well be reached through a link (/dev/serial/by-id/…): what is opened must be a
    // character device. Opened without blocking and without becoming the controlling terminal.
    Fd port{::open(name.constData(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)};
    if (port.fd < 0)
        throw DeviceError(QStringLiteral("钱箱端口不能打开: ") + devicePath + " (" + QString::fromLocal8Bit(strerror(errno)) + ')');
    struct stat st {};
    if (::fstat(port.fd, &st) != 0) throw DeviceError(QStringLiteral("钱箱端口不能打开: ") + devicePath);
    if (S_ISREG(st.st_mode)) {
        ::close(port.fd);
        port.fd = nolink::open(devicePath, O_RDWR | O_APPEND | O_NOCTTY);
        if (port.fd < 0 && errno == ELOOP) throw DeviceError(QStringLiteral("钱箱端口: ") + nolink::linkRefused(devicePath));
        if (port.fd < 0 || !holdsPulsesOnly(port.fd))
            throw DeviceError(QStringLiteral("钱箱端口 %1 不是设备,是一个存有其他内容的文件,没有写入。").arg(devicePath));
    } else if (!S_ISCHR(st.st_mode)) {
        throw DeviceError(QStringLiteral("钱箱端口 %1 不是设备,没有写入。").arg(devicePath));
    } else {
        ::fcntl(port.fd, F_SETFL, ::fcntl(port.fd, F_GETFL) & ~O_NONBLOCK);
    }
    // A device is written as it is; a port captured to a file is appended to.
    if (!writeAll(port.fd, drawerPulse()))
        throw DeviceError(QStringLiteral("钱箱端口不能写入: ") + devicePath + " (" + QString::fromLocal8Bit(strerror(errno)) + ')');
}

}
