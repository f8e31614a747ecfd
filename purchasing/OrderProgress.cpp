#include "purchasing/OrderProgress.h"
#include "core/Pickers.h"
#include "core/Session.h"
#include "core/WindowRegistry.h"
#include "families/chooser/Pick.h"
#include "families/chooser/TreeChooser.h"
#include <memory>

namespace purchasing::progress {

db::Stmt statement(const SqlFragment& where, bool openOnly)
{
    // The pairs of order and goods that meet the criteria; received quantities count for an
    // order through the receipt's order number, whatever the receipt's own date or warehouse.
    const QString sql =
        "WITH sel AS (SELECT DISTINCT a.lsh, a.Matno FROM Mat_CGdt a JOIN Mat_CGmt b ON a.lsh = b.lsh "
        "WHERE b.flag = '1'" + where.andClause() + "), "
        "prog AS (SELECT a.lsh, a.Matno AS matno, SUM(a.num * a.hsl) AS cgnum, 0 AS rknum "
        "FROM Mat_CGdt a JOIN Mat_CGmt b ON a.lsh = b.lsh JOIN sel e ON e.lsh = a.lsh AND e.Matno = a.Matno "
        "WHERE b.flag = '1' GROUP BY a.lsh, a.Matno "
        "UNION ALL SELECT b.yslsh, a.Matno, 0, SUM(a.hsnum) "
        "FROM Mat_RKdt a JOIN Mat_RKmt b ON a.lsh = b.lsh JOIN sel e ON e.lsh = b.yslsh AND e.Matno = a.Matno "
        "WHERE b.flag = '1' GROUP BY b.yslsh, a.Matno) "
        "SELECT a.lsh AS Lsh, b.orderdate AS OrderDate, b.ghdate AS ghDate, b.sup_name AS Sup_name, b.storename, "
        "b.sgh AS Sgh, b.hh AS HH, a.matno AS MatNo, c.MatName, c.ColorID, c.GG, c.unit AS ZUnit, "
        "SUM(a.cgnum) AS num, SUM(a.rknum) AS RKnum, SUM(a.cgnum) - SUM(a.rknum) AS WRnum "
        "FROM prog a JOIN Mat_CGmt b ON a.lsh = b.lsh JOIN basemats c ON c.matno = a.matno "
        "GROUP BY a.lsh, b.orderdate, b.ghdate, b.sup_name, b.storename, b.sgh, b.hh, a.matno, c.MatName, c.ColorID, "
        "c.GG, c.unit" +
        QString(openOnly ? " HAVING SUM(a.cgnum) - SUM(a.rknum) > 0" : "") + " ORDER BY a.lsh, a.matno";
    return {.sql = sql, .params = where.params};
}

SqlFragment categoryIs(const QString& code)
{
    if (code.trimmed().isEmpty()) return {};
    const QString n = SqlFragment::unique("cg_lb");
    return SqlFragment("EXISTS (SELECT 1 FROM BaseMats c WHERE a.matno = c.matno AND c.XiaoLb = :" + n + ")",
                       {{n, code.trimmed()}});
}

QString categoryName(const QString& code)
{
    return db::text(db::scalar("SELECT codename FROM baseMats_lb WHERE codeno = :c", {{"c", code.trimmed()}}));
}

QueryDesc descriptor()
{
    using C = GridColumn;
    using query::Kind;
    const bool colour = core::session().UserMode.CgDiscount;
    const QString qty = QStringLiteral("0.####");
    auto hidden = [](const QString& f, const QString& t) { return C{.field = f, .title = t, .visible = false}; };
    return {
        .caption = QStringLiteral("采购订单进度查询"),
        .objectName = "frmMat_CgjdQ",
        .columns = {{.field = "Lsh", .title = QStringLiteral("订单号"), .width = 94},
                    {.field = "Sup_name", .title = QStringLiteral("供应商"), .width = 79},
                    {.field = "OrderDate", .title = QStringLiteral("订货日期"), .kind = C::Date, .width = 70},
                    {.field = "ghDate", .title = QStringLiteral("交货日期"), .kind = C::Date, .width = 72},
                    {.field = "Sgh", .title = QStringLiteral("生管号"), .width = 77, .visible = false},
                    {.field = "HH", .title = QStringLiteral("项目"), .width = 68},
                    {.field = "MatNo", .title = QStringLiteral("商品编号"), .width = 67, .footer = C::FixedText,
                     .footerText = QStringLiteral("记录数:")},
                    {.field = "MatName", .title = QStringLiteral("品名"), .width = 88, .footer = C::Count},
                    {.field = "GG", .title = QStringLiteral("规格"), .width = 68},
                    {.field = "ColorID", .title = QStringLiteral("颜色"), .width = 43, .visible = colour},
                    {.field = "ZUnit", .title = QStringLiteral("单位"), .width = 34},
                    hidden("Unit", QStringLiteral("采购单位")), hidden("hsl", QStringLiteral("换算率")),
                    hidden("Price", QStringLiteral("单价")), hidden("DisCount", QStringLiteral("折扣")),
                    {.field = "num", .title = QStringLiteral("数量"), .kind = C::Number, .format = qty, .width = 43,
                     .footer = C::Sum},
                    hidden("Hsnum", QStringLiteral("换算数")), hidden("Dhnum", QStringLiteral("到货数")),
                    {.field = "RKnum", .title = QStringLiteral("入库数"), .kind = C::Number, .format = qty, .width = 44,
                     .footer = C::Sum},
                    {.field = "WRnum", .title = QStringLiteral("未入库数"), .kind = C::Number, .format = qty, .width = 40,
                     .footer = C::Sum},
                    hidden("BhGlv", QStringLiteral("不合格率%")), hidden("alMoney", QStringLiteral("金额"))},
        .exportTextColumns = 1,
        // In the order their conditions are joined.
        .criteria = {{.kind = Kind::Text, .label = QStringLiteral("流 水 号："), .box = "Edt_lsh", .column = "a.lsh"},
                     {.kind = Kind::Dates, .label = QStringLiteral("制单日期："), .box = "DTPmandate", .box2 = "DTPmandate2",
                      .column = "b.mandate"},
                     {.kind = Kind::Dates, .label = QStringLiteral("审核时间："), .box = "DTPcheckDate",
                      .box2 = "DTPcheckDate2", .column = "b.checkdate", .page = 1},
                     {.kind = Kind::Dates, .label = QStringLiteral("订货日期："), .box = "DTPorderdate",
                      .box2 = "DTPorderDate2", .column = "b.orderdate", .daysBack = 7},
                     {.kind = Kind::Operator, .label = QStringLiteral("录 入 人："), .box = "Edtman", .box2 = "Edtman_name",
                      .column = "b.man"},
                     {.kind = Kind::Operator, .label = QStringLiteral("审 核 人："), .box = "Edtcheckman",
                      .box2 = "Edtcheckman_name", .column = "b.checkman", .page = 1},
                     {.kind = Kind::Dates, .label = QStringLiteral("交货日期："), .box = "DtpGHDate", .box2 = "DtpGHDate2",
                      .column = "b.ghdate"},
                     {.kind = Kind::Supplier, .label = QStringLiteral("供 应 商："), .box = "Edt_Supno",
                      .box2 = "Edt_Supname", .column = "b.Sup_no"},
                     {.kind = Kind::Store, .label = QStringLiteral("仓    库："), .box = "Edt_storeno",
                      .box2 = "Edt_storename", .column = "b.storeno"},
                     {.kind = Kind::Code, .label = QStringLiteral("商品编号："), .box = "EdtMatno", .column = "a.Matno",
                      .enterSearches = true, .name = [](const QString&) { return QString(); },
                      .pick = [](QWidget* p) { return core::pick(core::GoodsPick{}, p); }},
                     {.kind = Kind::Text, .label = QStringLiteral("商品名称："), .box = "EdtMatName", .column = "a.Matname",
                      .enterSearches = true},
                     {.kind = Kind::Text, .label = QStringLiteral("规    格："), .box = "EdtGG", .column = "a.GG",
                      .enterSearches = true},
                     {.kind = Kind::Text, .label = QStringLiteral("颜    色："), .box = "Edtcolorid", .column = "a.Colorid",
                      .hidden = !colour, .enterSearches = true},
                     {.kind = Kind::Code, .label = QStringLiteral("商品类别："), .box = "Edtmat_lb", .box2 = "Edtmat_lbname",
                      .name = categoryName,
                      .pick = [](QWidget* p) -> std::optional<core::Picked> {
                          std::unique_ptr<QWidget> w(core::createWindow("TfrmbaseMatsLbQ", p));
                          auto* c = qobject_cast<TTreeChooser*>(w.get());
                          if (!c) return std::nullopt;
                          c->TreeDepth = 3;
                          return pickers::run(*c);
                      }}},
        .rightsId = "frmMat_Cg",
        // A statistics window: its export needs no right.
        .exportNeedsPrintRight = false,
    };
}

}
