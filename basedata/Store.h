#pragma once
#include "core/Record.h"
#include "platform/db/Db.h"
#include <QDate>
#include <optional>

// Warehouses (basestore): the checks and statements behind the warehouse window and chooser.
namespace basedata::store {

struct Row {
    QString StoreNo, StoreName, Manager, Lb, Address, Remark;
    QDate cldate;                       // invalid: no founding date
    QString flag = QStringLiteral("1"); // "1" finished goods, "2" raw material
    QString static_ = QStringLiteral("0");
    QString crdate;                     // "yyyy-MM-dd", set on add
};

enum Field { Code = 0, Name = 1, Type = 2 };

// The name of a warehouse type, empty when there is no such type.
QString typeName(const QString& lb);

// Refusals before the transaction, in the window's order; trims the row's texts.
std::optional<core::Refusal> checkSave(core::EditState state, Row& row);
QList<db::Stmt> saveStatements(core::EditState state, const Row& row);
void save(core::EditState state, const Row& row);
QString saveError(const db::DbError& e);

// A warehouse that holds stock or documents is refused.
std::optional<core::Refusal> checkDelete(const QString& code);
QList<db::Stmt> deleteStatements(const QString& code);
void remove(const QString& code);

QString proposeCode();

// The list of one type.
db::Stmt listStatement(const QString& lb);

// The chooser's list: code and name parts, the kind ("ck" finished goods, "mat" raw material)
// and "Input" for warehouses in use only; a type (empty for the root) when one is chosen.
db::Stmt chooserStatement(const QString& code, const QString& name, const QString& chooseMode,
                          const QString& inputMode, const std::optional<QString>& type = std::nullopt);

}
