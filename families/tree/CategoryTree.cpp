#include "families/tree/CategoryTree.h"
#include "core/Codes.h"
#include "core/OperLog.h"
#include "core/SqlFragment.h"
#include "families/tree/TreeHelpers.h"
#include <QSet>

namespace cattree {

using sqlident::checked;

namespace {

QString parentOf(const TreeDesc& d, const QString& code)
{
    return db::text(db::scalar("select " + checked(d.tree.parentCol) + " from " + checked(d.tree.table) + " where "
                                   + checked(d.tree.codeCol) + " = :c",
                               {{"c", code.trimmed()}}));
}

}

QString nameOf(const TreeDesc& d, const QString& code)
{
    if (code.trimmed().isEmpty()) return {};
    return db::text(db::scalar("select " + checked(d.tree.nameCol) + " from " + checked(d.tree.table) + " where "
                                   + checked(d.tree.codeCol) + " = :c",
                               {{"c", code.trimmed()}}));
}

bool exists(const TreeDesc& d, const QString& code)
{
    if (code.trimmed().isEmpty()) return false;
    return db::exists("select 1 from " + checked(d.tree.table) + " where " + checked(d.tree.codeCol) + " = :c",
                      {{"c", code.trimmed()}});
}

int levelOf(const TreeDesc& d, const QString& code)
{
    QSet<QString> seen;
    int level = 0;
    for (QString c = code.trimmed(); !c.isEmpty() && !seen.contains(c.toLower()) && exists(d, c);
         c = parentOf(d, c)) {
        seen.insert(c.toLower());
        ++level;
    }
    return level;
}

int heightOf(const TreeDesc& d, const QString& code)
{
    return GetMaxLevel(code.trimmed(), d.tree.codeCol, d.tree.parentCol, d.tree.table, 1);
}

bool isInSubtree(const TreeDesc& d, const QString& node, const QString& ancestor)
{
    QSet<QString> seen;
    const QString a = ancestor.trimmed();
    for (QString c = node.trimmed(); !c.isEmpty() && !seen.contains(c.toLower()); c = parentOf(d, c)) {
        if (c.compare(a, Qt::CaseInsensitive) == 0) return true;
        seen.insert(c.toLower());
    }
    return false;
}

std::optional<Refusal> parentRefusal(const TreeDesc& d, EditState state, const QString& code, const QString& parent)
{
    const QString p = parent.trimmed();
    if (p.isEmpty()) return std::nullopt;
    const bool editing = state == EditState::Edit && !code.trimmed().isEmpty();
    const QString box = QStringLiteral("提示框");
    if (editing && p.compare(code.trimmed(), Qt::CaseInsensitive) == 0) return Refusal{.message = d.selfParent, .caption = box, .field = ParentField};
    if (editing && isInSubtree(d, p, code))
        return Refusal{.message = QStringLiteral("所属上级不能是其子孙节点"), .caption = box, .field = ParentField};
    const int level = levelOf(d, p);
    if (level + 1 > d.maxLevel) return Refusal{.message = QStringLiteral("所属上级不能是最后一层节点"), .caption = box, .field = ParentField};
    if (editing && level + heightOf(d, code) > d.maxLevel)
        return Refusal{.message = QStringLiteral("超出限制的层数,请重新输入"), .caption = box, .field = ParentField};
    return std::nullopt;
}

std::optional<Refusal> checkSave(const TreeDesc& d, EditState state, Row& row)
{
    row.code = row.code.trimmed().toUpper();
    row.name = row.name.trimmed();
    row.remark = row.remark.trimmed();
    row.parent = row.parent.trimmed();
    const QString box = QStringLiteral("提示框");
    if (row.code.isEmpty()) return Refusal{.message = d.emptyCode, .caption = box, .field = CodeField};
    if (row.name.isEmpty()) return Refusal{.message = d.emptyName, .caption = box, .field = NameField};
    if (!row.parent.isEmpty() && !exists(d, row.parent)) return Refusal{.message = d.badParent, .caption = box, .field = ParentField};
    if (state == EditState::Insert && exists(d, row.code)) return Refusal{.message = d.codeTaken, .caption = box, .field = CodeField};
    // The tree's shape: a cycle or a level below maxLevel is never saved.
    return parentRefusal(d, state, row.code, row.parent);
}

void save(const TreeDesc& d, EditState state, const Row& row)
{
    const db::Params p{{"code", row.code}, {"name", row.name}, {"remark", row.remark}, {"parent", row.parent}};
    const QString t = checked(d.tree.table);
    if (state == EditState::Insert) {
        db::runInTransaction({{"insert into " + t + "(" + checked(d.tree.codeCol) + "," + checked(d.tree.nameCol)
                                   + ",Remark," + checked(d.tree.parentCol) + ") values(:code,:name,:remark,:parent)",
                               p}});
        return;
    }
    db::runInTransaction({operlog::record(QStringLiteral("修改"), d.caption, row.code),
                          db::affectingRow({"update " + t + " set " + checked(d.tree.nameCol) + "=:name, Remark=:remark, "
                                                + checked(d.tree.parentCol) + "=:parent where " + checked(d.tree.codeCol)
                                                + "=:code",
                                            p})});
}

QString saveError(const TreeDesc& d, const db::DbError& e)
{
    if (d.ownErrorText) return e.message();
    switch (e.kind()) {
    case db::DbError::ForeignKey: return QStringLiteral("  有相关记录存在，不能更改!  ");
    case db::DbError::Unique: return d.codeTaken;
    case db::DbError::RowGone: return e.message();
    default: return QStringLiteral("  数据存贮错误!  ");
    }
}

QString deleteError(const TreeDesc& d, const db::DbError& e)
{
    return d.ownErrorText ? e.message() : core::deleteErrorText(e);
}

std::optional<Refusal> checkDelete(const TreeDesc& d, const QString& code)
{
    const QString c = code.trimmed();
    if (db::exists("select 1 from " + checked(d.tree.table) + " where " + checked(d.tree.parentCol) + " = :c", {{"c", c}}))
        return Refusal{.message = d.hasChildren, .caption = QStringLiteral("警告")};
    if (d.inUse && !inuse::usedIn(*d.inUse, c).isEmpty())
        return Refusal{.message = d.inUseMessage, .caption = QStringLiteral("警告")};
    return std::nullopt;
}

void remove(const TreeDesc& d, const QString& code)
{
    db::runInTransaction({operlog::record(QStringLiteral("删除"), d.caption, code),
                          db::affectingRow({"delete from " + checked(d.tree.table) + " where " + checked(d.tree.codeCol)
                                                + " = :c",
                                            {{"c", code.trimmed()}}})});
}

bool moveTo(const TreeDesc& d, const QString& code, const QString& newParent)
{
    db::Transaction t;
    if (parentRefusal(d, EditState::Edit, code, newParent)) return false;
    db::runInTransaction({db::affectingRow({"update " + checked(d.tree.table) + " set " + checked(d.tree.parentCol)
                                                + " = :p where " + checked(d.tree.codeCol) + " = :c",
                                            {{"p", newParent.trimmed()}, {"c", code.trimmed()}}}),
                          operlog::record(QStringLiteral("修改"), d.caption, code)});
    t.commit();
    return true;
}

QString proposeCode(const TreeDesc& d)
{
    return ProposeNextCode(d.tree.table, d.tree.codeCol, {}, QStringLiteral("001"), {}, ProposeAfter::Greatest);
}

Row readRow(const TreeDesc& d, const QString& code)
{
    if (code.isEmpty()) return {};
    db::Rows q = db::exec("select " + checked(d.tree.codeCol) + "," + checked(d.tree.nameCol) + ",Remark,"
                               + checked(d.tree.parentCol) + " from " + checked(d.tree.table) + " where "
                               + checked(d.tree.codeCol) + " = :c",
                           {{"c", code}});
    if (!q.next()) return {};
    return Row{.code = db::text(q.value(0)), .name = db::text(q.value(1)), .remark = db::text(q.value(2)),
               .parent = db::text(q.value(3))};
}

QStringList heldCodes(const TreeTable& t, const QStringList& codes)
{
    QStringList held;
    if (codes.isEmpty()) return held;
    const SqlFragment in = SqlFragment::inList(checked(t.codeCol), codes);
    db::Rows q = db::exec("select " + checked(t.codeCol) + " from " + checked(t.table) + " where " + in.sql, in.params);
    while (q.next()) held << db::text(q.value(0));
    return held;
}

}
