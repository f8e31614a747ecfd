#include "admin/Backup.h"
#include "db/schema/Schema.h"
#include "platform/db/DataDat.h"
#include "platform/db/Db.h"
#include "platform/db/NoLink.h"
#include "platform/db/Paths.h"
#include "platform/ui/Msg.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QStandardPaths>
#include <cstdio>
#include <sqlite3.h>

namespace backup {
namespace {

sqlite3* sharedHandle()
{
    QVariant h = db::connection().driver()->handle();
    if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0) return *static_cast<sqlite3* const*>(h.data());
    return nullptr;
}

QString sqliteError(sqlite3* h, int rc)
{
    return h ? QString::fromUtf8(sqlite3_errmsg(h)) : QString::fromUtf8(sqlite3_errstr(rc));
}

// Copies all pages of one open database into another; the destination is changed only when
// every page was copied.
bool copyDatabase(sqlite3* to, sqlite3* from, QString* error)
{
    sqlite3_backup* b = sqlite3_backup_init(to, "main", from, "main");
    if (!b) {
        if (error) *error = sqliteError(to, SQLITE_ERROR);
        return false;
    }
    const int step = sqlite3_backup_step(b, -1);
    const int rc = sqlite3_backup_finish(b);
    if (step != SQLITE_DONE || rc != SQLITE_OK) {
        if (error) *error = sqliteError(to, step != SQLITE_DONE ? step : rc);
        return false;
    }
    return true;
}

struct SqliteFile {
    sqlite3* h = nullptr;
    ~SqliteFile() { if (h) sqlite3_close_v2(h); }
    bool open(const QString& file, int flags, QString* error)
    {
        const int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &h, flags, nullptr);
        if (rc != SQLITE_OK && error) *error = sqliteError(h, rc);
        return rc == SQLITE_OK;
    }
    QString scalar(const char* sql, QString* error) const
    {
        sqlite3_stmt* st = nullptr;
        QString out;
        int rc = sqlite3_prepare_v2(h, sql, -1, &st, nullptr);
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(st);
            if (rc == SQLITE_ROW) out = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        }
        if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE && error) *error = sqliteError(h, rc);
        sqlite3_finalize(st);
        return out;
    }
    // One statement with its values bound as ?1, ?2, ...
    bool run(const char* sql, const QStringList& values, QString* error) const
    {
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(h, sql, -1, &st, nullptr);
        for (int i = 0; rc == SQLITE_OK && i < values.size(); ++i) {
            const QByteArray v = values[i].toUtf8();
            rc = sqlite3_bind_text(st, i + 1, v.constData(), int(v.size()), SQLITE_TRANSIENT);
        }
        if (rc == SQLITE_OK) rc = sqlite3_step(st);
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
            if (error) *error = sqliteError(h, rc);
            return false;
        }
        return true;
    }
};

// The copy names the database it was taken from; the live database never holds this table.
bool markSource(const SqliteFile& f, const QString& name, QString* error)
{
    return f.run("CREATE TABLE IF NOT EXISTS qr_backup_source (dbname TEXT)", {}, error)
           && f.run("DELETE FROM qr_backup_source", {}, error)
           && f.run("INSERT INTO qr_backup_source(dbname) VALUES(?1)", {name}, error);
}

// A database file of this program, whole: it opens, passes the quick check and has the
// schema version table.
// The header states the page size and the page count: a file cut short by a partial copy
// no longer matches them, even where the missing pages hold nothing a quick check reads.
bool sqliteSizeMatches(const QString& file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) return false;
    const QByteArray h = in.read(100);
    if (h.size() < 100 || !h.startsWith("SQLite format 3")) return false;
    auto be = [&](int at, int n) {
        quint64 v = 0;
        for (int i = 0; i < n; ++i) v = (v << 8) | quint8(h[at + i]);
        return v;
    };
    quint64 pageSize = be(16, 2);
    if (pageSize == 1) pageSize = 65536;
    const quint64 pages = be(28, 4);
    return pages > 0 && quint64(in.size()) == pageSize * pages;
}

bool sqliteUsable(const QString& file, QString* error, QString* source)
{
    if (!sqliteSizeMatches(file)) {
        if (error) *error = QStringLiteral("database disk image is malformed");
        return false;
    }
    SqliteFile f;
    if (!f.open(file, SQLITE_OPEN_READONLY, error)) return false;
    QString err;
    if (f.scalar("PRAGMA quick_check", &err) != QLatin1String("ok")) {
        if (error) *error = err.isEmpty() ? QStringLiteral("quick_check") : err;
        return false;
    }
    if (f.scalar("select count(*) from sqlite_master where type='table' and name='qr_schema'", &err) != "1") {
        if (error) *error = err.isEmpty() ? QStringLiteral("qr_schema") : err;
        return false;
    }
    const QString name = f.scalar("select dbname from qr_backup_source", &err).trimmed();
    if (name.isEmpty()) {
        if (error) *error = err.isEmpty() ? QStringLiteral("qr_backup_source") : err;
        return false;
    }
    if (source) *source = name;
    return true;
}

QProcessEnvironment pgEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The password goes through the environment, never on the command line.
    const db::ConnSettings& s = db::settings();
    if (!s.password.isEmpty()) env.insert("PGPASSWORD", s.password);
    else env.remove("PGPASSWORD");
    // The tools hold to the desk's own link: checked against the same certificate, the login
    // bound to it.
    env.insert("PGSSLMODE", s.sslMode);
    if (const QString root = datadat::certificateFor(s); !root.isEmpty()) env.insert("PGSSLROOTCERT", root);
    else env.remove("PGSSLROOTCERT");
    if (!s.host.startsWith('/') && (s.sslMode == QLatin1String("require") || s.sslMode.startsWith(QLatin1String("verify-"))))
        env.insert("PGCHANNELBINDING", "require");
    else env.remove("PGCHANNELBINDING");
    return env;
}

QStringList pgConnArgs()
{
    const db::ConnSettings& s = db::settings();
    QStringList a;
    if (!s.host.isEmpty()) a << "-h" << s.host;
    if (s.port > 0) a << "-p" << QString::number(s.port);
    if (!s.user.isEmpty()) a << "-U" << s.user;
    return a;
}

bool runPgTool(const QString& tool, const QStringList& args, QString* error, QByteArray* output = nullptr)
{
    const QString program = pgTool(tool);
    if (program.isEmpty()) {
        if (error) *error = tool + QStringLiteral(" 未安装");
        return false;
    }
    QProcess p;
    p.setProcessEnvironment(pgEnvironment());
    p.start(program, args);
    if (!p.waitForStarted()) {
        if (error) *error = p.errorString();
        return false;
    }
    p.closeWriteChannel();
    p.waitForFinished(-1);
    if (output) *output = p.readAllStandardOutput();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error) *error = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        return false;
    }
    return true;
}


// The tables of this database another session holds whole (what a copy must wait for), in
// words naming each holder: its login role, its computer's address and its process, which the
// owner may end. Empty when none.
QString tablesHeldWhole()
{
    QStringList held;
    try {
        for (const QSqlRecord& r : db::records(
                 "select c.relname, a.usename, coalesce(host(a.client_addr), case when a.client_port = -1 then '服务器本机' end, '地址不明'), "
                 "l.pid from pg_locks l "
                 "join pg_class c on c.oid = l.relation left join pg_stat_activity a on a.pid = l.pid "
                 "where l.database = (select oid from pg_database where datname = current_database()) and l.granted "
                 "and l.mode = 'AccessExclusiveLock' and l.pid <> pg_backend_pid() order by l.pid, c.relname limit 6"))
            held << QStringLiteral("表 %1 被数据库用户 %2(电脑 %3,服务器进程 %4)独占")
                        .arg(db::text(r.value(0)), db::text(r.value(1)), db::text(r.value(2)), db::text(r.value(3)));
    } catch (const db::DbError&) {
        return {};
    }
    if (held.isEmpty()) return {};
    return QStringLiteral("另一台电脑仍未放开: ") + held.join(QStringLiteral("；"))
           + QStringLiteral("。没有做备份。请等它结束后再备份,或在服务器上结束那个进程(pg_terminate_backend)。");
}

} // namespace

QString pgTool(const QString& name)
{
    QString found = QStandardPaths::findExecutable(name);
    if (!found.isEmpty()) return found;
    QDir lib("/usr/lib/postgresql");
    QStringList versions = lib.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(versions.begin(), versions.end(), [](const QString& a, const QString& b) { return a.toInt() > b.toInt(); });
    for (const QString& v : versions) {
        found = QStandardPaths::findExecutable(name, {lib.filePath(v + "/bin")});
        if (!found.isEmpty()) return found;
    }
    return {};
}

QString backupFolder()
{
    const QString dir = paths::inProgram("Backup");
    QDir().mkpath(dir);
    return dir;
}

bool backupTo(const QString& file, QString* error)
{
    if (db::inTransaction()) {
        if (error) *error = QStringLiteral("事务未结束");
        return false;
    }
    // The copy is made under a random name beside the file and takes its name when whole.
    nolink::Writing w(file);
    bool ok = w.ok();
    if (ok && db::engine() == db::Engine::SQLite) {
        const QString tmp = w.temporary();
        sqlite3* src = sharedHandle();
        SqliteFile dst;
        ok = src && dst.open(tmp, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, error) && copyDatabase(dst.h, src, error);
        if (ok) dst.scalar("PRAGMA journal_mode=DELETE", nullptr);
        ok = ok && markSource(dst, databaseName(), error);
        if (dst.h) sqlite3_close_v2(dst.h);
        dst.h = nullptr;
        ok = ok && sqliteUsable(tmp, error, nullptr);
    } else if (ok) {
        // pg_dump and pg_restore are programs of their own: the folder by its path.
        const QString tmp = w.temporary(true);
        // A copy carries no try's answer past its time, even when no challenge came since.
        try {
            for (const QString& s : schema::passwordTriesSweep()) db::execute(s);
        } catch (const db::DbError& e) {
            if (error) *error = e.message();
            ok = false;
        }
        // It waits for a table another session holds whole no longer than an action does, and
        // then names the holder. No large object: the schema has none, and one a desk made,
        // which the owner may not read, would fail every backup.
        const bool dumped = ok
            && runPgTool("pg_dump", pgConnArgs() << "-F" << "c" << "-B"
                                                 << "--lock-wait-timeout=" + QString::number(qint64(db::settings().lockTimeout) * 1000)
                                                 << "-f" << tmp << db::settings().database,
                         error);
        if (ok && !dumped) {
            if (const QString held = tablesHeldWhole(); !held.isEmpty() && error)
                *error = QStringLiteral("等了%1秒,").arg(db::settings().lockTimeout) + held;
        }
        ok = ok && dumped && QFileInfo(tmp).size() > 0 && isUsableBackup(tmp, error);
    }
    if (ok && w.commit()) return true;
    if (error && !w.why().isEmpty()) *error = w.why();
    return false;
}

bool isUsableBackup(const QString& file, QString* error, QString* source)
{
    if (!QFileInfo(file).isFile()) {
        if (error) *error = QStringLiteral("文件不存在");
        return false;
    }
    if (db::engine() == db::Engine::SQLite) return sqliteUsable(file, error, source);
    QByteArray list;
    if (!runPgTool("pg_restore", {"-l", file}, error, &list)) return false;
    if (!list.contains(" TABLE public qr_schema ")) {
        if (error) *error = QStringLiteral("qr_schema");
        return false;
    }
    // The archive's header: ";     dbname: <the database dumped>"
    static const QRegularExpression dbname(QStringLiteral("^;\\s*dbname:\\s*(\\S.*)$"),
                                           QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = dbname.match(QString::fromUtf8(list));
    if (!m.hasMatch()) {
        if (error) *error = QStringLiteral("dbname");
        return false;
    }
    if (source) *source = m.captured(1).trimmed();
    return true;
}

QString databaseName()
{
    const QString& name = db::settings().database;
    return db::engine() == db::Engine::SQLite ? QFileInfo(name).completeBaseName() : name.trimmed();
}

QString otherDatabaseRefusal(const QString& source)
{
    const QString here = databaseName();
    if (source.trimmed().compare(here, Qt::CaseInsensitive) == 0) return {};
    return QStringLiteral("备份文件的逻辑名称:") + source.trimmed() + "\r"
           + QStringLiteral("与要还原的数据库逻辑名称") + here + QStringLiteral("不一样");
}

bool restoreFrom(const QString& file, QString* error)
{
    if (db::inTransaction()) {
        if (error) *error = QStringLiteral("事务未结束");
        return false;
    }
    QString source;
    if (!isUsableBackup(file, error, &source)) return false;
    const QString refusal = otherDatabaseRefusal(source);
    if (!refusal.isEmpty()) {
        if (error) *error = refusal;
        return false;
    }
    if (db::engine() == db::Engine::SQLite) {
        SqliteFile src;
        if (!src.open(file, SQLITE_OPEN_READONLY, error)) return false;
        sqlite3* dst = sharedHandle();
        if (!dst || !copyDatabase(dst, src.h, error)) return false;
        // The copied header carries the backup's journal mode; the live database keeps WAL.
        db::execute("PRAGMA journal_mode=WAL");
        try {
            db::execute("DROP TABLE IF EXISTS qr_backup_source");
        } catch (const db::DbError&) {
            // a left-over name is replaced by the next backup
        }
        return true;
    }
    // One transaction: a restore that fails half way leaves the database as it was.
    return runPgTool("pg_restore", pgConnArgs() << "-d" << db::settings().database << "--single-transaction"
                                                << "--clean" << "--if-exists" << "--no-owner" << "--no-privileges"
                                                << file,
                     error);
}

} // namespace backup

void DoBackup(const QString& dbName, int mode, int automatic)
{
    if (automatic == 1) {
        backup::backupFolder();
        return;
    }
    BackupRestoreDB(dbName, mode, 0);
}

bool BackupRestoreDB(const QString& dbName, int mode, int /*autoBackup*/)
{
    // The file is written here, on this computer, whatever AutoBackup says: the chosen file
    // always holds the backup.
    const QString filter = QStringLiteral("*.dat (*.dat)");
    if (mode == 0) {
        const QString folder = backup::backupFolder();
        QString stamp = db::serverNow().toString("yyyyMMddhhmm");
        const QString proposed = folder + '/' + QFileInfo(dbName.trimmed()).completeBaseName() + "_db_" + stamp;
        QString file = ui::saveFileName(QStringLiteral("数据备份"), proposed, filter);
        if (file.isEmpty()) return false;
        if (!file.toLower().endsWith(".dat")) file += ".Dat";
        if (QFileInfo::exists(file)
            && ui::message(QStringLiteral("该文件已经存在,是否覆盖与重写备份？"), QStringLiteral("提示："), ui::Icon::Question,
                           ui::Buttons::OkCancel) != ui::Answer::Ok)
            return false;
        QString err;
        if (!backup::backupTo(file, &err)) {
            qWarning("backup failed: %s", qPrintable(err));
            QString refused = nolink::refusal(file);
            // A table held elsewhere is named, with its holder.
            if (refused.isEmpty() && err.contains(QStringLiteral("另一台电脑"))) refused = err;
            ui::message(refused.isEmpty() ? QStringLiteral("备份数据失败") : QStringLiteral("备份数据失败: ") + refused,
                        QStringLiteral("提示"), ui::Icon::Error);
            return false;
        }
        ui::message(QStringLiteral("备份数据成功"), QStringLiteral("提示"), ui::Icon::Warning);
        return true;
    }

    const QString file = ui::openFileName(QStringLiteral("恢复数据"), backup::backupFolder(), filter);
    if (file.isEmpty()) return false;
    if (!QFileInfo::exists(file)
        && ui::message(QStringLiteral("该文件不存在,还原数据库失败？"), QStringLiteral("提示："), ui::Icon::Question,
                       ui::Buttons::OkCancel) != ui::Answer::Ok)
        return false;
    QString err, source;
    if (!backup::isUsableBackup(file, &err, &source)) {
        qWarning("not a usable backup: %s", qPrintable(err));
        ui::message(QStringLiteral("备份文件的不存在或失效"), QStringLiteral("提示框"), ui::Icon::Info);
        return false;
    }
    const QString refusal = backup::otherDatabaseRefusal(source);
    if (!refusal.isEmpty()) {
        ui::message(refusal, QStringLiteral("提示框"), ui::Icon::Info);
        return false;
    }
    if (ui::message(QStringLiteral("确认恢复数据库?"), QStringLiteral("提示："), ui::Icon::Question, ui::Buttons::OkCancel)
        != ui::Answer::Ok)
        return false;
    if (!backup::restoreFrom(file, &err)) {
        qWarning("restore failed: %s", qPrintable(err));
        ui::message(QStringLiteral("恢复数据失败,请关闭其它所有的有关程序再试!\n数据库保持原样，没有被改变。"),
                    QStringLiteral("提示"), ui::Icon::Error);
        return false;
    }
    ui::message(QStringLiteral("恢复数据成功"), QStringLiteral("提示"), ui::Icon::Warning);
    return true;
}
