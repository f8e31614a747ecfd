/*
 * Registers an Mdi window that runs the statistics frame on the supplier payment report.
 */
#include "purchasing/ufrmSup_inmoneyQ.h"
#include "core/WindowRegistry.h"
#include "purchasing/PurchaseStats.h"

QR_REGISTER_WINDOW(TfrmSup_inmoneyQ, Mdi);

TfrmSup_inmoneyQ::TfrmSup_inmoneyQ(QWidget* parent) : TStatForm(purchasing::stats::supplierPayReport(), parent) {}
