/*
 * Runs the shared ledger detail window on the description that detail() builds for the OnAccount
 * book.
 */
#include "sales/UfrmCust_SKtjmx_Gz.h"
#include "core/WindowRegistry.h"
#include "sales/ReceivablesAnalysis.h"

QR_REGISTER_WINDOW(TfrmCust_SKtjmx_Gz, Mdi);

TfrmCust_SKtjmx_Gz::TfrmCust_SKtjmx_Gz(QWidget* parent)
    : LedgerDetailForm(sales::receivables::detail(sales::receivables::Book::OnAccount), parent)
{
}
