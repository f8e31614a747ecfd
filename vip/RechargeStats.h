#pragma once
#include "platform/db/Db.h"
#include <QDate>
#include <QString>
#include <optional>

// The recharge statistics: every recharge, or the sums per card and pay method, by member or
// card, recharge day, pay method, the card's site and the card's category.
namespace vip::rechargestats {

struct Criteria {
    QString memberNo;           // when set, every card of the member; the card number is ignored
    QString cardStart;          // the start of card numbers
    QDate from, to;             // recharge days, both included; invalid: no bound
    QString payNo;
    QString site;               // the card's own site now
    QString category;
    bool detail = true;
};
db::Stmt statement(const Criteria& c);

// The member of a VIP or voucher card, looked up by its number.
struct Member {
    QString no, name;
};
std::optional<Member> member(const QString& cardId);
QString categoryName(const QString& code);

}
