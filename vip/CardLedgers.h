#pragma once
#include "families/ledger/LedgerAnalysisForm.h"
#include "families/ledger/LedgerDetailForm.h"

// The card money ledgers: per site what came in on cards and went out (会员卡收入平衡), and per
// card its stored value (会员卡余额), each with its detail whose last balance is the list's figure.
namespace vip::cardledgers {

// Recharges taken at the site, card payments of audited checkout bills there and the transfers
// of its audited deposit slips.
ledger::Ledger incomeLedger();
LedgerAnalysisDesc incomeAnalysis();
LedgerDetailDesc incomeDetail();

// Recharges and their gift amounts, card payments of audited checkout and retail bills, per card
// at its issuing site.
ledger::Ledger balanceLedger();

struct CardCriteria {
    QString card;               // exact when exactCard, else a part of the number
    bool exactCard = false;
    QString category, site;     // the card's category and issuing site
    QStringList areas;          // of the issuing site; ignored with a site
    QString usedAt;             // only cards with a movement at this site in the period
    QDate from, to;
};
SqlFragment cardCondition(const CardCriteria& c);
// Whether a row shows with "显示 不全为0" ticked.
bool notAllZero(const ledger::SummaryRow& r);

LedgerAnalysisDesc balanceAnalysis();
LedgerDetailDesc balanceDetail();

// The name of a site of kind 1, 2 or 3, without the operator's data scope.
QString anySiteName(const QString& code);
// The title of a site column: the start-up's name of a cash desk.
QString deskName();

}
