#pragma once
#include <QString>

// Operator and card passwords checked and changed. On PostgreSQL no desk's user may read a
// stored string: the server hands out the salt with a one-time challenge, the desk answers once
// with the key its password derives masked for that challenge, then asks the verdict; the server
// counts the tries per login role, logs the wrong ones and refuses more for a while (operators)
// or until the card's password is set anew (cards). Embedded, the program compares itself and keeps its own count (core::guesses).
namespace proc {

struct PasswordTry {
    enum Outcome { Right, Wrong, Refused } outcome = Wrong;
    QString storedHash;    // Right: embedded, the stored string; on a server only its salt part, which the desk may
                           // know (after a change a string of the desk's own that checks the new password)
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

// What a statement that sets a password or PIN to plain binds: on a server the new string masked
// with a key the server gave this session alone (a trigger there unmasks it), so that the
// statement's text opens nothing; embedded, the string itself.
QString storedForSet(const QString& plain);

// The stored hash when typed is the operator's password, else empty.
QString matchingPasswordHash(const QString& empCode, const QString& typed);

}
