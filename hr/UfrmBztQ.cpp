#include "hr/UfrmBztQ.h"
#include "core/WindowRegistry.h"

QR_REGISTER_WINDOW(TfrmBztQ, Modal);
