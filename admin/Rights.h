#pragma once
#include "core/Record.h"
#include "platform/db/Db.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// "操作员权限" and "操作员按钮权限" without a screen: which menu entries, goods categories and
// sites an operator holds, his document-date window and negative-entry level, and the fifteen
// button rights of each granted entry. Every save runs in one transaction, keeps the keys of
// the rows that stay, and gives only what the granting operator (CurrUser) holds himself.
namespace admin::rights {

// "Admin" manages everyone, himself included; any other operator only the other operators of
// his own department, never "Admin".
bool mayManage(const QString& granter, const QString& target);
inline const QString NotYours = QStringLiteral("您只能设置本部门其他操作员的权限！");

enum class Grant {
    Menu,       // key: the entry's SN
    Button,     // key: the entry's SN, right: a button-right column
    Category,   // key: a top-level goods category
    Site,       // key: a site code
    Negative,   // negative entries ("可以负数")
};
// Whether granter may give target that right: he manages target and holds it himself.
bool mayGrant(const QString& granter, const QString& target, Grant kind, const QString& key = {},
              const QString& right = {});

// The department of an account, empty when none.
QString departmentOf(const QString& empCode);
// The operators of a department: emp_code, emp_name, dept_no.
db::Stmt operatorsStatement(const QString& dept);
// The department a non-Admin sees in his tree: Dept_no, dept_name; none when it is missing.
QList<QStringList> ownDepartment(const QString& empCode);

// The top-level goods categories (codeno, codename) and the sites of a party type (counterno,
// countername) that the rights window offers.
QList<QStringList> topCategories();
QList<QStringList> sitesOfType(const QString& lb);

// What the rights window shows of one operator.
struct Scope {
    QStringList menu;           // SN of the granted entries
    QStringList categories;     // top-level goods categories
    QStringList sites;
    int days = 365;
    QString fhlx = QStringLiteral("1");   // "1" no negative entries, "2" allowed
};
Scope loadScope(const QString& empCode);

// Stores what is shown for target: entries and scope rows the granter does not hold stay as
// stored; an entry that stays keeps its row and button rights, a new one takes the defaults
// (as far as the granter holds them), one taken away loses its row. Returns the number of rows
// changed. Throws db::DbError (NotYours when the granter may not manage target).
int saveScope(const QString& target, const Scope& shown);

// What a granter may hand out: his own entries, categories and sites; none for "Admin", who
// holds everything.
std::optional<Scope> limitsOf(const QString& granter);

// The button rights of a new grant from the switch string: fifteen "0"/"1" in the order of
// PowerColumns().
QString defaultRights(const QString& switchStr);

// One granted entry of the button-rights grid.
struct ButtonRow {
    qint64 ord = 0;
    QString sn;
    QString name;
    QString rights;             // fifteen "0"/"1" in the order of PowerColumns()
};
// The operator's granted entries (menu rows with flag "1") in key order. With a source: each
// entry's rights are the source operator's for the same entry where he has it.
QList<ButtonRow> loadButtons(const QString& empCode, const QString& source = {});
// Writes the rows whose rights differ from the stored ones, by key, in one transaction; a right
// the granter does not hold keeps its stored value, a row no longer there is skipped. Returns
// the number of rows changed. Throws db::DbError.
int saveButtons(const QString& target, const QList<ButtonRow>& rows);

inline const QString Saved = QStringLiteral("保存成功!！");
inline const QString NothingChanged = QStringLiteral("权限没有改动，无需保存！");

}
