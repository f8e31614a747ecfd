#pragma once
#include "core/InUse.h"
#include "core/Pickers.h"
#include "core/Record.h"
#include "platform/db/Db.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// A category tree kept in one self-referencing code table (code, name, remark, parent code;
// an empty parent at the first level): the descriptor of a member and the rules behind its
// window, without widgets. Table and column names come from the member's descriptor.
namespace cattree {

using core::EditState;
using core::Refusal;

// What a change of the parent field checks at once (a save always checks the tree's shape).
enum class ParentCheck {
    Full,       // own code, node shown in the tree, not a descendant, depth
    OwnCode,    // only the row's own code
    None        // only the parent's name
};

// The table of a tree: code, name and parent-code columns, names the SQL checks.
struct TreeTable {
    QString table, codeCol, nameCol, parentCol;
};

// A member, written with designated initialisers; what it leaves out keeps the defaults below.
struct TreeDesc {
    QString caption;            // window caption and form name of the log rows
    TreeTable tree;
    QString rootText;           // "【区域维护】"
    int maxLevel = 3;
    bool canDrag = true;
    bool parentTyping = false;  // the parent field takes typed codes
    ParentCheck parentCheck = ParentCheck::Full;
    bool autoCodeSetting = false;   // "系统默认" follows AutoCode (else ticked at start)
    bool cancelAsks = true;
    bool selectedBlue = false;      // the selected node on a blue ground
    QString codeExtraChars;         // besides letters and digits ("-")
    core::TreePicker parentPicker;  // the tree chooser of the parent field

    // Labels: code, name, remark, parent.
    QString codeLabel, nameLabel, remarkLabel = QStringLiteral("备    注："),
                                   parentLabel = QStringLiteral("所属上级：");

    QString noRowEdit;                          // nothing selected
    QString noRowDelete = noRowEdit;            // the edit's text unless the member gives one
    QString noRowCaption = QStringLiteral("提示信息");
    QString emptyCode, emptyName, badParent, codeTaken;
    QString selfParent;                         // "上级区域不能为本身"
    QString hasChildren;                        // "该区域有下级节点不能删除！"
    std::optional<inuse::Kind> inUse;           // where a code of the tree is in use
    QString inUseMessage;                       // "该区域下有专柜不能删除！"
    QString deleteQuestion;                     // "%1" stands for the named row
    bool questionNamesNode = false;             // "%1" is "[code]name", else the code
    bool ownErrorText = false;                  // save and delete errors show the database's text
    QString rightsId;               // the rights key of its buttons; empty: the menu entry's
};

// The field a refusal puts the focus on.
enum Field { NoField = -1, CodeField = 0, NameField = 1, ParentField = 3 };


// The row's name, empty when there is no such row.
QString nameOf(const TreeDesc& d, const QString& code);
bool exists(const TreeDesc& d, const QString& code);
// Number of ancestors in the table: 1 for a first-level row, 0 for no row; a cycle in the
// data stops the walk.
int levelOf(const TreeDesc& d, const QString& code);
// Levels of the row's subtree, itself included: 1 for a leaf.
int heightOf(const TreeDesc& d, const QString& code);
// True when node lies in the subtree of ancestor (ancestor itself included).
bool isInSubtree(const TreeDesc& d, const QString& node, const QString& ancestor);

// Whether parent may hold code (code empty while adding): not itself, not one of its
// descendants, the parent not at the last level and the subtree not pushed below maxLevel.
// An empty parent is always valid.
std::optional<Refusal> parentRefusal(const TreeDesc& d, EditState state, const QString& code, const QString& parent);

struct Row {
    QString code, name, remark, parent;
};
// The stored row; empty when there is none.
Row readRow(const TreeDesc& d, const QString& code);
// Checks before the save, in the window's order; trims the texts and turns the code to capitals.
std::optional<Refusal> checkSave(const TreeDesc& d, EditState state, Row& row);
// The save in one transaction, an edit with its "修改" log row; throws db::DbError.
void save(const TreeDesc& d, EditState state, const Row& row);
QString saveError(const TreeDesc& d, const db::DbError& e);
QString deleteError(const TreeDesc& d, const db::DbError& e);

// A row with children or in use cannot be deleted ("警告").
std::optional<Refusal> checkDelete(const TreeDesc& d, const QString& code);
void remove(const TreeDesc& d, const QString& code);

// Re-parents code under newParent (empty: the first level) with its "修改" log row, in one
// transaction, after the shape checks. False when the shape checks refuse; throws RowGone when
// the row is no longer there.
bool moveTo(const TreeDesc& d, const QString& code, const QString& newParent);

// The code proposed for a new row: the next after the table's greatest, "001" on an empty table.
QString proposeCode(const TreeDesc& d);

// Of codes, those the table holds, as it holds them.
QStringList heldCodes(const TreeTable& t, const QStringList& codes);

}
