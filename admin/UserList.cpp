/*
 * Builds the select for the operator and employee chooser, with typed text passed as parameters
 * and optional conditions appended before the ordering.
 */
#include "admin/UserList.h"
#include "platform/db/Like.h"

namespace admin {

db::Stmt userListStatement(const UserFilter& f)
{
    // The typed text's own %, _ and backslash are characters.
    const auto contains = [](const QString& t) { return "%" + db::likeLiteral(t.trimmed()) + "%"; };
    const QString e = db::likeEscape();
    db::Stmt s{.params = {{"code", contains(f.code)}, {"name", contains(f.name)}}};
    if (f.employees) {
        // COALESCE keeps rows whose name or job number is null: null like '%%' is not true, so
        // even an empty filter would lose them.
        s.sql = "select Emp_code,Emp_name,gh from BaseEmployee where Emp_code like :code" + e
                + " and COALESCE(Emp_name,'') like :name" + e + " and COALESCE(gh,'') like :gh" + e + " ";
        s.params.insert("gh", contains(f.jobNumber));
        if (!f.departedToo) s.sql += " and static='0' ";
    } else {
        s.sql = "select Emp_code,Emp_name from dict_employee where Emp_code like :code" + e
                + " and COALESCE(Emp_name,'') like :name" + e + " ";
    }
    if (f.byDepartment) {
        s.sql += " and Dept_no = :dept ";
        s.params.insert("dept", f.department);
    }
    s.sql += " order by Emp_code ";
    return s;
}

}
