#include "gifts/UfrmLp_FFTJ.h"
#include "core/WindowRegistry.h"
#include "gifts/GiftStats.h"

QR_REGISTER_WINDOW(TfrmLp_FFTJ, Mdi);

TfrmLp_FFTJ::TfrmLp_FFTJ(QWidget* parent) : TStatForm(gifts::stats::movementReport(true), parent) {}
