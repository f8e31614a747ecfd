#pragma once
#include <QString>

// The deletion checks of base data that the database answers: a code still named by a
// document, a payment or another record is in use.
namespace proc {

// p_delSupplier: bRet "1" when the supplier is named by any document or payment, else "0".
// The tables that name a supplier are listed once in InUseChecks.cpp; a subsystem that adds
// one adds its line there. Tables the database does not have (yet) are skipped.
void p_delSupplier(const QString& supplierNo, QString& bRet);

}
