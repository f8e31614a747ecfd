#include "platform/devices/CashDrawer.h"
#include <QFile>
#include <QFileInfo>

namespace devices {

QByteArray drawerPulse() { return QByteArray("\x1b\x70\x00\x3c\xff", 5); }

void kickCashDrawer(const QString& devicePath)
{
    if (devicePath.trimmed().isEmpty() || !QFileInfo::exists(devicePath))
        throw DeviceError(QStringLiteral("钱箱端口不存在: ") + devicePath);
    QFile port(devicePath);
    // A plain file (a port captured to a file) is appended to; a device is written as it is.
    QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::ExistingOnly | QIODevice::Unbuffered;
    if (QFileInfo(devicePath).isFile()) mode |= QIODevice::Append;
    if (!port.open(mode))
        throw DeviceError(QStringLiteral("钱箱端口不能打开: ") + devicePath + " (" + port.errorString() + ')');
    const QByteArray pulse = drawerPulse();
    if (port.write(pulse) != pulse.size() || !port.flush())
        throw DeviceError(QStringLiteral("钱箱端口不能写入: ") + devicePath + " (" + port.errorString() + ')');
    port.close();
}

}
