#pragma once
#include "core/Record.h"
#include "platform/db/Db.h"
#include "platform/db/Once.h"
#include "platform/devices/TextReceipt.h"
#include <QSqlDatabase>
#include <QSqlRecord>
#include <optional>

// The recharge of an issued card: amount plus gift taken at a site, numbered "CZSTOR", with its
// receipt. The card changes only while it is still issued; its balance is read again inside the
// transaction, so several desks recharging one card each add exactly their amount.
namespace vip::recharge {

// The issued card of that number (kinds 1 to 3), with the server's time as nowDt.
std::optional<QSqlRecord> card(const QString& cardId);
// The business day of a card read: the server's day of its nowDt, "yyyy-MM-dd".
QString businessDay(const QSqlRecord& card);

// The pay methods for the look-up box, and the name of one.
struct PayMethod {
    QString code, name;
};
QList<PayMethod> payMethods();
QString payName(const QString& code);
// The recharges of a card, newest first.
db::Stmt history(const QString& cardId);

// A typed amount; a text without digits ("", "-", ".") counts as 0. check() refuses one with
// digits that is no number (more than fourteen whole places) before anything is saved.
Fixed amountOf(const QString& text);

// The fields of the window as the cashier left them.
struct Form {
    QString cardId;             // of the card shown; empty when none is shown
    QString payName;
    QString amount;
    QString siteName;
    QString gift;
};
enum Field { FCard, FPay, FAmount, FSite, FGift };
std::optional<core::Refusal> check(const Form& f);

struct Recharge {
    QString cardId, cdNo;
    QString site, siteName;     // where the money is taken
    QString operTime;           // the business day of the card read
    QString payNo, payName;
    Fixed amount, gift;
    QString man, manName;
    QString remarks;            // a batch row's remark; empty from the window
};

enum class Outcome {
    Done,
    DayClosed,      // the site's day is carried over: nothing written, no number drawn
    CardChanged,    // the card is no longer issued: nothing written
    BelowZero,      // amount and gift would take the balance below zero: nothing written
    NumberTaken     // the drawn number exists already: nothing written
};
struct Saved {
    Outcome outcome = Outcome::Done;
    QString lsh;
    Fixed before, after;        // the balance inside the transaction
    QDateTime mandate;          // the server's time of the save
};
// True when the site's business day has a carry-over row, whatever its flag.
bool dayClosed(const QString& site, const QString& day);
// On the shared connection, in one transaction that stores the attempt's key: an answer lost at
// the commit is settled by asking for it (db::once). The plain form keeps one attempt for the
// same recharge tried again after an outcome that could not be learned.
Saved save(const Recharge& r);
Saved save(const Recharge& r, db::Attempt& attempt);
// On a connection of the caller's own (another desk): the number is drawn there first, then the
// recharge runs in a transaction of its own there. Throws db::DbError.
Saved save(QSqlDatabase connection, const Recharge& r);
// What the cashier is told of an outcome other than Done: the message and its caption.
core::Refusal refusal(Outcome o);

// ---- many cards at once -----------------------------------------------------------------------
// True when any site's day of that business day is carried over.
bool anyDayClosed(const QString& day);
// The pay method of a batch: the first marked as cash, else the one named "现金", else the one
// with the lowest code.
std::optional<PayMethod> batchPayMethod();
// Every recharge in one transaction on the shared connection, each numbered and recorded as a
// single recharge is, on the server's day of the save (operTime is ignored). When one of them
// cannot be done nothing at all is written: failed is its index and outcome says why.
struct BatchSaved {
    Outcome outcome = Outcome::Done;
    int failed = -1;
    QStringList numbers;        // of the recharges, in order
};
BatchSaved saveBatch(const QList<Recharge>& all);

// ---- the receipt ----------------------------------------------------------------------------
// [Pos_print] of Sys_set.ini.
using TicketSettings = devices::TicketHeader;
TicketSettings readTicketSettings();

struct Ticket {
    bool reprint = false;
    QString cardId, memberName, category;
    Fixed amount, gift;
    QDateTime date;             // of the recharge
    QString cashier;
    QString clock;              // the desk's time "hh:mm"
};
// The lines of one copy: font 宋体, 10 points, the address and telephone at 9.
devices::Receipt ticketReceipt(const TicketSettings& s, const Ticket& t);

// Prints the receipt as often as the settings say. The message to show, empty when none:
// "没有设置小票打印！" when not set up, the printer's failure otherwise.
struct Printed {
    bool failed = false;
    QString message;
};
Printed printTicket(const Ticket& t);

}
