#include "admin/LogQuery.h"
#include "core/SqlFragment.h"

namespace admin {

db::Stmt logStatement(const LogCriteria& c)
{
    SqlFragment where;
    auto add = [&](const QString& cond, const char* name, const QVariant& v) {
        where &= SqlFragment(cond, {{name, v}});
    };
    if (c.from.isValid()) add("date(a.dt) >= :from", "from", c.from);
    if (c.to.isValid()) add("date(a.dt) <= :to", "to", c.to);
    if (!c.operatorCode.trimmed().isEmpty()) add("a.Emp_code = :emp", "emp", c.operatorCode.trimmed());
    if (!c.number.trimmed().isEmpty()) add("a.lsh = :lsh", "lsh", c.number.trimmed());
    if (!c.formName.trimmed().isEmpty()) add("a.Formname = :form", "form", c.formName.trimmed());
    if (!c.oper.trimmed().isEmpty()) add("a.Oper = :oper", "oper", c.oper.trimmed());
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

QString operatorName(const QString& code)
{
    return db::text(db::scalar("select Emp_name from dict_employee where Emp_code=:c", {{"c", code}}));
}

}
