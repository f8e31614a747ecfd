#include "db/schema/Schema.h"

namespace schema {
namespace {
// The category trees (areas, member types, goods and supplier categories) and the suppliers.
// A parent column holds the code of the parent row, empty for the first level; the windows
// check the tree's shape themselves, so the parent column carries no foreign key.
Part categoriesSchema()
{
    Part p;
    p.tables << Table{"basequyu",
                      "CodeNo {TEXT} NOT NULL PRIMARY KEY, CodeName {TEXT}, Remark {TEXT}, ParentID {TEXT} DEFAULT ''",
                      {"CREATE INDEX ix_basequyu_parent ON basequyu(ParentID)"}, {}};
    p.tables << Table{"basecounterlb",
                      "lb {TEXT} NOT NULL PRIMARY KEY, lbname {TEXT}, Remark {TEXT}, ParentID {TEXT} DEFAULT ''",
                      {"CREATE INDEX ix_basecounterlb_parent ON basecounterlb(ParentID)"}, {}};
    p.tables << Table{"baseMats_lb",
                      "CodeNo {TEXT} NOT NULL PRIMARY KEY, CodeName {TEXT}, Remark {TEXT}, ParentID {TEXT} DEFAULT ''",
                      {"CREATE INDEX ix_basemats_lb_parent ON baseMats_lb(ParentID)"}, {}};
    p.tables << Table{"baseSupplierLb",
                      "Lb {TEXT} NOT NULL PRIMARY KEY, Lbname {TEXT}, Parentid {TEXT} DEFAULT '', Remark {TEXT}",
                      {"CREATE INDEX ix_basesupplierlb_parent ON baseSupplierLb(Parentid)"}, {}};
    p.tables << Table{"baseSupplier",
                      "SupplierNo {TEXT} NOT NULL PRIMARY KEY, SupplierName {TEXT}, Manager {TEXT}, "
                      "cldate {TEXT} DEFAULT '', Lb {TEXT}, Tel {TEXT}, Fax {TEXT}, ZipCode {TEXT}, KaifuHang {TEXT}, "
                      "ZhangHao {TEXT}, Address {TEXT}, Remark {TEXT}, static {TEXT} NOT NULL DEFAULT '0', "
                      "crdate {TEXT}, D_level {TEXT}, discount {NUM} DEFAULT 1",
                      {"CREATE INDEX ix_basesupplier_lb ON baseSupplier(Lb)"}, {}};
    return p;
}
}
QR_SCHEMA_PART(210, categoriesSchema);
}
