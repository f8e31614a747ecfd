#include "pos/PosDesk.h"

#include <QSqlQuery>

namespace pos {


std::optional<Card> lockCard(const Desk& d, const QString& cardId)
{
    QSqlQuery q = d.exec("SELECT static, Cardvalue, SJjf FROM Vip_Cardinfo WHERE card_id = :c" +
                             db::dialect::forUpdate(),
                         {{"c", cardId}});
    if (!q.next()) return std::nullopt;
    return Card{.status = db::text(q.value(0)), .balance = Fixed::fromVariant(q.value(1)),
                .points = Fixed::fromVariant(q.value(2))};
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

QString postToCard(const Desk& d, const QString& cardId, Fixed cardM, Fixed fhjf, Fixed xfjf)
{
    // Checked and moved by one statement on the locked row; only a refusal reads the card again
    // to say why.
    static const QString post = QStringLiteral(
        "UPDATE Vip_Cardinfo SET Cardvalue = Cardvalue - :cm, ReturnJF = ReturnJF + :fh, TotalJF = TotalJF + :xf, "
        "SJjf = SJjf + :sj WHERE card_id = :c AND static = '2' "
        // Four places are kept; SQLite holds them as binary fractions.
        "AND Cardvalue >= :cmleft - 0.00005 AND SJjf >= :fhleft - 0.00005 AND SJjf + :sjleft >= -0.00005");
    const int moved = d.execute(post,
                                {{"cm", QVariant::fromValue(cardM)},
                                 {"cmleft", QVariant::fromValue(cardM)},
                                 {"fh", QVariant::fromValue(fhjf)},
                                 {"fhleft", QVariant::fromValue(fhjf)},
                                 {"xf", QVariant::fromValue(xfjf)},
                                 {"sj", QVariant::fromValue(xfjf - fhjf)},
                                 {"sjleft", QVariant::fromValue(xfjf - fhjf)},
                                 {"c", cardId}});
    if (moved == 1) return {};
    const QString why = cardRefusal(d, cardId, cardM, fhjf, xfjf);
    return why.isEmpty() ? QStringLiteral("卡号 不存在！或已失效！") : why;
}

void moveCardValues(const Desk& d, const QString& cardId, Fixed cardM, Fixed fhjf, Fixed xfjf, int sign)
{
    const Fixed s(sign);
    d.execute("UPDATE Vip_Cardinfo SET Cardvalue = Cardvalue + :cv, ReturnJF = ReturnJF + :rj, "
              "TotalJF = TotalJF + :tj, SJjf = SJjf + :sj WHERE card_id = :c",
              {{"cv", QVariant::fromValue(s * cardM)},
               {"rj", QVariant::fromValue(-s * fhjf)},
               {"tj", QVariant::fromValue(-s * xfjf)},
               {"sj", QVariant::fromValue(-s * (xfjf - fhjf))},
               {"c", cardId}});
}

}
