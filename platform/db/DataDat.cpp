/*
 * Carries connection settings between the program's INI file and db::ConnSettings, with the
 * address, database, user and password scrambled on disk and the rest plain. Reading fills a local
 * copy and hands it over at the very end, so the caller's settings stay untouched unless the
 * result is Ok. Writing goes through nolink: the values land in a temporary, which takes the
 * file's name only after QSettings has reported no error.
 */
#include "platform/db/DataDat.h"
#include "platform/db/NoLink.h"
#include "platform/db/Paths.h"
#include "platform/db/Scrambler.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace datadat {

QString filePath() { return paths::inProgram("data.dat"); }

QString certificateFor(const db::ConnSettings& s)
{
    // The prefix covers both verify-ca and verify-full. The path is returned without a look at
    // whether the file exists.
    return s.sslMode.startsWith(QLatin1String("verify-")) ? paths::inProgram("server.pem") : QString();
}

QString resolveSqliteFile(const QString& name)
{
    if (QFileInfo(name).isAbsolute()) return name;
    return QDir(paths::programDir()).filePath(name);
}

Status read(const QString& path, const QString& section, db::ConnSettings* out)
{
    if (!QFileInfo::exists(path)) return Status::Missing;
    QSettings ini(path, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError) return Status::Damaged;
    ini.beginGroup(section);
    try {
        db::ConnSettings s;
        s.driver = ini.value("Driver", "QPSQL").toString().trimmed().toUpper();
        // Case and outer blanks are already gone, so " qsqlite " passes. A missing key reads as
        // QPSQL, but any other name makes the whole file Damaged.
        if (s.driver != "QSQLITE" && s.driver != "QPSQL") return Status::Damaged;
        QString ip = DecodePwd(ini.value("IP").toString().trimmed());
        s.database = DecodePwd(ini.value("Database").toString().trimmed());
        s.user = DecodePwd(ini.value("user").toString().trimmed());
        s.password = DecodePwd(ini.value("Password").toString().trimmed());
        // "host", "host:port" or "host,port"
        int sep = qMax(ip.lastIndexOf(':'), ip.lastIndexOf(','));
        // The last separator splits: "db1:5433" has it at 3, giving host "db1" and port 5433. A
        // port that is not a number becomes 0.
        if (sep > 0) {
            s.host = ip.left(sep);
            s.port = ip.mid(sep + 1).toInt();
        } else {
            s.host = ip;
        }
        // SQLite would take a relative name from the process's working directory, which depends on
        // how the program was started.
        if (s.driver == "QSQLITE") s.database = resolveSqliteFile(s.database);
        // Optional time-outs in seconds; a missing or unusable value keeps the default.
        const auto seconds = [&](const char* key, int& value) {
            bool ok = false;
            const int v = ini.value(key).toString().trimmed().toInt(&ok);
            // The upper limit is one day in seconds: "30" is taken, while "0", "10s" and "86401"
            // are passed over.
            if (ok && v > 0 && v <= 86400) value = v;
        };
        seconds("LockTimeout", s.lockTimeout);
        seconds("StatementTimeout", s.statementTimeout);
        seconds("IdleTimeout", s.idleTimeout);
        seconds("KeepAlive", s.keepAlive);
        // Never weaker than TLS whenever the server offers it, unless the set-up was told to
        // take a server without it ("disable").
        if (const QString m = ini.value("SslMode").toString().trimmed().toLower();
            m == QLatin1String("require") || m == QLatin1String("verify-ca") || m == QLatin1String("verify-full")
            || m == QLatin1String("disable"))
            s.sslMode = m;
        s.numberBlock = 20;
        // Text that is no number converts to 0 and so fails the lower bound, leaving the 20 set
        // above.
        if (const int n = ini.value("NumberBlock").toString().trimmed().toInt(); n >= 1 && n <= 1000) s.numberBlock = n;
        *out = s;
        return Status::Ok;
    } catch (const std::exception&) {
        return Status::Damaged;
    }
}

bool write(const QString& path, const db::ConnSettings& s, QString* why)
{
    // A planted link would carry the password to its target: refused. The values go into a
    // private temporary that then takes the name, private whatever the old file was.
    nolink::Writing w(path, 0600, false);
    auto fail = [&] {
        if (why) *why = w.why().isEmpty() ? nolink::cannotWrite(path) : w.why();
        return false;
    };
    if (!w.ok()) return fail();
    {
        // The inner block destroys the QSettings before commit(), so it cannot write to the
        // temporary once that has taken the final name.
        QSettings ini(w.temporary(), QSettings::IniFormat);
        ini.beginGroup("Data");
        // Port 0 stands for none given and is left out; read() then finds no separator and leaves
        // the port at 0.
        QString ip = s.port > 0 ? s.host + ':' + QString::number(s.port) : s.host;
        ini.setValue("IP", EncodePwd(ip));
        ini.setValue("Database", EncodePwd(s.database));
        ini.setValue("user", EncodePwd(s.user));
        ini.setValue("Password", EncodePwd(s.password));
        ini.setValue("Driver", s.driver);
        if (s.driver == QLatin1String("QPSQL")) ini.setValue("SslMode", s.sslMode);
        ini.endGroup();
        // Without the explicit sync the values might still be in memory only, and status() could
        // not tell of a failed write.
        ini.sync();
        if (ini.status() != QSettings::NoError) return fail();
    }
    return w.commit() || fail();
}

bool setSslMode(const QString& path, const QString& mode, QString* why)
{
    return nolink::writeThrough(
        path,
        [&](const QString& temporary) {
            QSettings ini(temporary, QSettings::IniFormat);
            // The same key as SslMode inside write()'s "Data" group. The mode is stored unchecked;
            // read() ignores a word it does not know and keeps "prefer".
            ini.setValue(QStringLiteral("Data/SslMode"), mode);
            ini.sync();
            return ini.status() == QSettings::NoError;
        },
        why, 0600, true);
}

}
