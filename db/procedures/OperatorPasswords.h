#pragma once
#include <QString>

// Operator and card passwords checked and changed. On PostgreSQL no desk's user may read a
// stored hash: the server hands out the salt with a one-time challenge, the desk answers with a
// keyed hash of the key its password derives, and the server counts the tries, logs the wrong
// ones and refuses more for a while (operators) or until the card's password is set anew
// (cards). Embedded, the program compares itself and keeps its own count (core::guesses).
namespace proc {

struct PasswordTry {
    enum Outcome { Right, Wrong, Refused } outcome = Wrong;
    QString storedHash;    // Right: the operator's hash as the desk derived it (the new one after a change)
    int failures = 0;      // on a server: its count of tries not proven, this one included when Wrong
    int waitSeconds = 0;   // Refused: how long until the next try; -1: a card locked until its password is set anew
};

// The typed password of an operator; formName names the window in the server's log.
PasswordTry tryOperatorPassword(const QString& empCode, const QString& typed, const QString& formName);

// Replaces the operator's password when oldPassword is it; nothing written otherwise. Throws
// db::DbError when the database fails.
PasswordTry changeOperatorPassword(const QString& empCode, const QString& oldPassword, const QString& newPassword,
                                   const QString& formName);

// The typed password of a card that has one.
PasswordTry tryCardPassword(const QString& cardId, const QString& typed, const QString& formName);

// The stored hash when typed is the operator's password, else empty.
QString matchingPasswordHash(const QString& empCode, const QString& typed);

}
