/*
 * Collects the tables around member cards, and one view over them, into a Part that QR_SCHEMA_PART
 * receives under 300. The card number is the thread: the ledger, the status log, recharges,
 * checkout bills and redemptions hold it as plain text with an index and no foreign key, so the
 * database will not follow a changed number by itself. Documents have their own unique lsh, and
 * redemption lines hang on their header by that lsh. The view joins cards to categories by the
 * category code.
 */
#include "db/schema/Schema.h"

namespace schema {
namespace {

// Member cards: categories, the cards, their status log and recharges, and the document
// headers that name a card by its number (a replacement moves them to the new number).
Part vipSchema()
{
    // Words in braces such as {NUM} or {NOW} are placeholders, not SQL, and have to be replaced
    // before a statement can run; new columns should use them too. The tables here leave the last
    // member, the place for starting rows, empty. So this part creates no category and no setting,
    // and a code such as 'vip_sj' is absent until something else inserts it.
    Part p;
    // Categories are one level: an empty parent puts them at the top of the category trees.
    p.tables << Table{"Vip_Lb",
                      "ord {ID}, Lb {TEXT} NOT NULL, LbName {TEXT}, ZK {NUM} DEFAULT 100, avgjf {NUM} DEFAULT 1, "
                      "avgje_jf {NUM} DEFAULT 100, avgje_je {NUM} DEFAULT 1, avgje {NUM} DEFAULT 0.01, "
                      "BeginJf {NUM} DEFAULT 0, DTnum {INT} NOT NULL DEFAULT 0, Remark {TEXT}, "
                      "ParentID {TEXT} DEFAULT ''",
                      {"CREATE UNIQUE INDEX ux_vip_lb ON Vip_Lb(Lb)"},
                      {}};

    // Status ("static"): 0 made, 1 placed, 2 issued, 3 lost, 4 stopped, 5 replaced. Dates and
    // numbers of a card not yet issued stay NULL.
    p.tables << Table{"Vip_Cardinfo",
                      "ord {ID}, card_id {TEXT} NOT NULL, Lb {TEXT}, Discount {NUM} DEFAULT 100, "
                      "stype {TEXT} NOT NULL DEFAULT '1', Crdate {DATETIME} DEFAULT {NOW}, initje {NUM} DEFAULT 0, "
                      "state {TEXT} DEFAULT '0', static {TEXT} NOT NULL DEFAULT '0', counterno {TEXT}, "
                      "cd_no {TEXT}, cd_name {TEXT}, tel {TEXT}, tel2 {TEXT}, birthday {DATE}, sex {TEXT}, qq {TEXT}, "
                      "email {TEXT}, ZJhao {TEXT}, Address {TEXT}, postcode {TEXT}, man {TEXT}, Man_na {TEXT}, "
                      "mandate {DATETIME}, BeginDt {DATE}, EndDt {DATE}, Pwdflag {TEXT} NOT NULL DEFAULT '0', "
                      "Card_pwd {TEXT}, Cardvalue {NUM} NOT NULL DEFAULT 0, InitJF {NUM} NOT NULL DEFAULT 0, "
                      "TotalJF {NUM} NOT NULL DEFAULT 0, ReturnJF {NUM} NOT NULL DEFAULT 0, "
                      "SJjf {NUM} NOT NULL DEFAULT 0, lsCard_id {TEXT}",
                      QStringList{"CREATE UNIQUE INDEX ux_vip_cardinfo ON Vip_Cardinfo(card_id)",
                                  "CREATE INDEX ix_vip_cardinfo_lb ON Vip_Cardinfo(Lb)",
                                  "CREATE INDEX ix_vip_cardinfo_tel ON Vip_Cardinfo(tel)",
                                  "CREATE INDEX ix_vip_cardinfo_static ON Vip_Cardinfo(static)", roomForRewrites("Vip_Cardinfo")}
                          + upkeepOfRewrites("Vip_Cardinfo"),
                      {}};

    // The cards' ledger: every change of a card's stored value, points, PIN or replacement, written
    // with the change itself (kind: sale, recharge, redeem, issue, replace, pwd; lsh: its document),
    // by whom and through which login role. The desks read it and never write it.
    p.tables << Table{"Vip_CardLedger",
                      "ord {ID}, card_id {TEXT} NOT NULL, kind {TEXT} NOT NULL, lsh {TEXT} NOT NULL DEFAULT '', "
                      "value {NUM} NOT NULL DEFAULT 0, points {NUM} NOT NULL DEFAULT 0, earned {NUM} NOT NULL DEFAULT 0, "
                      "returned {NUM} NOT NULL DEFAULT 0, man {TEXT} NOT NULL DEFAULT '', dbuser {TEXT} NOT NULL DEFAULT '', "
                      "made {DATETIME} DEFAULT {NOW}, AttemptKey {TEXT} {ATTEMPT}",
                      {"CREATE INDEX ix_vip_cardledger_card ON Vip_CardLedger(card_id)", cardLedgerAttemptIndex()},
                      {}};

    // One row per logged operation: lsh is unique, while Card_id has a plain index because a card
    // may pass through many operations. The operation's code and its name are both stored, so a
    // row can be read without a lookup. OperTime is a date only; mandate carries the time of day
    // and fills itself in when the insert leaves it out. flag starts at '1' here, unlike the
    // checkout and redemption headers, which start at '0'.
    p.tables << Table{"Vip_cardinfoLog",
                      "ord {ID}, lsh {TEXT} NOT NULL, Card_id {TEXT} NOT NULL, cd_no {TEXT}, OperCounterno {TEXT}, "
                      "OperCountername {TEXT}, OperTime {DATE}, OperStype {TEXT}, OperStypename {TEXT}, "
                      "Remarks {TEXT}, man {TEXT}, man_na {TEXT}, mandate {DATETIME} DEFAULT {NOW}, "
                      "flag {TEXT} NOT NULL DEFAULT '1'",
                      {"CREATE UNIQUE INDEX ux_vip_cardinfolog ON Vip_cardinfoLog(lsh)",
                       "CREATE INDEX ix_vip_cardinfolog_card ON Vip_cardinfoLog(Card_id)"},
                      {}};

    // AttemptKey guards against recording one recharge twice: a second insert with a stored key
    // breaks the unique index, even if it brings a new lsh. Rows without a key can stand side by
    // side, because NULLs count as different in a unique index, so a writer that leaves the key
    // out gets no such protection. Add_je and ZSje are NOT NULL and can be summed directly,
    // whereas KyJE and KyJF would accept an explicit NULL.
    p.tables << Table{"Vip_Cz",
                      "ord {ID}, lsh {TEXT} NOT NULL, Card_id {TEXT} NOT NULL, cd_no {TEXT}, KyJE {NUM} DEFAULT 0, "
                      "KyJF {NUM} DEFAULT 0, OperCounterno {TEXT}, OperCountername {TEXT}, OperTime {DATE}, "
                      "Pay_no {TEXT}, Pay_na {TEXT}, Add_je {NUM} NOT NULL DEFAULT 0, ZSje {NUM} NOT NULL DEFAULT 0, "
                      "man {TEXT}, man_na {TEXT}, mandate {DATETIME} DEFAULT {NOW}, flag {TEXT} NOT NULL DEFAULT '1', "
                      "remarks {TEXT}, AttemptKey {TEXT}",
                      {"CREATE UNIQUE INDEX ux_vip_cz ON Vip_Cz(lsh)", "CREATE UNIQUE INDEX ux_vip_cz_attempt ON Vip_Cz(AttemptKey)", "CREATE INDEX ix_vip_cz_card ON Vip_Cz(Card_id)",
                       "CREATE INDEX ix_vip_cz_opertime ON Vip_Cz(OperTime)"},
                      {}};

    // Checkout bills of the service desk: the columns known so far.
    p.tables << Table{"vip_jzmt",
                      "ord {ID}, lsh {TEXT} NOT NULL, orderdate {DATE}, counterno {TEXT}, countername {TEXT}, "
                      "pay_no {TEXT}, pay_na {TEXT}, Card_id {TEXT}, cd_no {TEXT}, cd_name {TEXT}, tel {TEXT}, "
                      "pwdFlag {TEXT}, kyje {NUM} DEFAULT 0, kyjf {NUM} DEFAULT 0, totalM {NUM} DEFAULT 0, "
                      "xfjf {NUM} DEFAULT 0, xjM {NUM} DEFAULT 0, zhM {NUM} DEFAULT 0, paidM {NUM} DEFAULT 0, "
                      "hyCardM {NUM} DEFAULT 0, wyCardM {NUM} DEFAULT 0, cardM {NUM} DEFAULT 0, "
                      "diyongM {NUM} DEFAULT 0, molingM {NUM} DEFAULT 0, jffhje {NUM} DEFAULT 0, fhjf {NUM} DEFAULT 0, "
                      "gzM {NUM} DEFAULT 0, gzNo {TEXT}, gzname {TEXT}, gzQljqk {NUM} DEFAULT 0, "
                      "gzLjqk {NUM} DEFAULT 0, RenCi {INT} DEFAULT 1, ZhuoHao {TEXT}, isprint {INT} DEFAULT 0, "
                      "remarks {TEXT}, man {TEXT}, man_na {TEXT}, mandate {DATETIME} DEFAULT {NOW}, "
                      "flag {TEXT} NOT NULL DEFAULT '0', mark {TEXT} NOT NULL DEFAULT '0', checkman {TEXT}, "
                      "checkman_na {TEXT}, checkdate {DATETIME}, AttemptKey {TEXT}",
                      {"CREATE UNIQUE INDEX ux_vip_jzmt ON vip_jzmt(lsh)", "CREATE UNIQUE INDEX ux_vip_jzmt_attempt ON vip_jzmt(AttemptKey)",
                       "CREATE INDEX ix_vip_jzmt_held ON vip_jzmt(counterno, lsh) WHERE flag = '0'", "CREATE INDEX ix_vip_jzmt_card ON vip_jzmt(Card_id)"},
                      {}};

    // Points redemptions: the header.
    p.tables << Table{"vip_JFHGMT",
                      "ord {ID}, lsh {TEXT} NOT NULL, Card_id {TEXT}, cd_no {TEXT}, cd_name {TEXT}, orderdate {DATE}, "
                      "remarks {TEXT}, man {TEXT}, man_na {TEXT}, mandate {DATETIME} DEFAULT {NOW}, "
                      "flag {TEXT} NOT NULL DEFAULT '0', mark {TEXT} NOT NULL DEFAULT '0', isprint {INT} DEFAULT 0, "
                      "lb_na {TEXT}, KyJF {NUM} DEFAULT 0, HGjf {NUM} DEFAULT 0, counterno {TEXT}, checkman {TEXT}, "
                      "checkman_na {TEXT}, checkdate {DATETIME}, AttemptKey {TEXT}",
                      {"CREATE UNIQUE INDEX ux_vip_jfhgmt ON vip_JFHGMT(lsh)",
                       "CREATE UNIQUE INDEX ux_vip_jfhgmt_attempt ON vip_JFHGMT(AttemptKey)",
                       "CREATE INDEX ix_vip_jfhgmt_card ON vip_JFHGMT(Card_id)"},
                      {}};
    // Its lines: the gifts taken, which the audit takes out of the site's gift stock.
    p.tables << Table{"Vip_JFHGDT",
                      "ord {ID}, lsh {TEXT} NOT NULL, lp_no {TEXT} NOT NULL, lp_name {TEXT} DEFAULT '', "
                      "dj {NUM} NOT NULL DEFAULT 0, jf {NUM} NOT NULL DEFAULT 0, num {NUM} NOT NULL DEFAULT 0, "
                      "remark {TEXT} DEFAULT ''",
                      {"CREATE INDEX ix_vip_jfhgdt_lsh ON Vip_JFHGDT(lsh)"},
                      {}};

    // The card settings, a row per setting: 'vip_sj' gives the birthday reminder's days ahead.
    p.tables << Table{"Vip_set",
                      "ord {ID}, code {TEXT} NOT NULL, istrue {TEXT} DEFAULT '0', sort {INT} DEFAULT 0, dt {DATE}, "
                      "num {INT} DEFAULT 0",
                      {"CREATE UNIQUE INDEX ux_vip_set ON Vip_set(code)"},
                      {}};

    // The left join keeps a card whose Lb is NULL or matches no category; its category columns are
    // then NULL. Because Lb is unique in Vip_Lb, a card never yields more than one row. Codes
    // become display names: a card with stype '2' and static '5' shows '换券卡' and '已补卡', and an
    // unlisted code gives '', so a new status needs a branch here. Columns are written out instead
    // of a.*, so a column added to Vip_Cardinfo stays out of the view until it is named here.
    p.views << View{"v_Vip_Cardinfo",
                    // Every column but the password's hash, which no desk may read.
                    "SELECT a.ord, a.card_id, a.Lb, a.Discount, a.stype, a.Crdate, a.initje, a.state, a.static, "
                    "a.counterno, a.cd_no, a.cd_name, a.tel, a.tel2, a.birthday, a.sex, a.qq, a.email, a.ZJhao, "
                    "a.Address, a.postcode, a.man, a.Man_na, a.mandate, a.BeginDt, a.EndDt, a.Pwdflag, a.Cardvalue, "
                    "a.InitJF, a.TotalJF, a.ReturnJF, a.SJjf, a.lsCard_id, CASE a.stype WHEN '1' THEN 'VIP卡' WHEN '2' THEN '换券卡' WHEN '3' THEN '现金卡' "
                    "ELSE '' END AS stype_na, "
                    "CASE a.static WHEN '0' THEN '未投放' WHEN '1' THEN '已投放' WHEN '2' THEN '已开卡' "
                    "WHEN '3' THEN '挂失' WHEN '4' THEN '停用' WHEN '5' THEN '已补卡' ELSE '' END AS static_na, "
                    "b.LbName AS lb_na, b.BeginJf AS beginjf, b.avgjf AS avgjf, b.avgje AS avgje, "
                    "b.avgje_jf AS avgje_jf, b.avgje_je AS avgje_je "
                    "FROM Vip_Cardinfo a LEFT JOIN Vip_Lb b ON b.Lb = a.Lb"};
    // The view goes into its own list, apart from the tables, and can only be created once both
    // Vip_Cardinfo and Vip_Lb exist.
    return p;
}
}
// This line has to stay in this file, below the function: vipSchema sits in an unnamed namespace,
// so no other source file can name it. Without the line nothing would refer to the function, and
// its tables and view would not be handed on.
QR_SCHEMA_PART(300, vipSchema);
}
