#include "hr/UfrmBaseDoc.h"
#include "core/WindowRegistry.h"

QR_REGISTER_WINDOW(TfrmBaseDoc, Mdi);
