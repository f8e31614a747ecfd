/*
 * Describes the query windows of the four purchasing documents and the chooser of open orders, as
 * data for the criteria-query family. For a kind, the helpers give the criteria, the header
 * columns, the SELECT list and the line columns, and queryDescriptor puts them together. The
 * chooser reuses the order's pieces and adds its own statements. In the criteria's columns the
 * alias a is the document's header table. Session settings are read while a description is built,
 * so a later change shows only in a new one.
 */
#include "purchasing/PurchaseQueries.h"
#include "core/Session.h"
#include "purchasing/PurchaseLookups.h"

namespace purchasing {

namespace {

using query::Criterion;
using QK = query::Kind;
using C = GridColumn;

// Keeps the name flag through its alias, so a grid column bound to that field shows the tick.
// Anything but '1', NULL included, comes out empty.
const char* const kFlag = "case flag when '1' then '√' else '' end as flag";

// Serves as the general test for "request or order", not just for the date: the base quantity, the
// colour, the specification and the date formats below hang on it too.
bool hasDueDate(purchasing::Kind k) { return k == purchasing::Kind::Request || k == purchasing::Kind::Order; }

Criterion supplierCriterion()
{
    return {.kind = QK::Supplier, .label = QStringLiteral("供 应 商："), .box = "Edt_Supno", .box2 = "Edt_Supname",
            .column = "a.Sup_no"};
}

Criterion storeCriterion()
{
    return {.kind = QK::Store, .label = QStringLiteral("仓    库："), .box = "Edt_storeno", .box2 = "Edt_storename",
            .column = "a.storeno"};
}

// The column is passed in because the two headers name it differently: ghdate on the order, jhdate
// on the request.
Criterion dueCriterion(const char* column)
{
    return {.kind = QK::Dates, .label = QStringLiteral("交货日期："), .box = "DtpGHDate", .box2 = "DtpGHDate2",
            .column = column};
}

// The goods on the lines; the colour shows where discounts do (orders and requests).
QList<Criterion> goodsCriteria(bool colour)
{
    QList<Criterion> goods = query::documentGoodsCriteria();
    // Relies on the colour being the last criterion the family returns; one added after it would
    // be hidden in its place.
    goods.last().hidden = !colour;
    return goods;
}

// The lines' columns: the order and the request keep no base quantity, and their colour shows
// with the discounts; a request shows no prices.
QList<GridColumn> lineColumns(purchasing::Kind k, bool spec)
{
    const core::Session& s = core::session();
    const bool units = s.UserMode.UseCgUnit, discounts = s.UserMode.CgDiscount;
    QList<GridColumn> out;
    // Works on a copy of each column, so it can be altered freely. The field is compared in lower
    // case, whatever spelling the family gives it.
    for (GridColumn c : goodsLineColumns(units, discounts, spec)) {
        const QString f = c.field.toLower();
        // Dropped altogether, while the columns below are only made invisible and stay in the
        // list.
        if (hasDueDate(k) && f == "hsnum") continue;
        if (hasDueDate(k) && f == "colorid") c.visible = discounts;
        if (k == purchasing::Kind::Request && (f == "price" || f == "discount" || f == "zkmoney" || f == "almoney"))
            c.visible = false;
        out << c;
    }
    return out;
}

// 审核 .. 项目 of the header list; the order and the request show dates without their time.
QList<GridColumn> headColumns(purchasing::Kind k)
{
    QList<GridColumn> middle;
    switch (k) {
    case purchasing::Kind::Receipt:
    case purchasing::Kind::Return:
        // The return shares the receipt's columns and SELECT list, yslsh included; its order
        // number is just not visible.
        middle = {{.field = "YSLSH", .title = QStringLiteral("订单号"), .width = 110,
                   .visible = k == purchasing::Kind::Receipt},
                  {.field = "Sup_Name", .title = QStringLiteral("供应商"), .width = 90},
                  {.field = "StoreName", .title = QStringLiteral("仓库"), .width = 80}};
        break;
    case purchasing::Kind::Order:
        middle = {{.field = "ghDate", .title = QStringLiteral("交货日期"), .kind = C::Date, .width = 84},
                  {.field = "Sup_Name", .title = QStringLiteral("供应商"), .width = 90},
                  {.field = "StoreName", .title = QStringLiteral("仓库"), .width = 80}};
        break;
    case purchasing::Kind::Request:
        middle = {{.field = "jhDate", .title = QStringLiteral("交货日期"), .kind = C::Date, .width = 84},
                  {.field = "Dept_Name", .title = QStringLiteral("部门"), .width = 80},
                  {.field = "SqName", .title = QStringLiteral("申请人"), .width = 72}};
        break;
    }
    QList<GridColumn> totals = documentTotalColumns();
    for (GridColumn& c : totals) {
        const QString f = c.field.toLower();
        // The comma joins both assignments into the one statement under the if: kind and width
        // change together, to the same 84 as the due date column.
        if (hasDueDate(k) && (f == "mandate" || f == "checkdate")) c.kind = C::Date, c.width = 84;
        if (hasDueDate(k) && f == "hjlsje") c.footer = C::NoFooter;
        if (k == purchasing::Kind::Request && (f == "hjje" || f == "hjlsje")) c.visible = false;
    }
    return documentLeadColumns() + middle
        + QList<GridColumn>{{.field = "Remarks", .title = QStringLiteral("摘要"), .width = 120}} + totals
        + QList<GridColumn>{{.field = "Sgh", .title = QStringLiteral("生管号"), .visible = false},
                            {.field = "HH", .title = QStringLiteral("项目"), .width = 80}};
}

QList<Criterion> ownCriteria(purchasing::Kind k)
{
    switch (k) {
    case purchasing::Kind::Receipt:
    case purchasing::Kind::Return: return {supplierCriterion(), storeCriterion()};
    case purchasing::Kind::Order: return {dueCriterion("a.ghdate"), supplierCriterion(), storeCriterion()};
    case purchasing::Kind::Request:
        return {dueCriterion("a.jhdate"),
                {.kind = QK::Dept, .label = QStringLiteral("部    门："), .box = "Edt_Deptno", .box2 = "Edt_Deptname",
                 .column = "a.Dept_no"},
                {.kind = QK::Employee, .label = QStringLiteral("申 请 人："), .box = "Edt_sqno", .box2 = "Edt_sqname",
                 .column = "a.sqno"}};
    }
    return {};
}

// Must deliver the fields headColumns shows for the same kind; a column added there needs its
// field here as well. The order's list also feeds the open-order chooser.
QString selectOf(purchasing::Kind k)
{
    const QString totals = QStringLiteral("man_na,checkman_na,mandate,checkdate,remarks,hjsl,hjje,hjlsje,sgh,hh,")
        + kFlag;
    switch (k) {
    case purchasing::Kind::Receipt:
    case purchasing::Kind::Return: return "lsh,orderdate,yslsh,sup_name,storename," + totals;
    case purchasing::Kind::Order: return "lsh,orderdate,ghdate,sup_name,storename," + totals;
    case purchasing::Kind::Request: return "lsh,orderdate,jhdate,dept_name,sqname," + totals;
    }
    return {};
}

QList<Criterion> projectCriteria()
{
    // The production number is never shown; the project is typed.
    return {{.kind = QK::Text, .label = QStringLiteral("生 管 号："), .box = "Edtsgh", .column = "a.sgh", .page = 1,
             .hidden = true},
            {.kind = QK::Text, .label = QStringLiteral("项    目："), .box = "EdtHH", .column = "a.hh", .page = 1}};
}

} // namespace

QueryDesc queryDescriptor(purchasing::Kind k)
{
    // The three lists are indexed by int(k), so their order has to follow the values of Kind:
    // receipt, return, request, order. A kind inserted in the middle would shift the captions,
    // object names and date labels of those after it.
    static const QStringList captions{"采购入库单查询", "商品退货单查询", "采购申请单查询", "采购订单查询"};
    static const QStringList objects{"frmMat_RkQuery", "frmMat_THQuery", "frmMat_SQQuery", "frmMat_CgQuery"};
    static const QStringList dateLabels{"入库日期：", "退货日期：", "申请日期：", "采购日期："};
    const core::Session& s = core::session();
    const KindInfo& info = kindInfo(k);
    // The order and the request always show the specification.
    const bool spec = hasDueDate(k) || s.Switches.GgVisible;
    return {
        .caption = captions[int(k)],
        .objectName = objects[int(k)],
        .columns = headColumns(k),
        .exportTextColumns = 3,
        .criteriaWidth = 300,
        .gridName = "DBGridEh1",
        .criteria = query::documentHeadCriteria(dateLabels[int(k)]) + ownCriteria(k) + projectCriteria()
            + goodsCriteria(hasDueDate(k) && s.UserMode.CgDiscount),
        .rightsId = info.frmId,
        .headTable = info.headTable,
        .lineTable = info.lineTable,
        .select = selectOf(k),
        .lineColumns = lineColumns(k, spec),
        .documentClass = "T" + info.frmId,
    };
}

// Takes the order's header list, criteria and lines, but the rights of the receipt, and names no
// document class. The specification is passed as true, as queryDescriptor does for orders,
// whatever GgVisible says.
QueryDesc openOrderDescriptor()
{
    const core::Session& s = core::session();
    QList<Criterion> criteria = query::documentHeadCriteria(QStringLiteral("订货日期："));
    // Only audited orders are offered: the state boxes take no part.
    for (Criterion& c : criteria)
        if (c.kind == QK::States) c.hidden = true;
    QList<GridColumn> heads = headColumns(purchasing::Kind::Order);
    // This comparison is case-sensitive, unlike those in headColumns, so the names must be spelled
    // as that function spells them. The SELECT list still reads both fields.
    heads.removeIf([](const GridColumn& c) { return c.field == QLatin1String("Sgh") || c.field == QLatin1String("HH"); });
    return {
        .caption = QStringLiteral("采购订单列表"),
        .objectName = "frmMat_CgwrQ",
        .columns = heads,
        .exportTextColumns = 3,
        .criteriaWidth = 300,
        .gridName = "DBGridEh1",
        .criteria = criteria + QList<Criterion>{dueCriterion("a.ghdate"), supplierCriterion(), storeCriterion()}
            + goodsCriteria(s.UserMode.CgDiscount),
        .rightsId = kindInfo(purchasing::Kind::Receipt).frmId,
        .headTable = "Mat_CGmt",
        .lineTable = "Mat_CGdt",
        .select = selectOf(purchasing::Kind::Order),
        .lineColumns = lineColumns(purchasing::Kind::Order, true),
    };
}

db::Stmt openOrdersStatement(const SqlFragment& criteria)
{
    // The open-order condition is joined to whatever the user entered, so no choice of criteria
    // can bring in an order that fails it.
    return query::headsStatement("Mat_CGmt", selectOf(purchasing::Kind::Order), openOrderCondition() && criteria);
}

db::Stmt openOrderLinesStatement(const QString& orderLsh)
{
    // Compares with '2' to leave out the closed lines; in SQL a NULL flag fails this test too. An
    // order whose lines are all closed gives an empty result, not an error. The number is trimmed
    // and passed as a parameter.
    return {.sql = "select * from Mat_CGdt where lsh = :lsh and flag <> '2' order by ord",
            .params = {{"lsh", orderLsh.trimmed()}}};
}

}
