#pragma once
#include "families/goodsdoc/Document.h"
#include "platform/db/Fixed.h"
#include <QString>
#include <optional>

// What the audits of the cash-desk bills share beyond the document life cycle: the member card
// read under a row lock, and the card's money and points.
namespace pos {

using goodsdoc::Desk;
using goodsdoc::LedgerSale;
using goodsdoc::sessionAuditor;
using goodsdoc::writeLedgerSale;
using BillState = goodsdoc::State;

struct Card {
    QString status;
    Fixed balance, points;
};

// The card as it stands, locked for the rest of the transaction on PostgreSQL; nullopt when
// there is no such card.
std::optional<Card> lockCard(const Desk& d, const QString& cardId);

// Why the card cannot take a bill that takes cardM of its stored value and fhjf of its points
// and earns xfjf (negative on a return): it is missing or not issued (static '2'), its balance
// or points are short, or the return would leave its points below zero. Empty when it can; the
// card stays locked for the transaction.
QString cardRefusal(const Desk& d, const QString& cardId, Fixed cardM, Fixed fhjf, Fixed xfjf = {});

// Posts a bill to its card (stored value out, points earned and used) when the card is issued,
// its balance and points cover the bill and its points stay at zero or above; else nothing
// changes and the reason is returned.
QString postToCard(const Desk& d, const QString& cardId, const QString& lsh, Fixed cardM, Fixed fhjf, Fixed xfjf);

// Why an un-audit cannot take back the net points (earned − returned) the bill gave the card:
// they have been spent since. Empty when it can (or the card no longer exists).
QString unAuditPointsRefusal(const Desk& d, const QString& cardId, Fixed netPoints);

// The same judged on a card read already (locked along with the stock rows).
QString cardRefusal(const std::optional<Card>& card, Fixed cardM, Fixed fhjf, Fixed xfjf);
QString unAuditPointsRefusal(const std::optional<Card>& card, Fixed netPoints);

// An un-audit's taking back of a bill from its card: refused (why) when the net points it gave
// (xfjf − fhjf) have been spent since, else its stored value and points go back, with the
// action's other writes where the desk holds them.
QString takeBackFromCard(const Desk& d, const QString& cardId, const QString& lsh, Fixed cardM, Fixed fhjf, Fixed xfjf);

// A bill's effect on its card: sign -1 posts it (stored value out, points earned and used),
// 1 takes it back. No row changes for a card that no longer exists.
void moveCardValues(const Desk& d, const QString& cardId, const QString& lsh, Fixed cardM, Fixed fhjf, Fixed xfjf,
                    int sign);

}
