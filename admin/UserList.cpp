#include "admin/UserList.h"

namespace admin {

db::Stmt userListStatement(const UserFilter& f)
{
    db::Stmt s{.params = {{"code", f.code.trimmed()}, {"name", f.name.trimmed()}}};
    if (f.employees) {
        s.sql = "select Emp_code,Emp_name,gh from BaseEmployee where Emp_code like '%' || :code || '%' "
                "and COALESCE(Emp_name,'') like '%' || :name || '%' and COALESCE(gh,'') like '%' || :gh || '%' ";
        s.params.insert("gh", f.jobNumber.trimmed());
        if (!f.departedToo) s.sql += " and static='0' ";
    } else {
        s.sql = "select Emp_code,Emp_name from dict_employee where Emp_code like '%' || :code || '%' "
                "and COALESCE(Emp_name,'') like '%' || :name || '%' ";
    }
    if (f.byDepartment) {
        s.sql += " and Dept_no = :dept ";
        s.params.insert("dept", f.department);
    }
    s.sql += " order by Emp_code ";
    return s;
}

}
