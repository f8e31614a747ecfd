#include "purchasing/PurchaseStats.h"
#include "core/Session.h"

namespace purchasing::stats {

using namespace ::stats;
using query::Kind;

namespace {

const GridColumn::Footer kFixed = GridColumn::FixedText;

Column countText(const QString& field, const QString& title, int width, Need need = Need::None)
{
    Column c = col(field, title, width, Show::Always, {}, need);
    c.grid.footer = kFixed;
    c.grid.footerText = QStringLiteral("记录数：");
    return c;
}

bool colourHidden() { return !core::session().UserMode.CgDiscount; }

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
    QList<query::Criterion> out{goods("Edt_Matno", "Edt_MatName", "b.Matno"),
                                text(QStringLiteral("规    格："), "Edt_gg", "b.gg"),
                                text(QStringLiteral("单    位："), "Edt_ZUnit", "b.ZUnit"),
                                text(QStringLiteral("采购单位："), "Edt_Unit", "b.Unit")};
    query::Criterion c = text(QStringLiteral("颜    色："), "Edt_ColorID", "b.ColorID");
    c.hidden = !colour || colourHidden();
    out << c;
    return out;
}

Option showDetail(const QString& box = "ckb3")
{
    return {.box = box, .caption = QStringLiteral("显示明细"), .cleared = 0, .detail = true};
}

Option showDate(const QString& box = "ckb1", bool initial = false, int cleared = -1, int rank = 0)
{
    return {.box = box, .caption = QStringLiteral("显示日期"), .initial = initial, .cleared = cleared,
            .columns = {"a.orderdate"}, .orderBy = "a.orderdate", .orderRank = rank};
}

}

Report orderReport()
{
    Report r{
        .className = "TfrmMat_CGQ",
        .caption = QStringLiteral("商品采购订单统计"),
        .objectName = "frmMat_CGQ",
        .criteria = {dates(QStringLiteral("下单日期："), "DTP_orderDate", "DTP_orderDate2", "a.orderdate"),
                     dates(QStringLiteral("交货日期："), "DTP_ghDate", "DTP_ghDate2", "a.ghdate"),
                     text(QStringLiteral("流 水 号："), "Edt_lsh", "a.lsh", true),
                     text(QStringLiteral("项    目："), "Edt_hh", "a.hh", true), supplier(), store()},
        .columns = {col("lsh", QStringLiteral("流水号"), 100, Show::Detail),
                    {.grid = {.field = "orderdate", .title = QStringLiteral("下单日期"), .kind = GridColumn::Date, .width = 75},
                     .option = "ckb1"},
                    {.grid = {.field = "ghDate", .title = QStringLiteral("交货日期"), .kind = GridColumn::Date, .width = 76},
                     .show = Show::Detail},
                    col("Sup_No", QStringLiteral("供应商编码"), 82, Show::Always, "ckb2"),
                    col("Sup_Name", QStringLiteral("供应商名称"), 84, Show::Always, "ckb2"),
                    col("StoreName", QStringLiteral("仓库名称"), 70, Show::Detail),
                    col("MatNo", QStringLiteral("商品编码"), 65), col("MatName", QStringLiteral("品名"), 76),
                    col("gg", QStringLiteral("规格"), 53), col("ColorID", QStringLiteral("颜色"), 50, Show::Always, {}, Need::CgDiscount),
                    countText("ZUnit", QStringLiteral("单位"), 72), col("Unit", QStringLiteral("采购单位"), 41, Show::Always, {}, Need::CgUnit),
                    num("hsl", QStringLiteral("换算率"), 61, false, Need::CgUnit),
                    {.grid = {.field = "Price", .title = QStringLiteral("单价"), .kind = GridColumn::Number, .format = "0.####", .width = 45},
                     .show = Show::Detail},
                    num("DisCount", QStringLiteral("折扣"), 60, false, Need::CgDiscount, "0.##"),
                    num("num", QStringLiteral("数量"), 51), money("zkMoney", QStringLiteral("折扣金额"), 77, Need::CgDiscount),
                    money("alMoney", QStringLiteral("实收金额"), 72), col("remarks", QStringLiteral("备注"), 146, Show::Detail)},
        .options = {showDate(),
                    {.box = "ckb2", .caption = QStringLiteral("显示供应商"), .initial = true, .cleared = 1,
                     .columns = {"a.Sup_No", "a.Sup_Name"}, .orderBy = "a.Sup_Name"},
                    showDetail()},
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
    r.criteria += goodsCriteria(true);
    r.criteria += auditCriteria();
    return r;
}

}
