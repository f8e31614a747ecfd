#include "hr/UfrmBaseZj.h"
#include "core/WindowRegistry.h"

QR_REGISTER_WINDOW(TfrmBaseZj, Mdi);
