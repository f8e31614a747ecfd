#pragma once
#include "families/lightdoc/LightDoc.h"

// The site's deposit slip (basecounter_zzd): cash a site takes in (zr) or hands to the bank (zc)
// on one day and shift. Its audit and un-audit are refused while the site's day is posted.
namespace parties {

const lightdoc::Family& depositSlip();
// The name of a site within the operator's site scope, empty when none.
QString slipSiteName(const QString& code);
// The audited slips of the site on that day, by number.
QList<QSqlRecord> sameDaySlips(const QString& site, const QDate& day);
// The columns of the slip query's list, over the alias a.
QString slipQuerySelect();

}
