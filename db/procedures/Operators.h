#pragma once
#include <QString>

namespace proc {

// p_delOperater: bRet "1" when the operator made a document, payment, card or carry-over that
// still names him as its maker, else "0". His account, rights and scope rows are not looked at:
// those go with him.
void p_delOperater(const QString& empCode, QString& bRet);

}
