#pragma once
#include "core/Record.h"
#include "platform/db/Db.h"
#include <QDate>
#include <optional>

// Suppliers (baseSupplier): the checks and statements behind the supplier window and chooser.
namespace basedata::supplier {

struct Row {
    QString SupplierNo, SupplierName, Manager, Lb, Tel, Fax, ZipCode, KaifuHang, ZhangHao, Address, Remark;
    QDate cldate;                       // invalid: no founding date
    QString static_ = QStringLiteral("0");
    QString crdate;                     // "yyyy-MM-dd", set on add
};

enum Field { Code = 0, Name = 1, Category = 2 };

// The name of a supplier category, empty when there is no such category.
QString categoryName(const QString& lb);

// Refusals before the transaction, in the window's order; trims the texts.
std::optional<core::Refusal> checkSave(core::EditState state, Row& row);
// An edit writes its "修改" log row first; a new row gets discount 1, an edit keeps the
// stored discount and level and sets a missing discount to 1.
QList<db::Stmt> saveStatements(core::EditState state, const Row& row);
void save(core::EditState state, const Row& row);
QString saveError(const db::DbError& e);

// p_delSupplier: a supplier named by a document or payment is refused.
std::optional<core::Refusal> checkDelete(const QString& code);
void remove(const QString& code);

// "0001" on an empty table, else the next code after the greatest.
QString proposeCode();

db::Stmt listStatement(const QString& lb);
// The chooser's list of suppliers in use by code and name parts; a category (empty for the
// root) when one is chosen in its tree.
db::Stmt chooserStatement(const QString& code, const QString& name, const std::optional<QString>& category = std::nullopt);

}
