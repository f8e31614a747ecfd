#include "hr/UfrmBasexueli.h"
#include "core/WindowRegistry.h"

QR_REGISTER_WINDOW(TfrmBasexueli, Mdi);
