#include "vip/UfrmImPort_VipCardinfo.h"
#include "core/WindowRegistry.h"
#include "platform/ui/Msg.h"
#include <QApplication>

using namespace vip::cardimport;

TfrmImPort_VipCardinfo::TfrmImPort_VipCardinfo(QWidget* parent)
    : CardImportDialog(holderSheet(), QStringLiteral("Excel导入-批量修改资料"), "frmImPort_VipCardinfo", parent)
{
}

Check TfrmImPort_VipCardinfo::checkRows(QList<Row>& rows) const { return checkHolders(rows); }

int TfrmImPort_VipCardinfo::ImportHolders(QWidget* parent)
{
    TfrmImPort_VipCardinfo dialog(parent);
    ui::execDialog(&dialog);
    if (!dialog.Picked) return 0;
    const QString box = QStringLiteral("提示框");
    if (dialog.lastCheck().importableCount() == 0) {
        ui::warn(dialog.lastCheck().message(), box);
        return 0;
    }
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const int n = importHolders(dialog.rows(), dialog.lastCheck());
        QApplication::restoreOverrideCursor();
        ui::info(QStringLiteral("导入成功! 修改资料成功！"), box);
        return n;
    } catch (const db::DbError& e) {
        QApplication::restoreOverrideCursor();
        ui::error(e.message(), box);
        return 0;
    }
}

QR_REGISTER_WINDOW(TfrmImPort_VipCardinfo, Modal);
