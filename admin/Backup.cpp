#include "admin/Backup.h"
#include "db/schema/Schema.h"
#include "platform/db/DataDat.h"
#include "platform/db/Db.h"
#include "platform/db/LockWait.h"
#include "platform/db/NoLink.h"
#include "platform/db/Paths.h"
#include "platform/ui/BusyPanel.h"
#include "platform/ui/Msg.h"
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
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

// What a tool that stalled is told as (failureWords names it).
const QString kStalled = QStringLiteral("stalled: no answer from the server");

// growing: the file the tool writes as it goes; when it stays as it is past the bound of a
// silent line (four keep-alive periods past the lock time-out, for the tool's own lock wait),
// the line is taken as dead and the tool ended.
// app: the name the tool's session goes by on the server (PGAPPNAME); watch: called now and then
// while it runs, may end it (true: ended, *error set).
bool runPgTool(const QString& tool, const QStringList& args, QString* error, QByteArray* output = nullptr,
               const QString& growing = {}, const QString& app = {}, const std::function<bool(QString*)>& watch = {})
{
    const QString program = pgTool(tool);
    if (program.isEmpty()) {
        if (error) *error = tool + QStringLiteral(" 未安装");
        return false;
    }
    QProcess p;
    QProcessEnvironment env = pgEnvironment();
    if (!app.isEmpty()) env.insert("PGAPPNAME", app);
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForStarted()) {
        if (error) *error = p.errorString();
        return false;
    }
    p.closeWriteChannel();
    // A program of its own: the window is painted and shows the work while it runs.
    const db::ConnSettings& c = db::settings();
    const qint64 bound = (qint64(c.lockTimeout) + 4 * qint64(std::max(1, c.keepAlive))) * 1000;
    QElapsedTimer still;
    still.start();
    qint64 size = -1;
    QElapsedTimer watched;
    watched.start();
    QString ended;
    while (p.state() != QProcess::NotRunning && !p.waitForFinished(50)) {
        db::workTick();
        if (watch && ended.isEmpty() && watched.elapsed() >= 250) {
            watched.restart();
            watch(&ended);
        }
        if (growing.isEmpty()) continue;
        const qint64 now = QFileInfo(growing).size();
        if (now != size) {
            size = now;
            still.restart();
        } else if (still.elapsed() > bound) {
            p.kill();
            p.waitForFinished();
            if (error) *error = kStalled;
            return false;
        }
    }
    if (output) *output = p.readAllStandardOutput();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error) *error = ended.isEmpty() ? QString::fromLocal8Bit(p.readAllStandardError()).trimmed() : ended;
        return false;
    }
    return true;
}


// The tables of this database another session holds whole (what a copy must wait for), in
// words naming each holder: its login role, its computer's address and its process, which the
// owner may end. Empty when none.
// Who holds a table whole: a line of its own in a failed dump's error, which failureWords names.
const QString kHeldBy = QStringLiteral("另一台电脑仍未放开: ");

// The table a tool names in its error, the one it could not lock or drop ("LOCK TABLE
// public.mat_kc IN ACCESS SHARE MODE", "DROP TABLE IF EXISTS public.mat_kc;"); empty: none.
QString tableNamed(const QString& error)
{
    static const QRegularExpression named(
        QStringLiteral("(?:LOCK|DROP|TRUNCATE|ALTER) TABLE (?:IF EXISTS )?(?:ONLY )?(?:\\S+\\.)?([A-Za-z_][A-Za-z0-9_]*)"));
    return named.match(error).captured(1);
}

// A tool whose session (named app on the server) has waited for a table another session holds
// for the lock time-out: its statement is cancelled, and *error names the table and the holders
// as the server names them (the tool's own lock_timeout cannot be set: a restore sets it to none).
bool endedLockWait(const QString& app, QString* error)
{
    QSqlRecord waiting;
    try {
        waiting = db::records("select l.pid, coalesce(c.relname, '数据库的表'), "
                              "array_to_string(pg_blocking_pids(l.pid), ',') from pg_locks l "
                              "join pg_stat_activity a on a.pid = l.pid left join pg_class c on c.oid = l.relation "
                              "where not l.granted and a.application_name = :app "
                              "and l.waitstart < clock_timestamp() - make_interval(secs => :s) limit 1",
                              {{"app", app}, {"s", db::settings().lockTimeout}})
                      .value(0);
        if (waiting.isEmpty()) return false;
        QStringList held;
        for (const QString& pid : db::text(waiting.value(2)).split(',', Qt::SkipEmptyParts))
            for (const QSqlRecord& r : db::records(
                     "select usename, coalesce(host(client_addr), case when client_port = -1 then '服务器本机' end, '地址不明') "
                     "from pg_stat_activity where pid = :p",
                     {{"p", pid.toInt()}}))
                held << QStringLiteral("表 %1 被数据库用户 %2(电脑 %3,服务器进程 %4)占用")
                            .arg(db::text(waiting.value(1)), db::text(r.value(0)), db::text(r.value(1)), pid);
        db::scalar("select pg_cancel_backend(:p)", {{"p", waiting.value(0)}});
        *error = QStringLiteral("lock timeout: LOCK TABLE %1 IN").arg(db::text(waiting.value(1)))
                 + (held.isEmpty() ? QString() : "\n" + kHeldBy + held.join(QStringLiteral("；")) + QStringLiteral("。"));
        return true;
    } catch (const db::DbError&) {
        return false;
    }
}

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
    return kHeldBy + held.join(QStringLiteral("；")) + QStringLiteral("。");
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
        // A desk holding a table whole (a lock taken by hand, an upgrade) holds the dump no
        // longer than any other action waits for another desk; then the holder is named. No large
        // object: the schema has none, and one a desk made, which the owner may not read, would
        // fail every backup.
        const QString lockWait = QStringLiteral("--lock-wait-timeout=%1s").arg(db::settings().lockTimeout);
        const bool dumped = ok
            && runPgTool("pg_dump", pgConnArgs() << lockWait << "-F" << "c" << "-B" << "-f" << tmp << db::settings().database,
                         error, nullptr, tmp);
        if (ok && !dumped && error)
            if (const QString held = tablesHeldWhole(); !held.isEmpty()) *error += "\n" + held;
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

namespace {
// The words of a failed backup or restore: what failed, what stays as it was, and the action to
// do again.
struct ToolWords {
    QString head, nothing, again, tool;
};
QString toolFailureWords(const ToolWords& w, const QString& error)
{
    const QString& head = w.head;
    const QString& nothing = w.nothing;
    // pg_dump bounds its wait for a table with a statement time-out around its LOCK TABLE.
    const bool lockWait = error.contains(QLatin1String("lock timeout"))
                          || (error.contains(QLatin1String("statement timeout")) && error.contains(QLatin1String("LOCK TABLE")));
    if (lockWait) {
        const QString table = tableNamed(error);
        QString words = head + QStringLiteral("另一台电脑正在使用%1，等了%2秒仍未放开，").arg(table.isEmpty() ? QStringLiteral("数据库的表") : QStringLiteral("表 ") + table).arg(db::settings().lockTimeout) + nothing + QStringLiteral("请稍后再%1。").arg(w.again);
        // The holder, where the server named it: the owner may end that session.
        if (const qsizetype at = error.indexOf(kHeldBy); at >= 0)
            words += error.mid(at + kHeldBy.size()).section(u'\n', 0, 0)
                   + QStringLiteral("可在服务器上结束那个进程(pg_terminate_backend)。");
        return words;
    }
    if (error == kStalled)
        return head + QStringLiteral("数据库服务器%1秒没有回答（网络中断或服务器停止响应），").arg(db::settings().lockTimeout + 4 * std::max(1, db::settings().keepAlive)) + nothing + QStringLiteral("请检查网络后再%1。").arg(w.again);
    if (error.contains(QLatin1String("could not connect")) || error.contains(QLatin1String("connection to server"))
        || error.contains(QLatin1String("server closed the connection")))
        return head + QStringLiteral("无法连接数据库服务器，或连接中途断开，") + nothing + QStringLiteral("请检查网络后再%1。").arg(w.again);
    if (error.contains(QLatin1String("未安装")) || error.contains(QLatin1String("No such file")))
        return head + QStringLiteral("本机没有找到%1（PostgreSQL 的客户端程序），").arg(w.tool) + nothing;
    if (error.contains(QLatin1String("No space left")))
        return head + QStringLiteral("磁盘空间不足，") + nothing;
    if (error.contains(QLatin1String("permission denied")) || error.contains(QLatin1String("Permission denied")))
        return head + QStringLiteral("没有权限（读取数据库或写入文件），") + nothing;
    return {};
}
}

QString failureWords(const QString& error)
{
    const QString words = toolFailureWords({.head = QStringLiteral("备份数据失败："),
                                            .nothing = QStringLiteral("没有写出备份文件，数据库没有改变。"),
                                            .again = QStringLiteral("备份"),
                                            .tool = QStringLiteral("备份程序 pg_dump")},
                                           error);
    return words.isEmpty() ? QStringLiteral("备份数据失败") : words;
}

QString restoreFailureWords(const QString& error)
{
    const QString words = toolFailureWords({.head = QStringLiteral("恢复数据失败："),
                                            .nothing = QStringLiteral("数据库保持原样，没有被改变。"),
                                            .again = QStringLiteral("恢复"),
                                            .tool = QStringLiteral("恢复程序 pg_restore")},
                                           error);
    return words.isEmpty() ? QStringLiteral("恢复数据失败,请关闭其它所有的有关程序再试!\n数据库保持原样，没有被改变。") : words;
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
    // One transaction: a restore that fails half way leaves the database as it was. A table
    // another desk holds (a desk's open transaction, a lock taken by hand) holds it no longer than
    // any other action waits for another desk; then the holder is named.
    const QString app = QStringLiteral("qirui-restore-%1").arg(QCoreApplication::applicationPid());
    return runPgTool("pg_restore", pgConnArgs() << "-d" << db::settings().database << "--single-transaction"
                                                << "--clean" << "--if-exists" << "--no-owner" << "--no-privileges" << file,
                     error, nullptr, {}, app, [app](QString* ended) { return endedLockWait(app, ended); });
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
        bool done = false;
        {
            const ui::BusyWork busy(QApplication::activeWindow(), QStringLiteral("正在备份数据…"));
            done = backup::backupTo(file, &err);
        }
        if (!done) {
            qWarning("backup failed: %s", qPrintable(err));
            const QString refused = nolink::refusal(file);
            ui::message(refused.isEmpty() ? backup::failureWords(err) : QStringLiteral("备份数据失败: ") + refused,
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
    bool restored = false;
    {
        const ui::BusyWork busy(QApplication::activeWindow(), QStringLiteral("正在恢复数据…"));
        restored = backup::restoreFrom(file, &err);
    }
    if (!restored) {
        qWarning("restore failed: %s", qPrintable(err));
        ui::message(backup::restoreFailureWords(err), QStringLiteral("提示"), ui::Icon::Error);
        return false;
    }
    ui::message(QStringLiteral("恢复数据成功"), QStringLiteral("提示"), ui::Icon::Warning);
    return true;
}
