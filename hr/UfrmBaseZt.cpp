#include "hr/UfrmBaseZt.h"
#include "core/WindowRegistry.h"

QR_REGISTER_WINDOW(TfrmBaseZt, Mdi);
