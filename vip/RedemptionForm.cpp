#include "vip/RedemptionForm.h"
#include "core/Pickers.h"
#include "core/Session.h"
#include "vip/CardWindows.h"
#include "vip/RechargeStats.h"
#include <QLineEdit>

namespace vip::redemption {

using namespace goodsdoc;

namespace {

GoodsLine lineOf(const GiftLine& g)
{
    GoodsLine l{.ord = g.ord, .matno = g.lpNo, .matname = g.lpName, .price = g.dj, .num = g.num, .remark = g.remark};
    l.jf = g.jf;
    return l;
}

GiftLine giftOf(const GoodsLine& l)
{
    return GiftLine{.ord = l.ord, .lpNo = l.matno, .lpName = l.matname, .dj = l.price, .jf = l.jf, .num = l.num,
                    .remark = l.remark};
}

} // namespace

FormDoc formOf(const Redemption& r)
{
    FormDoc f;
    f.head.lsh = r.lsh;
    f.head.orderdate = r.orderdate;
    f.head.remarks = r.remarks;
    f.head.man = r.man;
    f.head.manName = r.manName;
    f.head.mandate = r.mandate;
    f.head.isprint = r.isprint;
    f.head.flag = r.flag;
    f.head.checkman = r.checkman;
    f.head.checkmanName = r.checkmanName;
    f.head.checkdate = r.checkdate;
    f.head.codes = {{kCard, r.cardId},   {kHolder, r.cdName}, {kMember, r.cdNo},
                    {kCategory, r.lbName}, {kSite, r.counterno}, {kAvailable, r.kyjf.format("0.##")}};
    for (const GiftLine& g : r.lines) f.lines << lineOf(g);
    f.removedOrds = r.removedOrds;
    return f;
}

Redemption redemptionOf(const FormDoc& f)
{
    Redemption r{.lsh = f.head.lsh, .cardId = f.head.code(kCard), .cdNo = f.head.code(kMember),
                 .cdName = f.head.code(kHolder), .lbName = f.head.code(kCategory), .counterno = f.head.code(kSite),
                 .orderdate = f.head.orderdate, .remarks = f.head.remarks, .man = f.head.man,
                 .manName = f.head.manName, .mandate = f.head.mandate, .kyjf = availablePoints(f),
                 .isprint = f.head.isprint, .flag = f.head.flag, .checkman = f.head.checkman,
                 .checkmanName = f.head.checkmanName, .checkdate = f.head.checkdate, .removedOrds = f.removedOrds};
    for (const GoodsLine& l : f.lines) r.lines << giftOf(l);
    return r;
}

void takeCard(FormDoc& f, const QString& cardId)
{
    const std::optional<Card> c = card(cardId);
    f.head.codes[kHolder] = c ? c->cdName : QString();
    f.head.codes[kMember] = c ? c->cdNo : QString();
    f.head.codes[kCategory] = c ? c->lbName : QString();
    f.head.codes[kSite] = c ? c->counterno : QString();
    f.head.codes[kAvailable] = c ? c->sjjf.format("0.##") : QString();
}

Fixed redeemedPoints(const FormDoc& f)
{
    QList<GiftLine> lines;
    for (const GoodsLine& l : f.lines) lines << giftOf(l);
    return totals(lines).points;
}

Fixed availablePoints(const FormDoc& f)
{
    // Shown by the program from the card, never typed: a text that is no number counts nothing.
    return Fixed::fromString(f.head.code(kAvailable));
}

GoodsDocDesc descriptor()
{
    return GoodsDocDesc{
        .caption = kRedemptionCaption,
        .formName = "frmVIP_JFHGmt",
        .headTable = "vip_JFHGMT",
        .lineTable = "Vip_JFHGDT",
        .dateLabel = "换购日期：",
        .dateMissing = "换购日期不能为空!",
        .codeFields = {{.column = kCard, .nameColumn = kHolder, .label = "卡   号：", .objectName = "EdtCard_id",
                        .nameObjectName = "EdtCd_name",
                        .nameOf = [](const QString& code) {
                            const std::optional<Card> c = card(code);
                            return c ? c->cdName : QString();
                        },
                        .choose = [](QWidget* parent) -> std::optional<QString> {
                            const auto p = core::pick(core::CardPick{}, parent);
                            if (!p) return std::nullopt;
                            return p->code;
                        }}},
        .columns = giftColumns(true),
        .discounts = false,
        .queryWindow = "TfrmVIP_JFHGQuery",
        .print = {.workbook = "LP_print.xlsx",
                  .sheet = "礼品出库",
                  .cells = {{.row = 3, .col = 4, .text = "单据号："}, {.row = 3, .col = 5, .column = "lsh"},
                            {.row = 3, .col = 7, .text = "操作员："}, {.row = 3, .col = 8, .column = "manName"},
                            {.row = 4, .col = 2, .text = "卡  号："}, {.row = 4, .col = 3, .column = kCard},
                            {.row = 4, .col = 4, .text = "日  期："}, {.row = 4, .col = 5, .column = "orderdate"},
                            {.row = 4, .col = 7, .text = "摘  要："}, {.row = 4, .col = 8, .column = "remarks"}},
                  .columns = {{"Matno", "礼品编码"}, {"Matname", "礼品名称"}, {"price", "单价"}, {"jf", "积分"},
                              {"num", "数量"}, {"almoney", "合计"}, {"zjf", "合计积分"}, {"remark", "备注"}}},
        .ops = {.load = [](const QString& lsh) -> std::optional<FormDoc> {
                    const std::optional<Redemption> r = load(lsh);
                    if (!r) return std::nullopt;
                    return formOf(*r);
                },
                .check = [](const FormDoc& f) -> std::optional<Problem> {
                    std::optional<Problem> p = check(redemptionOf(f));
                    if (p && p->field == QLatin1String("lp_no")) p->field = "Matno";
                    return p;
                },
                .save = [](FormDoc& f) {
                    Redemption r = redemptionOf(f);
                    const Result out = save(r);
                    if (out.ok()) f = formOf(r);
                    return out;
                },
                .audit = [](const QString& lsh) { return audit(lsh); },
                .unAudit = [](const QString& lsh) { return unAudit(lsh); },
                .remove = [](const QString& lsh) { return remove(lsh); },
                .enterCode = [](const FormDoc&, const QString& code) -> std::optional<GoodsLine> {
                    const std::optional<GiftLine> g = gift(code);
                    if (!g) return std::nullopt;
                    return lineOf(*g);
                }},
        .lineKind = LineKind::Gift,
        .gifts = {.mode = "lp", .siteColumn = kSite},
        .gaiDanEdits = true,
        .refusedCode = refusedGift,
        .printOnClick = true,
        .makerScoped = false,
    };
}

SqlFragment categoryCondition(const QString& lb)
{
    if (lb.trimmed().isEmpty()) return {};
    const QString key = SqlFragment::unique("lb");
    return SqlFragment("exists (select 1 from vip_cardinfo e where e.card_id = a.card_id and e.lb = :" + key + ")",
                       {{key, lb.trimmed()}});
}

QueryDesc queryDescriptor()
{
    using query::Kind;
    auto number = [](const char* f, const char* t, const char* fmt, GridColumn::Footer footer) {
        return GridColumn{.field = f, .title = t, .kind = GridColumn::Number, .format = fmt, .width = 70, .footer = footer};
    };
    QList<query::Criterion> criteria = query::documentHeadCriteria(QStringLiteral(" 日   期："), -1);
    criteria << query::Criterion{.kind = Kind::Text, .label = QStringLiteral("卡  号："), .box = "Edt_Card_id",
                                 .column = "a.card_id", .enterSearches = true}
             << query::Criterion{.kind = Kind::Code, .label = QStringLiteral("类  别："), .box = "Edt_lb",
                                 .box2 = "Edt_lbname", .name = vip::rechargestats::categoryName,
                                 .pick = [](QWidget* parent) -> std::optional<core::Picked> {
                                     QLineEdit target;
                                     vip::cardwin::pickCategory(parent, &target);
                                     if (target.text().isEmpty()) return std::nullopt;
                                     return core::Picked{.code = target.text()};
                                 }};
    return QueryDesc{
        .caption = QStringLiteral("积分换购查询"),
        .objectName = "frmVIP_JFHGQuery",
        .columns = {{.field = "flag", .title = "审核", .width = 40},
                    {.field = "lsh", .title = "流水号", .width = 110, .footer = GridColumn::FixedText,
                     .footerText = "记录数:"},
                    {.field = "card_id", .title = "卡号", .width = 100, .footer = GridColumn::Count},
                    {.field = "orderdate", .title = "日期", .kind = GridColumn::Date, .width = 80},
                    {.field = "cd_name", .title = "名称", .width = 80},
                    {.field = "lb_na", .title = "类别", .width = 70},
                    number("kyjf", "可用积分", "#.##", GridColumn::Sum),
                    number("hgjf", "换购积分", "#.##", GridColumn::Sum),
                    {.field = "remarks", .title = "备注", .width = 120},
                    {.field = "man_na", .title = "制单人", .width = 70},
                    {.field = "checkman_na", .title = "审核人", .width = 70},
                    {.field = "mandate", .title = "录入时间", .kind = GridColumn::Date, .width = 80},
                    {.field = "checkdate", .title = "审核时间", .kind = GridColumn::Date, .width = 80}},
        .exportTextColumns = 4,
        .gridName = "DBGridEh1",
        .criteria = criteria,
        .rightsId = "frmVIP_JFHGmt",
        .exportNeedsPrintRight = false,
        .headTable = "vip_JFHGMT",
        .lineTable = "Vip_JFHGDT",
        .select = "lsh,card_id,cd_no,cd_name,orderdate,lb_na,kyjf,hgjf,man_na,checkman_na,mandate,checkdate,remarks,"
                  "case flag when '1' then '√' else '' end as flag",
        .lineColumns = giftLineColumns(QStringLiteral("总金额"), QStringLiteral("总积分"), false, true),
        .lineComputed = kGiftLineAmounts,
        .documentClass = "TfrmVIP_JFHGmt",
        .makerScoped = false,
    };
}

}
