#include "hr/UfrmBaseZW.h"
#include "core/WindowRegistry.h"

QR_REGISTER_WINDOW(TfrmBaseZW, Mdi);
