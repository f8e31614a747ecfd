#include "hr/UfrmBzfQ.h"
#include "core/WindowRegistry.h"

QR_REGISTER_WINDOW(TfrmBzfQ, Modal);
