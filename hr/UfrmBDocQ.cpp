#include "hr/UfrmBDocQ.h"
#include "core/WindowRegistry.h"

QR_REGISTER_WINDOW(TfrmBDocQ, Modal);
