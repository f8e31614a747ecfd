#pragma once
#include "platform/devices/LabelProgram.h"
#include <QByteArray>
#include <QString>

// The cash drawer hangs on the receipt printer: the printer opens it when it receives the
// ESC/POS drawer pulse (ESC "p", drawer 0, 60 on, 255 off).
namespace devices {

QByteArray drawerPulse();

// Writes the pulse to the device (the port of the settings, /dev/lp0 by default; /dev/null or a
// file in tests). The device must exist: a missing port is never created as a file. Throws
// DeviceError with the reason when it cannot be written.
void kickCashDrawer(const QString& devicePath);

}
