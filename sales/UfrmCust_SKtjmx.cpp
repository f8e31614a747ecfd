/*
 * Feeds the shared ledger detail window with the detail description built for the Customers book.
 */
#include "sales/UfrmCust_SKtjmx.h"
#include "core/WindowRegistry.h"
#include "sales/ReceivablesAnalysis.h"

QR_REGISTER_WINDOW(TfrmCust_SKtjmx, Mdi);

TfrmCust_SKtjmx::TfrmCust_SKtjmx(QWidget* parent)
    : LedgerDetailForm(sales::receivables::detail(sales::receivables::Book::Customers), parent)
{
}
