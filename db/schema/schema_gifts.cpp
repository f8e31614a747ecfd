#include "db/schema/Schema.h"

namespace schema {
namespace {

// Gifts: categories, records, the gift stock and the six gift documents. The stock quantities
// (LP_counter.num, lp_info.TFnum and synum) are written only by the gift stock procedures.
const QString kHead =
    "ord {ID}, lsh {TEXT} NOT NULL, orderdate {DATE}, remarks {TEXT} DEFAULT '', man {TEXT} DEFAULT '', "
    "man_na {TEXT} DEFAULT '', mandate {DATETIME} DEFAULT {NOW}, flag {TEXT} NOT NULL DEFAULT '0', "
    "mark {TEXT} NOT NULL DEFAULT '0', isprint {INT} NOT NULL DEFAULT 0, HjSL {NUM} NOT NULL DEFAULT 0, "
    "HjJE {NUM} NOT NULL DEFAULT 0, checkman {TEXT} DEFAULT '', checkman_na {TEXT} DEFAULT '', checkdate {DATETIME}, "
    "AttemptKey {TEXT}";
// The site documents name one site.
const QString kSite = ", CounterNo {TEXT} DEFAULT '', CounterName {TEXT} DEFAULT ''";
const QString kLines =
    "ord {ID}, lsh {TEXT} NOT NULL, lp_no {TEXT} NOT NULL, lp_name {TEXT} DEFAULT '', dj {NUM} NOT NULL DEFAULT 0, "
    "jf {NUM} NOT NULL DEFAULT 0, num {NUM} NOT NULL DEFAULT 0, remark {TEXT} DEFAULT ''";

void document(Part& p, const QString& head, const QString& lines, const QString& headExtra = {})
{
    const QString h = head.toLower(), l = lines.toLower();
    p.tables << Table{head, kHead + headExtra,
                      {"CREATE UNIQUE INDEX ux_" + h + "_lsh ON " + head + "(lsh)",
                       "CREATE INDEX ix_" + h + "_date ON " + head + "(orderdate)",
                       "CREATE UNIQUE INDEX ux_" + h + "_attempt ON " + head + "(AttemptKey)"},
                      {}};
    p.tables << Table{lines, kLines,
                      {"CREATE INDEX ix_" + l + "_lsh ON " + lines + "(lsh)",
                       "CREATE INDEX ix_" + l + "_lp ON " + lines + "(lp_no)"},
                      {}};
}

Part giftsSchema()
{
    Part p;
    // One level in practice: a first-level category holds '' as its parent.
    p.tables << Table{"LP_lb", "LB {TEXT} NOT NULL PRIMARY KEY, Lbname {TEXT}, Parentid {TEXT} DEFAULT '', Remark {TEXT}",
                      {"CREATE INDEX ix_lp_lb_parent ON LP_lb(Parentid)"},
                      {}};
    // TFnum: what the warehouses received net (gift-in, return, profit and loss); synum: what
    // they handed to the sites net (distribution less recovery). TFnum - synum is the gift's
    // stock in the warehouses.
    p.tables << Table{"lp_info",
                      "ord {ID}, lp_no {TEXT} NOT NULL, lp_name {TEXT}, lb {TEXT}, dj {NUM} DEFAULT 0, "
                      "JF {NUM} DEFAULT 0, TFnum {NUM} NOT NULL DEFAULT 0, synum {NUM} NOT NULL DEFAULT 0, "
                      "Remark {TEXT}, Static {TEXT} NOT NULL DEFAULT '0', flag {TEXT} NOT NULL DEFAULT '0'",
                      {"CREATE UNIQUE INDEX ux_lp_info_no ON lp_info(lp_no)", "CREATE INDEX ix_lp_info_lb ON lp_info(lb)"},
                      {}};
    // The gift stock: flag '0' a warehouse's row (the central store has the code ''), flag '1'
    // a site's row; one row per place and gift, priced as the gift record was at its last move.
    p.tables << Table{"LP_counter",
                      "ord {ID}, Counterno {TEXT} NOT NULL DEFAULT '', lp_no {TEXT} NOT NULL, dj {NUM} NOT NULL DEFAULT 0, "
                      "jf {NUM} NOT NULL DEFAULT 0, num {NUM} NOT NULL DEFAULT 0, flag {TEXT} NOT NULL DEFAULT '1'",
                      {"CREATE UNIQUE INDEX ux_lp_counter ON LP_counter(flag, Counterno, lp_no)",
                       "CREATE INDEX ix_lp_counter_lp ON LP_counter(lp_no)"},
                      {}};

    document(p, "LP_RKMT", "LP_RKDT");              // gift-in
    document(p, "LP_THMT", "LP_THdT");              // gift return
    document(p, "LP_SYMT", "LP_SYdT");              // gift profit and loss
    document(p, "LP_FFMT", "LP_FFDT", kSite);       // distribution to a site
    document(p, "LP_HSMT", "LP_HSDT", kSite);       // recovery from a site
    document(p, "LP_zgsymt", "Lp_zgsydt", kSite);   // profit and loss of a site
    return p;
}

}
QR_SCHEMA_PART(310, giftsSchema);
}
