#include "families/goodsdoc/DocType.h"

namespace goodsdoc {

namespace {

// The lock's count on the day, for the key the header names (column) or a bound :key.
QString lockCount(const Lock& lock, const QString& key)
{
    switch (lock.kind) {
    case LockKind::MonthLock:
        return "(SELECT COUNT(*) FROM Mat_jzmt WHERE EndDate >= :day AND StoreNo = " + key + ")";
    case LockKind::SiteDayFreeze:
        return "(SELECT COUNT(*) FROM basecounter_jzday WHERE flag = '1' AND counterno = " + key
            + " AND orderdate = :day)";
    case LockKind::None:
        break;
    }
    return QStringLiteral("0");
}

// What a save writes of a table: the insert's columns and values (the number first), the
// update's assignments.
struct Written {
    QString columns, values, sets;
};
Written written(const QList<Column>& table)
{
    QStringList cols{QStringLiteral("lsh")}, vals{QStringLiteral(":lsh")}, sets;
    for (const Column& c : table) {
        const QString value = c.sql.isEmpty() ? ':' + c.param : c.sql;
        cols << c.name;
        vals << value;
        if (!c.insertOnly) sets << c.name + " = " + value;
    }
    return Written{.columns = cols.join(", "), .values = vals.join(", "), .sets = sets.join(", ")};
}

} // namespace

QList<Column> columns(std::initializer_list<std::pair<const char*, const char*>> pairs)
{
    QList<Column> out;
    for (const auto& [c, p] : pairs) out << Column{.name = c, .param = p};
    return out;
}

Statements statementsOf(const QString& headTable, const QString& lineTable, const QString& mark,
                        const QList<Column>& head, const QList<Column>& lines, const QStringList& headRead,
                        const QStringList& flagColumns, const Lock& lock, const QString& storeColumn)
{
    // Table and column names come from the members' descriptors only.
    const QString ofKind = mark.isEmpty() ? QString() : " AND mark = '" + mark + "'";
    const QString byNumber = " WHERE lsh = :lsh" + ofKind;
    Statements s;
    const Written h = written(head), l = written(lines);
    s.headInsert = "INSERT INTO " + headTable + "(" + h.columns + ") VALUES (" + h.values + ")";
    s.headUpdate = "UPDATE " + headTable + " SET " + h.sets + byNumber + " AND flag = '0'";
    s.lineInsert = "INSERT INTO " + lineTable + "(" + l.columns + ") VALUES (" + l.values + ")";
    s.lineUpdate = "UPDATE " + lineTable + " SET " + l.sets + " WHERE ord = :ord";

    QStringList audited, released;
    for (const QString& f : flagColumns) {
        audited << f + " = '1'";
        released << f + " = '0'";
    }
    const QString read = headRead.join(", ");
    const QString store = storeColumn.isEmpty() ? QStringLiteral("''") : headTable + "." + storeColumn;
    s.claim = "UPDATE " + headTable + " SET " + audited.join(", ")
        + ", orderdate = :od, checkman = :cm, checkman_na = :cmna, checkdate = :cd" + byNumber
        + " AND flag = '0' RETURNING " + read + ", " + store + ", "
        + lockCount(lock, headTable + "." + lock.column);
    s.release = "UPDATE " + headTable + " SET " + released.join(", ")
        + ", checkman = '', checkman_na = '', checkdate = NULL" + byNumber + " AND flag = '1'";
    s.state = "SELECT flag FROM " + headTable + byNumber;
    s.readHead = "SELECT " + read + " FROM " + headTable + byNumber;
    s.lockCheck = "SELECT " + lockCount(lock, QStringLiteral(":key"));
    s.deleteLines = "DELETE FROM " + lineTable + " WHERE lsh = :lsh";
    s.deleteHead = "DELETE FROM " + headTable + byNumber + " AND flag = '0'";
    s.deleteLine = "DELETE FROM " + lineTable + " WHERE ord = :ord AND lsh = :lsh";
    s.loadLines = "SELECT * FROM " + lineTable + " WHERE lsh = :lsh ORDER BY ord";
    return s;
}

bool locked(const Desk& d, const Statements& s, const QString& key, const QDate& day)
{
    QSqlQuery q = d.exec(s.lockCheck, {{"key", key}, {"day", db::dateText(day)}});
    return q.next() && q.value(0).toInt() > 0;
}

QString lockRefusal(LockKind kind, bool unAudit)
{
    if (kind == LockKind::SiteDayFreeze)
        return unAudit ? QStringLiteral("该柜台-日期 已经日结转, 不能再消费反审核")
                       : QStringLiteral("该柜台-日期 已经日结转, 不能再消费审核");
    return QStringLiteral("该时间段仓库已经结转,需反结转！");
}

}
