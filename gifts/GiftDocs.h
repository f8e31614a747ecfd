#pragma once
#include "families/goodsdoc/DocForm.h"
#include "families/query/QueryForm.h"
#include <QDate>
#include <QDateTime>

// The six gift documents: gift-in, gift return and gift profit and loss of the central store,
// and the distribution to a site, the recovery from a site and the profit and loss of a site.
// Members of the goods-document family with gift lines; only the audit and the un-audit move
// gift stock, through the kind's gift stock procedure inside the audit's transaction, and a
// document the stock cannot bear is refused whole, with nothing changed.
namespace gifts::docs {

using goodsdoc::Result;

enum class Kind { In, Return, Loss, Out, Back, SiteLoss };

struct KindInfo {
    Kind kind;
    QString className;              // the window
    QString formName;               // rights key, the Frm_ID of its menu row
    QString caption;                // window, log rows and print
    QString dateLabel;
    QString headTable, lineTable;
    QString numberKey;
    QString procedure;              // the gift stock procedure
    int auditSign;                  // @sllx of the audit; the un-audit passes the opposite
    bool site;                      // names one site (CounterNo, CounterName)
    bool defaultSite;               // a new one starts at the operator's only site
    QString queryClass, queryCaption;
};
const KindInfo& info(Kind k);
QList<Kind> allKinds();

struct GiftDoc {
    QString lsh;
    QDate orderdate;
    QString remarks;
    QString counterNo, counterName;     // site kinds only
    QString man, manName;
    QDateTime mandate;
    int isprint = 0;
    QString flag;
    QString checkman, checkmanName;
    QDateTime checkdate;
    Fixed hjsl;
    QList<goodsdoc::GoodsLine> lines;   // matno lp_no, matname lp_name, price dj, jf, num, remark
    QList<qint64> removedOrds;
};

// A gift by its code as a line takes it: name, price and points, fixed assets too; nullopt
// when there is no such record.
std::optional<goodsdoc::GoodsLine> giftLine(const QString& lpNo);

// The site's name within the operator's site scope, empty when it is none of his sites.
QString siteName(const QString& code);
// The site a new distribution or recovery starts at: the operator's only site; empty for
// "Admin" and for an operator with none or several.
QString defaultSite();

// The first problem before a save: the site (site kinds), the date, then the lines (known gift,
// not repeated, whole quantities).
std::optional<goodsdoc::Problem> check(Kind k, const GiftDoc& d);

// The life cycle: save (numbers a new one under the kind's key), audit, un-audit, delete, load.
Result save(Kind k, GiftDoc& d);
Result audit(Kind k, const QString& lsh);
Result unAudit(Kind k, const QString& lsh);
Result remove(Kind k, const QString& lsh);
std::optional<GiftDoc> load(Kind k, const QString& lsh);

// The document as the family's window holds it (the site as the codes CounterNo, CounterName).
goodsdoc::FormDoc formOf(const GiftDoc& d);
GiftDoc docOf(const goodsdoc::FormDoc& f);

// The window's descriptor and its query's.
goodsdoc::GoodsDocDesc descriptor(Kind k);
QueryDesc queryDescriptor(Kind k);

}
