#include "parties/UfrmBaseCounter_psDateSqQuery.h"
#include "core/WindowRegistry.h"
#include "parties/PauseRequest.h"

QR_REGISTER_WINDOW(TfrmBaseCounter_psDateSqQuery, Mdi);

LightQueryDesc TfrmBaseCounter_psDateSqQuery::descriptor()
{
    using query::Kind;
    using C = GridColumn;
    using namespace lightdoc;
    return {
        .family = &parties::pauseRequest(),
        .query = {
            .caption = QStringLiteral("会员暂停申请查询"),
            .objectName = "frmBaseCounter_psDateSqQuery",
            .columns = leadColumns()
                + QList<GridColumn>{{.field = "orderdate", .title = QStringLiteral("日期"), .kind = C::Date, .width = 84},
                                    {.field = "counterno", .title = QStringLiteral("会员编号"), .width = 80},
                                    {.field = "countername", .title = QStringLiteral("会员名称"), .width = 110},
                                    {.field = "BeginDT", .title = QStringLiteral("起始日期"), .kind = C::Date, .width = 84},
                                    {.field = "EndDT", .title = QStringLiteral("终止日期"), .kind = C::Date, .width = 84},
                                    {.field = "sqDay", .title = QStringLiteral("天数"), .kind = C::Integer, .format = "#",
                                     .width = 50, .footer = C::Sum},
                                    {.field = "Mark", .title = QStringLiteral("类型"), .width = 70, .visible = false},
                                    {.field = "ZDiscount", .title = QStringLiteral("折扣%"), .kind = C::Number,
                                     .format = "#.##", .width = 50, .visible = false},
                                    {.field = "Remarks", .title = QStringLiteral("摘要"), .width = 120}}
                + stampColumns(C::Date),
            .criteria = {statesCriterion(),
                         numberCriterion(),
                         {.kind = Kind::Code, .label = QStringLiteral("会  员："), .box = "EdtCust_no",
                          .box2 = "EdtCust_name", .column = "a.counterno", .name = parties::pauseMemberName,
                          .pick = [](QWidget* p) { return core::pick(core::MemberPick{}, p); }},
                         {.kind = Kind::Dates, .label = QStringLiteral("申请日期："), .box = "DTPorderdate",
                          .box2 = "DTPorderDate2", .column = "a.orderdate"},
                         areasCriterion(),
                         auditorCriterion(1),
                         auditDates(1),
                         makingDates(1),
                         makerCriterion(1)},
            .select = parties::pauseQuerySelect(),
        },
        .areas = AreaCriterion{.box = "Edt_quyu", .partyTable = "BaseCounter", .partyColumn = "a.counterno"},
    };
}

TfrmBaseCounter_psDateSqQuery::TfrmBaseCounter_psDateSqQuery(QWidget* parent) : TLightQueryForm(descriptor(), parent) {}
