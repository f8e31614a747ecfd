#pragma once
#include "families/ledger/LedgerAnalysisForm.h"
#include "families/ledger/LedgerDetailForm.h"

// The payables analysis over the supplier ledger and its detail.
namespace purchasing::payables {

// Purchases, fees, discount and payments of the audited rows, advance payments and deposits left
// out; a positive balance is owed to the supplier.
ledger::Ledger payablesLedger();
SqlFragment condition(const QString& supplier);

LedgerAnalysisDesc analysis();
LedgerDetailDesc detail();

}
