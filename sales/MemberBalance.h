#pragma once
#include "families/ledger/LedgerAnalysisForm.h"

// The balances of the customer ledger up to a day: per member (with its set meal and how many
// deliveries the balance still covers), or per settlement customer with the members settling
// through it. Balance = received + discount - sales - fees.
namespace sales::balance {

struct MemberCriteria {
    QString member;
    QDate historyDate;          // ledger rows up to this day
    QStringList areas, types;   // codes
    QString tel, address;       // tel at the start, address anywhere
    QDate expiry;               // the member's Edate up to this day
    QString status;             // "可用", "停用" or empty
    QString setMeal;            // a set-meal template code that names one
    QStringList weekdays;       // delivery day numbers
    QStringList goodsCategories;
};

struct CustomerCriteria {
    QString customer;
    QString fkNo;               // its settlement customer, when it has one
    QStringList areas, types;
    QString tel, address;
};

// One row per member that has an area and a member type.
ledger::Ledger memberLedger();
SqlFragment memberCondition(const MemberCriteria& c);
// One row per settlement customer (a party settling for itself is its own).
ledger::Ledger customerLedger();
SqlFragment customerCondition(const CustomerCriteria& c);

// How many deliveries of amount a balance covers: the largest whole number not above their
// ratio; 0 without an amount.
qint64 deliveriesLeft(const Fixed& balance, const Fixed& amount);

QString setMealName(const QString& code);
QString memberName(const QString& code);

LedgerAnalysisDesc memberAnalysis();
LedgerAnalysisDesc customerAnalysis();

}
