/*
 * Describes the deposit slip to the lightdoc family as data plus a few callbacks, and supplies the
 * queries around it. Picking a site fills countername through slipSiteName, and the required and
 * check rules then read the looked-up names to decide whether a slip is complete. The complete
 * callback derives the net amount and the shift name from what was typed. The side list shows the
 * audited slips of the same site and day through sameDaySlips, whose columns match the side grid.
 */
#include "parties/DepositSlip.h"
#include "core/PayMethods.h"
#include "core/powerCK.h"
#include "core/Session.h"

namespace parties {

using lightdoc::Field;
using lightdoc::Kind;
using lightdoc::LightDoc;

namespace {
// The position in this list is the value held in stype_no, so 2 means "中班". Reordering or
// inserting entries would change the meaning of stored slips. The blank entry 0 stands for no
// shift chosen and is refused by the check.
const QStringList kShifts = {"", "早班", "中班", "晚班"};

// The family may be made before the start-up settings are applied.
QString siteLabel()
{
    // An empty setting falls back to the built-in label, so the field does not appear without a
    // caption.
    const QString l = core::session().Switches.CashDeskLabel;
    return l.isEmpty() ? QStringLiteral("收银台：") : l;
}
}

QString slipSiteName(const QString& code)
{
    // The operator's scope is part of the lookup, so a site outside it gives an empty name just as
    // an unknown code does. The required rule on counterno then refuses both.
    const SqlFragment scope = GetDataPower("baseZG", "a.counterno");
    db::Params p = scope.params;
    // The code joins the scope's own parameters, because the statement below contains both
    // conditions and is bound from one set.
    p.insert("c", code.trimmed());
    return db::text(db::scalar("SELECT a.CounterName FROM BaseCounter a WHERE a.CounterNo = :c "
                               "AND a.Stype IN ('1', '2', '3')" + scope.andClause(),
                               p));
}

QList<QSqlRecord> sameDaySlips(const QString& site, const QDate& day)
{
    // flag = '1' keeps to audited slips. The names here must cover the fields of sideColumns,
    // since the side grid picks its values by field name.
    return db::records("SELECT ord, lsh, orderdate, counterno, countername, zr, zc, zrc, pay_no, pay_name, bank, "
                       "BankCard, billno, stype_no, stype_name, remarks, man_na, mandate, checkman_na, checkdate "
                       "FROM basecounter_zzd WHERE flag = '1' AND counterno = :c AND orderdate = :d ORDER BY lsh",
                       {{"c", site.trimmed()}, {"d", db::dateText(day)}});
}

QString slipQuerySelect()
{
    // The text holds just the column list, so the query that uses it must name basecounter_zzd
    // with the alias a. The flag comes out as a tick or an empty text, not as its stored value.
    return "a.ord, a.lsh, a.orderdate, a.counterno, a.countername, a.zr, a.zc, a.zrc, a.pay_no, a.pay_name, a.bank, "
           "a.bankcard, a.billno, a.stype_no, a.stype_name, a.man_na, a.checkman_na, a.mandate, a.checkdate, "
           "a.remarks, case a.flag when '1' then '√' else '' end as flag";
}

const lightdoc::Family& depositSlip()
{
    // Built once, on the first call, and shared by later callers through the reference. The site
    // label is read at that moment and stays as it was even if the setting changes afterwards.
    static const lightdoc::Family f(lightdoc::Desc{
        .caption = "存款单",
        .className = "TfrmBaseCounter_zzd",
        .formName = "frmBaseCounter_zzd",
        .table = "basecounter_zzd",
        .numberKey = "ZZSTOR",
        .fields = {Field{.column = "orderdate", .kind = Kind::Date, .label = "存款日期：", .objectName = "DTPOrderDate"},
                   Field{.column = "counterno", .label = siteLabel(), .objectName = "Edtcust_no",
                         .nameColumn = "countername", .nameObjectName = "Edtcust_name", .nameOf = slipSiteName,
                         .pick = [](QWidget* p) { return core::pick(core::SitePick{.kinds = "123"}, p); }},
                   Field{.column = "zr", .kind = Kind::Money, .label = "转入金额：", .objectName = "Edt_zr", .noMinus = true},
                   Field{.column = "zc", .kind = Kind::Money, .label = "存款额：", .objectName = "Edt_zc"},
                   Field{.column = "zrc", .kind = Kind::Money, .typed = false},
                   Field{.column = "stype_no", .kind = Kind::Index, .label = "班次：", .objectName = "Cmbb_Stype",
                         .items = kShifts},
                   Field{.column = "stype_name", .typed = false},
                   Field{.column = "pay_no", .label = "结算方式：", .objectName = "DBlcPayno", .nameColumn = "pay_name",
                         .nameObjectName = "Edtpay_name", .nameOf = lightdoc::payName,
                         .rows = core::payMethodRows},
                   Field{.column = "bank", .label = "开户行：", .objectName = "EdtBank", .typed = false,
                         .filledByCode = true},
                   Field{.column = "BankCard", .label = "卡账号：", .objectName = "EdtBankCard", .typed = false,
                         .filledByCode = true},
                   Field{.column = "billno", .label = "票据号：", .objectName = "Edt_BillNO"},
                   Field{.column = "remarks", .label = "摘要：", .objectName = "Edtremark"}},
        .fixedOnInsert = {goodsdoc::Column{.name = "mark", .sql = "'0'", .insertOnly = true},
                          goodsdoc::Column{.name = "tflag", .sql = "'0'", .insertOnly = true},
                          goodsdoc::Column{.name = "tmark", .sql = "'0'", .insertOnly = true}},
        .required = {{.field = "counterno",
                      .message = "场地输入错误，请重新选择!",
                      .filled = [](const LightDoc& d) { return !d.text("countername").isEmpty(); }},
                     {.field = "orderdate",
                      .message = "存款日期不能为空!",
                      .filled = [](const LightDoc& d) { return d.date("orderdate").isValid(); }}},
        .check = [](const LightDoc& d) -> std::optional<goodsdoc::Problem> {
            // One of the two amounts is enough: zr 0 with zc 500 passes, and 0 with 0 is refused.
            // The test is on each amount and not on their difference, so zr 500 with zc 500 is
            // accepted although its net is 0.
            if (d.money("zr").isZero() && d.money("zc").isZero())
                return goodsdoc::Problem{.message = "存款金额 不能为0!", .field = "zc"};
            // toInt gives 0 for an empty or non-numeric text, so a missing shift and the blank
            // entry are refused by the same test.
            if (d.text("stype_no").toInt() <= 0) return goodsdoc::Problem{.message = "班次 不能为空!", .field = "stype_no"};
            // The name is tested rather than the code, so a code that names no payment method is
            // refused as well.
            if (d.text("pay_name").isEmpty()) return goodsdoc::Problem{.message = "结算方式不能为空!", .field = "pay_no"};
            return std::nullopt;
        },
        .complete = [](LightDoc& d) {
            // The net is signed: zr 300 and zc 1000 give zrc -700. The field is not typed by the
            // user, so this is where it gets its value.
            d.set("zrc", QVariant::fromValue(d.money("zr") - d.money("zc")));
            // The name is stored beside the index, and both the side list and the query read it
            // from there. value() gives an empty text for an index outside the list instead of
            // failing.
            d.set("stype_name", kShifts.value(d.text("stype_no").toInt()));
        },
        // Read in the audit's own statement, so a posting of the day cannot slip in between.
        .lock = {.kind = goodsdoc::LockKind::SiteDayFreeze,
                 .column = "counterno",
                 .refusedAudit = "该柜台-日期 已经日结转,不能再存款审核",
                 .refusedUnAudit = "该柜台-日期 已经日结转,不能再存款反审核"},
        .bankOf = lightdoc::payBank,
        .queryWindow = "TfrmBaseCounter_zzdQuery",
        .sideTitle = "当日存款",
        .sideColumns = {GridColumn{.field = "lsh", .title = "流水号", .width = 100},
                        GridColumn{.field = "orderdate", .title = "申请日期", .kind = GridColumn::Date, .width = 86,
                                   .footer = GridColumn::FixedText, .footerText = "合计:"},
                        GridColumn{.field = "zr", .title = "转入金额", .kind = GridColumn::Number, .format = "0.##",
                                   .width = 80, .footer = GridColumn::Sum},
                        GridColumn{.field = "zc", .title = "存款金额", .kind = GridColumn::Number, .format = "0.##",
                                   .width = 80, .footer = GridColumn::Sum},
                        GridColumn{.field = "zrc", .title = "总金额", .kind = GridColumn::Number, .format = "0.##",
                                   .width = 80, .footer = GridColumn::Sum},
                        GridColumn{.field = "stype_name", .title = "班次", .width = 50},
                        GridColumn{.field = "pay_name", .title = "结算名称", .width = 80},
                        GridColumn{.field = "bank", .title = "开户行", .width = 90},
                        GridColumn{.field = "BankCard", .title = "卡账号", .width = 110},
                        GridColumn{.field = "billno", .title = "票据号", .width = 80},
                        GridColumn{.field = "remarks", .title = "备注", .width = 110},
                        GridColumn{.field = "man_na", .title = "制单人", .width = 72},
                        GridColumn{.field = "mandate", .title = "制单时间", .kind = GridColumn::Date, .width = 86},
                        GridColumn{.field = "checkman_na", .title = "审核人", .width = 72},
                        GridColumn{.field = "checkdate", .title = "审核时间", .kind = GridColumn::Date, .width = 86}},
        .sideRows = [](const LightDoc& d) { return sameDaySlips(d.text("counterno"), d.date("orderdate")); },
        .sideByDate = true,
    });
    // The reference stays valid for the rest of the program, because the family has static
    // storage.
    return f;
}

}
