#include "db/schema/Schema.h"

namespace schema {
namespace {

// The light documents' own tables: the sites' deposit slips and the fee lines of the customer
// receipts, the on-account receipts and the supplier payment vouchers.
Part lightdocSchema()
{
    Part p;
    // One row per slip: cash a site hands to the bank (zc) or takes in (zr) on one day and shift.
    p.tables << Table{.name = "basecounter_zzd",
                      .columns = "ord {ID}, lsh {TEXT} NOT NULL, orderdate {DATE}, counterno {TEXT} DEFAULT '', "
                                 "countername {TEXT} DEFAULT '', zr {NUM} NOT NULL DEFAULT 0, "
                                 "zc {NUM} NOT NULL DEFAULT 0, zrc {NUM} NOT NULL DEFAULT 0, "
                                 "pay_no {TEXT} DEFAULT '', pay_name {TEXT} DEFAULT '', bank {TEXT} DEFAULT '', "
                                 "BankCard {TEXT} DEFAULT '', billno {TEXT} DEFAULT '', stype_no {TEXT} DEFAULT '', "
                                 "stype_name {TEXT} DEFAULT '', remarks {TEXT} DEFAULT '', man {TEXT} DEFAULT '', "
                                 "man_na {TEXT} DEFAULT '', mandate {DATETIME}, flag {TEXT} NOT NULL DEFAULT '0', "
                                 "mark {TEXT} NOT NULL DEFAULT '0', tflag {TEXT} NOT NULL DEFAULT '0', "
                                 "tmark {TEXT} NOT NULL DEFAULT '0', isprint {INT} DEFAULT 0, "
                                 "checkman {TEXT} DEFAULT '', checkman_na {TEXT} DEFAULT '', checkdate {DATETIME}, "
                                 "AttemptKey {TEXT}",
                      .indexes = {"CREATE UNIQUE INDEX ux_basecounter_zzd ON basecounter_zzd(lsh)",
                                  "CREATE UNIQUE INDEX ux_basecounter_zzd_attempt ON basecounter_zzd(AttemptKey)",
                                  "CREATE INDEX ix_basecounter_zzd_day ON basecounter_zzd(counterno, orderdate, flag)"}};
    // The supplier payment's lines also carry the supplier, whose deletion they then refuse.
    for (const QString name : {QStringLiteral("Cust_Fydt"), QStringLiteral("Cust_Fydt_gz"), QStringLiteral("sup_Fydt")})
        p.tables << Table{.name = name,
                          .columns = "ord {ID}, lsh {TEXT} NOT NULL, FyNo {TEXT} NOT NULL, Fyname {TEXT} DEFAULT '', "
                                     "je {NUM} NOT NULL DEFAULT 0, Remark {TEXT} DEFAULT ''"
                                     + QString(name == QLatin1String("sup_Fydt") ? ", sup_no {TEXT} DEFAULT ''" : ""),
                          .indexes = {"CREATE INDEX ix_" + name.toLower() + "_lsh ON " + name + "(lsh)",
                                      "CREATE INDEX ix_" + name.toLower() + "_fy ON " + name + "(FyNo)"}};
    return p;
}
}
QR_SCHEMA_PART(430, lightdocSchema);
}
