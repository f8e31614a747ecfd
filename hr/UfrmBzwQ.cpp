#include "hr/UfrmBzwQ.h"
#include "core/WindowRegistry.h"

QR_REGISTER_WINDOW(TfrmBzwQ, Modal);
