#include "parties/UfrmBaseCounter_zzd.h"
#include "core/WindowRegistry.h"
#include "parties/DepositSlip.h"

TfrmBaseCounter_zzd::TfrmBaseCounter_zzd(QWidget* parent) : LightDocForm(parties::depositSlip(), parent) {}

QR_REGISTER_WINDOW(TfrmBaseCounter_zzd, Mdi);
