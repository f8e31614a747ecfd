/*
 * Finds the operator for a login and checks typed passwords. A login runs findLoginOperator first
 * and hands the user it filled to logInWith, which takes the code from there. passwordMatches
 * needs no server and compares with a hash the caller already holds.
 */
#include "shell/Login.h"
#include "db/procedures/OperatorPasswords.h"
#include "core/Guesses.h"
#include "platform/db/Db.h"
#include "platform/db/Password.h"

namespace shell {

LoginLookUp findLoginOperator(const QString& code)
{
    LoginLookUp out;
    try {
        const QList<QSqlRecord> rows =
            db::records("select Emp_Code,Emp_Name,RoleCode,Dept_No From Dict_Employee where Emp_code=:Emp_code "
                        "and Static='0' and (counterno='' or counterno is null) ",
                        {{"Emp_code", code}});
        // A disabled operator or a cash desk's account is filtered out by the query, so it gives
        // the same Unknown as a code that does not exist.
        if (rows.isEmpty()) {
            out.result = LoginLookUp::Unknown;
            return out;
        }
        const QSqlRecord& r = rows.first();
        out.user.Emp_Code = db::text(r.value("Emp_Code"));
        out.user.Emp_Name = db::text(r.value("Emp_Name"));
        out.user.RoleCode = db::text(r.value("RoleCode"));
        out.user.dept_no = db::text(r.value("Dept_No"));
        out.result = LoginLookUp::Found;
    } catch (const db::DbError&) {
        out.result = LoginLookUp::Failed;
    }
    return out;
}

bool passwordMatches(const QString& storedHash, const QString& typed) { return pwd::verify(storedHash, typed); }

bool logInWith(TCurrUser& user, const QString& typed, QString* refusal)
{
    const proc::PasswordTry t = proc::tryOperatorPassword(user.Emp_Code, typed, QStringLiteral("用户登录"));
    // Only a Refused try writes refusal. A wrong password also returns false but leaves the string
    // as it was.
    if (t.outcome == proc::PasswordTry::Refused && refusal) *refusal = core::guesses::waitText(t.failures, t.waitSeconds);
    if (t.outcome != proc::PasswordTry::Right) return false;
    // A string of its own, made afresh: it checks the password here but proves nothing at the
    // server, which is asked again at the lock screen.
    user.Emp_Pwd = pwd::hash(typed);
    return true;
}

}
