#include "pos/PosDesk.h"
#include "db/procedures/VipCards.h"

#include <QSqlQuery>

namespace pos {


namespace {
// The card as the posting's own statement locks it along with the stock rows.
const QString kCardAlong = QStringLiteral("SELECT static t, Cardvalue f1, SJjf f2 FROM Vip_Cardinfo WHERE card_id = :along");
std::optional<Card> cardOf(const std::optional<proc::AlongRow>& row)
{
    if (!row) return std::nullopt;
    return Card{.status = row->t.trimmed(), .balance = row->f1, .points = row->f2};
}
}

std::optional<Card> lockCard(const Desk& d, const QString& cardId)
{
    db::Rows q = d.exec("SELECT static, Cardvalue, SJjf FROM Vip_Cardinfo WHERE card_id = :c" +
                             db::dialect::forUpdate(),
                         {{"c", cardId}});
    if (!q.next()) return std::nullopt;
    const Card c{.status = db::text(q.value(0)), .balance = Fixed::fromVariant(q.value(1)),
                 .points = Fixed::fromVariant(q.value(2))};
    q.finish();
    return c;
}

QString cardRefusal(const Desk& d, const QString& cardId, Fixed cardM, Fixed fhjf, Fixed xfjf)
{
    return cardRefusal(lockCard(d, cardId), cardM, fhjf, xfjf);
}

QString cardRefusal(const std::optional<Card>& card, Fixed cardM, Fixed fhjf, Fixed xfjf)
{
    if (!card || card->status != QLatin1String("2")) return QStringLiteral("卡号 不存在！或已失效！");
    if (cardM > card->balance) return "会员卡扣额大于卡余额(" + card->balance.format("0.##") + "),无法结算！";
    if (fhjf > card->points) return "返还积分超出原有积分(" + card->points.format("0.##") + ")，请重输";
    if ((card->points + xfjf - fhjf).isNegative())
        return "退货要扣回的积分(" + (fhjf - xfjf).format("0.##") + ")大于卡上现有积分(" + card->points.format("0.##")
            + "),积分不能小于零,不能审核！";
    return {};
}

QString unAuditPointsRefusal(const Desk& d, const QString& cardId, Fixed netPoints)
{
    return unAuditPointsRefusal(lockCard(d, cardId), netPoints);
}

QString unAuditPointsRefusal(const std::optional<Card>& card, Fixed netPoints)
{
    if (!card || card->points >= netPoints) return {};
    return "该单所得积分(" + netPoints.format("0.##") + ")已被使用,卡上现有积分(" + card->points.format("0.##")
        + ")不够扣回,不能反审核！";
}

// What a bill moves on its card when it is audited: stored value out, points earned and used.
static proc::CardMoney billOnCard(Fixed cardM, Fixed fhjf, Fixed xfjf)
{
    return proc::CardMoney{.value = -cardM, .points = xfjf - fhjf, .earned = xfjf, .returned = fhjf, .spent = fhjf};
}

QString postToCard(const Desk& d, const QString& cardId, const QString& lsh, Fixed cardM, Fixed fhjf, Fixed xfjf)
{
    // Locked with the stock rows and judged there; the move goes with the action's writes.
    if (d.lockAlong(kCardAlong, cardId.trimmed(), [=](const std::optional<proc::AlongRow>& row) {
            if (const QString why = cardRefusal(cardOf(row), cardM, fhjf, xfjf); !why.isEmpty()) return why;
            // The server's function moves it with its ledger row, sent with the COMMIT: a refusal
            // it raises there rolls the whole bill back.
            for (const db::Stmt& s : proc::cardMoneyStatements(cardId, billOnCard(cardM, fhjf, xfjf), proc::CardGuard::Issued,
                                                               {.kind = "sale", .lsh = lsh}))
                d.later(s.sql, s.params);
            return QString();
        }))
        return {};
    // Checked and moved by one statement on the locked row; only a refusal reads the card again
    // to say why.
    if (proc::moveCardMoney(d.on(), cardId, billOnCard(cardM, fhjf, xfjf), proc::CardGuard::Issued, {.kind = "sale", .lsh = lsh}))
        return {};
    const QString why = cardRefusal(d, cardId, cardM, fhjf, xfjf);
    return why.isEmpty() ? QStringLiteral("卡号 不存在！或已失效！") : why;
}

static proc::CardMoney signedOnCard(Fixed cardM, Fixed fhjf, Fixed xfjf, int sign)
{
    proc::CardMoney m = billOnCard(cardM, fhjf, xfjf);
    if (sign > 0) m = proc::CardMoney{.value = -m.value, .points = -m.points, .earned = -m.earned, .returned = -m.returned};
    return m;
}

void moveCardValues(const Desk& d, const QString& cardId, const QString& lsh, Fixed cardM, Fixed fhjf, Fixed xfjf, int sign)
{
    proc::moveCardMoney(d.on(), cardId, signedOnCard(cardM, fhjf, xfjf, sign), proc::CardGuard::None, {.kind = "sale", .lsh = lsh});
}

QString takeBackFromCard(const Desk& d, const QString& cardId, const QString& lsh, Fixed cardM, Fixed fhjf, Fixed xfjf)
{
    // Points spent since the audit cannot be taken back below zero.
    const Fixed net = xfjf - fhjf;
    if (d.lockAlong(kCardAlong, cardId.trimmed(), [=](const std::optional<proc::AlongRow>& row) {
            if (const QString why = unAuditPointsRefusal(cardOf(row), net); !why.isEmpty()) return why;
            for (const db::Stmt& s : proc::cardMoneyStatements(cardId, signedOnCard(cardM, fhjf, xfjf, 1),
                                                               proc::CardGuard::None, {.kind = "sale", .lsh = lsh}))
                d.later(s.sql, s.params);
            return QString();
        }))
        return {};
    if (const QString why = unAuditPointsRefusal(d, cardId, net); !why.isEmpty()) return why;
    moveCardValues(d, cardId, lsh, cardM, fhjf, xfjf, 1);
    return {};
}

}
