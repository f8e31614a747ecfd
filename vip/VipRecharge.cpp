/*
 * Books recharges onto issued member cards and prints their slips. The single saves and the batch
 * all go through apply(), which moves the balance, reads it back and inserts the Vip_Cz row, but
 * leaves the transaction to its caller. The callers differ in how a lost answer is settled: the
 * shared-connection save stores an attempt key in the row and looks for it there, the batch looks
 * for its key in the card ledger, and the save on a desk's own connection stores no key. The
 * receipt is built apart from the saving, from a Ticket the caller fills.
 */
#include "vip/VipRecharge.h"
#include "core/InDoubt.h"
#include "platform/db/LockWait.h"
#include "vip/VipCards.h"
#include "core/PayMethods.h"
#include "core/Session.h"
#include "db/procedures/Numbering.h"
#include "db/procedures/VipCards.h"
#include "platform/db/Paths.h"
#include "platform/db/PlainIni.h"
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <functional>

namespace vip::recharge {

namespace {
const QString kNumberKey = QStringLiteral("CZSTOR");

// The shared connection or a desk's own, bound alike.
using Runner = db::On;

bool any(const Runner& run, const QString& sql, const db::Params& p)
{
    db::Rows q = run.exec(sql, p);
    const bool found = q.next();
    // Only the first row matters; finishing the query here keeps it from staying open while the
    // caller's transaction goes on.
    q.finish();
    return found;
}

bool dayClosedOn(const Runner& run, const QString& site, const QString& day)
{
    return any(run, "select 1 from basecounter_jzday where counterno = :site and orderdate = :day",
               {{"site", site.trimmed()}, {"day", day.trimmed()}});
}

// The recharge itself, inside the caller's transaction, with the number already drawn.
Saved apply(const Runner& run, const Recharge& r, const QString& lsh, const QString& attemptKey = {})
{
    Saved s{.lsh = lsh};
    // Asked before anything is written, so a taken number leaves nothing to undo and
    // saveBatchOnce() can draw another inside the same transaction.
    if (any(run, "select 1 from Vip_Cz where lsh = :l", {{"l", lsh}})) return {.outcome = Outcome::NumberTaken};
    // The gift raises the balance just as paid money does; only the Vip_Cz row keeps the two
    // apart, in Add_je and ZSje.
    const Fixed add = r.amount + r.gift;
    const QString id = r.cardId.trimmed();
    // Only a card that is still issued takes money; the row lock this takes keeps the balance
    // read below for this transaction.
    // A negative amount may lower the balance, never below zero.
    bool moved = false;
    try {
        moved = proc::moveCardMoney(run, id, proc::CardMoney{.value = add}, proc::CardGuard::IssuedMember,
                                    {.kind = "recharge", .lsh = lsh});
    } catch (const db::DbError& e) {
        // The balance would pass what its column holds: said with the figure typed, not the column.
        if (e.kind() != db::DbError::Figure) throw;
        // Thrown again with the same kind and native code, so a caller that sorts errors by kind
        // sees no difference; the database's own text travels on as the detail.
        throw db::DbError(db::DbError::Figure,
                          QStringLiteral("卡余额加上充值金额 %1 超出范围: 卡余额最多保存14位整数、4位小数。本次操作没有完成,没有保存任何内容！")
                              .arg(r.gift.isZero() ? r.amount.toString(2)
                                                   : r.amount.toString(2) + QStringLiteral("、赠送金额 ") + r.gift.toString(2)),
                          e.nativeCode(), e.detail().isEmpty() ? e.message() : e.detail());
    }
    if (!moved) {
        // A refused move does not say why. If the card is still issued and of kind 1 to 3, the
        // balance must have been the obstacle; otherwise the card itself changed since it was
        // read.
        const bool issued = any(run, "select 1 from Vip_Cardinfo where card_id = :c and static = '2' "
                                     "and stype in ('1','2','3')",
                                {{"c", id}});
        return {.outcome = issued ? Outcome::BelowZero : Outcome::CardChanged};
    }
    db::Rows now = run.exec("select Cardvalue, SJjf, getdate() from Vip_Cardinfo where card_id = :c", {{"c", id}});
    if (!now.next()) return {.outcome = Outcome::CardChanged};
    s.after = Fixed::fromVariant(now.value(0));
    // The balance is read after the move, so the earlier one is worked back: 150 now, after 100
    // paid and 20 given, means 30 before.
    s.before = s.after - add;
    const Fixed points = Fixed::fromVariant(now.value(1));
    s.mandate = db::toDateTime(now.value(2));
    now.finish();
    // KyJE records the balance before the recharge, not after it. The time stored as mandate is
    // the one returned in Saved, so the row and the caller speak of the same moment.
    run.exec("insert into Vip_Cz(lsh, Card_id, cd_no, KyJE, KyJF, OperCounterno, OperCountername, OperTime, Pay_no, "
        "Pay_na, Add_je, ZSje, man, man_na, mandate, flag, remarks, AttemptKey) values(:lsh, :c, :cdno, :kyje, :kyjf, "
        ":site, :sitena, :day, :payno, :payna, :add, :gift, :man, :manna, :now, '1', :remarks, :once)",
        {{"lsh", lsh}, {"c", id}, {"cdno", r.cdNo.trimmed()}, {"kyje", s.before.toVariant()},
         {"kyjf", points.toVariant()}, {"site", r.site.trimmed()}, {"sitena", r.siteName.trimmed()},
         {"day", r.operTime.trimmed()}, {"payno", r.payNo.trimmed()}, {"payna", r.payName.trimmed()},
         {"add", r.amount.toVariant()}, {"gift", r.gift.toVariant()}, {"man", r.man}, {"manna", r.manName},
         {"now", db::dateTimeText(s.mandate)},
         {"remarks", r.remarks.trimmed().isNull() ? QStringLiteral("") : r.remarks.trimmed()},
         // No key (a desk's own connection) stores none: the column is unique.
         {"once", attemptKey.isEmpty() ? QVariant() : QVariant(attemptKey)}});
    return s;
}
}

// Narrows the active cards to kinds 1 to 3, the same kinds apply() asks for when a move is
// refused. A card not found and a card of another kind both come back empty.
std::optional<QSqlRecord> card(const QString& cardId)
{
    auto c = vip::cards::active(cardId);
    if (!c) return std::nullopt;
    const QString kind = db::text(c->value("stype"));
    if (kind != QLatin1String("1") && kind != QLatin1String("2") && kind != QLatin1String("3")) return std::nullopt;
    return c;
}

QString businessDay(const QSqlRecord& card)
{
    return db::dateText(db::toDateTime(card.value("nowDt")).date());
}

QList<PayMethod> payMethods()
{
    QList<PayMethod> out;
    for (const QStringList& r : core::payMethodRows()) out << PayMethod{.code = r.value(0), .name = r.value(1)};
    return out;
}

QString payName(const QString& code) { return core::payMethodName(code); }

db::Stmt history(const QString& cardId)
{
    return {.sql = "select ord, Card_id, OperCounterno, OperCountername, OperTime, Add_je, Pay_no, Pay_na, ZSje, "
                   "man_na, mandate from Vip_Cz where Card_id = :c order by ord desc",
            .params = {{"c", cardId.trimmed()}}};
}

Fixed amountOf(const QString& text)
{
    bool ok = false;
    const Fixed f = Fixed::fromString(text.trimmed(), &ok);
    return ok ? f : Fixed();
}

namespace {
// A text with digits that is no amount (too many places): never to be saved as 0.
bool noAmount(const QString& text)
{
    bool ok = false;
    Fixed::fromString(text.trimmed(), &ok);
    // Tells "nothing typed yet" from "typed but unusable": a lone "-" has no digit, passes, and
    // amountOf() makes it 0, while a figure with fifteen whole places has digits and is refused.
    return !ok && std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); });
}
}

// Stops at the first fault, in the order card, pay method, amount, gift, site, and names the box
// it belongs to. An empty gift is allowed. The sign of the amount is not judged here; apply()
// finds out whether the balance can bear it.
std::optional<core::Refusal> check(const Form& f)
{
    if (f.cardId.trimmed().isEmpty()) return core::Refusal{.message = QStringLiteral("请输入卡号"), .field = FCard};
    if (f.payName.trimmed().isEmpty())
        return core::Refusal{.message = QStringLiteral("结算方式不为空！"), .field = FPay};
    if (f.amount.trimmed().isEmpty())
        return core::Refusal{.message = QStringLiteral("充值金额不为空！"), .field = FAmount};
    if (noAmount(f.amount))
        return core::Refusal{.message = QStringLiteral("充值金额不是有效的金额！"), .field = FAmount};
    if (noAmount(f.gift)) return core::Refusal{.message = QStringLiteral("赠送金额不是有效的金额！"), .field = FGift};
    if (f.siteName.trimmed().isEmpty()) return core::Refusal{.message = QStringLiteral("充值地不为空！"), .field = FSite};
    return std::nullopt;
}

bool dayClosed(const QString& site, const QString& day) { return dayClosedOn(db::On(), site, day); }

// The text that stands for this recharge in the till's doubt note. The card number is upper-cased
// so that its spelling does not matter: card a01, 100 paid, 20 given, pay method 1 gives "A01 充值
// 100.00 赠送 20.00 1 = 100.00".
QString contentOf(const Recharge& r)
{
    return r.cardId.trimmed().toUpper() + QStringLiteral(" 充值 ") + r.amount.format("0.00") + QStringLiteral(" 赠送 ") +
           r.gift.format("0.00") + ' ' + r.payNo.trimmed() + QStringLiteral(" = ") + r.amount.format("0.00");
}

Saved save(const Recharge& r, db::Attempt& attempt)
{
    // Money taken at this till: written down beside data.dat before its COMMIT, as a desk's bill
    // is, so that a kill or a lost answer is asked for before the next recharge of this till, in
    // this run or the next.
    const QString content = contentOf(r);
    attempt.setLog(core::doubt::deskLog(
        kDoubtNote, [] { return QString(); }, [content] { return content; }, [site = r.site] { return site; }));
    // An attempt already in doubt skips this question, because its own key settles it in db::once
    // below. A false answer ends the call before a number is drawn.
    if (!attempt.inDoubt() && !core::doubt::beforeNextBill(kDoubtNote, content)) return {.outcome = Outcome::SavedBefore};
    return db::once<Saved>(
        attempt,
        [&](Saved& s) {
            db::Transaction t;
            // A closed day is refused before a number is spent.
            if (dayClosedOn(db::On(), r.site, r.operTime)) {
                s = {.outcome = Outcome::DayClosed};
                return;
            }
            s = apply(db::On(), r, proc::Get_Code(kNumberKey, QStringLiteral("Vip_Cz")).trimmed(), attempt.key());
            // Any other outcome leaves the transaction uncommitted, so nothing of the recharge
            // stays.
            if (s.outcome == Outcome::Done) t.commit();
        },
        [&] { return db::exists("select 1 from Vip_Cz where AttemptKey = :k", {{"k", attempt.key()}}); });
}

Saved save(const Recharge& r)
{
    // The same recharge tried again after an outcome that could not be learned is the same
    // attempt: asked for first, so it is never added twice. Any other recharge is a new one.
    static db::Attempt attempt;
    static QStringList doubted;
    // What makes two recharges the same. The business day and the remarks are left out, so a retry
    // after the card was read again on a later day still counts as the same attempt.
    const QStringList what{r.cardId.trimmed(), r.site.trimmed(), r.payNo.trimmed(), r.amount.toString(4),
                           r.gift.toString(4), r.man};
    // After a lost answer for 100, another try with 100 keeps the key and can be found; a try with
    // 200 gets a new key, or it would be taken for the first one.
    if (attempt.inDoubt() && doubted != what) attempt.renew();
    doubted = what;
    return save(r, attempt);
}

Saved save(QSqlDatabase c, const Recharge& r)
{
    const Runner run(c);
    if (dayClosedOn(run, r.site, r.operTime)) return {.outcome = Outcome::DayClosed};
    // Drawn before the transaction starts, so the rollbacks below cover the recharge but not the
    // draw.
    const QString lsh = proc::Get_Code(c, kNumberKey, QStringLiteral("Vip_Cz")).trimmed();
    if (!c.transaction()) throw db::DbError(db::DbError::Other, c.lastError().text(), c.lastError().nativeErrorCode());
    try {
        const Saved s = apply(run, r, lsh);
        // This includes NumberTaken: unlike the batch, no second number is drawn here, and the
        // caller decides whether to try again.
        if (s.outcome != Outcome::Done) {
            c.rollback();
            return s;
        }
        if (!c.commit()) throw db::DbError(db::DbError::Other, c.lastError().text(), c.lastError().nativeErrorCode());
        return s;
    } catch (...) {
        // A failed commit is thrown inside the try and ends up here too, so the connection is
        // handed back without an open recharge.
        c.rollback();
        throw;
    }
}

bool anyDayClosed(const QString& day)
{
    return any(db::On(), "select 1 from basecounter_jzday where orderdate = :day", {{"day", day.trimmed()}});
}

// Each further query runs only when the one before found no row, so the result is empty only when
// baseJies itself has none.
std::optional<PayMethod> batchPayMethod()
{
    QList<QSqlRecord> r = db::records("select CodeNo, CodeName from baseJies where IsCash = '1' order by CodeNo limit 1");
    if (r.isEmpty())
        r = db::records("select CodeNo, CodeName from baseJies where CodeName = :n order by CodeNo",
                        {{"n", core::cashMethodName()}});
    if (r.isEmpty()) r = db::records("select CodeNo, CodeName from baseJies order by CodeNo limit 1");
    if (r.isEmpty()) return std::nullopt;
    return PayMethod{.code = db::text(r[0].value(0)), .name = db::text(r[0].value(1))};
}

// The batch in one transaction, each row numbered as it goes.
static BatchSaved saveBatchOnce(const QList<Recharge>& all)
{
    BatchSaved out;
    db::Transaction t;
    // Read once before the loop, so a batch that runs past midnight is still booked on a single
    // day.
    const QString day = db::dateText(db::serverNow().date());
    for (int i = 0; i < all.size(); ++i) {
        Recharge r = all[i];
        r.operTime = day;
        // A number another desk recorded meanwhile is passed over, a few times at most.
        Saved s;
        for (int tries = 0; tries < 5; ++tries) {
            s = apply(db::On(), r, proc::Get_Code(kNumberKey, QStringLiteral("Vip_Cz")).trimmed());
            if (s.outcome != Outcome::NumberTaken) break;
        }
        // Five taken numbers in a row end up here as well. The fresh result drops the numbers
        // gathered so far, as their rows are not committed; failed counts from 0.
        if (s.outcome != Outcome::Done) return {.outcome = s.outcome, .failed = i};
        out.numbers << s.lsh;
        db::workDone(i + 1, all.size());
    }
    t.commit();
    return out;
}

BatchSaved saveBatch(const QList<Recharge>& all)
{
    // An answer lost at the COMMIT is settled by finding the cards' moves of its attempt.
    db::Attempt passing(false);
    // AttemptKey is unique in Vip_Cz, so the rows of a batch cannot share one there and
    // saveBatchOnce() passes none. One ledger row with the key is proof enough, since the batch is
    // committed as a whole.
    return db::once<BatchSaved>(
        passing, [&](BatchSaved& out) { out = saveBatchOnce(all); },
        [&] { return db::exists("select 1 from Vip_CardLedger where AttemptKey = :k", {{"k", passing.key()}}); });
}

core::Refusal refusal(Outcome o)
{
    // Without a default label, a compiler that warns about unhandled enum values points here when
    // an outcome is added.
    switch (o) {
    case Outcome::DayClosed: return {.message = QStringLiteral("该柜台-日期 已经日结转,不能再 充值")};
    case Outcome::NumberTaken:
        return {.message = proc::numberHeld(), .caption = QStringLiteral("提示")};
    case Outcome::BelowZero: return {.message = QStringLiteral("充值后卡余额不能小于0，未做任何操作！")};
    case Outcome::CardChanged:
    case Outcome::SavedBefore:
    case Outcome::Done: break;
    }
    return {.message = QStringLiteral("该卡状态已被改变，未做任何操作，请重新读卡！")};
}

// ---- the receipt ----------------------------------------------------------------------------

TicketSettings readTicketSettings()
{
    return devices::readTicketHeader(paths::inBin(core::session().UserPath.SysSetIni));
}

// Only lays out the lines; the number of copies is set by printTicket().
devices::Receipt ticketReceipt(const TicketSettings& s, const Ticket& t)
{
    const auto line = [](const QString& text, int size = 10) {
        return devices::ReceiptLine{.cells = {text}, .pointSize = size};
    };
    const QString blank = QStringLiteral(" ");
    devices::Receipt r;
    r.lines = {
        line(QStringLiteral("        欢迎光临")),
        line(s.title),
        line(QStringLiteral("        充值小票") + (t.reprint ? QStringLiteral("(补打)") : QString())),
        line(blank),
        line(QStringLiteral("会员卡号:   ") + t.cardId),
        line(QStringLiteral("会员姓名：  ") + t.memberName),
        line(QStringLiteral("会员类 型:") + t.category),
        line(QStringLiteral("充值金额:") + t.amount.format(QStringLiteral("0.00"))),
        line(QStringLiteral("赠送金额:") + t.gift.format(QStringLiteral("0.00"))),
        line(QStringLiteral("充值日期:") + t.date.toString(QStringLiteral("yyyy-MM-dd HH:mm"))),
        line(QStringLiteral("收 银 员:") + t.cashier),
        line(blank),
        line(QStringLiteral("客户签名:   ")),
        line(QStringLiteral("--------") + t.clock + QStringLiteral("---------")),
        line(QStringLiteral("地址：") + s.address, 9),
        line(QStringLiteral("电话：") + s.tel, 9),
        line(blank, 9),
    };
    return r;
}

Printed printTicket(const Ticket& t)
{
    const TicketSettings s = readTicketSettings();
    // Not being set up gives a message but does not count as a failure: failed stays false.
    if (s.copies.isEmpty()) return {.message = QStringLiteral("没有设置小票打印！")};
    bool whole = false;
    const int copies = s.copies.toInt(&whole);
    if (!whole) return {.failed = true, .message = QStringLiteral("小票打印份数不是整数：") + s.copies};
    // A count of 0 or less turns printing off silently, with neither message nor failure.
    if (copies <= 0) return {};
    devices::Receipt r = ticketReceipt(s, t);
    r.copies = copies;
    // A DeviceError from reading the settings or from printing becomes the message to show; other
    // exceptions pass on to the caller.
    try {
        const devices::DeviceSettings d =
            devices::readDeviceSettings(paths::inBin(core::session().UserPath.SysDataIni));
        devices::TextPrinter(d.printer).print(r);
    } catch (const devices::DeviceError& e) {
        return {.failed = true, .message = e.message()};
    }
    return {};
}

}
