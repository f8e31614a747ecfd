#include "db/procedures/OperatorPasswords.h"
#include "platform/db/Db.h"
#include "platform/db/Password.h"

namespace proc {

namespace {
bool onServer() { return db::engine() == db::Engine::PostgreSQL; }
}

QString matchingPasswordHash(const QString& empCode, const QString& typed)
{
    const QString code = empCode.trimmed();
    if (!onServer()) {
        const QString stored =
            db::text(db::scalar("select Emp_Pwd from Dict_Employee where Emp_Code = :c", {{"c", code}}));
        return pwd::verify(stored, typed) ? stored.trimmed() : QString();
    }
    const QString salt = db::text(db::scalar("select qr_pwd_salt(:c)", {{"c", code}}));
    const QString h = pwd::hashWithSalt(salt, typed);
    if (h.isEmpty()) return {};
    return db::scalar("select qr_pwd_check(:c, :h)", {{"c", code}, {"h", h}}).toBool() ? h : QString();
}

QString changeOperatorPassword(const QString& empCode, const QString& oldPassword, const QString& newPassword)
{
    const QString code = empCode.trimmed();
    const QString old = matchingPasswordHash(code, oldPassword);
    if (old.isEmpty()) return {};
    const QString fresh = pwd::hash(newPassword);
    const bool swapped = onServer()
        ? db::scalar("select qr_pwd_change(:c, :o, :n)", {{"c", code}, {"o", old}, {"n", fresh}}).toBool()
        : db::execute("update Dict_Employee set Emp_Pwd = :n where Emp_Code = :c and Emp_Pwd = :o",
                      {{"n", fresh}, {"c", code}, {"o", old}}) > 0;
    return swapped ? fresh : QString();
}

}
