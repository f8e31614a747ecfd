#include "db/schema/Schema.h"

namespace schema {
namespace {
// Goods, their units and party links, and the stock per warehouse and goods item.
// The unique indexes hold what the windows check as well: a barcode names one unit of one item,
// an item's units differ (case ignored, as text compares), one base unit per item and at most
// one default purchase and one default sales unit among its additional units.
Part goodsSchema()
{
    Part p;
    p.tables << Table{"BaseMats",
                      "ord {ID}, Matno {TEXT} NOT NULL, Matname {TEXT} NOT NULL, xiaolb {TEXT} NOT NULL, "
                      "gg {TEXT} DEFAULT '', unit {TEXT}, cbprice {NUM} NOT NULL DEFAULT 0, price {NUM} NOT NULL DEFAULT 0, "
                      "pfprice {NUM} NOT NULL DEFAULT 0, pfprice2 {NUM} NOT NULL DEFAULT 0, pfprice3 {NUM} NOT NULL DEFAULT 0, "
                      "Status {TEXT} NOT NULL DEFAULT '0', remark {TEXT} DEFAULT '', man {TEXT}, man_na {TEXT}, "
                      "mandate {DATETIME} DEFAULT {NOW}, colorid {TEXT} DEFAULT '', yy {TEXT} DEFAULT '', "
                      "season {TEXT} DEFAULT ''",
                      {"CREATE UNIQUE INDEX ux_basemats_matno ON BaseMats(Matno)",
                       "CREATE INDEX ix_basemats_xiaolb ON BaseMats(xiaolb, Matno)",
                       "CREATE INDEX ix_basemats_matname ON BaseMats(Matname)"},
                      {}};
    p.tables << Table{"BaseMats_Unit",
                      "ord {ID}, matno {TEXT} NOT NULL, unit {TEXT} NOT NULL, hsl {NUM} NOT NULL DEFAULT 1, "
                      "barcode {TEXT} DEFAULT '', cgprice {NUM} NOT NULL DEFAULT 0, xsprice {NUM} NOT NULL DEFAULT 0, "
                      "pfprice {NUM} NOT NULL DEFAULT 0, pfprice2 {NUM} NOT NULL DEFAULT 0, pfprice3 {NUM} NOT NULL DEFAULT 0, "
                      "iscg {TEXT} NOT NULL DEFAULT '0', isxs {TEXT} NOT NULL DEFAULT '0', flag {TEXT} NOT NULL DEFAULT '0', "
                      "mark {TEXT} NOT NULL DEFAULT '1', CHECK (hsl <> 0)",
                      {"CREATE UNIQUE INDEX ux_basemats_unit_unit ON BaseMats_Unit(matno, unit)",
                       "CREATE UNIQUE INDEX ux_basemats_unit_barcode ON BaseMats_Unit(barcode) WHERE barcode <> ''",
                       "CREATE UNIQUE INDEX ux_basemats_unit_base ON BaseMats_Unit(matno) WHERE mark = '0'",
                       "CREATE UNIQUE INDEX ux_basemats_unit_cg ON BaseMats_Unit(matno) WHERE mark = '1' AND iscg = '1'",
                       "CREATE UNIQUE INDEX ux_basemats_unit_xs ON BaseMats_Unit(matno) WHERE mark = '1' AND isxs = '1'"},
                      {}};
    p.tables << Table{"BaseMats_cust",
                      "ord {ID}, matno {TEXT} NOT NULL, custno {TEXT}, custname {TEXT}, Remark {TEXT}",
                      {"CREATE INDEX ix_basemats_cust_matno ON BaseMats_cust(matno)",
                       "CREATE INDEX ix_basemats_cust_custno ON BaseMats_cust(custno)"},
                      {}};
    p.tables << Table{"mat_kc",
                      "ord {ID}, storeno {TEXT} NOT NULL, matno {TEXT} NOT NULL, num {NUM} NOT NULL DEFAULT 0, "
                      "price {NUM} NOT NULL DEFAULT 0, alMoney {NUM} NOT NULL DEFAULT 0",
                      QStringList{"CREATE UNIQUE INDEX ux_mat_kc_store_mat ON mat_kc(storeno, matno)",
                                  "CREATE INDEX ix_mat_kc_matno ON mat_kc(matno)", roomForRewrites("mat_kc")}
                          + upkeepOfRewrites("mat_kc"),
                      {}};
    return p;
}
}
QR_SCHEMA_PART(220, goodsSchema);
}
