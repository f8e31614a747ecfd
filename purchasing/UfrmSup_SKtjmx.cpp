/*
 * Registers an Mdi window that runs the ledger detail form on the payables detail description.
 */
#include "purchasing/UfrmSup_SKtjmx.h"
#include "core/WindowRegistry.h"
#include "purchasing/Payables.h"

QR_REGISTER_WINDOW(TfrmSup_SKtjmx, Mdi);

TfrmSup_SKtjmx::TfrmSup_SKtjmx(QWidget* parent) : LedgerDetailForm(purchasing::payables::detail(), parent) {}
