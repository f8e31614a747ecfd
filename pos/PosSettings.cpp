#include "pos/PosSettings.h"
#include "platform/db/PlainIni.h"
#include <QDir>
#include <QFileInfo>

namespace pos::settings {

QStringList readSection(const QString& iniPath, const QString& section, const Defaults& defaults)
{
    QDir().mkpath(QFileInfo(iniPath).absolutePath());
    ini::PlainIni ini(iniPath);
    QStringList out;
    if (ini.sectionExists(section)) {
        for (const auto& [key, def] : defaults)
            out << (ini.keyExists(section, key) ? ini.read(section, key).trimmed() : def);
        return out;
    }
    for (const auto& [key, def] : defaults) {
        ini.write(section, key, def);
        out << def;
    }
    ini.save();
    return out;
}

int RetailDesk::baud() const
{
    bool ok = false;
    const int b = baudRate.trimmed().toInt(&ok);
    return ok ? b : 2400;
}

RetailDesk readRetailDesk(const QString& sysDataIni)
{
    const RetailDesk d;
    const QStringList v = readSection(sysDataIni, QStringLiteral("FRMMAT_XCHUPOS"),
                                      {{"PrintExcel", d.printExcel},
                                       {"A2", d.a2},
                                       {"A3", d.a3},
                                       {"commName", d.commName},
                                       {"baudRate", d.baudRate},
                                       {"OpenMoneyBox", d.openMoneyBox},
                                       {"Renci", d.renci}});
    return RetailDesk{.printExcel = v[0], .a2 = v[1], .a3 = v[2], .commName = v[3], .baudRate = v[4],
                      .openMoneyBox = v[5], .renci = v[6]};
}

ReceiptHeader readReceiptHeader(const QString& sysSetIni)
{
    // Neutral defaults: the shop fills in its own title, address and telephone.
    const QStringList v = readSection(sysSetIni, QStringLiteral("Pos_print"),
                                      {{"BT", QString()}, {"Address", QString()}, {"tel", QString()}, {"Num", "1"}});
    return ReceiptHeader{.bt = v[0], .address = v[1], .tel = v[2], .num = v[3]};
}

}
