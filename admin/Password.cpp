/*
 * Leaves the comparison and the write to proc::changeOperatorPassword, reduces its outcome to
 * changed or not, and passes on the new hash only on success.
 */
#include "admin/Password.h"
#include "db/procedures/OperatorPasswords.h"

namespace admin {

PasswordChange changePassword(const QString& empCode, const QString& oldPassword, const QString& newPassword)
{
    PasswordChange out;
    const proc::PasswordTry t =
        proc::changeOperatorPassword(empCode, oldPassword, newPassword, QStringLiteral("修改口令"));
    out.changed = t.outcome == proc::PasswordTry::Right;
    if (out.changed) out.storedHash = t.storedHash;
    return out;
}

}
