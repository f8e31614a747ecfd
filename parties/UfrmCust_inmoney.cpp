#include "parties/UfrmCust_inmoney.h"
#include "core/WindowRegistry.h"
#include "parties/CustReceipts.h"

TfrmCust_inmoney::TfrmCust_inmoney(QWidget* parent) : LightDocForm(parties::custReceipt(), parent) {}

QR_REGISTER_WINDOW(TfrmCust_inmoney, Mdi);
