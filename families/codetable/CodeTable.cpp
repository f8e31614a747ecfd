#include "families/codetable/CodeTable.h"
#include "core/Codes.h"
#include "core/OperLog.h"
#include "core/SqlFragment.h"

namespace codetable {

QString dbErrorText(const db::DbError& e, const QString& codeTaken)
{
    switch (e.kind()) {
    case db::DbError::ForeignKey: return QStringLiteral("  有相关记录存在，不能更改!  ");
    case db::DbError::Unique: return codeTaken;
    case db::DbError::RowGone: return e.message();
    default: return QStringLiteral("  数据存贮错误!  ");
    }
}

QList<FieldDesc> levelFields()
{
    return {{.label = "等级编号：", .column = "lev"},
            {.label = "等级名称：", .column = "levName"},
            {.label = "备    注：", .column = "Remark"}};
}

CodeTableDesc paramTable(const ParamTableDesc& p)
{
    return {.caption = p.caption,
            .table = p.table,
            .fields = {{.label = "编    号：", .column = "codeno"},
                       {.label = "名    称：", .column = "codename"},
                       {.label = "备    注：", .column = "remark"}},
            .orderBy = p.orderBy,
            .parentColumn = "parentid",
            .statusColumn = "status",
            .autoNewId = true,
            .nameTaken = p.uniqueName ? QStringLiteral("名称不能为重复,请输入唯一名称") : QString(),
            .inUse = p.inUse,
            .inUseMessage = "该编码正在使用中不能为删除",
            .ownErrorText = true,
            .rightsId = p.rightsId};
}

namespace {
// " and col = :s_col ..." for the member's scope columns, and their bound values into p.
QString scopeSql(const CodeTableDesc& d, db::Params* p = nullptr)
{
    QString sql;
    for (auto it = d.scope.begin(); it != d.scope.end(); ++it) {
        sql += " and " + it.key() + " = :s_" + it.key();
        if (p) p->insert("s_" + it.key(), it.value());
    }
    return sql;
}
}

CodeTable::CodeTable(CodeTableDesc desc) : m_desc(std::move(desc))
{
    for (auto it = m_desc.scope.begin(); it != m_desc.scope.end(); ++it) sqlident::checked(it.key());
    sqlident::checked(m_desc.table);
    for (const FieldDesc& f : m_desc.fields) sqlident::checked(f.column);
    if (!m_desc.orderBy.isEmpty()) sqlident::checked(m_desc.orderBy);
    if (!m_desc.parentColumn.isEmpty()) sqlident::checked(m_desc.parentColumn);
    if (!m_desc.statusColumn.isEmpty()) sqlident::checked(m_desc.statusColumn);
}

QString CodeTable::listSql() const
{
    QString sql = "select * from " + m_desc.table;
    if (!m_desc.scope.isEmpty()) sql += " where 1=1" + scopeSql(m_desc);
    if (!m_desc.orderBy.isEmpty()) sql += " order by " + m_desc.orderBy;
    return sql;
}

db::Params CodeTable::listParams() const
{
    db::Params p;
    scopeSql(m_desc, &p);
    return p;
}

QList<QSqlRecord> CodeTable::list() const { return db::records(listSql(), listParams()); }

std::optional<Refusal> CodeTable::checkSave(EditState state, QStringList& values) const
{
    for (QString& v : values) v = v.trimmed();
    while (values.size() < m_desc.fields.size()) values << QString();
    const QString code = values.value(0), name = values.value(1);
    if (code.isEmpty()) return Refusal{.message = m_desc.emptyCode, .field = 0};
    if (m_desc.maxCodeLength > 0 && code.size() > m_desc.maxCodeLength) return Refusal{.message = m_desc.codeTooLong, .field = 0};
    if (name.isEmpty()) return Refusal{.message = m_desc.emptyName, .field = 1};
    const QString codeCol = m_desc.codeColumn(), nameCol = m_desc.nameColumn();
    db::Params inScope{{"c", code}};
    const QString scope = scopeSql(m_desc, &inScope);
    if (state == EditState::Insert
        && db::exists("select 1 from " + m_desc.table + " where " + codeCol + " = :c" + scope, inScope))
        return Refusal{.message = m_desc.codeTaken, .field = 0};
    if (!m_desc.nameTaken.isEmpty()) {
        db::Params p{{"n", name}};
        QString sql = "select 1 from " + m_desc.table + " where " + nameCol + " = :n" + scopeSql(m_desc, &p);
        if (state == EditState::Edit) {
            sql += " and " + codeCol + " <> :c";
            p.insert("c", code);
        }
        if (db::exists(sql, p)) return Refusal{.message = m_desc.nameTaken, .field = 1};
    }
    return std::nullopt;
}

QList<db::Stmt> CodeTable::saveStatements(EditState state, const QStringList& values, const QString& status) const
{
    QList<db::Stmt> out;
    db::Params p;
    QStringList cols, marks, sets;
    for (int i = 0; i < m_desc.fields.size(); ++i) {
        const QString key = "f" + QString::number(i);
        p.insert(key, notNull(values.value(i).trimmed()));
        cols << m_desc.fields[i].column;
        marks << ":" + key;
        if (i > 0) sets << m_desc.fields[i].column + " = :" + key;
    }
    if (!m_desc.statusColumn.isEmpty()) {
        p.insert("status", status);
        cols << m_desc.statusColumn;
        marks << ":status";
        sets << m_desc.statusColumn + " = :status";
    }
    const QString scope = scopeSql(m_desc, &p);
    if (state == EditState::Insert) {
        for (auto it = m_desc.scope.begin(); it != m_desc.scope.end(); ++it) {
            cols << it.key();
            marks << ":s_" + it.key();
        }
        if (!m_desc.parentColumn.isEmpty()) {
            cols << m_desc.parentColumn;
            marks << "''";
        }
        out << db::Stmt{"insert into " + m_desc.table + "(" + cols.join(',') + ") values(" + marks.join(',') + ")", p};
    } else {
        out << operlog::record(QStringLiteral("修改"), m_desc.caption, values.value(0));
        out << db::affectingRow(
            {"update " + m_desc.table + " set " + sets.join(", ") + " where " + m_desc.codeColumn() + " = :f0" + scope, p});
    }
    return out;
}

void CodeTable::save(EditState state, const QStringList& values, const QString& status) const
{
    db::runInTransaction(saveStatements(state, values, status));
}

std::optional<Refusal> CodeTable::checkDelete(const QString& code, const QString& name) const
{
    const QString c = code.trimmed();
    for (const QString& r : m_desc.reservedCodes)
        if (c.compare(r, Qt::CaseInsensitive) == 0) return Refusal{.message = m_desc.reservedMessage, .caption = QStringLiteral("提示")};
    if (m_desc.inUse) {
        const QString table = inuse::usedIn(*m_desc.inUse, c, name);
        if (table.isEmpty()) return std::nullopt;
        if (!m_desc.inUseOtherMessage.isEmpty() && table.compare(m_desc.inUseOwnTable, Qt::CaseInsensitive) != 0)
            return Refusal{.message = m_desc.inUseOtherMessage.arg(table)};
        return Refusal{.message = m_desc.inUseMessage};
    }
    return std::nullopt;
}

QList<db::Stmt> CodeTable::deleteStatements(const QString& code) const
{
    db::Params p{{"c", code.trimmed()}};
    const QString scope = scopeSql(m_desc, &p);
    return {operlog::record(QStringLiteral("删除"), m_desc.caption, code),
            db::affectingRow({"delete from " + m_desc.table + " where " + m_desc.codeColumn() + " = :c" + scope, p})};
}

void CodeTable::remove(const QString& code) const { db::runInTransaction(deleteStatements(code)); }

QString CodeTable::errorMessage(const db::DbError& e) const
{
    return m_desc.ownErrorText ? e.message() : dbErrorText(e, m_desc.codeTaken);
}

QString CodeTable::proposeCode() const
{
    if (!m_desc.autoNewId) {
        proc::Filter f;
        f.sql = scopeSql(m_desc, &f.params);
        return ProposeNextCode(m_desc.table, m_desc.codeColumn(), {}, QStringLiteral("001"), f);
    }
    QString code;
    return AutoNewId(m_desc.table, m_desc.codeColumn(), code) ? code : QString();
}

}
