/*
 * Lists, checks and writes the accounts in Dict_Employee. A save goes through checkSave, which
 * trims code and name in place, and then through save, which uses those two as they stand; a
 * delete goes through checkDelete and then remove. For edits and deletes the checks rely on
 * mayChange, which compares the session operator's department with the account's. The writing
 * functions collect their statements and run them in one transaction, and saveErrorText turns a
 * database failure of a save into a message.
 */
#include "admin/Operators.h"
#include "core/OperLog.h"
#include "core/Session.h"
#include "core/UMyUtils.h"
#include "db/procedures/Operators.h"
#include "db/procedures/OperatorPasswords.h"

namespace admin::operators {

namespace {
// The where clause is left open at its end, so a user of this fragment may append "and" conditions
// or an order. The parentheses keep the "or" from swallowing such an added condition.
const char* const accounts = " from Dict_Employee where (counterno='' or counterno is null)";

QString deptOf(const QString& code)
{
    return db::text(db::scalar("select Dept_No from Dict_Employee where Emp_Code=:c", {{"c", code.trimmed()}}));
}
}

db::Stmt listStatement()
{
    return {QStringLiteral("select Emp_Code, Emp_Name, Dept_No, static") + accounts + " order by Emp_Code", {}};
}

db::Stmt employeeStatement()
{
    // This subquery covers the whole of Dict_Employee, without the counterno condition of
    // accounts, so an employee who has a site account is left out too.
    return {"select emp_code, emp_name from BaseEmployee "
            "where emp_code not in (select emp_code from Dict_Employee) and static='0' order by emp_code",
            {}};
}

QList<QStringList> employees()
{
    const db::Stmt s = employeeStatement();
    QList<QStringList> out;
    db::Rows q = db::exec(s.sql, s.params);
    while (q.next()) out << QStringList{db::text(q.value(0)), db::text(q.value(1))};
    return out;
}

Employee lookUpEmployee(const QString& code)
{
    Employee out;
    const auto rows = db::records("select emp_name, dept_no from baseemployee where emp_code=:c", {{"c", code.trimmed()}});
    // A missing employee returns with found false and empty name and dept.
    if (rows.isEmpty()) return out;
    out.found = true;
    out.name = db::text(rows.first().value(0));
    out.dept = db::text(rows.first().value(1));
    return out;
}

QString operatorName(const QString& code)
{
    return db::text(db::scalar(QStringLiteral("select Emp_Name") + accounts + " and Emp_Code=:c", {{"c", code.trimmed()}}));
}

std::optional<core::Refusal> checkSave(core::EditState state, OperatorEdit& e)
{
    e.code = e.code.trimmed();
    e.name = e.name.trimmed();
    // The tests that need no database come first, so an empty or overlong code is refused without
    // a query. A code of exactly 15 characters passes.
    if (e.code.isEmpty()) return core::Refusal{.message = "编码不能为空,请输入编码", .field = CodeField};
    if (e.code.size() > MaxCodeLength)
        return core::Refusal{.message = "该编码长度不能超过15,请输入编码", .field = CodeField};
    if (e.name.isEmpty()) return core::Refusal{.message = "名称不能为空,请输入名称", .field = NameField};
    // The search covers accounts with a counterno as well, since the code must be unique in the
    // whole table and not just in the list shown.
    if (state == core::EditState::Insert
        && db::exists("select Emp_Code from Dict_Employee where Emp_Code=:c", {{"c", e.code}}))
        return core::Refusal{.message = "编码不能为重复,请输入唯一编码", .field = CodeField};
    if (state == core::EditState::Insert) {
        // A department of his own lets a non-Admin give only accounts of his department.
        const QString me = core::session().CurrUser.Emp_Code;
        if (!IsAdmin(me) && e.dept.trimmed().compare(deptOf(me), Qt::CaseInsensitive) != 0)
            return core::Refusal{.message = NotYours, .field = CodeField};
    } else if (!mayChange(e.code)) {
        return core::Refusal{.message = NotYours, .field = CodeField};
    }
    return std::nullopt;
}

void save(core::EditState state, const OperatorEdit& e)
{
    QList<db::Stmt> list;
    const QString stopped = e.stopped ? QStringLiteral("1") : QStringLiteral("0");
    if (state == core::EditState::Insert) {
        list << db::Stmt{"insert into Dict_Employee(Emp_Code,Emp_Name,Dept_No,Emp_Pwd,static,counterno) "
                         "values(:c,:n,:d,:p,:s,'')",
                         {{"c", e.code}, {"n", e.name}, {"d", e.dept.trimmed()}, {"p", proc::storedForSet(e.password.trimmed())},
                          {"s", stopped}}};
    } else {
        // The log row is put in the list ahead of the update, and both stand or fall together in
        // the transaction.
        list << operlog::record(QStringLiteral("修改"), Caption, e.code);
        db::Params p{{"c", e.code}, {"n", e.name}, {"s", stopped}};
        QString sql = "update Dict_Employee set Emp_Name=:n, static=:s, counterno=''";
        // A blank password leaves Emp_Pwd out of the update altogether, so the stored hash
        // survives; the parameter is added only along with its column.
        if (!e.password.trimmed().isEmpty()) {
            sql += ", Emp_Pwd=:p";
            p.insert("p", proc::storedForSet(e.password.trimmed()));
        }
        list << db::affectingRow({sql + " where Emp_Code=:c", p});
    }
    db::runInTransaction(list);
}

QString saveErrorText(const db::DbError& e)
{
    // Only RowGone passes on the error's own message; the other kinds get a fixed text.
    switch (e.kind()) {
    case db::DbError::ForeignKey: return QStringLiteral("  有相关记录存在，不能更改!  ");
    case db::DbError::Unique: return QStringLiteral("编码不能为重复,请输入唯一编码");
    case db::DbError::RowGone: return e.message();
    default: return QStringLiteral("  数据存贮错误!  ");
    }
}

bool isProtected(const QString& code) { return IsAdmin(code.trimmed()); }

// Admin passes before any department is read. For others an empty department matches nothing, so
// two accounts that both lack one can't change each other.
bool mayChange(const QString& code)
{
    const QString me = core::session().CurrUser.Emp_Code.trimmed();
    if (IsAdmin(me)) return true;
    if (me.isEmpty() || isProtected(code)) return false;
    const QString mine = deptOf(me);
    return !mine.isEmpty() && deptOf(code).compare(mine, Qt::CaseInsensitive) == 0;
}

std::optional<core::Refusal> checkDelete(const QString& code)
{
    if (!mayChange(code)) return core::Refusal{.message = NotYours};
    QString bRet;
    // The procedure reports through bRet, where "1" means the account is in use and the delete is
    // refused.
    proc::p_delOperater(code.trimmed(), bRet);
    if (bRet == "1") return core::Refusal{.message = "该记录已生效，无法删除！"};
    return std::nullopt;
}

void remove(const QString& code)
{
    const QString c = code.trimmed();
    // A protected account is skipped silently, with no exception and no log row. The department
    // and in-use tests are made in checkDelete, so that call comes first.
    if (isProtected(c)) return;
    const db::Params p{{"c", c}};
    QList<db::Stmt> list;
    // A table name can't be a bound parameter, so it is put into the text from this fixed list;
    // the code itself is bound.
    for (const char* t : {"Operator", "Oper_matlb", "Oper_Counter", "Oper_lshDT", "Oper_Fhlx", "Oper_Brand"})
        list << db::Stmt{QStringLiteral("delete from %1 where Emp_Code=:c").arg(QLatin1String(t)), p};
    list << operlog::record(QStringLiteral("删除"), Caption, c);
    list << db::affectingRow({"delete from Dict_Employee where Emp_Code=:c and (counterno='' or counterno is null)", p});
    db::runInTransaction(list);
}

QString resetPassword()
{
    const QString v = qEnvironmentVariable("QR_RESET_PASSWORD").trimmed();
    // A setting made only of spaces counts as unset, because it is trimmed before the test.
    return v.isEmpty() ? QStringLiteral("123") : v;
}

void resetPasswordOf(const QString& code)
{
    const QString c = code.trimmed();
    db::runInTransaction({db::affectingRow({"update Dict_Employee set Emp_Pwd=:p where Emp_Code=:c",
                                            {{"p", proc::storedForSet(resetPassword())}, {"c", c}}}),
                          operlog::record(QStringLiteral("初始密码"), Caption, c)});
}

}
