#pragma once
#include <QString>

// "修改口令" without a screen: an operator replaces the own password.
namespace admin {

struct PasswordChange {
    bool changed = false;   // false: the old password did not match, nothing was written
    QString storedHash;     // changed: what the operator's row holds now
};

// Checks the old password against the stored one and stores the new one hashed. Throws
// db::DbError when the database fails.
PasswordChange changePassword(const QString& empCode, const QString& oldPassword, const QString& newPassword);

}
