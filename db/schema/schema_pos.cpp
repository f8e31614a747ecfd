#include "db/schema/Schema.h"

namespace schema {
namespace {

// The point-of-sale tables that other windows test before they take money.
Part posSchema()
{
    Part p;
    // One row per posted site and business day ("yyyy-mm-dd"): while it stands, that site's day
    // takes no recharge and its slips and checkout bills stay as they are.
    p.tables << Table{"basecounter_jzday",
                      "ord {ID}, lsh {TEXT} NOT NULL, orderdate {DATE} NOT NULL, counterno {TEXT} NOT NULL, "
                      "countername {TEXT}, remarks {TEXT} DEFAULT '', man {TEXT}, man_na {TEXT}, "
                      "mandate {DATETIME} DEFAULT {NOW}, checkman {TEXT}, checkman_na {TEXT}, checkdate {DATETIME}, "
                      "flag {TEXT} NOT NULL DEFAULT '1', mark {TEXT} NOT NULL DEFAULT '0', "
                      "tflag {TEXT} NOT NULL DEFAULT '0', tmark {TEXT} NOT NULL DEFAULT '0', isprint {INT} DEFAULT 0",
                      {"CREATE UNIQUE INDEX ux_basecounter_jzday ON basecounter_jzday(lsh)",
                       "CREATE UNIQUE INDEX ux_basecounter_jzday_day ON basecounter_jzday(counterno, orderdate)"},
                      {}};
    // Checkout bills of service items: held (flag '0') until audited (flag '1'). They move no
    // stock; the audit charges the member card and, on account, the on-account ledger.
    p.tables << Table{.name = "Vip_JZMt",
                      .columns =
                      "ord {ID}, lsh {TEXT} NOT NULL, orderdate {DATE}, counterno {TEXT} DEFAULT '', "
                      "countername {TEXT} DEFAULT '', pay_no {TEXT} DEFAULT '', pay_na {TEXT} DEFAULT '', "
                      "Card_id {TEXT} DEFAULT '', cd_no {TEXT} DEFAULT '', cd_name {TEXT} DEFAULT '', "
                      "tel {TEXT} DEFAULT '', pwdFlag {TEXT} NOT NULL DEFAULT '0', kyje {NUM} NOT NULL DEFAULT 0, "
                      "kyjf {NUM} NOT NULL DEFAULT 0, totalM {NUM} NOT NULL DEFAULT 0, xfjf {NUM} NOT NULL DEFAULT 0, "
                      "xjM {NUM} NOT NULL DEFAULT 0, zhM {NUM} NOT NULL DEFAULT 0, paidM {NUM} NOT NULL DEFAULT 0, "
                      "hyCardM {NUM} NOT NULL DEFAULT 0, wyCardM {NUM} NOT NULL DEFAULT 0, "
                      "cardM {NUM} NOT NULL DEFAULT 0, diyongM {NUM} NOT NULL DEFAULT 0, "
                      "molingM {NUM} NOT NULL DEFAULT 0, jffhje {NUM} NOT NULL DEFAULT 0, "
                      "fhjf {NUM} NOT NULL DEFAULT 0, gzM {NUM} NOT NULL DEFAULT 0, gzNo {TEXT} DEFAULT '', "
                      "gzname {TEXT} DEFAULT '', gzQljqk {NUM} NOT NULL DEFAULT 0, gzLjqk {NUM} NOT NULL DEFAULT 0, "
                      "RenCi {INT} NOT NULL DEFAULT 1, ZhuoHao {TEXT} DEFAULT '', isprint {INT} NOT NULL DEFAULT 0, "
                      "remarks {TEXT} DEFAULT '', man {TEXT} DEFAULT '', man_na {TEXT} DEFAULT '', "
                      "mandate {DATETIME} DEFAULT {NOW}, flag {TEXT} NOT NULL DEFAULT '0', "
                      "mark {TEXT} NOT NULL DEFAULT '0', checkman {TEXT} DEFAULT '', checkman_na {TEXT} DEFAULT '', "
                      "checkdate {DATETIME}, AttemptKey {TEXT}",
                      .indexes = {"CREATE UNIQUE INDEX ux_vip_jzmt ON Vip_JZMt(lsh)",
                                  "CREATE UNIQUE INDEX ux_vip_jzmt_attempt ON Vip_JZMt(AttemptKey)",
                                  "CREATE INDEX ix_vip_jzmt_held ON Vip_JZMt(counterno, lsh) WHERE flag = '0'",
                                  "CREATE INDEX ix_vip_jzmt_day ON Vip_JZMt(counterno, orderdate, flag)"}};
    p.tables << Table{.name = "Vip_JZDt",
                      .columns = "ord {ID}, lsh {TEXT} NOT NULL, XM_no {TEXT} NOT NULL, XM_name {TEXT} DEFAULT '', "
                                 "GG {TEXT} DEFAULT '', Unit {TEXT} DEFAULT '', dj {NUM} NOT NULL DEFAULT 0, "
                                 "num {NUM} NOT NULL DEFAULT 0, alMoney {NUM} NOT NULL DEFAULT 0, "
                                 "Remark {TEXT} DEFAULT ''",
                      .indexes = {"CREATE INDEX ix_vip_jzdt_lsh ON Vip_JZDt(lsh)",
                                  "CREATE INDEX ix_vip_jzdt_xm ON Vip_JZDt(XM_no)"}};
    // The receivables ledger and the on-account ledger, one layout: receipts (mark '0'), audited
    // sales (mark '1') and tallied returns (mark '2'). Balances add the rows with flag '1'.
    for (const QString name : {QStringLiteral("cust_imoney"), QStringLiteral("cust_imoney_Gz")}) {
        const QString ix = name.toLower();
        p.tables << Table{.name = name,
                          .columns =
                          "ord {ID}, lsh {TEXT} NOT NULL, Ys_lsh {TEXT} DEFAULT '', cust_no {TEXT} DEFAULT '', "
                          "cust_name {TEXT} DEFAULT '', orderdate {DATE}, inmoney {NUM} NOT NULL DEFAULT 0, "
                          "yhmoney {NUM} NOT NULL DEFAULT 0, salemoney {NUM} NOT NULL DEFAULT 0, "
                          "QK {NUM} NOT NULL DEFAULT 0, fymoney {NUM} NOT NULL DEFAULT 0, pay_no {TEXT} DEFAULT '', "
                          "pay_name {TEXT} DEFAULT '', bank {TEXT} DEFAULT '', bankcard {TEXT} DEFAULT '', "
                          "remarks {TEXT} DEFAULT '', man {TEXT} DEFAULT '', man_na {TEXT} DEFAULT '', "
                          "mandate {DATETIME}, checkman {TEXT} DEFAULT '', checkman_na {TEXT} DEFAULT '', "
                          "checkdate {DATETIME}, flag {TEXT} NOT NULL DEFAULT '0', mark {TEXT} NOT NULL DEFAULT '0', "
                          "stype {TEXT} NOT NULL DEFAULT '0', isprint {INT} DEFAULT 0, billno {TEXT} DEFAULT '', "
                          "tmark {TEXT} DEFAULT '', AttemptKey {TEXT}",
                          .indexes = {"CREATE INDEX ix_" + ix + "_cust ON " + name + "(cust_no)",
                           "CREATE UNIQUE INDEX ux_" + ix + "_attempt ON " + name + "(AttemptKey)",
                           "CREATE INDEX ix_" + ix + "_yslsh ON " + name + "(Ys_lsh, mark)"}};
    }
    // Money a desk took for a bill that the server turned out not to have stored (the answer to
    // its COMMIT was lost and the COMMIT never landed): kept for the day's takings, once per
    // attempt, with the site, the day and the amount the cashier settled.
    p.tables << Table{.name = "pos_nobill",
                      .columns = "ord {ID}, AttemptKey {TEXT} NOT NULL, lsh {TEXT} DEFAULT '', desk {TEXT} DEFAULT '', "
                                 "counterno {TEXT} DEFAULT '', orderdate {DATE}, amount {NUM} NOT NULL DEFAULT 0, "
                                 "content {TEXT} DEFAULT '', settled {TEXT} DEFAULT '', man {TEXT} DEFAULT '', "
                                 "man_na {TEXT} DEFAULT '', mandate {DATETIME} DEFAULT {NOW}",
                      .indexes = {"CREATE UNIQUE INDEX ux_pos_nobill_attempt ON pos_nobill(AttemptKey)",
                                  "CREATE INDEX ix_pos_nobill_day ON pos_nobill(counterno, orderdate)"}};
    return p;
}
}
QR_SCHEMA_PART(400, posSchema);
}
