#include "db/schema/Schema.h"

namespace schema {
namespace {
// The goods documents: one header table and one line table per kind, joined on lsh. Every kind
// shares the columns of the goods document family; a kind adds only its own.
// The documents' later windows add their columns by migration.

const QString kHeadCommon =
    "ord {ID}, lsh {TEXT} NOT NULL, orderdate {DATE}, storeno {TEXT} DEFAULT '', storename {TEXT} DEFAULT '', "
    "man {TEXT} DEFAULT '', man_na {TEXT} DEFAULT '', mandate {DATETIME} DEFAULT {NOW}, remarks {TEXT} DEFAULT '', "
    "isprint {INT} NOT NULL DEFAULT 0, flag {TEXT} NOT NULL DEFAULT '0', mark {TEXT} NOT NULL DEFAULT '0', "
    "state {TEXT} NOT NULL DEFAULT '0', tflag {TEXT} NOT NULL DEFAULT '0', tmark {TEXT} NOT NULL DEFAULT '0', "
    "hjsl {NUM} NOT NULL DEFAULT 0, hjje {NUM} NOT NULL DEFAULT 0, hjlsje {NUM} NOT NULL DEFAULT 0, "
    "yslsh {TEXT} DEFAULT '', zdiscount {NUM} NOT NULL DEFAULT 0, sgh {TEXT} DEFAULT '', hh {TEXT} DEFAULT '', "
    "checkman {TEXT} DEFAULT '', checkman_na {TEXT} DEFAULT '', checkdate {DATETIME}, ghdate {DATETIME}, "
    // The key of the save that wrote it last, made before that save's transaction: a desk that
    // lost the answer of a commit asks for it.
    "AttemptKey {TEXT}";

const QString kLineCommon =
    "ord {ID}, lsh {TEXT} NOT NULL, Matno {TEXT} NOT NULL, Matname {TEXT} DEFAULT '', GG {TEXT} DEFAULT '', "
    "Colorid {TEXT} DEFAULT '', zUnit {TEXT} DEFAULT '', Unit {TEXT} DEFAULT '', hsl {NUM} NOT NULL DEFAULT 1, "
    "price {NUM} NOT NULL DEFAULT 0, discount {NUM} NOT NULL DEFAULT 100, num {NUM} NOT NULL DEFAULT 0, "
    "hsnum {NUM} NOT NULL DEFAULT 0, zkMoney {NUM} NOT NULL DEFAULT 0, almoney {NUM} NOT NULL DEFAULT 0, "
    "remark {TEXT} DEFAULT '', flag {TEXT} NOT NULL DEFAULT '0'";

// Who takes or brings the goods: department and employee.
const QString kDeptPerson = ", Dept_no {TEXT} DEFAULT '', Dept_name {TEXT} DEFAULT '', "
                            "LLno {TEXT} DEFAULT '', LLname {TEXT} DEFAULT ''";
const QString kSupplier = ", sup_no {TEXT} DEFAULT '', sup_name {TEXT} DEFAULT ''";
// The sales side: customer or site, money received, payment and follow-up person.
const QString kSale = ", custno {TEXT} DEFAULT '', custname {TEXT} DEFAULT '', fkMoney {NUM} NOT NULL DEFAULT 0, "
                      "yhMoney {NUM} NOT NULL DEFAULT 0, payment {TEXT} DEFAULT '', delivery {TEXT} DEFAULT '', "
                      "flno {TEXT} DEFAULT '', flname {TEXT} DEFAULT ''";
// What the cash desk settles on a retail bill: card, tenders, points and the on-account customer.
const QString kRetail =
    ", Card_id {TEXT} DEFAULT '', cd_no {TEXT} DEFAULT '', cd_name {TEXT} DEFAULT '', tel {TEXT} DEFAULT '', "
    "pwdFlag {TEXT} DEFAULT '0', kyje {NUM} NOT NULL DEFAULT 0, kyjf {NUM} NOT NULL DEFAULT 0, "
    "totalM {NUM} NOT NULL DEFAULT 0, xfjf {NUM} NOT NULL DEFAULT 0, xjM {NUM} NOT NULL DEFAULT 0, "
    "zhM {NUM} NOT NULL DEFAULT 0, paidM {NUM} NOT NULL DEFAULT 0, hyCardM {NUM} NOT NULL DEFAULT 0, "
    "wyCardM {NUM} NOT NULL DEFAULT 0, cardM {NUM} NOT NULL DEFAULT 0, diyongM {NUM} NOT NULL DEFAULT 0, "
    "molingM {NUM} NOT NULL DEFAULT 0, jffhje {NUM} NOT NULL DEFAULT 0, fhjf {NUM} NOT NULL DEFAULT 0, "
    "gzM {NUM} NOT NULL DEFAULT 0, gzNo {TEXT} DEFAULT '', gzname {TEXT} DEFAULT '', "
    "gzQljqk {NUM} NOT NULL DEFAULT 0, gzLjqk {NUM} NOT NULL DEFAULT 0, RenCi {INT} NOT NULL DEFAULT 1, "
    "DeskNum {TEXT} DEFAULT '0', ZhuoHao {TEXT} DEFAULT ''";
// Purchase requests and orders: what was agreed to be paid and the department that asks.
const QString kPayment = ", fkMoney {NUM} NOT NULL DEFAULT 0";
const QString kRequester = ", jhdate {DATE}, Dept_no {TEXT} DEFAULT '', Dept_name {TEXT} DEFAULT '', "
                           "sqno {TEXT} DEFAULT '', sqname {TEXT} DEFAULT ''";
const QString kCostPrice = ", cbprice {NUM} NOT NULL DEFAULT 0";
// What the audit of a bill line took from stock, of a member return line brought back, or of a
// transfer line moved from the out to the in warehouse; null until an audit has moved it.
const QString kTakenCost = ", cbmoney {NUM}";
// The place of the document's last audit in the order of audits (a document whose audit posts
// stock): which of two audited documents moving a row was audited later, also within a day.
const QString kAuditNo = ", auditno BIGINT";

void document(Part& p, const QString& head, const QString& lines, const QString& headExtra, const QString& lineExtra,
              const QStringList& headIndexes = {})
{
    // The stock reports read one warehouse's documents of a period.
    const QStringList warehouse = stockByWarehouseIndexes(head);
    const QString h = head.toLower(), l = lines.toLower();
    QStringList hix{"CREATE UNIQUE INDEX ux_" + h + "_lsh ON " + head + "(lsh)",
                    "CREATE INDEX ix_" + h + "_date ON " + head + "(orderdate)",
                    "CREATE UNIQUE INDEX ux_" + h + "_attempt ON " + head + "(AttemptKey)", headKeyStatistics(head)};
    p.tables << Table{head, kHeadCommon + headExtra, hix + warehouse + auditedByWarehouseIndexes(head) + headIndexes, {}};
    p.tables << Table{lines, kLineCommon + lineExtra,
                      QStringList{"CREATE INDEX ix_" + l + "_lsh ON " + lines + "(lsh)",
                                  "CREATE INDEX ix_" + l + "_matno ON " + lines + "(Matno)", lineKeyStatistics(lines)}
                          + postedLineIndexes(lines) + upkeepOfRewrites(lines),
                      {}};
}

Part stockSchema()
{
    Part p;
    // Sales notes (mark '0') and retail bills (mark '3') share the bill tables.
    document(p, "mat_xchumt", "mat_xchudt", kDeptPerson + kSale + kRetail + kAuditNo, kCostPrice + kTakenCost,
             {"CREATE INDEX ix_mat_xchumt_card ON mat_xchumt(Card_id)",
              // The held bills of a site, read after every settlement: only the held ones.
              "CREATE INDEX ix_mat_xchumt_held ON mat_xchumt(custno, lsh) WHERE flag = '0'",
              auditOrderIndex("mat_xchumt"), auditOrderSequence()});
    document(p, "Mat_Xthmt", "Mat_Xthdt", kDeptPerson + kSale + kAuditNo, kCostPrice + kTakenCost,   // member returns
             {auditOrderIndex("Mat_Xthmt")});
    document(p, "Mat_RKmt", "Mat_RKdt", kSupplier + kAuditNo, {}, {auditOrderIndex("Mat_RKmt")});     // goods receipts
    document(p, "Mat_THmt", "Mat_THdt", kSupplier + kAuditNo, {}, {auditOrderIndex("Mat_THmt")});     // purchase returns
    document(p, "Mat_YKmt", "Mat_YKdt",                                                               // transfers
             ", storeRno {TEXT} DEFAULT '', storeRname {TEXT} DEFAULT ''" + kAuditNo, kTakenCost, {auditOrderIndex("Mat_YKmt")});
    document(p, "Mat_SYmt", "Mat_SYdt", kSupplier + kAuditNo, {}, {auditOrderIndex("Mat_SYmt")});     // profit and loss
    document(p, "Mat_PDmt", "Mat_PDdt", kSupplier, {});                                               // stocktakes
    document(p, "Mat_LLmt", "Mat_LLdt", kDeptPerson + kAuditNo, {}, {auditOrderIndex("Mat_LLmt")});   // requisitions
    document(p, "Mat_TLmt", "Mat_TLdt", kDeptPerson + kAuditNo, {}, {auditOrderIndex("Mat_TLmt")});   // material returns
    // Stock value adjustments, written by the stock procedures: what an emptied row or a row below
    // nothing held beyond its documents, taken out (a line per goods item, no quantity), with the
    // document, line table and direction that left it. unlsh/untable, for the reader: the document
    // whose un-audit left it on the audited document it is filed under; it goes with that
    // document's un-audit, and nothing else takes it back.
    p.tables << Table{"Mat_KCTZmt",
                      kHeadCommon + ", srclsh {TEXT} DEFAULT '', srctable {TEXT} DEFAULT '', sllx {INT} NOT NULL DEFAULT 0"
                          ", unlsh {TEXT} DEFAULT '', untable {TEXT} DEFAULT ''",
                      {"CREATE UNIQUE INDEX ux_mat_kctzmt_lsh ON Mat_KCTZmt(lsh)",
                       "CREATE INDEX ix_mat_kctzmt_src ON Mat_KCTZmt(srclsh)",
                       "CREATE INDEX ix_mat_kctzmt_un ON Mat_KCTZmt(unlsh)",
                       "CREATE INDEX ix_mat_kctzmt_store ON Mat_KCTZmt(storeno, orderdate)", looseAdjustmentsIndex()},
                      {}};
    // What the upgrade that posted the stock again from the documents changed, row by row: the
    // figures before and after, or why a row was left as it stood.
    p.tables << Table{"Mat_KCreposted",
                      "ord {ID}, storeno {TEXT} NOT NULL, matno {TEXT} NOT NULL, oldnum {NUM}, oldprice {NUM}, "
                      "oldmoney {NUM}, newnum {NUM}, newprice {NUM}, newmoney {NUM}, note {TEXT} DEFAULT '', "
                      "mandate {DATETIME} DEFAULT {NOW}",
                      {},
                      {}};
    p.tables << Table{"Mat_KCTZdt", kLineCommon,
                      {"CREATE INDEX ix_mat_kctzdt_lsh ON Mat_KCTZdt(lsh)", "CREATE INDEX ix_mat_kctzdt_matno ON Mat_KCTZdt(Matno)"},
                      {}};
    // No stock moves on these two; an order line whose flag is '2' is closed.
    document(p, "Mat_Sqmt", "Mat_Sqdt", kRequester + kPayment, {});                // purchase requests
    // RKnum: the base quantity of the order line that audited receipts took.
    document(p, "Mat_CGmt", "Mat_CGdt", kSupplier + kPayment, ", RKnum {NUM} NOT NULL DEFAULT 0");  // purchase orders
    return p;
}
}
QR_SCHEMA_PART(250, stockSchema);
}
