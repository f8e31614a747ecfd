#pragma once
#include "core/Record.h"
#include "core/InUse.h"
#include "platform/db/Db.h"
#include <QList>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <optional>

// The code tables: small tables of a code, a name and a few text columns, kept in windows of
// one design. A member is a descriptor; this is the logic behind its window, without widgets.
namespace codetable {

using core::EditState;
using core::Refusal;

struct FieldDesc {
    QString label;      // "备注编号："
    QString column;     // the column it edits
    // Not empty: the column is a mark, "1" or "0", edited by a check box with this text. Marks
    // come after every text field.
    QString check;
};

// A member, written with designated initialisers; what it leaves out keeps the defaults below.
struct CodeTableDesc {
    QString caption;            // window caption and form name of the log rows
    QString table;
    QList<FieldDesc> fields;    // code first, name second, then the further columns
    QString orderBy;            // list order column; empty: as stored
    QString parentColumn;       // written empty on add; empty: the table has none
    QString statusColumn;       // "0" on add, the loaded value on edit; empty: none
    bool autoNewId = false;     // new codes from p_AutoNewId, else the next of the last code's series
    // Columns with fixed values for a table that holds several lists (basecode's mark and
    // flag): every statement keeps to these rows and an insert writes the values.
    db::Params scope;

    // What the table keeps, named by the save messages: "备注" gives "备注编码不能为空,请输入编码".
    QString what;
    QString emptyCode = what + QStringLiteral("编码不能为空,请输入编码");
    QString emptyName = what + QStringLiteral("名称不能为空,请输入名称");
    QString codeTaken = what + QStringLiteral("编码不能为重复,请输入唯一编码");  // also for the database's refusal
    QString nameTaken;          // not empty: the name must be unique too
    int maxCodeLength = 0;      // 0: no limit
    QString codeTooLong;
    bool codeKeyFilter = false; // the code edit takes codes only (letters, digits, blank, "-")

    std::optional<inuse::Kind> inUse;
    QString inUseMessage;
    // When set: the message names the table, and inUseMessage is kept for inUseOwnTable.
    QString inUseOtherMessage;  // "%1" stands for the table that uses the code
    QString inUseOwnTable;
    QStringList reservedCodes;  // never deleted, compared without regard to case
    QString reservedMessage;

    bool ownErrorText = false;  // show the database's own message instead of the fixed ones
    QString rightsId;               // the rights key of its buttons; empty: the menu entry's

    QString codeColumn() const { return fields.value(0).column; }
    QString nameColumn() const { return fields.value(1).column; }
};

// The columns of a level table (supplier and member levels): code, name and remark.
QList<FieldDesc> levelFields();

// A member of the parametrised design: its table follows one column convention (ord, codeno,
// codename, remark, status, parentid), so the member names only what differs.
struct ParamTableDesc {
    QString caption;
    QString table;
    QString orderBy;            // "ord" or empty: as stored
    bool uniqueName = false;
    std::optional<inuse::Kind> inUse;
    bool autoCode = true;       // "系统默认：" ticked at start
    QString rightsId;               // the rights key of its buttons; empty: the menu entry's
};

// The code table behind a parametrised member.
CodeTableDesc paramTable(const ParamTableDesc& p);

class CodeTable {
public:
    explicit CodeTable(CodeTableDesc desc);
    const CodeTableDesc& desc() const { return m_desc; }

    // The list, in the member's order.
    QList<QSqlRecord> list() const;
    QString listSql() const;
    db::Params listParams() const;

    // Values are the field texts in field order; they are trimmed here.
    // Refusals before the transaction, in the order the window checks them.
    std::optional<Refusal> checkSave(EditState state, QStringList& values) const;
    // The statements of a save: the row and, for an edit, the "修改" log row first.
    QList<db::Stmt> saveStatements(EditState state, const QStringList& values, const QString& status = "0") const;
    // Runs the save in one transaction; throws db::DbError.
    void save(EditState state, const QStringList& values, const QString& status = "0") const;

    // A delete refused before the question: reserved code or code in use.
    std::optional<Refusal> checkDelete(const QString& code, const QString& name = {}) const;
    QList<db::Stmt> deleteStatements(const QString& code) const;
    void remove(const QString& code) const;

    // The message a failed save or delete shows.
    QString errorMessage(const db::DbError& e) const;

    // The next free code after the last code of the table's main series and width, "001" on
    // an empty table; with autoNewId, p_AutoNewId's code (empty when it gives none).
    QString proposeCode() const;

private:
    CodeTableDesc m_desc;
};

// An empty text that binds as '' rather than NULL.
inline QString notNull(const QString& s) { return s.isNull() ? QStringLiteral("") : s; }

// The text the database refusal of a base-data window shows: a broken reference, a taken
// code, anything else.
QString dbErrorText(const db::DbError& e, const QString& codeTaken);

}
