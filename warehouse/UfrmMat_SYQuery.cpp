/*
 * Sets up the profit-and-loss document search as data for the shared query form. The same
 * descriptor supplies the tables, the select list, the grid columns and the criteria, and these
 * refer to each other by field name. Beyond the usual document fields it carries sgh and hh, which
 * appear as columns and as criteria.
 */
#include "warehouse/UfrmMat_SYQuery.h"
#include "core/Session.h"
#include "core/WindowRegistry.h"

QR_REGISTER_WINDOW(TfrmMat_SYQuery, Mdi);

// Needs no window: the constructor evaluates it while preparing the base class, so it may read the
// session but no member.
QueryDesc TfrmMat_SYQuery::descriptor()
{
    using query::Kind;
    const core::Session& s = core::session();
    // The sgh field is hidden both as a column and as a criterion, yet stays in the select list;
    // hh is its visible counterpart. Both criteria sit on page 1, while the warehouse criterion
    // names no page. With signed quantities, a document with a gain of 5 and a loss of 3 adds up
    // to 2.
    return {
        .caption = QStringLiteral("商品损益单查询"),
        .objectName = "frmMat_SYQuery",
        // Gains and losses offset each other in the sums: the quantities are signed.
        .columns = documentLeadColumns()
            + QList<GridColumn>{{.field = "YSLSH", .title = QStringLiteral("订单号"), .visible = false},
                                {.field = "Sup_Name", .title = QStringLiteral("供应商"), .visible = false},
                                {.field = "StoreName", .title = QStringLiteral("仓库"), .width = 80},
                                {.field = "Remarks", .title = QStringLiteral("摘要"), .width = 120}}
            + documentTotalColumns()
            + QList<GridColumn>{{.field = "Sgh", .title = QStringLiteral("生管号"), .visible = false},
                                {.field = "HH", .title = QStringLiteral("项目"), .width = 80}},
        .exportTextColumns = 3,
        .criteriaWidth = 300,
        .gridName = "DBGridEh1",
        .criteria = query::documentHeadCriteria(QStringLiteral("报损日期："))
            + QList<query::Criterion>{{.kind = Kind::Store, .label = QStringLiteral("仓    库："), .box = "Edt_storeno",
                                       .box2 = "Edt_storename", .column = "a.storeno"},
                                      {.kind = Kind::Text, .label = QStringLiteral("生 管 号："), .box = "Edtsgh",
                                       .column = "a.sgh", .page = 1, .hidden = true},
                                      {.kind = Kind::Text, .label = QStringLiteral("项    目："), .box = "EdtHH",
                                       .column = "a.hh", .page = 1}}
            + query::documentGoodsCriteria(),
        .rightsId = "frmMat_SY",
        .headTable = "Mat_SYmt",
        .lineTable = "Mat_SYdt",
        .select = "lsh,orderdate,ghdate,sup_name,storename,man_na,checkman_na,mandate,checkdate,remarks,hjsl,hjje,"
                  "hjlsje,case flag when '1' then '√' else '' end as flag,sgh,hh,yslsh",
        .lineColumns = goodsLineColumns(s.UserMode.UseCgUnit, s.UserMode.CgDiscount, s.Switches.GgVisible),
        .documentClass = "TfrmMat_SY",
    };
}

TfrmMat_SYQuery::TfrmMat_SYQuery(QWidget* parent) : TQueryForm(descriptor(), parent) {}
