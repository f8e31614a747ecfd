#pragma once
#include "core/Session.h"
#include <QString>

// Who may log in, and the password checks of the login and the lock, without a screen.
namespace shell {

struct LoginLookUp {
    enum Result { Found, Unknown, Failed } result = Failed;   // Failed: the database did not answer
    TCurrUser user;                                            // Found: the operator, no hash yet
};

// The operator of that code who may log in here: enabled and not a cash desk's own account.
LoginLookUp findLoginOperator(const QString& code);

// The typed password against the operator's stored password; true puts the stored hash into
// user. A try the server refuses for now leaves its words in refusal.
bool logInWith(TCurrUser& user, const QString& typed, QString* refusal = nullptr);

// The typed password against a stored hash.
bool passwordMatches(const QString& storedHash, const QString& typed);

}
