#pragma once
#include "families/goodsdoc/DocForm.h"
#include "families/query/QueryForm.h"
#include "vip/PointsRedemption.h"

// The points redemption "积分换购" as a gift-line member of the goods-document family: the card
// and what it gives as the header's codes, the gifts as gift lines picked from the card's site.
namespace vip::redemption {

// The header's code columns of the window's value.
inline const QString kCard = QStringLiteral("Card_id");
inline const QString kHolder = QStringLiteral("cd_name");
inline const QString kMember = QStringLiteral("cd_no");
inline const QString kCategory = QStringLiteral("lb_na");
inline const QString kSite = QStringLiteral("counterno");
inline const QString kAvailable = QStringLiteral("KyJF");

goodsdoc::FormDoc formOf(const Redemption& r);
Redemption redemptionOf(const goodsdoc::FormDoc& f);

// A card typed into the header: its holder, member number, category, site and current points
// into the value's codes; all empty for a number that is no issued card.
void takeCard(goodsdoc::FormDoc& f, const QString& cardId);
// The points the lines redeem, and the points the card had when it was entered.
Fixed redeemedPoints(const goodsdoc::FormDoc& f);
Fixed availablePoints(const goodsdoc::FormDoc& f);

goodsdoc::GoodsDocDesc descriptor();
QueryDesc queryDescriptor();
// The card category criterion of the query: the cards that belong to the category now.
SqlFragment categoryCondition(const QString& lb);

}
