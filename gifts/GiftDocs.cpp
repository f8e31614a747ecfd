/*
 * Runs six kinds of gift document on one shared document engine, with a row of constants for each
 * kind. makeEngine turns such a row into the column lists, stock settings and callbacks of an
 * engine, and save, audit, unAudit, remove and load pass their work to it. descriptor describes
 * the edit window, whose operations come back to these functions through docOf and formOf, and
 * queryDescriptor describes the search window over the same two tables. The site flag of a kind
 * decides throughout whether a counter code and name take part.
 */
#include "gifts/GiftDocs.h"
#include "core/Pickers.h"
#include "core/Session.h"
#include "core/powerCK.h"
#include "families/goodsdoc/DocType.h"
#include "families/picklist/PickList.h"
#include <QSet>
#include <QSqlRecord>
#include <array>

namespace gifts::docs {

using namespace goodsdoc;

namespace {

// info() and engine() use the value of Kind as an index, so the rows must stand in the order of
// the enum, and a new kind also needs an entry in engine() and allKinds(). Out, Back and SiteLoss
// carry a counter; of these SiteLoss alone starts without proposing one.
const std::array<KindInfo, 6> kKinds{{
    {.kind = Kind::In, .className = "TfrmLP_RK", .formName = "frmLP_RK", .caption = "礼品入库单",
     .dateLabel = "入库日期：", .headTable = "LP_RKMT", .lineTable = "LP_RKDT", .numberKey = "LRSTOR",
     .procedure = "p_LPrk_updatekc", .auditSign = 1, .site = false, .defaultSite = false,
     .queryClass = "TfrmLP_RKQuery", .queryCaption = "礼品入库查询"},
    {.kind = Kind::Return, .className = "TfrmLP_TH", .formName = "frmLP_TH", .caption = "礼品退货单",
     .dateLabel = "退货日期：", .headTable = "LP_THMT", .lineTable = "LP_THdT", .numberKey = "LTSTOR",
     .procedure = "p_LPth_updatekc", .auditSign = -1, .site = false, .defaultSite = false,
     .queryClass = "TfrmLP_THQuery", .queryCaption = "礼品退货查询"},
    {.kind = Kind::Loss, .className = "TfrmLP_SY", .formName = "frmLP_SY", .caption = "礼品损益单",
     .dateLabel = "损益日期：", .headTable = "LP_SYMT", .lineTable = "LP_SYdT", .numberKey = "LSSTOR",
     .procedure = "p_LPsy_updatekc", .auditSign = 1, .site = false, .defaultSite = false,
     .queryClass = "TfrmLP_SYQuery", .queryCaption = "礼品损益查询"},
    {.kind = Kind::Out, .className = "TfrmLP_FF", .formName = "frmLP_FF", .caption = "礼品发放单",
     .dateLabel = "发放日期：", .headTable = "LP_FFMT", .lineTable = "LP_FFDT", .numberKey = "LFSTOR",
     .procedure = "p_lpff_updatekc", .auditSign = 1, .site = true, .defaultSite = true,
     .queryClass = "TfrmLP_FFQuery", .queryCaption = "礼品发放查询"},
    {.kind = Kind::Back, .className = "TfrmLP_HS", .formName = "frmLP_HS", .caption = "礼品回收单",
     .dateLabel = "回收日期：", .headTable = "LP_HSMT", .lineTable = "LP_HSDT", .numberKey = "LFSTOR",
     .procedure = "p_lphs_updatekc", .auditSign = 1, .site = true, .defaultSite = true,
     .queryClass = "TfrmLP_HSQuery", .queryCaption = "礼品回收查询"},
    {.kind = Kind::SiteLoss, .className = "TfrmLP_ZGSY", .formName = "frmLP_ZGSY", .caption = "门店礼品损益单",
     .dateLabel = "损益日期：", .headTable = "LP_zgsymt", .lineTable = "Lp_zgsydt", .numberKey = "LsSTOR",
     .procedure = "p_lpZGSY_updatekc", .auditSign = 1, .site = true, .defaultSite = false,
     .queryClass = "TfrmLP_ZGSYQuery", .queryCaption = "门店礼品损益查询"},
}};

bool whole(Fixed f) { return f.rounded(0) == f; }

// The label carries its own colon, and check() puts it in front of its message, so the default
// gives "收银台：不能为空!". cashDeskName is the form without the colon, used for column titles.
QString cashDeskLabel()
{
    const QString l = core::session().Switches.CashDeskLabel;
    return l.isEmpty() ? QStringLiteral("收银台：") : l;
}
QString cashDeskName()
{
    const QString n = core::session().Switches.CashDeskName;
    return n.isEmpty() ? QStringLiteral("收银台") : n;
}

// headOf reads these columns by position, so the order here is fixed: 0 to 11 for every kind, then
// 12 and 13 for the counter. A column put in before the counter pair shifts both, and headOf must
// be given the same site flag.
QStringList headRead(const KindInfo& k)
{
    QStringList r{"lsh", "orderdate", "remarks", "man", "man_na", "mandate", "isprint", "flag", "checkman",
                  "checkman_na", "checkdate", "HjSL"};
    if (k.site) r << "CounterNo" << "CounterName";
    return r;
}

GiftDoc headOf(const db::Rows& q, bool site)
{
    auto t = [&](int i) { return db::text(q.value(i)); };
    GiftDoc d{.lsh = t(0), .orderdate = db::toDate(q.value(1)), .remarks = t(2), .man = t(3), .manName = t(4),
              .mandate = db::toDateTime(q.value(5)), .isprint = q.value(6).toInt(), .flag = t(7), .checkman = t(8),
              .checkmanName = t(9), .checkdate = db::toDateTime(q.value(10)), .hjsl = Fixed::fromVariant(q.value(11))};
    if (site) {
        d.counterNo = t(12);
        d.counterName = t(13);
    }
    return d;
}

// Counts the same lines that the engine's isLine accepts, so the stored total agrees with the
// stored lines. Quantities 2 and 3 beside a row without goods give 5.
Fixed quantity(const QList<GoodsLine>& lines)
{
    Fixed n;
    for (const GoodsLine& l : lines)
        if (l.hasGoods()) n += l.num;
    return n;
}

Engine<GiftDoc> makeEngine(const KindInfo& k)
{
    // Each pair is a table column and the name of the parameter bound to it. The second name must
    // also occur in headParams, or in lineParams for the line columns, so a rename has to be made
    // in both places.
    QList<Column> head = columns({{"orderdate", "od"}, {"remarks", "rem"}, {"HjSL", "hjsl"}});
    if (k.site) head << columns({{"CounterNo", "site"}, {"CounterName", "sitena"}});
    head << madeColumns({"mark"}) << once("HjJE", "0");
    const bool site = k.site;
    return Engine<GiftDoc>(DocType<GiftDoc>{
        .caption = k.caption,
        .headTable = k.headTable,
        .lineTable = k.lineTable,
        .numberKey = k.numberKey,
        .head = head,
        .lines = columns({{"lp_no", "lp"}, {"lp_name", "name"}, {"dj", "dj"}, {"jf", "jf"}, {"num", "num"},
                          {"remark", "remark"}}),
        .headRead = headRead(k),
        // A document the gift stock cannot bear is refused whole.
        .stock = {.procedure = k.procedure,
                  .storeColumn = k.site ? "CounterNo" : "",
                  .auditSign = k.auditSign,
                  .shortOnAudit = "该单据审核失败",
                  .shortOnUnAudit = "该单据反审核失败"},
        .auditRedates = false,
        .unAuditLogged = false,
        .madeHeader = true,
        .check = [kind = k.kind](const GiftDoc& d) { return check(kind, d); },
        .headParams = [](const GiftDoc& d) -> db::Params {
            // hjsl is added up from the lines here; the total held in the document is not used.
            // One list serves kinds with and without a counter, so site and sitena are supplied
            // even where the head has no column for them.
            return {{"lsh", d.lsh},
                    {"od", db::dateText(d.orderdate)},
                    {"rem", d.remarks.trimmed()},
                    {"hjsl", quantity(d.lines).toVariant()},
                    {"site", d.counterNo.trimmed()},
                    {"sitena", d.counterName.trimmed()},
                    {"man", d.man.trimmed()},
                    {"manna", d.manName.trimmed()}};
        },
        .lineParams = [](const QString& lsh, const GoodsLine& l) -> db::Params {
            return {{"lsh", lsh},
                    {"lp", l.matno.trimmed()},
                    {"name", l.matname.trimmed()},
                    {"dj", l.price.toVariant()},
                    {"jf", l.jf.toVariant()},
                    {"num", l.num.toVariant()},
                    {"remark", l.remark.trimmed()}};
        },
        .isLine = [](const GoodsLine& l) { return l.hasGoods(); },
        .readHead = [site](const db::Rows& q) { return headOf(q, site); },
        .lineOf = [](const QSqlRecord& r) {
            // Lines are read by column name, so their order in the select is free, unlike that of
            // the head.
            GoodsLine l{.ord = r.value("ord").toLongLong(), .matno = db::text(r.value("lp_no")),
                        .matname = db::text(r.value("lp_name")), .price = Fixed::fromVariant(r.value("dj")),
                        .num = Fixed::fromVariant(r.value("num")), .remark = db::text(r.value("remark"))};
            l.jf = Fixed::fromVariant(r.value("jf"));
            return l;
        },
    });
}

// The engines are built together on the first call and live until the program ends, so the
// returned reference stays valid. Their order follows kKinds, which the index relies on.
const Engine<GiftDoc>& engine(Kind k)
{
    static const std::array<Engine<GiftDoc>, 6> engines{makeEngine(kKinds[0]), makeEngine(kKinds[1]),
                                                        makeEngine(kKinds[2]), makeEngine(kKinds[3]),
                                                        makeEngine(kKinds[4]), makeEngine(kKinds[5])};
    return engines[size_t(k)];
}

} // namespace

const KindInfo& info(Kind k) { return kKinds[size_t(k)]; }

QList<Kind> allKinds() { return {Kind::In, Kind::Return, Kind::Loss, Kind::Out, Kind::Back, Kind::SiteLoss}; }

// Turns a typed code into a document line with quantity 1 and the price and points from lp_info.
// The code in the line is the table's own spelling, not the typed one. No result means that no
// gift has the code.
std::optional<GoodsLine> giftLine(const QString& lpNo)
{
    const QList<QSqlRecord> r =
        db::records("select lp_no, lp_name, dj, JF from lp_info where lp_no = :c", {{"c", lpNo.trimmed()}});
    if (r.isEmpty()) return std::nullopt;
    GoodsLine l{.matno = db::text(r[0].value(0)), .matname = db::text(r[0].value(1)),
                .price = Fixed::fromVariant(r[0].value(2)), .num = Fixed(1)};
    l.jf = Fixed::fromVariant(r[0].value(3));
    return l;
}

QString siteName(const QString& code) { return code.trimmed().isEmpty() ? QString() : picklist::siteName(code); }

// Proposes the counter of the current user when exactly one is assigned. Two rows are enough to
// tell one from several, hence the limit; none or several give an empty code, and so does the
// Admin user.
QString defaultSite()
{
    const QString me = core::session().CurrUser.Emp_Code.trimmed();
    if (me.compare(QLatin1String("Admin"), Qt::CaseInsensitive) == 0) return {};
    const QList<QSqlRecord> rows =
        db::records("select counterno from oper_counter where Emp_Code = :e limit 2", {{"e", me}});
    return rows.size() == 1 ? db::text(rows.first().value(0)).trimmed() : QString();
}

// Stops at the first problem, head fields before lines and lines from the top; no result means
// that the document passes. Both the engine and the edit window call it, so a rule added here
// holds in both.
std::optional<Problem> check(Kind k, const GiftDoc& d)
{
    // The name is tested rather than the code, so a code for which no name was found is refused as
    // well.
    if (info(k).site && d.counterName.trimmed().isEmpty())
        return Problem{.message = cashDeskLabel() + QStringLiteral("不能为空!"), .field = "CounterNo"};
    if (!d.orderdate.isValid()) return Problem{.message = QStringLiteral("日期不能为空!"), .field = "orderdate"};
    QSet<QString> seen;
    for (int i = 0; i < d.lines.size(); ++i) {
        const GoodsLine& l = d.lines[i];
        // Rows without a code are passed over but still counted: a problem in the second row says
        // "第2行" while row is 1, since the message counts from one and the field from zero.
        if (!l.hasCode()) continue;
        const QString at = QStringLiteral("第%1行").arg(i + 1);
        // A typed code that names no gift is shown, not dropped without a word.
        if (!l.hasGoods()) return Problem{.message = at + QStringLiteral("该编码不存在,请输入正确的数据"), .field = "Matno", .row = i};
        // Codes are compared trimmed and caseless, so "a01" and "A01 " are the same gift. The
        // later row is the one reported.
        const QString key = l.matno.trimmed().toCaseFolded();
        if (seen.contains(key))
            return Problem{.message = at + QStringLiteral("该礼品已存在,请输入下一条数据"), .field = "Matno", .row = i};
        seen.insert(key);
        // Refuses 2.5 but lets 3, 0 and -3 through, because rounding leaves these unchanged.
        if (!whole(l.num)) return Problem{.message = at + QStringLiteral("数量必须是整数!"), .field = "num", .row = i};
    }
    return std::nullopt;
}

// d is passed on by reference, and the edit window copies it back after a successful save, so what
// the engine writes into it reaches the form.
Result save(Kind k, GiftDoc& d) { return engine(k).save(d, info(k).caption); }
Result audit(Kind k, const QString& lsh) { return engine(k).audit(lsh, sessionAuditor()); }
Result unAudit(Kind k, const QString& lsh) { return engine(k).unAudit(lsh, info(k).caption); }
Result remove(Kind k, const QString& lsh) { return engine(k).remove(lsh, info(k).caption); }
std::optional<GiftDoc> load(Kind k, const QString& lsh) { return engine(k).load(lsh); }

// The form head has no counter fields of its own, so code and name travel in its codes map. hjsl
// is not carried over, because a save adds it up again from the lines.
FormDoc formOf(const GiftDoc& d)
{
    FormDoc f;
    f.head.lsh = d.lsh;
    f.head.orderdate = d.orderdate;
    f.head.remarks = d.remarks;
    f.head.man = d.man;
    f.head.manName = d.manName;
    f.head.mandate = d.mandate;
    f.head.isprint = d.isprint;
    f.head.flag = d.flag;
    f.head.checkman = d.checkman;
    f.head.checkmanName = d.checkmanName;
    f.head.checkdate = d.checkdate;
    // These keys must match the CodeField in descriptor, its begin step and the lookups in docOf.
    f.head.codes = {{"CounterNo", d.counterNo}, {"CounterName", d.counterName}};
    f.lines = d.lines;
    f.removedOrds = d.removedOrds;
    return f;
}

// The reverse of formOf. A field added to GiftDoc has to be added to both functions, or its value
// is lost between loading and saving.
GiftDoc docOf(const FormDoc& f)
{
    return GiftDoc{.lsh = f.head.lsh, .orderdate = f.head.orderdate, .remarks = f.head.remarks,
                   .counterNo = f.head.code("CounterNo"), .counterName = f.head.code("CounterName"),
                   .man = f.head.man, .manName = f.head.manName, .mandate = f.head.mandate,
                   .isprint = f.head.isprint, .flag = f.head.flag, .checkman = f.head.checkman,
                   .checkmanName = f.head.checkmanName, .checkdate = f.head.checkdate, .lines = f.lines,
                   .removedOrds = f.removedOrds};
}

// Labels and the points column are taken from the session when this runs, so a later change of the
// switches needs a new descriptor. The operations capture kind by value because they outlive the
// call.
GoodsDocDesc descriptor(Kind kind)
{
    const KindInfo& k = info(kind);
    QList<CodeField> codes;
    QList<PrintCell> cells{{.row = 3, .col = 4, .text = "单据号："}, {.row = 3, .col = 5, .column = "lsh"},
                           {.row = 3, .col = 7, .text = "操作员："}, {.row = 3, .col = 8, .column = "manName"},
                           {.row = 4, .col = 4, .text = "日  期："}, {.row = 4, .col = 5, .column = "orderdate"},
                           {.row = 4, .col = 7, .text = "摘  要："}, {.row = 4, .col = 8, .column = "remarks"}};
    if (k.site) {
        codes << CodeField{.column = "CounterNo", .nameColumn = "CounterName", .label = cashDeskLabel(),
                           .objectName = "EdtDept_no", .nameObjectName = "EdtDept_name", .nameOf = siteName,
                           .choose = [](QWidget* parent) -> std::optional<QString> {
                               // queryDescriptor offers the same choice of sites for its search
                               // box, so the two filters should change together.
                               const auto p = core::pick(core::SitePick{.kinds = "123"}, parent);
                               if (!p) return std::nullopt;
                               return p->code;
                           }};
        cells << PrintCell{.row = 4, .col = 2, .text = "专 柜："} << PrintCell{.row = 4, .col = 3, .column = "CounterName"};
    }
    return GoodsDocDesc{
        .caption = k.caption,
        .formName = k.formName,
        .headTable = k.headTable,
        .lineTable = k.lineTable,
        .dateLabel = k.dateLabel,
        .dateMissing = "日期不能为空!",
        .codeFields = codes,
        .columns = giftColumns(core::session().Switches.LpJfVisible),
        .discounts = false,
        .queryWindow = k.queryClass,
        .print = {.workbook = "LP_print.xlsx",
                  .sheet = "礼品出库",
                  .cells = cells,
                  .columns = {{"Matno", "礼品编码"}, {"Matname", "礼品名称"}, {"price", "单价"}, {"jf", "积分"},
                              {"num", "数量"}, {"almoney", "合计"}, {"remark", "备注"}}},
        .ops = {.load = [kind](const QString& lsh) -> std::optional<FormDoc> {
                    const std::optional<GiftDoc> d = load(kind, lsh);
                    if (!d) return std::nullopt;
                    return formOf(*d);
                },
                .check = [kind](const FormDoc& f) { return check(kind, docOf(f)); },
                .save = [kind](FormDoc& f) {
                    // The save works on a copy, and f is replaced just on success, so a refused
                    // save leaves the user's input as it was.
                    GiftDoc d = docOf(f);
                    const Result r = save(kind, d);
                    if (r.ok()) f = formOf(d);
                    return r;
                },
                .audit = [kind](const QString& lsh) { return audit(kind, lsh); },
                .unAudit = [kind](const QString& lsh) { return unAudit(kind, lsh); },
                .remove = [kind](const QString& lsh) { return remove(kind, lsh); },
                .enterCode = [](const FormDoc&, const QString& code) { return giftLine(code); },
                .begin = !k.site ? std::function<void(FormDoc&)>()
                                 : [def = k.defaultSite](FormDoc& f) {
                                       // Both entries are set even when no counter is proposed: an
                                       // empty code gives an empty name, and check() then refuses
                                       // the document until a counter is chosen.
                                       const QString site = def ? defaultSite() : QString();
                                       f.head.codes["CounterNo"] = site;
                                       f.head.codes["CounterName"] = siteName(site);
                                   }},
        .lineKind = LineKind::Gift,
        .gaiDanEdits = true,
        .refusedCode = [](const QString&) { return QStringLiteral("该编码不存在,请输入正确的数据"); },
        .printOnClick = true,
        .makerScoped = false,
    };
}

QueryDesc queryDescriptor(Kind kind)
{
    using query::Kind;
    // Within this function Kind means the kind of a search criterion, while the parameter kind
    // keeps the document kind.
    const KindInfo& k = info(kind);
    // The field names must match the columns of the select text further down. flag arrives there
    // already turned into a tick for '1' and an empty text for anything else.
    QList<GridColumn> columns{
        {.field = "flag", .title = "审核", .width = 40},
        {.field = "lsh", .title = "流水号", .width = 110, .footer = GridColumn::FixedText, .footerText = "记录数:"},
        {.field = "orderdate", .title = "日期", .kind = GridColumn::Date, .width = 80}};
    if (k.site)
        columns << GridColumn{.field = "counterno", .title = cashDeskName(), .width = 70, .footer = GridColumn::Count}
                << GridColumn{.field = "countername", .title = cashDeskName() + "名称", .width = 110};
    columns << GridColumn{.field = "hjsl", .title = "合计数量", .kind = GridColumn::Number, .format = "#.##",
                          .width = 70, .footer = GridColumn::Sum}
            << GridColumn{.field = "remarks", .title = "备注", .width = 120}
            << GridColumn{.field = "man_na", .title = "制单人", .width = 70}
            << GridColumn{.field = "checkman_na", .title = "审核人", .width = 70}
            << GridColumn{.field = "mandate", .title = "录入时间", .kind = GridColumn::Date, .width = 80}
            << GridColumn{.field = "checkdate", .title = "审核时间", .kind = GridColumn::Date, .width = 80};
    // The gift queries open without a date: every document of the kind is found.
    QList<query::Criterion> criteria = query::documentHeadCriteria(QStringLiteral(" 日   期："), -1);
    if (k.site)
        criteria << query::Criterion{.kind = Kind::Code, .label = cashDeskLabel(), .box = "EdtDept_no",
                                     .box2 = "EdtDept_name", .column = "a.counterno", .name = siteName,
                                     .pick = [](QWidget* p) { return core::pick(core::SitePick{.kinds = "123"}, p); }};
    // Unlike the counter, this criterion works on a column of the line table, so a document is
    // found by a gift in its lines.
    criteria << query::Criterion{.kind = Kind::LineText, .label = QStringLiteral("礼品编码："), .box = "Edtlp_no",
                                 .column = "lp_no", .enterSearches = true};
    // The object name is the class name without its leading T: "TfrmLP_RKQuery" gives
    // "frmLP_RKQuery". rightsId is the form name of the edit window, not of this one. The counter
    // columns enter the select for site kinds alone, in step with the grid columns added above.
    return QueryDesc{
        .caption = k.queryCaption,
        .objectName = QString(k.queryClass).mid(1),
        .columns = columns,
        .exportTextColumns = 4,
        .gridName = "DBGridEh1",
        .criteria = criteria,
        .rightsId = k.formName,
        .exportNeedsPrintRight = false,
        .headTable = k.headTable,
        .lineTable = k.lineTable,
        .select = QStringLiteral("lsh,orderdate,") + (k.site ? "counterno,countername," : "")
            + "hjsl,man_na,checkman_na,mandate,checkdate,remarks,case flag when '1' then '√' else '' end as flag",
        .lineColumns = giftLineColumns(QStringLiteral("合计金额"), QStringLiteral("合计积分"), true,
                                       core::session().Switches.LpJfVisible),
        .lineComputed = kGiftLineAmounts,
        .documentClass = k.className,
        .makerScoped = false,
    };
}

}
