#include "families/goodsdoc/DocType.h"

namespace goodsdoc {

namespace {

// The lock's count on the day, for the keys the header names (columns) or a bound :key.
QString lockCount(const Lock& lock, const QStringList& keys, const QString& day)
{
    switch (lock.kind) {
    case LockKind::MonthLock:
        // On a server the count waits for a carry-over being written (a plain read would not).
        if (db::engine() == db::Engine::PostgreSQL)
            return "qr_month_closed(CAST(" + day + " AS date), CAST(ARRAY[" + keys.join(", ") + "] AS citext[]))";
        return "(SELECT COUNT(*) FROM Mat_jzmt WHERE EndDate >= " + day + " AND StoreNo IN (" + keys.join(", ")
            + "))";
    case LockKind::SiteDayFreeze:
        return "(SELECT COUNT(*) FROM basecounter_jzday WHERE flag = '1' AND counterno = " + keys.value(0)
            + " AND orderdate = " + day + ")";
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

Column once(const QString& column, const QString& sql) { return Column{.name = column, .sql = sql, .insertOnly = true}; }

QList<Column> madeColumns(const QStringList& states)
{
    QList<Column> out{{.name = "man", .param = "man", .insertOnly = true},
                      {.name = "man_na", .param = "manna", .insertOnly = true},
                      once("mandate", "getdate()"), once("isprint", "0"), once("flag", "'0'")};
    for (const QString& state : states) out << once(state, "'0'");
    return out;
}

Statements statementsOf(const StatementsOf& t)
{
    // Table and column names come from the members' descriptors only.
    const QString ofKind = t.mark.isEmpty() ? QString() : " AND mark = '" + t.mark + "'";
    const QString byNumber = " WHERE lsh = :lsh" + ofKind;
    Statements s;
    QList<Column> lines = t.lines;
    // A saved line's next audit records anew what it moves: what an earlier audit recorded goes
    // with the save, whichever kind of document it is.
    if (t.postsStock && proc::linesRecordMoved(t.lineTable)) lines << Column{.name = "cbmoney", .sql = "NULL"};
    const Written h = written(t.head), l = written(lines);
    // Every save stores the key of its attempt (unique): a lost answer is settled by asking for it.
    s.headInsert = "INSERT INTO " + t.headTable + "(" + h.columns + ", AttemptKey) VALUES (" + h.values + ", :once)";
    s.headUpdate = "UPDATE " + t.headTable + " SET " + h.sets + ", AttemptKey = :once" + byNumber + " AND flag = '0'";
    s.byAttempt = "SELECT 1 FROM " + t.headTable + " WHERE AttemptKey = :once";
    s.lineInsert = "INSERT INTO " + t.lineTable + "(" + l.columns + ") VALUES (" + l.values + ")";
    s.lineUpdate = "UPDATE " + t.lineTable + " SET " + l.sets + " WHERE ord = :ord";

    QStringList audited, released;
    for (const QString& f : t.flagColumns) {
        audited << f + " = '1'";
        released << f + " = '0'";
    }
    const QString read = t.headRead.join(", ");
    auto headColumn = [&](const QString& c) { return c.isEmpty() ? QStringLiteral("''") : t.headTable + "." + c; };
    QStringList keys{headColumn(t.lock.column)};
    for (const QString& c : t.lock.also) keys << headColumn(c);
    // The stored date: the claim's RETURNING sees the row as the claim leaves it.
    const QString storedDay = t.headTable + ".orderdate";
    const QString stores = headColumn(t.storeColumn) + ", " + headColumn(t.inStoreColumn) + ", ";
    // An auditor without a time audits at the server's clock, stamped by the claim itself and
    // handed back with it (last) rather than asked for beforehand.
    s.claim = "UPDATE " + t.headTable + " SET " + audited.join(", ")
        + (t.auditRedates ? ", orderdate = COALESCE(:od, date(getdate()))" : "")
        + ", checkman = :cm, checkman_na = :cmna, checkdate = COALESCE(:cd, getdate()), AttemptKey = :once" + byNumber
        + " AND flag = '0' RETURNING " + (t.claimReadsHead ? read + ", " : QString()) + stores
        + lockCount(t.lock, keys, t.auditRedates ? QStringLiteral("COALESCE(:day, date(getdate()))") : storedDay)
        + ", " + t.headTable + ".checkdate";
    s.release = "UPDATE " + t.headTable + " SET " + released.join(", ")
        + ", checkman = '', checkman_na = '', checkdate = NULL, AttemptKey = :once" + byNumber
        + " AND flag = '1' RETURNING " + (t.releaseReadsHead ? read + ", " : QString()) + stores
        + lockCount(t.lock, keys, storedDay);
    s.state = "SELECT flag FROM " + t.headTable + byNumber;
    s.readHead = "SELECT " + read + " FROM " + t.headTable + byNumber;
    s.headInsertRead = s.headInsert + " RETURNING " + read;
    s.deleteLines = "DELETE FROM " + t.lineTable + " WHERE lsh = :lsh";
    s.deleteHead = "DELETE FROM " + t.headTable + byNumber + " AND flag = '0'";
    s.deleteLine = "DELETE FROM " + t.lineTable + " WHERE ord = :ord AND lsh = :lsh";
    s.loadLines = "SELECT * FROM " + t.lineTable + " WHERE lsh = :lsh ORDER BY ord";
    s.claimReadsHead = t.claimReadsHead;
    s.releaseReadsHead = t.releaseReadsHead;
    return s;
}

QString lockRefusal(LockKind kind, bool unAudit)
{
    if (kind == LockKind::SiteDayFreeze)
        return unAudit ? QStringLiteral("该柜台-日期 已经日结转, 不能再消费反审核")
                       : QStringLiteral("该柜台-日期 已经日结转, 不能再消费审核");
    return QStringLiteral("该时间段仓库已经结转,需反结转！");
}

}
