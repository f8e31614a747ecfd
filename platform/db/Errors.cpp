#include "platform/db/Errors.h"
#include "platform/db/Session.h"
#include <QList>
#include <QRegularExpression>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <utility>

namespace db {

extern const QString kLostText = QStringLiteral("与数据库的连接已断开，本次操作没有完成，请再做一次。");

// SQLite's last busy wait gave up at the lock time-out: the refusal is a lock time-out, not a
// conflict to run again (which would wait the whole time-out once more).
thread_local bool g_busyTimedOut = false;

// The server went away (restarted, or ended this session): the driver closes the connection
// then, and the error carries a connection or shutdown code, or none at all.
// The driver keeps a connection open whose link broke under a statement (the server restarted
// and ended its sessions, or went away): libpq knows it is bad, whatever words came with it.
namespace {
bool linkBroken(const QSqlDatabase& d)
{
    PGconn* c = pgConnOf(d);
    return c && PQstatus(c) == CONNECTION_BAD;
}
}

bool connectionLost(const QSqlError& e, const QSqlDatabase* own)
{
    const QString code = e.nativeErrorCode();
    if (code.startsWith("08") || code == "57P01" || code == "57P02" || code == "57P03") return true;
    // The server ended a session left idle inside its transaction (or idle too long).
    if (code == "25P03" || code == "57P05") return true;
    if (e.type() != QSqlError::NoError && (own ? linkBroken(*own) : QSqlDatabase::contains(ConnName) && linkBroken(QSqlDatabase::database(ConnName, false))))
        return true;
    if (own) return e.type() != QSqlError::NoError && !own->isOpen();
    return e.type() != QSqlError::NoError && QSqlDatabase::contains(ConnName) && !connection().isOpen();
}

DbError::Kind kindOf(const QSqlError& e, const QSqlDatabase* own)
{
    const QString code = e.nativeErrorCode();
    if (engine() == Engine::PostgreSQL) {
        if (code == "23505") return DbError::Unique;
        if (code == "23503") return DbError::ForeignKey;
        if (code == "55P03") return DbError::Busy;   // lock_timeout
        if (connectionLost(e, own)) return DbError::Connection;
        return DbError::Other;
    }
    bool ok = false;
    int c = code.toInt(&ok);
    if (!ok) return DbError::Other;
    if (c == SQLITE_CONSTRAINT_UNIQUE || c == SQLITE_CONSTRAINT_PRIMARYKEY) return DbError::Unique;
    if (c == SQLITE_CONSTRAINT_FOREIGNKEY) return DbError::ForeignKey;
    // The schema's figure triggers (a value beyond its column) and the checked figure sums.
    if (c == SQLITE_CONSTRAINT_TRIGGER || c == SQLITE_CONSTRAINT_FUNCTION) return DbError::Figure;
    if ((c & 0xff) == SQLITE_BUSY || (c & 0xff) == SQLITE_LOCKED) return DbError::Busy;
    return DbError::Other;
}

namespace {
// What a statement that waited in vain was after, in the cashier's words: the first table our
// own statement names, looked up in a fixed list.
QString waitedFor(const QString& sql)
{
    static const QList<std::pair<QLatin1String, QString>> things = {
        {QLatin1String("mat_kc"), QStringLiteral("商品库存")},
        {QLatin1String("vip_cardinfo"), QStringLiteral("会员卡")},
        {QLatin1String("sys_codeno"), QStringLiteral("单据编号")},
        {QLatin1String("cust_imoney"), QStringLiteral("客户往来账")},
        {QLatin1String("pg_advisory"), QStringLiteral("数据库")},
    };
    // SQLite locks the whole file: another program or window is writing.
    if (engine() == Engine::SQLite) return QStringLiteral("数据库");
    const QString lower = sql.toLower();
    qsizetype best = -1;
    QString thing;
    for (const auto& [table, words] : things) {
        const qsizetype at = lower.indexOf(table);
        if (at >= 0 && (best < 0 || at < best)) {
            best = at;
            thing = words;
        }
    }
    return thing.isEmpty() ? QStringLiteral("同一份资料") : thing;
}
}

// seconds: how long the statement waited; the lock time-out when the server measured it.
QString busyText(const QString& sql, int seconds)
{
    const QString thing = waitedFor(sql);
    // The goods are held by another desk's bill still being written: it may be this customer's,
    // rung there, and land after this one is settled again.
    const QString why = thing == QStringLiteral("商品库存")
                            ? QStringLiteral("：另一台收银机（或电脑）的单据还在写入这些商品，还没有写完，"
                                             "它可能就是这位顾客在那里结算的单据。本次操作没有完成，请稍后再做一次"
                                             "（先核对这位顾客是否已经在另一台收银机付款）。")
                            : QStringLiteral("。本次操作没有完成，请稍后再做一次。");
    return QStringLiteral("另一台电脑正在使用%1，等了%2秒仍未放开").arg(thing).arg(seconds) + why;
}

// A figure beyond what a column of figures keeps, named when it is known.
QString beyondColumns(const QString& figure)
{
    return QStringLiteral("数值%1超出范围: 数据库的数字栏最多保存14位整数、4位小数。本次操作没有完成,没有保存任何内容！")
        .arg(figure.isEmpty() ? figure : ' ' + figure + ' ');
}

// A sequence the server draws numbers from is at its end (SQLSTATE 2200H): every row that needs
// one is refused until the owner widens it, which the words say; the server names the sequence.
QString sequenceEnd(const QString& serverText)
{
    static const QRegularExpression quoted(QStringLiteral("\"([^\"]+)\""));
    const QString name = quoted.match(serverText).captured(1);
    return QStringLiteral("数据库的编号序列%1已经用完,本次操作没有完成,没有保存任何内容。在它扩大之前,需要新编号的单据和资料都无法保存: "
                          "请让管理员在服务器所有者的电脑上把这个序列和用它编号的列改为 bigint(或升级数据库)！")
        .arg(name.isEmpty() ? name : ' ' + name + ' ');
}

QString serverWords(const QString& text, const QString& code)
{
    // "ERROR:  <words>(code)" or the words followed by DETAIL, HINT and CONTEXT lines (the
    // function and line that raised them): the clerk reads the words alone.
    static const QRegularExpression severity(QStringLiteral("^\\s*(?:ERROR|FATAL|PANIC|错误|致命错误)\\s*:\\s*"));
    QString words = text;
    words.remove(severity);
    const qsizetype line = words.indexOf(QLatin1Char('\n'));
    if (line >= 0) words.truncate(line);
    words = words.trimmed();
    if (!code.isEmpty() && words.endsWith('(' + code + ')')) words.chop(code.size() + 2);
    return words.trimmed();
}

[[noreturn]] void raise(const QSqlError& e, const QString& sql, const QSqlDatabase* own)
{
    // The driver refuses a statement on a connection it has already closed (the server went
    // away at an earlier statement) without an error of its own: that is the lost link too.
    if (e.type() == QSqlError::NoError || e.text().trimmed().isEmpty()) {
        const bool closed = own ? !own->isOpen() : !isOpen();
        if (closed) throw DbError(DbError::Connection, kLostText, e.nativeErrorCode(), QStringLiteral("connection closed"));
    }
    QString msg = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    if (msg.trimmed().isEmpty()) msg = QStringLiteral("数据库没有完成这一步，也没有说明原因。");
    const DbError::Kind kind = kindOf(e, own);
    // The cashier reads what happened and what to do; the driver's words stay for the log.
    if (kind == DbError::Connection) throw DbError(kind, kLostText, e.nativeErrorCode(), msg.trimmed());
    if (kind == DbError::Busy) {
        // SQLite waited the whole time-out: told with the server's code of a lock time-out.
        const bool timedOut = engine() == Engine::SQLite && std::exchange(g_busyTimedOut, false);
        throw DbError(kind, busyText(sql), timedOut ? QStringLiteral("55P03") : e.nativeErrorCode(), msg.trimmed());
    }
    if (e.nativeErrorCode() == QLatin1String("57014"))   // statement_timeout
        throw DbError(kind,
                      QStringLiteral("数据库%1秒内没有做完本次操作，已经取消，没有保存任何内容，请再做一次。")
                          .arg(g_settings.statementTimeout),
                      e.nativeErrorCode(), msg.trimmed());
    // A figure the statement worked out itself is beyond its column (numeric field overflow).
    if (e.nativeErrorCode() == QLatin1String("22003"))
        throw DbError(DbError::Figure, beyondColumns({}), e.nativeErrorCode(), msg.trimmed());
    if (e.nativeErrorCode() == QLatin1String("2200H")) throw DbError(kind, sequenceEnd(msg), e.nativeErrorCode(), msg.trimmed());
    // SQLite: a trigger names the column it refused; a checked sum says it all itself.
    if (kind == DbError::Figure)
        throw DbError(kind, e.nativeErrorCode().toInt() == SQLITE_CONSTRAINT_TRIGGER ? beyondColumns(msg.trimmed()) : msg,
                      e.nativeErrorCode(), msg.trimmed());
    // A desk's own database user may not change operators, rights, the log or a carry-over.
    if (engine() == Engine::PostgreSQL && e.nativeErrorCode() == QLatin1String("42501"))
        throw DbError(kind,
                      QStringLiteral("本机登录数据库的用户没有这项操作的权限: 操作员、权限和月结只能在服务器所有者的电脑上修改,"
                                     "操作日志不能修改或删除。本次操作没有完成。"),
                      e.nativeErrorCode(), msg.trimmed());
    // A refusal of the server's own functions and triggers is said in the program's words.
    if (engine() == Engine::PostgreSQL) {
        const QString words = serverWords(msg, e.nativeErrorCode());
        if (!words.isEmpty() && words != msg.trimmed()) throw DbError(kind, words, e.nativeErrorCode(), msg.trimmed());
    }
    throw DbError(kind, msg, e.nativeErrorCode());
}

} // namespace db
