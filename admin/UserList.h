#pragma once
#include "platform/db/Db.h"

// The lists of the operator and employee chooser ("操作员选择" / "员工选择") without a screen.
namespace admin {

struct UserFilter {
    bool employees = false;         // BaseEmployee; otherwise the operator accounts
    bool departedToo = false;       // employees: also those out of service
    QString code, name, jobNumber;  // parts of the code, the name and (employees) the job number
    bool byDepartment = false;
    QString department;             // byDepartment: only this department
};

// Operators: every account, disabled ones and cashiers included. By code.
db::Stmt userListStatement(const UserFilter& f);

}
