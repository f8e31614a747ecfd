#include "admin/Password.h"
#include "db/procedures/OperatorPasswords.h"

namespace admin {

PasswordChange changePassword(const QString& empCode, const QString& oldPassword, const QString& newPassword)
{
    PasswordChange out;
    out.storedHash = proc::changeOperatorPassword(empCode, oldPassword, newPassword);
    out.changed = !out.storedHash.isEmpty();
    return out;
}

}
