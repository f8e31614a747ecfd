#include "pos/UfrmMat_xchuPosQry.h"
#include "core/WindowRegistry.h"

QR_REGISTER_WINDOW(TfrmMat_xchuPosQry, Mdi);

TfrmMat_xchuPosQry::TfrmMat_xchuPosQry(QWidget* parent) : PosBillQueryForm(pos::billquery::Desk::Retail, parent) {}
