/*
 * Builds the log search as a statement for the caller to run, but reads the list of operations
 * from the table itself.
 */
#include "admin/LogQuery.h"

namespace admin {

db::Stmt logStatement(const SqlFragment& where)
{
    // When man matches no employee, COALESCE falls back to the name kept in the log row.
    return {.sql = " select a.Emp_code,a.Emp_name,a.Formname,a.dt,a.Oper,a.lsh,a.orderdate,"
                   "COALESCE(b.Emp_name,a.man_na) Manname,a.mandt Mandate "
                   " from T_Operlog a left join dict_employee b on b.Emp_code = a.man "
                   " where " + where.condition() + " order by a.dt desc, a.ord desc ",
            .params = where.params};
}

QStringList logOperations()
{
    QStringList out;
    for (const QSqlRecord& r : db::records("select distinct Oper from T_Operlog where Oper is not null order by Oper"))
        out << db::text(r.value(0));
    return out;
}

}
