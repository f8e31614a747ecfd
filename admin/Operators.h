#pragma once
#include "core/Record.h"
#include "platform/db/Db.h"
#include <QString>
#include <optional>

// "操作员维护" without a screen: the back-office accounts (dict_employee rows without a site),
// made from active employees. Passwords are stored as hashes and never read back.
namespace admin::operators {

inline constexpr int MaxCodeLength = 15;
inline const QString Caption = QStringLiteral("操作员维护");

// The list: Emp_Code, Emp_Name, Dept_No, static; by code. The password is not among them.
db::Stmt listStatement();
// Active employees without any account (cashiers' accounts count): emp_code, emp_name.
db::Stmt employeeStatement();
QList<QStringList> employees();

struct Employee {
    bool found = false;
    QString name;
    QString dept;
};
// The employee of that code (add and edit).
Employee lookUpEmployee(const QString& code);
// The name of the operator account of that code, empty when none (browse).
QString operatorName(const QString& code);

// The fields of the edit panel. password: on add the password; on edit empty keeps the stored
// one and anything else replaces it.
struct OperatorEdit {
    QString code;
    QString name;
    QString dept;
    QString password;
    bool stopped = false;
};
enum Field { CodeField = 0, NameField = 1 };

// Refusals in the order the window checks them; trims code and name in place.
std::optional<core::Refusal> checkSave(core::EditState state, OperatorEdit& e);
// The save in one transaction; an edit writes its "修改" log row first. Throws db::DbError.
void save(core::EditState state, const OperatorEdit& e);
QString saveErrorText(const db::DbError& e);

// "Admin" in any letter case: never deleted here.
bool isProtected(const QString& code);
// Whether the logged-in operator may change that account: "Admin" may change every one; any
// other operator only accounts of his own department other than "Admin".
bool mayChange(const QString& code);
inline const QString NotYours = QStringLiteral("您无权修改其他部门的操作员！");

// Null when the delete may go on; else the refusal (in use).
std::optional<core::Refusal> checkDelete(const QString& code);
// The account with its rights and scope rows and the "删除" log row, in one transaction.
// Throws db::DbError.
void remove(const QString& code);

// The reset password: the setting QR_RESET_PASSWORD, else the system's fixed one.
QString resetPassword();
// Stores the reset password (hashed) with its log row in one transaction. Throws db::DbError.
void resetPasswordOf(const QString& code);

}
