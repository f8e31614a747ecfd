#include "pos/UfrmMat_xchuPosQ.h"
#include "core/WindowRegistry.h"
#include "pos/PosStats.h"

QR_REGISTER_WINDOW(TfrmMat_xchuPosQ, Mdi);

TfrmMat_xchuPosQ::TfrmMat_xchuPosQ(QWidget* parent) : TStatForm(pos::stats::retailReport(), parent) {}
