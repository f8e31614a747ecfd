#pragma once
#include "platform/db/Db.h"
#include <QDate>
#include <QStringList>

// The operation-log query ("操作日志查询") without a screen.
namespace admin {

// The criteria as plain data; empty texts and invalid dates set no limit.
struct LogCriteria {
    QDate from, to;
    QString operatorCode;    // who made the change (T_Operlog.Emp_code)
    QString number;          // lsh: document number or record code
    QString formName;
    QString oper;
};

// Base-data rows (no maker) as well as document rows, newest first; the maker's name joins on
// man as a left join.
db::Stmt logStatement(const LogCriteria& c);

// The operations the log holds, for the pick list.
QStringList logOperations();

// The name of an operator account, empty when there is none.
QString operatorName(const QString& code);

}
