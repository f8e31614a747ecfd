#include "hr/UfrmBzjQ.h"
#include "core/WindowRegistry.h"

QR_REGISTER_WINDOW(TfrmBzjQ, Modal);
