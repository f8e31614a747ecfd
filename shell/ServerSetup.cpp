#include "shell/ServerSetup.h"
#include "db/schema/Schema.h"
#include "platform/db/DataDat.h"
#include <QFileInfo>
#include <QRegularExpression>
#include <QTcpSocket>
#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace shell {
namespace {

constexpr int DefaultPort = 5432;

QString address(const db::ConnSettings& s)
{
    return s.host + ':' + QString::number(s.port > 0 ? s.port : DefaultPort);
}

// CREATE DATABASE takes no bound name: the name passed the pattern of parseServerArgs and is
// quoted as an identifier besides.
QString quoteIdentifier(const QString& name) { return '"' + QString(name).replace('"', "\"\"") + '"'; }

// A refused login and a server that is not there look alike to the driver; a plain TCP
// connection tells them apart.
bool reachable(const db::ConnSettings& s)
{
    const int port = s.port > 0 ? s.port : DefaultPort;
    if (s.host.startsWith('/')) return QFileInfo::exists(s.host + "/.s.PGSQL." + QString::number(port));
    QTcpSocket socket;
    socket.connectToHost(s.host, quint16(port));
    return socket.waitForConnected(5000);
}

// A database every server has, to look at the others from.
bool openMaintenance(const db::ConnSettings& s)
{
    for (const char* name : {"postgres", "template1"}) {
        db::ConnSettings m = s;
        m.database = QString::fromLatin1(name);
        if (db::open(m)) return true;
    }
    return false;
}

void dropDatabase(const db::ConnSettings& s)
{
    db::close();
    if (!openMaintenance(s)) return;
    try {
        db::execute("DROP DATABASE IF EXISTS " + quoteIdentifier(s.database));
    } catch (const db::DbError&) {
        // left for the administrator; the message of the failed step says what happened
    }
    db::close();
}

// Opens the database itself, or the maintenance database when it is not on the server
// (*missing). Otherwise the reason it cannot be opened.
QString openTarget(const db::ConnSettings& s, bool* missing)
{
    *missing = false;
    if (!reachable(s))
        return QStringLiteral("无法连接到服务器 %1,请检查服务器地址、端口和网络,以及服务器是否已启动！").arg(address(s));
    if (db::open(s)) return {};
    if (!openMaintenance(s))
        return QStringLiteral("用户名或密码错误: 服务器 %1 拒绝了用户 %2 的登录！").arg(address(s), s.user);
    if (db::exists("select 1 from pg_database where datname = :n", {{"n", s.database}})) {
        db::close();
        return QStringLiteral("用户 %1 无权连接数据库 %2！").arg(s.user, s.database);
    }
    *missing = true;
    return {};
}

QString createDatabase(const db::ConnSettings& s)
{
    const QString noRight = QStringLiteral("用户 %1 没有建立数据库的权限: 请由数据库管理员建立数据库 %2 并交给该用户,"
                                           "或给该用户 CREATEDB 权限！").arg(s.user, s.database);
    try {
        if (!db::scalar("select rolcreatedb or rolsuper from pg_roles where rolname = current_user").toBool()) return noRight;
        db::execute("CREATE DATABASE " + quoteIdentifier(s.database));
    } catch (const db::DbError& e) {
        if (e.nativeCode() == "42501") return noRight;
        return QStringLiteral("无法建立数据库 %1: %2").arg(s.database, e.message());
    }
    return {};
}

// What the open database holds against what the command needs: empty for a new
// installation, this program's schema for a further desk. Empty when it fits.
QString readContents(const db::ConnSettings& s, schema::Contents wanted)
{
    try {
        const schema::Contents found = schema::contents();
        if (found == schema::Contents::Other)
            return QStringLiteral("数据库 %1 中有其他程序的表,不是本系统的数据库,没有做任何修改！").arg(s.database);
        if (found == schema::Contents::Ours && wanted == schema::Contents::Empty)
            return QStringLiteral("数据库 %1 已经是本系统的数据库,其他电脑请用 --join-server 加入！").arg(s.database);
        if (found == schema::Contents::Empty && wanted == schema::Contents::Ours)
            return QStringLiteral("数据库 %1 是空的,请先用 --init-server 建立本系统的表！").arg(s.database);
        const int installed = found == schema::Contents::Ours ? schema::installedVersion() : 0;
        // An older one is upgraded by the first desk that starts.
        if (installed > schema::currentVersion())
            return QString::fromStdString(schema::NewerSchema(installed, schema::currentVersion()).what());
    } catch (const db::DbError& e) {
        return QStringLiteral("用户 %1 无法读取数据库 %2: %3").arg(s.user, s.database, e.message());
    }
    return {};
}

// The last step of both commands; a file it could not finish is not left behind.
QString writeDataDat(const db::ConnSettings& s)
{
    const QString path = datadat::filePath();
    const bool existed = QFileInfo::exists(path);
    if (datadat::write(path, s)) return {};
    if (!existed) QFile::remove(path);
    return QStringLiteral("无法写入连接文件 %1！").arg(path);
}

QString initServer(const db::ConnSettings& s)
{
    bool missing = false;
    QString error = openTarget(s, &missing);
    if (!error.isEmpty()) return error;
    bool created = false;
    if (missing) {
        error = createDatabase(s);
        db::close();
        if (!error.isEmpty()) return error;
        created = true;
        if (!db::open(s)) {
            dropDatabase(s);
            return QStringLiteral("无法打开新建的数据库 %1！").arg(s.database);
        }
    } else {
        error = readContents(s, schema::Contents::Empty);
        if (!error.isEmpty()) {
            db::close();
            return error;
        }
    }
    try {
        schema::install();
    } catch (const std::exception& e) {
        if (created) dropDatabase(s);
        else db::close();
        return QStringLiteral("建立数据库的表时出错: %1").arg(QString::fromStdString(e.what()));
    }
    db::close();
    error = writeDataDat(s);
    if (!error.isEmpty() && created) dropDatabase(s);
    return error;
}

QString joinServer(const db::ConnSettings& s)
{
    bool missing = false;
    QString error = openTarget(s, &missing);
    if (!error.isEmpty()) return error;
    if (missing) {
        db::close();
        return QStringLiteral("服务器上没有数据库 %1,请先用 --init-server 建立！").arg(s.database);
    }
    error = readContents(s, schema::Contents::Ours);
    db::close();
    return error.isEmpty() ? writeDataDat(s) : error;
}

QString readPassword(const QString& user)
{
    if (qEnvironmentVariableIsSet("QR_DB_PASSWORD")) return qEnvironmentVariable("QR_DB_PASSWORD");
    const bool terminal = isatty(STDIN_FILENO);
    termios saved{};
    if (terminal) {
        fprintf(stderr, "%s", QStringLiteral("用户 %1 的密码: ").arg(user).toUtf8().constData());
        fflush(stderr);
        tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    char buffer[1024] = {};
    const bool read = fgets(buffer, sizeof buffer, stdin) != nullptr;
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        fputc('\n', stderr);
    }
    QString password = read ? QString::fromLocal8Bit(buffer) : QString();
    while (password.endsWith('\n') || password.endsWith('\r')) password.chop(1);
    return password;
}

void say(FILE* to, const QString& text)
{
    fprintf(to, "%s\n", text.toUtf8().constData());
    fflush(to);
}

}

bool parseServerArgs(const QStringList& args, db::ConnSettings* out, QString* error)
{
    if (args.size() != 3) {
        *error = QStringLiteral("用法: qirui --init-server 主机[:端口] 数据库 用户\n"
                                "      qirui --join-server 主机[:端口] 数据库 用户\n"
                                "密码取自环境变量 QR_DB_PASSWORD,没有时在终端输入。");
        return false;
    }
    db::ConnSettings s;
    s.driver = "QPSQL";
    QString host = args[0].trimmed();
    const int colon = host.lastIndexOf(':');
    if (colon >= 0) {
        bool ok = false;
        s.port = host.mid(colon + 1).toInt(&ok);
        if (!ok || s.port <= 0 || s.port > 65535) {
            *error = QStringLiteral("服务器地址 %1 中的端口不对！").arg(args[0]);
            return false;
        }
        host = host.left(colon);
    }
    if (host.isEmpty() || host.contains(':')) {
        *error = QStringLiteral("服务器地址 %1 不对,应为 主机 或 主机:端口！").arg(args[0]);
        return false;
    }
    s.host = host;
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    s.database = args[1];
    if (!identifier.match(s.database).hasMatch()) {
        *error = QStringLiteral("数据库名 %1 不可用: 只能由字母、数字和下划线组成,以字母或下划线开头,最多63个字符！")
                     .arg(args[1]);
        return false;
    }
    s.user = args[2].trimmed();
    if (s.user.isEmpty()) {
        *error = QStringLiteral("没有给出用户名！");
        return false;
    }
    *out = s;
    return true;
}

QString setUpServer(ServerCommand command, const db::ConnSettings& s)
{
    return command == ServerCommand::Init ? initServer(s) : joinServer(s);
}

int runServerCommand(ServerCommand command, const QStringList& args)
{
    db::ConnSettings s;
    QString error;
    if (!parseServerArgs(args, &s, &error)) {
        say(stderr, error);
        return 2;
    }
    s.password = readPassword(s.user);
    error = setUpServer(command, s);
    if (!error.isEmpty()) {
        say(stderr, error);
        return 1;
    }
    say(stdout, (command == ServerCommand::Init ? QStringLiteral("已在服务器 %1 上建好数据库 %2,连接文件已写入 %3。")
                                                : QStringLiteral("已检查服务器 %1 上的数据库 %2,连接文件已写入 %3。"))
                    .arg(address(s), s.database, datadat::filePath()));
    return 0;
}

}
