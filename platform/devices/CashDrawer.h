#pragma once
#include "platform/devices/LabelProgram.h"
#include <QByteArray>
#include <QString>

// The cash drawer hangs on the receipt printer: the printer opens it when it receives the
// ESC/POS drawer pulse (ESC "p", drawer 0, 60 on, 255 off).
namespace devices {

QByteArray drawerPulse();

// Writes the pulse to the device (the port of the settings, /dev/lp0 by default). The device must
// exist and be a character device: a missing port is never created as a file; a plain file (a
// port captured to a file, in tests) only when it is no link and holds nothing but pulses. Throws
// DeviceError with the reason when it cannot be written.
void kickCashDrawer(const QString& devicePath);

}
