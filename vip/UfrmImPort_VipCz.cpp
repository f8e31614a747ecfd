#include "vip/UfrmImPort_VipCz.h"
#include "core/WindowRegistry.h"
#include "platform/ui/Msg.h"
#include <QApplication>

using namespace vip::cardimport;

TfrmImPort_VipCz::TfrmImPort_VipCz(QWidget* parent)
    : CardImportDialog(rechargeSheet(), QStringLiteral("Excel导入-批量会员充值"), "frmImPort_VipCz", parent)
{
}

Check TfrmImPort_VipCz::checkRows(QList<Row>& rows) const { return checkRecharges(rows); }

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
    ui::execDialog(&dialog);
    if (!dialog.Picked) return 0;
    if (dialog.lastCheck().importableCount() == 0) {
        ui::warn(dialog.lastCheck().message(), box);
        return 0;
    }
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const BatchDone done = rechargeRows(dialog.rows(), dialog.lastCheck(), pay);
        QApplication::restoreOverrideCursor();
        if (done.refusal) {
            ui::warn(done.refusal->message, box);
            return 0;
        }
        ui::info(QStringLiteral("导入成功! 批量充值成功！"), box);
        return done.recharged;
    } catch (const db::DbError& e) {
        QApplication::restoreOverrideCursor();
        ui::error(e.message(), box);
        return 0;
    }
}

QR_REGISTER_WINDOW(TfrmImPort_VipCz, Modal);
