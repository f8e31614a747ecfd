#include "pos/UfrmBaseCounter_JzDayMx.h"
#include "core/WindowRegistry.h"
#include "pos/DayCarryOver.h"
#include "platform/ui/Msg.h"

QR_REGISTER_WINDOW(TfrmBaseCounter_JzDayMx, Mdi);

namespace {
GridColumn money(const QString& field, const QString& title, bool visible = true)
{
    return {.field = field, .title = title, .kind = GridColumn::Number, .format = "#.##", .width = 70,
            .visible = visible, .footer = GridColumn::Sum};
}
}

LedgerDetailDesc TfrmBaseCounter_JzDayMx::descriptor()
{
    return {
        .caption = QStringLiteral("日结转-单据明细"),
        .objectName = "frmBaseCounter_JzDayMx",
        .columns = {
            {.field = "orderdate", .title = QStringLiteral("日期"), .kind = GridColumn::Date, .width = 90,
             .footer = GridColumn::FixedText, .footerText = QStringLiteral("记录数:")},
            {.field = "Lb", .title = QStringLiteral("类别"), .width = 80},
            {.field = "Lsh", .title = QStringLiteral("流水号"), .width = 110},
            money("czM", QStringLiteral("充值|实收")),
            money("zsM", QStringLiteral("充值|赠送")),
            money("totalM", QStringLiteral("营业额|总销售")),
            money("paidM", QStringLiteral("营业额|现金")),
            money("hyCardM", QStringLiteral("营业额|银行卡")),
            money("wyCardM", QStringLiteral("营业额|网上支付")),
            money("CardM", QStringLiteral("营业额|会员卡扣")),
            money("jffhje", QStringLiteral("营业额|积分返现")),
            money("DiYongM", QStringLiteral("营业额|抵用卷"), false),
            money("MolingM", QStringLiteral("营业额|优惠")),
            money("gzM", QStringLiteral("营业额|挂账")),
            money("zrcM", QStringLiteral("存款额")),
            {.field = "Alm", .title = QStringLiteral("结余金额"), .kind = GridColumn::Number, .format = "0.##",
             .width = 80},
            {.field = "Remarks", .title = QStringLiteral("摘要"), .width = 160},
            {.field = "man_na", .title = QStringLiteral("录入人"), .width = 70},
        },
        .countField = "Lb",
        .open = [](const ledger::DetailRow& row, QWidget*) {
            if (row.number.isEmpty()) {
                ui::warn(QStringLiteral("流水号为空,无法显示数据"), QStringLiteral("提示框"));
                return;
            }
            // Only a deposit slip has a window that shows one document.
            if (row.kind == pos::daycarry::kDeposit) core::openAtNumber("TfrmBaseCounter_zzd", row.number);
        },
    };
}

TfrmBaseCounter_JzDayMx::TfrmBaseCounter_JzDayMx(QWidget* parent) : LedgerDetailForm(descriptor(), parent) {}
