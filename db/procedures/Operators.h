#pragma once
#include "platform/db/Db.h"
#include <QString>

namespace proc {

// p_delOperater: bRet "1" when the operator made a document, payment, card or carry-over that
// still names him as its maker, else "0". His account, rights and scope rows are not looked at:
// those go with him.
void p_delOperater(const QString& empCode, QString& bRet);

// An employee's new name into the account of the same code (not a site's account), when it
// differs: on PostgreSQL through the server's function, the one way a desk may write it.
db::Stmt operatorRenamed(const QString& empCode, const QString& name);

}
