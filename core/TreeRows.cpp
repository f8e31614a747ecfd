#include "core/TreeRows.h"
#include "platform/db/Db.h"
#include <QSet>

namespace treerows {

using sqlident::checked;

QString key(const QString& code) { return code.trimmed().toLower(); }

namespace {

// "parent = :tree_parent", or for the top level an empty or NULL parent.
QString parentCondition(const QString& parentCol, const QString& parentCode, db::Params& params)
{
    if (parentCode.trimmed().isEmpty())
        return "(" + parentCol + "='' or " + parentCol + " is null)";
    params.insert("tree_parent", parentCode.trimmed());
    return parentCol + "=:tree_parent";
}


int maxLevelRec(const QString& code, const QString& codeCol, const QString& parentCol, const QString& table,
                int level, QSet<QString>& path)
{
    db::Params params;
    const QString sql = "select " + checked(codeCol) + " from " + checked(table) + " where "
                        + parentCondition(checked(parentCol), code, params);
    QStringList children;
    db::Rows q = db::exec(sql, params);
    while (q.next()) {
        const QString c = db::text(q.value(0));
        if (!path.contains(key(c))) children << c;
    }
    if (children.isEmpty()) return level;
    int deepest = level + 1;
    for (const QString& c : children) {
        path.insert(key(c));
        deepest = std::max(deepest, maxLevelRec(c, codeCol, parentCol, table, level + 1, path));
        path.remove(key(c));
    }
    return deepest;
}

} // namespace

// The children of parentCode, one query.
QList<Row> children(const QString& table, const QString& codeCol, const QString& nameCol,
                     const QString& parentCol, const QString& parentCode, const QString& order,
                     const SqlFragment& extra)
{
    db::Params params = extra.params;
    const QString sql = "select " + checked(codeCol) + "," + checked(nameCol) + " from " + checked(table)
                        + " where " + parentCondition(checked(parentCol), parentCode, params) + extra.andClause()
                        + " order by " + checked(order);
    QList<Row> rows;
    db::Rows q = db::exec(sql, params);
    while (q.next()) rows.append({db::text(q.value(0)), db::text(q.value(1)), {}, true});
    return rows;
}

QList<Row> all(const QString& table, const QString& codeCol, const QString& nameCol)
{
    const QString sql = "select " + checked(codeCol) + "," + checked(nameCol) + " from " + checked(table)
                        + " order by " + checked(codeCol);
    QList<Row> rows;
    db::Rows q = db::exec(sql);
    while (q.next()) rows.append({db::text(q.value(0)), db::text(q.value(1)), {}, true});
    return rows;
}

// The whole table in one query, grouped by parent code (caseless; NULL counts as empty).
// pass tells whether the row meets the extra filter.
QHash<QString, QList<Row>> wholeTable(const QString& table, const QString& codeCol, const QString& nameCol,
                                      const QString& parentCol, const QString& order, const SqlFragment& extra)
{
    const QString sql = "select " + checked(codeCol) + "," + checked(nameCol) + "," + checked(parentCol)
                        + ", case when (" + extra.condition() + ") then 1 else 0 end from " + checked(table)
                        + " order by " + checked(order);
    QHash<QString, QList<Row>> byParent;
    db::Rows q = db::exec(sql, extra.params);
    while (q.next()) {
        Row r{db::text(q.value(0)), db::text(q.value(1)), db::text(q.value(2)), q.value(3).toInt() == 1};
        byParent[key(r.parent)].append(r);
    }
    return byParent;
}

} // namespace treerows

using treerows::key;
using treerows::Row;

int GetMaxLevel(const QString& code, const QString& codeCol, const QString& parentCol, const QString& table,
                int level)
{
    QSet<QString> path{key(code)};
    return treerows::maxLevelRec(code, codeCol, parentCol, table, level, path);
}

bool GetLbCodes(QStringList& codes, const QString& startCode, const QString& codeCol, const QString& nameCol,
                const QString& parentCol, const QString& table, const SqlFragment& exclusion)
{
    Q_UNUSED(nameCol);
    codes << startCode.trimmed();
    const auto byParent = treerows::wholeTable(table, codeCol, codeCol, parentCol, codeCol, exclusion);
    for (const Row& a : byParent.value(key(startCode))) {
        if (!a.pass) continue;
        codes << a.code;
        for (const Row& b : byParent.value(key(a.code))) {
            codes << b.code;
            for (const Row& c : byParent.value(key(b.code))) codes << c.code;
        }
    }
    return true;
}

