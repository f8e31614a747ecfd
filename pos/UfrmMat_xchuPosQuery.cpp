#include "pos/UfrmMat_xchuPosQuery.h"
#include "core/WindowRegistry.h"
#include "pos/PosPickList.h"

PickListDesc TfrmMat_xchuPosQuery::descriptor()
{
    using C = GridColumn;
    return {.caption = QStringLiteral("Pos零售查询"),
            .objectName = "frmMat_xchuPosQuery",
            .rootText = QStringLiteral("【零售列表】"),
            .siteLabelName = "Lbl_shop",
            .rightsWindow = "frmMat_xchuPos",
            .firstSiteDefault = true,
            .columns = pos::picklists::readable(picklist::leadColumns()
                        + QList<GridColumn>{
                            {.field = "matno", .title = "编码", .width = 64},
                            {.field = "matname", .title = "名称", .width = 64, .footer = C::FixedText, .footerText = "合计:"},
                            {.field = "GG", .title = "规格", .width = 0, .visible = false},
                            {.field = "Zunit", .title = "单位", .width = 0, .visible = false},
                            {.field = "unit", .title = "采购单位", .width = 60},
                            {.field = "hsl", .title = "换算率", .kind = C::Number, .format = "0.####", .width = 40},
                            {.field = "price", .title = "单价", .kind = C::Number, .format = "0.####", .width = 45},
                            {.field = "discount", .title = "折扣", .kind = C::Number, .format = "0.##", .width = 45},
                            {.field = "num", .title = "数量", .kind = C::Number, .format = "0.####", .width = 45},
                            {.field = "hsnum", .title = "换算数", .width = 45},
                            {.field = "zkMoney", .title = "折扣金额", .kind = C::Number, .format = "0.00", .width = 60},
                            {.field = "alMoney", .title = "金额", .kind = C::Number, .format = "0.00", .width = 60},
                            {.field = "Remark", .title = "备注", .width = 84}}
                        + picklist::headColumns(true)),
            .cgUnitFields = {"unit", "hsl", "hsnum"},
            .source = pos::picklists::retailBills()};
}

TfrmMat_xchuPosQuery::TfrmMat_xchuPosQuery(QWidget* parent) : TPickListForm(descriptor(), parent) {}

QString TfrmMat_xchuPosQuery::pickBill(QWidget* parent, const QString& shopId)
{
    return pickWith<TfrmMat_xchuPosQuery>(parent, shopId);
}

QR_REGISTER_WINDOW(TfrmMat_xchuPosQuery, Modal);
