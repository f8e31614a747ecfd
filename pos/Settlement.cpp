#include "pos/Settlement.h"
#include "core/Session.h"
#include "platform/db/Db.h"
#include "platform/db/Paths.h"
#include "platform/devices/CashDrawer.h"
#include "platform/devices/TextReceipt.h"
#include "platform/ui/Msg.h"
#include <QFileInfo>
#include <QSqlRecord>

namespace pos::settle {

namespace {

const QString kNegative = QStringLiteral("金额不能为负数,请重输");

Fixed number(const QString& text)
{
    return amountOf(text).value_or(Fixed());
}

// The card columns the dialog reads; only issued cards (static '2') take money.
const QString kCardColumns = QStringLiteral(
    "select card_id, cd_no, cd_name, tel, lb, lb_na, discount, pwdFlag, stype, cardvalue, sjjf, "
    "avgjf, avgje, avgje_jf, avgje_je from v_Vip_Cardinfo where static = '2' and ");

QString textOr0(const QVariant& v)
{
    const QString t = db::text(v);
    return t.isEmpty() ? QStringLiteral("0") : t;
}

QString amountText(const QVariant& v)
{
    return Fixed::fromVariant(v).format("0.####");
}

Card cardOf(const QSqlRecord& r)
{
    Card c;
    c.cardId = db::text(r.value("card_id"));
    c.cdNo = db::text(r.value("cd_no"));
    c.cdName = db::text(r.value("cd_name"));
    c.tel = db::text(r.value("tel"));
    c.lb = db::text(r.value("lb"));
    c.lbName = db::text(r.value("lb_na"));
    c.discount = r.value("discount").isNull() ? QStringLiteral("100") : amountText(r.value("discount"));
    c.pwdFlag = textOr0(r.value("pwdFlag"));
    c.cdState = db::text(r.value("stype")) == QLatin1String("1") ? QStringLiteral("0") : QStringLiteral("1");
    c.balance = amountText(r.value("cardvalue"));
    c.points = amountText(r.value("sjjf"));
    c.avgJf = amountText(r.value("avgjf"));
    c.avgJe = amountText(r.value("avgje"));
    c.avgJeJf = amountText(r.value("avgje_jf"));
    c.avgJeJe = amountText(r.value("avgje_je"));
    return c;
}

} // namespace

Card unloaded(const QString& cardId)
{
    Card c;
    c.cardId = cardId;
    return c;
}

std::optional<Fixed> amountOf(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t == QLatin1String("-")) return Fixed();
    bool ok = false;
    const Fixed f = Fixed::fromString(t, &ok);
    if (!ok) return std::nullopt;
    return f;
}

QString checkTender(Tender which, Fixed value, Fixed due, const Card& card)
{
    if (value.isNegative()) return kNegative;
    if (value.isZero()) return {};
    switch (which) {
    case Tender::BankCard:
        if (value > due) return QStringLiteral("银行刷卡大于实收金额，请重输");
        break;
    case Tender::Online:
        if (value > due) return QStringLiteral("网上支付大于实收金额，请重输");
        break;
    case Tender::StoredValue: {
        // No card read: no balance to speak of, whatever was shown before.
        if (!card.loaded()) return QStringLiteral("没有读会员卡,不能用会员卡付款，请重输");
        const QString balance = card.balance.trimmed().isEmpty() ? QStringLiteral("0") : card.balance.trimmed();
        if (value > number(balance))
            return "会员卡扣额大于卡余额(" + balance + ")，请重输";
        break;
    }
    case Tender::Points: {
        const QString points = card.points.trimmed().isEmpty() ? QStringLiteral("0") : card.points.trimmed();
        if (!card.loaded() || value > number(points)) return "返还积分超出原有积分(" + points + "),无法结算！";
        break;
    }
    default:
        break;
    }
    return {};
}

Fixed change(const Tenders& t, Fixed due)
{
    return t.cash + t.bankCard + t.online + t.storedValue + t.concession + t.voucher + t.pointsMoney - due;
}

Settled settled(Tenders t, Fixed change, Fixed due, const QString& pointsRate)
{
    t.onAccount = Fixed();
    const Fixed paid = (due - t.bankCard - t.online - t.storedValue - t.pointsMoney - t.voucher - t.concession).rounded(2);
    const Fixed rate = amountOf(pointsRate).value_or(Fixed());
    return Settled{.tenders = t,
                   .settlement = pos::Settlement{.change = change, .paid = paid},
                   .xfjf = ((paid + t.bankCard + t.online + t.storedValue) * rate).rounded(0)};
}

Settled onAccount(Fixed due)
{
    Settled s;
    s.tenders.onAccount = due.rounded(2);
    return s;
}

Fixed pointsMoney(Fixed points, const Card& card)
{
    if (!card.loaded() || card.avgJe.trimmed().isEmpty()) return Fixed();
    const Fixed perPoints = number(card.avgJeJf);
    if (perPoints.isZero()) return Fixed();
    return (number(card.avgJeJe) * points / perPoints).rounded(2);
}

std::optional<Refusal> checkConfirm(const Tenders& t, Fixed due, int persons, const Card& card)
{
    auto refuse = [](const QString& m, Refusal::Field f) { return std::optional<Refusal>(Refusal{m, f}); };
    if (persons < 1) return refuse(QStringLiteral("人数要大于1, 不能结账！"), Refusal::Persons);

    Card held = card;
    if (!t.storedValue.isZero() || !t.pointsReturned.isZero()) {
        // The money of the card counts as it stands now, and only on an issued card.
        const std::optional<Card> now = issuedCard(card.cardId);
        if (!now || !card.loaded())
            return refuse(QStringLiteral("卡号 不存在！或已失效！"), Refusal::CardNo);
        held.balance = now->balance;
        held.points = now->points;
    }
    const struct {
        Tender tender;
        Fixed value;
        Refusal::Field field;
    } each[] = {{Tender::Cash, t.cash, Refusal::Cash},
                {Tender::BankCard, t.bankCard, Refusal::BankCard},
                {Tender::Online, t.online, Refusal::Online},
                {Tender::StoredValue, t.storedValue, Refusal::StoredValue},
                {Tender::Points, t.pointsReturned, Refusal::Points},
                {Tender::Concession, t.concession, Refusal::Cash},
                {Tender::Voucher, t.voucher, Refusal::Cash}};
    for (const auto& e : each)
        if (const QString m = checkTender(e.tender, e.value, due, held); !m.isEmpty()) return refuse(m, e.field);
    if (t.pointsMoney.isNegative()) return refuse(kNegative, Refusal::Points);

    if (due > Fixed()) {
        const Fixed c = change(t, due);
        if (c.isNegative()) return refuse(QStringLiteral(" 金额不足 (找回金额小于零) 无法结算！"), Refusal::Cash);
        // Change is given out of cash only.
        if (t.cash < c) return refuse(QStringLiteral("找回金额大于现金金额 无法结算！"), Refusal::Cash);
    }
    return std::nullopt;
}

bool needsPassword(const Tenders& t, const Card& card)
{
    return (!t.storedValue.isZero() || !t.pointsReturned.isZero()) && card.pwdFlag.trimmed() == QLatin1String("1");
}

bool passwordAccepted(const Card& card, const std::optional<QString>& typed, QString* refusal)
{
    return pos::cardPasswordAccepted(card.cardId.trimmed(), typed, refusal);
}

std::optional<Card> issuedCard(const QString& cardId)
{
    if (cardId.trimmed().isEmpty()) return std::nullopt;
    const QList<QSqlRecord> rows = db::records(kCardColumns + "card_id = :c", {{"c", cardId.trimmed()}});
    if (rows.isEmpty()) return std::nullopt;
    return cardOf(rows.first());
}

Lookup lookupCard(const QString& typed)
{
    Lookup out;
    const QString t = typed.trimmed();
    if (t.isEmpty()) return out;
    if (std::optional<Card> c = issuedCard(t)) {
        out.kind = Lookup::One;
        out.card = *c;
        return out;
    }
    // The typed text may be part of the holder's telephone; LIKE wildcards in it count as text.
    QString pattern = t;
    pattern.replace('\\', "\\\\").replace('%', "\\%").replace('_', "\\_");
    const QList<QSqlRecord> rows =
        db::records(kCardColumns + "tel like :p escape '\\' order by card_id limit 2", {{"p", "%" + pattern + "%"}});
    if (rows.size() == 1) {
        out.kind = Lookup::One;
        out.card = cardOf(rows.first());
    } else if (rows.size() > 1) {
        out.kind = Lookup::Several;
    }
    return out;
}

namespace {
// A drawer failure was said in this run of the program.
bool g_toldDrawer = false;
}

QString openDrawer()
{
    const auto settings = devices::readDeviceSettings(paths::inBin(core::session().UserPath.SysDataIni));
    try {
        devices::kickCashDrawer(settings.drawerPort);
    } catch (const devices::DeviceError& e) {
        return e.message();
    }
    return {};
}

void openDrawerAfterSale(const QString& section)
{
    const QString failed = openDrawer();
    // A desk without a drawer would otherwise be told so at every sale.
    if (failed.isEmpty() || g_toldDrawer) return;
    g_toldDrawer = true;
    ui::message(failed + QStringLiteral("\n本单已经保存，钱箱没有打开。这台电脑不用钱箱时，请在 bin/") +
                    core::session().UserPath.SysDataIni + QStringLiteral(" 的 [") + section +
                    QStringLiteral("] 中写 OpenMoneyBox=0。本次运行不再提示。"),
                QStringLiteral("错误"), ui::Icon::Error);
}

void forgetDrawerNotice() { g_toldDrawer = false; }

}
