#include "hr/UfrmBxueliQ.h"
#include "core/WindowRegistry.h"

QR_REGISTER_WINDOW(TfrmBxueliQ, Modal);
