/*
 * Describes the statistics of card recharges as data for the report family and looks up the member
 * behind a card number. report lists the criteria, columns and options, and its build function
 * turns the current state of the window into a statement. Criteria that name a column are bound to
 * it directly; site, card number and category name none, so build adds their conditions itself.
 * The detail option switches between single recharges and sums per card and payment method. The
 * look-up runs from lookUpCard to member and gives either a member or a reason to show.
 */
#include "vip/RechargeStats.h"
#include "vip/CardWindows.h"
#include "vip/VipCards.h"
#include "vip/VipRecharge.h"
#include "core/Pickers.h"
#include "core/Session.h"
#include "core/powerCK.h"
#include "platform/db/Like.h"
#include <QLineEdit>

namespace vip::rechargestats {

using namespace ::stats;
using query::Kind;

namespace {

// A box without an entry in the state reads as empty, the same as one left blank, so build treats
// both as no condition.
QString valueText(const State& s, const QString& box) { return s.values.value(box).text.trimmed(); }

// The card's site or category as they are now, not where the money was taken.
SqlFragment cardHas(const QString& column, const QString& code, const SqlFragment& scope = {})
{
    // The parameter name is unique because site and category can both be set, which puts this
    // condition into one statement twice.
    const QString key = SqlFragment::unique("czcard");
    SqlFragment f("b." + column + " = :" + key, {{key, code}});
    f &= scope;
    // With exists a recharge row is kept or dropped but never multiplied, so the sums over Add_je
    // and ZSje stay right. Any scope is joined inside the subquery, where the alias b is known,
    // and its parameters travel along in f.
    return {"exists(select 1 from Vip_Cardinfo b where b.card_id = a.card_id and " + f.sql + ")", f.params};
}

}

Report report()
{
    // The cash desk can carry a name of its own in the session settings; it ends up in the title
    // of the last column.
    const QString desk = core::session().Switches.CashDeskName.isEmpty() ? QStringLiteral("收银台")
                                                                         : core::session().Switches.CashDeskName;
    // Money columns share two decimals and a summed footer, so the totals appear in both the
    // detailed and the summed view.
    const auto money = [](const QString& field, const QString& title) {
        return Column{.grid = {.field = field, .title = title, .kind = GridColumn::Number, .format = "0.00",
                               .width = 90, .footer = GridColumn::Sum}};
    };
    Report r{
        .className = "TfrmVip_CzTJ",
        .caption = QStringLiteral("VIP充值统计"),
        .objectName = "frmVip_CzTJ",
        .criteria = {{.kind = Kind::Code, .label = QStringLiteral("发卡地："), .box = "Edt_counterno",
                      .box2 = "Edt_countername", .name = vip::cards::siteName,
                      .pick = [](QWidget* p) { return core::pick(core::SitePick{.kinds = "123"}, p); }},
                     dates(QStringLiteral("充值日期："), "DTPBegin", "DTPEnd", "a.OperTime"),
                     {.kind = Kind::Text, .label = QStringLiteral("卡  号："), .box = "Edt_kh"},
                     // The member of the card looked up: its number stays hidden, its name is shown.
                     {.kind = Kind::Code, .label = QStringLiteral("卡会员："), .box = "Edt_cdno", .box2 = "Edt_cdname",
                      .column = "a.cd_no"},
                     {.kind = Kind::Code, .label = QStringLiteral("类  别："), .box = "Edt_lb", .box2 = "Edt_lbna",
                      .name = categoryName,
                      .pick = [](QWidget* p) -> std::optional<core::Picked> {
                          // The edit is never shown. It only receives the code from pickCategory,
                          // which leaves it empty on cancel, and that is turned into "nothing
                          // picked".
                          QLineEdit got;
                          vip::cardwin::pickCategory(p, &got);
                          if (got.text().isEmpty()) return std::nullopt;
                          return core::Picked{.code = got.text()};
                      }},
                     {.kind = Kind::Code, .label = QStringLiteral("结算方式："), .box = "Edt_payno", .box2 = "Edt_payna",
                      .column = "a.Pay_no", .name = vip::recharge::payName}},
        // The grid's count reads "记录数:n" in one cell, under the card number.
        .columns = {{.grid = {.field = "card_id", .title = QStringLiteral("卡号"), .width = 110,
                              .footer = GridColumn::Count}},
                    dateColumn("OperTime", QStringLiteral("充值日期"), {}, Show::Detail),
                    col("Pay_na", QStringLiteral("结算方式"), 90),
                    money("Add_je", QStringLiteral("充值金额")),
                    money("ZSje", QStringLiteral("赠送金额")),
                    col("man_na", QStringLiteral("操作员"), 80, Show::Detail),
                    {.grid = {.field = "mandate", .title = QStringLiteral("操作日期"), .kind = GridColumn::DateTime,
                              .width = 140},
                     .show = Show::Detail},
                    col("OperCountername", QStringLiteral("操作") + desk, 120, Show::Detail)},
        .options = {{.box = "CheckBox1", .caption = QStringLiteral("明细显示"), .initial = true, .detail = true}},
        .optionsCaption = QString(),
        .exportTextColumns = 4,
        .status = QStringLiteral("  卡号回车 可显示 \"卡会员 - 历史充值记录\" "),
        .exportMenu = true,
    };
    // Runs for each query with the state of that moment; it captures nothing, so it stays valid
    // after report has returned.
    r.build = [](const Report&, const State& s) {
        SqlFragment w = s.criteria;
        // A member shown takes every card of his; only without one the typed card number counts.
        const QString card = valueText(s, "Edt_kh");
        // The member criterion is already in s.criteria through a.cd_no, so adding the card number
        // as well would cut the result down to one card. Used alone, the number matches by its
        // start: 8001 also finds 80012.
        if (valueText(s, "Edt_cdno").isEmpty() && !card.isEmpty()) {
            const QString key = SqlFragment::unique("czcard");
            w &= SqlFragment("a.card_id like :" + key + db::likeEscape(), {{key, db::likeLiteral(card) + "%"}});
        }
        // A site outside the operator's sites gives no rows.
        if (const QString site = valueText(s, "Edt_counterno"); !site.isEmpty())
            w &= cardHas("counterno", site, GetDataPower("baseZG", "b.counterno"));
        // The category needs no scope of its own; the operator's sites are applied only together
        // with a chosen site.
        if (const QString lb = valueText(s, "Edt_lb"); !lb.isEmpty()) w &= cardHas("lb", lb);
        Statement st;
        if (s.detail) {
            st.parts << Part{.select = "a.card_id, a.OperCounterno, a.OperCountername, a.OperTime, a.Pay_na, a.Add_je, "
                                       "a.ZSje, a.man_na, a.mandate",
                             .from = "Vip_Cz a",
                             .criteria = w};
            // Recharges made at the same time are put in a fixed order by ord.
            st.orderBy = "a.OperTime, a.ord";
        } else {
            // Recharges of 100 and 200 in cash and 50 by transfer on one card give two rows, 300
            // and 50. The sums keep the names Add_je and ZSje because the grid columns look for
            // them; the columns marked Show::Detail have no value here.
            st.parts << Part{.select = "a.card_id, a.Pay_na, sum(a.Add_je) as Add_je, sum(a.ZSje) as ZSje",
                             .from = "Vip_Cz a",
                             .criteria = w};
            // The grouping must name each selected column that is not summed, so a column added to
            // the select above belongs here too.
            st.groupBy = "a.card_id, a.Pay_na";
            st.orderBy = "a.card_id, a.Pay_na";
        }
        return st;
    };
    return r;
}

std::optional<Member> member(const QString& cardId)
{
    if (cardId.trimmed().isEmpty()) return std::nullopt;
    // Only kinds 1 and 2 are searched, so the number of a cash card gives no member.
    const QList<QSqlRecord> r = db::records(
        "select cd_no, cd_name from v_Vip_Cardinfo where card_id = :c and stype in ('1','2')", {{"c", cardId.trimmed()}});
    if (r.isEmpty()) return std::nullopt;
    return Member{.no = db::text(r[0].value(0)), .name = db::text(r[0].value(1))};
}

CardLookUp lookUpCard(const QString& typed)
{
    // Exactly one of member and refusal is filled in on every path; lookUpMember relies on this
    // when it shows the refusal if there is no member.
    if (typed.trimmed().isEmpty()) return {.refusal = QStringLiteral("请输入正在使用卡号！")};
    // The text is passed on as typed, since member trims it before the search.
    if (auto m = member(typed)) return {.member = std::move(m)};
    // This answer also covers a cash card, which exists but is left out by member.
    return {.refusal = QStringLiteral("卡不存在！")};
}

QString categoryName(const QString& code)
{
    // A blank code is answered without a query.
    if (code.trimmed().isEmpty()) return {};
    return db::text(db::scalar("select LbName from Vip_Lb where Lb = :c", {{"c", code.trimmed()}}));
}

}
