#include "hr/UfrmBaseZF.h"
#include "core/WindowRegistry.h"

QR_REGISTER_WINDOW(TfrmBaseZF, Mdi);
