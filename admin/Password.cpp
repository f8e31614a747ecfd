#include "admin/Password.h"
#include "platform/db/Db.h"
#include "platform/db/Password.h"

namespace admin {

PasswordChange changePassword(const QString& empCode, const QString& oldPassword, const QString& newPassword)
{
    PasswordChange out;
    const QString stored =
        db::text(db::scalar("select Emp_Pwd From Dict_Employee where Emp_code=:c ", {{"c", empCode}}));
    if (!pwd::verify(stored, oldPassword)) return out;
    out.storedHash = pwd::hash(newPassword);
    db::execute("update Dict_Employee set Emp_Pwd=:p where Emp_code=:c ", {{"p", out.storedHash}, {"c", empCode}});
    out.changed = true;
    return out;
}

}
