#include "db/schema/Schema.h"

namespace schema {
namespace {
// The supplier ledger: payments (mark '0'), the payable of an audited goods receipt (mark '1')
// and the negative payable of an audited purchase return (mark '2'). A receipt's or return's row
// carries its number in lsh and Ys_lsh; balances add the rows with flag '1'.
Part purchasingSchema()
{
    Part p;
    p.tables << Table{.name = "sup_imoney",
                      .columns = "ord {ID}, lsh {TEXT} NOT NULL, Ys_lsh {TEXT} DEFAULT '', sup_no {TEXT} DEFAULT '', "
                                 "sup_name {TEXT} DEFAULT '', orderdate {DATE}, inmoney {NUM} NOT NULL DEFAULT 0, "
                                 "yhmoney {NUM} NOT NULL DEFAULT 0, salemoney {NUM} NOT NULL DEFAULT 0, "
                                 "QK {NUM} NOT NULL DEFAULT 0, fyMoney {NUM} NOT NULL DEFAULT 0, "
                                 "pay_no {TEXT} DEFAULT '', pay_name {TEXT} DEFAULT '', bank {TEXT} DEFAULT '', "
                                 "bankcard {TEXT} DEFAULT '', remarks {TEXT} DEFAULT '', man {TEXT} DEFAULT '', "
                                 "man_na {TEXT} DEFAULT '', mandate {DATETIME}, checkman {TEXT} DEFAULT '', "
                                 "checkman_na {TEXT} DEFAULT '', checkdate {DATETIME}, "
                                 "flag {TEXT} NOT NULL DEFAULT '0', mark {TEXT} NOT NULL DEFAULT '0', "
                                 "stype {TEXT} NOT NULL DEFAULT '0', tmark {TEXT} NOT NULL DEFAULT '0', "
                                 "isprint {INT} DEFAULT 0, billno {TEXT} DEFAULT '', "
                                 "AttemptKey {TEXT}",
                      .indexes = {"CREATE INDEX ix_sup_imoney_sup ON sup_imoney(sup_no)",
                                  "CREATE UNIQUE INDEX ux_sup_imoney_attempt ON sup_imoney(AttemptKey)",
                                  "CREATE INDEX ix_sup_imoney_lsh ON sup_imoney(lsh)",
                                  "CREATE INDEX ix_sup_imoney_yslsh ON sup_imoney(Ys_lsh, mark)"}};
    return p;
}
}
QR_SCHEMA_PART(420, purchasingSchema);
}
