/*
 * Lists, finds, checks and updates the holder data of member cards. The list statements share one
 * select that already ends in a condition, and each appends its own restriction and the order by
 * card number. A search runs from the dialog's criteria through findFilter into found. An edit
 * runs through save, which calls check itself before it writes; mobileRepeated is not part of
 * save, so the window has to ask it beforehand. Expected failures come back as a Refusal naming
 * the field, and other database errors are thrown on.
 */
#include "vip/MemberData.h"
#include "vip/VipCards.h"
#include "core/CardPassword.h"
#include "core/OperLog.h"
#include "platform/db/Fixed.h"
#include "platform/db/Like.h"

namespace vip::memberdata {

using core::Refusal;

namespace {

// The text ends inside its where clause, so whatever is appended must start with "and" or an order
// by. The three status values are repeated in the update of save; a list wider than that update
// would offer cards that cannot be saved.
const QString kList = QStringLiteral(
    "select a.ord, a.card_id, a.cd_name, a.Lb, a.Discount, a.stype, a.Crdate, a.initje, a.stype_na, a.static_na, "
    "a.lb_na, a.tel, a.tel2, a.birthday, a.sex, a.qq, a.email, a.ZJhao, a.Address, a.postcode, a.BeginDt, a.EndDt, "
    "a.static, a.Pwdflag, CASE WHEN a.Pwdflag = '1' THEN '√' ELSE '' END AS pwdflag_na "
    "from v_Vip_Cardinfo a where a.static in ('2','3','4')");

void add(SqlFragment& out, const QString& sql, const QString& stem, const QVariant& v)
{
    // Each condition gets a parameter name of its own, so fragments can be joined without one
    // value replacing another. Every ":v" in sql is replaced, so the text must hold no other
    // parameter that begins with v.
    const QString key = SqlFragment::unique(stem);
    out &= SqlFragment(QString(sql).replace(":v", ":" + key), {{key, v}});
}

void addText(SqlFragment& out, const QString& sql, const QString& stem, const QString& text)
{
    if (!text.trimmed().isEmpty()) add(out, sql, stem, text.trimmed());
}

void addStart(SqlFragment& out, const QString& column, const QString& stem, const QString& text)
{
    // The percent sign is added after likeLiteral has treated the typed text, so it alone is meant
    // as the wildcard: 138 is bound as 138% and finds the numbers that start with it.
    if (!text.trimmed().isEmpty())
        add(out, column + " like :v" + db::likeEscape(), stem, db::likeLiteral(text.trimmed()) + "%");
}

}

db::Stmt ofCategory(const QString& lb)
{
    return {.sql = kList + " and a.Lb = :lb order by a.card_id", .params = {{"lb", lb}}};
}

db::Stmt ofKind(const QString& kind)
{
    return {.sql = kList + " and a.stype = :k order by a.card_id", .params = {{"k", kind}}};
}

db::Stmt found(const SqlFragment& filter)
{
    return {.sql = kList + filter.andClause() + " order by a.card_id", .params = filter.params};
}

QSqlRecord byOrd(int ord)
{
    // The status is not restricted here, unlike in the lists, so a card is still read after it has
    // left them. With no row, value(0) yields a default-made, empty record.
    return db::records("select a.ord, a.card_id, a.cd_name, a.Lb, a.lb_na, a.Discount, a.stype, a.tel, a.tel2, "
                       "a.birthday, a.sex, a.qq, a.email, a.ZJhao, a.Address, a.postcode, a.EndDt, a.static, "
                       "a.Pwdflag from v_Vip_Cardinfo a where a.ord = :o",
                       {{"o", ord}})
        .value(0);
}

SqlFragment findFilter(const Find& f)
{
    // Number, date, discount and kind conditions come from the filter shared with the card making;
    // only the holder's own fields are added below. The two phone numbers match by their start,
    // the other texts in full.
    SqlFragment out = cards::makeFindFilter({.cardStart = f.cardStart, .first = f.first, .last = f.last, .lb = f.lb,
                                             .from = f.madeFrom, .to = f.madeTo, .zkLow = f.zkLow,
                                             .zkHigh = f.zkHigh, .kind = f.kind});
    addText(out, "a.cd_name = :v", "mdname", f.name);
    addStart(out, "a.tel", "mdtel", f.tel);
    if (f.birthday.isValid()) add(out, "a.birthday = :v", "mdbirth", db::dateText(f.birthday));
    addText(out, "a.qq = :v", "mdqq", f.qq);
    addText(out, "a.email = :v", "mdemail", f.email);
    addText(out, "a.ZJhao = :v", "mdzj", f.zjhao);
    addStart(out, "a.tel2", "mdtel2", f.tel2);
    // This narrows the three statuses of the list select to one, as both conditions apply
    // together.
    if (f.stopped) out &= SqlFragment("a.static = '4'");
    // The choice is one above the stored flag: 1 looks for "0" and 2 looks for "1". Other values
    // add no condition.
    if (f.password == 1 || f.password == 2) add(out, "a.Pwdflag = :v", "mdpwd", f.password == 2 ? "1" : "0");
    return out;
}

std::optional<Refusal> check(const Form& f)
{
    if (f.cardId.trimmed().isEmpty()) return Refusal{.message = QStringLiteral("卡号为空，不能存盘！"), .field = FCard};
    if (f.lbName.trimmed().isEmpty())
        return Refusal{.message = QStringLiteral("类别为空，不能存盘！"), .field = FCategory};
    // Name and mobile are demanded of kind "1" only; the other kinds may be saved without a
    // holder.
    if (f.kind == QLatin1String("1")) {
        if (f.cdName.trimmed().isEmpty())
            return Refusal{.message = QStringLiteral("会员名称为空，不能存盘！"), .field = FName};
        if (f.tel.trimmed().isEmpty()) return Refusal{.message = QStringLiteral("手机为空，不能存盘！"), .field = FTel};
    }
    if (f.birthday.trimmed().isEmpty())
        return Refusal{.message = QStringLiteral("生日为空，不能存盘！"), .field = FBirthday};
    // An empty box passes when a password is already stored, because save then leaves the stored
    // one in place.
    if (f.withPassword && f.password.trimmed().isEmpty() && !f.hasStoredPassword)
        return Refusal{.message = QStringLiteral("启用密码，则使用密码为空，不能存盘！"), .field = FPassword};
    // A typed password is tested even when its use is switched off, since save stores whatever was
    // typed regardless of that flag.
    if (!f.password.trimmed().isEmpty() && !core::cardpwd::acceptable(f.password.trimmed()))
        return Refusal{.message = QStringLiteral("密码只能是数字！"), .field = FPassword};
    // The status bar says "折扣%:0-100": a discount outside it would sell above the price.
    bool ok = true;
    // An empty discount counts as 100, and save repeats the same rule; the two must agree. Both
    // ends are allowed: 0 and 100 pass, 100.01 and -1 are refused.
    const Fixed zk = f.discount.trimmed().isEmpty() ? Fixed(100) : Fixed::fromString(f.discount.trimmed(), &ok);
    if (!ok || zk.isNegative() || Fixed(100) < zk)
        return Refusal{.message = QStringLiteral("折扣%:0-100"), .field = FDiscount};
    return std::nullopt;
}

bool mobileRepeated(const Form& f)
{
    if (f.kind != QLatin1String("1") || f.tel.trimmed().isEmpty()) return false;
    // The card itself is left out by its key, so saving it unchanged raises no question. Only
    // status '2' counts, so a lost or stopped card with the same number is no repeat.
    return db::exists("select 1 from Vip_Cardinfo where ord <> :o and static = '2' and tel = :t",
                      {{"o", f.ord}, {"t", f.tel.trimmed()}});
}

std::optional<Refusal> save(const Form& f, const QString& caption)
{
    // This has to come first: the discount is converted below without an error flag, relying on
    // check having refused unreadable text.
    if (auto r = check(f)) return r;
    const Fixed zk = f.discount.trimmed().isEmpty() ? Fixed(100) : Fixed::fromString(f.discount.trimmed());
    const QString pwd = f.password.trimmed();
    db::Params p{{"name", f.cdName.trimmed()}, {"tel", f.tel.trimmed()},
                 {"sex", f.sex == QStringLiteral("男") ? QStringLiteral("男") : QStringLiteral("女")},
                 {"birthday", f.birthday.trimmed()}, {"qq", f.qq.trimmed()}, {"email", f.email.trimmed()},
                 {"zj", f.zjhao.trimmed()}, {"tel2", f.tel2.trimmed()}, {"addr", f.address.trimmed()},
                 {"post", f.postcode.trimmed()}, {"kind", f.kind}, {"lb", f.lb.trimmed()}, {"zk", zk.toVariant()},
                 {"flag", f.withPassword ? "1" : "0"}, {"ord", f.ord}};
    // A stored password is a hash: it is replaced only by a newly typed one, masked before the
    // save's transaction (the server's key for it is asked in a statement of its own).
    const QString stored = pwd.isEmpty() ? QString() : core::cardpwd::store(pwd);
    try {
        db::Transaction t;
        // The status is tested again in the update itself, because the card may have changed since
        // the panel was loaded. An update that meets no row ends as RowGone, and the log row is
        // not kept either.
        db::runInTransaction(
            {db::affectingRow({.sql = "update Vip_Cardinfo set cd_name = :name, tel = :tel, sex = :sex, "
                                      "birthday = :birthday, qq = :qq, email = :email, ZJhao = :zj, tel2 = :tel2, "
                                      "Address = :addr, postcode = :post, stype = :kind, Lb = :lb, Discount = :zk, "
                                      "Pwdflag = :flag where ord = :ord and static in ('2','3','4')",
                               .params = p}),
             operlog::record(QStringLiteral("修改"), caption, f.cardId.trimmed())});
        // A password that finds no card raises the same error before the commit, so the other
        // fields are not saved without it.
        if (!stored.isEmpty() && !proc::setCardPassword(db::On(), f.cardId, stored))
            throw db::DbError(db::DbError::RowGone, QString());
        t.commit();
    } catch (const db::DbError& e) {
        // Only the vanished row is an expected outcome to tell the operator; every other database
        // error goes on to the caller.
        if (e.kind() != db::DbError::RowGone) throw;
        return Refusal{.message = QStringLiteral("该卡状态已被改变，未做任何操作！"), .field = FCard};
    }
    return std::nullopt;
}

}
