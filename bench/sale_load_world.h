#pragma once
#include "platform/db/Once.h"
#include "platform/db/Retry.h"
#include "platform/db/Fixed.h"
#include "pos/RetailBill.h"
#include <QList>
#include <QRandomGenerator>
#include <QStringList>

// The sale world of the load and crash runs: one site and warehouse, a shared set of goods with
// stock and of issued member cards, cash desks that save and audit retail bills over it, and the
// checks that what the desks did adds up in stock, cards and the ledger.
namespace saleload {

struct World {
    int goods = 200;
    int cards = 50;
    Fixed stock = Fixed(10000000);      // of each goods item, in base units
    Fixed balance = Fixed(10000000);    // stored value of each card
    Fixed points = Fixed(1000000);      // points of each card
    // Clerks move stock too: the stock is checked by the movement rule, not by the bills alone.
    bool backOffice = false;
};

// Site S01, warehouse 01, goods G0001... with a base unit and a box of 6, stock rows and cards
// C0001... issued, on the shared connection. The operator of the session is the desk's.
void seed(const World& w);
void setDeskOperator(int desk);

// A bill of 1 to 20 lines from the shared goods, half of them on a card that pays part of it
// from stored value and points.
pos::Bill randomBill(const World& w, QRandomGenerator& rng);

// What one desk did; an error is whatever a cashier would have been shown.
struct DeskStats {
    int saved = 0;
    int audited = 0;
    int refused = 0;
    QStringList errors;
    QStringList numbers;                // every number a save handed back
    QList<double> auditMs;
    // Beside each settlement: the time its transaction held rows other desks share, from its
    // first row lock to its COMMIT's answer (negative: it locked none).
    QList<double> lockedMs;
};
// Runs an action of a desk or clerk; an exception that ends it goes to errors as the person
// would have been shown it.
template <class F>
void shownErrors(QStringList& errors, F&& action)
{
    try {
        action();
    } catch (const db::DbError& e) {
        errors << QStringLiteral("%1 (%2)").arg(e.message(), e.nativeCode());
    } catch (const std::exception& e) {
        errors << QString::fromUtf8(e.what());
    }
}

// Saves and audits one new bill.
// attempt: the desk's own, kept as the desk window keeps it (written ahead, see
// core::doubt::deskLog); none: a passing one per bill.
void sellOne(const World& w, QRandomGenerator& rng, DeskStats& s, db::Attempt* attempt = nullptr);

// The checks of the database after the desks: each failure is one line; figures go to report.
struct Checks {
    QStringList failures;
    QStringList report;
    int bills = 0, audited = 0;
};
Checks check(const World& w);

// The connection as command-line arguments for a desk process, and back.
QStringList connectionArgs(const db::ConnSettings& s);
db::ConnSettings connectionFromArgs(const QStringList& args);
// The value of --name=value (or "--name value") in args, or def.
QString argValue(const QStringList& args, const QString& name, const QString& def = {});

double percentile(QList<double> v, double p);

} // namespace saleload
