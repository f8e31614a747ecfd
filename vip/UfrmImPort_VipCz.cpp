#include "vip/UfrmImPort_VipCz.h"
#include "core/WindowRegistry.h"
#include "platform/ui/Msg.h"

using namespace vip::cardimport;

TfrmImPort_VipCz::TfrmImPort_VipCz(QWidget* parent)
    : CardImportDialog(rechargeSheet(), QStringLiteral("Excel导入-批量会员充值"), "frmImPort_VipCz", parent)
{
}

int TfrmImPort_VipCz::RechargeBatch(QWidget* parent)
{
    const QString box = QStringLiteral("提示框");
    vip::recharge::PayMethod pay;
    try {
        if (const auto r = batchRefusal(&pay)) {
            ui::warn(r->message, box);
            return 0;
        }
    } catch (const db::DbError& e) {
        ui::error(e.message(), box);
        return 0;
    }
    TfrmImPort_VipCz dialog(parent);
    return dialog.importPicked([&]() -> sheetimport::Written {
        const BatchDone done = rechargeRows(dialog.rows(), dialog.lastCheck(), pay);
        if (done.refusal) return {.said = done.refusal->message, .refused = true};
        return {.count = done.recharged, .said = QStringLiteral("导入成功! 批量充值成功！")};
    });
}

QR_REGISTER_WINDOW(TfrmImPort_VipCz, Modal);
