/*
 * Builds the descriptions of three warehouse statistics as plain data: which filters the form
 * offers, which grid columns exist and when they show, which check boxes group the rows, and which
 * document tables supply them. No query runs here; each builder fills a Report and returns it by
 * value for the statistics frame to use. The small helpers above the builders produce filters and
 * grouping options that would otherwise be repeated. The pieces are tied together by strings: a
 * column names the check box it depends on, and an SQL column carries the prefix a for the
 * document head or b for its lines.
 */
#include "warehouse/WarehouseStats.h"
#include "core/Session.h"
#include "warehouse/Choosers.h"
#include <QLineEdit>

namespace warehouse::stats {

using namespace ::stats;
using query::Kind;

namespace {

// A warehouse filter with two edit boxes, one for the code and one for the name. Only one database
// column is passed on, and the callers give the code column: the receiving side of a transfer uses
// Edt_storeRno and Edt_storeRname, but filters on a.storeRno.
query::Criterion storeBox(const QString& label, const QString& box, const QString& name, const QString& column)
{
    return {.kind = Kind::Store, .label = label, .box = box, .box2 = name, .column = column};
}

// Colour filter on the document line. The user mode is read when the criterion is built, so a
// Report kept while the session's mode changes keeps the old visibility; build the report again to
// pick up the new one.
query::Criterion colour(const QString& box)
{
    query::Criterion c = text(QStringLiteral("颜    色："), box, "b.ColorID");
    // Hidden rather than left out, so the criteria list has the same length and order for every
    // user. The flag is the purchase discount right, the same name that the requisition report's
    // colour column needs.
    c.hidden = !core::session().UserMode.CgDiscount;
    return c;
}

// A check box that adds one column to the grouping and also orders by it. For example, the
// requisition's ckb4 passes a.Dept_Name and 2, which gives columns {a.Dept_Name}, orderBy
// a.Dept_Name and orderRank 2, with initial true and cleared 1 from the defaults. The box name
// must equal the one given to the grid column it belongs to, as in the Dept_Name column. The rank
// is independent of the position in the options list.
Option groupBox(const QString& box, const QString& caption, const QString& column, int rank, bool initial = true,
                int cleared = 1)
{
    return {.box = box, .caption = caption, .initial = initial, .cleared = cleared, .columns = {column},
            .orderBy = column, .orderRank = rank};
}

// 生 管 号: typed, or chosen; the chosen number's item number goes into 货号 too.
query::Criterion productionNumberBox()
{
    query::Criterion c = text(QStringLiteral("生 管 号： "), "Edtsgh", "a.sgh", false, 1);
    // The lambda captures nothing and gets the form on each call, so it stays valid after this
    // function has returned and the Report has been copied.
    c.pick = [](QWidget* form) {
        const std::optional<core::Picked> p = warehouse::choosers::productionNumber(form);
        // A cancelled choice yields an empty optional and leaves the item number as it was. The
        // box is looked up by object name, so EdtHH must stay the same as in itemNumberBox(); a
        // form without that box simply skips this step. A successful choice overwrites whatever
        // was typed there.
        if (p)
            if (auto* hh = form->findChild<QLineEdit*>("EdtHH")) hh->setText(p->name);
        // Returned in either case, so the caller still receives the chosen production number, or
        // learns that nothing was chosen.
        return p;
    };
    return c;
}

query::Criterion itemNumberBox()
{
    query::Criterion c = text(QStringLiteral("货    号： "), "EdtHH", "a.hh", false, 1);
    // The chooser is assigned directly, since here no second box has to be filled from the result.
    c.pick = warehouse::choosers::itemNumber;
    return c;
}

// Line columns that identify one summary row in the requisition and stocktake reports. Price and
// discount belong to the key, so goods booked at 10 and again at 12 give two rows instead of one
// with a mixed price. The list is built during static initialisation, so those two builders must
// not be called from another file's static initialiser.
const QStringList kGoodsKeys{"b.MatNo", "b.MatName", "b.gg", "b.ColorID", "b.ZUnit", "b.Unit", "b.hsl", "b.price",
                             "b.discount"};

}

// Transfers between two warehouses, read from one pair of head and line tables. Both warehouses
// are filtered by code but grouped by name, so different codes with the same name fall into one
// group. The date grouping starts switched off although its rank 0 comes before both warehouses.
Report transferReport()
{
    Report r{
        .className = "TfrmMat_YkQ",
        .caption = QStringLiteral("商品调拨统计"),
        .objectName = "frmMat_YkQ",
        .criteria = {dates(QStringLiteral("调拨日期："), "DTP_orderDate", "DTP_orderDate2", "a.orderdate"),
                     text(QStringLiteral("流 水 号："), "Edt_lsh", "a.lsh", true),
                     text(QStringLiteral("商品编号："), "Edt_Matno", "b.Matno"),
                     storeBox(QStringLiteral("仓库入库："), "Edt_storeRno", "Edt_storeRname", "a.storeRno"),
                     storeBox(QStringLiteral("仓库出库："), "Edt_storeno", "Edt_storename", "a.storeno"),
                     text(QStringLiteral("品    名："), "Edt_MatName", "b.MatName"),
                     text(QStringLiteral("规    格："), "Edt_gg", "b.gg"),
                     text(QStringLiteral("单    位："), "Edt_ZUnit", "b.zUnit")},
        .columns = {col("Lsh", QStringLiteral("流水号"), 100, Show::Detail),
                    col("StoreRName", QStringLiteral("仓库入库"), 78, Show::Always, "ckb2"),
                    col("StoreName", QStringLiteral("仓库出库"), 74, Show::Always, "ckb4"),
                    dateColumn("OrderDate", QStringLiteral("调拨日期"), "ckb1"),
                    col("MatNo", QStringLiteral("商品编号"), 72), col("MatName", QStringLiteral("品名"), 85),
                    col("GG", QStringLiteral("规格"), 53, Show::Always, {}, Need::GgVisible),
                    col("ColorID", QStringLiteral("颜色"), 49, Show::Never), col("ZUnit", QStringLiteral("单位"), 65),
                    col("Unit", QStringLiteral("采购单位"), 41, Show::Always, {}, Need::CgUnit),
                    num("hsl", QStringLiteral("换算率"), 57, false, Need::CgUnit), priceColumn(Show::Detail),
                    {.grid = {.field = "DisCount", .title = QStringLiteral("折扣"), .kind = GridColumn::Number,
                              .format = "0.##", .width = 60, .footer = GridColumn::FixedText,
                              .footerText = QStringLiteral("合计:")},
                     .need = Need::YkDiscount},
                    num("num", QStringLiteral("数量"), 65), num("Hsnum", QStringLiteral("换算数"), 67, true, Need::CgUnit),
                    money("zkMoney", QStringLiteral("折扣金额"), 67, Need::YkDiscount),
                    money("alMoney", QStringLiteral("实收金额"), 65),
                    col("Remarks", QStringLiteral("备注"), 171, Show::Detail)},
        .options = {groupBox("ckb2", QStringLiteral("显示入库"), "a.StoreRName", 1),
                    groupBox("ckb1", QStringLiteral("显示日期"), "a.orderdate", 0, false, 0),
                    groupBox("ckb4", QStringLiteral("显示出库"), "a.StoreName", 2), detailOption()},
        .lines = {.sources = {{.head = "Mat_YKmt", .lines = "Mat_YKdt"}},
                  .detail = {"a.lsh", "a.StoreName", "a.StoreRName", "b.Matno", "b.MatName", "b.gg", "b.ColorID",
                             "b.Unit", "b.ZUnit", "b.hsl", "b.price", "b.discount", "a.orderdate", "a.remarks"},
                  .keys = {"b.Matno", "b.MatName", "b.gg", "b.ColorID", "b.Unit", "b.ZUnit", "b.hsl", "b.price",
                           "b.discount"},
                  .measures = lineMeasures(),
                  .order = {"b.Matno", "b.ColorID"}},
        .documentClass = "TfrmMat_YK",
    };
    // Appended after construction, so these filters follow the eight listed above.
    r.criteria += auditCriteria();
    return r;
}

// Issues and returns of material in one report, with the tables chosen by a radio button. That is
// why the sources sit in the kinds and not in the lines part, and why the document class is given
// per kind.
Report requisitionReport()
{
    // Kept as named lists because the net kind reuses the issue source. It states the return
    // tables again with negate set, leaving the plain return kind positive: 10 issued and 3
    // returned count as 10 and -3, so 7 net.
    const QList<Source> ll{{.head = "Mat_LLmt", .lines = "Mat_LLdt"}};
    const QList<Source> tl{{.head = "Mat_TLmt", .lines = "Mat_TLdt"}};
    // The net kind draws on two document types, so it names no document class, and it hides the
    // serial number and date in detail. Grouping by department, warehouse and recipient uses the
    // names from the head, while their filters use the codes.
    Report r{
        .className = "TfrmMat_TLQ",
        .caption = QStringLiteral("商品领、退料统计"),
        .objectName = "frmMat_TLQ",
        .criteria = {text(QStringLiteral("流 水 号： "), "Edt_lsh", "a.lsh"),
                     dates(QStringLiteral("领料日期："), "DTPorderdate", "DTPorderDate2", "a.orderdate"),
                     {.kind = Kind::Dept, .label = QStringLiteral("部    门："), .box = "Edt_Deptno",
                      .box2 = "Edt_Deptname", .column = "a.Dept_no"},
                     storeBox(QStringLiteral("仓    库："), "Edt_storeno", "Edt_storename", "a.StoreNo"),
                     {.kind = Kind::Employee, .label = QStringLiteral("领 料 人："), .box = "Edt_LLno",
                      .box2 = "Edt_LLname", .column = "a.LLno"},
                     goods("Edt_MatNo", "Edt_MatName", "b.Matno"), text(QStringLiteral("规    格： "), "Edt_GG", "b.gg"),
                     colour("Edt_ColorID"),
                     dates(QStringLiteral("制单日期："), "DTPmandate", "DTPmandate2", "a.mandate"),
                     {.kind = Kind::Operator, .label = QStringLiteral("录 入 人："), .box = "Edt_man",
                      .box2 = "Edt_manName", .column = "a.man"},
                     {.kind = Kind::Operator, .label = QStringLiteral("审 核 人："), .box = "Edt_checkMan",
                      .box2 = "Edt_checkManName", .column = "a.checkman", .page = 1},
                     dates(QStringLiteral("审核时间："), "DTPcheckDate", "DTPcheckDate2", "a.checkdate", 1),
                     productionNumberBox(), itemNumberBox()},
        .columns = {col("lsh", QStringLiteral("流水号"), 100, Show::Detail),
                    dateColumn("orderdate", QStringLiteral("日期"), "ckb1"),
                    col("StoreName", QStringLiteral("仓库名称"), 70, Show::Always, "ckb2"),
                    col("Dept_Name", QStringLiteral("部门名称"), 70, Show::Always, "ckb4"),
                    col("LLName", QStringLiteral("领料人"), 60, Show::Always, "ckb5"),
                    col("MatNo", QStringLiteral("商品编码"), 65), col("MatName", QStringLiteral("品名"), 76),
                    col("gg", QStringLiteral("规格"), 53),
                    col("ColorID", QStringLiteral("颜色"), 50, Show::Always, {}, Need::CgDiscount),
                    col("ZUnit", QStringLiteral("单位"), 60),
                    col("Unit", QStringLiteral("采购单位"), 41, Show::Always, {}, Need::CgUnit),
                    num("hsl", QStringLiteral("换算率"), 53, false, Need::CgUnit), priceColumn(),
                    num("DisCount", QStringLiteral("折扣"), 60, false, Need::CgDiscount, "0.##"),
                    num("num", QStringLiteral("数量"), 60), num("Hsnum", QStringLiteral("换算数"), 60, true, Need::CgUnit),
                    money("zkMoney", QStringLiteral("折扣金额"), 70, Need::CgDiscount),
                    money("alMoney", QStringLiteral("实收金额"), 70),
                    col("remark", QStringLiteral("备注"), 120, Show::Detail), col("Sgh", QStringLiteral("生管号"), 80, Show::Never),
                    col("HH", QStringLiteral("项目"), 80, Show::Detail)},
        .options = {groupBox("ckb1", QStringLiteral("显示日期"), "a.orderdate", 0),
                    groupBox("ckb2", QStringLiteral("显示仓库"), "a.StoreName", 1),
                    groupBox("ckb4", QStringLiteral("显示部门"), "a.Dept_Name", 2),
                    groupBox("ckb5", QStringLiteral("显示领料人"), "a.LLName", 3), detailOption()},
        .kinds = {{.box = "RadioButton1", .caption = QStringLiteral("领料"), .sources = ll, .documentClass = "TfrmMat_LL"},
                  {.box = "RadioButton2", .caption = QStringLiteral("退料"), .sources = tl, .documentClass = "TfrmMat_TL"},
                  {.box = "RadioButton4", .caption = QStringLiteral("退领"),
                   .sources = {ll.first(), {.head = "Mat_TLmt", .lines = "Mat_TLdt", .negate = true}},
                   .detailHidden = {"lsh", "orderdate"}}},
        .lines = {.detail = {"a.lsh", "a.orderdate", "a.StoreName", "a.Dept_Name", "a.LLName", "a.sgh", "a.hh", "b.MatNo",
                             "b.MatName", "b.gg", "b.ColorID", "b.ZUnit", "b.Unit", "b.hsl", "b.price", "b.discount",
                             "b.remark"},
                  .keys = kGoodsKeys,
                  .measures = lineMeasures(),
                  .order = {"b.MatNo"}},
    };
    // Unlike the other two reports, auditCriteria() is not added here: the list above already has
    // its own filters for entry date, operator, checker and check time.
    return r;
}

// Stocktakes from one pair of tables. In detail the mark is turned into text by the SQL: '0'
// becomes 部门盘点, and any other value, null included, becomes 全部盘点. The alias mark feeds the Mark
// column, so the two must stay in step.
Report stocktakeReport()
{
    // The order of the options matters here: the warehouse box must remain at index 1, because its
    // columns are replaced by position after construction. Its rank 0 puts the warehouse ahead of
    // the date, which has rank 1 although it is listed first.
    Report r{
        .className = "TfrmMat_PDQ",
        .caption = QStringLiteral("商品盘点统计"),
        .objectName = "frmMat_PDQ",
        .criteria = {dates(QStringLiteral("盘点日期："), "DTP_orderDate", "DTP_orderDate2", "a.orderdate"),
                     text(QStringLiteral("流 水 号："), "Edt_lsh", "a.lsh"),
                     storeBox(QStringLiteral("仓    库："), "Edt_StoreNo", "Edt_StoreName", "a.StoreNo"),
                     goods("Edt_Matno", "Edt_MatName", "b.Matno", true), colour("Edt_ColorID"),
                     text(QStringLiteral("规    格："), "Edt_gg", "b.gg"),
                     text(QStringLiteral("单    位："), "Edt_ZUnit", "b.ZUnit"),
                     text(QStringLiteral("采购单位："), "Edt_Unit", "b.Unit")},
        .columns = {col("lsh", QStringLiteral("流水号"), 100, Show::Detail),
                    dateColumn("orderdate", QStringLiteral("入库日期"), "ckb1"),
                    col("StoreName", QStringLiteral("仓库名称"), 70, Show::Always, "ckb2"),
                    col("Mark", QStringLiteral("类  型"), 70, Show::Detail), col("MatNo", QStringLiteral("商品编码"), 65),
                    col("MatName", QStringLiteral("品名"), 76),
                    col("gg", QStringLiteral("规格"), 53, Show::Always, {}, Need::GgVisible),
                    col("ColorID", QStringLiteral("颜色"), 50, Show::Never),
                    {.grid = {.field = "ZUnit", .title = QStringLiteral("单位"), .width = 72,
                              .footer = GridColumn::FixedText, .footerText = QStringLiteral("记录数：")}},
                    col("Unit", QStringLiteral("采购单位"), 41, Show::Always, {}, Need::CgUnit),
                    num("hsl", QStringLiteral("换算率"), 61, false, Need::CgUnit), priceColumn(),
                    num("DisCount", QStringLiteral("折扣"), 60, false, Need::CgDiscount, "0.##"),
                    num("num", QStringLiteral("数量"), 51), num("Hsnum", QStringLiteral("换算数"), 59, true, Need::CgUnit),
                    money("zkMoney", QStringLiteral("折扣金额"), 77, Need::CgDiscount),
                    money("alMoney", QStringLiteral("实收金额"), 65), col("remark", QStringLiteral("备注"), 171, Show::Detail)},
        .options = {groupBox("ckb1", QStringLiteral("显示日期"), "a.orderdate", 1, false, -1),
                    groupBox("ckb2", QStringLiteral("显示仓库"), "a.StoreNo", 0), detailOption()},
        .lines = {.sources = {{.head = "Mat_PDmt", .lines = "Mat_PDdt"}},
                  .detail = {"a.lsh", "a.orderdate",
                             "case a.mark when '0' then '部门盘点' else '全部盘点' end as mark", "a.StoreNo",
                             "a.StoreName", "b.MatNo", "b.MatName", "b.gg", "b.ColorID", "b.ZUnit", "b.hsl", "b.Unit",
                             "b.price", "b.discount", "b.remark"},
                  .keys = kGoodsKeys,
                  .measures = lineMeasures(),
                  .order = {"b.MatNo"}},
        .documentClass = "TfrmMat_PD",
    };
    // The warehouse is grouped by code and name, ordered by code.
    r.options[1].columns = {"a.StoreNo", "a.StoreName"};
    // Added at the end, after the eight filters of this report.
    r.criteria += auditCriteria();
    return r;
}

}
