/*
 * Describes the window that lists the documents behind a day carry-over figure and registers it as
 * an MDI window. The class adds no behaviour of its own: descriptor() returns the caption,
 * columns, count field and document windows as plain data, and the constructor hands them to
 * LedgerDetailForm.
 */
#include "pos/UfrmBaseCounter_JzDayMx.h"
#include "core/WindowRegistry.h"
#include "pos/DayCarryOver.h"

QR_REGISTER_WINDOW(TfrmBaseCounter_JzDayMx, Mdi);

LedgerDetailDesc TfrmBaseCounter_JzDayMx::descriptor()
{
    // Designated initializers must keep the order in which the members are declared, so a new
    // entry has its fixed place. The footer label 记录数: stands in the date column and countField
    // names Lb, the column after it, so the two are best moved together.
    return {
        .caption = QStringLiteral("日结转-单据明细"),
        .objectName = "frmBaseCounter_JzDayMx",
        .columns = {
            {.field = "orderdate", .title = QStringLiteral("日期"), .kind = GridColumn::Date, .width = 90,
             .footer = GridColumn::FixedText, .footerText = QStringLiteral("记录数:")},
            {.field = "Lb", .title = QStringLiteral("类别"), .width = 80},
            {.field = "Lsh", .title = QStringLiteral("流水号"), .width = 110},
            ledger::moneyColumn("czM", QStringLiteral("充值|实收"), 70),
            ledger::moneyColumn("zsM", QStringLiteral("充值|赠送"), 70),
            ledger::moneyColumn("totalM", QStringLiteral("营业额|总销售"), 70),
            ledger::moneyColumn("paidM", QStringLiteral("营业额|现金"), 70),
            ledger::moneyColumn("hyCardM", QStringLiteral("营业额|银行卡"), 70),
            ledger::moneyColumn("wyCardM", QStringLiteral("营业额|网上支付"), 70),
            ledger::moneyColumn("CardM", QStringLiteral("营业额|会员卡扣"), 70),
            ledger::moneyColumn("jffhje", QStringLiteral("营业额|积分返现"), 70),
            ledger::moneyColumn("DiYongM", QStringLiteral("营业额|抵用卷"), 70, "#.##", false),
            ledger::moneyColumn("MolingM", QStringLiteral("营业额|优惠"), 70),
            ledger::moneyColumn("gzM", QStringLiteral("营业额|挂账"), 70),
            ledger::moneyColumn("zrcM", QStringLiteral("存款额"), 70),
            {.field = "Alm", .title = QStringLiteral("结余金额"), .kind = GridColumn::Number, .format = "0.##",
             .width = 80},
            {.field = "Remarks", .title = QStringLiteral("摘要"), .width = 160},
            {.field = "man_na", .title = QStringLiteral("录入人"), .width = 70},
        },
        .countField = "Lb",
        // Only a deposit slip has a window that shows one document.
        .windowOfKind = {{pos::daycarry::kDeposit, "TfrmBaseCounter_zzd"}},
    };
}

// descriptor() is static, so it can run here, before the base class exists.
TfrmBaseCounter_JzDayMx::TfrmBaseCounter_JzDayMx(QWidget* parent) : LedgerDetailForm(descriptor(), parent) {}
