#pragma once
#include "families/ledger/Ledger.h"
#include <QDate>
#include <QString>
#include <QStringList>

// The cash of a site's business day: opening balance, recharges, takings by tender, deposits
// and what is left in cash, from the audited documents; and the posting of a site-day, after
// which its deposit slips and checkout bills stay as they are.
namespace pos::daycarry {

// The figures in grid order; the cash balance is the ledger's balance.
const QStringList& figures();
const ledger::Ledger& cashLedger();

// Detail kinds.
extern const QString kRecharge, kCheckout, kRetail, kDeposit, kNoBill;

struct Criteria {
    QString site;               // a site code: that site only, with no scope test
    QStringList areas;          // area codes (without a site code)
    QDate from, to;
    bool byDay = true;          // 显示日期: one row per site and day, else per site for the period
    bool posted = false;        // 记账 / 未记: one alone filters (by-day only)
    bool unposted = false;
};

struct Row {
    QString site, name;
    QDate day;                  // by-day rows only
    Fixed opening;              // period rows with a start date
    QMap<QString, Fixed> figures;
    Fixed balance;              // 现金结余
    bool posted = false;        // by-day: the site-day is posted; period rows count as posted
};

QList<Row> carryOver(const Criteria& c);

// The documents behind one figure of a row: the figure's kinds, the row's day (by day) or the
// period of the last query, opening rows for 期初额 and 现金结余 of a period with a start.
QList<ledger::DetailRow> detail(const Criteria& lastQuery, const QString& site, const QDate& day, const QString& figure);

enum class PostResult { Posted, AlreadyPosted };
// Posts the site-day under a new "BJSTOR" number. A second post of the same site-day is
// refused by the database, also when two operators post at once.
PostResult post(const QString& site, const QString& siteName, const QDate& day);
// Removes the site-day's posting; false when it was not posted.
bool unpost(const QString& site, const QDate& day);
bool isPosted(const QString& site, const QDate& day);

// The lines of the day slip of one row: text and point size.
struct SlipLine {
    QString text;
    int size = 10;
};
QList<SlipLine> daySlip(const Row& r, const QString& shopName, const QDateTime& printed);

}
