/*
 * Registers an Mdi window that runs the ledger analysis form on the payables analysis.
 */
#include "purchasing/UfrmSup_SKtj.h"
#include "core/WindowRegistry.h"
#include "purchasing/Payables.h"

QR_REGISTER_WINDOW(TfrmSup_SKtj, Mdi);

TfrmSup_SKtj::TfrmSup_SKtj(QWidget* parent) : LedgerAnalysisForm(purchasing::payables::analysis(), parent) {}
