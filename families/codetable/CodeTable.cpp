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

CodeTable::CodeTable(CodeTableDesc desc) : m_desc(std::move(desc))
{
    sqlident::checked(m_desc.table);
    for (const FieldDesc& f : m_desc.fields) sqlident::checked(f.column);
    if (!m_desc.orderBy.isEmpty()) sqlident::checked(m_desc.orderBy);
    if (!m_desc.parentColumn.isEmpty()) sqlident::checked(m_desc.parentColumn);
    if (!m_desc.statusColumn.isEmpty()) sqlident::checked(m_desc.statusColumn);
}

QString CodeTable::listSql() const
{
    QString sql = "select * from " + m_desc.table;
    if (!m_desc.orderBy.isEmpty()) sql += " order by " + m_desc.orderBy;
    return sql;
}

QList<QSqlRecord> CodeTable::list() const { return db::records(listSql()); }

std::optional<Refusal> CodeTable::checkSave(EditState state, QStringList& values) const
{
    for (QString& v : values) v = v.trimmed();
    while (values.size() < m_desc.fields.size()) values << QString();
    const QString code = values.value(0), name = values.value(1);
    if (code.isEmpty()) return Refusal{.message = m_desc.emptyCode, .field = 0};
    if (m_desc.maxCodeLength > 0 && code.size() > m_desc.maxCodeLength) return Refusal{.message = m_desc.codeTooLong, .field = 0};
    if (name.isEmpty()) return Refusal{.message = m_desc.emptyName, .field = 1};
    const QString codeCol = m_desc.codeColumn(), nameCol = m_desc.nameColumn();
    if (state == EditState::Insert
        && db::exists("select 1 from " + m_desc.table + " where " + codeCol + " = :c", {{"c", code}}))
        return Refusal{.message = m_desc.codeTaken, .field = 0};
    if (!m_desc.nameTaken.isEmpty()) {
        QString sql = "select 1 from " + m_desc.table + " where " + nameCol + " = :n";
        db::Params p{{"n", name}};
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
    if (state == EditState::Insert) {
        if (!m_desc.parentColumn.isEmpty()) {
            cols << m_desc.parentColumn;
            marks << "''";
        }
        out << db::Stmt{"insert into " + m_desc.table + "(" + cols.join(',') + ") values(" + marks.join(',') + ")", p};
    } else {
        out << operlog::record(QStringLiteral("修改"), m_desc.caption, values.value(0));
        out << db::affectingRow(
            {"update " + m_desc.table + " set " + sets.join(", ") + " where " + m_desc.codeColumn() + " = :f0", p});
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
    return {operlog::record(QStringLiteral("删除"), m_desc.caption, code),
            db::affectingRow({"delete from " + m_desc.table + " where " + m_desc.codeColumn() + " = :c",
                              {{"c", code.trimmed()}}})};
}

void CodeTable::remove(const QString& code) const { db::runInTransaction(deleteStatements(code)); }

QString CodeTable::errorMessage(const db::DbError& e) const
{
    return m_desc.ownErrorText ? e.message() : dbErrorText(e, m_desc.codeTaken);
}

QString CodeTable::proposeCode() const
{
    if (!m_desc.autoNewId) return ProposeNextCode(m_desc.table, m_desc.codeColumn());
    QString code;
    return AutoNewId(m_desc.table, m_desc.codeColumn(), code) ? code : QString();
}

}
