/*
 * Sets up the stocktake search as one block of data handed to the shared query form, which does
 * the work from there. The descriptor names the head and line tables, the selected fields, the
 * grid columns and the criteria, so a new column needs its field in the select list too.
 */
#include "warehouse/UfrmMat_PDQuery.h"
#include "core/Session.h"
#include "core/WindowRegistry.h"

QR_REGISTER_WINDOW(TfrmMat_PDQuery, Mdi);

// Static, because the constructor calls it to build the argument for its own base class, before
// the object exists.
QueryDesc TfrmMat_PDQuery::descriptor()
{
    using query::Kind;
    const core::Session& s = core::session();
    // The select turns the flag into a tick: '1' gives √, while '0' or null falls to the else
    // branch and gives an empty text.
    return {
        .caption = QStringLiteral("商品盘点单查询"),
        .objectName = "frmMat_PDQuery",
        .columns = documentLeadColumns()
            + QList<GridColumn>{{.field = "YSLSH", .title = QStringLiteral("订单号"), .visible = false},
                                {.field = "Sup_Name", .title = QStringLiteral("供应商"), .visible = false},
                                {.field = "StoreName", .title = QStringLiteral("仓库"), .width = 80},
                                {.field = "Remarks", .title = QStringLiteral("摘要"), .width = 120}}
            + documentTotalColumns(),
        .exportTextColumns = 3,
        .criteriaWidth = 300,
        .gridName = "DBGridEh1",
        .criteria = query::documentHeadCriteria(QStringLiteral("报损日期："))
            + QList<query::Criterion>{{.kind = Kind::Store, .label = QStringLiteral("仓    库："), .box = "Edt_storeno",
                                       .box2 = "Edt_storename", .column = "a.storeno"}}
            + query::documentGoodsCriteria(),
        .rightsId = "frmMat_PD",
        .headTable = "Mat_PDmt",
        .lineTable = "Mat_PDdt",
        .select = "lsh,orderdate,ghdate,sup_name,storename,man_na,checkman_na,mandate,checkdate,remarks,hjsl,hjje,"
                  "hjlsje,case flag when '1' then '√' else '' end as flag,yslsh",
        .lineColumns = goodsLineColumns(s.UserMode.UseCgUnit, s.UserMode.CgDiscount, s.Switches.GgVisible),
        .documentClass = "TfrmMat_PD",
    };
}

TfrmMat_PDQuery::TfrmMat_PDQuery(QWidget* parent) : TQueryForm(descriptor(), parent) {}
