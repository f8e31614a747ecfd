#include "pos/UfrmVip_jzQPos.h"
#include "core/WindowRegistry.h"
#include "pos/PosPickList.h"

PickListDesc TfrmVip_jzQPos::descriptor()
{
    using C = GridColumn;
    return {.caption = QStringLiteral("Vip结账查询"),
            .objectName = "frmVip_jzQPos",
            .rootText = QStringLiteral("【结账列表】"),
            .siteLabelName = "Label5",
            .siteLabel = QStringLiteral("场地："),
            .rightsWindow = "frmVip_JZPos",
            .firstSiteDefault = false,
            .columns = pos::picklists::readable(picklist::leadColumns()
                        + QList<GridColumn>{
                            {.field = "xm_no", .title = "编码", .width = 64},
                            {.field = "xm_name", .title = "名称", .width = 64, .footer = C::FixedText, .footerText = "合计:"},
                            {.field = "GG", .title = "规格", .width = 0, .visible = false},
                            {.field = "unit", .title = "单位", .width = 0, .visible = false},
                            {.field = "dj", .title = "单价", .kind = C::Number, .format = "0.####", .width = 45},
                            {.field = "num", .title = "数量", .width = 45},
                            {.field = "alMoney", .title = "金额", .kind = C::Number, .format = "0.00", .width = 45},
                            {.field = "Remark", .title = "备注", .width = 84}}
                        + picklist::headColumns(false)),
            .source = pos::picklists::checkoutBills()};
}

TfrmVip_jzQPos::TfrmVip_jzQPos(QWidget* parent) : TPickListForm(descriptor(), parent) {}

QString TfrmVip_jzQPos::pickBill(QWidget* parent, const QString& shopId)
{
    return pickWith<TfrmVip_jzQPos>(parent, shopId);
}

QR_REGISTER_WINDOW(TfrmVip_jzQPos, Modal);
