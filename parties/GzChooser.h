#pragma once
#include "core/SqlFragment.h"
#include "platform/db/Db.h"
#include <QStringList>
#include <optional>

// The list of the on-account customer chooser (TfrmBCounterQ_Gz): counterno and Countername of
// baseCounter_gz (alias a), by code. Stopped customers (static "1") are never listed; every
// typed text, area, kind and flag is a bound value.
namespace parties::gzchooser {

// Which rows the chooser offers. KindMode (letter case counts): empty or "gs_1234" the rows of
// flag "0", "gs_123" / "gs_2" / "gs_3" / "gs_4" those of some kinds among them, "bsc_..." the same
// with flag "1", "1", "12", "123", "124", "4" and "1234" by kind alone. ChooseMode (case ignored)
// "customer" kind 4, "customer_Fkkh" kind 5, "customer_Fk" kinds 4 and 5: it replaces what
// KindMode gave and lifts the operator's site scope.
struct Mode {
    QStringList kinds;              // Stype values; empty: every kind
    std::optional<QString> flag;    // flag value; none: any
    bool scoped = true;             // only the sites granted to the operator (Oper_Counter)
};
// No list for a KindMode outside the table (without a customer ChooseMode).
std::optional<Mode> modeOf(const QString& kindMode, const QString& chooseMode);

// The customer modes that show the chooser as "挂单客户选择".
bool isCustomerCaption(const QString& chooseMode);

struct ListQuery {
    Mode mode;
    QString code;                   // part of counterno
    QString name;                   // part of Countername
    std::optional<QString> area;    // a clicked area: only the customers filed directly under it
};

db::Stmt customerList(const ListQuery& q);

}
