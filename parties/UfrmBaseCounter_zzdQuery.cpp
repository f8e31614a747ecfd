#include "parties/UfrmBaseCounter_zzdQuery.h"
#include "core/WindowRegistry.h"
#include "parties/DepositSlip.h"

QR_REGISTER_WINDOW(TfrmBaseCounter_zzdQuery, Mdi);

LightQueryDesc TfrmBaseCounter_zzdQuery::descriptor()
{
    using query::Kind;
    using C = GridColumn;
    auto money = [](const char* field, const char* title, bool visible) {
        return C{.field = field, .title = QString::fromUtf8(title), .kind = C::Number, .format = "#.##", .width = 80,
                 .visible = visible, .footer = C::Sum};
    };
    return {
        .family = &parties::depositSlip(),
        .query = {
            .caption = QStringLiteral("转账单查询"),
            .objectName = "frmBaseCounter_zzdQuery",
            .columns = {{.field = "Flag", .title = QStringLiteral("审核"), .width = 38},
                        {.field = "lsh", .title = QStringLiteral("流水号"), .width = 110, .footer = C::FixedText,
                         .footerText = QStringLiteral("记录数:")},
                        {.field = "orderdate", .title = QStringLiteral("日期"), .kind = C::Date, .width = 84,
                         .footer = C::Count},
                        {.field = "counterno", .title = QStringLiteral("场地编号"), .width = 70},
                        {.field = "countername", .title = QStringLiteral("场地名称"), .width = 110},
                        money("zr", "转入金额", false),
                        money("zc", "存款金额", true),
                        money("zrc", "总金额", false),
                        {.field = "Remarks", .title = QStringLiteral("摘要"), .width = 120},
                        {.field = "stype_name", .title = QStringLiteral("班次"), .width = 50},
                        {.field = "pay_name", .title = QStringLiteral("结算方式"), .width = 80},
                        {.field = "bank", .title = QStringLiteral("开户行"), .width = 90},
                        {.field = "bankCard", .title = QStringLiteral("卡账号"), .width = 110},
                        {.field = "billno", .title = QStringLiteral("票据号"), .width = 80},
                        {.field = "man_na", .title = QStringLiteral("制单人"), .width = 60},
                        {.field = "CheckMan_Na", .title = QStringLiteral("审核人"), .width = 60},
                        {.field = "mandate", .title = QStringLiteral("录入时间"), .kind = C::Date, .width = 84},
                        {.field = "CheckDate", .title = QStringLiteral("审核时间"), .kind = C::Date, .width = 84}},
            .criteria = {
                {.kind = Kind::States, .label = QStringLiteral("状  态： "), .box = "ckb1", .box2 = "ckb2",
                 .column = "a.flag"},
                {.kind = Kind::Text, .label = QStringLiteral("流水号： "), .box = "Edt_lsh", .column = "a.lsh"},
                {.kind = Kind::Code, .label = QStringLiteral("场  地："), .box = "EdtDept_no", .box2 = "EdtDept_name",
                 .column = "a.counterno", .name = parties::slipSiteName,
                 .pick = [](QWidget* p) { return core::pick(core::SitePick{.kinds = "123"}, p); }},
                {.kind = Kind::Dates, .label = QStringLiteral("存款日期："), .box = "DTPorderdate",
                 .box2 = "DTPorderDate2", .column = "a.orderdate"},
                {.kind = Kind::Code, .label = QStringLiteral("区 域："), .box = "Edt_quyu",
                 .pick = [](QWidget* p) { return core::pick(core::AreasPick{}, p); }},
                {.kind = Kind::Code, .label = QStringLiteral("结算方式："), .box = "DBlcPayno", .box2 = "Edtpay_name",
                 .column = "a.pay_no", .name = lightdoc::payName},
                {.kind = Kind::Contains, .label = QStringLiteral("开户银行："), .box = "EdtBank", .column = "a.bank"},
                {.kind = Kind::Contains, .label = QStringLiteral("银行卡号："), .box = "EdtBankCard",
                 .column = "a.bankcard"},
                {.kind = Kind::Contains, .label = QStringLiteral("票据单号："), .box = "Edt_billno",
                 .column = "a.billno"},
                {.kind = Kind::Choice, .label = QStringLiteral("班 次："), .box = "Cmbb_stype"},
                {.kind = Kind::Operator, .label = QStringLiteral("审核人："), .box = "Edtcheckman",
                 .box2 = "Edtcheckman_name", .column = "a.checkman", .page = 1},
                {.kind = Kind::Operator, .label = QStringLiteral("录入人："), .box = "Edtman", .box2 = "Edtman_name",
                 .column = "a.man", .page = 1},
                {.kind = Kind::Dates, .label = QStringLiteral("审核时间："), .box = "DTPcheckDate",
                 .box2 = "DTPcheckDate2", .column = "a.checkdate", .page = 1},
                {.kind = Kind::Dates, .label = QStringLiteral("制单日期："), .box = "DTPmandate", .box2 = "DTPmandate2",
                 .column = "a.mandate", .page = 1}},
            .select = parties::slipQuerySelect(),
        },
        // The items after "-- 选择 --" stand for the shifts 0 .. 4, the empty ones included.
        .lists = {{.box = "Cmbb_stype",
                   .items = {QStringLiteral("-- 选择 --"), QString(), QStringLiteral("早班"), QStringLiteral("中班"),
                             QStringLiteral("晚班"), QString()},
                   .column = "a.stype_no",
                   .value = [](int index, const QString&) { return index > 0 ? QString::number(index - 1) : QString(); }}},
        .areas = lightdoc::AreaCriterion{.box = "Edt_quyu", .partyTable = "BaseCounter", .partyColumn = "a.counterno"},
        .scope = lightdoc::ScopeCriterion{.box = "EdtDept_no", .kind = "baseZG", .column = "a.counterno"},
    };
}

TfrmBaseCounter_zzdQuery::TfrmBaseCounter_zzdQuery(QWidget* parent) : TLightQueryForm(descriptor(), parent) {}
