#pragma once
#include "families/lightdoc/LightDoc.h"

// The membership pause request (basecounter_psDateSQ): its audit moves the member's end date
// later by the paused days, its un-audit moves it back by the same days, each in its transaction.
namespace parties {

const lightdoc::Family& pauseRequest();
// The member's name (stype 4), empty when the code is no member's.
QString pauseMemberName(const QString& code);
// The day after the latest end of the member's audited pauses that end after today; null when none.
QDate proposedPauseStart(const QString& member);
// The member's audited requests, by number.
QList<QSqlRecord> auditedPauses(const QString& member);
// The columns of the request query's list, over the alias a.
QString pauseQuerySelect();

}
