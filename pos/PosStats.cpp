#include "pos/PosStats.h"
#include "core/Pickers.h"
#include "core/Session.h"
#include <QRegularExpression>

namespace pos::stats {

using namespace ::stats;
using query::Kind;

namespace {

QString deskName()
{
    const QString n = core::session().Switches.CashDeskName;
    return n.isEmpty() ? QStringLiteral("收银台") : n;
}

QString deskLabel()
{
    const QString n = core::session().Switches.CashDeskLabel;
    return n.isEmpty() ? QStringLiteral("收银台：") : n;
}

query::Criterion site(const QString& box, const QString& name, const QString& label)
{
    return {.kind = Kind::Code, .label = label, .box = box, .box2 = name, .column = "c.counterno",
            .name = [](const QString& c) {
                return db::text(db::scalar("select CounterName from BaseCounter where CounterNo = :c", {{"c", c.trimmed()}}));
            },
            .pick = [](QWidget* p) { return core::pick(core::SitePick{}, p); }};
}

std::optional<core::Picked> pickAreas(QWidget* p) { return core::pick(core::AreasPick{}, p); }

// The area counts only while no site is asked for: the sites stand for themselves.
SqlFragment areaUnlessSites(const State& s, const QString& siteBox)
{
    const query::Value sites = s.values.value(siteBox);
    const QStringList areas = s.values.value("Edt_quyu").codes;
    if (areas.isEmpty() || !sites.codes.isEmpty() || !sites.text.trimmed().isEmpty()) return {};
    return SqlFragment::inList("c.Quyu", areas);
}

query::Criterion contains(const QString& label, const QString& box, const QString& column, bool enter = false,
                          int page = 0)
{
    return {.kind = Kind::Contains, .label = label, .box = box, .column = column, .page = page, .enterSearches = enter};
}

// The bills' audit time to the minute, so that a shift (14:00-22:00) can be asked.
query::Criterion auditMinutes(const QString& label, const QString& column)
{
    query::Criterion c = dates(label, "DTPorderdate", "DTPorderDate2", column);
    c.minutes = true;
    return c;
}

// 日期 (the audit time), card, holder and telephone, the criteria both desks' statistics share.
QList<query::Criterion> billCriteria()
{
    query::Criterion card = contains(QStringLiteral("会员卡号："), "Edt_cardid", "d.card_id");
    // Issued, lost and stopped cards; the holder goes into 会员名称.
    card.pick = [](QWidget* p) { return core::pick(core::CardPick{.lostAndStoppedToo = true}, p); };
    card.pickNameBox = "Edt_cdname";
    return {auditMinutes(QStringLiteral("日   期："), "b.checkdate"),
            card,
            contains(QStringLiteral("会员名称："), "Edt_cdname", "d.cd_name"),
            contains(QStringLiteral("会员手机："), "Edt_tel", "d.tel")};
}

// 规格 and 单位 of the goods or item e; ownSpecUnit: the member adds their conditions itself.
QList<query::Criterion> secondPage(bool ownSpecUnit = false)
{
    return {{.kind = Kind::Operator, .label = QStringLiteral("录 入 人："), .box = "Edt_man", .box2 = "Edt_manName",
             .column = "b.man", .page = 1},
            text(QStringLiteral("流 水 号： "), "Edt_lsh", "b.lsh", false, 1),
            contains(QStringLiteral("规    格： "), "Edt_GG", ownSpecUnit ? QString() : QStringLiteral("e.gg"), false, 1),
            contains(QStringLiteral("单    位： "), "Edt_Unit", ownSpecUnit ? QString() : QStringLiteral("e.unit"), false, 1)};
}

// The grouping boxes of both desks' statistics: detail, date, site and member.
QList<Option> groupingOptions(const QStringList& detailColumns)
{
    return {{.box = "ckb_Mx", .caption = QStringLiteral("显示明细"), .detail = true, .columns = detailColumns,
             .orderBy = "b.lsh"},
            {.box = "ckb_rq", .caption = QStringLiteral("显示日期"), .initial = true, .columns = {"b.orderdate"},
             .orderBy = "b.orderdate", .orderRank = 1},
            {.box = "ckb_cd", .caption = QStringLiteral("显示") + deskName(), .initial = true,
             .columns = {"c.counterno", "c.countername"}, .orderBy = "c.counterno", .orderRank = 2},
            {.box = "ckb_hy", .caption = QStringLiteral("显示会员"), .initial = true,
             .columns = {"d.Card_id", "d.cd_name", "d.tel"}, .orderBy = "d.Card_id", .orderRank = 3}};
}

// One grouped statement over the bill lines: the goods or item keys, the figures, and the
// columns of the ticked boxes (the detail box's alone when it is ticked).
Statement grouped(const Report& r, const State& s, const QStringList& keys, const QString& figures,
                  const QString& from, const QString& where)
{
    QStringList extras, order;
    QList<std::pair<int, QString>> ranked;
    for (const Option& o : r.options) {
        if (!s.on.contains(o.box) || (s.detail && !o.detail) || o.columns.isEmpty()) continue;
        extras += o.columns;
        if (!o.orderBy.isEmpty()) ranked << std::pair{o.orderRank, o.orderBy};
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    for (const auto& o : ranked) order << o.second;
    Statement st;
    QStringList select = keys;
    select << figures;
    for (const QString& e : extras) select << (e == "b.checkdate" ? "b.checkdate as orderdate" : e);
    st.parts << Part{.select = select.join(", "), .from = from, .where = where, .criteria = s.criteria};
    st.groupBy = (keys + extras).join(", ");
    st.orderBy = (order + QStringList{keys.first()}).join(", ");
    // Unique codes: a site's, a card's, an item's and a bill's number.
    st.follows.insert("c.countername", "c.counterno");
    for (const QString& c : {"d.cd_name", "d.tel"}) st.follows.insert(c, "d.Card_id");
    for (const QString& c : {"e.xm_name", "e.gg", "e.unit", "e.dj"}) st.follows.insert(c, "e.xm_no");
    for (const QString& c : {"b.remarks", "b.checkdate", "b.storeno", "b.storename"}) st.follows.insert(c, "b.lsh");
    st.primaryKeys = {{"c.counterno", "c.ord"}, {"d.Card_id", "d.ord"}, {"e.xm_no", "e.ord"}, {"b.lsh", "b.ord"}};
    return st;
}

QString itemName(const QString& code)
{
    if (code.trimmed().isEmpty()) return {};
    return db::text(db::scalar("select xm_name from xm_info where xm_no = :c", {{"c", code.trimmed()}}));
}

// A line's cost is what its audit took from stock (cbmoney, in cents), so that the statistics
// agree with the stock books; a line audited before that was recorded counts its cost price.
const QString kRetailCost =
    "coalesce(a.cbmoney, coalesce(a.cbprice, case when a.hsl = 0 then 0 else a.price / a.hsl end) * a.hsnum)";
const QString kRetailLines = "mat_xchudt a inner join mat_xchumt b on b.lsh = a.lsh";
const QString kRetailWhere = "b.flag = '1' and b.mark = '3'";
const QString kCheckoutLines = "vip_jzdt a inner join vip_jzmt b on b.lsh = a.lsh";

// Whether the conditions name a table by its alias ("c.counterno").
bool names(const SqlFragment& f, const QString& alias)
{
    return f.sql.contains(QRegularExpression("\\b" + alias + "\\."));
}

// A text column as each line spells it: compared byte for byte, where the caseless type lowers
// both sides of every hash and comparison. The concatenation keeps the planner on the columns'
// joint statistics for the number of groups (a bare cast hides them, and it sorts the lines).
QString spelling(const QString& column) { return db::dialect::castText(column) + " || ''"; }

// A code of a group (i.x) matched caselessly to a table's code column.
QString sameCode(const QString& column, const QString& code) { return column + " = " + db::dialect::asCaseless(code); }

// A desk's summary in two steps, for PostgreSQL, where lowering caseless text is most of the
// work of a grouping over a million lines: the lines are grouped on their goods as spelled, the
// day, their bill's site code as spelled and its card's row; the few groups are then folded
// caselessly, with the site and the goods joined to them by code. A table the conditions name
// is joined to the lines as well. The same rows and order as the plain grouping.
struct TwoSteps {
    QString lines, where;                 // the lines a with their bills b
    QString site;                         // the bill's site code
    QString goodsJoin;                    // the goods e joined to the lines a
    QList<std::pair<QString, QString>> goods;   // the lines' goods columns (spelled) and their names
    QString sums;                         // over the lines
    QStringList goodsSelect, goodsGroup;  // over the groups i (and the goods e)
    QString goodsOrder;
    QString goodsFrom, goodsWhere;        // the goods of the groups: a join, or a condition
    QString outerSums;
};

Statement twoSteps(const TwoSteps& t, const State& s)
{
    const bool byDate = s.on.contains("ckb_rq"), bySite = s.on.contains("ckb_cd"), byCard = s.on.contains("ckb_hy");
    QStringList inner, innerGroup;
    const auto key = [&](const QString& expr, const QString& as) {
        inner << (as.isEmpty() ? expr : expr + " as " + as);
        innerGroup << expr;
    };
    for (const auto& [expr, as] : t.goods) key(expr, as);
    if (byDate) key("b.orderdate", {});
    key(spelling(t.site), "site");
    // The card by its row, as the plain grouping has it: from the bills' card codes, mostly
    // empty, the planner counts the groups badly.
    if (byCard) key("d.ord", "card");
    inner << t.sums;
    QString from = t.lines;
    if (names(s.criteria, "c")) from += " inner join BaseCounter c on c.counterno = " + t.site;
    if (names(s.criteria, "e")) from += " " + t.goodsJoin;
    if (byCard || names(s.criteria, "d")) from += " left join Vip_Cardinfo d on d.card_id = b.Card_id";
    Statement lines;
    lines.parts << Part{.select = inner.join(", "), .from = from, .where = t.where, .criteria = s.criteria};
    lines.groupBy = innerGroup.join(", ");
    const db::Stmt grouped = lines.sql();

    QStringList select = t.goodsSelect, group = t.goodsGroup, order;
    select << t.outerSums;
    QString outer = "(" + grouped.sql + ") i inner join BaseCounter c on " + sameCode("c.counterno", "i.site");
    if (byDate) {
        select << "i.orderdate";
        group << "i.orderdate";
        order << "i.orderdate";
    }
    if (bySite) {
        select << "c.counterno, c.countername";
        group << "c.ord";
        order << "c.counterno";
    }
    if (byCard) {
        outer += " left join Vip_Cardinfo d on d.ord = i.card";
        select << "d.Card_id, d.cd_name, d.tel";
        group << "d.ord";
        order << "d.Card_id";
    }
    order << t.goodsOrder;
    Statement st;
    st.parts << Part{.select = select.join(", "), .from = outer + t.goodsFrom, .where = t.goodsWhere,
                     .criteria = SqlFragment("", grouped.params)};
    st.groupBy = group.join(", ");
    st.orderBy = order.join(", ");
    return st;
}

// The retail summary in two steps: the goods columns are the lines' own; of spellings that
// differ only in letter case the smallest shows.
Statement retailTwoSteps(const State& s)
{
    TwoSteps t{.lines = kRetailLines, .where = kRetailWhere, .site = "b.custno",
               .goodsJoin = "inner join baseMats e on e.matno = a.matno",
               .sums = "sum(a.num) as num, sum(a.hsnum) as hsnum, sum(a.zkMoney) as zkMoney, sum(a.alMoney) as alMoney, sum("
                   + kRetailCost + ") as cbMoney",
               .goodsOrder = db::dialect::caselessKey("min(i.matno)"),
               .goodsWhere = "exists (select 1 from baseMats e where " + sameCode("e.matno", "i.matno") + ")",
               .outerSums = "sum(i.num) as num, sum(i.hsnum) as hsnum, sum(i.zkMoney) as zkMoney, sum(i.alMoney) as alMoney, "
                            "sum(i.cbMoney) as cbMoney, sum(i.alMoney - i.cbMoney) as value"};
    for (const QString c : {"matno", "matname", "gg", "zunit", "unit"}) {
        t.goods << std::pair{spelling("a." + c), c};
        t.goodsSelect << "min(i." + c + ") as " + c;
        t.goodsGroup << db::dialect::caselessKey("i." + c);
    }
    t.goods << std::pair{QStringLiteral("a.hsl"), QString()};
    t.goodsSelect << "i.hsl";
    t.goodsGroup << "i.hsl";
    return twoSteps(t, s);
}

// The checkout summary in two steps: the item columns are the item's.
Statement checkoutTwoSteps(const State& s)
{
    return twoSteps({.lines = kCheckoutLines, .where = "b.flag = '1'", .site = "b.counterno",
                     .goodsJoin = "inner join xm_info e on e.xm_no = a.xm_no",
                     .goods = {{spelling("a.xm_no"), "xm_no"}},
                     .sums = "sum(a.num) as num, sum(a.alMoney) as alMoney",
                     .goodsSelect = {"e.xm_no, e.xm_name, e.gg, e.unit, e.dj"},
                     .goodsGroup = {"e.ord"},
                     .goodsOrder = "e.xm_no",
                     .goodsFrom = " inner join xm_info e on " + sameCode("e.xm_no", "i.xm_no"),
                     .outerSums = "sum(i.num) as num, sum(i.alMoney) as alMoney"},
                    s);
}

// The desks' summaries go in two steps on PostgreSQL.
bool inTwoSteps(const State& s) { return !s.detail && db::engine() == db::Engine::PostgreSQL; }

}

Report retailReport()
{
    const QString desk = deskName();
    Report r{
        .className = "TfrmMat_xchuPosQ",
        .caption = QStringLiteral("Pos零售统计"),
        .objectName = "frmMat_xchuPosQ",
        .criteria = billCriteria(),
        .columns = {col("lsh", QStringLiteral("流水号"), 100, Show::Detail),
                    {.grid = {.field = "orderdate", .title = QStringLiteral("日期"), .width = 130}, .option = "ckb_rq"},
                    col("storename", QStringLiteral("仓库"), 70, Show::Detail),
                    col("countername", desk, 90, Show::Always, "ckb_cd"),
                    col("Card_id", QStringLiteral("会员卡"), 100, Show::Always, "ckb_hy"),
                    {.grid = {.field = "matNo", .title = QStringLiteral("物料编码"), .width = 90,
                              .footer = GridColumn::Count}},
                    col("matName", QStringLiteral("物料名称"), 110),
                    col("gg", QStringLiteral("规格"), 60), col("zunit", QStringLiteral("单位"), 50),
                    col("unit", QStringLiteral("采购单位"), 50, Show::Always, {}, Need::CgUnit),
                    num("hsl", QStringLiteral("换算率"), 50, false, Need::CgUnit),
                    {.grid = {.field = "price", .title = QStringLiteral("单价"), .kind = GridColumn::Number,
                              .format = "0.####", .width = 60},
                     .show = Show::Detail},
                    {.grid = {.field = "Discount", .title = QStringLiteral("折扣%"), .kind = GridColumn::Number,
                              .format = "0.##", .width = 50},
                     .show = Show::Detail},
                    num("num", QStringLiteral("数量"), 60), num("hsnum", QStringLiteral("换算数"), 60, true, Need::CgUnit),
                    money("zkMoney", QStringLiteral("折扣金额"), 70, Need::CgDiscount),
                    money("alMoney", QStringLiteral("金额"), 80), money("cbMoney", QStringLiteral("成本额"), 80, Need::CostRight),
                    money("value", QStringLiteral("利润"), 80, Need::CostRight),
                    col("remarks", QStringLiteral("摘要"), 100, Show::Detail),
                    {.grid = {.field = "kcNum", .title = QStringLiteral("仓库库存"), .kind = GridColumn::Number,
                              .format = "0.####", .width = 70},
                     .show = Show::Summary, .option = "ckb_ckkc"}},
        .options = {{.box = "ckb_ckkc", .caption = QStringLiteral("显示仓库库存"), .overDetail = true,
                     .hides = {"orderdate", "countername", "Card_id"}}},
        .siteColumn = "c.counterno",
        .columnDialog = true,
    };
    r.options += groupingOptions({"b.lsh", "b.remarks", "b.storeno", "b.storename", "a.price", "a.discount",
                                  "b.checkdate", "c.counterno", "c.countername", "d.Card_id", "d.cd_name", "d.tel"});
    query::Criterion goods = contains(QStringLiteral("物料编码："), "Edt_MatNo", "e.matno", true);
    goods.pick = [](QWidget* p) { return core::pick(core::GoodsPick{}, p); };
    goods.pickNameBox = "Edt_MatName";
    r.criteria += {goods,
                   contains(QStringLiteral("物料名称："), "Edt_MatName", "e.matname", true),
                   site("Edt_custno", "Edt_custname", deskLabel()),
                   codes(QStringLiteral("物料类别："), "Edtmat_lb", "e.xiaolb",
                         [](QWidget* p) { return core::pick(core::GoodsCategoriesPick{.treeDepth = 2}, p); }),
                   codes(QStringLiteral("区    域："), "Edt_quyu", {}, pickAreas),
                   {.kind = Kind::Store, .label = QStringLiteral("仓    库："), .box = "Edt_storeno",
                    .box2 = "Edt_storename", .column = "b.storeno"},
                   {.kind = Kind::Text, .label = QStringLiteral("条 形 码："), .box = "Edt_barcode", .enterSearches = true}};
    r.criteria += secondPage();
    r.build = [](const Report& rep, const State& s) {
        State st = s;
        st.criteria &= areaUnlessSites(s, "Edt_custno");
        const QString barcode = s.values.value("Edt_barcode").text.trimmed();
        if (!barcode.isEmpty()) {
            const QString key = SqlFragment::unique("bc");
            st.criteria &= SqlFragment("exists (select 1 from basemats_unit u where u.matno = e.matno and u.barcode = :"
                                           + key + ")",
                                       {{key, barcode}});
        }
        const QStringList keys{"a.matno", "a.matname", "a.gg", "a.zunit", "a.unit", "a.hsl"};
        const QString figures = "sum(a.num) as num, sum(a.hsnum) as hsnum, sum(a.zkMoney) as zkMoney, "
                                "sum(a.alMoney) as alMoney, sum("
            + kRetailCost + ") as cbMoney, sum(a.alMoney - " + kRetailCost + ") as value";
        const QString from = kRetailLines + " inner join BaseCounter c on c.counterno = b.custno "
                                            "inner join baseMats e on e.matno = a.matno "
                                            "left join Vip_Cardinfo d on d.card_id = b.Card_id";
        const QString where = kRetailWhere;
        const bool stock = s.on.contains("ckb_ckkc");
        if (!stock && inTwoSteps(s)) return retailTwoSteps(st);
        if (!stock) return grouped(rep, st, keys, figures, from, where);
        // The stock mode: the sales per goods item beside its stock, over the warehouse asked for.
        State plain = st;
        plain.on.clear();
        const db::Stmt sales = grouped(rep, plain, keys, figures, from, where).sql();
        QString stockSql = "select matno, sum(num) as kcnum from mat_kc k where 1=1";
        SqlFragment carried("", sales.params);
        const QString store = s.values.value("Edt_storeno").text.trimmed();
        if (!store.isEmpty()) {
            const QString key = SqlFragment::unique("kc");
            stockSql += " and k.storeno = :" + key;
            carried.params.insert(key, store);
        }
        stockSql += " group by matno";
        Statement out;
        out.parts << Part{.select = "i.matno, i.matname, i.gg, i.zunit, i.unit, i.hsl, i.num, i.hsnum, i.zkMoney, "
                                    "i.alMoney, i.cbMoney, i.value, j.kcnum",
                          .from = "(" + sales.sql + ") i, (" + stockSql + ") j",
                          .where = "i.matno = j.matno",
                          .criteria = carried};
        out.orderBy = "i.matno";
        return out;
    };
    return r;
}

Report checkoutReport()
{
    const QString desk = deskName();
    Report r{
        .className = "TfrmVip_JzQ",
        .caption = QStringLiteral("Pos销售统计"),
        .objectName = "frmVip_JzQ",
        .criteria = billCriteria(),
        .columns = {col("lsh", QStringLiteral("流水号"), 100, Show::Detail),
                    {.grid = {.field = "orderdate", .title = QStringLiteral("日期"), .width = 130}, .option = "ckb_rq"},
                    col("countername", desk, 90, Show::Always, "ckb_cd"),
                    col("Card_id", QStringLiteral("会员卡"), 100, Show::Always, "ckb_hy"),
                    {.grid = {.field = "xm_No", .title = QStringLiteral("项目编码"), .width = 90,
                              .footer = GridColumn::Count}},
                    col("xm_Name", QStringLiteral("项目名称"), 110),
                    col("gg", QStringLiteral("规格"), 60, Show::Never), col("unit", QStringLiteral("单位"), 50, Show::Never),
                    num("dj", QStringLiteral("单价"), 60, false), num("num", QStringLiteral("数量"), 60),
                    money("alMoney", QStringLiteral("金额"), 80), col("remarks", QStringLiteral("摘要"), 100, Show::Detail)},
        .options = groupingOptions({"b.lsh", "b.remarks", "b.checkdate", "c.counterno", "c.countername", "d.Card_id",
                                    "d.cd_name", "d.tel"}),
        .siteColumn = "c.counterno",
        .columnDialog = true,
    };
    r.criteria += {{.kind = Kind::Code, .label = QStringLiteral("项    目："), .box = "Edt_MatNo", .box2 = "Edt_MatName",
                    .column = "e.xm_no",
                    .name = itemName,
                    .pick = [](QWidget* p) { return core::pick(core::ServiceItemPick{}, p); }},
                   site("Edt_custno", "Edt_custname", QStringLiteral("场    地：")),
                   codes(QStringLiteral("项目类别："), "Edtmat_lb", {},
                         [](QWidget* p) { return core::pick(core::ServiceCategoriesPick{.treeDepth = 2}, p); }),
                   codes(QStringLiteral("场地区域："), "Edt_quyu", {}, pickAreas)};
    r.criteria += secondPage(true);
    r.build = [](const Report& rep, const State& s) {
        State st = s;
        st.criteria &= areaUnlessSites(s, "Edt_custno");
        // An item found by its code stands for itself: its category, specification and unit are
        // not asked.
        if (itemName(s.values.value("Edt_MatNo").text).isEmpty()) {
            const QStringList categories = s.values.value("Edtmat_lb").codes;
            if (!categories.isEmpty()) st.criteria &= SqlFragment::inList("e.lb", categories);
            for (const auto& [box, column] : {std::pair{"Edt_GG", "e.gg"}, std::pair{"Edt_Unit", "e.unit"}})
                st.criteria &= query::fragment(contains({}, box, column), s.values.value(box));
        }
        if (inTwoSteps(s)) return checkoutTwoSteps(st);
        return grouped(rep, st, {"e.xm_no", "e.xm_name", "e.gg", "e.unit", "e.dj"},
                       "sum(a.num) as num, sum(a.alMoney) as alMoney",
                       kCheckoutLines + " inner join BaseCounter c on c.counterno = b.counterno "
                       "left join Vip_Cardinfo d on d.card_id = b.Card_id "
                       "inner join xm_info e on e.xm_no = a.xm_no",
                       "b.flag = '1'");
    };
    return r;
}

Report rankingReport()
{
    const QString desk = deskName();
    const auto figure = [](const QString& field, const QString& title, bool sum = true) {
        Column c = money(field, title, 80);
        if (!sum) c.grid.footer = GridColumn::NoFooter;
        return c;
    };
    Report r{
        .className = "TfrmVip_JzQday",
        .caption = QStringLiteral("日销售排名表"),
        .objectName = "frmVip_JzQday",
        .criteria = {{.kind = Kind::Codes, .label = deskLabel(), .box = "EdtDept_no", .box2 = "EdtDept_name",
                      .column = "c.counterno", .keptByClear = true,
                      .pick = [](QWidget* p) { return core::pick(core::SitesPick{.kinds = "123"}, p); }},
                     auditMinutes(QStringLiteral("销售日期："), "a.checkdate"),
                     {.kind = Kind::Operator, .label = QStringLiteral("录入人："), .box = "Edtman", .box2 = "Edtman_name",
                      .column = "a.man"},
                     codes(QStringLiteral("区 域："), "Edt_quyu", {}, pickAreas)},
        .columns = {{.grid = {.field = "orderdate", .title = QStringLiteral("日期"), .kind = GridColumn::Date, .width = 84}},
                    col("Counterno", QStringLiteral("代码"), 70, Show::Always, "ckb_zg"),
                    col("Countername", desk, 100, Show::Always, "ckb_zg"),
                    {.grid = {.field = "RenCi", .title = QStringLiteral("人次"), .kind = GridColumn::Integer, .format = "0",
                              .width = 50, .footer = GridColumn::Average}},
                    figure("totalM", QStringLiteral("总销售")), figure("PaidM", QStringLiteral("现金")),
                    figure("HyCardM", QStringLiteral("银行卡")), figure("WyCardM", QStringLiteral("网上支付"), false),
                    figure("CardM", QStringLiteral("会员卡扣")),
                    {.grid = money("DiYongM", QStringLiteral("抵用金额"), 80).grid, .show = Show::Never},
                    figure("JfFhJe", QStringLiteral("积分返现")), figure("MolingM", QStringLiteral("优惠")),
                    figure("gzM", QStringLiteral("挂账")), figure("Shishou", QStringLiteral("实收"))},
        .options = {{.box = "ckb_zg", .caption = QStringLiteral("体现") + desk, .columns = {"c.counterno", "c.countername"},
                     .orderBy = "counterno"}},
        .siteColumn = "c.counterno",
        .auxiliaryPage = false,
    };
    r.build = [](const Report&, const State& s) {
        const SqlFragment criteria = s.criteria && areaUnlessSites(s, "EdtDept_no");
        const bool bySite = s.on.contains("ckb_zg");
        const QString site = bySite ? QStringLiteral("c.counterno, c.countername, ") : QString();
        const QString head = "a.orderdate, " + site
            + "a.RenCi, a.totalM, a.paidM, a.hyCardM, a.wyCardM, a.CardM, a.DiYongM, a.MolingM, a.jffhje, a.gzM";
        Statement st;
        st.parts << Part{.select = head,
                         .from = "vip_jzmt a inner join BaseCounter c on c.counterno = a.counterno",
                         .where = "a.flag = '1'",
                         .criteria = criteria};
        st.parts << Part{.select = head,
                         .from = "mat_xchumt a inner join BaseCounter c on c.counterno = a.custno",
                         .where = "a.flag = '1' and a.mark = '3'",
                         .criteria = renamed(criteria, "r")};
        const QString keys = bySite ? QStringLiteral("orderdate, counterno, countername") : QStringLiteral("orderdate");
        st.outer = keys
            + ", sum(RenCi) as RenCi, sum(totalM) as totalM, sum(paidM) as PaidM, sum(hyCardM) as HyCardM, "
              "sum(wyCardM) as WyCardM, sum(CardM) as CardM, sum(DiYongM) as DiYongM, sum(MolingM) as MolingM, "
              "sum(jffhje) as JfFhJe, sum(gzM) as gzM, sum(coalesce(totalM, 0) - coalesce(MolingM, 0)) as shishou";
        st.groupBy = keys;
        st.orderBy = bySite ? QStringLiteral("orderdate, counterno") : QStringLiteral("orderdate");
        return st;
    };
    return r;
}

}
