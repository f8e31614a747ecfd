#pragma once
#include "core/Record.h"
#include "platform/db/Db.h"
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

// The employee file (BaseEmployee) with its four record lists and its photo, without widgets:
// what the employee window and the employee query read and write.
namespace hr::emp {

// The card's columns of BaseEmployee in the order the save writes them.
const QStringList& cardColumns();
// Columns that hold dates ("yyyy-mm-dd"; an empty field is stored as NULL).
bool isDateColumn(const QString& column);

// One employee as the card shows it: column -> trimmed text; "ord" and "mandate" too.
using Card = QMap<QString, QString>;
// The stored employee of that key; empty when there is none.
Card load(const QString& ord);
// The key of the employee with that code, empty when none.
QString ordOfCode(const QString& code);
// The key of the employee added last.
QString lastOrd();

// ---- record lists ----
enum class Records { Education, Work, Family, Certificates };
struct RecordDesc {
    QString table;
    QStringList columns;        // the first is the row's key column
};
const RecordDesc& recordDesc(Records r);
struct RecordRow {
    QString ord;                // empty for a row not saved yet
    QStringList cells;          // one per column, trimmed
};
QList<RecordRow> loadRecords(Records r, const QString& code);
// What a save writes for the rows of a grid: a row with its key column filled is updated by its
// ord or inserted; a saved row whose key column was emptied is deleted; the rest is skipped.
QList<db::Stmt> recordStatements(Records r, const QString& code, const QList<RecordRow>& rows);
// The certificate name of a code (v_zj), empty when none.
QString certificateName(const QString& code);

// ---- the department branch ----
// The code and the codes of its children and grandchildren.
QStringList branchCodes(const QString& dept);
// Employees in service of the branch, by ord.
db::Stmt listStatement(const QString& dept);

// ---- add, save, delete ----
// The next employee code after the greatest of the table ("0001" when empty).
QString proposeCode();
QString departmentName(const QString& code);

// Refusal fields of the save checks.
enum Field { FGh = 0, FCode, FName, FDept, FBank, FRzDate, FHtnum };
// The checks of a save in their order; values are trimmed texts by column.
std::optional<core::Refusal> checkSave(core::EditState state, const Card& card, bool checkHireDate,
                                       const QString& registered);

struct Photo {
    QString name;               // the employee's photo name; drawn on save when a new picture has none
    QByteArray jpeg;            // a new picture to store, empty when the stored one stays
};
struct SaveResult {
    QString ord;
    QString photo;
};
// The save in one transaction: the row (an add with static "0", the operator and the server's
// registration date; an edit with its "修改" log row and the operator account of the same code
// that is no cashier account renamed and moved), the photo and the four record lists.
// Throws db::DbError.
SaveResult save(core::EditState state, const Card& card, const QList<QList<RecordRow>>& records, const Photo& photo);
QString saveError(const db::DbError& e);

// p_delemployee: bRet "1" when the employee may not be deleted (an operator account uses the code).
void p_delemployee(const QString& code, QString& bRet);
// The delete in one transaction: the row, its record lists and its "删除" log row.
void remove(const QString& ord, const QString& code);

// ---- photos ----
QByteArray photo(const QString& name);

}
