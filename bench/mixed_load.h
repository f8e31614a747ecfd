#pragma once
#include "bench/sale_load_world.h"
#include <QDate>
#include <QJsonObject>
#include <QMap>

// The back office beside the desks: clerk processes that save, audit, un-audit and tally goods
// receipts, purchase returns, transfers, requisitions, profit-and-loss documents and sales notes
// over the desks' goods in warehouses 01 and 02, dated in this month and the last; and a report
// process that runs the monthly stock report and the historical stock over and over and, once
// the clerks are well under way, carries warehouse 01 over for last month.
namespace saleload {

// The month the run closes while it sells, and the day before it (the seed's carry-over ends
// there, so that the movement rule opens from the seeded stock).
struct Months {
    QDate closedFrom, closedTo;
    static Months around(const QDate& today);
};

// Warehouse 02 with the same stock, a supplier, a member customer, a department and the seed's
// carry-over of both warehouses (the stock they start with) ending the day before closedFrom.
void seedBackOffice(const World& w, const Months& m);

// Times per operation, in ms.
using Timings = QMap<QString, QList<double>>;

// An audit or un-audit of a document that moves warehouse 01's stock: when it ran (ms since the
// epoch), whether the document is dated in the closed month, and how it ended.
struct LockedTry {
    bool closedMonth = false;
    qint64 start = 0, end = 0;
    enum Outcome { Done, MonthLocked, OtherRefusal } outcome = Done;
};

// A document the clerk audited, which it may un-audit later.
struct ClerkDoc {
    int kind = 0;
    QString lsh;
    bool closedMonth = false, touches01 = false;
};

struct ClerkStats {
    int saved = 0, audited = 0, unAudited = 0, tallied = 0, refused = 0;
    QStringList errors;             // what a clerk would have been shown that no rule explains
    QStringList numbers;
    Timings ms;
    QList<LockedTry> tries;
    QList<ClerkDoc> held;           // audited now, to un-audit later; not reported
};

// One document: saved, audited, at times tallied, and now and then an earlier one un-audited.
void clerkOne(const World& w, const Months& m, QRandomGenerator& rng, ClerkStats& s);

QJsonObject toJson(const ClerkStats& s);
ClerkStats clerkFromJson(const QJsonObject& o);

struct ReportStats {
    int runs = 0;
    qint64 carryStart = 0, carryEnd = 0;    // ms since the epoch; 0: no carry-over was made
    QString carryLsh;
    QStringList errors;
    Timings ms;
};
// Until stopFile exists: the monthly report of each warehouse for this month and the
// historical stock at a past day; the carry-over once `carryAfter` clerk documents are audited.
ReportStats reportLoop(const Months& m, int carryAfter, const QString& stopFile);
QJsonObject toJson(const ReportStats& s);
ReportStats reportFromJson(const QJsonObject& o);

// The checks of the back office after the run.
void checkBackOffice(const World& w, const Months& m, const ReportStats& report, const QList<ClerkStats>& clerks,
                     Checks& c);

void mergeTimings(Timings& into, const Timings& from);

} // namespace saleload
