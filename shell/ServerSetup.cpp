#include "shell/ServerSetup.h"
#include "db/schema/Schema.h"
#include "db/schema/DeskAccess.h"
#include "platform/db/NoLink.h"
#include "platform/db/DataDat.h"
#include "platform/db/Paths.h"
#include "platform/db/Scram.h"
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QHostAddress>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslSocket>
#include <QCryptographicHash>
#include <QFile>
#include <QSqlError>
#include <QTcpSocket>
#include <QtEndian>
#include <cstdio>
#include <libpq-fe.h>
#include <poll.h>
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

QString unreachable(const db::ConnSettings& s)
{
    return QStringLiteral("无法连接到服务器 %1,请检查服务器地址、端口和网络,以及服务器是否已启动！").arg(address(s));
}

// The link's own refusals at a desk, said with the remedy: the driver's words name none of them.
QString certificateChanged(const db::ConnSettings& s)
{
    return QStringLiteral("服务器 %1 出示的证书与本机 %2 中记下的不符: 可能有别的机器冒充服务器,或者服务器换了证书"
                          "(换证书后请在本机再运行一次 --join-server)！").arg(address(s), datadat::certificateFor(s));
}

QString plainLinkRefused(const db::ConnSettings& s)
{
    return QStringLiteral("服务器 %1 这次没有提供加密连接(TLS),而本机只用加密连接: 可能有别的机器在本机和服务器之间冒充服务器,"
                          "也可能服务器关闭了 TLS。本机没有登录,也没有发送密码。请让管理员检查网络和服务器的 TLS 设置"
                          "(postgresql.conf 中的 ssl = on);服务器确实不再提供加密连接时,请在本机再运行一次 --join-server！")
        .arg(address(s));
}

QString unboundLogin(const db::ConnSettings& s)
{
    return QStringLiteral("服务器 %1 要的登录方式不与这次的加密连接绑定(明文密码、MD5 或不查密码): 可能有别的机器冒充服务器。"
                          "本机没有发送密码。请让管理员在服务器的 pg_hba.conf 中把本机的 hostssl 行设为 scram-sha-256,"
                          "并让数据库用户的密码以 SCRAM-SHA-256 保存(password_encryption = scram-sha-256 后重设密码)！")
        .arg(address(s));
}

QString nameMismatch(const db::ConnSettings& s)
{
    return QStringLiteral("服务器 %1 出示的证书上没有本机连接用的名称 %2: 可能有别的机器冒充服务器,"
                          "也可能连接文件中的服务器地址不是证书上的名称。本机没有登录,也没有发送密码。"
                          "请在连接文件中使用证书上的服务器名称,或由管理员给服务器换一张含这个名称的证书！")
        .arg(address(s), s.host);
}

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

bool tlsRequired(const db::ConnSettings& s)
{
    return s.sslMode == QLatin1String("require") || s.sslMode.startsWith(QLatin1String("verify-"));
}

// A login as the driver tries it, on a connection of its own that is closed again: whether it
// worked, the SQLSTATE of the server's refusal (empty when the refusal came from the client side:
// nobody answered, or what answered was no PostgreSQL server) and the driver's own text.
struct Login {
    bool ok = false;
    QString sqlState;
    QString text;
};

Login tryLogin(const db::ConnSettings& s, int timeoutMs = 5000)
{
    const QByteArray host = s.host.toUtf8(), port = QByteArray::number(s.port > 0 ? s.port : DefaultPort),
                     name = s.database.toUtf8(), user = s.user.toUtf8(), password = s.password.toUtf8();
    const QByteArray sslMode = s.sslMode.toUtf8(), rootCert = QFile::encodeName(datadat::certificateFor(s));
    // An empty value is libpq's default.
    // A login on an encrypted link is bound to it (SCRAM with channel binding): a machine that
    // shows a certificate of its own and asks for the password in clear, or as MD5, gets nothing.
    const char* const binding = tlsRequired(s) && !s.host.startsWith('/') ? "require" : nullptr;
    const char* const keys[] = {"host", "port", "dbname", "user", "password", "client_encoding", "sslmode",
                                "channel_binding", "sslrootcert", nullptr};
    const char* const values[] = {host.constData(), port.constData(), name.constData(), user.constData(),
                                  password.constData(), "UTF8", sslMode.constData(), binding,
                                  rootCert.isEmpty() ? nullptr : rootCert.constData(), nullptr};
    PGconn* c = PQconnectStartParams(keys, values, 0);
    if (!c) return {.text = QStringLiteral("out of memory")};
    // The verbose form puts the SQLSTATE into the text, the one place libpq gives it for a
    // refused login; it must be set before the server answers.
    PQsetErrorVerbosity(c, PQERRORS_VERBOSE);
    const QDeadlineTimer deadline(timeoutMs);
    PostgresPollingStatusType state = PGRES_POLLING_WRITING;
    bool timedOut = false;
    while (PQstatus(c) != CONNECTION_BAD && state != PGRES_POLLING_OK && state != PGRES_POLLING_FAILED) {
        pollfd fd{.fd = PQsocket(c), .events = short(state == PGRES_POLLING_READING ? POLLIN : POLLOUT), .revents = 0};
        const int ready = ::poll(&fd, 1, int(deadline.remainingTime()));
        if (ready == 0 || deadline.hasExpired()) {
            timedOut = true;
            break;
        }
        if (ready > 0) state = PQconnectPoll(c);
    }
    Login l;
    l.ok = !timedOut && PQstatus(c) == CONNECTION_OK;
    if (!l.ok) {
        static const QRegularExpression code(QStringLiteral(":  ([0-9A-Z]{5}): "));
        static const QRegularExpression location(QStringLiteral("\\n?LOCATION:[^\\n]*"));
        QString text = timedOut ? QStringLiteral("timeout expired") : QString::fromUtf8(PQerrorMessage(c));
        if (const QRegularExpressionMatch m = code.match(text); m.hasMatch()) l.sqlState = m.captured(1);
        l.text = text.replace(code, QStringLiteral(":  ")).remove(location).trimmed();
    }
    PQfinish(c);
    return l;
}

// Whether what listens at the address speaks PostgreSQL's protocol: to a start-up message a
// PostgreSQL server answers with an authentication request, an error or a protocol
// negotiation, each a message of a sane length. Another program answers otherwise or not at all.
bool speaksPostgres(const db::ConnSettings& s)
{
    if (s.host.startsWith('/')) return true;
    QTcpSocket socket;
    socket.connectToHost(s.host, quint16(s.port > 0 ? s.port : DefaultPort));
    if (!socket.waitForConnected(3000)) return true;   // gone meanwhile: nothing to say about it
    QByteArray body;
    body.append(char(0)).append(char(3)).append(char(0)).append(char(0));   // protocol 3.0
    for (const QString& v : {QStringLiteral("user"), s.user, QStringLiteral("database"), s.database})
        body.append(v.toUtf8()).append(char(0));
    body.append(char(0));
    QByteArray message(4, 0);
    qToBigEndian<quint32>(quint32(body.size() + 4), message.data());
    socket.write(message + body);
    socket.waitForBytesWritten(3000);
    const QDeadlineTimer deadline(3000);
    while (socket.bytesAvailable() < 5 && socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired())
        socket.waitForReadyRead(int(deadline.remainingTime()));
    const QByteArray reply = socket.read(5);
    socket.abort();
    if (reply.size() < 5 || !QByteArrayLiteral("REv").contains(reply[0])) return false;
    const quint32 length = qFromBigEndian<quint32>(reply.constData() + 1);
    return length >= 4 && length < 65536;
}

// Whether the server at the address takes a TLS link: PostgreSQL's request for it, sent before
// any login, is answered 'S' (yes) or 'N' (no); anything else is no PostgreSQL server, or none.
enum class Tls { Offered, Refused, Unknown };

// The request for TLS on a new plain connection of the socket, and the one byte answered to it
// ('S': the handshake may follow on the same socket); 0 when nothing answered in time.
char tlsAnswer(QSslSocket& socket, const db::ConnSettings& s)
{
    socket.connectToHost(s.host, quint16(s.port > 0 ? s.port : DefaultPort));
    if (!socket.waitForConnected(5000)) return 0;
    QByteArray request(8, 0);
    qToBigEndian<quint32>(8, request.data());
    qToBigEndian<quint32>(80877103, request.data() + 4);
    socket.write(request);
    if (!socket.waitForBytesWritten(3000) || !socket.waitForReadyRead(5000)) return 0;
    char answer = 0;
    return socket.read(&answer, 1) == 1 ? answer : 0;
}

Tls tlsOffer(const db::ConnSettings& s)
{
    QSslSocket socket;
    const char answer = tlsAnswer(socket, s);
    socket.abort();
    return answer == 'S' ? Tls::Offered : answer == 'N' ? Tls::Refused : Tls::Unknown;
}

// The failed login's refusal by the link itself (a link that must be encrypted met a plain one,
// a certificate not the one noted, a name the certificate does not carry); empty otherwise.
// libpq gives no code for these: its text, or the server asked again, tells them apart.
QString linkRefusal(const db::ConnSettings& s, const Login& l)
{
    if (!l.sqlState.isEmpty() || !tlsRequired(s) || s.host.startsWith('/')) return {};
    if (s.sslMode.startsWith(QLatin1String("verify-")) && l.text.contains(QLatin1String("certificate verify failed")))
        return certificateChanged(s);
    if (s.sslMode == QLatin1String("verify-full") && l.text.contains(QLatin1String("does not match host name")))
        return nameMismatch(s);
    if (l.text.contains(QLatin1String("channel binding"))) return unboundLogin(s);
    if (tlsOffer(s) == Tls::Refused) return plainLinkRefused(s);
    return {};
}

// The refused login of a reachable server named by the SQLSTATE the server gave.
QString loginRefused(const db::ConnSettings& s, const Login& l)
{
    const QString at = address(s);
    if (l.sqlState == QLatin1String("28P01") || l.sqlState == QLatin1String("28000"))
        return QStringLiteral("用户名或密码错误: 服务器 %1 拒绝了用户 %2 的登录！").arg(at, s.user);
    if (l.sqlState == QLatin1String("53300"))
        return QStringLiteral("服务器 %1 拒绝了用户 %2 的连接: 该用户(或整个服务器)的连接数已达上限,"
                              "请关闭不用的连接,或由数据库管理员提高上限！").arg(at, s.user);
    if (l.sqlState == QLatin1String("42501"))
        return QStringLiteral("用户 %1 无权连接数据库 %2！").arg(s.user, s.database);
    if (l.sqlState == QLatin1String("3D000"))
        return QStringLiteral("服务器 %1 上没有数据库 %2！").arg(at, s.database);
    if (const QString link = linkRefusal(s, l); !link.isEmpty()) return link;
    if (l.sqlState.startsWith(QLatin1String("57P")))
        return QStringLiteral("服务器 %1 正在启动、关闭或恢复,暂时不接受连接,请稍后再试！").arg(at);
    if (l.sqlState.isEmpty() && !speaksPostgres(s))
        return QStringLiteral("服务器 %1 上应答的不是 PostgreSQL 数据库服务器,这个端口可能被其他程序占用,请检查端口！").arg(at);
    return QStringLiteral("无法登录服务器 %1: %2").arg(at, l.text);
}

// A database every server has, to look at the others from; else why none could be opened.
bool openMaintenance(const db::ConnSettings& s, QString* why = nullptr)
{
    for (const char* name : {"postgres", "template1"}) {
        db::ConnSettings m = s;
        m.database = QString::fromLatin1(name);
        if (db::open(m)) return true;
        const Login l = tryLogin(m);
        // Not there, or not open to this user: the next one may be.
        if (l.sqlState == QLatin1String("3D000") || l.sqlState == QLatin1String("42501")) continue;
        if (why) *why = loginRefused(m, l);
        return false;
    }
    if (why)
        *why = QStringLiteral("用户 %1 无法连接服务器 %2 上的 postgres 或 template1 数据库,无法查看或建立数据库 %3！")
                   .arg(s.user, address(s), s.database);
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
    if (!reachable(s)) return unreachable(s);
    if (db::open(s)) return {};
    const Login l = tryLogin(s);
    if (l.ok) {
        // Refused a moment ago, let in now (a connection was freed meanwhile).
        if (db::open(s)) return {};
        return QStringLiteral("无法登录服务器 %1: %2").arg(address(s), db::connection().lastError().text());
    }
    if (l.sqlState != QLatin1String("3D000")) return loginRefused(s, l);
    QString why;
    if (!openMaintenance(s, &why)) return why;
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

// The tables of a class of the allow-list, as an array; columnwise: only those with hidden
// (or unread or unwritten) columns, whose rights a desk holds column by column.
QString tablesOf(schema::Desk kind, bool columnwise = false)
{
    QStringList out;
    for (const schema::DeskAccess& a : schema::deskAccess())
        if (a.access == kind && (!columnwise || !a.hidden.isEmpty() || !a.unread.isEmpty() || !a.unwritten.isEmpty()))
            out << a.name;
    return "{" + out.join(',') + "}";
}

const QString kNoTableRights = QStringLiteral("用户 %1 没有使用数据库 %2 中本系统的表的权限,请由数据库管理员授予该用户"
                                              "本系统各表的 SELECT、INSERT、UPDATE、DELETE 权限和各序列的 USAGE 权限！");

// This program's tables, views and sequences of the current schema that the user may not use as
// a desk does (all row rights, or those a desk's role is narrowed to); the first few names,
// "…" after them when there are more.
QString missingRights()
{
    QStringList names;
    for (const QSqlRecord& r : db::records(
             "select c.relname from pg_class c join pg_namespace n on n.oid = c.relnamespace "
             "where n.nspname = current_schema() and ("
             " (c.relkind in ('r','p') and not (has_table_privilege(c.oid,'SELECT') and has_table_privilege(c.oid,'INSERT')"
             "   and has_table_privilege(c.oid,'UPDATE') and has_table_privilege(c.oid,'DELETE'))"
             "  and not (c.relname = any(:readOnly) and has_any_column_privilege(c.oid,'SELECT')"
             "   and not has_table_privilege(c.oid,'INSERT') and not has_table_privilege(c.oid,'DELETE'))"
             "  and not (c.relname = any(:appendOnly) and has_table_privilege(c.oid,'SELECT') and has_table_privilege(c.oid,'INSERT')"
             "   and not has_table_privilege(c.oid,'UPDATE') and not has_table_privilege(c.oid,'DELETE'))"
             "  and not (c.relname = any(:columnwise) and has_any_column_privilege(c.oid,'SELECT')"
             "   and has_any_column_privilege(c.oid,'INSERT') and has_table_privilege(c.oid,'DELETE'))"
             "  and not c.relname = any(:ownerOnly))"
             " or (c.relkind in ('v','m') and not has_table_privilege(c.oid,'SELECT'))"
             " or (c.relkind = 'S' and not has_sequence_privilege(c.oid,'USAGE') and not c.relname = any(:ownerOnly))) "
             "order by c.relname limit 6",
             {{"readOnly", tablesOf(schema::Desk::Read)}, {"appendOnly", tablesOf(schema::Desk::Append)},
              {"ownerOnly", tablesOf(schema::Desk::Owner)}, {"columnwise", tablesOf(schema::Desk::Rows, true)}}))
        names << db::text(r.value(0));
    if (names.size() > 5) names.last() = QStringLiteral("…");
    return names.join(QStringLiteral(", "));
}

// What the open database holds against what the command needs: empty for a new
// installation, this program's schema for a further desk. Empty when it fits.
QString readContents(const db::ConnSettings& s, schema::Contents wanted)
{
    try {
        // The tables of this program that the user may not read look like another program's.
        if (db::scalar("select to_regclass('qr_schema') is not null").toBool()) {
            db::scalar("select max(version) from qr_schema");
            const QString missing = missingRights();
            if (!missing.isEmpty())
                return kNoTableRights.arg(s.user, s.database) + QStringLiteral("(缺少权限的有: %1)").arg(missing);
        }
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
        if (e.nativeCode() == QLatin1String("42501")) return kNoTableRights.arg(s.user, s.database);
        return QStringLiteral("用户 %1 无法读取数据库 %2: %3").arg(s.user, s.database, e.message());
    }
    return {};
}

// The extension the tables need; a database owner may create it, others need it made for them.
const QString kExtension = QStringLiteral("citext");

// Why the installation of the tables was refused, by the server's SQLSTATE; on the open
// database, after the installation was rolled back.
QString installRefused(const db::ConnSettings& s, const std::exception& failure)
{
    const auto* e = dynamic_cast<const db::DbError*>(&failure);
    const QString text = e ? (e->detail().isEmpty() ? e->message() : e->detail()) : QString::fromStdString(failure.what());
    if (!e || e->nativeCode() != QLatin1String("42501")) return QStringLiteral("建立数据库的表时出错: %1").arg(text);
    try {
        // The extension comes first: when it is still missing, it was what failed.
        if (!db::exists("select 1 from pg_extension where extname = :e", {{"e", kExtension}}))
            return QStringLiteral("用户 %1 没有在数据库 %2 中建立扩展 %3 的权限: 请由数据库管理员在该数据库中执行 "
                                  "CREATE EXTENSION %3,或把该数据库交给该用户！").arg(s.user, s.database, kExtension);
        const QString schemaName = db::scalar("select current_schema()").toString();
        if (!db::scalar("select has_schema_privilege(current_schema(), 'CREATE')").toBool())
            return QStringLiteral("用户 %1 没有在数据库 %2 的模式 %3 中建表的权限: 请由数据库管理员把该数据库交给该用户,"
                                  "或授予该用户模式 %3 的 CREATE 权限！").arg(s.user, s.database, schemaName);
    } catch (const db::DbError&) {
        // the server's own text below says what it refused
    }
    return QStringLiteral("用户 %1 在数据库 %2 中的权限不够,无法建立本系统的表: %3").arg(s.user, s.database, text);
}

const QRegularExpression& identifierPattern()
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    return identifier;
}

// On the open database, as its owner: the desk role made when missing, then its grants.
QString makeDeskRole(const db::ConnSettings& s, const DeskRole& desk)
{
    const QString r = quoteIdentifier(desk.user);
    const QString howTo = QStringLiteral("请由数据库管理员执行 CREATE ROLE %1 LOGIN PASSWORD '…'; 后再运行本命令,"
                                         "或给用户 %2 CREATEROLE 权限！").arg(r, s.user);
    // Narrowing the owner would take his own tables from him.
    if (desk.user == s.user) return QStringLiteral("收银台用户 %1 不能是表的所有者本人！").arg(desk.user);
    try {
        db::Transaction t;
        if (!db::exists("select 1 from pg_roles where rolname = :r", {{"r", desk.user}})) {
            if (!db::scalar("select rolcreaterole or rolsuper from pg_roles where rolname = current_user").toBool())
                return QStringLiteral("用户 %1 没有建立数据库用户的权限: ").arg(s.user) + howTo;
            if (desk.password.isEmpty()) return QStringLiteral("没有给出收银台用户 %1 的密码！").arg(desk.user);
            // The server gets what checks the password, made here: a statement the server logs
            // carries no password. (A role's password is no bound value: quoted as a literal.)
            const QString verifier = db::scramVerifier(desk.password);
            if (verifier.isEmpty()) return QStringLiteral("无法为收银台用户 %1 生成密码校验值！").arg(desk.user);
            db::execute(db::text(db::scalar("select format('CREATE ROLE %I LOGIN PASSWORD %L', cast(:r as text), cast(:p as text))",
                                            {{"r", desk.user}, {"p", verifier}})));
        }
        // A desk's role opens a few connections at most: one flooding the server leaves room for
        // the others and the owner. The owner is made a member, so that he may end a session of
        // the desk's (pg_terminate_backend) that holds what the others need.
        if (db::scalar("select rolcreaterole or rolsuper from pg_roles where rolname = current_user").toBool()) {
            db::execute("ALTER ROLE " + r + " CONNECTION LIMIT " + QString::number(schema::kDeskConnections));
            if (!db::scalar("select pg_has_role(current_user, cast(:r as text), 'USAGE')", {{"r", desk.user}}).toBool())
                db::execute("GRANT " + r + " TO " + quoteIdentifier(s.user));
        }
        // An older server lacks the password functions the narrowed role needs.
        schema::createFunctions();
        db::execute(schema::withholdCatalog());
        for (const QString& grant : schema::deskGrants(desk.user)) db::execute(grant);
        // Only the shop's roles reach the database: the owner has it by owning it, each desk
        // by its grant. A database the owner does not own keeps its administrator's rule.
        if (db::scalar("select datdba = (select oid from pg_roles where rolname = current_user) from pg_database "
                       "where datname = current_database()").toBool())
            db::execute("REVOKE CONNECT, TEMPORARY ON DATABASE " + quoteIdentifier(s.database) + " FROM PUBLIC");
        t.commit();
    } catch (const db::DbError& e) {
        if (e.nativeCode() == QLatin1String("42501"))
            return QStringLiteral("用户 %1 无法建立或授权收银台用户 %2: ").arg(s.user, desk.user) + howTo;
        return QStringLiteral("无法建立收银台用户 %1: %2").arg(desk.user, e.message());
    }
    return {};
}

// The chain of certificates the server shows on a TLS link, as shown (judged by the caller):
// empty when it shows none.
QList<QSslCertificate> serverChain(const db::ConnSettings& s)
{
    if (s.host.startsWith('/')) return {};
    QSslSocket socket;
    if (tlsAnswer(socket, s) != 'S') return {};
    socket.setPeerVerifyMode(QSslSocket::QueryPeer);
    socket.startClientEncryption();
    if (!socket.waitForEncrypted(5000)) return {};
    const QList<QSslCertificate> chain = socket.peerCertificateChain();
    socket.abort();
    return chain;
}

QString fingerprintOf(const QSslCertificate& c)
{
    return QString::fromLatin1(c.digest(QCryptographicHash::Sha256).toHex(':').toUpper());
}

// The certificate the logins check the server against: the top of the chain it shows when that
// one is self-signed (its own when it made it itself, else its authority's), or the file the
// owner names. Null with the reason when there is none to take.
QSslCertificate anchorFor(const db::ConnSettings& s, const QString& named, QString* why)
{
    if (!named.isEmpty()) {
        QFile f(named);
        const QList<QSslCertificate> read = f.open(QIODevice::ReadOnly) ? QSslCertificate::fromData(f.readAll()) : QList<QSslCertificate>{};
        if (read.isEmpty()) *why = QStringLiteral("文件 %1 中没有证书(PEM 格式),没有做任何修改,也没有发送密码！").arg(named);
        return read.value(0);
    }
    const QList<QSslCertificate> chain = serverChain(s);
    if (chain.isEmpty()) {
        *why = QStringLiteral("服务器 %1 答应了加密连接,却没有出示证书,没有做任何修改,也没有发送密码！").arg(address(s));
        return {};
    }
    if (!chain.last().isSelfSigned()) {
        *why = QStringLiteral("服务器 %1 出示的证书链顶端不是自签名的证书(SHA-256 指纹 %2),本机无从核对它,没有做任何修改,也没有发送密码。"
                              "请把签发服务器证书的证书(PEM 文件)交给本机,加上选项 --server-cert 文件 再运行本命令！")
                   .arg(address(s), fingerprintOf(chain.first()));
        return {};
    }
    return chain.last();
}

// server.pem beside data.dat, written before the first login so that every login of the set-up
// checks the server against it; as it was before unless the set-up succeeds.
class Pinned {
public:
    Pinned() : m_file(paths::inProgram(QStringLiteral("server.pem")))
    {
        QFile f(m_file);
        m_existed = f.open(QIODevice::ReadOnly);
        if (m_existed) m_old = f.readAll();
    }
    ~Pinned()
    {
        if (m_kept || !m_written) return;
        if (m_existed) nolink::replace(m_file, m_old, nullptr, true, 0644);
        else QFile::remove(m_file);
    }
    Pinned(const Pinned&) = delete;
    Pinned& operator=(const Pinned&) = delete;
    bool pin(const QSslCertificate& c, QString* why)
    {
        m_written = true;
        return nolink::replace(m_file, c.toPem(), why, true, 0644);
    }
    void keep() { m_kept = true; }

private:
    QString m_file;
    QByteArray m_old;
    bool m_existed = false, m_written = false, m_kept = false;
};

// What the link was checked against, said at the end.
struct Checked {
    QString fingerprint;
    QString named;   // the owner's certificate file, when he named one
};
Checked g_checked;

// What the link written was checked for, for the owner to read before trusting it.
QString linkChecked(const db::ConnSettings& s)
{
    if (s.host.startsWith('/'))
        return QStringLiteral("已检查连接: 经本机的套接字 %1 连接服务器,不经过网络。").arg(s.host);
    if (s.sslMode == QLatin1String("verify-ca"))
        return QStringLiteral("已检查连接: 服务器 %1 提供加密连接(TLS),本次设置的每个连接都已加密;")
                   .arg(address(s))
               + (g_checked.named.isEmpty() ? QStringLiteral("证书链顶端是自签名的证书,用它核对的登录成功。\n")
                                            : QStringLiteral("用文件 %1 中的证书核对的登录成功。\n").arg(g_checked.named))
               + QStringLiteral("服务器的证书已写入 %1(SHA-256 指纹 %2),本机每次连接都以它核对服务器,登录与这个加密连接绑定。"
                                "请在服务器上用 openssl x509 -noout -fingerprint -sha256 -in 服务器的证书 核对这个指纹。")
                     .arg(datadat::certificateFor(s), g_checked.fingerprint);
    return QStringLiteral("警告: 服务器 %1 不提供加密连接(TLS)。按选项 --allow-plain-link,本次设置和本机以后的连接都不加密"
                          "(SslMode=disable): 网络上的机器能看到并改动本机和服务器之间传送的一切,包括数据库用户和操作员的登录,"
                          "也能冒充服务器。请尽快在服务器上启用 TLS,然后在本机不加这个选项再运行一次 --join-server。").arg(address(s));
}

void say(FILE* to, const QString& text);

// The last step of both commands; a file it could not finish is not left behind.
QString writeDataDat(const db::ConnSettings& s)
{
    QString why;
    const QString path = datadat::filePath();
    const bool existed = QFileInfo::exists(path);
    if (datadat::write(path, s, &why)) {
        say(stdout, linkChecked(s));
        return {};
    }
    // A link planted at the name is said as such (and left where it is).
    if (const QString refused = nolink::refusal(path); !refused.isEmpty()) return refused;
    if (!existed) QFile::remove(path);
    return QStringLiteral("无法写入连接文件 %1！").arg(path);
}

QString initServer(const db::ConnSettings& s, const DeskRole& desk)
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
    } else if (!desk.user.isEmpty() && schema::contents() == schema::Contents::Ours) {
        // Run again on the owner's computer: the desk role's rights are set anew (an older
        // server's wider ones narrowed), the tables left as they are.
        error = readContents(s, schema::Contents::Ours);
        if (error.isEmpty()) error = makeDeskRole(s, desk);
        db::close();
        return error.isEmpty() ? writeDataDat(s) : error;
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
        const QString why = installRefused(s, e);
        if (created) dropDatabase(s);
        else db::close();
        return why;
    }
    if (!desk.user.isEmpty()) {
        error = makeDeskRole(s, desk);
        if (!error.isEmpty()) {
            if (created) dropDatabase(s);
            else db::close();
            return error;
        }
    }
    db::close();
    error = writeDataDat(s);
    if (!error.isEmpty() && created) dropDatabase(s);
    return error;
}

// With a desk role, s is the owner, who makes the desk's own login role (or narrows one made
// beforehand); data.dat then names that role.
QString joinServer(const db::ConnSettings& s, const DeskRole& desk)
{
    bool missing = false;
    QString error = openTarget(s, &missing);
    if (!error.isEmpty()) return error;
    if (missing) {
        db::close();
        return QStringLiteral("服务器上没有数据库 %1,请先用 --init-server 建立！").arg(s.database);
    }
    error = readContents(s, schema::Contents::Ours);
    if (error.isEmpty() && !desk.user.isEmpty()) error = makeDeskRole(s, desk);
    db::close();
    if (!error.isEmpty()) return error;
    if (desk.user.isEmpty()) return writeDataDat(s);
    db::ConnSettings own = s;
    own.user = desk.user;
    own.password = desk.password;
    // A role made beforehand keeps its own password: the one given must open it.
    if (const Login l = tryLogin(own); !l.ok) return loginRefused(own, l);
    return writeDataDat(own);
}

// The password of user from the first of variables that is set, else asked on the terminal;
// nullopt without either (the caller names the variables).
std::optional<QString> readPassword(const QString& user, const QStringList& variables)
{
    for (const QString& v : variables)
        if (qEnvironmentVariableIsSet(qPrintable(v))) return qEnvironmentVariable(qPrintable(v));
    const bool terminal = isatty(STDIN_FILENO);
    if (!terminal) return std::nullopt;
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

QString connectionFailure(QString* link)
{
    db::ConnSettings s;
    if (datadat::read(datadat::filePath(), "Data", &s) != datadat::Status::Ok) return {};
    const QString driver = db::connection().isValid() ? db::connection().lastError().text().trimmed() : QString();
    if (s.driver == QLatin1String("QSQLITE")) {
        if (!QFileInfo(s.database).isFile()) return QStringLiteral("数据库文件 %1 不存在！").arg(s.database);
        return driver;
    }
    if (!reachable(s)) return unreachable(s);
    const Login l = tryLogin(s);
    if (l.ok) return driver;
    if (const QString refused = linkRefusal(s, l); !refused.isEmpty()) {
        if (link) *link = refused;
        return refused + QStringLiteral("\n驱动程序: ") + l.text;
    }
    return loginRefused(s, l) + QStringLiteral("\n驱动程序: ") + l.text;
}

QString tellConnectionFailure()
{
    QString link;
    const QString why = connectionFailure(&link);
    if (!why.isEmpty()) say(stderr, why);
    return link;
}

bool parseServerArgs(const QStringList& args, db::ConnSettings* out, QString* error)
{
    if (args.size() != 3) {
        *error = QStringLiteral("用法: qirui --init-server [--allow-plain-link] [--server-cert 证书文件] 主机[:端口] 数据库 用户 [收银台用户]\n"
                                "      qirui --join-server [--allow-plain-link] [--server-cert 证书文件] 主机[:端口] 数据库 用户 [本收银台的用户]\n"
                                "密码取自环境变量 QR_DB_PASSWORD,没有时在终端输入。服务器不提供加密连接(TLS)时,"
                                "只有加上 --allow-plain-link 才用不加密的连接。");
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
    s.database = args[1];
    if (!identifierPattern().match(s.database).hasMatch()) {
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

QString deskRoleRefused(const QString& name)
{
    if (identifierPattern().match(name).hasMatch()) return {};
    return QStringLiteral("收银台用户名 %1 不可用: 只能由字母、数字和下划线组成,以字母或下划线开头,最多63个字符！").arg(name);
}

namespace {
// A server reached without crossing a network: a socket, or a loopback address.
bool onThisComputer(const QString& host)
{
    if (host.startsWith('/') || host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
    const QHostAddress a(host);
    return !a.isNull() && a.isLoopback();
}
}

QString setUpServer(ServerCommand command, const db::ConnSettings& settings, const DeskRole& desk, PlainLink plain,
                    const QString& certificateFile)
{
    // The link is judged before any login: nothing is sent on one that is not what it must be,
    // and every connection of the set-up holds to what was found (a relay that refuses TLS later
    // is refused, not taken). An encrypted link is checked against a certificate taken before
    // the first password goes, and every login on it is bound to it.
    db::ConnSettings s = settings;
    g_checked = {};
    Pinned pinned;
    if (s.host.startsWith('/')) {
        s.sslMode = QStringLiteral("disable");   // a socket of this computer: no network to cross
    } else {
        if (!reachable(s)) return unreachable(s);
        switch (tlsOffer(s)) {
        case Tls::Refused:
            if (plain != PlainLink::Allowed)
                return QStringLiteral("服务器 %1 不提供加密连接(TLS),没有做任何修改,也没有发送密码: 不加密的连接上,网络中的机器能看到"
                                      "并改动传送的一切,包括数据库用户和操作员的登录,也能冒充服务器。请在服务器上启用 TLS"
                                      "(postgresql.conf 中 ssl = on,并设 ssl_cert_file 和 ssl_key_file),再运行本命令;"
                                      "确实要用不加密的连接时,请加上选项 --allow-plain-link 再运行。").arg(address(s));
            // A login on a plain link cannot be bound to it: whoever answers in the server's place
            // may ask for the password in clear. Only where no network lies in between.
            if (!onThisComputer(s.host))
                return QStringLiteral("服务器 %1 不提供加密连接(TLS),没有做任何修改,也没有发送密码: 选项 --allow-plain-link 只用于"
                                      "本机上的服务器(127.0.0.1、localhost 或套接字)。经过网络的连接上,冒充服务器的机器可以要求明文密码"
                                      "并拿到它。请在服务器上启用 TLS 后再运行本命令。").arg(address(s));
            s.sslMode = QStringLiteral("disable");
            break;
        case Tls::Offered: {
            QString why;
            const QSslCertificate anchor = anchorFor(s, certificateFile, &why);
            if (anchor.isNull()) return why;
            g_checked = {.fingerprint = fingerprintOf(anchor), .named = certificateFile};
            // Said before any password goes, for the owner to compare with the server's own.
            say(stdout, QStringLiteral("服务器 %1 的证书(SHA-256 指纹 %2): 本次设置只在服务器持有它的密钥时登录。"
                                       "请在服务器上用 openssl x509 -noout -fingerprint -sha256 -in 服务器的证书 核对这个指纹。")
                            .arg(address(s), g_checked.fingerprint));
            if (!pinned.pin(anchor, &why))
                return why.isEmpty() ? QStringLiteral("无法写入证书文件 %1！").arg(paths::inProgram(QStringLiteral("server.pem"))) : why;
            s.sslMode = QStringLiteral("verify-ca");
            break;
        }
        case Tls::Unknown:   // no PostgreSQL there, or no answer: the login's failure names it
            s.sslMode = QStringLiteral("require");
            break;
        }
    }
    const QString error = command == ServerCommand::Init ? initServer(s, desk) : joinServer(s, desk);
    if (error.isEmpty()) pinned.keep();
    return error;
}

QString bringLinkUp()
{
    db::ConnSettings s;
    const QString path = datadat::filePath();
    if (datadat::read(path, "Data", &s) != datadat::Status::Ok || s.driver != QLatin1String("QPSQL")) return {};
    if (s.host.startsWith('/') || s.sslMode.startsWith(QLatin1String("verify-"))) return {};
    const bool here = onThisComputer(s.host);
    if (s.sslMode == QLatin1String("disable") && here) return {};
    // Not there, or no PostgreSQL: the connection's own failure says it.
    if (!reachable(s)) return {};
    const Tls offer = tlsOffer(s);
    if (offer == Tls::Unknown) return {};
    if (offer == Tls::Refused) {
        if (here) return {};
        return QStringLiteral("服务器 %1 不提供加密连接(TLS),本机没有登录,也没有发送密码: 连接文件 %2 允许不核对服务器的连接"
                              "(SslMode=%3),经过网络时冒充服务器的机器能拿到密码。请在服务器上启用 TLS,"
                              "然后在本机再运行一次 --join-server！")
            .arg(address(s), path, s.sslMode);
    }
    QString why;
    const QSslCertificate anchor = anchorFor(s, {}, &why);
    if (anchor.isNull())
        return QStringLiteral("连接文件 %1 不核对服务器的证书(SslMode=%2),本机没有登录: ").arg(path, s.sslMode) + why;
    Pinned pinned;
    if (!pinned.pin(anchor, &why) || !datadat::setSslMode(path, QStringLiteral("verify-ca"), &why))
        return why.isEmpty() ? QStringLiteral("无法写入连接文件 %1！").arg(path) : why;
    pinned.keep();
    say(stderr, QStringLiteral("连接文件 %1 原来不核对服务器的证书(SslMode=%2): 已记下服务器 %3 现在出示的证书(SHA-256 指纹 %4)到 %5,"
                               "以后每次连接都以它核对服务器。请在服务器上核对这个指纹。")
                    .arg(path, s.sslMode, address(s), fingerprintOf(anchor), paths::inProgram(QStringLiteral("server.pem"))));
    return {};
}

namespace {
// The offer of --init-server on a terminal: the desk role's name, empty when none is wanted.
QString askDeskUser(const QString& owner)
{
    if (!isatty(STDIN_FILENO)) return {};
    fprintf(stderr, "%s",
            QStringLiteral("其他收银台不必用 %1 的密码: 要建立一个只能读写数据、不能改表或删表的收银台用户吗？"
                           "请输入它的用户名(直接回车则不建立): ")
                .arg(owner)
                .toUtf8()
                .constData());
    fflush(stderr);
    char buffer[256] = {};
    if (!fgets(buffer, sizeof buffer, stdin)) return {};
    return QString::fromLocal8Bit(buffer).trimmed();
}
}

int runServerCommand(ServerCommand command, const QStringList& args)
{
    db::ConnSettings s;
    QString error;
    QStringList rest = args;
    DeskRole desk;
    const PlainLink plain = rest.removeAll(QStringLiteral("--allow-plain-link")) > 0 ? PlainLink::Allowed : PlainLink::Refused;
    QString certificateFile;
    if (const qsizetype at = rest.indexOf(QStringLiteral("--server-cert")); at >= 0) {
        if (at + 1 >= rest.size()) {
            say(stderr, QStringLiteral("选项 --server-cert 后面要给出证书文件！"));
            return 2;
        }
        certificateFile = QFileInfo(rest.takeAt(at + 1)).absoluteFilePath();
        rest.removeAt(at);
    }
    const bool deskNamed = rest.size() == 4;
    if (deskNamed) desk.user = rest.takeLast().trimmed();
    if (!parseServerArgs(rest, &s, &error)) {
        say(stderr, error);
        return 2;
    }
    // A further desk usually joins with the desk role, whose password the shop keeps in
    // QR_DESK_PASSWORD.
    const QStringList ownVariables = command == ServerCommand::Join && !deskNamed
                                         ? QStringList{"QR_DB_PASSWORD", "QR_DESK_PASSWORD"}
                                         : QStringList{"QR_DB_PASSWORD"};
    const auto missing = [](const QString& user, const QStringList& variables) {
        say(stderr, QStringLiteral("没有用户 %1 的密码：请在环境变量 %2 中给出，或在终端上运行以输入密码。")
                        .arg(user, variables.join(QStringLiteral(" 或 "))));
        return 2;
    };
    const std::optional<QString> own = readPassword(s.user, ownVariables);
    if (!own) return missing(s.user, ownVariables);
    s.password = *own;
    if (command == ServerCommand::Init && !deskNamed) desk.user = askDeskUser(s.user);
    if (!desk.user.isEmpty()) {
        if (const QString bad = deskRoleRefused(desk.user); !bad.isEmpty()) {
            say(stderr, bad);
            return 2;
        }
        const std::optional<QString> deskPassword = readPassword(desk.user, {"QR_DESK_PASSWORD"});
        if (!deskPassword) return missing(desk.user, {"QR_DESK_PASSWORD"});
        desk.password = *deskPassword;
    }
    error = setUpServer(command, s, desk, plain, certificateFile);
    if (!error.isEmpty()) {
        say(stderr, error);
        return 1;
    }
    if (command == ServerCommand::Join && !desk.user.isEmpty()) {
        say(stdout, QStringLiteral("已在服务器 %1 的数据库 %2 上为本收银台设好用户 %3,连接文件已写入 %4。")
                        .arg(address(s), s.database, desk.user, datadat::filePath()));
        return 0;
    }
    say(stdout, (command == ServerCommand::Init ? QStringLiteral("已在服务器 %1 上建好数据库 %2,连接文件已写入 %3。")
                                                : QStringLiteral("已检查服务器 %1 上的数据库 %2,连接文件已写入 %3。"))
                    .arg(address(s), s.database, datadat::filePath()));
    if (desk.user.isEmpty() && command == ServerCommand::Init)
        // Without a desk role the only login written is the owner's, which can change and drop
        // the tables: the other desks are told how to get one of their own.
        say(stdout, QStringLiteral("其他收银台不要用用户 %3 的密码: 请在每台收银台上运行 --join-server %1 %2 %3 本收银台的用户名"
                                   "(用户 %3 的密码取自 QR_DB_PASSWORD,本收银台用户的密码取自 QR_DESK_PASSWORD),"
                                   "为它建立一个只能读写数据、不能改表或删表的用户。新版本程序的第一次启动请在这台电脑上进行。")
                        .arg(address(s), s.database, s.user));
    if (!desk.user.isEmpty())
        // A desk of its own per computer: one that changes a shared role's password locks out
        // every desk that shares it.
        say(stdout, QStringLiteral("其他收银台请各用自己的用户加入: 在每台收银台上运行 --join-server %1 %2 %4 本收银台的用户名"
                                   "(用户 %4 的密码取自 QR_DB_PASSWORD,本收银台用户的密码取自 QR_DESK_PASSWORD),"
                                   "不要共用用户 %3。新版本程序的第一次启动请在这台电脑上进行"
                                   "(用户 %4 有改表的权限,会升级数据库的表),然后再启动其他收银台。")
                        .arg(address(s), s.database, desk.user, s.user));
    return 0;
}

}
