/*
 * Registers an Mdi window that runs the light-document form on the supplier payment family.
 */
#include "purchasing/UfrmSup_inmoney.h"
#include "core/WindowRegistry.h"
#include "purchasing/SupplierPayment.h"

TfrmSup_inmoney::TfrmSup_inmoney(QWidget* parent) : LightDocForm(purchasing::supplierPayment(), parent) {}

QR_REGISTER_WINDOW(TfrmSup_inmoney, Mdi);
