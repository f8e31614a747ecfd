#pragma once
#include "families/stats/StatsReport.h"
#include <QString>
#include <optional>

// The recharge statistics: every recharge, or the sums per card and pay method, by member or
// card, recharge day, pay method, the card's site and the card's category.
namespace vip::rechargestats {

::stats::Report report();       // VIP充值统计

// The member of a VIP or voucher card, looked up by its number.
struct Member {
    QString no, name;
};
std::optional<Member> member(const QString& cardId);
// Enter in a card-number box: the card's member, or what the clerk is told instead.
struct CardLookUp {
    std::optional<Member> member;
    QString refusal;
};
CardLookUp lookUpCard(const QString& typed);
QString categoryName(const QString& code);

}
