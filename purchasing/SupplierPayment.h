#pragma once
#include "families/lightdoc/LightDoc.h"

// The supplier payment voucher: a row of sup_imoney with mark '0' and its fee lines in sup_Fydt.
namespace purchasing {

const lightdoc::Family& supplierPayment();
// The supplier's name, empty when the code names none.
QString supplierName(const QString& code);

}
