#include "families/record/CategoryRecord.h"
#include "core/SqlFragment.h"

namespace basedata::catrecord {

QString categoryName(const QString& categoryTable, const QString& lb)
{
    if (lb.trimmed().isEmpty()) return {};
    return db::text(db::scalar("select Lbname from " + sqlident::checked(categoryTable) + " where Lb = :lb",
                               {{"lb", lb.trimmed()}}));
}

db::Stmt listStatement(const QString& table, const QString& lb)
{
    return {"select * from " + sqlident::checked(table) + " where lb = :lb", {{"lb", lb}}};
}

QString deleteError(const db::DbError& e)
{
    if (e.kind() == db::DbError::RowGone) return e.message();
    return e.kind() == db::DbError::ForeignKey ? QStringLiteral("  有相关记录存在，不能删除!  ")
                                               : QStringLiteral("删除时发生错误！");
}

}
