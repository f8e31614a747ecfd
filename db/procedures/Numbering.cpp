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

// One number for the key, or a block of count from first. Numbers are key(2) + yyMMdd + 5 digits; the counter restarts only
// when the server's day is later than the day of its last number, so a clock set back never
// repeats a number. One statement advances the locked row; the row is made on first use. The
// counter never passes its five digits (the server refuses it): a day's numbers used up, the
// next day's follow.
QString drawCode(const Runner& run, const QString& instr, int count = 1, qint64* first = nullptr,
                 QString* blockDay = nullptr)
{
    const QString key = instr.trimmed();
    if (key.isEmpty()) throw db::DbError(db::DbError::Other, QStringLiteral("单据类别为空"));
    static const QString today = QStringLiteral("replace(substr(CAST(getdate() AS TEXT), 1, 10), '-', '')");
    static const QString later = "(curday = '' OR " + today + " > curday)";
    static const QString advance = "UPDATE Sys_CodeNo SET curno = CASE WHEN " + later + " THEN :n ELSE curno + :n END, "
                                   "curday = CASE WHEN " + later + " THEN " + today + " ELSE curday END "
                                   "WHERE instr = :k AND (" + later + " OR curno <= 99999 - :n) RETURNING curday, curno";
    const QString row = counterKey(key);
    const db::Params k{{"k", row}, {"n", count}};
    for (int attempt = 0; attempt < 8; ++attempt) {
        db::Rows q = run(advance, k);
        if (q.next()) {
            const QString day = q.value(0).toString().trimmed();
            const qint64 no = q.value(1).toLongLong() - count + 1;
            q.finish();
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

void reserveDocCodes(const QString& instr)
{
    const QString key = instr.trimmed();
    const int count = db::settings().numberBlock;
    if (db::engine() != db::Engine::PostgreSQL || db::inTransaction() || key.isEmpty() || count <= 1) return;
    if (const Block* b = liveBlock(key); b && !b->free.isEmpty()) return;
    Block b{.generation = db::generation(), .taken = QDate::currentDate()};
    qint64 first = 0;
    {
        db::Transaction t;
        drawCode(runShared, key, count, &first, &b.day);
        t.commit();
    }
    for (int i = 0; i < count; ++i) b.free << first + i;
    blocks().insert(key, b);
}

QString takeDocCode(const QString& instr)
{
    const QString key = instr.trimmed();
    Block* b = liveBlock(key);
    if (!b || b->free.isEmpty()) return Get_Code(key);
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

void dropDocCode(const QString&, const QString& number) { dropped().insert(number.trimmed()); }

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

QString Get_Code(const QString& instr)
{
    db::Transaction t;
    const QString number = drawCode(runShared, instr);
    t.commit();
    return number;
}

QString Get_Code(QSqlDatabase connection, const QString& instr)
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
        const QString number = drawCode(run, instr);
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
    db::Transaction t;
    const db::Params k{{"p", prefix}, {"s", shop}};
    db::exec("INSERT INTO Sys_SerialNo(instr, shopid, curno) VALUES(:p, :s, 0) ON CONFLICT (instr, shopid) DO NOTHING", k);
    const qint64 no = db::scalar("SELECT curno FROM Sys_SerialNo WHERE instr = :p AND shopid = :s" + db::dialect::forUpdate(), k)
                          .toLongLong() + 1;
    const QString serial = QString("%1").arg(no, num, 10, QChar('0'));
    if (serial.size() > num) return -2;
    db::exec("UPDATE Sys_SerialNo SET curno = :n WHERE instr = :p AND shopid = :s", {{"n", no}, {"p", prefix}, {"s", shop}});
    t.commit();
    outstr = prefix + shop + serial;
    return 1;
}

int P_GetKeyId(const QString& tablename, const QString& fieldname)
{
    if (!isKnownColumn(tablename, fieldname)) return -1;
    const QString table = tablename.trimmed(), field = fieldname.trimmed();
    db::Transaction t;
    const db::Params k{{"t", table.toLower()}, {"f", field.toLower()}};
    db::exec("INSERT INTO Sys_KeyId(tablename, fieldname, keyid) VALUES(:t, :f, 0) ON CONFLICT (tablename, fieldname) DO NOTHING", k);
    qint64 key = db::scalar("SELECT keyid FROM Sys_KeyId WHERE tablename = :t AND fieldname = :f" + db::dialect::forUpdate(), k)
                     .toLongLong();
    // Keys typed in by hand or written before the counter existed are skipped.
    do {
        ++key;
    } while (key < INT_MAX && db::exists("SELECT 1 FROM " + table + " WHERE " + field + " = :v", {{"v", QString::number(key)}}));
    if (key >= INT_MAX) return -1;
    db::exec("UPDATE Sys_KeyId SET keyid = :n WHERE tablename = :t AND fieldname = :f", {{"n", key}, {"t", table.toLower()}, {"f", field.toLower()}});
    t.commit();
    return int(key);
}

} // namespace proc
