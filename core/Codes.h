#pragma once
#include "db/procedures/Numbering.h"
#include "core/quObj.h"
#include <QString>

// New codes of base data and new document numbers.

using proc::Filter;
using proc::NextCode;

// The next code of a table's column through p_AutoNewId. An empty code is first replaced by
// the last code of the table (see proc::LastCode). Throws EMyUtilsError "自动生成编码失败".
bool AutoNewIdEx(const QString& table, const QString& column, QString& code, const Filter& filter);
bool AutoNewId(const QString& table, const QString& column, QString& code);

// prefix + shop + serial through p_GetSerialNumber; length 0 means SysSet.SerialLen. True when
// a number was issued; throws EMyUtilsError for the procedure's refusals.
bool GetSerialNumber(const QString& prefix, const QString& shopId, QString& number, int length);

// TquObj.GetKeyId: a new integer key of a table's column through P_GetKeyId, on the helper
// object's connection. Throws EquObjError.
int GetKeyId(const QString& table, const QString& column, const TquObj& obj = QuonObj());

// What a proposal continues from: the last code of the series (see proc::LastCode), or the
// greatest code of the rows in the database's order, whatever its series and width (the tree
// and supplier windows; the series then only leads the first code).
enum class ProposeAfter { LastOfSeries, Greatest };

// The proposal of a base-data window for a new row: the next free code after the last code of
// the series (all codes when series is empty); firstCode (after the series) on an empty table.
// Table and column must belong to the schema. Throws db::DbError otherwise.
QString ProposeNextCode(const QString& table, const QString& column, const QString& series = {},
                        const QString& firstCode = QStringLiteral("001"), const Filter& filter = {},
                        ProposeAfter after = ProposeAfter::LastOfSeries);

// A new document number for a six-character key, in the caller's transaction.
inline QString GetDocCode(const QString& key) { return proc::Get_Code(key); }
