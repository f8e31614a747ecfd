#include "pos/PosDesk.h"
#include "db/procedures/VipCards.h"

#include <QSqlQuery>

namespace pos {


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
    const std::optional<Card> card = lockCard(d, cardId);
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
    const std::optional<Card> card = lockCard(d, cardId);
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
    // Checked and moved by one statement on the locked row; only a refusal reads the card again
    // to say why.
    if (proc::moveCardMoney(d.on(), cardId, billOnCard(cardM, fhjf, xfjf), proc::CardGuard::Issued, {.kind = "sale", .lsh = lsh}))
        return {};
    const QString why = cardRefusal(d, cardId, cardM, fhjf, xfjf);
    return why.isEmpty() ? QStringLiteral("卡号 不存在！或已失效！") : why;
}

void moveCardValues(const Desk& d, const QString& cardId, const QString& lsh, Fixed cardM, Fixed fhjf, Fixed xfjf, int sign)
{
    proc::CardMoney m = billOnCard(cardM, fhjf, xfjf);
    if (sign > 0) m = proc::CardMoney{.value = -m.value, .points = -m.points, .earned = -m.earned, .returned = -m.returned};
    proc::moveCardMoney(d.on(), cardId, m, proc::CardGuard::None, {.kind = "sale", .lsh = lsh});
}

}
