#include "pos/CheckoutBill.h"
#include "core/Codes.h"
#include "core/OperLog.h"
#include "core/Session.h"
#include "core/powerCK.h"
#include "platform/db/Retry.h"
#include "pos/PosDesk.h"
#include <QSqlQuery>

namespace pos::checkout {

using goodsdoc::deleteHeld;
using goodsdoc::headerInsert;
using goodsdoc::heldHeaderUpdate;
using goodsdoc::insertNewHeader;
using goodsdoc::saveRefusal;
using goodsdoc::saveThenAudit;
using goodsdoc::updateHeldHeader;

Fixed Line::amount() const
{
    return lineAmount(dj, num, Fixed(100));
}

Totals totals(const QList<Line>& lines)
{
    Totals t;
    for (const Line& l : lines) {
        if (!l.hasItem()) continue;
        t.qty += l.num;
        t.amount += l.amount();
    }
    return t;
}

std::optional<BillProblem> checkBill(const Bill& b)
{
    auto problem = [](const QString& m, const QString& f, int row = -1) {
        return std::optional<BillProblem>(BillProblem{.message = m, .field = f, .row = row});
    };
    if (b.counterName.trimmed().isEmpty()) return problem("场地不能为空,请输入数据", "shopid");
    if (!b.cardId.trimmed().isEmpty() && b.cdName.trimmed().isEmpty())
        return problem("会员卡不存在,请重新输入数据", "card");
    for (int i = 0; i < b.lines.size(); ++i)
        if (b.lines[i].hasItem() && b.lines[i].xmName.trimmed().isEmpty())
            return problem("该项目编码不存在，请重新确认？", "XM_no", i);
    // A bill sells at least one item, each at least once; a price of 0 is a free service.
    const QString noQty = QStringLiteral("寄存酒水 数量不能为0！！！");
    bool any = false;
    for (int i = 0; i < b.lines.size(); ++i) {
        if (!b.lines[i].hasItem()) continue;
        any = true;
        if (b.lines[i].num.isNegative())
            return problem("第" + QString::number(i + 1) + "行 " + b.lines[i].xmName.trimmed() + " 数量不能为负数！",
                           "num", i);
        if (b.lines[i].num.isZero()) return problem(noQty, "num", i);
    }
    if (!any) return problem(noQty, "num", 0);
    return std::nullopt;
}

namespace {

using goodsdoc::refused;

QVariant cents(Fixed f) { return QVariant::fromValue(f.rounded(2)); }

Bill readHead(const Desk& d, const QString& lsh)
{
    QSqlQuery q = d.exec("SELECT lsh, orderdate, counterno, countername, Card_id, cd_no, cd_name, tel, pwdFlag, kyje, "
                         "kyjf, xfjf, xjM, zhM, paidM, hyCardM, wyCardM, cardM, diyongM, molingM, jffhje, fhjf, gzM, "
                         "gzNo, gzname, gzQljqk, gzLjqk, RenCi, isprint, remarks, man, man_na, mandate, flag, "
                         "checkman, checkman_na, checkdate FROM Vip_JZMt WHERE lsh = :lsh",
                         {{"lsh", lsh}});
    if (!q.next()) throw db::DbError(db::DbError::RowGone, "该单据不存在");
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
    b.tenders = Tenders{.cash = f(12), .bankCard = f(15), .online = f(16), .storedValue = f(17),
                        .pointsMoney = f(20), .pointsReturned = f(21), .voucher = f(18), .concession = f(19),
                        .onAccount = f(22)};
    b.settlement = Settlement{.change = f(13), .paid = f(14)};
    b.gzNo = t(23);
    b.gzName = t(24);
    b.gzQljqk = f(25);
    b.gzLjqk = f(26);
    b.renCi = q.value(27).isNull() ? 1 : q.value(27).toInt();
    b.isprint = q.value(28).toInt();
    b.remarks = t(29);
    b.man = t(30);
    b.manName = t(31);
    b.mandate = db::toDateTime(q.value(32));
    b.audited = t(33) == QLatin1String("1");
    b.checkman = t(34);
    b.checkmanName = t(35);
    b.checkdate = db::toDateTime(q.value(36));
    return b;
}

QString headFlag(const Desk& d, const QString& lsh, bool* found);

BillState billState(const Desk& d, const QString& lsh)
{
    BillState s;
    s.flag = headFlag(d, lsh, &s.found);
    return s;
}

QString headFlag(const Desk& d, const QString& lsh, bool* found)
{
    QSqlQuery q = d.exec("SELECT flag FROM Vip_JZMt WHERE lsh = :lsh", {{"lsh", lsh}});
    *found = q.next();
    return *found ? db::text(q.value(0)) : QString();
}

// The site-day carry-over freezes the bills of a posted site and day.
bool dayClosed(const Desk& d, const QString& counterNo, const QDate& day)
{
    return d.exec("SELECT 1 FROM basecounter_jzday WHERE flag = '1' AND counterno = :c AND orderdate = :d",
                  {{"c", counterNo}, {"d", db::dateText(day)}})
        .next();
}

QString makeDay(const Bill& b)
{
    return b.mandate.isValid() ? db::dateText(b.mandate.date()) : QString();
}

db::Stmt logRow(const QString& oper, const QString& formName, const Bill& b)
{
    return operlog::document(oper, formName, b.lsh, b.man, makeDay(b),
                             b.orderdate.isValid() ? db::dateText(b.orderdate) : QString(), b.manName);
}

// Columns every save writes, with their parameters.
const char* const kHeadColumns[][2] = {
    {"orderdate", "od"}, {"counterno", "cno"}, {"countername", "cna"}, {"pay_no", "payno"},
    {"pay_na", "payna"}, {"Card_id", "card"},  {"cd_no", "cdno"},      {"cd_name", "cdna"},
    {"tel", "tel"},      {"pwdFlag", "pwd"},   {"kyje", "kyje"},       {"kyjf", "kyjf"},
    {"totalM", "total"}, {"xfjf", "xfjf"},     {"xjM", "xj"},          {"zhM", "zh"},
    {"paidM", "paid"},   {"hyCardM", "hy"},    {"wyCardM", "wy"},      {"cardM", "cm"},
    {"diyongM", "dy"},   {"molingM", "ml"},    {"jffhje", "jfje"},     {"fhjf", "fhjf"},
    {"gzM", "gzm"},      {"gzNo", "gzno"},     {"gzname", "gzna"},     {"gzQljqk", "gzq"},
    {"gzLjqk", "gzl"},   {"RenCi", "renci"},   {"remarks", "rem"},
};

db::Params headParams(const Bill& b)
{
    const Tenders& p = b.tenders;
    return {{"lsh", b.lsh},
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

} // namespace

QList<Line> loadBillLines(const QString& lsh)
{
    QList<Line> lines;
    for (const QSqlRecord& r : db::records("SELECT ord, XM_no, XM_name, GG, Unit, dj, num, Remark FROM Vip_JZDt "
                                           "WHERE lsh = :lsh ORDER BY ord",
                                           {{"lsh", lsh.trimmed()}}))
        lines << Line{.ord = r.value(0).toLongLong(),
                      .xmNo = db::text(r.value(1)),
                      .xmName = db::text(r.value(2)),
                      .gg = db::text(r.value(3)),
                      .unit = db::text(r.value(4)),
                      .dj = Fixed::fromVariant(r.value(5)),
                      .num = Fixed::fromVariant(r.value(6)),
                      .remark = db::text(r.value(7))};
    return lines;
}

std::optional<Bill> loadBill(const QString& lsh)
{
    const Desk d;
    bool found = false;
    headFlag(d, lsh.trimmed(), &found);
    if (!found) return std::nullopt;
    Bill b = readHead(d, lsh.trimmed());
    b.lines = loadBillLines(b.lsh);
    return b;
}

Result saveBill(Bill& bill, const QString& formName)
{
    if (const auto p = checkBill(bill)) return refused(p->message);
    const bool fresh = bill.lsh.trimmed().isEmpty();
    QString lsh = bill.lsh;
    // The number is drawn in the bill's transaction: a bill that is not written gives it back.
    db::Transaction t;
    const QString why = saveRefusal(lsh, "VJSTOR", [&] { return billState(Desk(), lsh); });
    if (!why.isEmpty()) return refused(why);

    Bill saved = bill;
    saved.lsh = lsh;
    db::Params head = headParams(saved);
    if (fresh) {
        head.insert("man", saved.man.trimmed());
        head.insert("manna", saved.manName.trimmed());
        static const QString insert = headerInsert("Vip_JZMt", {"lsh", "man", "man_na", "mandate", "isprint", "flag", "mark"},
                                                   {":lsh", ":man", ":manna", "getdate()", "0", "'0'", "'0'"}, kHeadColumns);
        if (const QString taken = insertNewHeader([&] { db::kept(insert).exec(head).finish(); }); !taken.isEmpty())
            return refused(taken);
    } else {
        // Audited or deleted by another desk since the check: nothing of this save stays.
        static const QString update = heldHeaderUpdate("Vip_JZMt", kHeadColumns);
        if (const QString gone = updateHeldHeader(update, head, [&] { return billState(Desk(), lsh); });
            !gone.isEmpty())
            return refused(gone);
        const Bill stored = readHead(Desk(), lsh);
        db::Stmt log = logRow("修改", formName, Bill{.lsh = lsh, .orderdate = saved.orderdate,
                                                     .man = stored.man, .manName = stored.manName,
                                                     .mandate = stored.mandate});
        db::execute(log.sql, log.params);
        for (qint64 ord : saved.removedOrds)
            db::execute("DELETE FROM Vip_JZDt WHERE ord = :ord AND lsh = :lsh", {{"ord", ord}, {"lsh", lsh}});
    }
    QList<Line> kept;
    for (Line l : saved.lines) {
        if (l.hasItem()) {
            const db::Params p = lineParams(lsh, l);
            if (l.ord > 0) {
                db::Params up = p;
                up.insert("ord", l.ord);
                db::execute("UPDATE Vip_JZDt SET lsh = :lsh, XM_no = :xmno, XM_name = :xmna, GG = :gg, Unit = :unit, "
                            "dj = :dj, num = :num, alMoney = :amount, Remark = :remark WHERE ord = :ord",
                            up);
            } else {
                l.ord = db::insertKeyed("INSERT INTO Vip_JZDt(lsh, XM_no, XM_name, GG, Unit, dj, num, alMoney, Remark) "
                                        "VALUES (:lsh, :xmno, :xmna, :gg, :unit, :dj, :num, :amount, :remark)",
                                        QStringLiteral("ord"), p);
            }
            kept << l;
        } else if (l.ord > 0) {
            db::execute("DELETE FROM Vip_JZDt WHERE ord = :ord AND lsh = :lsh", {{"ord", l.ord}, {"lsh", lsh}});
        } else {
            kept << l;
        }
    }
    if (fresh) {
        const Bill stored = readHead(Desk(), lsh);
        saved.mandate = stored.mandate;
    }
    t.commit();
    saved.lines = kept;
    saved.removedOrds.clear();
    bill = saved;
    return {};
}

namespace {

Result audit(const Desk& d, const QString& lsh, const Auditor& a)
{
    if (lsh.isEmpty() || a.code.trimmed().isEmpty() || a.name.trimmed().isEmpty()) return refused({});
    return d.inTransaction([&]() -> Result {
        bool found = false;
        const QString flag = headFlag(d, lsh, &found);
        if (!found) return refused("该单据不存在,不能审核");
        if (flag == QLatin1String("1")) return refused("该单据已经审核,无需再次审核");
        const Bill before = readHead(d, lsh);
        // The audit dates the bill on the audit day: that is the site-day it must find open.
        if (dayClosed(d, before.counterNo, a.at.date())) return refused("该柜台-日期 已经日结转, 不能再消费审核");
        // Only from held: a desk that lost the race finds no held row and changes nothing.
        const int taken = d.execute("UPDATE Vip_JZMt SET orderdate = :od, flag = '1', checkman = :cm, "
                                    "checkman_na = :cmna, checkdate = :cd WHERE lsh = :lsh AND flag = '0'",
                                    {{"od", db::dateText(a.at.date())},
                                     {"cm", a.code.trimmed()},
                                     {"cmna", a.name.trimmed()},
                                     {"cd", db::dateTimeText(a.at)},
                                     {"lsh", lsh}});
        if (taken != 1) return refused("该单据已经审核,无需再次审核");
        const Bill h = readHead(d, lsh);
        if (!h.cardId.isEmpty()) {
            const QString why = postToCard(d, h.cardId, h.tenders.storedValue, h.tenders.pointsReturned, h.xfjf);
            if (!why.isEmpty()) return refused(why);
        }
        if (!h.gzNo.isEmpty())
            writeLedgerSale(d, "cust_imoney_Gz",
                            LedgerSale{.lsh = lsh, .custNo = h.gzNo, .custName = h.gzName,
                                       .salemoney = h.tenders.onAccount, .man = h.man, .manName = h.manName,
                                       .mandate = h.mandate.date(), .remarks = h.remarks},
                            a);
        return {};
    });
}

} // namespace

Result auditBill(const QString& lsh)
{
    const Auditor a = sessionAuditor();
    return db::retryConflicts([&] { return audit(Desk(), lsh.trimmed(), a); });
}

SavedAndAudited saveAndAuditBill(Bill& bill, const QString& formName)
{
    const Auditor a = sessionAuditor();
    return saveThenAudit(
        bill, [&](Bill& b) { return saveBill(b, formName); },
        [&](const QString& lsh) { return audit(Desk::joiningOwner(), lsh.trimmed(), a); });
}

Result auditBill(QSqlDatabase connection, const QString& lsh, const Auditor& auditor)
{
    return db::retryConflicts([&] { return audit(Desk(connection), lsh.trimmed(), auditor); });
}

Result unAuditBill(const QString& lsh0, const QString& formName)
{
    const QString lsh = lsh0.trimmed();
    if (lsh.isEmpty()) return refused({});
    const Desk d;
    bool found = false;
    const QString flag = headFlag(d, lsh, &found);
    if (!found) return refused("该单据不存在,不能反审核");
    if (flag != QLatin1String("1")) return refused("该单据未审核完,不能反审核");

    return d.inTransaction([&]() -> Result {
        const Bill before = readHead(d, lsh);
        // The bill stands on the day its audit posted to.
        if (dayClosed(d, before.counterNo, before.orderdate)) return refused("该柜台-日期 已经日结转, 不能再消费反审核");
        const int taken = d.execute("UPDATE Vip_JZMt SET flag = '0', checkman = '', checkman_na = '', "
                                    "checkdate = NULL WHERE lsh = :lsh AND flag = '1'",
                                    {{"lsh", lsh}});
        if (taken != 1) return refused("该单据未审核完,不能反审核");
        const Bill& h = before;
        if (!h.cardId.isEmpty()) {
            // Points spent since the audit cannot be taken back below zero.
            if (const QString why = unAuditPointsRefusal(d, h.cardId, h.xfjf - h.tenders.pointsReturned); !why.isEmpty())
                return refused(why);
            moveCardValues(d, h.cardId, h.tenders.storedValue, h.tenders.pointsReturned, h.xfjf, 1);
        }
        d.execute("DELETE FROM cust_imoney_Gz WHERE mark = '1' AND Ys_lsh = :lsh", {{"lsh", lsh}});
        d.run(logRow("反审核", formName, h));
        return {};
    });
}

Result deleteBill(const QString& lsh0, const QString& formName)
{
    const QString lsh = lsh0.trimmed();
    if (lsh.isEmpty()) return refused({});
    const Desk d;
    bool found = false;
    const QString flag = headFlag(d, lsh, &found);
    if (!found) return refused("该单据不存在,不能删除");
    if (flag == QLatin1String("1")) return refused("该单据已经审核,不能删除");
    const Bill h = readHead(d, lsh);
    if (const QString gone = deleteHeld({logRow("删除", formName, h),
                                         db::Stmt{.sql = "DELETE FROM Vip_JZDt WHERE lsh = :lsh", .params = {{"lsh", lsh}}},
                                         db::Stmt{.sql = "DELETE FROM Vip_JZMt WHERE lsh = :lsh AND flag = '0'",
                                                  .params = {{"lsh", lsh}}}},
                                        [&] { return billState(d, lsh); });
        !gone.isEmpty())
        return refused(gone);
    return {};
}

QString newestBill()
{
    return db::text(db::scalar("SELECT lsh FROM Vip_JZMt WHERE ord > 0 ORDER BY ord DESC LIMIT 1"));
}

QStringList heldBills(const QString& counterNo)
{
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
