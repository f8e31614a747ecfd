#pragma once
#include "core/SqlFragment.h"
#include "platform/db/Db.h"
#include <QDate>

// The lists of the small choosers of the goods and store data. Typed parts are matched
// anywhere in the column unless said otherwise; every typed value is bound.
namespace basedata::choosers {

// Remark texts (baseremark) by code: all, or those whose code and text contain the parts.
db::Stmt remarks();
db::Stmt remarks(const QString& code, const QString& text);

// The item numbers (group_id of basesizes) containing the part; inUseOnly keeps those in use.
db::Stmt itemNumbers(const QString& part, bool inUseOnly);

// The production numbers (basesghmt) released for production, by order date and number, taken
// on or after from.
db::Stmt productionNumbers(const QString& sgh, const QString& hh, const QDate& from);
// Where that list starts: the server's date 14 days ago.
QDate productionNumbersFrom();

// Fee items (BaseFy): all, or those whose code begins with the typed text.
db::Stmt feeItems();
db::Stmt feeItems(const QString& codeStart);

// Code and name of the rows of a table with a surrogate key ord > 0, by code, narrowed by the
// parts and the caller's condition; an empty statement when a name is missing. The names must
// be plain SQL names (std::invalid_argument otherwise).
db::Stmt codes(const QString& table, const QString& codeColumn, const QString& nameColumn, const QString& code,
               const QString& name, const SqlFragment& extra);

}
