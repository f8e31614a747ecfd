#pragma once
#include "platform/db/Db.h"

// The operation-log row that an edit or delete of a saved record or document writes in the
// same transaction as the change. Operator code and name come from CurrUser.
namespace operlog {

// Base data: Emp_code, Emp_name, Oper, Formname, dt (server time), lsh.
db::Stmt record(const QString& oper, const QString& formName, const QString& key);
// Documents and ledgers: also the maker, making date and document date as shown.
db::Stmt document(const QString& oper, const QString& formName, const QString& number,
                  const QString& maker, const QString& makeDate, const QString& docDate,
                  const QString& makerName = QString());

}
