#include "parties/UfrmBaseCounter_psDateSq.h"
#include "core/WindowRegistry.h"
#include "parties/PauseRequest.h"

TfrmBaseCounter_psDateSq::TfrmBaseCounter_psDateSq(QWidget* parent) : LightDocForm(parties::pauseRequest(), parent) {}

QR_REGISTER_WINDOW(TfrmBaseCounter_psDateSq, Mdi);
