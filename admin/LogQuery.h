#pragma once
#include "core/SqlFragment.h"
#include <QStringList>

// The operation-log query ("操作日志查询") without a screen.
namespace admin {

// Base-data rows (no maker) as well as document rows that meet where (on T_Operlog as a),
// newest first; the maker's name joins on man as a left join.
db::Stmt logStatement(const SqlFragment& where);

// The operations the log holds, for the pick list.
QStringList logOperations();

}
