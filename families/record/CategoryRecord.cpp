/*
 * Looks up categories and builds the list query for the records filed under one; table names pass
 * through sqlident::checked because SQL cannot bind an identifier as a parameter, while the codes
 * are bound.
 */
#include "families/record/CategoryRecord.h"
#include "core/SqlFragment.h"

namespace basedata::catrecord {

QString categoryName(const QString& categoryTable, const QString& lb)
{
    // A blank code gives an empty name without a query.
    if (lb.trimmed().isEmpty()) return {};
    return db::text(db::scalar("select Lbname from " + sqlident::checked(categoryTable) + " where Lb = :lb",
                               {{"lb", lb.trimmed()}}));
}

QList<QPair<QString, QString>> categories(const QString& categoryTable)
{
    QList<QPair<QString, QString>> out;
    for (const QSqlRecord& r : db::records("select Lb,Lbname from " + sqlident::checked(categoryTable) + " order by Lb"))
        out << qMakePair(db::text(r.value(0)), db::text(r.value(1)));
    return out;
}

db::Stmt listStatement(const QString& table, const QString& lb)
{
    return {.sql = "select * from " + sqlident::checked(table) + " where lb = :lb", .params = {{"lb", lb}}};
}

QString today() { return db::dateText(db::serverNow().date()); }

}
