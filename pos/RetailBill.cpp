/*
 * Works out, checks and stores a retail bill. Scans become bill lines, totals() adds up the lines
 * with goods, checkTenders() turns the amounts handed over into change and cash kept, and
 * checkBill() reports the first problem it finds. The database half is one description handed to a
 * document engine: it names the columns, binds a Bill to them, reads the stored header back as a
 * Head and posts an audited sale to card and ledgers. Saving, auditing, un-auditing and deleting
 * all pass through that engine.
 */
#include "pos/RetailBill.h"
#include "pos/PosDesk.h"
#include "families/goodsdoc/DocType.h"
#include "core/CardPassword.h"
#include "core/Codes.h"
#include "core/OperLog.h"
#include "core/Session.h"
#include "db/procedures/Stock.h"
#include "platform/db/Retry.h"
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <functional>
#include <memory>
#include <unordered_map>

namespace pos {


// ---- line arithmetic ----

static bool sameText(const QString& a, const QString& b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// Any flag other than "0" turns merging off, so the scan gets its own line. With "0" the first
// line of the same goods and the same unit wins; one article in two units stays on two lines.
int repeatScanLine(const QList<BillLine>& lines, const QString& matno, const QString& unit, const QString& sdfsFlag)
{
    if (sdfsFlag != QLatin1String("0")) return -1;
    for (int i = 0; i < lines.size(); ++i)
        if (sameText(lines[i].matno, matno) && sameText(lines[i].unit, unit)) return i;
    return -1;
}

int addScan(QList<BillLine>& lines, const BillLine& scanned, const QString& sdfsFlag)
{
    if (const int i = repeatScanLine(lines, scanned.matno, scanned.unit, sdfsFlag); i >= 0) {
        // The amount follows the quantity again, a typed one included.
        lines[i].num += Fixed(1);
        lines[i].typedAmount.reset();
        return i;
    }
    BillLine l = scanned;
    l.num = Fixed(1);
    // The empty new line at the end, left for a code typed in the grid, takes the scan.
    if (!lines.isEmpty() && lines.last().matno.trimmed().isEmpty() && lines.last().ord <= 0) {
        // Replacing the empty line avoids a gap above the scan. A last line with ord above zero is
        // kept, even when its goods number is empty.
        lines.last() = l;
        return int(lines.size()) - 1;
    }
    lines << l;
    return int(lines.size()) - 1;
}

// gross passes 100 in place of the line's own discount, so neither a discount nor a typed amount
// changes it.
static void addBillLine(Totals& t, const BillLine& l)
{
    t.qty += l.num;
    t.baseQty += l.hsnum();
    t.amount += l.amount();
    t.gross += lineAmount(l.price, l.num, Fixed(100));
}

Totals totals(const QList<BillLine>& lines)
{
    Totals t;
    for (const BillLine& l : lines)
        if (l.hasGoods()) addBillLine(t, l);
    return t;
}

bool lineFits(const BillLine& l)
{
    return goodsdoc::lineFitsColumns(l.price, l.num, l.discount, l.hsl, l.typedAmount);
}

// The check gets the same goods test and the same adding function as totals(), so it measures the
// sums the header will store. Lines that fit one by one can still be refused for their sum.
int lineBeyondColumns(const QList<BillLine>& lines)
{
    return goodsdoc::lineBeyondColumns<BillLine, Totals>(
        lines, [](const BillLine& l) { return l.hasGoods(); }, lineFits, addBillLine,
        [](const Totals& t) { return goodsdoc::totalsFitColumns({t.qty, t.baseQty, t.amount, t.gross}); });
}

QString beyondColumns(int line)
{
    return "第" + QString::number(line + 1) + "行数值超出范围,不能保存!";
}

// ---- tenders ----

static const QString kNegative = QStringLiteral("金额不能为负数,无法结算！");

// Zero passes. A tender added to Tenders must be listed here too, or its sign goes unchecked by
// both checkTenders() and checkBill().
static bool anyNegative(const Tenders& t)
{
    for (Fixed f : {t.cash, t.bankCard, t.online, t.storedValue, t.pointsMoney, t.pointsReturned, t.voucher,
                    t.concession, t.onAccount})
        if (f.isNegative()) return true;
    return false;
}

// settlement is filled in only when every test passes; otherwise message holds the first refusal.
// Signs are tested first, since a negative tender could hide behind another in the sum below.
TenderCheck checkTenders(const Tenders& t, Fixed due, const std::optional<CardFunds>& card)
{
    TenderCheck r;
    if (anyNegative(t)) {
        r.message = kNegative;
        return r;
    }
    // Without a card both limits are zero, so any stored value or returned points above zero is
    // refused.
    const Fixed balance = card ? card->balance : Fixed();
    const Fixed points = card ? card->points : Fixed();
    if (t.storedValue > balance) {
        r.message = "会员卡扣额大于卡余额(" + balance.format("0.##") + "),无法结算！";
        return r;
    }
    if (t.pointsReturned > points) {
        r.message = "返还积分超出原有积分(" + points.format("0.##") + ")，请重输";
        return r;
    }
    const Fixed change = t.cash + t.nonCash() - due;
    if (change.isNegative()) {
        r.message = QStringLiteral(" 金额不足 (找回金额小于零) 无法结算！");
        return r;
    }
    // Change can only come out of the cash. Cash 10 and non-cash 90 against 87.50 due would need
    // 12.50 back, more than the cash taken, and is refused; cash 20 and non-cash 80 passes.
    if (change > t.cash) {
        r.message = QStringLiteral("找回金额大于现金金额 无法结算！");
        return r;
    }
    // The tests above leave change between zero and cash, so paid lies in that range too: cash 100
    // alone against 87.50 gives change 12.50 and paid 87.50.
    r.settlement = Settlement{.change = change, .paid = t.cash - change};
    return r;
}

bool cardPasswordAccepted(const QString& cardId, const std::optional<QString>& typed, QString* refusal)
{
    // With nothing typed the answer is no before check() runs, and refusal keeps whatever the
    // caller put in it. The order also guards the access to *typed.
    return typed.has_value() && core::cardpwd::check(cardId, *typed, refusal);
}

// ---- check ----

std::optional<BillProblem> checkBill(const Bill& b)
{
    // field names the input at fault, and row is the zero-based line, or -1 for the header and the
    // tenders. The first hit returns, so several problems show up one at a time.
    auto problem = [](const QString& m, const QString& f, int row = -1) {
        return std::optional<BillProblem>(BillProblem{.message = m, .field = f, .row = row});
    };
    if (b.storeName.trimmed().isEmpty()) return problem("仓库不能为空,请输入数据", "storeno");
    if (b.custName.trimmed().isEmpty()) return problem("会员不能为空,请输入数据", "custno");
    if (!b.flNo.trimmed().isEmpty() && b.flName.trimmed().isEmpty())
        return problem("跟单人为空或不存在,请输入数据", "flno");
    if (!b.llNo.trimmed().isEmpty() && b.llName.trimmed().isEmpty())
        return problem("送货人为空或不存在,请输入数据", "llno");
    if (!b.orderdate.isValid()) return problem("销售日期不能为空,请输入数据", "orderdate");
    for (int i = 0; i < b.lines.size(); ++i) {
        const BillLine& l = b.lines[i];
        // Blank lines are passed over but still counted: with the first line blank, a fault in the
        // next is reported as row 2.
        if (l.matno.trimmed().isEmpty()) continue;
        const QString serial = QString::number(i + 1);
        if (l.matname.trimmed().isEmpty()) return problem("第" + serial + "行与品名为空,不能保存!", "matname", i);
        if (l.unit.trimmed().isEmpty()) return problem("第" + serial + "行与单位为空,不能保存!", "unit", i);
        if (l.hsl.isZero()) return problem("第" + serial + "行与换算率不能为0或空,不能保存!", "hsl", i);
    }
    // What the entry refused line by line, and what a whole discount raised since.
    if (const int i = lineBeyondColumns(b.lines); i >= 0) return problem(beyondColumns(i), "num", i);
    // Only the sign is tested here; whether the tenders cover the bill is left to checkTenders().
    if (anyNegative(b.tenders)) return problem(kNegative, "tenders");
    return std::nullopt;
}

// ---- the database side ----

namespace {

const QString kShort = QStringLiteral("库存不足,该单据审核失败");

// What the audit and un-audit read of the stored header, in the order headOf reads it.
struct Head {
    QString storeNo, custNo, custName, man, manName, remarks, cardId, gzNo, gzName;
    QDate orderdate, mandate;
    QString made;                   // making time as text, for the log rows
    Fixed fkMoney, yhMoney, hjje, cardM, xfjf, fhjf, gzM;
    QString flag;
};

// Values are taken by position, so this order must match headRead in retail() entry for entry. A
// column put in the middle there shifts every index after it: orderdate is 9, mandate 10 and
// fkMoney 11.
Head headOf(const db::Rows& q)
{
    auto t = [&](int i) { return db::text(q.value(i)); };
    auto f = [&](int i) { return Fixed::fromVariant(q.value(i)); };
    return Head{.storeNo = t(0), .custNo = t(1), .custName = t(2), .man = t(3), .manName = t(4), .remarks = t(5),
                .cardId = t(6), .gzNo = t(7), .gzName = t(8), .orderdate = db::toDate(q.value(9)),
                .mandate = db::toDate(q.value(10)), .made = db::dateTimeText(db::toDateTime(q.value(10))),
                .fkMoney = f(11), .yhMoney = f(12), .hjje = f(13), .cardM = f(14), .xfjf = f(15), .fhjf = f(16),
                .gzM = f(17), .flag = t(18)};
}

// The ledger row of an audited sale; the on-account ledger takes the on-account amount only.
LedgerSale ledgerSale(const QString& lsh, const Head& h, bool onAccount)
{
    // For the customer ledger salemoney is the bill's total, with fkMoney and yhMoney beside it.
    // For the on-account ledger it is gzM with both at zero, so the whole amount stands as debt. A
    // bill of 100 with 30 on account gives 100 in the first and 30 in the second.
    return LedgerSale{.lsh = lsh,
                      .custNo = onAccount ? h.gzNo : h.custNo,
                      .custName = onAccount ? h.gzName : h.custName,
                      .inmoney = onAccount ? Fixed() : h.fkMoney,
                      .yhmoney = onAccount ? Fixed() : h.yhMoney,
                      .salemoney = onAccount ? h.gzM : h.hjje,
                      .man = h.man,
                      .manName = h.manName,
                      .mandate = h.mandate,
                      .remarks = h.remarks};
}

QVariant fx(Fixed f) { return QVariant::fromValue(f); }

// The names as literals: a bill binds some two hundred values, and a name made from text at
// each is an allocation.
db::Params headParams(const Bill& b)
{
    const Totals t = totals(b.lines);
    const Tenders& p = b.tenders;
    // The sums come fresh from the lines, so they cannot lag behind an edit. An empty pwdFlag or
    // deskNum is stored as 0, and a renCi below 1 as 1. The names must match the parameter names
    // in the column list of retail().
    return {{QStringLiteral("lsh"), b.lsh},           {QStringLiteral("od"), db::dateText(b.orderdate)},
            {QStringLiteral("man"), b.man},           {QStringLiteral("manna"), b.manName},
            {QStringLiteral("deptno"), b.deptNo},     {QStringLiteral("deptna"), b.deptName},
            {QStringLiteral("storeno"), b.storeNo},   {QStringLiteral("storena"), b.storeName},
            {QStringLiteral("llno"), b.llNo},         {QStringLiteral("llna"), b.llName},
            {QStringLiteral("custno"), b.custNo},     {QStringLiteral("custna"), b.custName},
            {QStringLiteral("rem"), b.remarks},       {QStringLiteral("hjsl"), fx(t.qty)},
            {QStringLiteral("hjje"), fx(t.amount)},   {QStringLiteral("hjlsje"), fx(t.gross)},
            {QStringLiteral("totalm"), fx(t.amount)},
            {QStringLiteral("zd"), fx(b.zdiscount)},  {QStringLiteral("sgh"), b.sgh},
            {QStringLiteral("hh"), b.hh},             {QStringLiteral("fk"), fx(b.fkMoney)},
            {QStringLiteral("yh"), fx(b.yhMoney)},    {QStringLiteral("pay"), b.payment},
            {QStringLiteral("dlv"), b.delivery},      {QStringLiteral("flno"), b.flNo},
            {QStringLiteral("flna"), b.flName},       {QStringLiteral("card"), b.cardId},
            {QStringLiteral("cdno"), b.cdNo},         {QStringLiteral("cdna"), b.cdName},
            {QStringLiteral("tel"), b.tel},
            {QStringLiteral("pwd"), b.pwdFlag.isEmpty() ? QStringLiteral("0") : b.pwdFlag},
            {QStringLiteral("kyje"), fx(b.kyje)},     {QStringLiteral("kyjf"), fx(b.kyjf)},
            {QStringLiteral("xfjf"), fx(b.xfjf)},     {QStringLiteral("xj"), fx(p.cash)},
            {QStringLiteral("zh"), fx(b.settlement.change)}, {QStringLiteral("paid"), fx(b.settlement.paid)},
            {QStringLiteral("hy"), fx(p.bankCard)},   {QStringLiteral("wy"), fx(p.online)},
            {QStringLiteral("cm"), fx(p.storedValue)}, {QStringLiteral("dy"), fx(p.voucher)},
            {QStringLiteral("ml"), fx(p.concession)}, {QStringLiteral("jfje"), fx(p.pointsMoney)},
            {QStringLiteral("fhjf"), fx(p.pointsReturned)}, {QStringLiteral("gzm"), fx(p.onAccount)},
            {QStringLiteral("gzno"), b.gzNo},         {QStringLiteral("gzna"), b.gzName},
            {QStringLiteral("gzq"), fx(b.gzQljqk)},   {QStringLiteral("gzl"), fx(b.gzLjqk)},
            {QStringLiteral("renci"), b.renCi < 1 ? 1 : b.renCi},
            {QStringLiteral("desk"), b.deskNum.isEmpty() ? QStringLiteral("0") : b.deskNum}};
}

db::Params lineParams(const QString& lsh, const BillLine& l)
{
    return {{QStringLiteral("lsh"), lsh},
            {QStringLiteral("matno"), l.matno.trimmed()},
            {QStringLiteral("matname"), l.matname.trimmed()},
            {QStringLiteral("gg"), l.gg},
            {QStringLiteral("color"), l.colorid},
            {QStringLiteral("zunit"), l.zunit},
            {QStringLiteral("unit"), l.unit.trimmed()},
            {QStringLiteral("hsl"), fx(l.hsl)},
            {QStringLiteral("price"), fx(l.price)},
            {QStringLiteral("disc"), fx(l.discount)},
            {QStringLiteral("num"), fx(l.num)},
            {QStringLiteral("hsnum"), fx(l.hsnum())},
            {QStringLiteral("amount"), fx(l.amount())},
            {QStringLiteral("almoney"), fx(l.amount())},
            {QStringLiteral("cb"), fx(l.cbprice)},
            {QStringLiteral("remark"), l.remark}};
}

// Describes a column filled by a piece of SQL instead of a bound value, so a text needs its own
// quotes inside the string, as in "'0'".
goodsdoc::Column fixed(const char* column, const char* sql)
{
    return goodsdoc::Column{.name = column, .sql = sql, .insertOnly = true};
}

// The engine is built on the first call and shared by later ones. Its callbacks capture nothing;
// what differs from bill to bill travels in their arguments.
const goodsdoc::Engine<Bill, Head>& retail()
{
    // In the head and line lists each pair is a column and the parameter that fills it. man and
    // man_na are insert-only, so an edit keeps the first maker. A sale takes goods out, hence the
    // audit sign of -1; audit and un-audit each have their own message for a lack of stock.
    static const goodsdoc::Engine<Bill, Head> engine(goodsdoc::DocType<Bill, Head>{
        .caption = QStringLiteral("Pos零售"),
        .headTable = "mat_xchumt",
        .lineTable = "mat_xchudt",
        .mark = "3",
        .numberKey = "XSSTOR",
        .head = goodsdoc::columns({{"orderdate", "od"},  {"Dept_no", "deptno"}, {"Dept_name", "deptna"}, {"storeno", "storeno"},
                         {"storename", "storena"}, {"LLno", "llno"},  {"LLname", "llna"},     {"custno", "custno"},
                         {"custname", "custna"}, {"remarks", "rem"},  {"hjsl", "hjsl"},       {"hjje", "hjje"},
                         {"hjlsje", "hjlsje"}, {"zdiscount", "zd"},   {"sgh", "sgh"},         {"hh", "hh"},
                         {"fkMoney", "fk"},    {"yhMoney", "yh"},     {"payment", "pay"},     {"delivery", "dlv"},
                         {"flno", "flno"},     {"flname", "flna"},    {"Card_id", "card"},    {"cd_no", "cdno"},
                         {"cd_name", "cdna"},  {"tel", "tel"},        {"pwdFlag", "pwd"},     {"kyje", "kyje"},
                         {"kyjf", "kyjf"},     {"totalM", "totalm"},  {"xfjf", "xfjf"},       {"xjM", "xj"},
                         {"zhM", "zh"},        {"paidM", "paid"},     {"hyCardM", "hy"},      {"wyCardM", "wy"},
                         {"cardM", "cm"},      {"diyongM", "dy"},     {"molingM", "ml"},      {"jffhje", "jfje"},
                         {"fhjf", "fhjf"},     {"gzM", "gzm"},        {"gzNo", "gzno"},       {"gzname", "gzna"},
                         {"gzQljqk", "gzq"},   {"gzLjqk", "gzl"},     {"RenCi", "renci"},     {"DeskNum", "desk"}})
            + QList<goodsdoc::Column>{{.name = "man", .param = "man", .insertOnly = true},
                                      {.name = "man_na", .param = "manna", .insertOnly = true},
                                      fixed("isprint", "0"), fixed("flag", "'0'"), fixed("mark", "'3'"),
                                      fixed("state", "'0'"), fixed("tflag", "'0'"), fixed("tmark", "'0'")},
        .lines = goodsdoc::columns({{"Matno", "matno"}, {"Matname", "matname"}, {"GG", "gg"}, {"Colorid", "color"},
                          {"zUnit", "zunit"}, {"Unit", "unit"}, {"hsl", "hsl"}, {"price", "price"},
                          {"discount", "disc"}, {"num", "num"}, {"hsnum", "hsnum"}, {"zkMoney", "amount"},
                          {"almoney", "almoney"}, {"cbprice", "cb"}, {"remark", "remark"}})
            + QList<goodsdoc::Column>{fixed("flag", "'0'")},
        .headRead = {"storeno", "custno", "custname", "man", "man_na", "remarks", "Card_id", "gzNo", "gzname",
                     "orderdate", "mandate", "fkMoney", "yhMoney", "hjje", "cardM", "xfjf", "fhjf", "gzM", "flag"},
        .flagColumns = {"flag", "tflag"},
        .lock = {.kind = goodsdoc::LockKind::MonthLock, .column = "storeno"},
        .stock = {.procedure = "p_matXS_update",
                  .storeColumn = "storeno",
                  .auditSign = -1,
                  .shortOnAudit = kShort,
                  // Only returned goods leave again on an un-audit.
                  .shortOnUnAudit = QStringLiteral("退货的商品库存不足,该单据不能反审核")},
        .check = [](const Bill& b) { return checkBill(b); },
        .headParams = headParams,
        .lineParams = lineParams,
        .isLine = [](const BillLine& l) { return l.hasGoods(); },
        .readHead = headOf,
        .logRow = [](const QString& oper, const QString& form, const QString& lsh, const Head& h) {
            return operlog::document(oper, form, lsh, h.man, h.made, db::dateText(h.orderdate), h.manName);
        },
        .editLog = [](const Bill& b, const QString& form, const std::function<Head()>&) {
            return operlog::document("修改", form, b.lsh, b.man, b.manDate, db::dateText(b.orderdate), b.manName);
        },
        .post = [](const Desk& d, const QString& lsh, const Head& h, const Auditor& a) -> QString {
            // The card comes first because it can refuse: its reason is returned before a ledger
            // row is written. A bill without a card skips the step.
            if (!h.cardId.isEmpty())
                if (const QString why = postToCard(d, h.cardId, lsh, h.cardM, h.fhjf, h.xfjf); !why.isEmpty()) return why;
            writeLedgerSale(d, "cust_imoney", ledgerSale(lsh, h, false), a);
            // This row comes on top of the one above, and only when an on-account customer is
            // named. onAccountDebt() sums this table.
            if (!h.gzNo.isEmpty()) writeLedgerSale(d, "cust_imoney_Gz", ledgerSale(lsh, h, true), a);
            return {};
        },
        .unpost = [](const Desk& d, const QString& lsh, const Head& h) -> QString {
            // Passes the same amounts in the same order as the posting; a change to one call needs
            // the same change in the other.
            if (!h.cardId.isEmpty())
                if (const QString why = takeBackFromCard(d, h.cardId, lsh, h.cardM, h.fhjf, h.xfjf); !why.isEmpty())
                    return why;
            d.later("DELETE FROM cust_imoney WHERE mark = '1' AND Ys_lsh = :lsh", {{"lsh", lsh}});
            // No test for gzNo is needed: without an on-account row the statement matches nothing.
            d.later("DELETE FROM cust_imoney_Gz WHERE mark = '1' AND Ys_lsh = :lsh", {{"lsh", lsh}});
            return {};
        },
    });
    return engine;
}

} // namespace

Result saveBill(Bill& bill, const QString& formName) { return retail().save(bill, formName); }

Result auditBill(const QString& lsh) { return retail().audit(lsh, sessionAuditor()); }

SavedAndAudited saveAndAuditBill(Bill& bill, const QString& formName)
{
    return retail().saveAndAudit(bill, formName, sessionAuditor());
}

SavedAndAudited saveAndAuditBill(Bill& bill, const QString& formName, db::Attempt& attempt)
{
    return retail().saveAndAudit(bill, formName, sessionAuditor(), attempt);
}

Result saveBill(Bill& bill, const QString& formName, db::Attempt& attempt)
{
    return retail().save(bill, formName, attempt);
}

// Connection and auditor come from the caller here, while the overload above takes its auditor
// from the session.
Result auditBill(QSqlDatabase connection, const QString& lsh, const Auditor& auditor)
{
    return retail().audit(connection, lsh, auditor);
}

Result unAuditBill(const QString& lsh, const QString& formName) { return retail().unAudit(lsh, formName); }

Result deleteBill(const QString& lsh, const QString& formName) { return retail().remove(lsh, formName); }

Fixed onAccountDebt(const QString& custNo)
{
    // COALESCE turns the sum over no rows into 0, so a customer without entries owes nothing.
    // salemoney and fymoney raise the sum, inmoney and yhmoney lower it: one row with salemoney
    // 120 and another with inmoney 50 leave 70. A row whose stype is NULL is left out, since NOT
    // IN is not true for NULL.
    return Fixed::fromVariant(db::scalar("SELECT COALESCE(SUM(salemoney + fymoney - inmoney - yhmoney), 0) "
                                         "FROM cust_imoney_Gz WHERE cust_no = :c AND flag = '1' "
                                         "AND stype NOT IN ('1', '2')",
                                         {{"c", custNo.trimmed()}}));
}

}
