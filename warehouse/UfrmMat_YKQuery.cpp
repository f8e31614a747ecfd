/*
 * Sets up the transfer search as data for the shared query form. It differs from the one-warehouse
 * searches in having two warehouses, storeno for the out side and storeRno for the in side, each
 * with its own criterion and name column.
 */
#include "warehouse/UfrmMat_YKQuery.h"
#include "core/Session.h"
#include "core/WindowRegistry.h"

QR_REGISTER_WINDOW(TfrmMat_YKQuery, Mdi);

QueryDesc TfrmMat_YKQuery::descriptor()
{
    using query::Kind;
    // The discount setting for the lines is YkDiscount from the switches, as in the transfer
    // window, and not the CgDiscount of the user mode that the other searches here use.
    const TMainSwitches& sw = core::session().Switches;
    // The out warehouse comes first among the criteria but second among the columns; the field
    // names, not the positions, tie each to its side. The order number is selected although its
    // column starts hidden.
    return {
        .caption = QStringLiteral("商品调拨查询"),
        .objectName = "frmMat_YKQuery",
        .columns = documentLeadColumns()
            + QList<GridColumn>{{.field = "YSlsh", .title = QStringLiteral("订单号"), .visible = false},
                                {.field = "StoreRName", .title = QStringLiteral("仓库入库"), .width = 80},
                                {.field = "StoreName", .title = QStringLiteral("仓库出库"), .width = 80}}
            + documentTotalColumns()
            + QList<GridColumn>{{.field = "Remarks", .title = QStringLiteral("摘要"), .width = 120}},
        .exportTextColumns = 3,
        .criteriaWidth = 300,
        .gridName = "DBGridEh1",
        .criteria = query::documentHeadCriteria(QStringLiteral("调拨日期："))
            + QList<query::Criterion>{{.kind = Kind::Store, .label = QStringLiteral("仓库出库："), .box = "Edt_storeno",
                                       .box2 = "Edt_storename", .column = "a.storeno"},
                                      {.kind = Kind::Store, .label = QStringLiteral("仓库入库："), .box = "Edt_storeRno",
                                       .box2 = "Edt_storeRname", .column = "a.storeRno"}}
            + query::documentGoodsCriteria(),
        .rightsId = "frmMat_YK",
        .headTable = "Mat_YKmt",
        .lineTable = "Mat_YKdt",
        .select = "lsh,orderdate,ghdate,storeRname,storename,man_na,checkman_na,mandate,checkdate,remarks,hjsl,hjje,"
                  "hjlsje,yslsh,case flag when '1' then '√' else '' end as flag",
        .lineColumns = goodsLineColumns(core::session().UserMode.UseCgUnit, sw.YkDiscount, sw.GgVisible),
        .documentClass = "TfrmMat_YK",
    };
}

TfrmMat_YKQuery::TfrmMat_YKQuery(QWidget* parent) : TQueryForm(descriptor(), parent) {}
