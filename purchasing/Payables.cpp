#include "purchasing/Payables.h"
#include "purchasing/SupplierPayment.h"
#include "core/Pickers.h"
#include "platform/db/Db.h"
#include <QLineEdit>

namespace purchasing::payables {

namespace {


}

ledger::Ledger payablesLedger()
{
    return {
        .key = "a.sup_no",
        .keyName = "b.SupplierName",
        .attributes = {"COALESCE(b.discount, 100)"},
        .figures = {"SaleM", "fymoney", "yhM", "InM"},
        .sources = {{.kindExpr = "CASE a.mark WHEN '0' THEN '付款单' WHEN '1' THEN '商品入库单' WHEN '2' THEN '商品退货单' "
                                 "WHEN '21' THEN '生产入库单' ELSE '' END",
                     .orderExpr = "0",
                     .from = "sup_imoney a JOIN baseSupplier b ON b.SupplierNo = a.sup_no",
                     .where = "a.flag = '1' AND COALESCE(a.stype, '') NOT IN ('1', '2')",
                     .date = "a.orderdate",
                     // The audits write their row with the day alone; the receipt or return holds the time.
                     .made = "CASE a.mark WHEN '1' THEN (SELECT MIN(h.mandate) FROM Mat_RKmt h WHERE h.lsh = a.Ys_lsh) "
                             "WHEN '2' THEN (SELECT MIN(h.mandate) FROM Mat_THmt h WHERE h.lsh = a.Ys_lsh) "
                             "ELSE a.mandate END",
                     .figures = {{"SaleM", "a.salemoney"}, {"fymoney", "a.fyMoney"}, {"yhM", "a.yhmoney"},
                                 {"InM", "a.inmoney"}},
                     .balance = "a.salemoney + a.fyMoney - a.yhmoney - a.inmoney"}},
        .oneOpeningRow = true,
    };
}

SqlFragment condition(const QString& supplier)
{
    if (supplier.trimmed().isEmpty()) return {};
    const QString n = SqlFragment::unique("pay_sup");
    return SqlFragment("a.sup_no = :" + n, {{n, supplier.trimmed()}});
}

LedgerAnalysisDesc analysis()
{
    using query::Kind;
    return {
        .query = {.caption = QStringLiteral("供应商应付款分析"),
                  .objectName = "frmSup_SKtj",
                  .columns = {{.field = "cust_no", .title = QStringLiteral("编码 "), .width = 56,
                               .footer = GridColumn::FixedText, .footerText = QStringLiteral("记录数:")},
                              {.field = "cust_name", .title = QStringLiteral("供应商"), .width = 126,
                               .footer = GridColumn::Count},
                              {.field = "Discount", .title = QStringLiteral("折扣%"), .kind = GridColumn::Number,
                               .format = "0.##", .width = 51},
                              ledger::moneyColumn("qmM", QStringLiteral("期末金额"), 67),
                              ledger::moneyColumn("SaleM", QStringLiteral("本期|进货金额"), 70),
                              ledger::moneyColumn("fymoney", QStringLiteral("本期|费用金额"), 65, "0.##"),
                              ledger::moneyColumn("InM", QStringLiteral("本期|付款金额"), 69),
                              ledger::moneyColumn("yhM", QStringLiteral("本期|优惠金额"), 68),
                              ledger::moneyColumn("alM", QStringLiteral("结余金额"), 81)},
                  .frozenColumns = 1,
                  .exportTextColumns = 1,
                  .criteria = {{.kind = Kind::Dates, .label = QStringLiteral("日  期："), .box = "DTPorderdate",
                                .box2 = "DTPorderDate2"},
                               {.kind = Kind::Code, .label = QStringLiteral("供应商："), .box = "EdtCust_no",
                                .box2 = "Edtcust_name", .name = purchasing::supplierName,
                                .pick = [](QWidget* p) { return core::pick(core::SupplierPick{}, p); }}}},
        .attributeFields = {"Discount"},
        .ledger = [](const TQueryForm&) { return payablesLedger(); },
        .condition = [](const TQueryForm& f) {
            const auto* e = f.findChild<QLineEdit*>("EdtCust_no");
            return condition(e ? e->text() : QString());
        },
        .detailClass = "TfrmSup_SKtjmx",
        .status = QStringLiteral("结余金额(到截止日期的金额)=期末+进货+费用-付款-优惠"),
        // As the receivables: a negative discount of the period marks the row.
        .red = ledger::redBelow("yhM", Fixed()),
    };
}

LedgerDetailDesc detail()
{
    return {
        .caption = QStringLiteral("供应商应付款分析-单据明细"),
        .objectName = "frmSup_SKtjmx",
        .columns = {{.field = "orderdate", .title = QStringLiteral("日期"), .kind = GridColumn::Date, .width = 96,
                     .footer = GridColumn::FixedText, .footerText = QStringLiteral("记录数:")},
                    {.field = "Lb", .title = QStringLiteral("类别"), .width = 82},
                    {.field = "Lsh", .title = QStringLiteral("流水号"), .width = 102},
                    ledger::moneyColumn("SaleM", QStringLiteral("进货金额"), 71),
                    ledger::moneyColumn("fymoney", QStringLiteral("费用金额"), 69, "0.##"),
                    ledger::moneyColumn("yhM", QStringLiteral("优惠金额"), 69),
                    ledger::moneyColumn("InM", QStringLiteral("付款金额"), 72),
                    {.field = "Alm", .title = QStringLiteral("结余金额"), .kind = GridColumn::Number, .format = "#.##",
                     .width = 75},
                    {.field = "Remarks", .title = QStringLiteral("摘要"), .width = 148},
                    {.field = "man_na", .title = QStringLiteral("录入人"), .width = 65}},
        .countField = "Lb",
        .windowOfKind = {{"付款单", "TfrmSup_inmoney"}, {"商品入库单", "TfrmMat_RK"}, {"商品退货单", "TfrmMat_TH"}},
    };
}

}
