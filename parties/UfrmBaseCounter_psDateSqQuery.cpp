#include "parties/UfrmBaseCounter_psDateSqQuery.h"
#include "core/WindowRegistry.h"
#include "parties/PauseRequest.h"

QR_REGISTER_WINDOW(TfrmBaseCounter_psDateSqQuery, Mdi);

LightQueryDesc TfrmBaseCounter_psDateSqQuery::descriptor()
{
    using query::Kind;
    using C = GridColumn;
    return {
        .family = &parties::pauseRequest(),
        .query = {
            .caption = QStringLiteral("会员暂停申请查询"),
            .objectName = "frmBaseCounter_psDateSqQuery",
            .columns = {{.field = "Flag", .title = QStringLiteral("审核"), .width = 38},
                        {.field = "lsh", .title = QStringLiteral("流水号"), .width = 110, .footer = C::FixedText,
                         .footerText = QStringLiteral("记录数:")},
                        {.field = "orderdate", .title = QStringLiteral("日期"), .kind = C::Date, .width = 84,
                         .footer = C::Count},
                        {.field = "counterno", .title = QStringLiteral("会员编号"), .width = 80},
                        {.field = "countername", .title = QStringLiteral("会员名称"), .width = 110},
                        {.field = "BeginDT", .title = QStringLiteral("起始日期"), .kind = C::Date, .width = 84},
                        {.field = "EndDT", .title = QStringLiteral("终止日期"), .kind = C::Date, .width = 84},
                        {.field = "sqDay", .title = QStringLiteral("天数"), .kind = C::Integer, .format = "#", .width = 50,
                         .footer = C::Sum},
                        {.field = "Mark", .title = QStringLiteral("类型"), .width = 70, .visible = false},
                        {.field = "ZDiscount", .title = QStringLiteral("折扣%"), .kind = C::Number, .format = "#.##",
                         .width = 50, .visible = false},
                        {.field = "Remarks", .title = QStringLiteral("摘要"), .width = 120},
                        {.field = "man_na", .title = QStringLiteral("制单人"), .width = 60},
                        {.field = "CheckMan_Na", .title = QStringLiteral("审核人"), .width = 60},
                        {.field = "mandate", .title = QStringLiteral("录入时间"), .kind = C::Date, .width = 84},
                        {.field = "CheckDate", .title = QStringLiteral("审核时间"), .kind = C::Date, .width = 84}},
            .criteria = {
                {.kind = Kind::States, .label = QStringLiteral("状  态： "), .box = "ckb1", .box2 = "ckb2",
                 .column = "a.flag"},
                {.kind = Kind::Text, .label = QStringLiteral("流水号： "), .box = "Edt_lsh", .column = "a.lsh"},
                {.kind = Kind::Code, .label = QStringLiteral("会  员："), .box = "EdtCust_no", .box2 = "EdtCust_name",
                 .column = "a.counterno", .name = parties::pauseMemberName,
                 .pick = [](QWidget* p) { return core::pick(core::MemberPick{}, p); }},
                {.kind = Kind::Dates, .label = QStringLiteral("申请日期："), .box = "DTPorderdate",
                 .box2 = "DTPorderDate2", .column = "a.orderdate"},
                {.kind = Kind::Code, .label = QStringLiteral("区 域："), .box = "Edt_quyu",
                 .pick = [](QWidget* p) { return core::pick(core::AreasPick{}, p); }},
                {.kind = Kind::Operator, .label = QStringLiteral("审核人："), .box = "Edtcheckman",
                 .box2 = "Edtcheckman_name", .column = "a.checkman", .page = 1},
                {.kind = Kind::Dates, .label = QStringLiteral("审核时间："), .box = "DTPcheckDate",
                 .box2 = "DTPcheckDate2", .column = "a.checkdate", .page = 1},
                {.kind = Kind::Dates, .label = QStringLiteral("制单日期："), .box = "DTPmandate", .box2 = "DTPmandate2",
                 .column = "a.mandate", .page = 1},
                {.kind = Kind::Operator, .label = QStringLiteral("录入人："), .box = "Edtman", .box2 = "Edtman_name",
                 .column = "a.man", .page = 1}},
            .select = parties::pauseQuerySelect(),
        },
        .areas = lightdoc::AreaCriterion{.box = "Edt_quyu", .partyTable = "BaseCounter", .partyColumn = "a.counterno"},
    };
}

TfrmBaseCounter_psDateSqQuery::TfrmBaseCounter_psDateSqQuery(QWidget* parent) : TLightQueryForm(descriptor(), parent) {}
