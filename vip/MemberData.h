#pragma once
#include "core/Record.h"
#include "core/SqlFragment.h"
#include "platform/db/Db.h"
#include <QDate>
#include <QSqlRecord>
#include <optional>

// The holder data of the cards in members' hands (issued, lost or stopped): their lists, the
// card by its key, the find dialog's condition and the edit of one card with its log row.
// Balance, points, status, number and validity are never written here.
namespace vip::memberdata {

// The cards of a category or a kind; the tree's root ("#%#@") lists none.
db::Stmt ofCategory(const QString& lb);
db::Stmt ofKind(const QString& kind);
db::Stmt found(const SqlFragment& filter);
// The card of that key, with its category name (lb_na); empty when there is none.
QSqlRecord byOrd(int ord);

// The find dialog's criteria; an empty box adds nothing, kind 0 and password 0 are every one.
struct Find {
    QString cardStart, first, last, lb;
    QDate madeFrom, madeTo;
    QString zkLow, zkHigh;
    int kind = 0;               // 1 VIP, 2 voucher, 3 cash card
    QString name, tel, qq, email, zjhao, tel2;
    QDate birthday;
    bool stopped = false;
    int password = 0;           // 1 not used, 2 used
};
SqlFragment findFilter(const Find& f);

// The card panel as the operator left it.
struct Form {
    int ord = 0;
    QString cardId;
    QString cdName;
    QString kind;               // "1" VIP, "2" voucher, "3" cash card
    QString lb, lbName;
    QString discount;
    QString tel, sex, birthday;  // birthday "yyyy-MM-dd"
    QString qq, email, zjhao, tel2, address, postcode;
    bool withPassword = false;
    QString password;           // a new password; empty keeps the stored one
    bool hasStoredPassword = false;
};
enum Field { FCard, FCategory, FName, FTel, FBirthday, FPassword, FDiscount };
// The save's checks, in the window's order.
std::optional<core::Refusal> check(const Form& f);
// A VIP card whose mobile number another issued card has: the save asks before it goes on.
bool mobileRepeated(const Form& f);
// The update and its "修改" log row in one transaction; refused when the card has left the
// members' hands meanwhile.
std::optional<core::Refusal> save(const Form& f, const QString& caption);

}
