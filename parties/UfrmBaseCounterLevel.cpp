#include "parties/UfrmBaseCounterLevel.h"
#include "basedata/CodeTables.h"
#include "shell/WindowRegistry.h"

TfrmBaseCounterLevel::TfrmBaseCounterLevel(QWidget* parent) : TCodeTableForm(basedata::memberLevelDesc(), parent) {}

QR_REGISTER_WINDOW(TfrmBaseCounterLevel, Mdi);
