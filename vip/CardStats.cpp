/*
 * Describes three card reports as data for the statistics frame: points per card, card movements,
 * and card sales per day. Each report function fills a Report with its input boxes and grid
 * columns, then sets a build function that turns the entered State into a Statement. The box names
 * tie the two halves together, as build fetches a value under the name given in the criteria list,
 * and the select aliases must match the grid's field names. Small helpers make the single
 * conditions, each with its own placeholder name, and the two reports that read several tables
 * give their later parts renamed placeholders.
 */
#include "vip/CardStats.h"
#include "vip/CardLedgers.h"
#include "vip/CardWindows.h"
#include "vip/RechargeStats.h"
#include "vip/VipCards.h"
#include "core/Pickers.h"
#include "core/Session.h"
#include "core/powerCK.h"
#include "platform/db/Db.h"
#include "platform/db/Like.h"
#include <QLineEdit>
#include <stdexcept>

namespace vip::cardstats {

using namespace ::stats;
using query::Kind;

namespace {

using vip::cardledgers::deskName;

// Read from the session each time a report is made, so the label follows the setting in force at
// that moment.
QString deskLabel()
{
    const QString n = core::session().Switches.CashDeskLabel;
    return n.isEmpty() ? QStringLiteral("收银台：") : n;
}

// The category window writes its choice into a line edit, so a temporary one takes it here. Text
// still empty afterwards means nothing was chosen. Only the code is passed on; the reports name
// categoryName separately for the text beside it.
std::optional<core::Picked> pickCategory(QWidget* p)
{
    QLineEdit got;
    vip::cardwin::pickCategory(p, &got);
    if (got.text().isEmpty()) return std::nullopt;
    return core::Picked{.code = got.text()};
}

std::optional<core::Picked> pickSite(QWidget* p) { return core::pick(core::SitePick{.kinds = "123"}, p); }

// The box is the key from the report's criteria list; rename it there and here together.
QString valueText(const State& s, const QString& box) { return s.values.value(box).text.trimmed(); }

// column like 'text%' (or '%text%' with anywhere); the text's own % and _ are only characters.
SqlFragment like(const QString& column, const QString& text, bool anywhere = false)
{
    // An empty fragment stands for no condition, so the build functions can join each box with &=
    // without first asking whether it was filled in.
    if (text.isEmpty()) return {};
    const QString n = SqlFragment::unique("cs_like");
    // "138" becomes '138%', or '%138%' with anywhere. The outer % signs are added after
    // likeLiteral has run, so they keep their meaning as wildcards.
    return SqlFragment(column + " like :" + n + db::likeEscape(),
                       {{n, (anywhere ? "%" : "") + db::likeLiteral(text) + "%"}});
}

SqlFragment compare(const QString& column, const QString& op, const QVariant& v)
{
    const QString n = SqlFragment::unique("cs_cmp");
    return SqlFragment(column + " " + op + " :" + n, {{n, v}});
}

// Either end may stay open: 80 in the first box alone gives only the ">=" condition, and two blank
// boxes give an empty fragment. what is the value's name for the message when a box holds no
// number, in which case bound throws and no condition comes back.
SqlFragment range(const QString& column, const State& s, const QString& fromBox, const QString& toBox,
                  const QString& what)
{
    SqlFragment f;
    if (const auto lo = bound(valueText(s, fromBox), what)) f &= compare(column, ">=", lo->toString(4));
    if (const auto hi = bound(valueText(s, toBox), what)) f &= compare(column, "<=", hi->toString(4));
    return f;
}

Column sumColumn(const QString& field, const QString& title, int width, const QString& format = "#.##")
{
    return num(field, title, width, true, Need::None, format);
}

}

// Blank text means an open end and is no error. Other text must parse as a whole number or
// decimal, or a std::runtime_error is thrown with a UTF-8 message for the user: "abc" under 折扣
// gives 折扣“abc”不是数字！. The report build functions let it pass through, so whoever runs them has to
// catch it.
std::optional<Fixed> bound(const QString& text, const QString& what)
{
    if (text.trimmed().isEmpty()) return std::nullopt;
    bool ok = false;
    const Fixed v = Fixed::fromString(text.trimmed(), &ok);
    // Both values go into one arg call, which replaces them in a single pass, so a "%2" typed by
    // the user is shown as typed.
    if (!ok) throw std::runtime_error(QStringLiteral("%1“%2”不是数字！").arg(what, text.trimmed()).toStdString());
    return v;
}

// One row per VIP card with its accumulated, returned and current points. The current points are
// a.sjjf under the alias lastjf, and the 积分段 boxes filter on that same column, so the range always
// agrees with the figure shown.
Report pointsReport()
{
    Report r{
        .className = "TfrmVip_JFTJ",
        .caption = QStringLiteral("VIP积分统计"),
        .objectName = "frmVip_JFTJ",
        .criteria = {dates(QStringLiteral("生日日期："), "DTP_begin", "DTP_end", "a.birthday"),
                     {.kind = Kind::Text, .label = QStringLiteral("卡  号："), .box = "Edtcard_id", .enterSearches = true},
                     {.kind = Kind::Text, .label = QStringLiteral("名  称："), .box = "Edtcd_name"},
                     text(QStringLiteral("电  话："), "EdtTel", "a.tel"),
                     {.kind = Kind::Code, .label = QStringLiteral("类  别："), .box = "Edt_lb", .box2 = "Edt_lbna",
                      .column = "a.lb", .name = vip::rechargestats::categoryName, .pick = pickCategory},
                     text(QStringLiteral("Email："), "Edtemail", "a.email"),
                     {.kind = Kind::Text, .label = QStringLiteral("地  址："), .box = "EdtAddress"},
                     {.kind = Kind::Text, .label = QStringLiteral("折  扣："), .box = "EdtDiscount1"},
                     {.kind = Kind::Text, .label = QStringLiteral("—"), .box = "EdtDiscount2"},
                     {.kind = Kind::Text, .label = QStringLiteral("积分段："), .box = "Edt_jf1"},
                     {.kind = Kind::Text, .label = QStringLiteral("—"), .box = "Edt_jf2"},
                     {.kind = Kind::Code, .label = deskLabel(), .box = "EdtDept_no", .box2 = "EdtDept_name",
                      .column = "a.counterno", .name = vip::cardledgers::anySiteName, .pick = pickSite}},
        .columns = {{.grid = {.field = "Countername", .title = QStringLiteral("专柜"), .width = 100,
                              .footer = GridColumn::FixedText, .footerText = QStringLiteral("记录数:")}},
                    col("Card_id", QStringLiteral("卡号"), 100),
                    {.grid = {.field = "Cd_name", .title = QStringLiteral("会员名称"), .width = 90,
                              .footer = GridColumn::Count}},
                    col("Tel", QStringLiteral("电话"), 100), col("Lb_na", QStringLiteral("类别"), 70),
                    dateColumn("BirthDay", QStringLiteral("生日日期")),
                    num("Discount", QStringLiteral("折扣%"), 50, false, Need::None, "0.##"),
                    col("QQ", QStringLiteral("QQ/MSN"), 90), sumColumn("TotalJF", QStringLiteral("累计积分"), 70, "0.##"),
                    sumColumn("ReturnJF", QStringLiteral("积分返还"), 70, "0.##"),
                    sumColumn("lastjf", QStringLiteral("当前积分"), 70, "0.##"),
                    col("Static_na", QStringLiteral("是否停用"), 60)},
        .options = {{.box = "ckb_static", .caption = QStringLiteral("停 用"), .cleared = 0}},
        .optionsCaption = QString(),
        .exportTextColumns = 4,
    };
    r.build = [](const Report&, const State& s) {
        // Stopped cards with 停用, issued ones without; other states never.
        SqlFragment w = compare("a.static", "=", s.on.contains("ckb_static") ? "4" : "2");
        // Card number, name and address match from their beginning here; the movement report
        // searches anywhere in the text.
        w &= like("a.card_id", valueText(s, "Edtcard_id"));
        w &= like("a.cd_name", valueText(s, "Edtcd_name"));
        w &= like("a.address", valueText(s, "EdtAddress"));
        // Birthday, phone, category, email and site name their column in the criteria list and are
        // left to s.criteria. The boxes without a column are read by hand in this function, so a
        // new box needs one of the two ways to have an effect.
        w &= s.criteria;
        w &= range("a.Discount", s, "EdtDiscount1", "EdtDiscount2", QStringLiteral("折扣"));
        w &= range("a.sjjf", s, "Edt_jf1", "Edt_jf2", QStringLiteral("积分"));
        Statement st;
        // The left join keeps cards whose site has no row in basecounter, and coalesce shows them
        // with an empty site name. An inner join would drop them from the list and from the
        // totals.
        st.parts << Part{.select = "coalesce(b.countername, '') as countername, a.card_id, a.cd_no, a.cd_name, "
                                   "a.birthday, a.lb, a.discount, a.tel, a.qq, a.static_na, a.totaljf, a.returnjf, "
                                   "a.sjjf as lastjf, a.lb_na",
                         .from = "v_vip_cardinfo a left join basecounter b on a.counterno = b.counterno",
                         .where = "a.stype = '1'",
                         .criteria = w};
        st.orderBy = "a.card_id";
        return st;
    };
    return r;
}

// Lists recharges from vip_cz and card payments from two bill tables, vip_jzmt and mat_xchumt, as
// rows of one shape. A recharge fills czM and zsM and has 0 as xfM; a bill does the reverse. The
// three selects must keep the same aliases in the same order, as the grid and the sorting use them
// for all rows alike.
Report movementReport()
{
    Report r{
        .className = "TfrmVip_CzXsTj",
        .caption = QStringLiteral("会员消费明细表"),
        .objectName = "frmVip_CzXsTj",
        .criteria = {{.kind = Kind::Dates, .label = QStringLiteral("日   期："), .box = "DTPorderdate",
                      .box2 = "DTPorderDate2"},
                     {.kind = Kind::Code, .label = deskLabel(), .box = "Edt_custno", .box2 = "Edt_Custname",
                      .name = vip::cards::siteName, .pick = pickSite},
                     {.kind = Kind::Codes, .label = QStringLiteral("区    域："), .box = "Edt_quyu",
                      .pick = [](QWidget* p) { return core::pick(core::AreasPick{}, p); }},
                     {.kind = Kind::Text, .label = QStringLiteral("会员卡号："), .box = "Edt_cardid"},
                     {.kind = Kind::Text, .label = QStringLiteral("会员名称："), .box = "Edt_cdname"},
                     {.kind = Kind::Text, .label = QStringLiteral("会员手机："), .box = "Edt_tel"},
                     {.kind = Kind::Operator, .label = QStringLiteral("录 入 人："), .box = "Edt_man",
                      .box2 = "Edt_manName", .page = 1}},
        .columns = {{.grid = {.field = "countername", .title = deskName(), .width = 100,
                              .footer = GridColumn::FixedText, .footerText = QStringLiteral("记录数:")}},
                    {.grid = {.field = "Card_id", .title = QStringLiteral("卡号"), .width = 100,
                              .footer = GridColumn::Count}},
                    col("cd_Name", QStringLiteral("会员"), 80), sumColumn("xfM", QStringLiteral("消费"), 70),
                    sumColumn("CzM", QStringLiteral("充值"), 70), sumColumn("zsM", QStringLiteral("赠送"), 70),
                    num("alM", QStringLiteral("卡余额"), 70, false, Need::None, "0.00"),
                    {.grid = {.field = "orderdate", .title = QStringLiteral("日期"), .kind = GridColumn::DateTime,
                              .width = 140, .footer = GridColumn::FixedText}},
                    col("remarks", QStringLiteral("摘要"), 80), col("Man_Na", QStringLiteral("录入人"), 70),
                    col("lsh", QStringLiteral("流水号"), 110)},
        .exportTextColumns = 4,
        .columnDialog = true,
    };
    r.build = [](const Report&, const State& s) {
        // These conditions are built once for all three parts. That works because each part calls
        // the card b and the site of the operation d, whatever its own site column is named.
        SqlFragment common = like("b.card_id", valueText(s, "Edt_cardid"), true);
        common &= like("b.cd_name", valueText(s, "Edt_cdname"), true);
        common &= like("b.tel", valueText(s, "Edt_tel"), true);
        const QString site = valueText(s, "Edt_custno");
        // A site code narrows further than an area, so the picked areas are read only when the
        // site box is empty.
        if (!site.isEmpty()) common &= compare("d.counterno", "=", site);
        else {
            common &= GetDataPower("BaseZG", "d.counterno");
            const QStringList areas = s.values.value("Edt_quyu").codes;
            if (!areas.isEmpty()) common &= SqlFragment::inList("d.Quyu", areas);
        }
        const query::Value when = s.values.value("DTPorderdate");
        const QString man = valueText(s, "Edt_man");
        // A recharge is dated by its entry, a bill by its audit.
        auto filter = [&](const QString& time, const QString& manColumn) {
            // Starts from a copy of common, so the dates and operator of one part do not reach the
            // next; time and manColumn differ between recharges and bills.
            SqlFragment f = common;
            // date() cuts the time off, so the last day counts in full: an entry of 18:00 on
            // 2024-05-31 still meets an end date of 2024-05-31. An invalid date leaves its side
            // open.
            if (when.from.isValid()) f &= compare("date(" + time + ")", ">=", db::dateText(when.from));
            if (when.to.isValid()) f &= compare("date(" + time + ")", "<=", db::dateText(when.to));
            if (!man.isEmpty()) f &= compare(manColumn, "=", man);
            return f;
        };
        // c is the card's own site, while d is where the operation took place. Nothing is selected
        // from c, but as an inner join it still limits the rows to cards whose own site exists in
        // Basecounter.
        const QString card = " inner join Vip_Cardinfo b on b.card_id = a.card_id"
                             " inner join Basecounter c on c.counterno = b.counterno";
        const QString who = "d.counterno, d.countername, b.card_id, b.cd_no, b.cd_name, b.tel, ";
        Statement st;
        // alM is the balance after the movement, worked out from kyJe: 100 with 200 paid in and 20
        // given makes 320. In the bills the payment is taken off, so 320 less 50 makes 270.
        st.parts << Part{.select = who + "0 as xfM, a.add_je as czM, a.zsje as zsM, a.kyJe + a.add_je + a.zsje as alM, "
                                         "a.mandate as orderdate, '会员卡充值' as remarks, a.man_na as man_na, a.lsh",
                         .from = "vip_cz a" + card + " inner join Basecounter d on d.counterno = a.Opercounterno",
                         .where = "a.flag = '1'",
                         .criteria = filter("a.mandate", "a.man")};
        const QString bill = who + "a.CardM as xfM, 0 as czM, 0 as zsM, a.kyJe - a.CardM as alM, a.checkdate as orderdate, "
                                   "'会员卡消费' as remarks, a.checkman_na as man_na, a.lsh";
        // common brings the same placeholder names into every part, so this one and the next pass
        // their criteria through renamed, each with its own tag. Another part would need a further
        // tag.
        st.parts << Part{.select = bill,
                         .from = "vip_jzmt a" + card + " inner join Basecounter d on d.counterno = a.counterno",
                         .where = "a.flag = '1'",
                         .criteria = renamed(filter("a.checkdate", "a.checkman"), "j")};
        st.parts << Part{.select = bill,
                         .from = "mat_xchumt a" + card + " inner join Basecounter d on d.counterno = a.custno",
                         .where = "a.flag = '1'",
                         .criteria = renamed(filter("a.checkdate", "a.checkman"), "x")};
        // Sorts by the shared aliases, which mixes recharges and bills in order of time; lsh
        // settles equal times.
        st.orderBy = "orderdate, lsh";
        return st;
    };
    return r;
}

// Sums card sales from two pairs of bill tables per day and card, or per day and card category
// with 类别汇总. The fields counterno and countername hold no site here: they carry the card's number
// and name, or the category's code and name, so one set of columns serves both views.
Report consumptionReport()
{
    Report r{
        .className = "TFrmVIP_xsFx",
        .caption = QStringLiteral("VIP消费分析"),
        .objectName = "FrmVIP_xsFx",
        .criteria = {{.kind = Kind::Code, .label = deskLabel(), .box = "EdtStoreNO", .box2 = "EdtStorename",
                      .name = vip::cards::siteName, .pick = pickSite},
                     {.kind = Kind::Dates, .label = QStringLiteral("日  期："), .box = "DTPorderdate",
                      .box2 = "DTPorderDate2", .column = "b.orderdate"},
                     {.kind = Kind::Codes, .label = QStringLiteral("场地类别："), .box = "Edtzg_lb",
                      .pick = [](QWidget* p) { return core::pick(core::PartyCategoriesPick{}, p); }},
                     text(QStringLiteral("VIP卡："), "Edtcardid", "b.card_id"),
                     {.kind = Kind::Code, .label = QStringLiteral("VIP类别："), .box = "Edtvip_lb", .box2 = "Edt_lbna",
                      .name = vip::rechargestats::categoryName, .pick = pickCategory},
                     {.kind = Kind::Choice, .label = QStringLiteral("性 质："), .box = "cbb_stype", .page = 1,
                      .items = [] {
                          // The position in this list is the value compared with c.Stype, so the
                          // order matters and must stay the same as in natures in the build
                          // function below.
                          return QStringList{QStringLiteral("全部"), QStringLiteral("自营店"), QStringLiteral("加盟店"),
                                             QStringLiteral("办事处"), QStringLiteral("代理商")};
                      }},
                     {.kind = Kind::Codes, .label = QStringLiteral("区 域："), .box = "Edt_quyu", .page = 1,
                      .pick = [](QWidget* p) { return core::pick(core::AreasPick{}, p); }}},
        .columns = {{.grid = {.field = "counterno", .title = QStringLiteral("卡号"), .width = 100,
                              .footer = GridColumn::FixedText, .footerText = QStringLiteral("合计：")}},
                    {.grid = {.field = "countername", .title = QStringLiteral("会员"), .width = 90,
                              .footer = GridColumn::Count}},
                    dateColumn("orderdate", QStringLiteral("日 期")),
                    sumColumn("Num_xs", QStringLiteral("销售量"), 70, "0.####"),
                    sumColumn("ZSXje", QStringLiteral("实销业绩"), 80),
                    sumColumn("kdj", QStringLiteral("克单价"), 70),
                    {.grid = num("dpje", QStringLiteral("零售金额"), 70, true, Need::None, "#.##").grid, .show = Show::Never},
                    {.grid = num("zk", QStringLiteral("折扣%"), 50, false, Need::None, "#").grid, .show = Show::Never}},
        .options = {{.box = "Ckb1", .caption = QStringLiteral("类别汇总"), .cleared = 0}},
        .optionsCaption = QString(),
        .exportTextColumns = 4,
    };
    r.build = [](const Report&, const State& s) {
        const bool byCategory = s.on.contains("Ckb1");
        // Used for both parts, so conditions may rely only on aliases the two share: b for the
        // bill head and c for its site. The site is tested through c because the heads name it
        // differently, counterno in one and custno in the other.
        SqlFragment w = s.criteria;
        // The site counts only when it names one of the operator's sites.
        const QString site = valueText(s, "EdtStoreNO");
        if (!site.isEmpty() && !vip::cards::siteName(site).isEmpty()) w &= compare("c.counterNo", "=", site);
        const QStringList areas = s.values.value("Edt_quyu").codes;
        if (!areas.isEmpty()) w &= SqlFragment::inList("c.Quyu", areas);
        const QStringList kinds = s.values.value("Edtzg_lb").codes;
        if (!kinds.isEmpty()) w &= SqlFragment::inList("c.lb", kinds);
        static const QStringList natures{QStringLiteral("全部"), QStringLiteral("自营店"), QStringLiteral("加盟店"),
                                         QStringLiteral("办事处"), QStringLiteral("代理商")};
        // 自营店 is at 1 and gives Stype '1', 代理商 is at 4 and gives '4'. 全部 at 0 and a text not in
        // the list, -1, both add no condition.
        const int nature = int(natures.indexOf(valueText(s, "cbb_stype")));
        if (nature > 0) w &= compare("c.Stype", "=", QString::number(nature));
        const QString lb = valueText(s, "Edtvip_lb");
        if (!lb.isEmpty()) {
            const QString n = SqlFragment::unique("cs_vlb");
            // exists only tests the card's category and adds no rows or columns, so it works the
            // same with and without the category join.
            w &= SqlFragment("exists(select 1 from vip_cardinfo f where b.card_id = f.card_id and f.lb = :" + n + ")",
                             {{n, lb}});
        }
        // In the category summary a card without a record drops out.
        const QString who = byCategory ? QStringLiteral("b.orderdate, v.lb as counterno, v.lb_na as countername")
                                       : QStringLiteral("b.orderdate, b.card_id as counterno, b.cd_name as countername");
        const QString category = byCategory ? QStringLiteral(" inner join v_vip_cardinfo v on v.card_id = b.card_id") : QString();
        const QString figures = ", a.num as num_xs, a.alMoney as zsxje";
        Statement st;
        // The figures come from the bill lines (a), while date, card and state come from the head
        // (b). Bills without a card number stay out.
        st.parts << Part{.select = who + figures,
                         .from = "vip_jzdt a inner join vip_jzmt b on a.lsh = b.lsh inner join basecounter c on "
                                 "b.counterno = c.counterno" + category,
                         .where = "b.flag = '1' and b.mark = '0' and b.card_id <> ''",
                         .criteria = w};
        st.parts << Part{.select = who + figures,
                         .from = "mat_xchudt a inner join mat_xchumt b on a.lsh = b.lsh inner join basecounter c on "
                                 "b.custno = c.counterno" + category,
                         .where = "b.flag = '1' and b.mark = '3' and b.card_id <> ''",
                         .criteria = renamed(w, "r")};
        // The price is the total amount over the total quantity, not a mean of prices: 3 for 300
        // and 1 for 60 give 360 / 4 = 90. The case avoids a division by zero when sales and
        // returns cancel out. dpje repeats the amount and zk is a fixed 100; both columns are set
        // to Show::Never.
        st.outer = "orderdate, counterno, countername, sum(num_xs) as num_xs, sum(zsxje) as zsxje, "
                   "case when sum(num_xs) = 0 then 0 else sum(zsxje) / sum(num_xs) end as kdj, sum(zsxje) as dpje, "
                   "100 as zk";
        // Grouping happens over both parts together, so a card with bills in both tables on one
        // day gets a single row.
        st.groupBy = "orderdate, counterno, countername";
        st.orderBy = "counterno, orderdate";
        return st;
    };
    return r;
}

}
