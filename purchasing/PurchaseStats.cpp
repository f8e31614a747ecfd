/*
 * Describes the purchasing statistics as data for the stats family: orders, receipts with returns
 * and losses, receipts alone, requests, and payments to suppliers. The first four each set out
 * criteria, columns, option boxes and the tables and fields to read, then append shared blocks of
 * criteria or columns; the payment report fills in a ledger template instead. Columns and options
 * are tied together by box names such as ckb1, and fields by the aliases a for the header and b
 * for the lines. These ties are plain strings, so a mistyped one is not caught when compiling.
 */
#include "purchasing/PurchaseStats.h"
#include "core/Pickers.h"
#include "core/Session.h"
#include "families/stats/LedgerReport.h"

namespace purchasing::stats {

using namespace ::stats;
using query::Kind;

namespace {

const GridColumn::Footer kFixed = GridColumn::FixedText;

// A text column whose footer is a fixed label instead of a total. The line reports put it on their
// unit column, just where the text columns give way to the figures.
Column countText(const QString& field, const QString& title, int width, Need need = Need::None)
{
    Column c = col(field, title, width, Show::Always, {}, need);
    c.grid.footer = kFixed;
    c.grid.footerText = QStringLiteral("记录数：");
    return c;
}

// Read each time a report is built, so a report already made keeps the state it was made with.
bool colourHidden() { return !core::session().UserMode.CgDiscount; }

// A typed box whose double-click opens the item-number chooser over the numbers in use.
query::Criterion itemNumber(const QString& label, const QString& box, const QString& column)
{
    query::Criterion c = text(label, box, column, true);
    // Captures nothing, so the criterion can be copied and kept after this function returns.
    c.pick = [](QWidget* p) { return core::pick(core::ItemNumberPick{}, p); };
    return c;
}

// A named function because two reports share it: the receipt report uses it as the pick itself,
// the request report wraps it to take another part of the result.
std::optional<core::Picked> productionNumber(QWidget* p) { return core::pick(core::ProductionNumberPick{}, p); }

// The box names are parameters because the payment report calls its boxes differently. The column
// stays a.Sup_no, so each table this is used on must carry the alias a and have that field.
query::Criterion supplier(const QString& box = "Edt_Supno", const QString& name = "Edt_SupName")
{
    return {.kind = Kind::Supplier, .label = QStringLiteral("供 应 商："), .box = box, .box2 = name, .column = "a.Sup_no"};
}

query::Criterion store()
{
    return {.kind = Kind::Store, .label = QStringLiteral("仓    库："), .box = "Edt_StoreNo", .box2 = "Edt_StoreName",
            .column = "a.StoreNo"};
}

// 商品, 规格, 单位, 采购单位 and the colour that only shows with discounts.
QList<query::Criterion> goodsCriteria(bool colour)
{
    // These filter on the lines (alias b), while the supplier and warehouse criteria filter on the
    // header (alias a).
    QList<query::Criterion> out{goods("Edt_Matno", "Edt_MatName", "b.Matno"),
                                text(QStringLiteral("规    格："), "Edt_gg", "b.gg"),
                                text(QStringLiteral("单    位："), "Edt_ZUnit", "b.ZUnit"),
                                text(QStringLiteral("采购单位："), "Edt_Unit", "b.Unit")};
    query::Criterion c = text(QStringLiteral("颜    色："), "Edt_ColorID", "b.ColorID");
    // Hidden when the report does not want the colour, or when discounts are off. With colour true
    // and CgDiscount on it shows; with either missing it stays in the list unseen.
    c.hidden = !colour || colourHidden();
    out << c;
    return out;
}

// The box name has to be the one the report's order date column was given, ckb1 in the reports
// that call this. The option starts unticked unless the caller says otherwise.
Option showDate(const QString& box = "ckb1", bool initial = false, int cleared = -1, int rank = 0)
{
    return {.box = box, .caption = QStringLiteral("显示日期"), .initial = initial, .cleared = cleared,
            .columns = {"a.orderdate"}, .orderBy = "a.orderdate", .orderRank = rank};
}

}

// Purchase orders by goods, with date and supplier as optional columns and a detail view of the
// lines.
Report orderReport()
{
    // The price is not among the keys, so lines of the same goods at different prices fall into
    // one row when grouped: 5 at 10 and 3 at 12 show a quantity of 8. That is why the price column
    // belongs to the detail view only. The remark is the header's (a.remarks), where the other
    // line reports read the line's b.remark.
    Report r{
        .className = "TfrmMat_CGQ",
        .caption = QStringLiteral("商品采购订单统计"),
        .objectName = "frmMat_CGQ",
        .criteria = {dates(QStringLiteral("下单日期："), "DTP_orderDate", "DTP_orderDate2", "a.orderdate"),
                     dates(QStringLiteral("交货日期："), "DTP_ghDate", "DTP_ghDate2", "a.ghdate"),
                     text(QStringLiteral("流 水 号："), "Edt_lsh", "a.lsh", true),
                     text(QStringLiteral("项    目："), "Edt_hh", "a.hh", true), supplier(), store()},
        .columns = {col("lsh", QStringLiteral("流水号"), 100, Show::Detail),
                    dateColumn("orderdate", QStringLiteral("下单日期"), "ckb1"),
                    dateColumn("ghDate", QStringLiteral("交货日期"), {}, Show::Detail),
                    col("Sup_No", QStringLiteral("供应商编码"), 82, Show::Always, "ckb2"),
                    col("Sup_Name", QStringLiteral("供应商名称"), 84, Show::Always, "ckb2"),
                    col("StoreName", QStringLiteral("仓库名称"), 70, Show::Detail),
                    col("MatNo", QStringLiteral("商品编码"), 65), col("MatName", QStringLiteral("品名"), 76),
                    col("gg", QStringLiteral("规格"), 53), col("ColorID", QStringLiteral("颜色"), 50, Show::Always, {}, Need::CgDiscount),
                    countText("ZUnit", QStringLiteral("单位"), 72), col("Unit", QStringLiteral("采购单位"), 41, Show::Always, {}, Need::CgUnit),
                    num("hsl", QStringLiteral("换算率"), 61, false, Need::CgUnit),
                    priceColumn(Show::Detail),
                    num("DisCount", QStringLiteral("折扣"), 60, false, Need::CgDiscount, "0.##"),
                    num("num", QStringLiteral("数量"), 51), money("zkMoney", QStringLiteral("折扣金额"), 77, Need::CgDiscount),
                    money("alMoney", QStringLiteral("实收金额"), 72), col("remarks", QStringLiteral("备注"), 146, Show::Detail)},
        .options = {showDate(),
                    {.box = "ckb2", .caption = QStringLiteral("显示供应商"), .initial = true, .cleared = 1,
                     .columns = {"a.Sup_No", "a.Sup_Name"}, .orderBy = "a.Sup_Name"},
                    detailOption()},
        .optionsCaption = QStringLiteral("状态"),
        .lines = {.sources = {{.head = "Mat_CGmt", .lines = "Mat_CGdt"}},
                  .detail = {"a.lsh", "a.orderdate", "a.ghdate", "a.Sup_No", "a.Sup_Name", "a.sgh", "a.hh", "a.StoreName",
                             "b.MatNo", "b.MatName", "b.gg", "b.ColorID", "b.hsl", "b.Unit", "b.ZUnit", "b.price",
                             "b.discount", "a.remarks"},
                  .keys = {"b.MatNo", "b.MatName", "b.gg", "b.ColorID", "b.hsl", "b.Unit", "b.ZUnit"},
                  .measures = {{"b.num", "num"}, {"b.zkMoney", "zkMoney"}, {"b.alMoney", "alMoney"}},
                  .order = {"b.MatNo"}},
        .documentClass = "TfrmMat_Cg",
    };
    // Appended after the report is built, so these follow the order's own criteria in the list,
    // and the audit criteria follow them.
    r.criteria += goodsCriteria(true);
    r.criteria += auditCriteria();
    return r;
}

namespace {

// The goods columns of the receipt-side statistics, 商品编码 .. 实收金额.
QList<Column> goodsColumns(Need spec)
{
    // Shared by the two receipt-side reports. The caller decides through spec what the
    // specification column depends on: the combined report asks for nothing, the receipt report
    // for GgVisible. Unlike the order's columns these include the base quantity, Hsnum.
    return {col("MatNo", QStringLiteral("商品编码"), 65), col("MatName", QStringLiteral("品名"), 76),
            col("gg", QStringLiteral("规格"), 53, Show::Always, {}, spec),
            col("ColorID", QStringLiteral("颜色"), 50, Show::Always, {}, Need::CgDiscount),
            countText("ZUnit", QStringLiteral("单位"), 72), col("Unit", QStringLiteral("采购单位"), 41, Show::Always, {}, Need::CgUnit),
            num("hsl", QStringLiteral("换算率"), 53, false, Need::CgUnit), priceColumn(),
            num("DisCount", QStringLiteral("折扣"), 60, false, Need::CgDiscount, "0.##"), num("num", QStringLiteral("数量"), 51),
            num("Hsnum", QStringLiteral("换算数"), 52, true, Need::CgUnit),
            money("zkMoney", QStringLiteral("折扣金额"), 77, Need::CgDiscount), money("alMoney", QStringLiteral("实收金额"), 65)};
}

// Price and discount are keys here, unlike in the order report, so lines at different prices stay
// apart: 5 at 10 and 3 at 12 remain two rows. This is what allows the price to show outside the
// detail view.
const QStringList kPricedKeys{"b.MatNo", "b.MatName", "b.gg", "b.ColorID", "b.hsl", "b.Unit", "b.ZUnit", "b.price",
                              "b.discount"};

}

// One window over several documents: the radio button chosen decides which tables are read, so the
// sources stand in the kinds and not in lines.
Report rtsReport()
{
    // rk serves both the receipt kind and the combined one. The combined kind writes out its
    // return source again because there it carries negate, which th does not.
    const Source rk{.head = "Mat_RKmt", .lines = "Mat_RKdt"}, th{.head = "Mat_THmt", .lines = "Mat_THdt"};
    // Each kind hides the header columns that do not suit it: returns lose the order number,
    // losses the supplier as well. In the last kind returns count against receipts, so 10 received
    // and 3 returned come to 7; its detail view hides number and date, and it names no document
    // class.
    Report r{
        .className = "TfrmMat_RTSQ",
        .caption = QStringLiteral("商品入退损统计"),
        .objectName = "frmMat_RTSQ",
        .criteria = {dates(QStringLiteral("日    期："), "DTP_orderDate", "DTP_orderDate2", "a.orderdate"), supplier(),
                     store(), text(QStringLiteral("采 购 号："), "Edt_Yslsh", "a.Yslsh", true),
                     text(QStringLiteral("项    目："), "Edt_hh", "a.hh", true),
                     itemNumber(QStringLiteral("流 水 号："), "Edt_lsh", "a.lsh")},
        .columns = {col("lsh", QStringLiteral("流水号"), 100, Show::Detail), dateColumn("orderdate", QStringLiteral("日期"), "ckb1"),
                    col("StoreNo", QStringLiteral("仓库编号"), 67, Show::Always, "ckb2"),
                    col("StoreName", QStringLiteral("仓库名称"), 70, Show::Always, "ckb2"),
                    col("Sup_No", QStringLiteral("供应商编码"), 82, Show::Detail),
                    col("Sup_Name", QStringLiteral("供应商名称"), 84, Show::Detail),
                    col("Yslsh", QStringLiteral("采购流水号"), 82, Show::Detail)},
        .options = {showDate(), {.box = "ckb2", .caption = QStringLiteral("显示仓库"), .initial = true, .cleared = 1,
                                 .columns = {"a.StoreNo", "a.StoreName"}, .orderBy = "a.StoreNo", .orderRank = 1},
                    detailOption()},
        .kinds = {{.box = "RadioButton1", .caption = QStringLiteral("入库"), .sources = {rk}, .documentClass = "TfrmMat_RK"},
                  {.box = "RadioButton2", .caption = QStringLiteral("退货"), .sources = {th}, .hidden = {"Yslsh"},
                   .documentClass = "TfrmMat_TH"},
                  {.box = "RadioButton3", .caption = QStringLiteral("损益"),
                   .sources = {{.head = "Mat_SYmt", .lines = "Mat_SYdt"}}, .hidden = {"Sup_No", "Sup_Name", "Yslsh"},
                   .documentClass = "TfrmMat_SY"},
                  {.box = "RadioButton4", .caption = QStringLiteral("入退"),
                   .sources = {rk, {.head = "Mat_THmt", .lines = "Mat_THdt", .negate = true}}, .hidden = {"Yslsh"},
                   .detailHidden = {"lsh", "orderdate"}}},
        .lines = {.detail = {"a.lsh", "a.orderdate", "a.Sup_No", "a.Sup_Name", "a.Yslsh", "a.sgh", "a.hh", "a.StoreNo",
                             "a.StoreName", "b.MatNo", "b.MatName", "b.gg", "b.ColorID", "b.ZUnit", "b.Unit", "b.hsl",
                             "b.price", "b.discount", "b.remark"},
                  .keys = kPricedKeys,
                  .measures = lineMeasures(),
                  .order = {"b.MatNo"}},
    };
    // Added between the header columns and the remark, so the goods stand in the middle of the
    // grid.
    r.columns += goodsColumns(Need::None);
    // Has to run after goodsColumns has been appended, since the colour column comes from there.
    // It overrides the discount setting for this report, in step with goodsCriteria(false), which
    // hides the colour box.
    for (Column& c : r.columns)
        if (c.grid.field == "ColorID") c.show = Show::Never;
    r.columns << col("remark", QStringLiteral("备注"), 171, Show::Detail);
    r.criteria += goodsCriteria(false);
    r.criteria += auditCriteria();
    return r;
}

// Receipts alone. The warehouse is part of the keys here, not an option as in the combined report,
// so the same goods received into two warehouses give two rows. The optional column is the
// supplier instead.
Report receiptReport()
{
    Report r{
        .className = "TfrmMat_RKQ",
        .caption = QStringLiteral("商品采购入库统计"),
        .objectName = "frmMat_RKQ",
        .criteria = {dates(QStringLiteral("入库日期："), "DTP_orderDate", "DTP_orderDate2", "a.orderdate"),
                     [] {
                         // The chosen row's item number goes into 货号.
                         query::Criterion c = text(QStringLiteral("生 管 号： "), "Edt_sgh", "a.sgh", true);
                         // The function itself is the pick, so the box receives the picked code;
                         // the request report's project box takes the name from the same chooser.
                         c.pick = productionNumber;
                         // Must match the box name of the 货号 criterion further down this list,
                         // which is where the picked name is put.
                         c.pickNameBox = "Edt_hh";
                         return c;
                     }(),
                     itemNumber(QStringLiteral("流 水 号："), "Edt_lsh", "a.lsh"),
                     itemNumber(QStringLiteral("采 购 号："), "Edt_Yslsh", "a.Yslsh"),
                     itemNumber(QStringLiteral("货    号："), "Edt_hh", "a.hh"), supplier(), store()},
        .columns = {col("lsh", QStringLiteral("流水号"), 100, Show::Detail), dateColumn("orderdate", QStringLiteral("入库日期"), "ckb1"),
                    col("StoreNo", QStringLiteral("仓库编号"), 67), col("StoreName", QStringLiteral("仓库名称"), 70),
                    dateColumn("ghDate", QStringLiteral("交货日期"), {}, Show::Never),
                    col("Sup_No", QStringLiteral("供应商编码"), 82, Show::Always, "ckb2"),
                    col("Sup_Name", QStringLiteral("供应商名称"), 84, Show::Always, "ckb2"),
                    col("Yslsh", QStringLiteral("采购流水号"), 82, Show::Detail)},
        .options = {showDate(), {.box = "ckb2", .caption = QStringLiteral("显示供应商"), .initial = true, .cleared = 1,
                                 .columns = {"a.Sup_No", "a.Sup_Name"}, .orderBy = "a.Sup_Name", .orderRank = 1},
                    detailOption()},
        .lines = {.sources = {{.head = "Mat_RKmt", .lines = "Mat_RKdt"}},
                  .detail = {"a.lsh", "a.orderdate", "a.ghdate", "a.Sup_No", "a.Sup_Name", "a.Yslsh", "a.sgh", "a.hh",
                             "a.StoreNo", "a.StoreName", "b.MatNo", "b.MatName", "b.gg", "b.ColorID", "b.hsl", "b.Unit",
                             "b.ZUnit", "b.price", "b.discount", "b.remark"},
                  .keys = QStringList{"a.StoreNo", "a.StoreName"} + kPricedKeys,
                  .measures = lineMeasures(),
                  .order = {"b.MatNo"}},
        .documentClass = "TfrmMat_RK",
    };
    // Here the specification column follows the GgVisible switch, which the combined report
    // ignores.
    r.columns += goodsColumns(Need::GgVisible);
    r.columns << col("remark", QStringLiteral("备注"), 171, Show::Detail);
    r.criteria += goodsCriteria(true);
    r.criteria += auditCriteria();
    return r;
}

// Requests by goods and department; the quantity is the only measure, as there are no price or
// amount columns.
Report requestReport()
{
    // Read-only (set by the window): the item number of a chosen production number.
    query::Criterion hh = text(QStringLiteral("项    目： "), "Edt_hh", "a.hh");
    // Turns the chooser's result round: a pick with code P1 and name H2 becomes code H2, so the
    // box gets the item number, not the production number.
    hh.pick = [](QWidget* p) -> std::optional<core::Picked> {
        std::optional<core::Picked> got = productionNumber(p);
        // A cancelled choice and a row without an item number are treated alike: nothing is
        // returned. The name is trimmed for this test only and passed on as it came.
        if (!got || got->name.trimmed().isEmpty()) return std::nullopt;
        return core::Picked{.code = got->name};
    };
    query::Criterion colour = text(QStringLiteral("颜    色： "), "Edt_Color", "b.ColorID");
    // Set before the report is built, because the criteria list takes a copy; a change to colour
    // or hh afterwards would not reach it.
    colour.hidden = colourHidden();
    // The boxes are the other way round from the reports above: ckb1 is the requester and ckb2 the
    // date, and the two columns name them accordingly. The department is a key, so the same goods
    // asked for by two departments give two rows, while the requester splits rows only through its
    // option.
    Report r{
        .className = "TfrmMat_sqQ",
        .caption = QStringLiteral("采购申请统计"),
        .objectName = "frmMat_sqQ",
        .criteria = {dates(QStringLiteral("申请日期："), "DTP_orderDate", "DTP_orderDate2", "a.orderdate"),
                     dates(QStringLiteral("领料日期："), "DTP_JHDate", "DTP_JHDate2", "a.JhDate"),
                     text(QStringLiteral("流 水 号： "), "Edt_lsh", "a.lsh", true), hh,
                     {.kind = Kind::Employee, .label = QStringLiteral("申 请 人："), .box = "Edt_SqNo",
                      .box2 = "Edt_SQName", .column = "a.SqNo"},
                     {.kind = Kind::Dept, .label = QStringLiteral("部    门："), .box = "Edt_Deptno",
                      .box2 = "Edt_Deptname", .column = "a.Dept_no"},
                     goods("Edt_MatNo", "Edt_MatName", "b.MatNo"), text(QStringLiteral("规    格： "), "Edt_gg", "b.gg"),
                     colour},
        .columns = {col("Lsh", QStringLiteral("流水号"), 100, Show::Detail),
                    dateColumn("orderdate", QStringLiteral("申请日期"), "ckb2"),
                    dateColumn("jhdate", QStringLiteral("领料日期"), {}, Show::Detail),
                    col("SQName", QStringLiteral("申请人"), 59, Show::Always, "ckb1"),
                    col("Dept_Name", QStringLiteral("部门名称"), 70), col("hh", QStringLiteral("项目"), 85, Show::Detail),
                    col("MatNo", QStringLiteral("编号"), 65), col("MatName", QStringLiteral("品名"), 50),
                    col("GG", QStringLiteral("规格"), 50),
                    col("ColorID", QStringLiteral("颜色"), 50, Show::Always, {}, Need::CgDiscount),
                    countText("Unit", QStringLiteral("单位"), 50), num("num", QStringLiteral("数量"), 60),
                    col("Sgh", QStringLiteral("生管号"), 90, Show::Detail), col("Remark", QStringLiteral("备注"), 90, Show::Detail)},
        .options = {{.box = "ckb1", .caption = QStringLiteral("显示申请人"), .initial = true, .cleared = 0,
                     .columns = {"a.SqName"}},
                    {.box = "ckb2", .caption = QStringLiteral("显示日期"), .cleared = 1, .columns = {"a.orderdate"}},
                    detailOption()},
        .lines = {.sources = {{.head = "Mat_Sqmt", .lines = "Mat_Sqdt"}},
                  .detail = {"a.lsh", "b.MatNo", "b.MatName", "a.Dept_Name", "a.SqName", "b.gg", "b.ColorID", "b.Unit",
                             "a.orderdate", "a.jhdate", "a.sgh", "a.hh", "b.remark"},
                  .keys = {"b.MatNo", "b.MatName", "a.Dept_Name", "b.gg", "b.ColorID", "b.Unit", "a.sgh", "a.hh"},
                  .measures = {{"b.num", "num"}},
                  .order = {"b.MatNo"}},
        .documentClass = "TfrmMat_SQ",
    };
    // Maker and auditor stand on the second page.
    r.criteria += {{.kind = Kind::Operator, .label = QStringLiteral("录 入 人："), .box = "Edt_man", .box2 = "Edt_manName",
                    .column = "a.man", .page = 1},
                   {.kind = Kind::Operator, .label = QStringLiteral("审 核 人："), .box = "Edt_checkMan",
                    .box2 = "Edt_checkManName", .column = "a.checkman", .page = 1},
                   dates(QStringLiteral("审核时间："), "DTPcheckDate", "DTPcheckDate2", "a.checkdate", 1),
                   dates(QStringLiteral("制单日期："), "DTPmandate", "DTPmandate2", "a.mandate", 1)};
    return r;
}

// Payments come from one ledger table, not from header and line tables, so this report has no
// sources, keys or measures of its own.
Report supplierPayReport()
{
    // The ledger table is a and the supplier master b, joined on the supplier code; the name is
    // read from the master and renamed sup_name. The case expressions turn stored codes into text,
    // so stype '1' reads 预付款, and a code not listed reads as empty. The first three stypeItems
    // follow the order of the codes '0' to '2', and the last is the blank choice.
    return ledgerReport({
        .className = "TfrmSup_inmoneyQ",
        .caption = QStringLiteral("供应商付款统计"),
        .objectName = "frmSup_inmoneyQ",
        .table = "sup_imoney",
        .party = "BaseSupplier b",
        .join = "a.sup_no = b.SupplierNo",
        .codeColumn = "a.sup_no",
        .nameColumn = "b.SupplierName",
        .nameAs = "sup_name",
        .stypeCase = "case a.stype when '0' then '付款' when '1' then '预付款' when '2' then '订金' else '' end",
        .markCase = "case a.mark when '0' then '付款单' when '1' then '物料入库单' when '2' then '物料退货单' "
                    "when '21' then '生产入库单' else '' end",
        .stypeItems = {QStringLiteral("付款"), QStringLiteral("预付款"), QStringLiteral("订金"), QString()},
        .markItems = {QStringLiteral("收款单"), QStringLiteral("入库单"), QStringLiteral("退货单")},
        .criteria = {supplier("EdtCust_no", "EdtCust_name")},
        .saleTitle = QStringLiteral("进货金额"),
        .paidTitle = QStringLiteral("付款金额"),
    });
}

}
