#include "core/UMyUtils.h"
#include <algorithm>
#include "platform/db/DataDat.h"
#include "platform/db/Db.h"
#include "platform/db/InstanceLock.h"
#include "platform/db/Paths.h"
#include "platform/db/PlainIni.h"
#include "platform/ui/Msg.h"
#include <QFileInfo>
#include <QTimer>
#include <stdexcept>

bool IsAdmin(const QString& empCode) { return empCode.trimmed().compare("Admin", Qt::CaseInsensitive) == 0; }

QString IniFile(const QString& name) { return paths::inBin(name); }

void ReadSysDataIni()
{
    ini::PlainIni ini(IniFile(core::session().UserPath.SysDataIni));
    if (ini.sectionExists("INPUTPORT")) {
        bool ok = false;
        const int d = ini.read("INPUTPORT", "InitDay").trimmed().toInt(&ok);
        if (ok && d != 0) core::session().SysSet.InitDay = d;
        const QString p = ini.read("INPUTPORT", "DpPath").trimmed();
        if (!p.isEmpty()) core::session().SysSet.DpPath = p;
        // Daily items of the sites: off unless the installation turns them on.
        const QString day = ini.read("INPUTPORT", "DayXmVisible").trimmed();
        if (!day.isEmpty()) core::session().Switches.DayXmVisible = day == QLatin1String("1");
        return;
    }
    ini.write("INPUTPORT", "InitDay", QString::number(core::session().SysSet.InitDay));
    ini.write("INPUTPORT", "DpPath", core::session().SysSet.DpPath);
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
    if (s.driver == QLatin1String("QSQLITE")) {
        QString why;
        if (!db::claimDatabaseFile(s.database, &why)) throw std::runtime_error(why.toStdString());
    }
    return db::open(s);
}

bool ConnectDB()
{
    if (!OpenConnection("Data")) return false;
    const db::ConnSettings& s = db::settings();
    core::session().ServerInfo.ServerName = s.port > 0 ? s.host + ':' + QString::number(s.port) : s.host;
    core::session().ServerInfo.DbName = s.database;
    core::session().ServerInfo.DbUser = s.user;
    db::exec(" Select Getdate() ");
    return true;
}

ServerClock& ServerClock::instance()
{
    static ServerClock c;
    return c;
}

namespace {
// After a failed sync the clock runs on by its own ticks and asks the server again this often
// until it answers, so that the day the desks take from it follows the server once it is back.
constexpr int kSyncRetryMs = 30000;
}

ServerClock::ServerClock()
{
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &ServerClock::tick);
    auto* retry = new QTimer(this);
    retry->setObjectName(QStringLiteral("serverClockRetry"));
    retry->setSingleShot(true);
    retry->setInterval(kSyncRetryMs);
    connect(retry, &QTimer::timeout, this, [this] {
        try {
            sync();
        } catch (const std::exception&) {
            // sync() has asked for the next try.
        }
    });
}

void ServerClock::sync()
{
    auto* retry = findChild<QTimer*>(QStringLiteral("serverClockRetry"));
    QDateTime now;
    m_since.start();
    m_ticked = 0;
    try {
        now = db::serverNow();
    } catch (...) {
        // Never stopped by a failure: the local ticks carry it until the server answers.
        if (!m_timer.isActive()) m_timer.start();
        if (retry) retry->start();
        throw;
    }
    if (retry) retry->stop();
    core::session().ServerTime = now;
    m_timer.start();
}

void ServerClock::tick()
{
    // A second a tick, and the seconds a frozen program missed.
    const qint64 step = m_since.isValid() ? std::max<qint64>(1, m_since.elapsed() / 1000 - m_ticked) : 1;
    m_ticked += step;
    core::session().ServerTime = core::session().ServerTime.addSecs(step);
}

void ServerClock::catchUp()
{
    if (!m_since.isValid()) return;
    const qint64 step = m_since.elapsed() / 1000 - m_ticked;
    if (step <= 0) return;
    m_ticked += step;
    core::session().ServerTime = core::session().ServerTime.addSecs(step);
}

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
    db::Rows q = db::exec("select * from Base_sdset ");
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
