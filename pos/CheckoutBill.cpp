/*
 * Validates, stores, audits and looks up checkout bills by describing the document type once, as
 * table names, column lists and callbacks, and handing it to a shared goodsdoc engine. The public
 * load, save, audit, un-audit and delete functions are thin calls into that one engine, which
 * comes back here to check a bill, bind its values, read its rows and build its log entries.
 * Posting charges the member card and writes the on-account row; unposting reverses both from the
 * same stored header amounts. Line amounts and the bill total are recomputed from price and
 * quantity and not read back from the tables.
 */
#include "pos/CheckoutBill.h"
#include "core/Codes.h"
#include "core/OperLog.h"
#include "core/Session.h"
#include "core/powerCK.h"
#include "platform/db/Retry.h"
#include "pos/PosDesk.h"
#include "families/goodsdoc/DocType.h"
#include <QSqlRecord>
#include <QSqlQuery>

namespace pos::checkout {


// Passes the same constant 100 that lineFits passes to the column check, so change both together
// or the check will measure a different amount from the one saved.
Fixed Line::amount() const
{
    return lineAmount(dj, num, Fixed(100));
}

// Shared by totals and lineBeyondColumns, so the sum tested against the header columns is built
// exactly like the sum that is stored. Callers must filter out rows without an item code first.
static void addItemLine(Totals& t, const Line& l)
{
    t.qty += l.num;
    t.amount += l.amount();
}

// Rows without an item code are left out even if they carry a price or quantity. Example: 2 at
// 30.00, 1 at 50.00 and a blank row give qty 3 and amount 110.00.
Totals totals(const QList<Line>& lines)
{
    Totals t;
    for (const Line& l : lines)
        if (l.hasItem()) addItemLine(t, l);
    return t;
}

bool lineFits(const Line& line)
{
    return goodsdoc::lineFitsColumns(line.dj, line.num, Fixed(100), Fixed(1), std::nullopt);
}

// Supplies the shared search with its four parts: which rows count, the check of a single line,
// how a line joins the running sum, and the check of that sum.
int lineBeyondColumns(const QList<Line>& lines)
{
    return goodsdoc::lineBeyondColumns<Line, Totals>(
        lines, [](const Line& l) { return l.hasItem(); }, lineFits, addItemLine,
        [](const Totals& t) { return goodsdoc::totalsFitColumns({t.qty, t.amount}); });
}

// Stops at the first problem, so the order of the checks decides which message the operator sees:
// site, card, unknown items, quantities, then column limits.
std::optional<BillProblem> checkBill(const Bill& b)
{
    // Row stays -1 for header fields; only the line checks pass a row index.
    auto problem = [](const QString& m, const QString& f, int row = -1) {
        return std::optional<BillProblem>(BillProblem{.message = m, .field = f, .row = row});
    };
    if (b.counterName.trimmed().isEmpty()) return problem("场地不能为空,请输入数据", "shopid");
    // A card number with a blank holder name counts as a card that was not found. A bill with no
    // card number passes.
    if (!b.cardId.trimmed().isEmpty() && b.cdName.trimmed().isEmpty())
        return problem("会员卡不存在,请重新输入数据", "card");
    // This pass covers all rows before any quantity is looked at, so an unknown item in the fifth
    // row is reported ahead of a zero quantity in the first.
    for (int i = 0; i < b.lines.size(); ++i)
        if (b.lines[i].hasItem() && b.lines[i].xmName.trimmed().isEmpty())
            return problem("该项目编码不存在，请重新确认？", "XM_no", i);
    // A bill sells at least one item, each at least once; a price of 0 is a free service.
    const QString noQty = QStringLiteral("寄存酒水 数量不能为0！！！");
    bool any = false;
    // Blank rows are skipped but still counted in the index. With a blank first row and -1 in the
    // second, the message says row 2 while the returned row is 1.
    for (int i = 0; i < b.lines.size(); ++i) {
        if (!b.lines[i].hasItem()) continue;
        any = true;
        if (b.lines[i].num.isNegative())
            return problem("第" + QString::number(i + 1) + "行 " + b.lines[i].xmName.trimmed() + " 数量不能为负数！",
                           "num", i);
        if (b.lines[i].num.isZero()) return problem(noQty, "num", i);
    }
    // A bill without any item row gets the zero-quantity message at row 0, even when the list is
    // empty, so the row need not exist in lines.
    if (!any) return problem(noQty, "num", 0);
    // What the entry refused line by line, and what "打折" taken off raised since.
    if (const int i = lineBeyondColumns(b.lines); i >= 0) return problem(beyondColumns(i), "num", i);
    return std::nullopt;
}

namespace {

using goodsdoc::refused;

// Rounds to two decimals before binding; used for the header's money and points, while lineParams
// binds price, quantity and amount as they are.
QVariant cents(Fixed f) { return QVariant::fromValue(f.rounded(2)); }

// The header columns headOf reads, in its order.
const QStringList kHeadRead = {"lsh", "orderdate", "counterno", "countername", "Card_id", "cd_no", "cd_name", "tel",
                               "pwdFlag", "kyje", "kyjf", "xfjf", "xjM", "zhM", "paidM", "hyCardM", "wyCardM",
                               "cardM", "diyongM", "molingM", "jffhje", "fhjf", "gzM", "gzNo", "gzname", "gzQljqk",
                               "gzLjqk", "RenCi", "isprint", "remarks", "man", "man_na", "mandate", "flag",
                               "checkman", "checkman_na", "checkdate"};

// Reads by position, so each index must match kHeadRead: a column inserted in the middle of that
// list shifts every later index here. Lines are not filled in, so totalM() on the result does not
// reflect the stored bill.
Bill headOf(const db::Rows& q)
{
    auto t = [&](int i) { return db::text(q.value(i)); };
    auto f = [&](int i) { return Fixed::fromVariant(q.value(i)); };
    Bill b;
    b.lsh = t(0);
    b.orderdate = db::toDate(q.value(1));
    b.counterNo = t(2);
    b.counterName = t(3);
    b.cardId = t(4);
    b.cdNo = t(5);
    b.cdName = t(6);
    b.tel = t(7);
    b.pwdFlag = t(8).isEmpty() ? QStringLiteral("0") : t(8);
    b.kyje = f(9);
    b.kyjf = f(10);
    b.xfjf = f(11);
    // The indexes jump because the initializers follow the field order of Tenders, not the column
    // order: diyongM at 18 goes to voucher and jffhje at 20 to pointsMoney.
    b.tenders = Tenders{.cash = f(12), .bankCard = f(15), .online = f(16), .storedValue = f(17),
                        .pointsMoney = f(20), .pointsReturned = f(21), .voucher = f(18), .concession = f(19),
                        .onAccount = f(22)};
    b.settlement = Settlement{.change = f(13), .paid = f(14)};
    b.gzNo = t(23);
    b.gzName = t(24);
    b.gzQljqk = f(25);
    b.gzLjqk = f(26);
    // A NULL head count reads as 1. A stored 0 is kept on load, and headParams raises it to 1 at
    // the next save.
    b.renCi = q.value(27).isNull() ? 1 : q.value(27).toInt();
    b.isprint = q.value(28).toInt();
    b.remarks = t(29);
    b.man = t(30);
    b.manName = t(31);
    b.mandate = db::toDateTime(q.value(32));
    // Only the exact text "1" means audited; any other value reads as held.
    b.audited = t(33) == QLatin1String("1");
    b.checkman = t(34);
    b.checkmanName = t(35);
    b.checkdate = db::toDateTime(q.value(36));
    return b;
}

// Gives an empty string while the bill has no making time, so the log row carries a blank day
// instead of an invalid date.
QString makeDay(const Bill& b)
{
    return b.mandate.isValid() ? db::dateText(b.mandate.date()) : QString();
}

db::Stmt logRow(const QString& oper, const QString& formName, const Bill& b)
{
    return operlog::document(oper, formName, b.lsh, b.man, makeDay(b),
                             b.orderdate.isValid() ? db::dateText(b.orderdate) : QString(), b.manName);
}

// The keys are the parameter names that the head columns in checkout() refer to, so rename them in
// both places. The total is summed from b.lines at this moment, so the bill must carry its full
// set of lines when it is saved. An invalid order date is bound as a null value.
db::Params headParams(const Bill& b)
{
    const Tenders& p = b.tenders;
    return {{"lsh", b.lsh},
            {"man", b.man.trimmed()},
            {"manna", b.manName.trimmed()},
            {"od", b.orderdate.isValid() ? QVariant(db::dateText(b.orderdate)) : QVariant()},
            {"cno", b.counterNo.trimmed()},
            {"cna", b.counterName.trimmed()},
            {"payno", QString()},
            {"payna", QString()},
            {"card", b.cardId.trimmed()},
            {"cdno", b.cdNo.trimmed()},
            {"cdna", b.cdName.trimmed()},
            {"tel", b.tel.trimmed()},
            {"pwd", b.pwdFlag.trimmed().isEmpty() ? QStringLiteral("0") : b.pwdFlag.trimmed()},
            {"kyje", cents(b.kyje)},
            {"kyjf", cents(b.kyjf)},
            {"total", cents(b.totalM())},
            {"xfjf", cents(b.xfjf)},
            {"xj", cents(p.cash)},
            {"zh", cents(b.settlement.change)},
            {"paid", cents(b.settlement.paid)},
            {"hy", cents(p.bankCard)},
            {"wy", cents(p.online)},
            {"cm", cents(p.storedValue)},
            {"dy", cents(p.voucher)},
            {"ml", cents(p.concession)},
            {"jfje", cents(p.pointsMoney)},
            {"fhjf", cents(p.pointsReturned)},
            {"gzm", cents(p.onAccount)},
            {"gzno", b.gzNo.trimmed()},
            {"gzna", b.gzName.trimmed()},
            {"gzq", cents(b.gzQljqk)},
            {"gzl", cents(b.gzLjqk)},
            {"renci", b.renCi < 1 ? 1 : b.renCi},
            {"rem", b.remarks.trimmed()}};
}

// The amount is computed afresh from price and quantity on each call, so the stored alMoney
// follows any change to either.
db::Params lineParams(const QString& lsh, const Line& l)
{
    return {{"lsh", lsh},
            {"xmno", l.xmNo.trimmed()},
            {"xmna", l.xmName.trimmed()},
            {"gg", l.gg.trimmed()},
            {"unit", l.unit.trimmed()},
            {"dj", QVariant::fromValue(l.dj)},   // as priced: the amount follows from it
            {"num", QVariant::fromValue(l.num)},
            {"amount", QVariant::fromValue(l.amount())},
            {"remark", l.remark.trimmed()}};
}

// Reads by column name, unlike headOf, so column order does not matter here. alMoney is not read
// because Line derives its amount.
Line lineOf(const QSqlRecord& r)
{
    return Line{.ord = r.value("ord").toLongLong(),
                .xmNo = db::text(r.value("XM_no")),
                .xmName = db::text(r.value("XM_name")),
                .gg = db::text(r.value("GG")),
                .unit = db::text(r.value("Unit")),
                .dj = Fixed::fromVariant(r.value("dj")),
                .num = Fixed::fromVariant(r.value("num")),
                .remark = db::text(r.value("Remark"))};
}

const goodsdoc::Engine<Bill>& checkout()
{
    // A function-local static: built on the first call and shared by all later ones, so the
    // callbacks must hold no state of a particular bill. Maker, making time, print count and flag
    // are marked insertOnly and have no place among the ordinary head columns.
    static const goodsdoc::Engine<Bill> engine(goodsdoc::DocType<Bill>{
        .caption = kFormName,
        .headTable = "Vip_JZMt",
        .lineTable = "Vip_JZDt",
        .numberKey = "VJSTOR",
        .head = goodsdoc::columns({{"orderdate", "od"}, {"counterno", "cno"}, {"countername", "cna"}, {"pay_no", "payno"},
                         {"pay_na", "payna"}, {"Card_id", "card"},  {"cd_no", "cdno"},      {"cd_name", "cdna"},
                         {"tel", "tel"},      {"pwdFlag", "pwd"},   {"kyje", "kyje"},       {"kyjf", "kyjf"},
                         {"totalM", "total"}, {"xfjf", "xfjf"},     {"xjM", "xj"},          {"zhM", "zh"},
                         {"paidM", "paid"},   {"hyCardM", "hy"},    {"wyCardM", "wy"},      {"cardM", "cm"},
                         {"diyongM", "dy"},   {"molingM", "ml"},    {"jffhje", "jfje"},     {"fhjf", "fhjf"},
                         {"gzM", "gzm"},      {"gzNo", "gzno"},     {"gzname", "gzna"},     {"gzQljqk", "gzq"},
                         {"gzLjqk", "gzl"},   {"RenCi", "renci"},   {"remarks", "rem"}})
            + QList<goodsdoc::Column>{{.name = "man", .param = "man", .insertOnly = true},
                                      {.name = "man_na", .param = "manna", .insertOnly = true},
                                      {.name = "mandate", .sql = "getdate()", .insertOnly = true},
                                      {.name = "isprint", .sql = "0", .insertOnly = true},
                                      {.name = "flag", .sql = "'0'", .insertOnly = true},
                                      {.name = "mark", .sql = "'0'", .insertOnly = true}},
        .lines = goodsdoc::columns({{"XM_no", "xmno"}, {"XM_name", "xmna"}, {"GG", "gg"}, {"Unit", "unit"}, {"dj", "dj"},
                          {"num", "num"}, {"alMoney", "amount"}, {"Remark", "remark"}}),
        .headRead = kHeadRead,
        .lock = {.kind = goodsdoc::LockKind::SiteDayFreeze, .column = "counterno"},
        .auditorRequired = true,
        .notAudited = QStringLiteral("该单据未审核完,不能反审核"),
        .check = [](const Bill& b) { return checkBill(b); },
        .headParams = headParams,
        .lineParams = lineParams,
        .isLine = [](const Line& l) { return l.hasItem(); },
        .readHead = headOf,
        .logRow = [](const QString& oper, const QString& form, const QString&, const Bill& h) {
            return logRow(oper, form, h);
        },
        .editLog = [](const Bill& b, const QString& form, const std::function<Bill()>& stored) {
            // The maker and making time come from the stored bill, since an edit does not rewrite
            // them and the bill in hand may differ. The order date is the one being saved.
            const Bill s = stored();
            return logRow("修改", form, Bill{.lsh = b.lsh, .orderdate = b.orderdate, .man = s.man,
                                             .manName = s.manName, .mandate = s.mandate});
        },
        .afterInsert = [](Bill& b, const std::function<Bill()>& stored) { b.mandate = stored().mandate; },
        .post = [](const Desk& d, const QString& lsh, const Bill& h, const Auditor& a) -> QString {
            // The card goes first: a non-empty reason returns at once, before the on-account row
            // is written.
            if (!h.cardId.isEmpty()) {
                const QString why = postToCard(d, h.cardId, lsh, h.tenders.storedValue, h.tenders.pointsReturned, h.xfjf);
                if (!why.isEmpty()) return why;
            }
            if (!h.gzNo.isEmpty())
                writeLedgerSale(d, "cust_imoney_Gz",
                                LedgerSale{.lsh = lsh, .custNo = h.gzNo, .custName = h.gzName,
                                           .salemoney = h.tenders.onAccount, .man = h.man, .manName = h.manName,
                                           .mandate = h.mandate.date(), .remarks = h.remarks},
                                a);
            return {};
        },
        .unpost = [](const Desk& d, const QString& lsh, const Bill& h) -> QString {
            // Must hand back the same three amounts that post charged: stored value, points
            // returned and points earned.
            if (!h.cardId.isEmpty())
                if (const QString why = takeBackFromCard(d, h.cardId, lsh, h.tenders.storedValue, h.tenders.pointsReturned, h.xfjf);
                    !why.isEmpty())
                    return why;
            // Runs without testing gzNo; the number and mark '1' select the rows, and post writes
            // none when gzNo is empty.
            d.later("DELETE FROM cust_imoney_Gz WHERE mark = '1' AND Ys_lsh = :lsh", {{"lsh", lsh}});
            return {};
        },
        .lineOf = lineOf,
    });
    return engine;
}

} // namespace

QList<Line> loadBillLines(const QString& lsh)
{
    return checkout().loadLines(lsh);
}

std::optional<Bill> loadBill(const QString& lsh) { return checkout().load(lsh); }

Result saveBill(Bill& bill, const QString& formName) { return checkout().save(bill, formName); }

Result auditBill(const QString& lsh) { return checkout().audit(lsh, sessionAuditor()); }

SavedAndAudited saveAndAuditBill(Bill& bill, const QString& formName)
{
    return checkout().saveAndAudit(bill, formName, sessionAuditor());
}

SavedAndAudited saveAndAuditBill(Bill& bill, db::Attempt& attempt, const QString& formName)
{
    return checkout().saveAndAudit(bill, formName, sessionAuditor(), attempt);
}

Result auditBill(QSqlDatabase connection, const QString& lsh, const Auditor& auditor)
{
    return checkout().audit(connection, lsh, auditor);
}

Result unAuditBill(const QString& lsh, const QString& formName) { return checkout().unAudit(lsh, formName); }

Result deleteBill(const QString& lsh, const QString& formName) { return checkout().remove(lsh, formName); }

QString newestBill()
{
    // Newest is decided by ord here, whereas heldBills sorts by the bill number.
    return db::text(db::scalar("SELECT lsh FROM Vip_JZMt WHERE ord > 0 ORDER BY ord DESC LIMIT 1"));
}

QStringList heldBills(const QString& counterNo)
{
    // A blank site falls back to the operator's data scope; a given one is bound as a parameter.
    // Both refer to the alias a, which the query below must keep.
    SqlFragment where = counterNo.trimmed().isEmpty()
                            ? GetDataPower("baseZG", "a.counterno")
                            : SqlFragment("a.counterno = :held_c", {{"held_c", counterNo.trimmed()}});
    QStringList out;
    for (const QSqlRecord& r :
         db::records("SELECT a.lsh FROM Vip_JZMt a WHERE a.flag = '0'" + where.andClause() + " ORDER BY a.lsh DESC",
                     where.params))
        out << db::text(r.value(0));
    return out;
}

}
