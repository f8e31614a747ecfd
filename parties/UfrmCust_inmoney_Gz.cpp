#include "parties/UfrmCust_inmoney_Gz.h"
#include "core/WindowRegistry.h"
#include "parties/CustReceipts.h"

TfrmCust_inmoney_Gz::TfrmCust_inmoney_Gz(QWidget* parent) : LightDocForm(parties::custReceiptGz(), parent) {}

QR_REGISTER_WINDOW(TfrmCust_inmoney_Gz, Mdi);
