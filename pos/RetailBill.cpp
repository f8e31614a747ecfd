#include "pos/RetailBill.h"
#include "pos/PosDesk.h"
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

using goodsdoc::deleteHeld;
using goodsdoc::headerInsert;
using goodsdoc::heldHeaderUpdate;
using goodsdoc::insertNewHeader;
using goodsdoc::saveRefusal;
using goodsdoc::saveThenAudit;
using goodsdoc::updateHeldHeader;

// ---- line arithmetic ----

Fixed lineAmount(Fixed price, Fixed num, Fixed discount)
{
    // price·num·discount carries twelve places; cut to four toward zero, the cent rounding then
    // sees the same side of the half as the exact value does.
    const __int128 exact = __int128(price.raw()) * num.raw() * discount.raw();
    const __int128 scale = __int128(Fixed::Scale) * Fixed::Scale * 100;
    return Fixed::fromRaw(int64_t(exact / scale)).rounded(2);
}

std::optional<Fixed> priceForAmount(Fixed amount, Fixed num, Fixed discount)
{
    if (num.isZero() || discount.isZero()) return std::nullopt;
    return (amount * Fixed(100) / discount / num).rounded(4);
}

static bool sameText(const QString& a, const QString& b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

int addScan(QList<BillLine>& lines, const BillLine& scanned, const QString& sdfsFlag)
{
    if (sdfsFlag == QLatin1String("0")) {
        for (int i = 0; i < lines.size(); ++i)
            if (sameText(lines[i].matno, scanned.matno) && sameText(lines[i].unit, scanned.unit)) {
                lines[i].num += Fixed(1);
                return i;
            }
    }
    BillLine l = scanned;
    l.num = Fixed(1);
    lines << l;
    return int(lines.size()) - 1;
}

Totals totals(const QList<BillLine>& lines)
{
    Totals t;
    for (const BillLine& l : lines) {
        if (!l.hasGoods()) continue;
        t.qty += l.num;
        t.amount += l.amount();
        t.gross += lineAmount(l.price, l.num, Fixed(100));
    }
    return t;
}

// ---- tenders ----

static const QString kNegative = QStringLiteral("金额不能为负数,无法结算！");

static bool anyNegative(const Tenders& t)
{
    for (Fixed f : {t.cash, t.bankCard, t.online, t.storedValue, t.pointsMoney, t.pointsReturned, t.voucher,
                    t.concession, t.onAccount})
        if (f.isNegative()) return true;
    return false;
}

TenderCheck checkTenders(const Tenders& t, Fixed due, const std::optional<CardFunds>& card)
{
    TenderCheck r;
    if (anyNegative(t)) {
        r.message = kNegative;
        return r;
    }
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
    if (change > t.cash) {
        r.message = QStringLiteral("找回金额大于现金金额 无法结算！");
        return r;
    }
    r.settlement = Settlement{.change = change, .paid = t.cash - change};
    return r;
}

bool cardPasswordAccepted(const QString& cardId, const std::optional<QString>& typed)
{
    return typed.has_value() && core::cardpwd::check(cardId, *typed);
}

// ---- check ----

std::optional<BillProblem> checkBill(const Bill& b)
{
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
        if (l.matno.trimmed().isEmpty()) continue;
        const QString serial = QString::number(i + 1);
        if (l.matname.trimmed().isEmpty()) return problem("第" + serial + "行与品名为空,不能保存!", "matname", i);
        if (l.unit.trimmed().isEmpty()) return problem("第" + serial + "行与单位为空,不能保存!", "unit", i);
        if (l.hsl.isZero()) return problem("第" + serial + "行与换算率不能为0或空,不能保存!", "hsl", i);
    }
    if (anyNegative(b.tenders)) return problem(kNegative, "tenders");
    return std::nullopt;
}

// ---- the database side ----

namespace {

const QString kShort = QStringLiteral("库存不足,该单据审核失败");
const QString kMonthClosed = QStringLiteral("该时间段仓库已经结转,需反结转！");

using goodsdoc::refused;

QString headFlag(const Desk& d, const QString& lsh, bool* found)
{
    QSqlQuery q = d.exec("SELECT flag FROM mat_xchumt WHERE lsh = :lsh AND mark = '3'", {{"lsh", lsh}});
    *found = q.next();
    return *found ? db::text(q.value(0)) : QString();
}

BillState billState(const Desk& d, const QString& lsh)
{
    BillState s;
    s.flag = headFlag(d, lsh, &s.found);
    return s;
}

// The month-end lock of the warehouse on the day an audit posts to or an un-audit takes back.
bool monthClosed(const Desk& d, const QString& storeNo, const QDate& day)
{
    return d.exec("SELECT ord FROM Mat_jzmt WHERE EndDate >= :d AND StoreNo = :s",
                  {{"d", db::dateText(day)}, {"s", storeNo}})
        .next();
}

// The header columns headOf reads, in its order.
const QLatin1String kHeadRead("storeno, custno, custname, man, man_na, remarks, Card_id, gzNo, gzname, orderdate, "
                                 "mandate, fkMoney, yhMoney, hjje, cardM, xfjf, fhjf, gzM, flag");

struct Head {
    QString storeNo, custNo, custName, man, manName, remarks, cardId, gzNo, gzName;
    QDate orderdate, mandate;
    QString made;                   // making time as text, for the log rows
    Fixed fkMoney, yhMoney, hjje, cardM, xfjf, fhjf, gzM;
    QString flag;
};

Head headOf(const QSqlQuery& q);

// The retail bill's header (mark '3'), or nullopt when there is none.
std::optional<Head> findHead(const Desk& d, const QString& lsh)
{
    static const QString sql = "SELECT " + kHeadRead + " FROM mat_xchumt WHERE lsh = :lsh AND mark = '3'";
    QSqlQuery q = d.exec(sql, {{"lsh", lsh}});
    if (!q.next()) return std::nullopt;
    return headOf(q);
}

// A header from the columns of kHeadRead, first in the row.
Head headOf(const QSqlQuery& q)
{
    auto t = [&](int i) { return db::text(q.value(i)); };
    auto f = [&](int i) { return Fixed::fromVariant(q.value(i)); };
    return Head{.storeNo = t(0), .custNo = t(1), .custName = t(2), .man = t(3), .manName = t(4), .remarks = t(5),
                .cardId = t(6), .gzNo = t(7), .gzName = t(8), .orderdate = db::toDate(q.value(9)),
                .mandate = db::toDate(q.value(10)), .made = db::dateTimeText(db::toDateTime(q.value(10))),
                .fkMoney = f(11), .yhMoney = f(12), .hjje = f(13), .cardM = f(14), .xfjf = f(15), .fhjf = f(16),
                .gzM = f(17), .flag = t(18)};
}

Head readHead(const Desk& d, const QString& lsh)
{
    std::optional<Head> h = findHead(d, lsh);
    if (!h) throw db::DbError(db::DbError::RowGone, "该单据不存在");
    return *h;
}

// The ledger row of an audited sale; the on-account ledger takes the on-account amount only.
LedgerSale ledgerSale(const QString& lsh, const Head& h, bool onAccount)
{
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

Result audit(const Desk& d, const QString& lsh, const Auditor& a)
{
    if (lsh.trimmed().isEmpty()) return refused({});
    return d.inTransaction([&]() -> Result {
        // Only from held: a desk that lost the race finds no held row and changes nothing. The
        // updated row stays locked to the end of the transaction; it hands back the header and
        // whether the warehouse's month is closed on the audit day, the day the stock moves on.
        static const QString sql = "UPDATE mat_xchumt SET flag = '1', tflag = '1', orderdate = :od, checkman = :cm, "
                                   "checkman_na = :cmna, checkdate = :cd WHERE lsh = :lsh AND mark = '3' "
                                   "AND flag = '0' RETURNING " + kHeadRead
                                   + ", (SELECT COUNT(*) FROM Mat_jzmt WHERE EndDate >= :day "
                                     "AND StoreNo = mat_xchumt.storeno)";
        QSqlQuery q = d.exec(sql,
                             {{"od", db::dateText(a.at.date())},
                              {"day", db::dateText(a.at.date())},
                              {"cm", a.code},
                              {"cmna", a.name},
                              {"cd", db::dateTimeText(a.at)},
                              {"lsh", lsh}});
        if (!q.next()) {
            q.finish();
            bool found = false;
            headFlag(d, lsh, &found);
            return refused(found ? "该单据已经审核,无需再次审核" : "该单据不存在,不能审核");
        }
        const Head h = headOf(q);
        const bool closed = q.value(19).toInt() > 0;
        q.finish();
        if (closed) return refused(kMonthClosed);
        if (!h.cardId.isEmpty()) {
            if (const QString why = postToCard(d, h.cardId, h.cardM, h.fhjf, h.xfjf); !why.isEmpty())
                return refused(why);
        }
        if (d.stock("p_matXS_update", "Mat_Xchudt", lsh, h.storeNo, -1) != 1) return Result{.outcome = Outcome::StockShort, .message = kShort};
        writeLedgerSale(d, "cust_imoney", ledgerSale(lsh, h, false), a);
        if (!h.gzNo.isEmpty()) writeLedgerSale(d, "cust_imoney_Gz", ledgerSale(lsh, h, true), a);
        return {};
    });
}

db::Params headParams(const Bill& b, const Totals& t)
{
    auto fx = [](Fixed f) { return QVariant::fromValue(f); };
    const Tenders& p = b.tenders;
    return {{"lsh", b.lsh},           {"od", db::dateText(b.orderdate)},
            {"deptno", b.deptNo},     {"deptna", b.deptName},
            {"storeno", b.storeNo},   {"storena", b.storeName},
            {"llno", b.llNo},         {"llna", b.llName},
            {"custno", b.custNo},     {"custna", b.custName},
            {"rem", b.remarks},       {"hjsl", fx(t.qty)},
            {"hjje", fx(t.amount)},   {"hjlsje", fx(t.gross)},   {"totalm", fx(t.amount)},
            {"zd", fx(b.zdiscount)},  {"sgh", b.sgh},
            {"hh", b.hh},             {"fk", fx(b.fkMoney)},
            {"yh", fx(b.yhMoney)},    {"pay", b.payment},
            {"dlv", b.delivery},      {"flno", b.flNo},
            {"flna", b.flName},       {"card", b.cardId},
            {"cdno", b.cdNo},         {"cdna", b.cdName},
            {"tel", b.tel},           {"pwd", b.pwdFlag.isEmpty() ? QStringLiteral("0") : b.pwdFlag},
            {"kyje", fx(b.kyje)},     {"kyjf", fx(b.kyjf)},
            {"xfjf", fx(b.xfjf)},     {"xj", fx(p.cash)},
            {"zh", fx(b.settlement.change)}, {"paid", fx(b.settlement.paid)},
            {"hy", fx(p.bankCard)},   {"wy", fx(p.online)},
            {"cm", fx(p.storedValue)}, {"dy", fx(p.voucher)},
            {"ml", fx(p.concession)}, {"jfje", fx(p.pointsMoney)},
            {"fhjf", fx(p.pointsReturned)}, {"gzm", fx(p.onAccount)},
            {"gzno", b.gzNo},         {"gzna", b.gzName},
            {"gzq", fx(b.gzQljqk)},   {"gzl", fx(b.gzLjqk)},
            {"renci", b.renCi < 1 ? 1 : b.renCi}, {"desk", b.deskNum.isEmpty() ? QStringLiteral("0") : b.deskNum}};
}

// Columns written on every save, with their parameters.
const char* const kHeadColumns[][2] = {
    {"orderdate", "od"},  {"Dept_no", "deptno"}, {"Dept_name", "deptna"}, {"storeno", "storeno"},
    {"storename", "storena"}, {"LLno", "llno"},  {"LLname", "llna"},     {"custno", "custno"},
    {"custname", "custna"}, {"remarks", "rem"},  {"hjsl", "hjsl"},       {"hjje", "hjje"},
    {"hjlsje", "hjlsje"}, {"zdiscount", "zd"},   {"sgh", "sgh"},         {"hh", "hh"},
    {"fkMoney", "fk"},    {"yhMoney", "yh"},     {"payment", "pay"},     {"delivery", "dlv"},
    {"flno", "flno"},     {"flname", "flna"},    {"Card_id", "card"},    {"cd_no", "cdno"},
    {"cd_name", "cdna"},  {"tel", "tel"},        {"pwdFlag", "pwd"},     {"kyje", "kyje"},
    {"kyjf", "kyjf"},     {"totalM", "totalm"},    {"xfjf", "xfjf"},       {"xjM", "xj"},
    {"zhM", "zh"},        {"paidM", "paid"},     {"hyCardM", "hy"},      {"wyCardM", "wy"},
    {"cardM", "cm"},      {"diyongM", "dy"},     {"molingM", "ml"},      {"jffhje", "jfje"},
    {"fhjf", "fhjf"},     {"gzM", "gzm"},        {"gzNo", "gzno"},       {"gzname", "gzna"},
    {"gzQljqk", "gzq"},   {"gzLjqk", "gzl"},     {"RenCi", "renci"},     {"DeskNum", "desk"},
};

db::Params lineParams(const QString& lsh, const BillLine& l)
{
    return {{"lsh", lsh},
            {"matno", l.matno.trimmed()},
            {"matname", l.matname.trimmed()},
            {"gg", l.gg},
            {"color", l.colorid},
            {"zunit", l.zunit},
            {"unit", l.unit.trimmed()},
            {"hsl", QVariant::fromValue(l.hsl)},
            {"price", QVariant::fromValue(l.price)},
            {"disc", QVariant::fromValue(l.discount)},
            {"num", QVariant::fromValue(l.num)},
            {"hsnum", QVariant::fromValue(l.hsnum())},
            {"amount", QVariant::fromValue(l.amount())},
            {"almoney", QVariant::fromValue(l.amount())},
            {"cb", QVariant::fromValue(l.cbprice)},
            {"remark", l.remark}};
}

const QString kLineSet = "Matno = :matno, Matname = :matname, GG = :gg, Colorid = :color, zUnit = :zunit, "
                         "Unit = :unit, hsl = :hsl, price = :price, discount = :disc, num = :num, hsnum = :hsnum, "
                         "zkMoney = :amount, almoney = :almoney, cbprice = :cb, remark = :remark";

} // namespace

static Result saveOnce(Bill& bill, const QString& formName)
{
    if (const auto p = checkBill(bill)) return refused(p->message);
    const bool fresh = bill.lsh.trimmed().isEmpty();
    QString lsh = bill.lsh;
    // The number is drawn in the bill's transaction: a bill that is not written gives it back.
    db::Transaction t;
    const QString why = saveRefusal(lsh, "XSSTOR", [&] { return billState(Desk(), lsh); });
    if (!why.isEmpty()) return refused(why);

    Bill saved = bill;
    saved.lsh = lsh;
    db::Params head = headParams(saved, totals(saved.lines));
    if (fresh) {
        head.insert("man", saved.man);
        head.insert("manna", saved.manName);
        static const QString insert =
            headerInsert("mat_xchumt", {"lsh", "man", "man_na", "isprint", "flag", "mark", "state", "tflag", "tmark"},
                         {":lsh", ":man", ":manna", "0", "'0'", "'3'", "'0'", "'0'", "'0'"}, kHeadColumns);
        if (const QString taken = insertNewHeader([&] { db::kept(insert).exec(head).finish(); }); !taken.isEmpty())
            return refused(taken);
    } else {
        for (qint64 ord : saved.removedOrds)
            db::execute("DELETE FROM mat_xchudt WHERE ord = :ord AND lsh = :lsh", {{"ord", ord}, {"lsh", lsh}});
        // Audited or deleted by another desk since the check: nothing of this save stays.
        static const QString update = heldHeaderUpdate("mat_xchumt", kHeadColumns);
        if (const QString gone = updateHeldHeader(update, head, [&] { return billState(Desk(), lsh); });
            !gone.isEmpty())
            return refused(gone);
        db::Stmt log = operlog::document("修改", formName, lsh, saved.man, saved.manDate,
                                         db::dateText(saved.orderdate), saved.manName);
        db::execute(log.sql, log.params);
    }
    QList<BillLine> kept;
    for (BillLine l : saved.lines) {
        if (l.hasGoods()) {
            db::Params p = lineParams(lsh, l);
            if (l.ord > 0) {
                // A changed line's next audit records anew what it takes from stock.
                static const QString update = "UPDATE mat_xchudt SET " + kLineSet + ", cbmoney = NULL WHERE ord = :ord";
                p.insert("ord", l.ord);
                db::kept(update).exec(p).finish();
            } else {
                static const QString insert = QStringLiteral(
                    "INSERT INTO mat_xchudt(lsh, Matno, Matname, GG, Colorid, zUnit, Unit, hsl, price, discount, num, "
                    "hsnum, zkMoney, almoney, cbprice, remark, flag) VALUES (:lsh, :matno, :matname, :gg, :color, "
                    ":zunit, :unit, :hsl, :price, :disc, :num, :hsnum, :amount, :almoney, :cb, :remark, '0')");
                l.ord = db::insertKeyed(insert, QStringLiteral("ord"), p);
            }
            kept << l;
        } else if (l.ord > 0) {
            db::execute("DELETE FROM mat_xchudt WHERE ord = :ord", {{"ord", l.ord}});
        } else {
            kept << l;
        }
    }
    t.commit();
    saved.lines = kept;
    saved.removedOrds.clear();
    bill = saved;
    return {};
}

// A deadlock or serialization failure that the server ends an action with is met by running the
// whole action again, a few times: the cashier never sees it.
Result saveBill(Bill& bill, const QString& formName)
{
    return db::retryConflicts([&] { return saveOnce(bill, formName); });
}

Result auditBill(const QString& lsh)
{
    const Auditor a = sessionAuditor();
    return db::retryConflicts([&] { return audit(Desk(), lsh.trimmed(), a); });
}

SavedAndAudited saveAndAuditBill(Bill& bill, const QString& formName)
{
    const Auditor a = sessionAuditor();
    return saveThenAudit(
        bill, [&](Bill& b) { return saveOnce(b, formName); },
        [&](const QString& lsh) { return audit(Desk::joiningOwner(), lsh.trimmed(), a); });
}

Result auditBill(QSqlDatabase connection, const QString& lsh, const Auditor& auditor)
{
    return db::retryConflicts([&] { return audit(Desk(connection), lsh.trimmed(), auditor); });
}

static Result unAuditOnce(const QString& lsh0, const QString& formName);
static Result deleteOnce(const QString& lsh0, const QString& formName);

Result unAuditBill(const QString& lsh, const QString& formName)
{
    return db::retryConflicts([&] { return unAuditOnce(lsh, formName); });
}

Result deleteBill(const QString& lsh, const QString& formName)
{
    return db::retryConflicts([&] { return deleteOnce(lsh, formName); });
}

static Result unAuditOnce(const QString& lsh0, const QString& formName)
{
    const QString lsh = lsh0.trimmed();
    if (lsh.isEmpty()) return refused({});
    const Desk d;
    bool found = false;
    const QString flag = headFlag(d, lsh, &found);
    if (!found) return refused("该单据不存在,不能反审核");
    if (flag != QLatin1String("1")) return refused("该单据未审核,不能反审核");
    const Head before = readHead(d, lsh);
    // The stock went out on the audit day, which is the bill's date now.
    if (monthClosed(d, before.storeNo, before.orderdate)) return refused(kMonthClosed);

    return d.inTransaction([&]() -> Result {
        const int taken = d.execute("UPDATE mat_xchumt SET flag = '0', tflag = '0', checkman = '', "
                                    "checkman_na = '', checkdate = NULL WHERE lsh = :lsh AND mark = '3' AND flag = '1'",
                                    {{"lsh", lsh}});
        if (taken != 1) return refused("该单据未审核,不能反审核");
        const Head h = readHead(d, lsh);
        if (!h.cardId.isEmpty()) {
            // Points spent since the audit cannot be taken back below zero.
            if (const QString why = unAuditPointsRefusal(d, h.cardId, h.xfjf - h.fhjf); !why.isEmpty())
                return refused(why);
        }
        // Only returned goods leave again on an un-audit.
        if (d.stock("p_matXS_update", "Mat_Xchudt", lsh, h.storeNo, 1) != 1)
            return Result{.outcome = Outcome::StockShort, .message = QStringLiteral("退货的商品库存不足,该单据不能反审核")};
        d.execute("DELETE FROM cust_imoney WHERE mark = '1' AND Ys_lsh = :lsh", {{"lsh", lsh}});
        d.execute("DELETE FROM cust_imoney_Gz WHERE mark = '1' AND Ys_lsh = :lsh", {{"lsh", lsh}});
        if (!h.cardId.isEmpty()) moveCardValues(d, h.cardId, h.cardM, h.fhjf, h.xfjf, 1);
        d.run(operlog::document("反审核", formName, lsh, h.man, h.made, db::dateText(h.orderdate), h.manName));
        return {};
    });
}

static Result deleteOnce(const QString& lsh0, const QString& formName)
{
    const QString lsh = lsh0.trimmed();
    if (lsh.isEmpty()) return refused({});
    const Desk d;
    bool found = false;
    const QString flag = headFlag(d, lsh, &found);
    if (!found) return refused("该单据不存在,不能删除");
    if (flag == QLatin1String("1")) return refused("该单据已经审核,不能删除");
    const Head h = readHead(d, lsh);
    if (const QString gone = deleteHeld(
            {operlog::document("删除", formName, lsh, h.man, h.made, db::dateText(h.orderdate), h.manName),
             db::Stmt{.sql = "DELETE FROM mat_xchudt WHERE lsh = :lsh", .params = {{"lsh", lsh}}},
             db::Stmt{.sql = "DELETE FROM mat_xchumt WHERE lsh = :lsh AND flag = '0'", .params = {{"lsh", lsh}}}},
            [&] { return billState(d, lsh); });
        !gone.isEmpty())
        return refused(gone);
    return {};
}

Fixed onAccountDebt(const QString& custNo)
{
    return Fixed::fromVariant(db::scalar("SELECT COALESCE(SUM(salemoney + fymoney - inmoney - yhmoney), 0) "
                                         "FROM cust_imoney_Gz WHERE cust_no = :c AND flag = '1' "
                                         "AND stype NOT IN ('1', '2')",
                                         {{"c", custNo.trimmed()}}));
}

}
