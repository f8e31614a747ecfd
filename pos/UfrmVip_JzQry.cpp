#include "pos/UfrmVip_JzQry.h"
#include "core/WindowRegistry.h"

QR_REGISTER_WINDOW(TfrmVip_JzQry, Mdi);

TfrmVip_JzQry::TfrmVip_JzQry(QWidget* parent) : PosBillQueryForm(pos::billquery::Desk::Checkout, parent) {}
