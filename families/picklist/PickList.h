#pragma once
#include "core/SqlFragment.h"
#include "platform/db/Db.h"
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

// The statements of the point-of-sale pick-lists: audited bills of one site, narrowed by card,
// on-account customer and earliest date. The tables come from the member's source (fixed names
// of code); every value a person typed is bound.
namespace picklist {

// Where a member's bills live. Every text is SQL of the member's code, never of a field.
struct Source {
    QString from;           // "mat_xchuMt a inner join mat_xchudt b on b.lsh = a.lsh inner join ..."
    QString linesFrom;      // the same without the joins the numbers alone need; empty: from
    QString where;          // "a.flag = '1' and a.mark = '3'"
    QString siteColumn;     // "c.counterno"
    QString columns;        // the select list of a bill's lines
};

// The criteria as the window shows them.
struct Criteria {
    QString site;           // Edt_shopid
    QString card;           // Edt_Card_id, as typed
    bool cardLooked = false;// the card was confirmed (Edt_cd_name is filled)
    QString gzNo;           // Edt_gzno
    bool gzNamed = false;   // Edt_gzname is filled
    QDate from;             // DTPorderdate; invalid: no limit
};

// The earliest sale date the criteria ask for: a typed card number reaches back 7 days more.
QDate earliestDate(const Criteria& c);
// The condition of the criteria, every value bound.
SqlFragment condition(const Source& s, const Criteria& c);
// The distinct bill numbers, ascending.
db::Stmt numbersStatement(const Source& s, const Criteria& c);
// The lines of one bill with its header fields, in line order.
db::Stmt linesStatement(const Source& s, const QString& lsh);

// The name of a site of the operator (types 1 to 3); empty when the code names none of them.
QString siteName(const QString& code);
// The name of an on-account customer (types 4 and 5); empty when there is none.
QString gzName(const QString& code);
// The holder's name of a card; nothing when no card has that number.
std::optional<QString> cardName(const QString& cardId);
// The sites the operator works at (oper_counter), by code; allSites: every site of basecounter.
QStringList operatorSites(const QString& empCode, bool allSites);

}
