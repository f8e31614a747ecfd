#pragma once
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The settings sections of the cash desks in the INI files of bin/: a section that exists is
// read key by key (trimmed, the default for a missing key, nothing written); a missing section
// takes the defaults and is written whole.
namespace pos::settings {

using Defaults = QList<QPair<QString, QString>>;

// The values in the order of the defaults.
QStringList readSection(const QString& iniPath, const QString& section, const Defaults& defaults);

// [FRMMAT_XCHUPOS] of SysData.ini, the retail desk's switches.
struct RetailDesk {
    QString printExcel = QStringLiteral("0");   // receipt kind; not "0" also enables the preview key
    QString a2 = QStringLiteral("30");
    QString a3 = QStringLiteral("60");
    QString commName = QStringLiteral("COM1");
    QString baudRate = QStringLiteral("2400");
    QString openMoneyBox = QStringLiteral("1");
    QString renci = QStringLiteral("1");
    int baud() const;                           // 2400 when not a number
};
RetailDesk readRetailDesk(const QString& sysDataIni);

// [Pos_print] of Sys_set.ini, the receipt header.
struct ReceiptHeader {
    QString bt, address, tel;
    QString num = QStringLiteral("1");
};
ReceiptHeader readReceiptHeader(const QString& sysSetIni);

}
