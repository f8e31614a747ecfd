#pragma once
#include "core/Record.h"
#include "platform/db/Db.h"
#include <QDate>
#include <QString>
#include <optional>

// The card query: cards of every kind and status but only made, by holder data, category,
// site, birth days, discount and expiry.
namespace vip::cardquery {

struct Criteria {
    QDate birthFrom, birthTo;       // invalid: no bound
    QString cardStart, nameStart, telStart, lb, email, addressStart;
    QString zkLow, zkHigh;
    QString site;
    int kind = 0;                   // 0 every kind, 1 VIP, 2 voucher, 3 cash card
    int status = 0;                 // 0 every status, 1 placed .. 5 replaced
    QDate endFrom, endTo;
};
db::Stmt statement(const Criteria& c);
// The name of a site of kind 1 to 3 in use; empty when none.
QString siteName(const QString& code);

}

// The birthday reminder: issued VIP cards whose holder's birthday (month and day) falls in a
// range of days, on a day or in a month.
namespace vip::birthday {

// The days ahead of "特定查询": num of the 'vip_sj' row of Vip_set, else 7.
int aheadDays();
// The month before or after, on the same day or the month's last one (31 March -> 28 February).
QDate monthBefore(const QDate& d);
QDate monthAfter(const QDate& d);
// "开始日期不能大于结束日期！" when to lies before from.
std::optional<core::Refusal> checkRange(const QDate& from, const QDate& to);
// The birthdays from one day to another, both included, by month and day ("mm-dd" shown); a
// range over the year's end runs on into January, one of a year or more takes every day.
db::Stmt range(const QDate& from, const QDate& to);
// The birthdays of the day's month, or of the day (the whole birth date shown, oldest first).
// On 28 February of a year without 29 February the birthdays of the 29th are there too.
db::Stmt month(const QDate& day);
db::Stmt day(const QDate& day);

}
