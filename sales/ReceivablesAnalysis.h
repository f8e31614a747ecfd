#pragma once
#include "families/ledger/LedgerAnalysisForm.h"
#include "families/ledger/LedgerDetailForm.h"

// The receivables analyses over the customer ledger and the on-account ledger, and their details.
namespace sales::receivables {

enum class Book { Customers, OnAccount };

struct Criteria {
    QString customer;           // a party code
    QString fkNo;               // its settlement customer, when it has one
    QStringList areas, types;   // area and party-type codes
    bool rollUp = false;        // members under their settlement customer
};

// Sales, fees, discount and receipts of the ledger's audited rows, advance payments and deposits
// left out; rolled up, a member's rows count under its settlement customer.
ledger::Ledger receivablesLedger(Book book, bool rollUp);
SqlFragment condition(Book book, const Criteria& c);
// The party's name and settlement customer (members and settlement customers only).
std::pair<QString, QString> partyOf(Book book, const QString& code);

LedgerAnalysisDesc analysis(Book book);
LedgerDetailDesc detail(Book book);

}
