#include "db/procedures/Numbering.h"
#include "db/schema/Schema.h"
#include <QHash>
#include <algorithm>
#include <QMap>
#include <QSet>
#include <QSqlError>
#include <functional>

namespace proc {
namespace {

using Runner = std::function<db::Rows(const QString&, const db::Params&)>;

// Splits a code into its series (text before the trailing digits) and those digits.
void splitCode(const QString& code, QString* series, QString* digits)
{
    int i = code.size();
    while (i > 0 && code.at(i - 1).isDigit() && code.at(i - 1).unicode() < 128) --i;
    *series = code.left(i);
    *digits = code.mid(i);
}

// Lower-case table name -> lower-case column names, read from the schema parts once.
const QHash<QString, QSet<QString>>& schemaColumns()
{
    static const QHash<QString, QSet<QString>> columns = [] {
        QHash<QString, QSet<QString>> out;
        static const QSet<QString> notColumns = {"primary", "unique", "foreign", "constraint", "check"};
        for (const schema::Part& part : schema::allParts()) {
            for (const schema::Table& t : part.tables) {
                QSet<QString>& cols = out[t.name.toLower()];
                int depth = 0;
                QString item;
                auto take = [&] {
                    const QString word = item.trimmed().section(' ', 0, 0).remove('"').toLower();
                    if (!word.isEmpty() && !notColumns.contains(word)) cols.insert(word);
                    item.clear();
                };
                for (QChar c : t.columns) {
                    if (c == '(') ++depth;
                    else if (c == ')') --depth;
                    if (c == ',' && depth == 0) take();
                    else item += c;
                }
                take();
            }
        }
        return out;
    }();
    return columns;
}

// The counter's statements run for every document: prepared once.
db::Rows runShared(const QString& sql, const db::Params& params)
{
    return params.isEmpty() ? db::exec(sql) : db::kept(sql).exec(params);
}

QString codeOf(const QString& key, const QString& day, qint64 no)
{
    return key.left(2) + day.mid(2) + QString("%1").arg(no, 5, 10, QChar('0'));
}

// The counter row of a key. Keys are compared without letter case by the column's type, yet
// kinds such as "LSSTOR" and "LsSTOR" differ only in it: a key with lower-case letters carries its
// exact spelling in hex after it, so it never meets another kind's row; upper-case keys keep theirs.
QString counterKey(const QString& key)
{
    if (key == key.toUpper()) return key;
    return key + ':' + QString::fromLatin1(key.toUtf8().toHex());
}

// The greatest number of key's day that head holds already (0: none, or no head).
qint64 usedOfDay(const Runner& run, const QString& key, const QString& head, const QString& day)
{
    if (head.isEmpty() || day.size() != 8) return 0;
    const QString pre = key.left(2) + day.mid(2);
    db::Rows q = run("SELECT CAST(substr(lsh, 9, 5) AS INTEGER) FROM " + head + " WHERE lsh >= :a AND lsh <= :b "
                     "AND length(lsh) = 13 AND substr(lsh, 9, 5) NOT GLOB '*[^0-9]*' ORDER BY lsh DESC LIMIT 1",
                     {{"a", pre + "00000"}, {"b", pre + "99999"}});
    const qint64 used = q.next() ? q.value(0).toLongLong() : 0;
    q.finish();
    return used;
}

// A counter's day is a real day with a next one in eight digits (a day ahead of the clock, which
// was set back, goes on): any other stops the kind until someone looks, and is said so.
void checkCounterDay(const Runner& run, const QString& key, const QString& row)
{
    db::Rows q = run("SELECT curday FROM Sys_CodeNo WHERE instr = :k", {{"k", row}});
    const QString cur = q.next() ? q.value(0).toString().trimmed() : QString();
    q.finish();
    if (cur.isEmpty()) return;
    const QDate day = QDate::fromString(cur, QStringLiteral("yyyyMMdd"));
    if (day.isValid() && cur.size() == 8 && day.year() < 9999) return;
    const QDate today = db::serverNow().date();
    throw db::DbError(db::DbError::Other,
                      QStringLiteral("单据编号计数器 %1 的日期 \"%2\" 不对(今天是 %3),这类单据都不能编号: "
                                     "请系统管理员核对这个计数器！")
                          .arg(key, cur, today.toString(QStringLiteral("yyyyMMdd"))));
}

// One number for the key, or a block of count from first. Numbers are key(2) + yyMMdd + 5 digits; the counter restarts only
// when the server's day is later than the day of its last number, so a clock set back never
// repeats a number. One statement advances the locked row; the row is made on first use. The
// counter never passes its five digits (the server refuses it): a day's numbers used up, the
// next day's follow.
// head: the table the numbers go into; what it holds of the day is passed over at once.
// On the server its function draws (the desks cannot write the counter); embedded, the same rule here.
QString drawCode(const Runner& run, const QString& instr, const QString& head, int count = 1, qint64* first = nullptr,
                 QString* blockDay = nullptr)
{
    const QString key = instr.trimmed();
    if (key.isEmpty()) throw db::DbError(db::DbError::Other, QStringLiteral("单据类别为空"));
    if (!head.isEmpty() && !isKnownColumn(head, QStringLiteral("lsh")))
        throw db::DbError(db::DbError::Other, QStringLiteral("单据表 ") + head + QStringLiteral(" 不存在"));
    if (db::engine() == db::Engine::PostgreSQL) {
        db::Rows q = run("SELECT code_day, first_no FROM qr_code_draw(:k, :n, :h)",
                         {{"k", key}, {"n", count}, {"h", head.isEmpty() ? QVariant(QString()) : QVariant(head.toLower())}});
        if (!q.next()) throw db::DbError(db::DbError::Other, QStringLiteral("单据编号计数器丢失"));
        const QString day = q.value(0).toString().trimmed();
        const qint64 no = q.value(1).toLongLong();
        q.finish();
        if (first) *first = no;
        if (blockDay) *blockDay = day;
        return codeOf(key, day, no);
    }
    static const QString today = QStringLiteral("replace(substr(CAST(getdate() AS TEXT), 1, 10), '-', '')");
    static const QString later = "(curday = '' OR " + today + " > curday)";
    static const QString advance = "UPDATE Sys_CodeNo SET curno = CASE WHEN " + later + " THEN :n ELSE curno + :n END, "
                                   "curday = CASE WHEN " + later + " THEN " + today + " ELSE curday END "
                                   "WHERE instr = :k AND (" + later + " OR curno <= 99999 - :n) RETURNING curday, curno";
    const QString row = counterKey(key);
    const db::Params k{{"k", row}, {"n", count}};
    for (int attempt = 0; attempt < 8; ++attempt) {
        checkCounterDay(run, key, row);
        db::Rows q = run(advance, k);
        if (q.next()) {
            const QString day = q.value(0).toString().trimmed();
            const qint64 no = q.value(1).toLongLong() - count + 1;
            q.finish();
            if (const qint64 used = usedOfDay(run, key, head, day); used >= no) {
                // Numbers the table holds already: the counter goes past them all at once.
                run("UPDATE Sys_CodeNo SET curno = :u WHERE instr = :k AND curday = :d",
                    {{"u", qMin<qint64>(used, 99999)}, {"k", row}, {"d", day}});
                continue;
            }
            if (first) *first = no;
            if (blockDay) *blockDay = day;
            return codeOf(key, day, no);
        }
        q.finish();
        // Missing, made by another desk since the advance looked, or its day used up.
        db::Rows found = run("SELECT curday, CASE WHEN " + later + " OR curno <= 99999 - :n THEN 0 ELSE 1 END "
                             "FROM Sys_CodeNo WHERE instr = :k",
                             k);
        if (!found.next()) {
            found.finish();
            // A key's own row goes on from the row it shared before, so no number comes twice.
            if (row != key)
                run("INSERT INTO Sys_CodeNo(instr, curday, curno) SELECT :k, curday, curno FROM Sys_CodeNo "
                    "WHERE instr = :old ON CONFLICT (instr) DO NOTHING",
                    {{"k", row}, {"old", key}});
            run("INSERT INTO Sys_CodeNo(instr, curday, curno) VALUES(:k, '', 0) ON CONFLICT (instr) DO NOTHING",
                {{"k", row}});
            continue;
        }
        const QString full = found.value(0).toString().trimmed();
        const bool usedUp = found.value(1).toInt() == 1;
        found.finish();
        if (!usedUp) continue;
        // The day's numbers are used up: go on with the next day's, unless another desk did first.
        const QString day = QDate::fromString(full, "yyyyMMdd").addDays(1).toString("yyyyMMdd");
        db::Rows rolled = run("UPDATE Sys_CodeNo SET curday = :d, curno = :n WHERE instr = :k AND curday = :full "
                              "AND curno > 99999 - :n RETURNING curno",
                              {{"d", day}, {"n", qint64(count)}, {"k", row}, {"full", full}});
        const bool mine = rolled.next();
        rolled.finish();
        if (!mine) continue;
        if (usedOfDay(run, key, head, day) >= 1) continue;
        if (first) *first = 1;
        if (blockDay) *blockDay = day;
        return codeOf(key, day, 1);
    }
    throw db::DbError(db::DbError::Other, QStringLiteral("单据编号计数器丢失"));
}

// The numbers this program took ahead, per key; for one database and one day.
struct Block {
    int generation = -1;
    QString day;                    // yyyyMMdd, the server's day of the block
    QDate taken;                    // the desk's day when it was taken
    QList<qint64> free;             // ascending
};
QHash<QString, Block>& blocks()
{
    static QHash<QString, Block> all;
    return all;
}
Block* liveBlock(const QString& key)
{
    auto it = blocks().find(key);
    if (it == blocks().end()) return nullptr;
    // A block of another database or of a day gone by is let go (its numbers stay unused).
    if (it->generation != db::generation() || it->taken != QDate::currentDate()) {
        blocks().erase(it);
        return nullptr;
    }
    return &*it;
}
QSet<QString>& dropped()
{
    static QSet<QString> all;
    return all;
}

} // namespace

void reserveDocCodes(const QString& instr, const QString& head)
{
    const QString key = instr.trimmed();
    const int count = db::settings().numberBlock;
    if (db::engine() != db::Engine::PostgreSQL || db::inTransaction() || key.isEmpty() || count <= 1) return;
    if (const Block* b = liveBlock(key); b && !b->free.isEmpty()) return;
    Block b{.generation = db::generation(), .taken = QDate::currentDate()};
    qint64 first = 0;
    {
        db::Transaction t;
        drawCode(runShared, key, head, count, &first, &b.day);
        t.commit();
    }
    for (int i = 0; i < count; ++i) b.free << first + i;
    blocks().insert(key, b);
}

QString takeDocCode(const QString& instr, const QString& head)
{
    const QString key = instr.trimmed();
    Block* b = liveBlock(key);
    if (!b || b->free.isEmpty()) return Get_Code(key, head);
    const qint64 no = b->free.takeFirst();
    const QString day = b->day;
    const QString code = codeOf(key, day, no);
    // Not written: the next document of this desk takes it, unless it proved to be in use.
    db::onRollback([key, day, no, code, generation = b->generation] {
        if (dropped().remove(code)) return;
        Block* back = liveBlock(key);
        if (!back || back->day != day || back->generation != generation) return;
        back->free.insert(std::lower_bound(back->free.begin(), back->free.end(), no), no);
    });
    return code;
}

// A number found in use: the rest of the desk's block goes too, so that the next document draws
// again and the server passes over every number already held at once.
void dropDocCode(const QString& instr, const QString& number)
{
    dropped().insert(number.trimmed());
    blocks().remove(instr.trimmed());
}

QString numberHeld()
{
    return QStringLiteral("流水号重复: 这个单号已经是另一张单据的单号,本次没有保存。单据编号已越过已被占用的单号,请再保存一次！");
}

QString NextCode(const QString& code)
{
    if (code.isEmpty()) return {};
    QString series, digits;
    splitCode(code, &series, &digits);
    if (digits.isEmpty()) return code + '1';
    // Decimal increment of the digit text: width kept unless every digit carries.
    int i = digits.size() - 1;
    while (i >= 0 && digits.at(i) == '9') digits[i--] = '0';
    if (i >= 0) digits[i] = QChar(digits.at(i).unicode() + 1);
    else digits.prepend('1');
    return series + digits;
}

QString LastCode(const QStringList& codes, const QString& series)
{
    struct Group {
        int count = 0;
        int width = 0;
        QString best;
        QString bestDigits;
    };
    QMap<QString, Group> groups;
    for (const QString& raw : codes) {
        const QString c = raw.trimmed();
        if (c.isEmpty()) continue;
        QString s, d;
        splitCode(c, &s, &d);
        if (!series.isNull() && s.compare(series, Qt::CaseInsensitive) != 0) continue;
        if (d.isEmpty()) continue;   // "Admin" starts no series
        Group& g = groups[s.toLower() + '\x1f' + QString::number(d.size())];
        ++g.count;
        g.width = d.size();
        if (g.best.isEmpty() || d > g.bestDigits) {
            g.best = c;
            g.bestDigits = d;
        }
    }
    const Group* win = nullptr;
    for (const Group& g : groups)
        if (!win || g.count > win->count || (g.count == win->count && g.width > win->width)) win = &g;
    return win ? win->best : QString();
}

bool isKnownTable(const QString& table) { return schemaColumns().contains(table.trimmed().toLower()); }

bool isKnownColumn(const QString& table, const QString& column)
{
    auto it = schemaColumns().constFind(table.trimmed().toLower());
    return it != schemaColumns().constEnd() && it->contains(column.trimmed().toLower());
}

QStringList columnCodes(const QString& table, const QString& column, const Filter& filter)
{
    if (!isKnownColumn(table, column))
        throw db::DbError(db::DbError::Other, QStringLiteral("未知的表或字段: ") + table + '.' + column);
    QStringList out;
    db::Rows q = db::exec("SELECT " + column.trimmed() + " FROM " + table.trimmed() + " WHERE 1=1" + filter.sql,
                           filter.params);
    while (q.next()) out << q.value(0).toString().trimmed();
    return out;
}

QString nextFreeCode(const QStringList& existing, const QString& from)
{
    QSet<QString> taken;
    for (const QString& c : existing) taken.insert(c.toLower());
    QString c = NextCode(from);
    while (taken.contains(c.toLower())) c = NextCode(c);
    return c;
}

QString Get_Code(const QString& instr, const QString& head)
{
    db::Transaction t;
    const QString number = drawCode(runShared, instr, head);
    t.commit();
    return number;
}

QString Get_Code(QSqlDatabase connection, const QString& instr, const QString& head)
{
    auto run = [&connection](const QString& sql, const db::Params& params) {
        QSqlQuery q(connection);
        q.setForwardOnly(true);
        bool ok = q.prepare(sql);
        for (auto it = params.begin(); ok && it != params.end(); ++it) q.bindValue(':' + it.key(), it.value());
        if (!ok || !q.exec()) throw db::DbError(db::DbError::Other, q.lastError().text(), q.lastError().nativeErrorCode());
        return db::Rows(std::move(q));
    };
    if (!connection.transaction())
        throw db::DbError(db::DbError::Other, connection.lastError().text(), connection.lastError().nativeErrorCode());
    try {
        const QString number = drawCode(run, instr, head);
        if (!connection.commit())
            throw db::DbError(db::DbError::Other, connection.lastError().text(), connection.lastError().nativeErrorCode());
        return number;
    } catch (...) {
        connection.rollback();
        throw;
    }
}

int p_AutoNewId(const QString& tablename, const QString& fieldname, QString& oldId, const Filter& qFactor)
{
    if (!isKnownColumn(tablename, fieldname)) return 0;
    const QStringList codes = columnCodes(tablename, fieldname, qFactor);
    const QString last = oldId.trimmed();
    if (last.isEmpty()) {
        oldId = nextFreeCode(codes, QStringLiteral("000"));
        return 1;
    }
    // Never below a greater code of the same series and width that the table holds already.
    QString series, digits;
    splitCode(last, &series, &digits);
    QStringList sameWidth{last};
    for (const QString& c : codes) {
        QString s, d;
        splitCode(c, &s, &d);
        if (d.size() == digits.size() && s.compare(series, Qt::CaseInsensitive) == 0) sameWidth << c;
    }
    oldId = nextFreeCode(codes, LastCode(sameWidth, series));
    return 1;
}

int p_GetSerialNumber(const QString& instr, const QString& shopid, QString& outstr, int num)
{
    const QString prefix = instr.trimmed(), shop = shopid.trimmed();
    if (prefix.isEmpty() || num < 1 || prefix.size() + shop.size() + num > 15) return -1;
    qint64 no = 0;
    if (db::engine() == db::Engine::PostgreSQL) {
        const QVariant v = db::scalar("SELECT qr_serial_draw(:p, :s, :n)", {{"p", prefix}, {"s", shop}, {"n", num}});
        if (v.isNull()) return -2;
        no = v.toLongLong();
        if (no < 1) return -1;
    } else {
        db::Transaction t;
        const db::Params k{{"p", prefix}, {"s", shop}};
        db::exec("INSERT INTO Sys_SerialNo(instr, shopid, curno) VALUES(:p, :s, 0) ON CONFLICT (instr, shopid) DO NOTHING", k);
        no = db::scalar("SELECT curno FROM Sys_SerialNo WHERE instr = :p AND shopid = :s", k).toLongLong() + 1;
        if (QString::number(no).size() > num) return -2;
        db::exec("UPDATE Sys_SerialNo SET curno = :n WHERE instr = :p AND shopid = :s", {{"n", no}, {"p", prefix}, {"s", shop}});
        t.commit();
    }
    outstr = prefix + shop + QString("%1").arg(no, num, 10, QChar('0'));
    return 1;
}

int P_GetKeyId(const QString& tablename, const QString& fieldname)
{
    if (!isKnownColumn(tablename, fieldname)) return -1;
    const QString table = tablename.trimmed().toLower(), field = fieldname.trimmed().toLower();
    if (db::engine() == db::Engine::PostgreSQL)
        return db::scalar("SELECT qr_key_draw(:t, :f)", {{"t", table}, {"f", field}}).toInt();
    db::Transaction t;
    const db::Params k{{"t", table}, {"f", field}};
    db::exec("INSERT INTO Sys_KeyId(tablename, fieldname, keyid) VALUES(:t, :f, 0) ON CONFLICT (tablename, fieldname) DO NOTHING", k);
    qint64 key = db::scalar("SELECT keyid FROM Sys_KeyId WHERE tablename = :t AND fieldname = :f", k).toLongLong();
    if (key < 0 || key >= INT_MAX)
        throw db::DbError(db::DbError::Other,
                          QStringLiteral("自动编号 %1.%2 的计数器 %3 超出了范围(0至2147483646),不能再发新编号: "
                                         "请系统管理员核对这个计数器！").arg(table, field).arg(key));
    // Keys typed in by hand or written before the counter are passed over in one read.
    db::Rows q = db::exec("SELECT DISTINCT CAST(" + field + " AS INTEGER) FROM " + table + " WHERE " + field
                              + " GLOB '[1-9]*' AND " + field + " NOT GLOB '*[^0-9]*' AND length(" + field
                              + ") <= 18 AND CAST(" + field + " AS INTEGER) > :k ORDER BY 1",
                          {{"k", key}});
    while (q.next()) {
        const qint64 v = q.value(0).toLongLong();
        if (v > key + 1) break;
        key = v;
    }
    q.finish();
    ++key;
    if (key >= INT_MAX)
        throw db::DbError(db::DbError::Other, QStringLiteral("自动编号 %1.%2 已经用到 2147483647,不能再发新编号: "
                                                             "请系统管理员核对！").arg(table, field));
    db::exec("UPDATE Sys_KeyId SET keyid = :n WHERE tablename = :t AND fieldname = :f", {{"n", key}, {"t", table}, {"f", field}});
    t.commit();
    return int(key);
}

} // namespace proc
