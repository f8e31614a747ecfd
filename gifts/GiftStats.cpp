/*
 * Builds the two gift statistics as report descriptions: criteria, columns and tick boxes as data,
 * plus a build function that turns the filled-in state into SQL when a query runs. The movement
 * report picks its head and line tables by place and leaves the statement to the frame's
 * linesStatement, adding just the gift's own name and category. The giving report writes its
 * statement itself, since its grouping follows the ticked boxes and its quantity range applies to
 * totals. Box names are what tie the parts together: the criteria declare them, and the build
 * functions read the same names back from the state. The session switches are read while a report
 * is being described, so a change shows in reports created afterwards.
 */
#include "gifts/GiftStats.h"
#include "gifts/Gifts.h"
#include "gifts/UfrmLPLbQ.h"
#include "core/Pickers.h"
#include "core/Session.h"
#include "families/chooser/Pick.h"
#include "platform/db/Db.h"
#include "platform/db/Like.h"
#include <stdexcept>

namespace gifts::stats {

using namespace ::stats;
using query::Kind;

namespace {

// A box absent from the state reads as empty text, the same as one left blank, so callers need one
// test for "no condition".
QString valueText(const State& s, const QString& box) { return s.values.value(box).text.trimmed(); }

SqlFragment compare(const QString& column, const QString& op, const QVariant& v)
{
    const QString n = SqlFragment::unique("gs_cmp");
    return SqlFragment(column + " " + op + " :" + n, {{n, v}});
}

std::optional<core::Picked> pickCategory(QWidget* p)
{
    // A cancelled pick and an empty one both give nullopt. Only the code is filled in, because the
    // criterion gets the name to show from gifts::categoryName.
    const auto got = pickers::treePicker<TfrmLPLbQ>()({.treeDepth = 1}, p);
    if (!got || got->isEmpty()) return std::nullopt;
    return core::Picked{.code = *got};
}

// The gift's own record: its name and its category, each compared whole.
SqlFragment giftRecord(const State& s, const QString& line)
{
    const QString name = valueText(s, "EdtLp_name"), lb = valueText(s, "Edt_lplb");
    // With neither box filled the fragment stays empty and the lookup in lp_info is left out of
    // the statement altogether.
    if (name.isEmpty() && lb.isEmpty()) return {};
    // The test runs against the gift's present record, not the name copied onto the document line.
    // As an exists it cannot multiply lines, which a join could do and so inflate the sums. With
    // line "b" and only a name given it reads: exists(select 1 from lp_info e where e.lp_no =
    // b.lp_no and e.lp_name = :name), the parameter carrying a unique name.
    QString sql = "exists(select 1 from lp_info e where e.lp_no = " + line + ".lp_no";
    db::Params p;
    if (!name.isEmpty()) {
        // The fragment is merged with other criteria into one parameter set, so a fixed parameter
        // name could clash with another fragment's.
        const QString n = SqlFragment::unique("gs_name");
        sql += " and e.lp_name = :" + n;
        p.insert(n, name);
    }
    if (!lb.isEmpty()) {
        const QString n = SqlFragment::unique("gs_lb");
        sql += " and e.lb = :" + n;
        p.insert(n, lb);
    }
    return SqlFragment(sql + ")", p);
}

QList<query::Criterion> giftCriteria(const QString& dateLabel, const QString& lineAlias)
{
    // The name and category criteria carry no column, unlike the first three. giftRecord reads
    // them by their box names EdtLp_name and Edt_lplb, so a box renamed here must be renamed there
    // too. The line alias differs per report only for the gift code; the document head is "a" in
    // both.
    return {dates(dateLabel, "DTP_begin", "DTP_end", "a.orderdate"),
            text(QStringLiteral("流 水 号："), "Edtlsh", "a.lsh"),
            text(QStringLiteral("礼    品："), "Edtlp_no", lineAlias + ".lp_no"),
            {.kind = Kind::Text, .label = QStringLiteral("名    称："), .box = "EdtLp_name"},
            {.kind = Kind::Code, .label = QStringLiteral("类    别："), .box = "Edt_lplb", .box2 = "Edt_lplbna",
             .name = gifts::categoryName, .pick = pickCategory}};
}

Column points(const QString& field, const QString& title, bool sum)
{
    // Points columns follow the main window's switch, off after start-up.
    Column c = num(field, title, 60, sum, Need::None, "#.##");
    // The column stays in the description and is merely never shown, so the statement still
    // selects its value whichever way the switch stands.
    if (!core::session().Switches.LpJfVisible) c.show = Show::Never;
    return c;
}

}

Report movementReport(bool sites)
{
    // One flag chooses all three pairs of head and line tables, so the column lists below must
    // hold for the central and the site tables alike.
    const QString in = sites ? "LP_FFMT" : "LP_RKMT", inLines = sites ? "LP_FFDT" : "LP_RKDT";
    const QString back = sites ? "LP_HSMT" : "LP_THMT", backLines = sites ? "LP_HSDT" : "LP_THdT";
    const QString loss = sites ? "LP_zgsymt" : "LP_SYMT", lossLines = sites ? "Lp_zgsydt" : "LP_SYdT";
    Report r{
        .className = sites ? "TfrmLp_FFTJ" : "TfrmLp_RkTJ",
        .caption = sites ? QStringLiteral("礼品发放统计") : QStringLiteral("礼品入库统计"),
        .objectName = sites ? "frmLp_FFTJ" : "frmLp_RkTJ",
        .criteria = giftCriteria(sites ? QStringLiteral("日    期：") : QStringLiteral("日   期："), "b"),
        .columns = {col("lsh", QStringLiteral("流水号"), 110, Show::Detail),
                    dateColumn("orderdate", QStringLiteral("日期"), {}, Show::Detail),
                    {.grid = {.field = "lp_no", .title = QStringLiteral("礼品编码"), .width = 80, .footer = GridColumn::Count}},
                    col("lp_name", QStringLiteral("礼品名称"), 120),
                    num("dj", QStringLiteral("单价"), 60, false, Need::None, "0.####"),
                    points("jf", QStringLiteral("积分"), false),
                    num("num", QStringLiteral("数量"), 60, true, Need::None, "0.####"),
                    num("HGdj", QStringLiteral("合计金额"), 80, true, Need::None, "#.##"),
                    points("HGjf", QStringLiteral("合计积分"), true),
                    col("man_na", QStringLiteral("操作员"), 70, Show::Detail),
                    dateColumn("mandate", QStringLiteral("操作日期"), {}, Show::Detail),
                    col("remark", QStringLiteral("备注"), 120, Show::Detail)},
        .options = {{.box = "ckb1", .caption = QStringLiteral("明细显示"), .cleared = -1, .detail = true}},
        .kinds = {{.box = "rb0", .caption = sites ? QStringLiteral("发放") : QStringLiteral("入库"),
                   .sources = {{.head = in, .lines = inLines}}},
                  {.box = "rb1", .caption = sites ? QStringLiteral("回收") : QStringLiteral("退货"),
                   .sources = {{.head = back, .lines = backLines}}},
                  {.box = "rb2", .caption = QStringLiteral("损益"), .sources = {{.head = loss, .lines = lossLines}}},
                  // The net: what came in less what went back; profit and loss never enters it.
                  {.box = "rb3", .caption = sites ? QStringLiteral("发+收") : QStringLiteral("入+退"),
                   .sources = {{.head = in, .lines = inLines}, {.head = back, .lines = backLines, .negate = true}}}},
        .kindsCaption = QStringLiteral("选择类型"),
        .lines = {.detail = {"b.lsh", "a.orderdate", "b.lp_no", "b.lp_name", "b.dj", "b.jf", "a.man_na", "b.remark",
                             "a.mandate"},
                  .keys = {"b.lp_no", "b.lp_name", "b.dj", "b.jf"},
                  .measures = {{"b.num", "num"}, {"b.dj * b.num", "HGdj"}, {"b.jf * b.num", "HGjf"}},
                  .order = {"lp_no"},
                  .detailOrder = "a.orderdate, b.lsh, b.ord"},
        .exportTextColumns = 4,
    };
    // The state arrives const, so the gift condition is added to a copy. It names the alias "b",
    // which every source's line table has to carry. In the net, the added condition therefore
    // applies to what came in and to what went back. For example, 10 received and 3 returned at
    // the same price and points come out as 7, while a return at another price forms a row of its
    // own.
    r.build = [](const Report& rep, const State& s) {
        State with = s;
        with.criteria &= giftRecord(s, "b");
        Statement st = linesStatement(rep, with);
        // The net's detail: both kinds' lines by date, then number (their places in the select).
        if (s.detail && st.parts.size() > 1) st.orderBy = "2, 1";
        return st;
    };
    return r;
}

Report givingReport()
{
    // An empty switch falls back to the built-in wording. This name goes into the column title and
    // the tick box, while the criterion has its own label switch below.
    const QString desk = core::session().Switches.CashDeskName.isEmpty() ? QStringLiteral("收银台")
                                                                         : core::session().Switches.CashDeskName;
    const QString label = core::session().Switches.CashDeskLabel.isEmpty() ? QStringLiteral("收银台：")
                                                                           : core::session().Switches.CashDeskLabel;
    QList<query::Criterion> criteria = giftCriteria(QStringLiteral("开单日期："), "a");
    // Position 2 places the site after the date range and the document number, ahead of the gift
    // code. A change to the order in giftCriteria moves this box as well.
    criteria.insert(2, {.kind = Kind::Codes, .label = label, .box = "EdtDept_no", .box2 = "EdtDept_name",
                        .pick = [](QWidget* p) { return core::pick(core::SitesPick{.kinds = "123"}, p); }});
    criteria << query::Criterion{.kind = Kind::Text, .label = QStringLiteral("卡  号："), .box = "Edtcard_id"}
             << query::Criterion{.kind = Kind::Text, .label = QStringLiteral("活动流水号:"), .box = "Edthd_lsh"}
             << query::Criterion{.kind = Kind::Text, .label = QStringLiteral("数 量："), .box = "Edt_num"}
             << query::Criterion{.kind = Kind::Text, .label = QStringLiteral("—"), .box = "Edt_num2"};
    // The date, site and card columns name the same tick boxes that add their keys to the grouping
    // in build. The two must stay in step, or a column would be shown without a value in the
    // totals.
    Report r{
        .className = "TfrmLp_XSTJ",
        .caption = QStringLiteral("礼品赠送统计"),
        .objectName = "frmLp_XSTJ",
        .criteria = criteria,
        .columns = {col("lsh", QStringLiteral("流水号"), 110, Show::Detail),
                    dateColumn("orderdate", QStringLiteral("日期"), "ckb_rq"),
                    col("counterName", desk + QStringLiteral("名称"), 100, Show::Always, "ckb_zg"),
                    col("card_id", QStringLiteral("卡号"), 100, Show::Always, "ckb_ka"),
                    {.grid = {.field = "lp_no", .title = QStringLiteral("礼品编码"), .width = 80, .footer = GridColumn::Count}},
                    col("lp_name", QStringLiteral("礼品名称"), 120),
                    num("dj", QStringLiteral("单价"), 60, false, Need::None, "0.####"),
                    num("num", QStringLiteral("数量"), 60, true, Need::None, "0.####"),
                    num("Hjje", QStringLiteral("金额"), 80, true, Need::None, "#.##"),
                    points("jf", QStringLiteral("总积分"), true)},
        .options = {{.box = "ckb_hdlp", .caption = QStringLiteral("活动礼品")},
                    {.box = "ckb_jfhg", .caption = QStringLiteral("积分换购"), .initial = true},
                    {.box = "ckb_ka", .caption = QStringLiteral("显示卡号"), .initial = true},
                    {.box = "ckb_zg", .caption = QStringLiteral("显示") + desk},
                    {.box = "ckb_rq", .caption = QStringLiteral("显示日期")},
                    {.box = "ckb1", .caption = QStringLiteral("明细显示"), .detail = true}},
        .exportTextColumns = 4,
    };
    r.build = [](const Report&, const State& s) {
        // Refused before any SQL is put together; the message reaches the caller as an exception.
        if (!s.on.contains("ckb_hdlp") && !s.on.contains("ckb_jfhg"))
            throw std::runtime_error("请至少选择一种统计类型");
        SqlFragment w = s.criteria;
        w &= giftRecord(s, "b");
        const QStringList sites = s.values.value("EdtDept_no").codes;
        if (!sites.isEmpty()) w &= SqlFragment::inList("a.counterno", sites);
        // The card number matches from its start: 88 finds 8801 but not 1288. likeLiteral makes
        // typed wildcards match themselves, which needs the escape clause from likeEscape in the
        // same condition.
        if (const QString card = valueText(s, "Edtcard_id"); !card.isEmpty()) {
            const QString n = SqlFragment::unique("gs_card");
            w &= SqlFragment("a.card_id like :" + n + db::likeEscape(), {{n, db::likeLiteral(card) + "%"}});
        }
        // An empty box means no bound, which is different from a typed 0. Text that is not a
        // number stops the query with a message instead of being dropped.
        auto bound = [&](const QString& box) -> std::optional<Fixed> {
            const QString t = valueText(s, box);
            if (t.isEmpty()) return std::nullopt;
            bool ok = false;
            const Fixed v = Fixed::fromString(t, &ok);
            if (!ok) throw std::runtime_error(QStringLiteral("数量“%1”不是数字！").arg(t).toStdString());
            return v;
        };
        // Both bounds are parsed ahead of the detail branch, so a mistyped quantity is refused in
        // either display, although only the totals use the values.
        const auto lo = bound("Edt_num"), hi = bound("Edt_num2");
        Statement st;
        // The activity gifts of the counter sales are kept outside this system: only the
        // redemptions are read.
        const bool redemptions = s.on.contains("ckb_jfhg");
        // The left join keeps a redemption whose site has no basecounter record; it then appears
        // with an empty site name rather than dropping out of the sums.
        const QString from = "vip_JFHGMT a inner join Vip_JFHGDT b on a.lsh = b.lsh"
                             " left join basecounter c on c.counterno = a.counterno";
        // With only the activity gifts ticked the condition is false for every row, so the
        // statement stays valid and gives an empty result with the usual columns.
        const QString where = redemptions ? QStringLiteral("a.flag = '1'") : QStringLiteral("1 = 0");
        // Detail lists single lines, with amount and points already multiplied by the quantity: 4
        // pieces at 2.5 show 10. The site, date and card boxes do not alter this select.
        if (s.detail) {
            st.parts << Part{.select = "a.lsh, c.countername as counterName, a.orderdate, a.card_id, b.lp_no, b.lp_name, "
                                       "b.dj, b.num, b.dj * b.num as hjje, b.jf * b.num as jf",
                             .from = from, .where = where, .criteria = w};
            st.orderBy = "a.orderdate, a.lsh, b.ord";
            return st;
        }
        // Price is part of the key, so a gift given at two prices makes two rows. Each ticked box
        // below splits the rows further.
        QStringList keys{"b.lp_no", "b.lp_name", "b.dj"};
        if (s.on.contains("ckb_rq")) keys << "a.orderdate";
        if (s.on.contains("ckb_zg")) keys << "c.countername";
        if (s.on.contains("ckb_ka")) keys << "a.card_id";
        // The alias belongs in the select list alone, hence the copy: group by and order by go on
        // using the plain keys.
        QStringList select = keys;
        select.replaceInStrings("c.countername", "c.countername as counterName");
        st.parts << Part{.select = select.join(", ") + ", sum(b.num) as num, sum(b.dj * b.num) as hjje, "
                                                       "sum(b.jf * b.num) as jf",
                         .from = from, .where = where, .criteria = w};
        st.groupBy = keys.join(", ");
        // The range applies to each row's total; its bounds ride on the part's parameters.
        QStringList having;
        // Must run after the part has been added, because it writes the bound into the first
        // part's parameters. A missing bound adds nothing, so either end of the range may stay
        // open.
        auto limit = [&](const std::optional<Fixed>& v, const QString& op) {
            if (!v) return;
            const QString n = SqlFragment::unique("gs_num");
            having << "sum(b.num) " + op + " :" + n;
            st.parts.first().criteria.params.insert(n, v->toVariant());
        };
        // The test is on the row as grouped. With at least 10 asked for, a gift given 6 on each of
        // two days passes as one row of 12, but with the date ticked it becomes two rows of 6 and
        // both drop out.
        limit(lo, ">=");
        limit(hi, "<=");
        // The having clause is appended to the group by text, since it has to follow directly
        // after the keys.
        if (!having.isEmpty()) st.groupBy += " having " + having.join(" and ");
        st.orderBy = keys.join(", ");
        return st;
    };
    return r;
}

}
