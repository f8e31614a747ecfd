#include "shell/UMyUtils.h"
#include "platform/db/DataDat.h"
#include "platform/db/Db.h"
#include "platform/db/Paths.h"
#include "platform/db/PlainIni.h"
#include "platform/ui/Msg.h"
#include <QFileInfo>

TSysSet SysSet;
TUserMode UserMode;
TUserPath UserPath;
TUSerServer ServerInfo;
bool AutoCode = true;
QString SwitchStr;
QDateTime ServerTime;
TCurrUser CurrUser;
TCurrUser LoginUser;

namespace {
QString defaultSwitchStr()
{
    // "1" except at positions 8, 12 to 15 and 17
    QString s(17, '1');
    for (int pos : {8, 12, 13, 14, 15, 17}) s[pos - 1] = '0';
    return s;
}
struct UnitStart {
    UnitStart() { ResetUnitStart(); }
} g_unitStart;
}

void ResetUnitStart()
{
    SysSet = TSysSet();
    UserMode = TUserMode();
    UserPath = TUserPath();
    ServerInfo = TUSerServer();
    AutoCode = true;
    SwitchStr = defaultSwitchStr();
    ServerTime = QDateTime(QDate(2011, 11, 11), QTime(0, 0));
    CurrUser = TCurrUser();
    LoginUser = TCurrUser();
}

bool IsAdmin(const QString& empCode) { return empCode.trimmed().compare("Admin", Qt::CaseInsensitive) == 0; }

QString IniFile(const QString& name) { return paths::inBin(name); }

void ReadSysDataIni()
{
    ini::PlainIni ini(IniFile(UserPath.SysDataIni));
    if (ini.sectionExists("INPUTPORT")) {
        bool ok = false;
        const int d = ini.read("INPUTPORT", "InitDay").trimmed().toInt(&ok);
        if (ok && d != 0) SysSet.InitDay = d;
        const QString p = ini.read("INPUTPORT", "DpPath").trimmed();
        if (!p.isEmpty()) SysSet.DpPath = p;
        return;
    }
    ini.write("INPUTPORT", "InitDay", QString::number(SysSet.InitDay));
    ini.write("INPUTPORT", "DpPath", SysSet.DpPath);
    ini.save();
}

bool OpenConnection(const QString& section)
{
    db::ConnSettings s;
    switch (datadat::read(datadat::filePath(), section, &s)) {
    case datadat::Status::Missing:
        ui::message(QStringLiteral("没有找到Data.dat配置文件"), QStringLiteral("提示框"), ui::Icon::Info);
        return false;
    case datadat::Status::Damaged:
        ui::message(QStringLiteral("Data.dat配置文件出错"), QStringLiteral("提示框"), ui::Icon::Info);
        return false;
    case datadat::Status::Ok:
        break;
    }
    // Opening creates a missing SQLite file: an empty database would pass for the shop's.
    if (s.driver == QLatin1String("QSQLITE") && !QFileInfo(s.database).isFile()) return false;
    return db::open(s);
}

bool ConnectDB()
{
    if (!OpenConnection("Data")) return false;
    const db::ConnSettings& s = db::settings();
    ServerInfo.ServerName = s.port > 0 ? s.host + ':' + QString::number(s.port) : s.host;
    ServerInfo.DbName = s.database;
    ServerInfo.DbUser = s.user;
    db::exec(" Select Getdate() ");
    return true;
}

ServerClock& ServerClock::instance()
{
    static ServerClock c;
    return c;
}

ServerClock::ServerClock()
{
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &ServerClock::tick);
}

void ServerClock::sync()
{
    m_timer.stop();
    ServerTime = db::serverNow();
    m_timer.start();
}

void ServerClock::tick() { ServerTime = ServerTime.addSecs(1); }

void SyncServerTime() { ServerClock::instance().sync(); }

bool GetDisplayFormat(int decimals, QString& fmt, QChar digitChar, bool thousands)
{
    if (decimals < 0) return false;
    QString f = digitChar;
    if (decimals > 0) f += '.' + QString(decimals, '#');
    if (thousands) f.prepend("#,");
    fmt = f;
    return true;
}

void GetSdset(const QString& /*sysCode*/, QString& out)
{
    QSqlQuery q = db::exec("select * from Base_sdset ");
    QString sw[4] = {"0", "0", "0", "0"};
    static const char* const codes[4] = {"sdfs", "tmfs", "mxlrfs", "slkz"};
    bool any = false;
    while (q.next()) {
        any = true;
        const QString code = q.value("code").toString();
        for (int i = 0; i < 4; ++i)
            if (code == QLatin1String(codes[i])) sw[i] = q.value("istrue").toString();
    }
    out = any ? sw[0] + sw[1] + sw[2] + sw[3] : QString();
}
