#pragma once
#include "families/query/QueryForm.h"
#include <QDateTime>

// The bill queries of the two cash desks: bills with their payment split over the lines of the
// clicked one. Neither writes; the operator's site scope is the only restriction.
namespace pos::billquery {

enum class Desk { Retail, Checkout };

struct Criteria {
    bool audited = true, unaudited = false;     // one alone filters
    QString lsh;
    QDateTime from, to;                         // audit time, to the minute; invalid: open
    QString man, checkMan;
    QDate madeFrom, madeTo, checkedFrom, checkedTo;
    QString store;                              // retail only
    QString site;                               // replaces the site scope and the areas
    QStringList areas;
    QString card, holder, tel;                  // each matched anywhere
    QString goods;                              // a goods (item) code; counts only when found
    QStringList categories;
    QString gg, unit;
};

db::Stmt heads(Desk d, const Criteria& c);
db::Stmt lines(Desk d, const QString& lsh);

// The names beside codes; a site outside the operator's scope has none.
QString goodsName(Desk d, const QString& code);
QString siteName(const QString& code);

QueryDesc descriptor(Desk d);

}
