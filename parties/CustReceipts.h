#pragma once
#include "families/lightdoc/LightDoc.h"

// The customer receipts: money a member or settlement customer pays in (cust_imoney) and money
// an on-account customer pays in (cust_imoney_Gz), each a receipt row of mark '0' with fee lines.
namespace parties {

const lightdoc::Family& custReceipt();
const lightdoc::Family& custReceiptGz();

// The name of a member or settlement customer (stype 4 or 5), empty when the code is none.
QString receiptCustomerName(const QString& code);
// The same among the on-account customers.
QString onAccountCustomerName(const QString& code);

}
