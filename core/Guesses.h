#pragma once
#include "db/procedures/OperatorPasswords.h"
#include <QString>
#include <functional>

// Passwords typed at a locked desk (the screen lock, the password change, the desk's lock):
// the first few failures cost nothing, then each further try waits twice as long as the one
// before, and every failure is written to the operation log. One count for the program, so
// moving from one of these windows to another starts nothing over; a right password does. On a
// server the server counts, logs and refuses as well, and the program takes up its count.
namespace core::guesses {

constexpr int kFreeFailures = 4;   // as many as the login allows

// Empty when a password may be checked now; else what to tell (the seconds still to wait).
QString waitBeforeTry();
// The typed password was wrong: counted and logged ("密码错误", the window's caption, the code).
void failed(const QString& formName, const QString& empCode);
void succeeded();

// One try of an operator's password at one of these windows: refused while the count says
// wait, else made by attempt (which asks the database) and counted.
struct Try {
    bool right = false;
    QString refusal;      // not tried: what to tell
    QString storedHash;   // right: from the attempt
};
Try tryPassword(const QString& formName, const QString& empCode, const std::function<proc::PasswordTry()>& attempt);

// The operator's password typed at formName; a change of it to newPassword.
Try tryOperator(const QString& formName, const QString& empCode, const QString& typed);
Try tryChange(const QString& formName, const QString& empCode, const QString& oldPassword, const QString& newPassword);

// The words of a refusal after that many failures with that many seconds still to wait.
QString waitText(int failures, int seconds);

// How long the next try waits after this many failures, in seconds.
int waitAfter(int failures);

// Tests: the clock in milliseconds, and a fresh count.
void setClock(std::function<qint64()> nowMs);
void reset();

}
