#pragma once
#include <QString>

// An operator's password checked and changed. On PostgreSQL a desk's database user may not read
// or write Emp_Pwd: it reads the hash's salt and has the server compare a hash made with it, and
// a change swaps the hash only while the old one is still stored (functions the owner defines).
namespace proc {

// The stored hash when typed is the operator's password, else empty.
QString matchingPasswordHash(const QString& empCode, const QString& typed);

// Replaces the operator's password when oldPassword is it: the new stored hash, else empty and
// nothing written. Throws db::DbError when the database fails.
QString changeOperatorPassword(const QString& empCode, const QString& oldPassword, const QString& newPassword);

}
