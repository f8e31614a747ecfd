#include "parties/UfrmBaseCounter_zzdQuery.h"
#include "core/WindowRegistry.h"
#include "parties/DepositSlip.h"

QR_REGISTER_WINDOW(TfrmBaseCounter_zzdQuery, Mdi);

LightQueryDesc TfrmBaseCounter_zzdQuery::descriptor()
{
    using query::Kind;
    using C = GridColumn;
    using namespace lightdoc;
    return {
        .family = &parties::depositSlip(),
        .query = {
            .caption = QStringLiteral("转账单查询"),
            .objectName = "frmBaseCounter_zzdQuery",
            .columns = leadColumns()
                + QList<GridColumn>{{.field = "orderdate", .title = QStringLiteral("日期"), .kind = C::Date, .width = 84},
                                    {.field = "counterno", .title = QStringLiteral("场地编号"), .width = 70},
                                    {.field = "countername", .title = QStringLiteral("场地名称"), .width = 110},
                                    moneyColumn("zr", QStringLiteral("转入金额"), false),
                                    moneyColumn("zc", QStringLiteral("存款金额")),
                                    moneyColumn("zrc", QStringLiteral("总金额"), false),
                                    {.field = "Remarks", .title = QStringLiteral("摘要"), .width = 120},
                                    {.field = "stype_name", .title = QStringLiteral("班次"), .width = 50},
                                    {.field = "pay_name", .title = QStringLiteral("结算方式"), .width = 80},
                                    {.field = "bank", .title = QStringLiteral("开户行"), .width = 90},
                                    {.field = "bankCard", .title = QStringLiteral("卡账号"), .width = 110},
                                    {.field = "billno", .title = QStringLiteral("票据号"), .width = 80}}
                + stampColumns(C::Date),
            .criteria = {statesCriterion(),
                         numberCriterion(),
                         {.kind = Kind::Code, .label = QStringLiteral("场  地："), .box = "EdtDept_no",
                          .box2 = "EdtDept_name", .column = "a.counterno", .name = parties::slipSiteName,
                          .pick = [](QWidget* p) { return core::pick(core::SitePick{.kinds = "123"}, p); }},
                         {.kind = Kind::Dates, .label = QStringLiteral("存款日期："), .box = "DTPorderdate",
                          .box2 = "DTPorderDate2", .column = "a.orderdate"},
                         areasCriterion(),
                         payCriterion(),
                         {.kind = Kind::Contains, .label = QStringLiteral("开户银行："), .box = "EdtBank",
                          .column = "a.bank"},
                         {.kind = Kind::Contains, .label = QStringLiteral("银行卡号："), .box = "EdtBankCard",
                          .column = "a.bankcard"},
                         {.kind = Kind::Contains, .label = QStringLiteral("票据单号："), .box = "Edt_billno",
                          .column = "a.billno"},
                         {.kind = Kind::Choice, .label = QStringLiteral("班 次："), .box = "Cmbb_stype"},
                         auditorCriterion(1),
                         makerCriterion(1),
                         auditDates(1),
                         makingDates(1)},
            .select = parties::slipQuerySelect(),
        },
        // The items after "-- 选择 --" stand for the shifts 0 .. 4, the empty ones included.
        .lists = {{.box = "Cmbb_stype",
                   .items = {QStringLiteral("-- 选择 --"), QString(), QStringLiteral("早班"), QStringLiteral("中班"),
                             QStringLiteral("晚班"), QString()},
                   .column = "a.stype_no",
                   .value = [](int index, const QString&) { return index > 0 ? QString::number(index - 1) : QString(); }}},
        .areas = AreaCriterion{.box = "Edt_quyu", .partyTable = "BaseCounter", .partyColumn = "a.counterno"},
        .scope = ScopeCriterion{.box = "EdtDept_no", .kind = "baseZG", .column = "a.counterno"},
    };
}

TfrmBaseCounter_zzdQuery::TfrmBaseCounter_zzdQuery(QWidget* parent) : TLightQueryForm(descriptor(), parent) {}
