#pragma once
#include "core/SqlFragment.h"
#include "platform/db/Db.h"
#include <optional>

// The lists of the party choosers (TfrmBCounterQ, TfrmBCounterDuoQ): counterno, Countername,
// Quyu and D_Level of BaseCounter (alias a), by code. Stopped parties (Static "1") are never
// listed; every typed text, area and kind is a bound value.
namespace parties::partychoosers {

// Which parties a chooser offers. ChooseMode (letter case counts) "1" the shops, "123" every
// site, "1234" every party; CustMode (case ignored) "customer" the members, "customer_Fkkh" the
// settlement customers, "customer_Fk" both, and replaces what ChooseMode gave. "customer_cd"
// keeps the ChooseMode list but, like the member lists, without the operator's site scope.
struct Mode {
    QStringList kinds;      // Stype values; empty: every kind
    bool scoped = true;     // only the sites granted to the operator (Oper_Counter)
};
// No list for modes the choosers do not know.
std::optional<Mode> modeOf(const QString& chooseMode, const QString& custMode);

// The member modes that show the chooser as "会员选择".
bool isMemberCaption(const QString& custMode);

enum class Match { Contains, StartsWith };

struct ListQuery {
    Mode mode;
    QString code;                   // part of counterno
    QString name;                   // part of Countername
    Match match = Match::Contains;
    std::optional<QString> area;    // a clicked area: only the parties filed directly under it
};

db::Stmt partyList(const ListQuery& q);

}
